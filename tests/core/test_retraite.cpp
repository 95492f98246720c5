// Pension statement: periods over the last 60 months recomputed month by month as monthly
// pay with each period's situation, and the period editor's fields.
#include "test_ucalcul_fixture.h"

#include "common/BVLibDates.h"
#include "common/BVLibFormat.h"
#include "common/Progress.h"
#include "core/URetraite.h"

#include <set>

using fixture::CalculTest;

namespace {

/// What one month of a statement computed.
struct MoisCalcule {
    // The first day of the month that was computed. Both OnMois and Seul use that day, so the two
    // sides can be matched month by month.
    QDate mois;
    // The pay type the statement chose for this month. Seul redoes the month with the same type,
    // so a bonus month is checked against a bonus calculation.
    int typePaye = 0;
    double net = 0;
    double assiette = 0;
    double ss = 0;
};

} // namespace

// Records each month the statement computes through OnMois into mMois. It then redoes every
// recorded month as a calculation of its own, checking the per-month items and the period totals
// separately from the statement's own arithmetic.
class RetraiteTest : public CalculTest {
protected:
    /// Records every month the statement computes.
    void Observer(TRetraite& r)
    {
        // Appends in the order the statement computes, so front() and back() are the first and
        // last months. This replaces any earlier OnMois and does not clear mMois, so callers that
        // observe twice clear it themselves.
        r.OnMois = [this](const TRetraitePeriode&, const QDate& mois, const TTraitement& t) {
            mMois.push_back({mois, t.TypePaye, M(t, 1), M(t, 3), M(t, 701)});
        };
    }

    /// A calculation of its own for one month: the situation given, 30 days from the first.
    MoisCalcule Seul(int typePaye, const TSituationData& situation, const QDate& mois)
    {
        // A fresh calculation of the recorded pay type, with situation 1 set to the period's
        // situation and the period set to that month for 30 days. It mirrors what the statement
        // should have done for the month.
        auto t = Calcul(typePaye);
        t->GetSituation(1)->SetData(situation);
        SetPeriode(*t, mois, 30);
        return {mois, typePaye, M(*t, 1), M(*t, 3), M(*t, 701)};
    }

    /// Every recorded month equals a calculation of its own for that month; returns the
    /// sums of items 3 and 701 of the months of [du, au] as those calculations give them.
    void VerifierMois(const TSituationData& situation, const QDate& du, const QDate& au, double& assiette, double& ss)
    {
        // Resets the outputs so that the sums never carry a caller's earlier values.
        assiette = ss = 0;
        for (const MoisCalcule& m : mMois) {
            // Compares against the first of du's month, not du itself, because a period starting
            // on the 15th records its month on the 1st. Months outside [du, au] belong to another
            // period when mMois holds several.
            if (m.mois < FirstDayOfMonth(du) || m.mois > au)
                continue;
            SCOPED_TRACE(m.mois.toString(Qt::ISODate).toStdString());
            const MoisCalcule seul = Seul(m.typePaye, situation, m.mois);
            // Exact equality is intended. Both sides run the same calculation on the same inputs,
            // so any difference means the statement computed the month another way.
            EXPECT_EQ(m.net, seul.net);
            EXPECT_EQ(m.assiette, seul.assiette);
            EXPECT_EQ(m.ss, seul.ss);
            // The sums come from the independent calculations. Callers compare them with the
            // period's own total_soumis and ss.
            assiette += seul.assiette;
            ss += seul.ss;
        }
    }

    // Returns a copy of the period's situation, so later edits to the period do not change what
    // VerifierMois compares against.
    static TSituationData Situation(const TRetraitePeriode& p) { return p.situation->Data; }

    // Filled only by the callback installed through Observer.
    std::vector<MoisCalcule> mMois;
};

