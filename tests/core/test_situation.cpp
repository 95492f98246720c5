/*
 * Checks how an employee's situation is loaded, normalised, saved and rolled back, how pay
 * parameters derive their fields from the clock, and how typed numbers are checked against their
 * rule. The SituationDb fixture copies the template database into a temporary folder, inserts two
 * employee rows and one stored situation row, then opens the employee table. Each test builds a
 * TSituationInf for a (matricule, number) pair, and construction loads it. Situation 0 reads and
 * writes the employee row with its state, and situation 1 has its own bv_situations row. Numbers
 * without a row start as a copy of situation 0 with state 0, and number 3 is always that copy,
 * saved back into the employee row without the state. A save runs inside any transaction the
 * caller has open and is undone when an insert or update fails.
 */
#include "core/USituation.h"

#include "TestSupport.h"
#include "common/Clock.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "platform/db/Database.h"
#include "platform/db/KeyedTable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Google Test calls a PrintTo overload for a type to show values in a failed comparison. Without
// it, EXPECT_EQ on TSituationData would print raw bytes.
void PrintTo(const TSituationData& d, std::ostream* os)
{
    *os << "{qual " << d.qualification << " sf " << d.sf << " ct " << d.ct << " nea " << d.nea << " ne10 "
        << d.ne10 << " nescol " << d.nescol << " icaf " << d.icaf << " ipsu " << d.ipsu7000 << " iepas "
        << d.tauxiepas << " muna " << d.tauxmuna << " isp " << d.taux_isp << " grades " << d.grade_origine
        << "/" << d.grade_actuel << "/" << d.grade_fonction << " ech " << d.echelon << " exo "
        << d.tauxexonirg << " npboni " << d.npboni << " etat " << d.Etat << "}";
}

namespace {

// Employee 1001 as stored in its row (situation 0): every field distinct, state 2 (maternity).
TSituationData EmployeeRow()
{
    // Field for field the values of employee 1001 in SetUp's insert. Both must change together.
    TSituationData d;
    d.qualification = 4;
    d.sf = 1;
    d.ct = 1;
    d.nea = 3;
    d.ne10 = 1;
    d.nescol = 2;
    d.icaf = 0;
    d.ipsu7000 = 1;
    d.tauxiepas = 12.5;
    d.tauxmuna = 1.5;
    d.taux_isp = 3.25;
    d.grade_origine = 1101;
    d.grade_actuel = 1102;
    d.grade_fonction = 1103;
    d.echelon = 5;
    d.tauxexonirg = 2;
    d.npboni = 1;
    d.Etat = 2;
    return d;
}

// Its stored back-pay situation 1, stored with state 3.
TSituationData StoredSituation1()
{
    // Field for field the values of the bv_situations row in SetUp. That insert is positional, so
    // it follows the table's column order.
    TSituationData d;
    d.qualification = 7;
    d.sf = 1;
    d.nea = 2;
    d.ne10 = 2;
    d.nescol = 1;
    d.icaf = 1;
    d.tauxmuna = 1;
    d.grade_origine = 1201;
    d.grade_actuel = 1202;
    d.grade_fonction = 1201;
    d.echelon = 6;
    d.tauxexonirg = 3;
    d.Etat = 3;
    return d;
}

// Situations other than number 0 load with state 0, so expectations built from a stored row
// replace the state.
TSituationData WithEtat(TSituationData d, int etat)
{
    d.Etat = etat;
    return d;
}

class SituationDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        QString error;
        // A copy of the template database in the temporary folder gives every test its own fresh
        // data.
        ASSERT_TRUE(mFdb.Db().Open(CopyTemplateDatabase(mDir), &error)) << error.toStdString();
        mDb.Execute(QStringLiteral(
            "insert into bv_personne (MATRICULE, nom_fr, SITUATION_QUALIFICATION, SITUATION_SF, SITUATION_CT,"
            " SITUATION_NEA, SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, SITUATION_IPSU7000,"
            " SITUATION_TAUXIEPAS, SITUATION_TAUXMUNA, SITUATION_TAUX_ISP, SITUATION_TAUXEXONIRG,"
            " SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, SITUATION_ECHELON,"
            " SITUATION_NPBONI, Etat) values"
            " (1001, 'BENALI', 4, 1, 1, 3, 1, 2, 0, 1, 12.5, 1.5, 3.25, 2, 1101, 1102, 1103, 5, 1, 2),"
            " (1002, 'HADDAD', 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1101, 1101, 1101, 1, 0, 0)"));
        mDb.Execute(QStringLiteral(
            "insert into bv_situations values(1001, 1, 7, 1, 0, 2, 2, 1, 1, 0, 0.00, 1.00, 0.00, 3.00,"
            " 1201, 1202, 1201, 6, 0, 3)"));
        // The employee table is opened after the rows are inserted.
        mEmployees.Open();
    }

    std::unique_ptr<TSituationInf> Situation(int matricule, int number)
    {
        // Each call builds and loads a new object. Tests use it to re-read what was saved.
        return std::make_unique<TSituationInf>(mEmployees, matricule, number);
    }

    int Count(const QString& sql)
    {
        auto q = mDb.OpenQuery(sql);
        // Returns -1 when the query cannot be opened or yields no row, so a missing result never
        // reads as a count of 0.
        return q && !q->Eof() ? q->Int(QStringLiteral("n"), -1) : -1;
    }

    QTemporaryDir mDir;
    Tfdb mFdb;
    // Bound to mFdb's database, so mFdb must stay declared before this member.
    Database& mDb = mFdb.Db();
    KeyedTable& mEmployees = mFdb.db_bv_personne;
};

}  // namespace

