/*
 * Supplies the behaviour of the payroll data module. The constructor binds four keyed tables to
 * the one connection and registers them. It also hooks them up: defaults for new rows, a
 * birth-date check on children, and a recount of the employee's children after each child post or
 * delete. It adds calculated display columns too. SaveDataSet ends every pending edit by posting
 * or cancelling it, then re-reads the current row. Actualise_paye rebuilds the per-employee pay
 * flags from the computation table with one SQL update. The display texts are static, so they can
 * be built from any row reader without a table.
 */
#include "core/UDB.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "common/EngineFailure.h"
#include "common/Prompter.h"
#include "core/UPayeType.h"

// Stays null until the program installs a module; the destructor clears it only when it still
// points at the module being destroyed.
Tfdb* fdb = nullptr;

// An inner join, so employees without children have no row in this count.
const QString Tfdb::QPrintSQL = QStringLiteral(
    "SELECT p.matricule, p.nom_fr, count(*) AS nbr\n"
    "FROM bv_personne AS p, bv_enfants AS e\n"
    "WHERE p.matricule=e.matricule\n"
    "GROUP BY p.matricule, p.nom_fr\n"
    "ORDER BY p.matricule, p.nom_fr;");

namespace {

// False for an invalid, null or non-numeric variant, and then `out` keeps the caller's value; for
// example "abc" leaves it unchanged.
bool VariantInt(const QVariant& v, int& out)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (ok)
        out = n;
    return ok;
}

// A text column as the grids show it: a NULL or missing column reads as empty.
QString VariantText(const QVariant& v)
{
    return (v.isValid() && !v.isNull()) ? v.toString() : QString();
}