TEST_F(RetraiteTest, DefaultPeriodIsTheLastSixtyMonthsEachComputedAsItsOwnMonth)
{
    // Today is 10/03/2025: April 2020 to March 2025 crosses five pay-scale periods.
    TRetraite r(100);
    Observer(r);
    // Defaut builds one period covering the 60 months that end with the current month, and
    // computes each of them.
    r.Defaut();
    ASSERT_EQ(r.Count(), 1);
    const TRetraitePeriode& p = *r.Periode(0);
    EXPECT_EQ(p.du, QDate(2020, 4, 1));
    EXPECT_EQ(p.au, QDate(2025, 3, 31));
    EXPECT_EQ(p.nbr_mois, 60);
    // One OnMois call per month: 60 months give 60 entries.
    ASSERT_EQ(mMois.size(), 60u);
    EXPECT_EQ(mMois.front().mois, QDate(2020, 4, 1));
    EXPECT_EQ(mMois.back().mois, QDate(2025, 3, 1));

    double assiette = 0, ss = 0;
    VerifierMois(Situation(p), p.du, p.au, assiette, ss);
    EXPECT_EQ(p.total_soumis, assiette);
    EXPECT_EQ(p.ss, ss);
    EXPECT_GT(p.total_soumis, 0);
    // The grids differ between the pay-scale periods: the months really move.
    std::set<double> distincts;
    for (const MoisCalcule& m : mMois)
        distincts.insert(m.assiette);
    EXPECT_GE(distincts.size(), 2u);

    EXPECT_EQ(r.TotalMois(), 60);
    EXPECT_EQ(r.TotalSoumis(), p.total_soumis);
    // The average divides the statement's total by its month count: here 60 months, one period.
    EXPECT_EQ(r.TexteMoyenne(), FormatAmount(p.total_soumis / 60));
    EXPECT_EQ(TRetraite::TextePeriode(p), QStringLiteral("01/04/2020-->31/03/2025"));
    EXPECT_EQ(TRetraite::TexteSituation(p), QStringLiteral("Echelon=5; Grade=9001-Agent de test/"));
}

TEST_F(RetraiteTest, PeriodsWithTheirOwnSituationsAreSummedApart)
{
    // Two years at echelon 3 with two children, then the rest at echelon 5 as stored.
    TRetraite r(100);
    r.Defaut();
    // SaisieDeLaPeriode turns the period into the editor's text fields. Only au, echelon and the
    // child count are changed before reading them back.
    TRetraiteSaisie s = SaisieDeLaPeriode(*r.Periode(0));
    s.au = QStringLiteral("31/03/2022");
    s.echelon = QStringLiteral("3");
    s.nea = QStringLiteral("2");
    QString message;
    // On refusal the message says why, and it is printed with the failure.
    ASSERT_TRUE(AppliquerSaisie(*r.Periode(0), s, &message)) << message.toStdString();
    // Observed only from here on. Defaut's months were computed with echelon 5, so recording them
    // would make VerifierMois compare them against the echelon-3 situation.
    Observer(r);
    // The test recomputes explicitly after the edit, and only then are the period's totals and
    // months compared.
    r.Recalculer(*r.Periode(0));
    // Ajouter starts the new period the month after the last one ends and extends it up to 60
    // months in all: 24 already counted leave 36.
    r.Ajouter();
    ASSERT_EQ(r.Count(), 2);

    const TRetraitePeriode& p1 = *r.Periode(0);
    const TRetraitePeriode& p2 = *r.Periode(1);
    // April 2020 to March 2022 is 24 months.
    EXPECT_EQ(p1.nbr_mois, 24);
    EXPECT_EQ(p2.du, QDate(2022, 4, 1));
    EXPECT_EQ(p2.au, QDate(2025, 3, 31));
    EXPECT_EQ(p2.nbr_mois, 36);
    EXPECT_EQ(Situation(p1).echelon, 3);
    // The added period takes the stored situation (echelon 5), not the first period's edited one.
    EXPECT_EQ(Situation(p2).echelon, 5);

    for (const TRetraitePeriode* p : {&p1, &p2}) {
        double assiette = 0, ss = 0;
        VerifierMois(Situation(*p), p->du, p->au, assiette, ss);
        EXPECT_EQ(p->total_soumis, assiette);
        EXPECT_EQ(p->ss, ss);
    }
    // Different averages per month show that each period's situation really changed its amounts.
    EXPECT_NE(p1.total_soumis / 24, p2.total_soumis / 36);
    EXPECT_EQ(r.TotalMois(), 60);
    EXPECT_EQ(r.TotalSoumis(), p1.total_soumis + p2.total_soumis);
    EXPECT_EQ(r.TexteMoyenne(), FormatAmount((p1.total_soumis + p2.total_soumis) / 60));

    // Sixty months counted: another period is one month right after the last.
    TRetraitePeriode& p3 = r.Ajouter();
    EXPECT_EQ(p3.du, QDate(2025, 4, 1));
    EXPECT_EQ(p3.au, QDate(2025, 4, 30));
    EXPECT_EQ(p3.nbr_mois, 1);
    EXPECT_EQ(r.TotalMois(), 61);
}