// ---- normalisation and change events ---------------------------------------------------------

TEST_F(SituationDb, NormalisationOfTheFamilyFields)
{
    struct Case {
        const char* what;
        int sf, nea, ne10, nescol;
        int wantNea, wantNe10, wantNescol;
    };
    // With marital status 0 all child counts become 0. The over-10 and schooled counts are lowered
    // to the number of dependent children: 2 children and 5 over 10 give 2. Negatives are not
    // raised.
    const Case cases[] = {
        {"single: no dependent children", 0, 3, 1, 2, 0, 0, 0},
        {"sub-counts lowered to the children", 1, 2, 5, 3, 2, 2, 2},
        {"within the count: kept", 1, 3, 2, 1, 3, 2, 1},
        {"no lower bound", 2, -1, -4, -2, -1, -4, -2},
    };
    auto sit = Situation(1002, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSituationData d = sit->Data;
        d.sf = c.sf;
        d.nea = c.nea;
        d.ne10 = c.ne10;
        d.nescol = c.nescol;
        d.echelon = 15;  // not bounded here
        sit->SetData(d);
        EXPECT_EQ(sit->Data.sf, c.sf);
        EXPECT_EQ(sit->Data.nea, c.wantNea);
        EXPECT_EQ(sit->Data.ne10, c.wantNe10);
        EXPECT_EQ(sit->Data.nescol, c.wantNescol);
        EXPECT_EQ(sit->Data.echelon, 15);
    }
}

