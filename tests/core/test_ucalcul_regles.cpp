// The pay-item formula engine, rule by rule: every calculation mode, the pre-programmed
// items, the grid selector and the per-grade and per-category rates over two columns, each
// against an amount worked out by hand.
#include "test_ucalcul_fixture.h"

using fixture::CalculTest;

namespace {

// Grades of the employee in these tests, with their grid amounts at echelon 5:
//   origin   9001: category 10 (18000.00, IEP 4500.00); former 12/2 (6000/500, period 6 7000/600)
//   present  9002: category 11 (18855.00, IEP 4725.00); former 13/1 (6500/550); ICR 910 / 4910
//   function 9003: category 14 (19800.00, IEP 4950.00); former 12/2
// and three grades placed on no grid, for the lump sum of item 523 by category.
const char* kRegles = R"SQL(
insert into bv_bareme_indice values (1, 14, 0, 440, 22, 44, 66, 88, 110, 132, 154, 176, 198, 220, 242, 264);
insert into bv_bareme_rp values (1, 7, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
insert into bv_grades values
  (9003, 1, 'Grade de fonction', '', 1, 14, 12, 2, 40, 1),
  (9004, 1, 'Categorie 3', '', 1, 3, 12, 2, 40, 1),
  (9005, 1, 'Categorie 8', '', 1, 8, 12, 2, 40, 1),
  (9006, 1, 'Categorie 18', '', 1, 18, 12, 2, 40, 1);
update bv_rubriques set status=1 where code_rub in (404, 408, 409, 414);
update bv_rubriques set status=0 where code_rub=750;
insert into bv_rubriques values
  (403, 'IEP acquise', '', 'IEPA', '', 1, 0, 255, 0, 0, 1, 0),
  (406, 'Bonification', '', 'BON', '', 1, 0, 255, 0, 0, 0, 0),
  (420, 'Majoration 2015', '', 'M15', '', 1, 0, 255, 0, 0, 0, 0),
  (504, 'Taux origine', '', 'T1', '', 1, 0, 255, 0, 0, 1, 12.5),
  (509, 'Taux origine 5', '', 'T5', '', 1, 0, 255, 0, 0, 1, 12.5),
  (512, 'Par mode', '', 'MOD', '', 1, 0, 2, 0, 0, 1, 12.5),
  (513, 'Difference de revenu', '', 'IDR', '', 1, 0, 255, 0, 0, 1, 25),
  (520, 'Depuis septembre 2015', '', 'S15', '', 1, 0, 1, 0, 0, 2, 1000),
  (528, 'Depuis 2008', '', 'D08', '', 1, 0, 255, 0, 0, 1, 12.5),
  (529, 'Depuis 2008 (2)', '', 'D08B', '', 1, 0, 255, 0, 0, 1, 12.5),
  (530, 'Depuis 2012', '', 'D12', '', 1, 0, 255, 0, 0, 1, 12.5),
  (603, 'Salaire unique', '', 'SU', '', 1, 0, 255, 0, 0, 2, 800),
  (604, 'Salaire unique sans enfant', '', 'SU0', '', 1, 0, 255, 0, 0, 2, 700);
update bv_personne set SITUATION_GRADE_ACTUEL=9002, SITUATION_GRADE_FONCTION=9003;
)SQL";

const QDate k2025(2025, 3, 1);  // period 11: the current grid
const QDate k2010(2010, 3, 1);  // period 7
const QDate k2007(2007, 3, 1);  // period 6: former grid, ICR band 2
const QDate k2005(2005, 3, 1);  // period 5: former grid, ICR band 1

// Fixture that loads the extra grades and items of kRegles on top of the base fixture's data, so
// every test here sees the grades 9001 to 9006 and the items it changes.
class ReglesTest : public CalculTest {
protected:
    // The order matters: the base setup must run first, then the script, then the person table is
    // refreshed so it reads the updated present and function grades. Only then is the model
    // rebuilt, after reset() has destroyed the old one, so the new model is built from the changed
    // data.
    void SetUp() override
    {
        CalculTest::SetUp();
        mDb->Db().ExecuteScript(QString::fromUtf8(kRegles));
        mDb->db_bv_personne.Refresh();
        mModel.reset();
        mModel = std::make_unique<TPayeInf>(*mDb);
    }
};

// One row of the table test. The mode, valeur and bareme fields use -1 to mean "keep the
// definition's own value", because the loop only overrides them when they are 0 or more.
struct Regle {
    const char* what;
    int code;
    QDate du;
    double expected;
    int mode = -1;         // the definition's mode, when given
    double valeur = -1;    // its rate or amount, when given
    int bareme = -1;       // its grid selector, when given
    int absence = 0;       // days of absence (no line 750: the items are prorated)
    // Copied into the situation of column 1 with the next four fields; 0 leaves them neutral, as
    // most cases expect.
    double tauxiepas = 0;
    int npboni = 0;
    int tauxexonirg = 0;
    // Echelon 5 matches the grid amounts listed above kRegles.
    int echelon = 5;
    // The present grade; 0 stands for no present grade, as in the case "523 no present grade",
    // which expects 0.
    int actuel = 9002;
};

} // namespace