TEST_F(RetraiteTest, MonthsTouchedAgainstMonthEnds)
{
    // touches is how many calendar months [du, au] reaches, and finsDeMois is how many month-ends
    // fall inside it.
    struct Case {
        QDate du, au;
        int touches, finsDeMois;
    };
    // Traces: 15/01 to 10/02 reaches two months but contains only 31 January as a month-end. 01/01
    // to 30/01 misses the 31st, so it counts no month-end. A reversed span or an invalid start
    // date counts nothing.
    const Case cases[] = {
        {QDate(2024, 1, 15), QDate(2024, 2, 10), 2, 1},
        {QDate(2024, 1, 1), QDate(2024, 1, 31), 1, 1},
        {QDate(2024, 1, 1), QDate(2024, 1, 30), 1, 0},
        {QDate(2024, 2, 29), QDate(2024, 2, 29), 1, 1},
        {QDate(2023, 12, 31), QDate(2024, 1, 1), 2, 1},
        {QDate(2024, 3, 1), QDate(2024, 2, 1), 0, 0},
        {QDate(), QDate(2024, 2, 1), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.du.toString(Qt::ISODate).toStdString() + " " + c.au.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(MoisTouches(c.du, c.au).size(), c.touches);
        EXPECT_EQ(FinsDeMois(c.du, c.au), c.finsDeMois);
    }

    // A period from 15 January to 10 February computes both months from their first day.
    TRetraite r(100);
    r.Defaut();
    TRetraiteSaisie s = SaisieDeLaPeriode(*r.Periode(0));
    s.du = QStringLiteral("15/01/2024");
    s.au = QStringLiteral("10/02/2024");
    ASSERT_TRUE(AppliquerSaisie(*r.Periode(0), s, nullptr));
    Observer(r);
    r.Recalculer(*r.Periode(0));
    EXPECT_EQ(r.Periode(0)->nbr_mois, 2);
    ASSERT_EQ(mMois.size(), 2u);
    EXPECT_EQ(mMois[0].mois, QDate(2024, 1, 1));
    EXPECT_EQ(mMois[1].mois, QDate(2024, 2, 1));
    EXPECT_EQ(r.Periode(0)->total_soumis, mMois[0].assiette + mMois[1].assiette);
}

TEST_F(RetraiteTest, NatureChoosesTheCalculationsAndTheirItemsAreAdded)
{
    TRetraite r(100);
    r.Defaut();
    TRetraiteSaisie s = SaisieDeLaPeriode(*r.Periode(0));
    s.du = QStringLiteral("01/01/2025");
    // Only du changes, so the period runs January to March 2025: 3 months.
    ASSERT_TRUE(AppliquerSaisie(*r.Periode(0), s, nullptr));

    // Indexed by the nature constants, so RetraiteTraitement, RetraitePrime and
    // RetraiteTraitementPrime must lie in 0..2.
    double assiette[3] = {}, ss[3] = {};
    for (int nature : {RetraiteTraitement, RetraitePrime, RetraiteTraitementPrime}) {
        SCOPED_TRACE(nature);
        // Cleared each round, so types and VerifierMois see only this nature's months.
        mMois.clear();
        Observer(r);
        // SetNature recomputes the periods by itself: the months checked below are recorded with
        // no Recalculer call.
        r.SetNature(nature);
        const TRetraitePeriode& p = *r.Periode(0);
        EXPECT_EQ(p.nbr_mois, 3);
        assiette[nature] = p.total_soumis;
        ss[nature] = p.ss;
        double a = 0, c = 0;
        VerifierMois(Situation(p), p.du, p.au, a, c);
        EXPECT_EQ(p.total_soumis, a);
        EXPECT_EQ(p.ss, c);
        std::set<int> types;
        for (const MoisCalcule& m : mMois)
            types.insert(m.typePaye);
        // A nature of salary only runs salary calculations, bonus only runs bonus calculations,
        // and the combined nature runs both for each month.
        const std::set<int> attendus = nature == RetraiteTraitement ? std::set<int>{TypePayeTraitement}
                                       : nature == RetraitePrime    ? std::set<int>{TypePayePrime}
                                                                    : std::set<int>{TypePayeTraitement, TypePayePrime};
        EXPECT_EQ(types, attendus);
    }
    EXPECT_GT(assiette[RetraitePrime], 0);
    // Approximate equality, because the combined total adds the same amounts in another order than
    // the two totals summed here.
    EXPECT_DOUBLE_EQ(assiette[RetraiteTraitementPrime], assiette[RetraiteTraitement] + assiette[RetraitePrime]);
    EXPECT_DOUBLE_EQ(ss[RetraiteTraitementPrime], ss[RetraiteTraitement] + ss[RetraitePrime]);
}

TEST_F(RetraiteTest, StoredMonthlyComputationIsReadButNeverWritten)
{
    // A saved monthly salary of March 2025 with absences and a typed deduction.
    {
        // Stores a March 2025 salary with 6 absence days and 1500 typed on item 799. Later this
        // shows which stored parts the statement uses.
        auto t = Calcul(TypePayeTraitement);
        SetPeriode(*t, QDate(2025, 3, 1), 30, 6);
        t->GetDetail(0)->FindLigne(799)->Montant[1] = 1500;
        t->Calculer();
        // Answers the save's question in advance. The count of prompts at the end expects just
        // this one.
        mPrompter.prompter.Answer(MsgAnswer::Yes);
        ASSERT_TRUE(t->Enregistrer());
    }
    // Captures every column value of the four tables the statement could touch. Equal captures
    // before and after show nothing was written.
    auto photo = [this] {
        QStringList rows;
        for (const char* sql : {"select * from bv_personne_traitement", "select * from bv_personne_traitement_detail",
                                "select * from bv_personne", "select * from bv_situations"}) {
            auto q = mDb->GetQuery(QString::fromLatin1(sql));
            for (q->First(); !q->Eof(); q->Next())
                for (int k = 0; k < q->Columns().size(); ++k)
                    rows << q->Value(k).toString();
        }
        return rows;
    };
    const QStringList avant = photo();

    TRetraite r(100);
    Observer(r);
    r.Defaut();
    const TRetraitePeriode& p = *r.Periode(0);
    ASSERT_EQ(p.nbr_mois, 60);
    double assiette = 0, ss = 0;
    VerifierMois(Situation(p), p.du, p.au, assiette, ss);
    EXPECT_EQ(p.total_soumis, assiette);
    EXPECT_EQ(p.ss, ss);

    // March 2025 is computed as a full month without the stored absences, the typed
    // deduction kept.
    const MoisCalcule mars = mMois.back();
    ASSERT_EQ(mars.mois, QDate(2025, 3, 1));
    // A new calculation finds the stored month, which is what the statement reads: the 6 absence
    // days prove the stored parameters were loaded.
    auto stocke = Calcul(TypePayeTraitement);
    EXPECT_EQ(stocke->Parametres->Data.nj_absence, 6);
    // Resetting to a full 30 days with no absence should reproduce the statement's March. Item 799
    // keeps the typed 1500 after the reset.
    SetPeriode(*stocke, mars.mois, 30, 0);
    EXPECT_EQ(M(*stocke, 799), 1500);
    EXPECT_EQ(mars.assiette, M(*stocke, 3));
    EXPECT_EQ(mars.net, M(*stocke, 1));

    // A period's situation edited and recomputed stays in the statement.
    TRetraiteSaisie s = SaisieDeLaPeriode(*r.Periode(0));
    s.echelon = QStringLiteral("7");
    ASSERT_TRUE(AppliquerSaisie(*r.Periode(0), s, nullptr));
    // p refers to the same period, so it sees the new total. Echelon 7 gives more than the
    // echelon-5 sum taken before.
    r.Recalculer(*r.Periode(0));
    EXPECT_GT(p.total_soumis, assiette);

    // Even after an edit and a recomputation, removing the periods leaves the tables byte for byte
    // as they were.
    r.SupprimerTous();
    EXPECT_EQ(photo(), avant);
    EXPECT_EQ(mPrompter.prompter.entries.size(), 1u);  // only the save's own question
}

TEST_F(RetraiteTest, AddingAndDeletingPeriods)
{
    TRetraite r(100);
    // With no period, the average is "0.00" rather than a division by zero months.
    EXPECT_EQ(r.TexteMoyenne(), QStringLiteral("0.00"));
    r.Defaut();
    r.Defaut();  // starts afresh
    ASSERT_EQ(r.Count(), 1);

    // A first period shortened to 2020-2021 (21 months): the next one completes the 60.
    TRetraiteSaisie s = SaisieDeLaPeriode(*r.Periode(0));
    // A mid-December end still counts December: April 2020 to December 2021 is 21 months.
    s.au = QStringLiteral("15/12/2021");
    ASSERT_TRUE(AppliquerSaisie(*r.Periode(0), s, nullptr));
    r.Recalculer(*r.Periode(0));
    EXPECT_EQ(r.Periode(0)->nbr_mois, 21);
    // December 2021 is counted by the first period already: the next one starts with January.
    TRetraitePeriode& p2 = r.Ajouter();
    EXPECT_EQ(p2.du, QDate(2022, 1, 1));
    EXPECT_EQ(p2.au, QDate(2025, 3, 31));  // 21 + 39 = 60
    EXPECT_EQ(p2.nbr_mois, 39);
    r.Ajouter();
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Periode(2)->du, QDate(2025, 4, 1));
    EXPECT_EQ(r.Periode(2)->au, QDate(2025, 4, 30));
    EXPECT_EQ(r.TotalMois(), 61);

    // Deleting: the same row, the last past the end, none once empty.
    const TRetraitePeriode* troisieme = r.Periode(2);
    // Supprimer returns the row left selected. Removing row 1 of 3 returns 1, now holding the
    // former third period.
    EXPECT_EQ(r.Supprimer(1), 1);
    EXPECT_EQ(r.Periode(1), troisieme);
    // Removing the last row returns the row before it. An index past the end removes nothing and
    // returns 0.
    EXPECT_EQ(r.Supprimer(1), 0);
    EXPECT_EQ(r.Supprimer(5), 0);  // nothing there
    EXPECT_EQ(r.Count(), 1);
    // Removing the only row returns -1: no row is left to select.
    EXPECT_EQ(r.Supprimer(0), -1);
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.TotalMois(), 0);
    EXPECT_EQ(r.TexteMoyenne(), QStringLiteral("0.00"));
}