TEST(Parametres, Normalisation)
{
    // Parameters take their defaults from the clock, so a fixed date makes the derived period
    // predictable.
    FixedClock clock(QDate(2023, 6, 10));
    ScopedClock scope(clock);
    struct Case {
        const char* what;
        int nj, absence;
        double note;
        QDate du;
        int wantNj, wantAbsence, wantTravail;
        double wantNote;
        QDate wantAu;
    };
    // Absence is capped at the day count and the note at 40, and days worked are days minus
    // absence: 30 - (-2) = 32. 45 days from 1 January end on 15 February, and a day count of 0
    // ends on the first day.
    const Case cases[] = {
        {"absence above the days", 45, 50, 55, QDate(2023, 1, 1), 45, 45, 0, 40, QDate(2023, 2, 15)},
        {"negative days", -5, 0, 20, QDate(2023, 3, 1), 0, 0, 0, 20, QDate(2023, 3, 1)},
        {"negative absence kept", 30, -2, -3, QDate(2023, 4, 1), 30, -2, 32, 0, QDate(2023, 4, 30)},
        {"bonus quarter", 90, 10, 40, QDate(2023, 1, 1), 90, 10, 80, 40, QDate(2023, 3, 31)},
        {"month from the 15th", 30, 0, 12.5, QDate(2020, 1, 15), 30, 0, 30, 12.5, QDate(2020, 2, 14)},
        {"no first day", 30, 0, 40, QDate(), 30, 0, 30, 40, QDate()},
    };
    TParametresInf p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TParametresData d = p.Data;
        d.nj = c.nj;
        d.nj_absence = c.absence;
        d.note = c.note;
        d.periode_du = c.du;
        p.SetData(d);
        EXPECT_EQ(p.Data.nj, c.wantNj);
        EXPECT_EQ(p.Data.nj_absence, c.wantAbsence);
        EXPECT_EQ(p.Data.nj_travail, c.wantTravail);
        EXPECT_EQ(p.Data.note, c.wantNote);
        EXPECT_EQ(p.Data.periode_au, c.wantAu);
    }
    TParametresData d = p.Data;
    // Observations are cut to 50 characters, counted in characters, not bytes.
    d.obs = QString(60, QChar(0x0627));  // Arabic alef
    p.SetData(d);
    EXPECT_EQ(p.Data.obs, QString(50, QChar(0x0627)));
}

TEST(Parametres, DefaultsForAMonthOfALeapYear)
{
    FixedClock clock(QDate(2024, 2, 17));
    ScopedClock scope(clock);
    TParametresInf p;
    EXPECT_EQ(p.Data.nj, 30);
    EXPECT_EQ(p.Data.nj_absence, 0);
    EXPECT_EQ(p.Data.nj_travail, 30);
    // The default period is the clock's month, so a leap February ends on the 29th.
    EXPECT_EQ(p.Data.periode_du, QDate(2024, 2, 1));
    EXPECT_EQ(p.Data.periode_au, QDate(2024, 2, 29));
    EXPECT_EQ(p.Data.automatic, 0);
    EXPECT_EQ(p.Data.note, 40.0);
    EXPECT_TRUE(p.Data.obs.isEmpty());
    // Nothing committed yet.
    EXPECT_TRUE(p.IsModified());
    p.Commit();
    EXPECT_FALSE(p.IsModified());

    clock.Set(QDateTime(QDate(2023, 2, 28), QTime(8, 0)));
    TParametresInf q;
    EXPECT_EQ(q.Data.periode_du, QDate(2023, 2, 1));
    EXPECT_EQ(q.Data.periode_au, QDate(2023, 2, 28));
}

TEST_F(SituationDb, SetDataRaisesOneEventOnlyWhenTheBlockChanges)
{
    auto sit = Situation(1001, 0);
    int situationEvents = 0;
    sit->OnChange = [&](TSituationInf& s) {
        EXPECT_EQ(&s, sit.get());
        ++situationEvents;
    };
    // Setting equal data raises no event. Only a real change to the block counts.
    sit->SetData(sit->Data);
    EXPECT_EQ(situationEvents, 0);
    TSituationData d = sit->Data;
    d.echelon = 9;
    sit->SetData(d);
    EXPECT_EQ(situationEvents, 1);
    sit->SetData(d);
    EXPECT_EQ(situationEvents, 1);
    sit->Load();  // a reload normalises once
    EXPECT_EQ(situationEvents, 2);

    FixedClock clock(QDate(2024, 2, 17));
    ScopedClock scope(clock);
    TParametresInf p;
    int parameterEvents = 0;
    p.OnChange = [&](TParametresInf& sender) {
        EXPECT_EQ(&sender, &p);
        ++parameterEvents;
        // A handler may detach itself while it runs (the calculation does so to stop nesting).
        p.OnChange = nullptr;
    };
    p.SetData(p.Data);
    EXPECT_EQ(parameterEvents, 0);
    TParametresData pd = p.Data;
    pd.nj = 15;
    p.SetData(pd);
    EXPECT_EQ(parameterEvents, 1);
    // The same change still took effect after the handler detached itself: 15 days from 1 February
    // end on the 15th.
    EXPECT_EQ(p.Data.periode_au, QDate(2024, 2, 15));
}