TEST_F(ReglesTest, EveryModeAndPreProgrammedItem)
{
    // Expected amounts worked by hand. For example, mode 3 is 12.5 % of the present base 18855.00,
    // which is 2356.875 and is expected as 2356.88. Prorated on 20 of 30 days, that becomes
    // 1571.25. Mode 5 with tauxiepas 50 is 12.5 % of 18000.00 + 9427.50 (50 % of 18855.00), which
    // is 27427.50 × 0.125 = 3428.44.
    const Regle cases[] = {
        // Rate times a base (12.5 %), current grid.
        {.what = "mode 1 fixed", .code = 512, .du = k2025, .expected = 12.50, .mode = 1},
        {.what = "mode 1, a half centime to even", .code = 512, .du = k2025, .expected = 10.12, .mode = 1,
         .valeur = 10.125},
        {.what = "mode 2 origin", .code = 512, .du = k2025, .expected = 2250.00, .mode = 2},
        {.what = "mode 3 present, a half centime", .code = 512, .du = k2025, .expected = 2356.88, .mode = 3},
        {.what = "mode 4 function", .code = 512, .du = k2025, .expected = 2475.00, .mode = 4},
        {.what = "mode 5 origin + IEP", .code = 512, .du = k2025, .expected = 2812.50, .mode = 5},
        {.what = "mode 6 present + IEP", .code = 512, .du = k2025, .expected = 2919.38, .mode = 6},
        {.what = "mode 7 function + IEP", .code = 512, .du = k2025, .expected = 3037.50, .mode = 7},
        {.what = "mode 5, IEP as 50 % of the present base", .code = 512, .du = k2025, .expected = 3428.44,
         .mode = 5, .tauxiepas = 50},
        {.what = "mode 3 prorated on 20 worked days", .code = 512, .du = k2025, .expected = 1571.25,
         .mode = 3, .absence = 10},
        // The grid selector: 2 reads the former grid (period 6) whatever the period.
        {.what = "mode 2 on the former grid", .code = 512, .du = k2025, .expected = 875.00, .mode = 2,
         .bareme = 2},
        {.what = "mode 6 on the former grid", .code = 512, .du = k2025, .expected = 887.50, .mode = 6,
         .bareme = 2},
        {.what = "mode 3 in a former period", .code = 512, .du = k2005, .expected = 812.50, .mode = 3},
        {.what = "unknown mode", .code = 512, .du = k2025, .expected = 0.00, .mode = 9},

        {.what = "401 present base", .code = 401, .du = k2025, .expected = 18855.00},
        {.what = "401 on the former grid", .code = 401, .du = k2025, .expected = 6500.00, .bareme = 2},
        {.what = "402 not prorated", .code = 402, .du = k2025, .expected = 4500.00, .absence = 10},
        {.what = "402 as a share of the base", .code = 402, .du = k2025, .expected = 9427.50, .tauxiepas = 50},
        {.what = "403", .code = 403, .du = k2025, .expected = 6000.00, .absence = 10, .tauxiepas = 50},
        {.what = "404 new period", .code = 404, .du = k2025, .expected = 3600.00},
        {.what = "404 former period", .code = 404, .du = k2005, .expected = 600.00},
        {.what = "420 before September 2015", .code = 420, .du = QDate(2015, 8, 1), .expected = 0.00},
        {.what = "420 from September 2015", .code = 420, .du = QDate(2015, 9, 1), .expected = 3600.00},
        {.what = "405 ICR band 1", .code = 405, .du = k2005, .expected = 910.00},
        {.what = "405 ICR band 2", .code = 405, .du = k2007, .expected = 4910.00},
        {.what = "405 new period", .code = 405, .du = k2025, .expected = 0.00, .bareme = 2},
        {.what = "406", .code = 406, .du = k2025, .expected = 210.00, .absence = 10, .npboni = 7},
        {.what = "408 former period", .code = 408, .du = k2005, .expected = 1800.00},
        {.what = "408 new period", .code = 408, .du = k2025, .expected = 7006.50},
        {.what = "409 former period", .code = 409, .du = k2005, .expected = 1950.00},
        {.what = "409 new period", .code = 409, .du = k2025, .expected = 7006.50},
        {.what = "414", .code = 414, .du = k2025, .expected = 135.00, .tauxexonirg = 3},
        {.what = "504", .code = 504, .du = k2025, .expected = 2250.00},
        {.what = "509 former period", .code = 509, .du = k2005, .expected = 750.00},
        {.what = "513 before October 2002", .code = 513, .du = QDate(2002, 9, 1), .expected = 0.00},
        {.what = "513 before 2004", .code = 513, .du = QDate(2003, 3, 1), .expected = 0.00},
        {.what = "513 former period: an amount", .code = 513, .du = k2005, .expected = 25.00},
        {.what = "513 rate of 30 or less", .code = 513, .du = k2025, .expected = 5656.50, .valeur = 30},
        {.what = "513 rate above 30: base + IEP", .code = 513, .du = k2025, .expected = 9342.00, .valeur = 40},
        {.what = "520 before September 2015", .code = 520, .du = QDate(2015, 8, 1), .expected = 0.00},
        {.what = "520 from September 2015", .code = 520, .du = QDate(2015, 9, 1), .expected = 1000.00},
        {.what = "523 category 3", .code = 523, .du = k2025, .expected = 3200.00, .actuel = 9004},
        {.what = "523 category 8", .code = 523, .du = k2025, .expected = 2500.00, .actuel = 9005},
        {.what = "523 category 10", .code = 523, .du = k2025, .expected = 2000.00, .actuel = 9001},
        {.what = "523 category 11", .code = 523, .du = k2025, .expected = 1500.00},
        {.what = "523 category 14", .code = 523, .du = k2025, .expected = 1500.00, .actuel = 9003},
        {.what = "523 category 18", .code = 523, .du = k2025, .expected = 0.00, .actuel = 9006},
        {.what = "523 no present grade", .code = 523, .du = k2025, .expected = 0.00, .actuel = 0},
        {.what = "528 before 2008", .code = 528, .du = k2007, .expected = 0.00},
        {.what = "528 from 2008", .code = 528, .du = k2010, .expected = 2919.38},
        {.what = "529", .code = 529, .du = k2025, .expected = 2919.38},
        {.what = "530 before 2012", .code = 530, .du = QDate(2011, 12, 1), .expected = 0.00},
        {.what = "530 from 2012", .code = 530, .du = QDate(2012, 1, 1), .expected = 2919.38},
    };
    // Each case gets a fresh calculation. The item definition is shared, though, so the loop
    // overrides it for the case and puts it back afterwards.
    for (const Regle& c : cases) {
        SCOPED_TRACE(c.what);
        // The definition is changed in place, so the calculation built below sees the overridden
        // mode, rate and grid selector.
        TRubrique_Def* def = Def(0, c.code);
        ASSERT_NE(def, nullptr);
        // The definition's values are saved before any override. Without restoring them at the end
        // of the loop, a later case that sets no override would inherit the previous case's mode,
        // rate or grid.
        const int keptMode = def->mode_calcul, keptBareme = def->bareme;
        const double keptValeur = def->valeur;
        if (c.mode >= 0)
            def->mode_calcul = c.mode;
        if (c.valeur >= 0)
            def->valeur = c.valeur;
        if (c.bareme >= 0)
            def->bareme = c.bareme;

        // The period and the situation are changed between BeginUpdate and EndUpdate, and the
        // amounts are read only after EndUpdate.
        auto t = Calcul(TypePayeTraitement);
        t->BeginUpdate();
        SetPeriode(*t, c.du, 30, c.absence);
        SetSituation(*t, 1, [&](TSituationData& d) {
            d.tauxiepas = c.tauxiepas;
            d.npboni = c.npboni;
            d.tauxexonirg = c.tauxexonirg;
            d.echelon = c.echelon;
            d.grade_actuel = c.actuel;
        });
        t->EndUpdate();
        // On a treatment run, column 3 is expected to equal column 1 for every case, so both are
        // checked against the same hand-worked amount.
        EXPECT_EQ(M(*t, c.code, 1), c.expected);
        EXPECT_EQ(M(*t, c.code, 3), c.expected);

        // Restored in the reverse order of the overrides, so the next case starts from the
        // definition loaded by kRegles.
        def->mode_calcul = keptMode;
        def->valeur = keptValeur;
        def->bareme = keptBareme;
    }
}