TEST_F(RetraiteTest, AnEmployeeThatDoesNotExistCountsMonthsWithoutAmounts)
{
    // No employee 999 exists. The months are still laid out, but every calculation yields zero.
    TRetraite r(999);
    r.Defaut();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Periode(0)->nbr_mois, 60);
    EXPECT_EQ(r.Periode(0)->total_soumis, 0);
    EXPECT_EQ(r.TexteMoyenne(), QStringLiteral("0.00"));
}

class RetraiteSaisieTest : public RetraiteTest {
protected:
    // Adds two grades that carry a default bonification, then builds the pay model once those rows
    // exist. The statement starts with its default 60-month period.
    void SetUp() override
    {
        RetraiteTest::SetUp();
        // Grades whose current-grade default of "Augment.Indicière" the editor applies.
        mDb->Db().ExecuteScript(QStringLiteral(
            "insert into bv_grades values (20001305, 1, 'Professeur principal', 'أستاذ رئيسي', 1, 10, 12, 2, 40, 1);"
            "insert into bv_grades values (20001102, 1, 'Maitre principal', 'معلم رئيسي', 1, 10, 12, 2, 40, 1);"));
        mModel = std::make_unique<TPayeInf>(*mDb);
        mRetraite = std::make_unique<TRetraite>(100);
        mRetraite->Defaut();
    }
    void TearDown() override
    {
        // The statement is destroyed before the base fixture's teardown runs.
        mRetraite.reset();
        RetraiteTest::TearDown();
    }
    TRetraitePeriode& P() { return *mRetraite->Periode(0); }
    // The editor's grade fields hold positions in the pay model's grade list, while TSituationData
    // holds grade codes. Rang converts a code to its position.
    int Rang(int code) { return PayeInf->Grades->FindByCode(code)->ordinal; }
    std::unique_ptr<TRetraite> mRetraite;
};