TEST_F(SituationDb, GradesResolvedInThePayModel)
{
    // No pay model: no grade records.
    auto sit = Situation(1001, 0);
    // Without a pay model, no grade pointer is resolved.
    EXPECT_EQ(sit->GradeActuel, nullptr);

    // A grade hidden from the program resolves to no record, just like an unknown code.
    mDb.Execute(QStringLiteral("update bv_grades set visible=0 where code_grade=1103"));
    TPayeInf model(mFdb);
    sit->Load();
    ASSERT_NE(sit->GradeOrigine, nullptr);
    ASSERT_NE(sit->GradeActuel, nullptr);
    EXPECT_EQ(sit->GradeOrigine->code_grade, 1101);
    EXPECT_EQ(sit->GradeActuel->code_grade, 1102);
    EXPECT_EQ(sit->GradeFonction, nullptr);  // not a grade the program uses

    TSituationData d = sit->Data;
    d.grade_actuel = 1201;
    d.grade_origine = 9999;
    // SetData resolves the grades again from the new codes.
    sit->SetData(d);
    ASSERT_NE(sit->GradeActuel, nullptr);
    EXPECT_EQ(sit->GradeActuel->code_grade, 1201);
    EXPECT_EQ(sit->GradeOrigine, nullptr);
}

// ---- loading ---------------------------------------------------------------------------------

TEST_F(SituationDb, LoadsEachNumberFromWhereItIsStored)
{
    struct Case {
        int number;
        TSituationData want;
        bool fromDefault;
        bool modified;
    };
    // Numbers 2, 4 and 5 have no row and report a change until saved. Number 3 copies situation 0
    // on every load, so it has nothing to save until edited.
    const Case cases[] = {
        {0, EmployeeRow(), false, false},
        {1, WithEtat(StoredSituation1(), 0), false, false},  // own row, state forced to 0
        {2, WithEtat(EmployeeRow(), 0), true, true},         // no row: copy of situation 0
        {3, WithEtat(EmployeeRow(), 0), true, false},        // always a copy of situation 0
        {4, WithEtat(EmployeeRow(), 0), true, true},
        {5, WithEtat(EmployeeRow(), 0), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "situation " << c.number);
        auto sit = Situation(1001, c.number);
        EXPECT_TRUE(sit->Loaded);
        EXPECT_EQ(sit->FromDefault, c.fromDefault);
        EXPECT_EQ(sit->Data, c.want);
        EXPECT_EQ(sit->Saved, c.want);
        EXPECT_EQ(sit->IsModified(), c.modified);
    }
    // The bonus situation reports a change only after an edit.
    auto bonus = Situation(1001, 3);
    TSituationData d = bonus->Data;
    d.npboni = 4;
    bonus->SetData(d);
    EXPECT_TRUE(bonus->IsModified());
}

TEST_F(SituationDb, UnknownEmployeeStaysDefaultAndIsNeverWritten)
{
    auto sit = Situation(4242, 1);
    EXPECT_FALSE(sit->Loaded);
    // An unknown employee keeps the defaults, which differ from a value-initialised TSituationData
    // in icaf. Its Saved copy stays value-initialised.
    TSituationData defaults;
    defaults.icaf = 1;
    EXPECT_EQ(sit->Data, defaults);
    EXPECT_EQ(sit->Saved, TSituationData{});
    // Saving an employee that was never loaded writes no row.
    sit->Save();
    EXPECT_EQ(Count(QStringLiteral("select count(*) as n from bv_situations where matricule=4242")), 0);
}