// Items 603 and 604 against combinations of the situation fields sf, ct and nea. A single
// calculation is reused for all five cases, and each change is read right after SetSituation.
TEST_F(ReglesTest, SingleSalaryAllowances)
{
    struct Case {
        int sf, ct, nea;
        double avecEnfants, sansEnfant;
    };
    // Item 603 pays 800 only for sf 1, ct 0 with nea above 0. Item 604 pays 700 only for sf 1, ct
    // 0 with nea 0. Every other combination pays neither.
    const Case cases[] = {{1, 0, 4, 800, 0}, {1, 0, 0, 0, 700}, {1, 1, 4, 0, 0}, {1, 1, 0, 0, 0},
                          {0, 0, 4, 0, 0}};
    auto t = Calcul(TypePayeTraitement);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sf " << c.sf << " ct " << c.ct << " nea " << c.nea);
        SetSituation(*t, 1, [&](TSituationData& d) {
            d.sf = c.sf;
            d.ct = c.ct;
            d.nea = c.nea;
        });
        EXPECT_EQ(M(*t, 603), c.avecEnfants);
        EXPECT_EQ(M(*t, 604), c.sansEnfant);
    }
}

// On a back-pay run, column 1 carries the new situation, column 2 the former one, and column 3 is
// expected to be their difference.
TEST_F(ReglesTest, GradeAndCategoryRatesOverTwoColumns)
{
    // Back pay: 503 pays 1500 to grade 9001 only, 511 pays 800 to category 10 (grade 9001) only.
    struct Case {
        int nouveau, ancien;
        double c1, c2;
    };
    // Each pair gives the new and former grade, and c1 and c2 say whether each column pays. For
    // example, {9002, 9001} expects 0 in column 1, 1500 in column 2 and -1500 in column 3 for item
    // 503.
    const Case cases[] = {{9001, 9001, 1, 1}, {9001, 9002, 1, 0}, {9002, 9001, 0, 1}, {9002, 9002, 0, 0}};
    // One back-pay calculation over a single 30-day period serves all four cases. Only the two
    // columns' grades change between cases.
    auto t = Calcul(TypePayeRappel);
    SetPeriode(*t, k2025, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nouveau << " / " << c.ancien);
        t->BeginUpdate();
        SetSituation(*t, 1, [&](TSituationData& d) { d.grade_actuel = c.nouveau; });
        SetSituation(*t, 2, [&](TSituationData& d) { d.grade_actuel = c.ancien; });
        t->EndUpdate();
        for (const auto& [code, montant] : {std::pair{503, 1500.0}, std::pair{511, 800.0}}) {
            SCOPED_TRACE(code);
            EXPECT_EQ(M(*t, code, 1), c.c1 * montant);
            EXPECT_EQ(M(*t, code, 2), c.c2 * montant);
            EXPECT_EQ(M(*t, code, 3), (c.c1 - c.c2) * montant);
        }
    }
}