TEST_F(RetraiteSaisieTest, FieldsShownAndReadBack)
{
    TSituationData d = P().situation->Data;
    // Values chosen to show the editor's formats: rates with two decimals ("12.50"), and the
    // exemption count as an integer ("2").
    d.tauxiepas = 12.5;
    d.tauxexonirg = 2;
    P().situation->SetData(d);
    const TRetraiteSaisie s = SaisieDeLaPeriode(P());
    EXPECT_EQ(s.du, QStringLiteral("01/04/2020"));
    EXPECT_EQ(s.au, QStringLiteral("31/03/2025"));
    EXPECT_EQ(s.gradeActuel, Rang(9001));
    EXPECT_EQ(s.gradeOrigine, Rang(9001));
    EXPECT_EQ(s.echelon, QStringLiteral("5"));
    EXPECT_EQ(s.nea, QStringLiteral("4"));
    EXPECT_EQ(s.tauxmuna, QStringLiteral("1.50"));
    EXPECT_EQ(s.tauxiepas, QStringLiteral("12.50"));
    EXPECT_EQ(s.tauxexonirg, QStringLiteral("2"));
    EXPECT_EQ(s.sf, 1);

    // Read back unchanged, the situation stays as it was.
    const TSituationData avant = P().situation->Data;
    // Applying the unedited fields must not round or reset anything in the situation.
    ASSERT_TRUE(AppliquerSaisie(P(), s, nullptr));
    EXPECT_EQ(P().situation->Data, avant);
}