TEST_F(SituationDb, ExemptionCountIsReadUnderEachTablesOwnColumnName)
{
    // Each table carries the count under its own spelling; a column the table lacks keeps
    // the default.
    EXPECT_EQ(Situation(1001, 0)->Data.tauxexonirg, 2);
    EXPECT_EQ(Situation(1001, 1)->Data.tauxexonirg, 3);

    // With columns removed, the row still loads: the missing fields keep their defaults and the
    // others are read.
    mDb.Execute(QStringLiteral("alter table bv_situations drop column situation_icaf"));
    mDb.Execute(QStringLiteral("alter table bv_situations drop column situation_taux_exonirg"));
    auto sit = Situation(1001, 1);
    EXPECT_TRUE(sit->Loaded);
    EXPECT_FALSE(sit->FromDefault);
    EXPECT_EQ(sit->Data.icaf, 1);
    EXPECT_EQ(sit->Data.tauxexonirg, 0);
    EXPECT_EQ(sit->Data.echelon, 6);
}

TEST_F(SituationDb, ReadsTheEmployeeRowWhereverTheTableStands)
{
    // Loading finds the employee by matricule wherever the table's cursor stands, and leaves the
    // cursor on that employee's row.
    mEmployees.First();  // on 1001
    EXPECT_EQ(Situation(1002, 0)->Data.grade_actuel, 1101);
    EXPECT_EQ(mEmployees.Int(QStringLiteral("MATRICULE")), 1002);
    EXPECT_EQ(Situation(1001, 0)->Data.grade_actuel, 1102);
}

// ---- saving ----------------------------------------------------------------------------------

TEST_F(SituationDb, SaveRoundTrip)
{
    // A situation that came from the default is written, then no longer reports a change.
    auto former = Situation(1001, 2);
    ASSERT_TRUE(former->IsModified());
    // Saving a copied situation writes its own row. Later loads find that row, no longer the
    // default.
    former->Save();
    EXPECT_FALSE(former->FromDefault);
    EXPECT_FALSE(former->IsModified());
    EXPECT_EQ(Situation(1001, 2)->Data, WithEtat(EmployeeRow(), 0));
    EXPECT_FALSE(Situation(1001, 2)->FromDefault);

    // Every field of a bv_situations row survives a save and a reload.
    auto sit = Situation(1001, 1);
    TSituationData d = sit->Data;
    d.qualification = 9;
    d.ct = 1;
    d.ipsu7000 = 1;
    d.tauxiepas = 17.25;
    d.tauxmuna = 0.5;
    d.taux_isp = 2.75;
    d.grade_fonction = 1301;
    d.echelon = 11;
    d.tauxexonirg = 4;
    d.npboni = 2;
    sit->SetData(d);
    sit->Save();
    // Commit follows Save here, and the reload checks every field of the row.
    sit->Commit();
    EXPECT_EQ(Situation(1001, 1)->Data, d);
    // Rows 1 and 2 now exist for employee 1001.
    EXPECT_EQ(Count(QStringLiteral("select count(*) as n from bv_situations where matricule=1001")), 2);

    // Situation 0 writes the employee row with its state; situation 3 the same row without it.
    auto monthly = Situation(1001, 0);
    d = monthly->Data;
    d.echelon = 8;
    d.Etat = 1;
    monthly->SetData(d);
    monthly->Save();
    EXPECT_EQ(Situation(1001, 0)->Data, d);

    auto bonus = Situation(1001, 3);
    TSituationData b = bonus->Data;
    b.tauxexonirg = 6;
    b.echelon = 10;
    bonus->SetData(b);
    bonus->Save();
    // Situation 3 saves without touching the state, so the state written by situation 0 above (1)
    // remains.
    TSituationData want = b;
    want.Etat = 1;
    EXPECT_EQ(Situation(1001, 0)->Data, want);

    // Nothing edited: nothing written.
    mDb.Execute(QStringLiteral("create trigger no_update before update on bv_personne"
                               " begin select raise(abort, 'refused'); end"));
    auto unchanged = Situation(1001, 0);
    EXPECT_NO_THROW(unchanged->Save());
}

