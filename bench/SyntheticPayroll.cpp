/*
 * Fills a copy of a template database with synthetic employees and, optionally, their stored
 * computations, every value drawn from a `std::mt19937` seeded by the caller, so a seed always
 * yields the same rows. `GenerateSyntheticPayroll` copies the template, reads its visible grades
 * and inserts employees and children in one transaction. `StoreSyntheticComputations` must run
 * after it on the same file: it reads those employees back and writes computation and detail rows
 * through `Prepared` statements, then situation rows and pay flags, in one transaction. A
 * `DbError` becomes `false` with its message in `error`.
 */
#include "SyntheticPayroll.h"

#include "core/ucalcul.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QFile>
#include <sqlite3.h>

#include <random>
#include <vector>

bool GenerateSyntheticPayroll(const QString& templatePath, const QString& target, int employees,
                              unsigned seed, QString* error)
{
    // `QFile::copy` does not overwrite an existing file, so a leftover target is removed first.
    QFile::remove(target);
    if (!QFile::copy(templatePath, target)) {
        if (error)
            *error = QStringLiteral("Copie impossible de %1 vers %2").arg(templatePath, target);
        return false;
    }
    // Makes the copy writable for its owner, whatever the template's own permissions are.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    Database db;
    if (!db.Open(target, error))
        return false;
    try {
        std::vector<int> grades;
        if (auto q = db.OpenQuery(QStringLiteral("select code_grade from bv_grades where visible=1 order by code_grade"))) {
            for (; !q->Eof(); q->Next())
                grades.push_back(q->Int(QStringLiteral("code_grade")));
        }
        // With no grade, `pick(0, -1)` below would be an invalid range, so the function stops
        // here.
        if (grades.empty()) {
            if (error)
                *error = QStringLiteral("Aucun grade dans la base modèle");
            return false;
        }

        // Rows depend on the exact sequence of draws: adding, removing or reordering a `pick`
        // changes every later row for the same seed.
        std::mt19937 rng(seed);
        // Both bounds are inclusive.
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const QDate reference(2024, 1, 1);

        Transaction tr(db);
        const QString insertEmployee = QStringLiteral(
            "insert into bv_personne (MATRICULE, code_structure, nom_fr, sexe, nom_ar, date_n, num_situation, "
            "DATE_RECRU, Etat, RIB_BANQUE, RIB_AGENCE, RIB_COMPTE, RIB_CLE, SITUATION_QUALIFICATION, "
            "SITUATION_SF, SITUATION_CT, SITUATION_NEA, SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, "
            "SITUATION_IPSU7000, SITUATION_TAUXIEPAS, SITUATION_TAUXMUNA, SITUATION_TAUX_ISP, "
            "SITUATION_TAUXEXONIRG, SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, "
            "SITUATION_GRADE_FONCTION, SITUATION_ECHELON, SITUATION_NPBONI, matricule_cp, paye_trait, "
            "paye_rappel, paye_prime, paye_hs) values (?1, 0, ?2, ?3, ?4, ?5, 0, ?6, 0, '001', '00101', ?7, "
            "'00', 0, ?8, 0, ?9, ?10, ?11, ?12, 0, 0, 1, 0, 0, ?13, ?13, ?13, ?14, 0, '', 0, 0, 0, 0)");
        const QString insertChild =
            QStringLiteral("insert into bv_enfants (matricule, num_enfant, date_naissance) values (?1, ?2, ?3)");
        // Matricules run 1 to `employees` without gaps; the benchmarks select employees by these
        // numbers.
        for (int m = 1; m <= employees; ++m) {
            const int grade = grades[size_t(pick(0, int(grades.size()) - 1))];
            const int sf = pick(0, 3);
            // An `sf` of 0 always means no children; any other value gives 0 to 6.
            const int children = sf == 0 ? 0 : pick(0, 6);
            int over10 = 0;
            // Births are drawn before the employee row because that row needs `over10`; the child
            // rows are written after it.
            std::vector<QDate> births;
            for (int c = 0; c < children; ++c) {
                // A birth falls 30 days to about 20 years before 01/01/2024; for example 4000 days
                // back is nearly 11 years, so `over10` counts it.
                const QDate birth = reference.addDays(-pick(30, 20 * 365));
                if (birth.addYears(10) <= reference)
                    ++over10;
                births.push_back(birth);
            }
            // The braced list is evaluated left to right, which fixes the order of draws; `?13` is
            // the grade for three columns, `?7` is `m` zero-padded to ten digits (42 gives
            // "0000000042"), and `?8` is 1 whenever there are children.
            db.Execute(insertEmployee,
                       {m, QStringLiteral("EMPLOYE %1").arg(m), pick(1, 2), QStringLiteral("موظف %1").arg(m),
                        reference.addDays(-pick(22 * 365, 60 * 365)), reference.addDays(-pick(0, 30 * 365)),
                        QStringLiteral("%1").arg(m, 10, 10, QLatin1Char('0')), children > 0 ? 1 : sf,
                        children, over10, std::min(children, over10 + 1), pick(0, 1), grade, pick(1, 12)});
            for (int c = 0; c < children; ++c)
                db.Execute(insertChild, {m, c + 1, births[size_t(c)]});
        }
        tr.Commit();
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

namespace {

/// One statement prepared once and run with new values (the generator writes rows by the
/// hundred thousand: preparing each would cost more than writing it).
class Prepared {
public:
    // Keeps the raw handle, so the `Database` must outlive the statement; a failed prepare throws
    // with SQLite's message.
    Prepared(Database& db, const char* sql) : mDb(db.Handle())
    {
        if (sqlite3_prepare_v2(mDb, sql, -1, &mStmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(mDb)));
    }
    ~Prepared() { sqlite3_finalize(mStmt); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    // Parameter indexes start at 1, matching `?1`, `?2` in the SQL.
    Prepared& Int(int i, qint64 v)
    {
        sqlite3_bind_int64(mStmt, i, v);
        return *this;
    }
    Prepared& Text(int i, const QString& v)
    {
        const QByteArray utf8 = v.toUtf8();
        // `SQLITE_TRANSIENT` makes SQLite copy the bytes, needed because `utf8` is destroyed when
        // the method returns.
        sqlite3_bind_text(mStmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void Run()
    {
        const int rc = sqlite3_step(mStmt);
        // Resetting after each step lets the same statement be rebound and run again; bindings
        // stay until replaced.
        sqlite3_reset(mStmt);
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(mDb)));
    }

private:
    sqlite3* mDb;
    sqlite3_stmt* mStmt = nullptr;
};

std::vector<int> Codes(Database& db, const QString& table)
{
    std::vector<int> codes;
    // The table name is formatted into the SQL rather than bound, so only fixed names are passed
    // in.
    if (auto q = db.OpenQuery(QStringLiteral("select code_rub from %1 order by code_rub").arg(table))) {
        for (; !q->Eof(); q->Next())
            codes.push_back(q->Int(QStringLiteral("code_rub")));
    }
    return codes;
}

} // namespace

bool StoreSyntheticComputations(const QString& file, unsigned seed, QString* error)
{
    Database db;
    if (!db.Open(file, error))
        return false;
    try {
        const std::vector<int> monthlyCodes = Codes(db, QStringLiteral("bv_rubriques"));
        const std::vector<int> bonusCodes = Codes(db, QStringLiteral("bv_rubriques1"));
        std::vector<int> employees;
        if (auto q = db.OpenQuery(QStringLiteral("select matricule from bv_personne order by matricule"))) {
            for (; !q->Eof(); q->Next())
                employees.push_back(q->Int(QStringLiteral("matricule")));
        }
        // A generator of its own, so these rows do not depend on how many draws the employee
        // generation made.
        std::mt19937 rng(seed);
        // About one line in two carries an amount, from 1.00 to 60 000.00.
        auto packed = [&rng](const std::vector<int>& codes, QString& rub1, QString& rub2) {
            QByteArray c, a;
            for (int code : codes) {
                if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
                    continue;
                c += EncodeBase216(code, 2);
                a += EncodeBase216(std::uniform_int_distribution<qint64>(100, 6000000)(rng), 4);
            }
            rub1 = PackedBytesToText(c);
            rub2 = PackedBytesToText(a);
        };

        Transaction tr(db);
        Prepared computation(db, "insert into bv_personne_traitement (matricule,num_situation,nj,nj_absence,"
                                 "periode_du,periode_au,automatic,note,obs) values (?1,?2,?3,0,?4,?5,0,?6,'')");
        // Columns are positional: matricule, situation, period, 360 or 150, 0, then the packed
        // codes and amounts.
        Prepared detail(db, "insert into bv_personne_traitement_detail values (?1,?2,?3,?4,0,?5,?6)");
        struct Kind { int situation; int days; const char* from; const char* to; int note; };
        static const Kind kinds[] = {
            {0, 30, "01/06/2024", "30/06/2024", 0},
            {1, 510, "01/01/2023", "31/05/2024", 0},
            {2, 510, "01/01/2023", "31/05/2024", 0},
            {3, 90, "01/04/2024", "30/06/2024", 40},
        };
        QString rub1, rub2;
        for (int m : employees) {
            for (const Kind& k : kinds) {
                computation.Int(1, m).Int(2, k.situation).Int(3, k.days);
                computation.Text(4, QLatin1String(k.from)).Text(5, QLatin1String(k.to)).Int(6, k.note).Run();
                // The back pay spans the 2023 and 2024 pay scales; the others lie in 2024.
                for (int period = k.situation == 1 || k.situation == 2 ? 9 : 10; period <= 10; ++period) {
                    packed(k.situation == 3 ? bonusCodes : monthlyCodes, rub1, rub2);
                    detail.Int(1, m).Int(2, k.situation).Int(3, period).Int(4, period == 9 ? 360 : 150);
                    detail.Text(5, rub1).Text(6, rub2).Run();
                }
            }
        }
        // The back pay's two situations start as the employee's own.
        for (int n : {1, 2})
            db.Execute(QStringLiteral(
                "insert into bv_situations select matricule,%1,situation_qualification,situation_sf,situation_ct,"
                "situation_nea,situation_ne10,situation_nescol,situation_icaf,situation_ipsu7000,"
                "situation_tauxiepas,situation_tauxmuna,situation_taux_isp,situation_tauxexonirg,"
                "situation_grade_origine,situation_grade_actuel,situation_grade_fonction,situation_echelon,"
                "situation_npboni,etat from bv_personne").arg(n));
        // Sets the three pay flags for every employee at once, after all their rows exist.
        db.Execute(QStringLiteral("update bv_personne set paye_trait=1,paye_rappel=1,paye_prime=1"));
        tr.Commit();
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