TEST_F(RetraiteSaisieTest, ConfirmedFieldsAsTheSituationStoresThem)
{
    struct Case {
        const char* name;
        std::function<void(TRetraiteSaisie&)> edit;
        std::function<void(const TSituationData&)> check;
    };
    const Case cases[] = {
        {"grade 20001305 without bonification takes 105",
         [&](TRetraiteSaisie& s) {
             s.gradeActuel = Rang(20001305);
             s.npboni = QString();
         },
         [](const TSituationData& d) {
             EXPECT_EQ(d.grade_actuel, 20001305);
             EXPECT_EQ(d.npboni, 105);
         }},
        {"grade 20001102 with 0 takes 75",
         [&](TRetraiteSaisie& s) {
             s.gradeActuel = Rang(20001102);
             s.npboni = QStringLiteral("0");
         },
         [](const TSituationData& d) { EXPECT_EQ(d.npboni, 75); }},
        {"a typed bonification is kept",
         [&](TRetraiteSaisie& s) {
             s.gradeActuel = Rang(20001305);
             s.npboni = QStringLiteral("40");
         },
         [](const TSituationData& d) { EXPECT_EQ(d.npboni, 40); }},
        {"a grade without default keeps 0",
         [&](TRetraiteSaisie& s) {
             s.gradeActuel = Rang(9001);
             s.npboni = QStringLiteral("0");
         },
         [](const TSituationData& d) { EXPECT_EQ(d.npboni, 0); }},
        {"single: the spouse's work is not counted",
         [](TRetraiteSaisie& s) {
             s.sf = 0;
             s.ct = 1;
         },
         [](const TSituationData& d) {
             EXPECT_EQ(d.sf, 0);
             EXPECT_EQ(d.ct, 0);
         }},
        {"married: the spouse's work is kept",
         [](TRetraiteSaisie& s) {
             s.sf = 1;
             s.ct = 1;
         },
         [](const TSituationData& d) { EXPECT_EQ(d.ct, 1); }},
        {"numbers typed with blanks around them",
         [](TRetraiteSaisie& s) {
             s.echelon = QStringLiteral(" 12");
             s.nea = QStringLiteral(" 3 ");
             s.tauxmuna = QStringLiteral("1.75 ");
             s.tauxiepas = QStringLiteral("8.25");
             s.tauxexonirg = QStringLiteral("+2");
         },
         [](const TSituationData& d) {
             EXPECT_EQ(d.echelon, 12);
             EXPECT_EQ(d.nea, 3);
             EXPECT_EQ(d.tauxmuna, 1.75);
             EXPECT_EQ(d.tauxiepas, 8.25);
             EXPECT_EQ(d.tauxexonirg, 2);
         }},
        {"no grade chosen keeps the grades",
         [](TRetraiteSaisie& s) {
             // -1 means no grade was chosen in the editor, and the stored grade codes are kept.
             s.gradeOrigine = s.gradeActuel = s.gradeFonction = -1;
         },
         [](const TSituationData& d) {
             EXPECT_EQ(d.grade_origine, 9001);
             EXPECT_EQ(d.grade_actuel, 9001);
             EXPECT_EQ(d.grade_fonction, 9001);
         }},
    };
    const TSituationData initial = P().situation->Data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored before each case so that no case depends on the previous one's edits.
        P().situation->SetData(initial);
        TRetraiteSaisie s = SaisieDeLaPeriode(P());
        c.edit(s);
        QString message;
        ASSERT_TRUE(AppliquerSaisie(P(), s, &message));
        // An accepted edit leaves the message empty.
        EXPECT_TRUE(message.isEmpty());
        c.check(P().situation->Data);
    }
}