TEST_F(SituationDb, FailedInsertLeavesTheStoredRowsAsTheyWere)
{
    mDb.Execute(QStringLiteral("create trigger no_insert before insert on bv_situations"
                               " begin select raise(abort, 'refused'); end"));
    auto sit = Situation(1001, 1);
    TSituationData d = sit->Data;
    d.echelon = 12;
    sit->SetData(d);
    // The save replaces the row by a delete and then an insert. The refused insert makes the whole
    // save throw.
    EXPECT_THROW(sit->Save(), DbError);
    // The delete that preceded the insert was undone.
    EXPECT_EQ(Situation(1001, 1)->Data, WithEtat(StoredSituation1(), 0));
    // No transaction is left open after the failure.
    EXPECT_FALSE(mDb.InTransaction());

    auto fromDefault = Situation(1001, 2);
    EXPECT_THROW(fromDefault->Save(), DbError);
    // A failed first save keeps the copy marked as unsaved, so a later save tries again.
    EXPECT_TRUE(fromDefault->FromDefault);
    EXPECT_TRUE(fromDefault->IsModified());
    EXPECT_EQ(Count(QStringLiteral("select count(*) as n from bv_situations where matricule=1001")), 1);
}

TEST_F(SituationDb, FailedEmployeeRowWriteReachesTheCaller)
{
    mDb.Execute(QStringLiteral("create trigger no_update before update on bv_personne"
                               " begin select raise(abort, 'refused'); end"));
    auto sit = Situation(1001, 0);
    TSituationData d = sit->Data;
    d.echelon = 12;
    sit->SetData(d);
    EXPECT_THROW(sit->Save(), DbError);
    // After the refused update, the table is back in browse mode rather than left in edit.
    EXPECT_EQ(mEmployees.GetState(), KeyedTable::State::Browse);
    EXPECT_EQ(Count(QStringLiteral("select SITUATION_ECHELON as n from bv_personne where MATRICULE=1001")), 5);

    // A vanished employee row is a failure too, not a silent success.
    mDb.Execute(QStringLiteral("drop trigger no_update"));
    // Loaded while the employee still exists. Its row is then deleted and the table refreshed, so
    // the save finds nothing to update.
    auto gone = Situation(1002, 3);
    mDb.Execute(QStringLiteral("delete from bv_personne where MATRICULE=1002"));
    mEmployees.Refresh();
    d = gone->Data;
    d.echelon = 3;
    gone->SetData(d);
    EXPECT_THROW(gone->Save(), DbError);
}

TEST_F(SituationDb, SaveJoinsTheCallersTransaction)
{
    auto sit = Situation(1001, 1);
    TSituationData d = sit->Data;
    d.echelon = 12;
    sit->SetData(d);
    {
        // Save uses the outer transaction. Leaving the block without Commit rolls back the save
        // too.
        Transaction outer(mDb);
        sit->Save();
        EXPECT_TRUE(mDb.InTransaction());
        // The caller's later step fails: everything is undone together.
    }
    EXPECT_EQ(Situation(1001, 1)->Data.echelon, 6);
    {
        Transaction outer(mDb);
        sit->Save();
        outer.Commit();
    }
    EXPECT_EQ(Situation(1001, 1)->Data.echelon, 12);
}

