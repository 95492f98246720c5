/*
 * Runs one configuration session over two keyed tables: the grades (bv_grades) and the amounts of
 * pay items per grade (bv_rub_grades), whose filter follows the current grade through a listener
 * installed by Open. Open must succeed before the other calls. Text typed into whole-number grade
 * columns is checked as it comes. A refused text is kept in mRefusals, and the grade goes back to
 * the value saved in mTypingStarts. OnBeforePost then blocks every save while a refusal is held.
 * Deleting a grade and adding pay items run direct SQL inside a transaction, then refresh the
 * tables. Finish posts what is pending once and then reports done on every later call.
 */
#include "workbench/UFConfigGradesLogic.h"

#include "common/BVLib.h"
#include "common/EngineFailure.h"
#include "common/Prompter.h"
#include "core/UConfigPreset.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/USituation.h"
#include "workbench/PosteErrors.h"
#include "workbench/ucalculex.h"

using poste::IgnoreErrors;
using poste::ShowErrors;

// Item order matters: CorpsItem and SetCorpsItem map item 0 to corps 1 and item 1 to corps 20.
const QStringList TConfigGrades::CorpsItems{QStringLiteral("Corps communs"), QStringLiteral("Education nationale")};
// Item 0 stands for visible=1 and item 1 for visible=0, as StatusItem and SetStatusItem map them.
const QStringList TConfigGrades::StatusItems{QStringLiteral("Activé"), QStringLiteral("Désactivé")};

