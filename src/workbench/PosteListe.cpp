#include "workbench/PosteListe.h"

#include "common/EngineFailure.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "workbench/PosteErrors.h"

using poste::IgnoreErrors;

const QStringList TPosteListe::PosteTables{
    QStringLiteral("bv_enfants"), QStringLiteral("bv_situations"), QStringLiteral("bv_personne_traitement"),
    QStringLiteral("bv_personne_traitement_detail"), QStringLiteral("bv_personne")};

TPosteListe::TPosteListe(Tfdb& db) : mDb(db) {}

KeyedTable& TPosteListe::Table() const { return mDb.db_bv_personne; }

QStringList TPosteListe::GradeItems()
{
    QStringList items;
    mGradeCodes.clear();
    if (PayeInf && PayeInf->Grades) {
        PayeInf->Grades->FillStrings(items);
        for (int i = 0; i < PayeInf->Grades->Count(); ++i)
            mGradeCodes.push_back(PayeInf->Grades->GetItem(i)->code_grade);
    }
    items.prepend(QStringLiteral("~"));
    return items;
}

std::optional<int> TPosteListe::GradeCode(int item) const
{
    if (item < 1 || item > int(mGradeCodes.size()))
        return std::nullopt;
    return mGradeCodes[size_t(item - 1)];
}

void TPosteListe::SetGradeFilter(int item)
{
    const auto code = GradeCode(item);
    const QString filter = code ? QStringLiteral("situation_grade_actuel=") + QString::number(*code) : QString();
    // The rows held already follow every change made through the program: the table is read
    // again only for another filter.
    if (Table().IsOpen() && Table().Filter() == filter)
        return;
    IgnoreErrors([&] { Table().SetFilter(filter); });
}

int TPosteListe::Count() const { return Table().IsOpen() ? Table().RecordCount() : 0; }

int TPosteListe::Reach(int matricule, int gradeItem)
{
    KeyedTable& table = Table();
    auto found = [&] {
        bool ok = false;
        IgnoreErrors([&] { ok = table.IsOpen() && table.FindKey({matricule}); });
        return ok;
    };
    if (found())
        return gradeItem;
    const std::optional<int> grade = GradeCode(gradeItem);
    auto q = mDb.GetQuery(QStringLiteral("select count(*) from bv_personne where matricule=%1").arg(matricule));
    if (!grade || !q || q->Eof() || q->Value(0).toInt() == 0)
        return gradeItem;  // not an employee of the table: nothing to reach
    // Outside the grade shown: every grade is shown, so that what the operator does next
    // acts on the employee found and not on the one selected before.
    SetGradeFilter(0);
    if (found())
        return 0;
    SetGradeFilter(gradeItem);
    ShowMessage(QStringLiteral("L'employé %1 n'est pas dans la liste filtrée par le grade %2 : choisissez « ~ » pour "
                               "le voir.")
                    .arg(matricule)
                    .arg(*grade));
    return gradeItem;
}

std::optional<int> TPosteListe::NewMatricule() const
{
    // The maximum of an empty table is NULL: the first employee gets 1.
    auto q = mDb.GetQuery(QStringLiteral("select max(matricule) as new from bv_personne"));
    if (!q || q->RecordCount() != 1) {
        ShowMessageBox(QStringLiteral("Nouveau Poste"),
                       QStringLiteral("Impossible de lire le plus grand matricule des postes : aucun poste n'a été ajouté."),
                       MsgIcon::Error);
        return std::nullopt;
    }
    q->First();
    return q->Int(QStringLiteral("new"), 0) + 1;
}

void TPosteListe::DeleteRowsOf(int matricule, bool withEmployee)
{
    for (const QString& table : PosteTables)
        if (withEmployee || table != QLatin1String("bv_personne"))
            mDb.Database1().Execute(QStringLiteral("delete from %1 where matricule=%2").arg(table).arg(matricule));
}

bool TPosteListe::Add(int gradeItem, const std::function<bool(int)>& editor)
{
    const auto matricule = NewMatricule();
    if (!matricule)
        return false;
    KeyedTable& t = Table();
    bool kept = false;
    try {
        Transaction tr(mDb.Database1());
        // Rows left under this matricule by an earlier holder of it (the deletion of older
        // programs removed only the employee row) are not the new employee's.
        DeleteRowsOf(*matricule, false);
        RefreshTables(*matricule);
        t.Append();
        t.SetValue(QStringLiteral("matricule"), *matricule);
        if (const auto grade = GradeCode(gradeItem)) {
            // Under a grade filter the new employee takes that grade, so it stays listed.
            for (const char* column : {"situation_grade_origine", "situation_grade_actuel", "situation_grade_fonction"})
                t.SetValue(QLatin1String(column), *grade);
        }
        t.Post();
        if (editor && editor(*matricule)) {
            tr.Commit();
            kept = true;
        }
    } catch (const DbError& e) {
        ShowEngineFailure(QStringLiteral("Le poste %1 n'a pas pu être ajouté.").arg(*matricule), e.message(),
                          QStringLiteral("Nouveau Poste"));
    }
    if (!kept) {
        // The transaction is rolled back: the rows read since then are stale.
        IgnoreErrors([&] { t.Cancel(); });
        RefreshTables();
    }
    return kept;
}

QString TPosteListe::DeleteQuestion() const
{
    const KeyedTable& t = Table();
    QString text = QStringLiteral(" Voulez-vous  Confirmer la Suppression du Poste    ? ") + QStringLiteral("\r\n") +
                   QStringLiteral(" Matricule  ");
    int matricule = 0;
    if (t.Read(QStringLiteral("matricule"), matricule))
        text += QString::number(matricule);
    for (const char* column : {"nom_fr", "nom_ar"}) {
        QString name;
        if (t.Read(QLatin1String(column), name))
            text += u' ' + name;
    }
    return text;
}

bool TPosteListe::DeleteCurrent()
{
    KeyedTable& t = Table();
    if (!t.IsOpen() || t.IsEmpty())
        return false;
    int matricule = 0;
    if (!t.Read(QStringLiteral("matricule"), matricule))
        return false;
    if (!AskOkCancel(QStringLiteral("Confirmation"), DeleteQuestion(), MsgAnswer::Cancel))
        return false;
    return DeletePoste(matricule);
}

bool TPosteListe::DeletePoste(int matricule)
{
    // A later employee given the same matricule must not inherit the children, situations
    // or computations of this one.
    bool done = false;
    try {
        IgnoreErrors([&] { Table().Cancel(); });
        Transaction tr(mDb.Database1());
        DeleteRowsOf(matricule, true);
        tr.Commit();
        done = true;
    } catch (const DbError& e) {
        ShowEngineFailure(QStringLiteral("Le poste %1 n'a pas pu être supprimé.").arg(matricule), e.message(),
                          QStringLiteral("Supprimer le Poste"));
    }
    RefreshTables(matricule);
    return done;
}

void TPosteListe::RefreshTables(int matricule)
{
    // Every data set of the module is keyed by matricule first.
    for (KeyedTable* table : mDb.DataSets()) {
        if (table->IsOpen()) {
            IgnoreErrors([&] { table->Cancel(); });
            IgnoreErrors([&] { matricule != 0 ? table->RefreshRange({matricule}) : table->Refresh(); });
        }
    }
}