TEST_F(RetraiteSaisieTest, NumbersAreCheckedAsOnThePayScreensAndARefusalChangesNothing)
{
    const struct {
        // A pointer to one text field of the editor. Each case puts bad text into a different
        // field.
        QString TRetraiteSaisie::* champ;
        const char* texte;
        const char* says;
    } cases[] = {
        {&TRetraiteSaisie::echelon, "13", "Echelon : 13 dépasse le maximum de 12."},
        {&TRetraiteSaisie::echelon, "abc", "Echelon : « abc » n'est pas un nombre entier."},
        {&TRetraiteSaisie::echelon, "", "Echelon : aucune valeur n'a été saisie."},
        {&TRetraiteSaisie::echelon, "-1", "Echelon : -1 est au-dessous du minimum de 0"},
        {&TRetraiteSaisie::tauxiepas, "2,5", "Taux IEP A.S : « 2,5 » n'est pas un nombre"},
        {&TRetraiteSaisie::tauxiepas, "2.555", "Taux IEP A.S : « 2.555 » a plus de 2 décimales."},
        {&TRetraiteSaisie::tauxmuna, "101", "Taux Munatec : 101 dépasse le maximum de 100."},
        {&TRetraiteSaisie::tauxexonirg, "?", "Bonif.F.Chahid : « ? » n'est pas un nombre entier."},
        {&TRetraiteSaisie::npboni, "x", "Augment.Indicière : « x » n'est pas un nombre entier."},
        {&TRetraiteSaisie::npboni, "1.5", "Augment.Indicière : « 1.5 » n'est pas un nombre entier."},
        {&TRetraiteSaisie::nea, "2x", "Nbr Enfants Alloc. : « 2x » n'est pas un nombre entier."},
        {&TRetraiteSaisie::ne10, "-5", "Nbr Enfants +10ans : -5 est au-dessous du minimum de 0"},
        {&TRetraiteSaisie::nescol, "1,0", "Nbr Enfants scol. : « 1,0 » n'est pas un nombre"},
    };
    const TSituationData avant = P().situation->Data;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texte);
        TRetraiteSaisie s = SaisieDeLaPeriode(P());
        // A valid new start date and grade go along with each bad number. The check of P().du
        // below shows that one refused field discards the whole edit.
        s.du = QStringLiteral("01/01/2024");
        s.gradeActuel = Rang(20001305);
        s.*c.champ = QString::fromUtf8(c.texte);
        QString message;
        EXPECT_FALSE(AppliquerSaisie(P(), s, &message));
        // Messages start with the field's label. Some expected texts stop before the final full
        // stop because more text may follow.
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.says))) << message.toStdString();
        EXPECT_EQ(P().du, QDate(2020, 4, 1));
        EXPECT_EQ(P().situation->Data, avant);
    }
}

TEST_F(RetraiteSaisieTest, DatesThatCannotBeReadChangeNothing)
{
    struct Case {
        const char* du;
        const char* au;
        const char* says;
    };
    // An impossible day, a missing end, a non-dd/mm/yyyy form, and an end before the start. The
    // message must name each of them.
    const Case cases[] = {
        {"31/02/2024", "31/03/2024", "31/02/2024"},
        {"01/01/2024", "", "date de fin"},
        {"2024-01-01", "31/03/2024", "jj/mm/aaaa"},
        {"01/04/2024", "31/03/2024", "avant son début"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.du);
        TRetraiteSaisie s = SaisieDeLaPeriode(P());
        s.du = QString::fromLatin1(c.du);
        s.au = QString::fromLatin1(c.au);
        // A valid echelon goes along with each bad date, and it must not be applied either.
        s.echelon = QStringLiteral("9");
        QString message;
        EXPECT_FALSE(AppliquerSaisie(P(), s, &message));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        EXPECT_EQ(P().du, QDate(2020, 4, 1));
        EXPECT_EQ(P().au, QDate(2025, 3, 31));
        EXPECT_EQ(P().situation->Data.echelon, 5);
    }
    // One-digit days and months are read.
    TRetraiteSaisie s = SaisieDeLaPeriode(P());
    // Single-digit day and month, and blanks around the end date, are read.
    s.du = QStringLiteral("1/6/2024");
    s.au = QStringLiteral(" 30/6/2024 ");
    ASSERT_TRUE(AppliquerSaisie(P(), s, nullptr));
    EXPECT_EQ(P().du, QDate(2024, 6, 1));
    EXPECT_EQ(P().au, QDate(2024, 6, 30));
}