TEST(SaisieSituation, TypedValuesAreCheckedAgainstTheirRule)
{
    // Unset bounds default to a minimum of 0, and unset decimals allow integers only, as the
    // echelon and child-count cases show.
    TRegleSaisie echelon, taux, enfants, note;
    echelon.Libelle = QStringLiteral("Echelon");
    echelon.Max = 12;
    taux.Libelle = QStringLiteral("Taux Munatec");
    taux.Max = 100;
    taux.Decimales = 2;
    enfants.Libelle = QStringLiteral("Nbr Enfants scol.");
    note.Libelle = QStringLiteral("Note");
    note.Max = 40;
    note.Decimales = 2;
    // RegleMontant allows two decimals between 0 and 21 767 823.35, and it adds a sentence to the
    // refusal of negative values.
    const TRegleSaisie montant = RegleMontant(QStringLiteral("Valeur"));
    // Bounds that follow another value say which.
    TRegleSaisie absence = echelon, jours = echelon;
    absence.Libelle = QStringLiteral("Absence");
    absence.Max = 20;
    // MotifMax and MotifMin name the value a bound comes from. They are appended in parentheses to
    // the refusal.
    absence.MotifMax = QStringLiteral("le nombre de jours");
    jours.Libelle = QStringLiteral("Nombre Jour");
    jours.Min = 5;
    jours.Max = 30;
    jours.MotifMin = QStringLiteral("l'absence");
    const struct {
        const TRegleSaisie* regle;
        const char* texte;
        double valeur;      // taken value; -1 when refused
        const char* raison; // a piece of the refusal
    } cas[] = {
        {&echelon, "7", 7, ""},
        {&echelon, " 12 ", 12, ""},
        {&echelon, "0", 0, ""},
        {&echelon, "-4", -1, "Echelon : -4 est au-dessous du minimum de 0"},
        {&echelon, "99", -1, "Echelon : 99 dépasse le maximum de 12"},
        {&echelon, "3.5", -1, "Echelon : « 3.5 » n'est pas un nombre entier"},
        {&echelon, "", -1, "Echelon : aucune valeur n'a été saisie"},
        {&echelon, "abc", -1, "n'est pas un nombre entier"},
        {&taux, "1.25", 1.25, ""},
        {&taux, "100", 100, ""},
        {&taux, ".5", 0.5, ""},
        {&taux, "1.255", -1, "Taux Munatec : « 1.255 » a plus de 2 décimales"},
        {&taux, "100.01", -1, "dépasse le maximum de 100"},
        {&taux, "1,5", -1, "Taux Munatec : « 1,5 » n'est pas un nombre"},
        {&taux, "1e2", -1, "n'est pas un nombre"},
        {&enfants, "25", 25, ""},
        {&enfants, "-1", -1, "Nbr Enfants scol. : -1 est au-dessous du minimum de 0"},
        {&enfants, "99999999999", -1, "dépasse le maximum"},
        {&note, "12,5", -1, "Note : « 12,5 » n'est pas un nombre"},
        {&note, "douze", -1, "Note : « douze » n'est pas un nombre"},
        {&note, "12.5", 12.5, ""},
        {&note, "40.00", 40, ""},
        {&note, "55", -1, "Note : 55 dépasse le maximum de 40"},
        {&note, "41", -1, "Note : 41 dépasse le maximum de 40."},
        {&echelon, "-4", -1, "un nombre négatif n'est pas admis"},
        {&montant, "21767823.35", 21767823.35, ""},
        {&montant, ".5", 0.5, ""},
        {&montant, "-0", 0, ""},
        {&montant, "100.125", -1, "Valeur : « 100.125 » a plus de 2 décimales"},
        {&montant, "9.125", -1, "Valeur : « 9.125 » a plus de 2 décimales"},
        {&montant, "1,5", -1, "Valeur : « 1,5 » n'est pas un nombre"},
        {&montant, "-3", -1, "Valeur : -3 est au-dessous du minimum de 0 : un nombre négatif n'est pas admis"},
        {&montant, "21767823.36", -1, "Valeur : 21767823.36 dépasse le maximum de 21 767 823.35."},
        {&montant, "", -1, "Valeur : aucune valeur n'a été saisie"},
        {&absence, "20", 20, ""},
        {&absence, "25", -1, "Absence : 25 dépasse le maximum de 20 (le nombre de jours)."},
        {&jours, "3", -1, "Nombre Jour : 3 est au-dessous du minimum de 5 (l'absence)."},
        {&jours, "5", 5, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        QString raison;
        const std::optional<double> v = ControleSaisie(*c.regle, QString::fromUtf8(c.texte), &raison);
        // The -1 sentinel means no accepted case can expect a negative value. "-0" passes because
        // it reads as 0.
        if (c.valeur >= 0) {
            ASSERT_TRUE(v.has_value()) << raison.toStdString();
            EXPECT_EQ(*v, c.valeur);
            EXPECT_TRUE(raison.isEmpty());
        } else {
            EXPECT_FALSE(v.has_value());
            EXPECT_TRUE(raison.contains(QString::fromUtf8(c.raison))) << raison.toStdString();
        }
    }
}