namespace {

// Grades filter used while disabled grades are hidden; an empty filter shows every grade.
const QString kActiveOnly = QStringLiteral("visible=1");
const QString kTitle = QStringLiteral("Configuration des Postes");
const QString kGradeNotSaved = QStringLiteral("Le grade n'a pas pu être enregistré.");

// Column names are compared without case, so "CODE_GRADE" and "code_grade" name the same column.
bool Is(const QString& column, const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

// Columns whose typed text must be a whole number; SetGradeText checks them with ControleSaisie
// and GradeText shows them as plain decimals.
bool IsIntegerColumn(const QString& column)
{
    for (const char* name : {"code_grade", "corps", "num_folio", "categorie", "categorie_2007", "section_2007",
                             "max_note_prime", "visible"})
        if (Is(column, name))
            return true;
    return false;
}

// True while the table holds an unposted change, either an edited row or a new one.
bool Editing(const KeyedTable& t)
{
    return t.GetState() == KeyedTable::State::Edit || t.GetState() == KeyedTable::State::Insert;
}

/// The definition of set 0 that a row of bv_rub_grades names; nullptr when none.
const TRubrique_Def* DefinitionOf(const KeyedTable& row)
{
    const TRubriqueDefs* defs = TConfigGrades::Definitions();
    int code = 0;
    if (!defs || !row.Read(QStringLiteral("CODE_RUB"), code))
        return nullptr;
    return defs->FindByCode(code);
}

} // namespace

// Grades is keyed by CODE_GRADE alone, while the pay-item amounts are keyed by the pair of grade
// and item codes.
TConfigGrades::TConfigGrades(Tfdb& db)
    : Grades(db.Database1(), QStringLiteral("bv_grades"), QStringLiteral("CODE_GRADE")),
      Rubriques(db.Database1(), QStringLiteral("bv_rub_grades"), QStringLiteral("CODE_GRADE;CODE_RUB")),
      mDb(db), mBoxTitle(kTitle)
{
    Grades.AddCalculatedField(QStringLiteral("lib"), [](const KeyedTable& t) -> QVariant {
        return GradeLib(t.Str(QStringLiteral("libelle_fr")), t.Str(QStringLiteral("libelle_ar")));
    });
    // Label and status come from definition set 0 and are empty when the item code has no
    // definition there.
    Rubriques.AddCalculatedField(QStringLiteral("lib"), [](const KeyedTable& t) -> QVariant {
        const TRubrique_Def* def = DefinitionOf(t);
        return def ? def->libelle_fr : QString();
    });
    Rubriques.AddCalculatedField(QStringLiteral("status"), [](const KeyedTable& t) -> QVariant {
        const TRubrique_Def* def = DefinitionOf(t);
        return def ? StatusLabel(def->status) : QString();
    });
    // A new grade starts active, in the first category of the common corps.
    Grades.OnNewRecord = [](KeyedTable& t) {
        t.SetValue(QStringLiteral("corps"), 1);
        t.SetValue(QStringLiteral("libelle_fr"), QString());
        t.SetValue(QStringLiteral("libelle_ar"), QString());
        t.SetValue(QStringLiteral("num_folio"), 1);
        t.SetValue(QStringLiteral("categorie"), 1);
        t.SetValue(QStringLiteral("categorie_2007"), 1);
        t.SetValue(QStringLiteral("section_2007"), 1);
        t.SetValue(QStringLiteral("max_note_prime"), 0);
        t.SetValue(QStringLiteral("visible"), 1);
    };
    // No way of saving a grade takes it while a value typed into it is refused.
    Grades.OnBeforePost = [this](KeyedTable&) {
        // The throw makes the Post calls below fail, so ShowErrors reports it and the row stays in
        // edit.
        if (!mRefusals.isEmpty())
            throw DbError(mRefusals.first() + QStringLiteral(" Le grade n'est pas enregistré : corrigez la valeur."));
    };
    // A grade made inactive leaves the list of active grades once it is saved.
    Grades.OnAfterPost = [this](KeyedTable& t) {
        // Refresh re-reads under the active-only filter; its failure is ignored because the save
        // itself already succeeded.
        if (!mShowDisabled && t.Int(QStringLiteral("visible"), 0) != 1)
            IgnoreErrors([&] { t.Refresh(); });
    };
}

TConfigGrades::~TConfigGrades()
{
    // mListener is nonzero only after Open added the listener; removing it stops callbacks into a
    // destroyed session.
    if (mListener)
        Grades.RemoveListener(mListener);
    // Only a row still being typed is dropped: every posted one is in the database already.
    Rubriques.Close();
    Grades.Close();
}

bool TConfigGrades::Open()
{
    // Returns false, after a message, if any step throws. Grades opens first so that FollowGrade
    // can read the current code. Clearing mItemsFilter forces the filter to be set again on a
    // reopen. The listener is added only once, so reopening does not stack callbacks.
    return ShowErrors(QStringLiteral("La configuration des grades n'a pas pu être ouverte."), [&] {
        Grades.SetFilter(mShowDisabled ? QString() : kActiveOnly);
        Grades.Open();
        mItemsFilter.clear();
        FollowGrade();
        Rubriques.Open();
        if (!mListener)
            mListener = Grades.AddListener([this](KeyedTable& t, KeyedTable::Change) {
                // A grade left without saving drops what was refused in it.
                if (!Editing(t)) {
                    mRefusals.clear();
                    mTypingStarts.clear();
                }
                FollowGrade();
            });
    });
}

void TConfigGrades::FollowGrade()
{
    // The pay items shown are those of the current grade; a new grade has none until it
    // is posted, whatever code is being typed into it (it may be another grade's).
    int code = 0;
    // A closed table or a row being inserted counts as not posted.
    const bool posted = Grades.IsOpen() && Grades.GetState() != KeyedTable::State::Insert;
    // For example, current grade 12 gives "code_grade=12"; an insert, or a code that cannot be
    // read, gives the null-code filter.
    const QString filter = posted && Grades.Read(QStringLiteral("CODE_GRADE"), code)
                               ? QStringLiteral("code_grade=%1").arg(code)
                               : QStringLiteral("code_grade is null");
    // The listener fires on every change, including each typed value, so an unchanged filter is
    // not set again.
    if (filter == mItemsFilter)
        return;
    mItemsFilter = filter;
    IgnoreErrors([&] { Rubriques.SetFilter(filter); });
}

bool TConfigGrades::Post(KeyedTable& table)
{
    const QString what = &table == &Grades ? kGradeNotSaved
                                           : QStringLiteral("Le montant de la rubrique n'a pas pu être enregistré.");
    // A table that is not editing counts as saved; otherwise the result is false when its Post
    // throws.
    return !Editing(table) || ShowErrors(what, [&] { table.Post(); });
}

bool TConfigGrades::Finish()
{
    // Later calls after a successful finish do nothing and report success.
    if (mFinished)
        return true;
    // A blank new grade is cancelled rather than refused for its missing code.
    if (IsEmptyNewGrade())
        CancelGrade();
    // The grade is posted before the item amounts; a failure of either leaves the session
    // unfinished.
    if (!PostGrade() || !Post(Rubriques))
        return false;
    mFinished = true;
    return true;
}

QString TConfigGrades::GradeLib(const QString& fr, const QString& ar)
{
    const QString f = Trimmed(fr);
    const QString a = Trimmed(ar);
    // For example, "Agent" and an empty Arabic label give "Agent"; when both are present they are
    // joined as "fr/ar".
    return !f.isEmpty() && !a.isEmpty() ? f + QLatin1Char('/') + a : f + a;
}

QString TConfigGrades::StatusLabel(int status)
{
    static const QStringList labels{QStringLiteral("Désactivé"), QStringLiteral("Activé"),
                                    QStringLiteral("Activé(2008)"), QStringLiteral("Activé(2007)")};
    // The index is the status value; out-of-range statuses give an empty label.
    return labels.value(status);
}

// nullptr while PayeInf is not set.
const TRubriqueDefs* TConfigGrades::Definitions() { return PayeInf ? PayeInf->Rubriques[0].get() : nullptr; }

// Any corps other than 1, including a missing one, maps to item 1.
int TConfigGrades::CorpsItem() const { return Grades.Int(QStringLiteral("corps"), 1) == 1 ? 0 : 1; }

std::optional<int> TConfigGrades::StatusItem() const
{
    switch (Grades.Int(QStringLiteral("visible"), 0)) {
    case 1:
        return 0;
    case 0:
        return 1;
    default:
        // A visible value other than 0 or 1 selects no item.
        return std::nullopt;
    }
}

// Goes through SetGradeText, so the value is checked and stored like typed text; any item but 0
// writes 20.
bool TConfigGrades::SetCorpsItem(int item) { return SetGradeText(QStringLiteral("corps"), item == 0 ? QStringLiteral("1") : QStringLiteral("20")); }

bool TConfigGrades::SetStatusItem(int item)
{
    // Only deactivation asks for confirmation; a refusal leaves the grade unchanged.
    if (item != 0 && !ConfirmDeactivation())
        return false;
    return SetGradeText(QStringLiteral("visible"), item == 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TConfigGrades::ConfirmDeactivation() const
{
    // Only a saved grade that is active may be held; offices deactivate the sample grades
    // they do not use, so this stays a question.
    int code = 0;
    // No question is needed for a closed table, a new grade, a grade already inactive or an
    // unreadable code.
    if (!Grades.IsOpen() || Grades.GetState() == KeyedTable::State::Insert || StatusItem() != 0
        || !Grades.Read(QStringLiteral("CODE_GRADE"), code))
        return true;
    const int holders = HoldersOf(code);
    if (holders == 0)
        return true;
    // Cancel is the default answer; the deactivation goes ahead only when the operator confirms.
    return AskOkCancel(kTitle,
                       QStringLiteral("Le grade %1 est attribué à %2 : désactivé, il ne sera plus connu du calcul "
                                      "de leur paie.\nVoulez-vous désactiver le grade %1 ?")
                           .arg(code)
                           .arg(PostesCount(holders)),
                       MsgAnswer::Cancel);
}

QString TConfigGrades::GradeText(const QString& column) const
{
    if (!Grades.IsOpen())
        return {};
    const QVariant v = Grades.Value(column);
    if (!v.isValid() || v.isNull())
        return {};
    // Integer columns are read as int so they show as plain decimals; when the read fails, the raw
    // text is shown.
    if (IsIntegerColumn(column)) {
        int n = 0;
        return Grades.Read(column, n) ? QString::number(n) : v.toString();
    }
    return v.toString();
}

TRegleSaisie TConfigGrades::GradeRule(const QString& column)
{
    // Captions name the field in ControleSaisie's messages; other columns are named by their
    // column name.
    static const struct { const char* column; const char* caption; } captions[] = {
        {"code_grade", "Code Grade"},         {"categorie", "Catégorie"},
        {"categorie_2007", "Ancienne catégorie"}, {"section_2007", "Ancienne Section"},
    };
    TRegleSaisie rule;
    rule.Libelle = column;
    for (const auto& c : captions)
        if (Is(column, c.column))
            rule.Libelle = QString::fromUtf8(c.caption);
    return rule;
}

// Keys are lower-cased here as in SetGradeText, so any case of a column name finds its refusal.
QString TConfigGrades::Refusal(const QString& column) const { return mRefusals.value(column.toLower()); }

bool TConfigGrades::LeaveGradeField(const QString& column)
{
    // Leaving a field is refused while its text is refused. An accepted leave forgets the start
    // value, so the next typing records a fresh one.
    if (const QString refusal = Refusal(column); !refusal.isEmpty()) {
        ShowMessage(refusal + QStringLiteral(" La valeur n'est pas prise en compte."));
        return false;
    }
    mTypingStarts.remove(column.toLower());
    return true;
}

bool TConfigGrades::CheckTyped() const
{
    if (mRefusals.isEmpty())
        return true;
    ShowMessage(mRefusals.first() + QStringLiteral(" Le grade n'est pas enregistré : corrigez la valeur."));
    return false;
}

bool TConfigGrades::SetGradeText(const QString& column, const QString& text)
{
    // The code of a saved grade cannot be changed.
    if (Is(column, "code_grade") && CodeReadOnly())
        return false;
    QVariant value = text;
    // Puts Grades into edit on demand; its errors are ignored because the SetValue below reports
    // them.
    auto edit = [this] {
        IgnoreErrors([&] {
            if (!Editing(Grades))
                Grades.Edit();
        });
    };
    if (IsIntegerColumn(column)) {
        // A whole number as typed (empty: none). Anything else is kept back, with its reason,
        // until it is corrected, and the grade holds the value it had before the field was
        // typed in, not one taken on the way; it is not saved meanwhile.
        const QString key = column.toLower();
        // Recorded only at the first text of a run of typing. For example, with 5 saved, "7" is
        // accepted and stored as 7; "7x" is then refused and 5 is written back.
        if (!mTypingStarts.contains(key))
            mTypingStarts.insert(key, Grades.IsOpen() ? Grades.Value(column) : QVariant());
        const QString t = Trimmed(text);
        QString reason;
        // Empty text is valid and stores null.
        const std::optional<double> n = t.isEmpty() ? std::optional<double>(0) : ControleSaisie(GradeRule(column), t, &reason);
        if (!n) {
            edit();
            mRefusals.insert(key, reason);
            IgnoreErrors([&] { Grades.SetValue(column, mTypingStarts.value(key)); });
            return false;
        }
        mRefusals.remove(key);
        // The checked number is converted to a 32-bit integer.
        value = t.isEmpty() ? QVariant() : QVariant(qint32(*n));
    }
    edit();
    return ShowErrors(QStringLiteral("La valeur saisie n'a pas pu être prise dans le grade."),
                      [&] { Grades.SetValue(column, value); });
}

bool TConfigGrades::AppendGrade()
{
    // A current grade that cannot be saved blocks starting a new one.
    return PostGrade() && ShowErrors(QStringLiteral("Le nouveau grade n'a pas pu être commencé."), [&] { Grades.Append(); });
}

bool TConfigGrades::PostGrade()
{
    if (!Editing(Grades))
        return true;
    if (!CheckTyped())
        return false;
    int code = 0;
    // Read fails on a null code, which is refused here rather than by the database.
    if (!Grades.Read(QStringLiteral("CODE_GRADE"), code)) {
        ShowMessage(QStringLiteral("Le code du grade est obligatoire."));
        return false;
    }
    // Every grade counts, shown or not.
    if (Grades.GetState() == KeyedTable::State::Insert) {
        // The count query is not filtered, so hidden inactive grades also block a duplicate code.
        // Only inserts are checked, because a saved grade's code is read-only.
        auto q = mDb.Database1().OpenQuery(QStringLiteral("select count(*) from bv_grades where code_grade=?1"), {code});
        if (q && !q->Eof() && q->Value(0).toInt() > 0) {
            ShowMessage(QStringLiteral("Le code %1 existe déjà : donnez au nouveau grade un autre code.").arg(code));
            return false;
        }
    }
    return Post(Grades);
}

void TConfigGrades::CancelGrade()
{
    // The refused and start values are dropped along with the cancelled edit.
    IgnoreErrors([&] { Grades.Cancel(); });
    mRefusals.clear();
    mTypingStarts.clear();
}

bool TConfigGrades::CodeReadOnly() const
{
    // With no grade at all, the code typed first starts the new grade.
    return Grades.GetState() != KeyedTable::State::Insert && Grades.IsOpen() && !Grades.IsEmpty();
}

bool TConfigGrades::IsEmptyNewGrade() const
{
    // Only the code and the two labels count; the defaults set by OnNewRecord do not make a grade
    // non-empty.
    return Grades.GetState() == KeyedTable::State::Insert && GradeText(QStringLiteral("CODE_GRADE")).isEmpty()
           && Trimmed(GradeText(QStringLiteral("libelle_fr"))).isEmpty()
           && Trimmed(GradeText(QStringLiteral("libelle_ar"))).isEmpty();
}

int TConfigGrades::HoldersOf(int code) const { return GradeHolderCount(mDb.Database1(), code); }

bool TConfigGrades::DeleteGrade()
{
    // A new grade is simply cancelled, with no question.
    if (Grades.GetState() == KeyedTable::State::Insert) {
        CancelGrade();
        return true;
    }
    int code = 0;
    if (!Grades.IsOpen() || Grades.IsEmpty() || !Grades.Read(QStringLiteral("CODE_GRADE"), code))
        return false;
    // A grade still held by postes is never deleted.
    if (const int holders = HoldersOf(code); holders > 0) {
        ShowMessageBox(kTitle,
                       QStringLiteral("Le grade %1 est attribué à %2 : il ne peut pas être supprimé. Changez "
                                      "d'abord le grade de ces postes ; désactivé, il ne serait plus connu du calcul "
                                      "de leur paie.")
                           .arg(code)
                           .arg(PostesCount(holders)),
                       MsgIcon::Warning);
        return false;
    }
    const QString label = Trimmed(GradeText(QStringLiteral("libelle_fr")));
    if (!AskOkCancel(kTitle,
                     QStringLiteral("Supprimer le grade %1%2 et ses rubriques ?")
                         .arg(code)
                         .arg(label.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(label)),
                     MsgAnswer::Cancel))
        return false;
    Database& db = mDb.Database1();
    // The item amounts and the grade are deleted in one transaction, committed only after both
    // succeed.
    const bool deleted = ShowErrors(QStringLiteral("Le grade %1 n'a pas pu être supprimé.").arg(code), [&] {
        // The amounts paid by grade go with their grade.
        Transaction tx(db);
        db.Execute(QStringLiteral("delete from bv_rub_grades where code_grade=%1").arg(code));
        Grades.Delete();
        tx.Commit();
    });
    // After a failed delete, the grades are re-read so the view matches the database.
    if (!deleted)
        IgnoreErrors([&] { Grades.Refresh(); });
    // The pay items are refreshed in both cases.
    IgnoreErrors([&] { Rubriques.Refresh(); });
    return deleted;
}

bool TConfigGrades::SetShowDisabled(bool show)
{
    if (show == mShowDisabled)
        return true;
    // The pending edit is posted first, because the new filter re-reads the grades.
    if (!PostGrade())
        return false;
    mShowDisabled = show;
    return ShowErrors(QStringLiteral("La liste des grades n'a pas pu être relue."),
                      [&] { Grades.SetFilter(show ? QString() : kActiveOnly); });
}

QStringList TConfigGrades::ChooserLines(const TRubriqueDefs* defs)
{
    QStringList lines;
    if (!defs)
        return lines;
    for (int i = 0; i < defs->Count(); ++i) {
        const TRubrique_Def* def = defs->GetItem(i);
        if (def->attribution != 1)  // paid according to the grade
            continue;
        // For example, code 7, "Prime" and status 1 give "007-Prime /Activé".
        lines << QStringLiteral("%1-%2 /%3").arg(def->code_rub, 3, 10, QLatin1Char('0')).arg(def->libelle_fr, StatusLabel(def->status));
    }
    return lines;
}

QStringList TConfigGrades::ChosenCodes(const QStringList& lines)
{
    QStringList codes;
    // The copy is needed because NextToken takes the text before '-' out of the line; "007-Prime
    // /Activé" gives "007".
    for (QString line : lines)
        codes << NextToken(line, QLatin1Char('-'));
    return codes;
}

bool TConfigGrades::AddRubriques(const QStringList& codes)
{
    if (codes.isEmpty())
        return true;
    // The code is read before PostGrade, whose after-post refresh may move the current row.
    const int grade = Grades.Int(QStringLiteral("code_grade"), 0);
    if (!PostGrade())
        return false;
    const TRubriqueDefs* defs = Definitions();
    // A grade without a positive code, or missing definitions, adds nothing and still reports
    // success.
    if (grade <= 0 || !defs)
        return true;
    Database& db = mDb.Database1();
    const bool added = ShowErrors(QStringLiteral("Les rubriques n'ont pas pu être ajoutées au grade."), [&] {
        Transaction tx(db);
        for (const QString& text : codes) {
            bool ok = false;
            const int code = text.toInt(&ok);
            // "007" parses as 7; text that does not parse, or a code with no definition, is
            // skipped.
            const TRubrique_Def* def = ok ? defs->FindByCode(code) : nullptr;
            if (!def)
                continue;
            // An item the grade already has keeps its amounts.
            auto present = db.OpenQuery(QStringLiteral("select 1 from bv_rub_grades where code_rub=?1 and code_grade=?2"),
                                        {code, grade});
            if (present && !present->IsEmpty())
                continue;
            // The definition's default amount, formatted by FormatReal2, fills both amount places
            // of the new row.
            const QString value = FormatReal2(def->valeur);
            db.Execute(QStringLiteral("insert into bv_rub_grades values(%1,%2,%3,%4)").arg(code).arg(grade).arg(value, value));
        }
        tx.Commit();
    });
    // Refreshed whether or not the insert succeeded, so the grid shows what the database holds.
    IgnoreErrors([&] { Rubriques.Refresh(); });
    return added;
}

bool TConfigGrades::DeleteRubrique()
{
    // The grade is posted first: a code that is refused reaches no grade's items.
    if (!PostGrade() || !Rubriques.IsOpen() || Rubriques.IsEmpty())
        return false;
    const int code = Rubriques.Int(QStringLiteral("CODE_RUB"), 0);
    const TRubrique_Def* def = DefinitionOf(Rubriques);
    // The label is shown only when the definition exists and its French label is not blank.
    const QString label = def && !Trimmed(def->libelle_fr).isEmpty() ? QStringLiteral(" (%1)").arg(Trimmed(def->libelle_fr)) : QString();
    if (!AskOkCancel(kTitle,
                     QStringLiteral("Retirer la rubrique %1%2 du grade %3 ?")
                         .arg(code)
                         .arg(label)
                         .arg(Rubriques.Int(QStringLiteral("CODE_GRADE"), 0)),
                     MsgAnswer::Cancel))
        return false;
    return ShowErrors(QStringLiteral("La rubrique n'a pas pu être retirée du grade."), [&] { Rubriques.Delete(); });
}

bool TConfigGrades::SetRubriqueAmount(int row, const QString& column, const QString& text)
{
    double amount = 0.0;
    // The grade is posted first, and the row must lie within the items currently shown.
    if (!PostGrade() || !Rubriques.IsOpen() || row < 0 || row >= Rubriques.RecordCount())
        return false;
    // LireMontantSaisi parses the amount; the caption in its messages depends on the column.
    if (!LireMontantSaisi(text, amount, Is(column, "VALEUR2007") ? QStringLiteral("Valeur(Old)") : QStringLiteral("Valeur")))
        return false;
    const bool written = ShowErrors(QStringLiteral("Le montant de la rubrique n'a pas pu être enregistré."), [&] {
        // The view row is made current before editing, since the table's current row may differ.
        Rubriques.MoveTo(row);
        Rubriques.Edit();
        Rubriques.SetValue(column, amount);
        Rubriques.Post();
    });
    // A failed write is cancelled so the row does not stay in edit.
    if (!written)
        IgnoreErrors([&] { Rubriques.Cancel(); });
    return written;
}