TEST_F(RetraiteSaisieTest, APeriodSharingAMonthWithAnotherIsRefused)
{
    // A bare period with only its dates, enough for the shared-month check.
    auto periode = [](QDate du, QDate au) {
        auto p = std::make_unique<TRetraitePeriode>();
        p->du = du;
        p->au = au;
        return p;
    };
    struct Case {
        const char* name;
        QDate autreDu, autreAu;  ///< the other period of the statement
        const char* du;          ///< typed into the period edited
        const char* au;
        const char* says;  ///< empty: accepted
    };
    // The check is by calendar month, not by day. Ending on 15 June and starting on 16 June still
    // share June, while 30 June followed by 1 July do not.
    const Case cases[] = {
        {"overlap at the start", {2022, 1, 1}, {2023, 6, 30}, "01/06/2023", "31/12/2023",
         "La période du 01/06/2023 au 31/12/2023 partage le mois de juin 2023 avec la période du 01/01/2022 au "
         "30/06/2023 : chaque mois n'est compté qu'une fois."},
        {"overlap at the end", {2023, 7, 1}, {2024, 12, 31}, "01/01/2023", "31/07/2023", "le mois de juillet 2023"},
        {"inside the other", {2023, 1, 1}, {2023, 12, 31}, "01/03/2023", "30/04/2023", "le mois de mars 2023"},
        {"around the other", {2023, 5, 1}, {2023, 5, 31}, "01/01/2023", "31/12/2023", "le mois de mai 2023"},
        {"across a mid-month boundary", {2022, 1, 1}, {2026, 6, 15}, "16/06/2026", "31/12/2026",
         "partage le mois de juin 2026 avec la période du 01/01/2022 au 15/06/2026"},
        {"the same month from both sides", {2026, 6, 20}, {2026, 12, 31}, "01/01/2022", "05/06/2026",
         "le mois de juin 2026"},
        {"next month after the other", {2022, 1, 1}, {2026, 6, 30}, "01/07/2026", "31/12/2026", ""},
        {"month before the other", {2026, 7, 1}, {2026, 12, 31}, "01/01/2022", "30/06/2026", ""},
        {"a month apart", {2022, 1, 1}, {2022, 1, 31}, "01/03/2022", "31/03/2022", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRetraitePeriodes liste;
        // The list holds only the other period, so the edited period is not in it.
        liste.push_back(periode(c.autreDu, c.autreAu));
        const QDate du = P().du;
        const QDate au = P().au;
        TRetraiteSaisie s = SaisieDeLaPeriode(P());
        s.du = QString::fromLatin1(c.du);
        s.au = QString::fromLatin1(c.au);
        s.echelon = QStringLiteral("9");
        QString message;
        // The fourth argument is the list of periods whose months the edit may not share.
        const bool accepte = AppliquerSaisie(P(), s, &message, &liste);
        if (*c.says == 0) {
            EXPECT_TRUE(accepte) << message.toStdString();
            EXPECT_EQ(P().du.toString(QStringLiteral("dd/MM/yyyy")), QString::fromLatin1(c.du));
            // An accepted case changed the period's dates, and they are restored so the next case
            // starts from the default period.
            P().du = du;
            P().au = au;
        } else {
            EXPECT_FALSE(accepte);
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
            EXPECT_EQ(P().du, du);
            EXPECT_EQ(P().au, au);
        }
        // Accepted cases wrote echelon 9, and it is put back to 5 for the next case.
        P().situation->SetData([&] {
            TSituationData d = P().situation->Data;
            d.echelon = 5;
            return d;
        }());
    }

    // The period edited is among the statement's periods: its own months are not another's.
    TRetraiteSaisie s = SaisieDeLaPeriode(P());
    s.au = QStringLiteral("15/03/2025");
    // The statement's own list contains P(), and a period is not compared with itself.
    EXPECT_TRUE(AppliquerSaisie(P(), s, nullptr, &mRetraite->Periodes()));
}

TEST_F(RetraiteTest, MonthsAboveSixtyAndMonthsToComeAreToldNotRefused)
{
    // Today is 10/03/2025.
    TRetraite r(100);
    r.Defaut();
    EXPECT_TRUE(r.Avertissements().isEmpty());
    // April 2025 gives a 61st month and a month after the current one. Both only raise warnings,
    // and the period is still added.
    r.Ajouter();  // April 2025: a 61st month, after the current one
    EXPECT_EQ(r.TotalMois(), 61);
    EXPECT_EQ(r.Avertissements(),
              (QStringList{QStringLiteral("61 mois sont comptés, plus que les 60 de l'état : l'état imprimé s'arrête au "
                                          "60e mois et ne donnera pas ces totaux."),
                           QStringLiteral("La période du 01/04/2025 au 30/04/2025 se termine après le mois en cours "
                                          "(mars 2025) : ses mois à venir sont comptés.")}));

    // Ending with the current month is no month to come.
    r.Supprimer(1);
    TRetraiteSaisie s = SaisieDeLaPeriode(*r.Periode(0));
    s.du = QStringLiteral("01/01/2024");
    ASSERT_TRUE(AppliquerSaisie(*r.Periode(0), s, nullptr, &r.Periodes()));
    r.Recalculer(*r.Periode(0));
    EXPECT_TRUE(r.Avertissements().isEmpty());
}

TEST_F(RetraiteTest, RecomputingShowsItsProgressMonthByMonth)
{
    RecordingProgress progress;
    ScopedProgressSink scope(progress);
    TRetraite r(100);
    r.Defaut();
    // One start with the month count and the period's text, one step per month, then close.
    QStringList expected = {QStringLiteral("create"),
                            QStringLiteral("start 60 Calcul de la période 01/04/2020-->31/03/2025 en cours ...")};
    for (int k = 0; k < 60; ++k)
        expected << QStringLiteral("step 1");
    expected << QStringLiteral("close");
    EXPECT_EQ(progress.events, expected);
}