TEST_F(ReglesTest, DateGatesReadTheRunsFirstDay)
{
    // A back pay over the turn of 2004 has a detail in 2004, but item 511 starts with runs
    // that begin in 2004: the whole run pays nothing when it begins in December 2003.
    struct Case {
        QDate du;
        int details;
        double parMois;
    };
    // A 60-day run from December 2003 is expected to split into two details and pay nothing in
    // either one. A 60-day run from January 2004 stays a single detail paying 800 a month.
    const Case cases[] = {{QDate(2003, 12, 1), 2, 0}, {QDate(2004, 1, 1), 1, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.du.toString().toStdString());
        auto t = Calcul(TypePayeRappel);
        t->BeginUpdate();
        SetPeriode(*t, c.du, 60);
        SetSituation(*t, 1, [](TSituationData& d) { d.grade_actuel = 9001; });
        t->EndUpdate();
        ASSERT_EQ(t->DetailCount(), c.details);
        for (int k = 0; k < t->DetailCount(); ++k) {
            const TLigneRubrique* l = t->GetDetail(k)->FindLigne(511);
            // The monthly amount is prorated on each detail's own day count. For example, 800 × 30
            // / 30 gives 800, while the December run's rate of 0 gives 0 even in its 2004 detail.
            const double attendu = c.parMois * t->GetDetail(k)->ParametresDetail->Data.nj / 30.0;
            // The detail's grid period is printed on failure, to show which detail disagreed.
            EXPECT_EQ(l->Montant[1], attendu) << t->GetDetail(k)->periode_bareme;
        }
    }
}