// Only exceptions derived from std::exception are swallowed; any other kind still propagates to
// the caller.
void IgnoreErrors(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

// Each table gets its key as column names joined by ';', and all four share mDatabase.
Tfdb::Tfdb()
    : db_bv_personne(mDatabase, QStringLiteral("bv_personne"), QStringLiteral("MATRICULE")),
      db_bv_personne_traitement(mDatabase, QStringLiteral("bv_personne_traitement"),
                                QStringLiteral("matricule;num_situation")),
      db_bv_personne_traitement_detail(mDatabase, QStringLiteral("bv_personne_traitement_detail"),
                                       QStringLiteral("matricule;num_situation;periode_bareme")),
      db_bv_enfants(mDatabase, QStringLiteral("bv_enfants"), QStringLiteral("matricule;num_enfant"))
{
    RegisterDataSet(&db_bv_personne);
    RegisterDataSet(&db_bv_personne_traitement);
    RegisterDataSet(&db_bv_personne_traitement_detail);
    RegisterDataSet(&db_bv_enfants);
    // Every stored computation has rows here, and the program reads them by query: held
    // rows would be read at each connection and by nothing after it.
    db_bv_personne_traitement.SetReadOnDemand(true);
    db_bv_personne_traitement_detail.SetReadOnDemand(true);

    // The hooks capture this; the tables are members, so they cannot outlive it.
    db_bv_personne.OnNewRecord = [this](KeyedTable& t) { db_bv_personneNewRecord(t); };
    db_bv_enfants.OnNewRecord = [this](KeyedTable& t) { db_bv_enfantsNewRecord(t); };
    // When the post runs through SaveDataSet, this throw is shown to the operator and the edit is
    // cancelled.
    db_bv_enfants.OnBeforePost = [](KeyedTable& t) {
        // A child counts for the family allowances from its birth date: none, none valid.
        QDate birth;
        if (!t.Read(QStringLiteral("date_naissance"), birth))
            throw DbError(QStringLiteral("La date de naissance de l'enfant manque ou n'est pas valide."));
    };
    // The same recount runs after a post and after a delete, so removing a child lowers the counts
    // too.
    db_bv_enfants.OnAfterPost = [this](KeyedTable& t) { db_bv_enfantsAfterPost(t); };
    db_bv_enfants.OnAfterDelete = [this](KeyedTable& t) { db_bv_enfantsAfterPost(t); };

    // Each lambda captures its own field name by value, so one shared text builder answers for
    // every calculated column.
    for (const QString& field : PersonneCalcFields())
        db_bv_personne.AddCalculatedField(field, [field](const KeyedTable& t) {
            return QVariant(PersonneDisplayText(field, [&t](const QString& c) { return t.Value(c); }));
        });
    db_bv_enfants.AddCalculatedField(QStringLiteral("age"), [](const KeyedTable& t) {
        return QVariant(AgeText(t.Date(QStringLiteral("date_naissance"))));
    });
}

Tfdb::~Tfdb()
{
    if (fdb == this)
        fdb = nullptr;
}

// result starts as doPost. A post that succeeds or has nothing pending keeps it. A post that
// throws leaves the table editing, and the check after it then cancels and returns false.
// doPost=false with a pending edit cancels and returns false.
bool Tfdb::SaveDataSet(KeyedTable& dataSet, bool doPost)
{
    static const QString kNotSaved = QStringLiteral("Les modifications n'ont pas pu être enregistrées.");
    if (mDatabase.IsReadOnly())
        return false;
    bool result = doPost;
    auto editing = [&dataSet] {
        const auto s = dataSet.GetState();
        return s == KeyedTable::State::Edit || s == KeyedTable::State::Insert;
    };
    if (doPost && editing()) {
        try {
            dataSet.Post();
        } catch (const DbError& e) {
            ShowMessage(EngineFailureText(kNotSaved, e.message()));
        } catch (const std::exception& e) {
            ShowMessage(EngineFailureText(kNotSaved, QString::fromUtf8(e.what())));
        }
    }
    // Checked again after the post, because a failed post leaves the state at Edit or Insert.
    if (editing()) {
        IgnoreErrors([&] { dataSet.Cancel(); });
        result = false;
    }
    // Only the row that was edited changed (the post read it back; counters written by SQL
    // meanwhile are read here): the other rows of a large table are not read again.
    IgnoreErrors([&] { dataSet.RefreshRecord(dataSet.CurrentKey()); });
    return result;
}

void Tfdb::CheckEmployeeExists(int matricule) const
{
    const auto q = ReadQuery(QStringLiteral("select 1 from bv_personne where matricule=") + QString::number(matricule),
                             QStringLiteral("le poste %1").arg(matricule));
    // No row means the employee was deleted after being read; the caller's save must stop before
    // writing.
    if (q->IsEmpty())
        throw DbError(QStringLiteral("Le poste %1 n'existe plus dans la base de données : il a été supprimé depuis "
                                     "qu'il a été lu.")
                          .arg(matricule));
}

// SQLite's `is not` compares NULL safely, so a NULL flag counts as wrong and is rewritten. Each
// exists() gives 0 or 1. For example, an employee with rows in situations 0 and 2 only gets trait
// 1, rappel 0, prime 0.
void Tfdb::Actualise_paye()
{
    // A flag per kind of stored computation: monthly salary (situation 0), back pay
    // (situation 1; situation 2 always goes with it) and bonus (situation 3). Overtime
    // is never stored, so paye_hs is 0. One statement: the flags are all rebuilt or left as
    // they were, and only the employees whose flags are wrong are written (at each
    // connection that is usually none, so the employee table need not be read again).
    static const QString stored = QStringLiteral(
        "exists (select 1 from bv_personne_traitement t where t.matricule = bv_personne.matricule and t.%1)");
    // `< 1` also covers any negative situation number, not just 0.
    const QString trait = stored.arg(QLatin1String("num_situation < 1"));
    const QString rappel = stored.arg(QLatin1String("num_situation = 1"));
    const QString prime = stored.arg(QLatin1String("num_situation = 3"));
    int changed = 0;
    IgnoreErrors([&] {
        changed = mDatabase.Execute(
            QStringLiteral("update bv_personne set paye_trait = %1, paye_rappel = %2, paye_prime = %3, paye_hs = 0 "
                           "where paye_trait is not %1 or paye_rappel is not %2 or paye_prime is not %3 "
                           "or paye_hs is not 0")
                .arg(trait, rappel, prime));
    });
    // The held employee rows are re-read only when the update wrote at least one row.
    if (changed > 0)
        IgnoreErrors([&] { db_bv_personne.Refresh(); });
}

// Gives a new employee row its defaults. Texts are empty and codes are 0, except sexe,
// situation_icaf and situation_tauxmuna, which are 1. The matricule is left for the operator.
void Tfdb::db_bv_personneNewRecord(KeyedTable& t)
{
    const QString empty;
    auto set = [&t](const char* column, const QVariant& v) { t.SetValue(QLatin1String(column), v); };
    auto setAll = [&set](std::initializer_list<const char*> columns, const QVariant& v) {
        for (const char* c : columns)
            set(c, v);
    };
    set("code_structure", 0);
    setAll({"matricule_cp", "nom_fr", "nom_ar", "nom_jf_fr", "nom_jf_ar"}, empty);
    set("sexe", 1);
    setAll({"lieu_n", "adresse", "c_postal", "ville", "telephone", "fax", "nss", "num_mgen", "rib_banque",
            "rib_agence", "rib_compte", "rib_cle"},
           empty);
    set("num_situation", 0);
    setAll({"situation_qualification", "situation_sf", "situation_ct", "situation_nea", "situation_ne10",
            "situation_nescol"},
           0);
    set("situation_icaf", 1);
    setAll({"situation_ipsu7000", "situation_tauxiepas"}, 0);
    set("situation_tauxmuna", 1);
    setAll({"situation_taux_isp", "situation_tauxexonirg", "situation_grade_origine", "situation_grade_actuel",
            "situation_grade_fonction", "situation_echelon", "situation_npboni"},
           0);
    set("etat", 0);
    set("obs", empty);
    setAll({"paye_trait", "paye_rappel", "paye_prime", "paye_hs"}, 0);
}

void Tfdb::db_bv_enfantsNewRecord(KeyedTable& t)
{
    // Children are numbered 1, 2, ... per employee, after the highest number in use.
    const int m = db_bv_personne.Int(QStringLiteral("matricule"));
    // Starts at 0 so that, when nothing is read, numbering begins at 1. Gaps are not reused:
    // children 1, 2 and 4 give 5 next.
    int n = 0;
    if (auto q = GetQuery(QStringLiteral("select max(num_enfant) as new from bv_enfants where matricule=")
                          + QString::number(m))) {
        q->First();
        q->Read(QStringLiteral("new"), n);
    }
    // The row belongs to the current employee (what a master link to the employee table gives).
    if (m != 0)
        t.SetValue(QStringLiteral("matricule"), m);
    // Set even when no employee is current, in which case the row has no matricule.
    t.SetValue(QStringLiteral("num_enfant"), n + 1);
}

// Recounts from the database, not from held rows, so the row just posted is included and a deleted
// one is gone. It uses the current employee row, not the child's matricule. A missing birth date
// reads as today, which counts the child as under ten. Example: children aged 12 and 3 give nea 2
// and ne10 1.
void Tfdb::db_bv_enfantsAfterPost(KeyedTable&)
{
    const int m = db_bv_personne.Int(QStringLiteral("matricule"));
    if (m == 0)
        return;
    int nea = 0, ne10 = 0;
    const QDate today = Today();
    if (auto q = GetQuery(QStringLiteral("select * from bv_enfants where matricule=") + QString::number(m))) {
        for (q->First(); !q->Eof(); q->Next()) {
            const QDate birth = q->Date(QStringLiteral("date_naissance"), today);
            ++nea;
            if (ElapsedYMD(birth).years >= 10)
                ++ne10;
        }
    }
    // An employee with a child counts as married.
    const QString sql = QStringLiteral("update bv_personne set situation_nea=%1,situation_ne10=%2%3 where matricule=%4")
                            .arg(nea)
                            .arg(ne10)
                            .arg(nea > 0 ? QStringLiteral(",situation_sf=1") : QString())
                            .arg(m);
    // With no children the sf part is empty, so situation_sf keeps whatever it was. Only this
    // employee's row is re-read afterwards, so its sf column shows the new counts.
    mDatabase.TryExecute(sql);
    IgnoreErrors([&] { db_bv_personne.RefreshRecord({m}); });
}

QStringList Tfdb::PersonneCalcFields()
{
    return {QStringLiteral("lnom_fr"),     QStringLiteral("RIB"),       QStringLiteral("blocage"),
            QStringLiteral("gradeactuel"), QStringLiteral("categorie"), QStringLiteral("sf"),
            QStringLiteral("paye_type")};
}

// Field names match without regard to case, and any value that cannot be read yields an empty
// text.
QString Tfdb::PersonneDisplayText(const QString& field, const std::function<QVariant(const QString&)>& value)
{
    auto text = [&value](const char* c) { return VariantText(value(QLatin1String(c))); };
    auto integer = [&value](const char* c, int& out) { return VariantInt(value(QLatin1String(c)), out); };
    auto is = [&field](const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };

    if (is("lnom_fr"))
        return text("nom_fr") + QStringLiteral("  ") + text("nom_ar");
    if (is("RIB"))
        return text("rib_banque") + u'-' + text("rib_agence") + u'-' + text("rib_compte") + u'-' + text("rib_cle");
    if (is("blocage")) {
        int etat = 0;
        if (!integer("etat", etat))
            return {};
        // 0 shows ".", 1 and 2 get their own label, and any other number gets label 3; for
        // example, etat 7 shows EtatLabel(3).
        switch (etat) {
        case 0:
            return QStringLiteral(".");
        case 1:
        case 2:
            return EtatLabel(etat);
        default:
            return EtatLabel(3);
        }
    }
    if (is("gradeactuel") || is("categorie")) {
        int code = 0;
        // Empty when no grade table is loaded or the grade code is unknown.
        if (!PayeInf || !PayeInf->Grades || !integer("situation_grade_actuel", code))
            return {};
        const TGradeinfo* g = PayeInf->Grades->FindByCode(code);
        if (!g)
            return {};
        return is("categorie") ? QString::number(g->categorie) : g->libelle_fr;
    }
    if (is("sf")) {
        int sf = 0;
        if (!integer("situation_sf", sf))
            return {};
        // Civil status letter: célibataire, marié, divorcé, veuf.
        static const QString letters = QStringLiteral("CMDV");
        // An sf outside 0..3 drops the letter but keeps the counts. An unreadable count is written
        // as 0, because VariantInt leaves n untouched. Example: sf 1, nea 2, ne10 1 gives "M/2/1".
        QString s = (sf >= 0 && sf < letters.size()) ? QString(letters[sf]) : QString();
        for (const char* c : {"situation_nea", "situation_ne10"}) {
            int n = 0;
            integer(c, n);
            s += u'/' + QString::number(n);
        }
        return s;
    }
    if (is("paye_type")) {
        QStringList kinds;
        for (const char* label : {"Trait", "Rappel", "Prime", "HS"}) {
            int flag = 0;
            // The column name is the lowercased label, such as paye_trait, while the label keeps
            // its case. Only a flag of exactly 1 counts, so trait 1 and prime 1 give
            // "Trait-Prime".
            if (integer(QByteArray("paye_").append(label).toLower().constData(), flag) && flag == 1)
                kinds << QLatin1String(label);
        }
        return kinds.join(u'-');
    }
    return {};
}

QString Tfdb::AgeText(const QDate& birth)
{
    // An invalid date gives empty; otherwise, for example, 5 years, 2 months and 3 days give "5
    // Ans 2 Mois 3 Jr".
    if (!birth.isValid())
        return {};
    const auto e = ElapsedYMD(birth);
    return QStringLiteral("%1 Ans %2 Mois %3 Jr").arg(e.years).arg(e.months).arg(e.days);
}