// Runs on the base fixture, so the grades and items of kRegles are not loaded here.
TEST_F(CalculTest, GuaranteedComplementOverTwoColumns)
{
    // Comparative sheet: echelon 5 against 6. On a full month with 407-409 in force (30 % of
    // base + IEP each, and in the social-security base) the complement is
    //   echelon 5: 90000 - (39900 + 3 x 6750 + 3 x 6750) = 9600
    //   echelon 6: 90000 - (41520 + 3 x 7020 + 3 x 7020) = 6360
    Def(0, 404)->status = 1;
    // The guaranteed total that item 410 tops up to.
    Def(0, 410)->valeur = 90000;
    // On a comparative run, column 1 is computed at echelon 5 and column 2 at echelon 6, as worked
    // in the comment above.
    auto t = Calcul(TypePayeCompare);
    EXPECT_EQ(M(*t, 410, 1), 9600.00);
    EXPECT_EQ(M(*t, 410, 2), 6360.00);
    // Column 3 is column 1 minus column 2: 9600 - 6360 = 3240.
    EXPECT_EQ(M(*t, 410, 3), 3240.00);
    // Item 3 in column 2 is expected to include the echelon 6 base 41520 plus its complement 6360.
    EXPECT_EQ(M(*t, 3, 2), 41520.00 + 6360.00);
    // Prorated on the worked days when there is no line 750.
    Def(0, 750)->status = 0;
    // Keeps the run's start date, with 30 days and 10 absent. The expected values are 9600 × 20 /
    // 30 = 6400 and 6360 × 20 / 30 = 4240.
    SetPeriode(*t, t->Parametres->Data.periode_du, 30, 10);
    EXPECT_EQ(M(*t, 410, 1), 6400.00);
    EXPECT_EQ(M(*t, 410, 2), 4240.00);
}
