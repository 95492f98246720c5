// Pay-scale periods (cutting an interval at their boundaries), the grids of periods 1 to
// 11, and the ICR grid.
#include "test_udb_fixture.h"

#include "core/UPayeType.h"

#include <tuple>

namespace {

// Parses the tests' day/month/year text. Malformed text gives an invalid QDate, which makes any
// comparison with it fail.
QDate D(const char* text) { return QDate::fromString(QLatin1String(text), QStringLiteral("dd/MM/yyyy")); }

class PeriodesTest : public TemplateDbTest {
protected:
    void SetUp() override
    {
        TemplateDbTest::SetUp();
        // Three periods replace the template ones. Period 2 has no stored end, and periods 1 and 3
        // have stored ends that disagree with the ones the loader computes.
        Exec(QStringLiteral("delete from bv_periode_bareme"));
        // The stored end dates are wrong on purpose: the program derives its own.
        Exec(QStringLiteral("insert into bv_periode_bareme values(1, '01/01/2008', '01/01/2009')"));
        Exec(QStringLiteral("insert into bv_periode_bareme values(2, '01/01/2012', null)"));
        Exec(QStringLiteral("insert into bv_periode_bareme values(3, '01/06/2022', '31/12/2022')"));
    }
};

// Each period ends the day before the next one starts, whatever end is stored. The last one runs
// to the far end date that Covers also accepts.
TEST_F(PeriodesTest, PeriodsAreContiguousAndTheLastNeverEnds)
{
    TPeriode_bareme periodes(mDb);
    ASSERT_EQ(periodes.Count(), 3);
    // Period 1's stored end is ignored: it ends the day before period 2 starts.
    EXPECT_EQ(periodes.GetItem(0)->dfin, D("31/12/2011"));
    EXPECT_EQ(periodes.GetItem(1)->ddebut, D("01/01/2012"));
    EXPECT_EQ(periodes.GetItem(1)->dfin, D("31/05/2022"));
    EXPECT_EQ(periodes.GetItem(2)->periode, 3);
    EXPECT_EQ(periodes.GetItem(2)->dfin, D("31/12/9999"));
    EXPECT_EQ(periodes.GetItem(3), nullptr);
    EXPECT_EQ(periodes.GetItem(-1), nullptr);
}

// SplitInterval returns one segment for each period the interval touches, cut at the boundaries
// the loader computed.
TEST_F(PeriodesTest, SplitIntervalCutsAtPeriodBoundaries)
{
    TPeriode_bareme periodes(mDb);
    struct Seg { int periode; const char* du; const char* au; };
    // Segments are listed in period order. The reversed cases show the end being replaced by the
    // day after the start, and that this one-day step can cross a boundary and give two one-day
    // segments.
    const struct { const char* d1; const char* d2; std::vector<Seg> expected; } cases[] = {
        {"15/12/2011", "15/01/2012", {{1, "15/12/2011", "31/12/2011"}, {2, "01/01/2012", "15/01/2012"}}},
        {"01/01/2010", "31/12/2030",
         {{1, "01/01/2010", "31/12/2011"}, {2, "01/01/2012", "31/05/2022"}, {3, "01/06/2022", "31/12/2030"}}},
        // Before the first period: the cut starts with it.
        {"01/06/2007", "10/01/2008", {{1, "01/01/2008", "10/01/2008"}}},
        // An end before the start: the start day and the next one.
        {"10/03/2015", "05/03/2015", {{2, "10/03/2015", "11/03/2015"}}},
        {"31/12/2011", "01/01/2011", {{1, "31/12/2011", "31/12/2011"}, {2, "01/01/2012", "01/01/2012"}}},
        // One day is one day.
        {"10/03/2015", "10/03/2015", {{2, "10/03/2015", "10/03/2015"}}},
        {"31/05/2022", "31/05/2022", {{2, "31/05/2022", "31/05/2022"}}},
        {"31/05/2022", "01/06/2022", {{2, "31/05/2022", "31/05/2022"}, {3, "01/06/2022", "01/06/2022"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.d1) + " - " + c.d2);
        const auto segments = periodes.SplitInterval(D(c.d1), D(c.d2));
        ASSERT_EQ(segments.size(), c.expected.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].periode, c.expected[i].periode);
            EXPECT_EQ(segments[i].ddebut, D(c.expected[i].du));
            EXPECT_EQ(segments[i].dfin, D(c.expected[i].au));
        }
    }
}

// Covers is true only when the first date is not after the second and not before the first
// period's start. The open-ended last period accepts any later end.
TEST_F(PeriodesTest, CoversAcceptsOnlyOrderedDatesWithinThePeriods)
{
    TPeriode_bareme periodes(mDb);
    const struct { const char* d1; const char* d2; bool covers; } cases[] = {
        {"01/01/2008", "01/01/2008", true},
        {"15/12/2011", "15/01/2012", true},
        {"01/01/2008", "31/12/9999", true},
        {"16/01/2012", "15/01/2012", false},
        {"31/12/2007", "15/01/2008", false},
        {"31/12/2007", "31/12/2007", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.d1) + " - " + c.d2);
        EXPECT_EQ(periodes.Covers(D(c.d1), D(c.d2)), c.covers);
    }
}

// With no periods, SplitInterval yields nothing and Covers is false for any interval.
TEST_F(PeriodesTest, NoPeriodsGiveNoSegments)
{
    Exec(QStringLiteral("delete from bv_periode_bareme"));
    TPeriode_bareme periodes(mDb);
    EXPECT_EQ(periodes.Count(), 0);
    EXPECT_TRUE(periodes.SplitInterval(D("01/01/2020"), D("31/01/2020")).empty());
    EXPECT_FALSE(periodes.Covers(D("01/01/2020"), D("31/01/2020")));
}

// Empties both grid tables so each test builds exactly the index and amount rows it needs.
class BaremeTest : public TemplateDbTest {
protected:
    void SetUp() override
    {
        TemplateDbTest::SetUp();
        Exec(QStringLiteral("delete from bv_bareme_rp"));
        Exec(QStringLiteral("delete from bv_bareme_indice"));
    }
    // An index row: echelon 1 has `pi1` points, echelon e > 1 has 10 x e.
    void AddIndice(int bareme, int categorie, int section, int indice, int pi1)
    {
        // Builds the twelve trailing echelon columns. For example, pi1 = 5 gives
        // ",5,20,30,...,120".
        QString pis;
        for (int e = 1; e <= 12; ++e)
            pis += QStringLiteral(",%1").arg(e == 1 ? pi1 : 10 * e);
        Exec(QStringLiteral("insert into bv_bareme_indice values(%1,%2,%3,%4%5)")
                 .arg(bareme)
                 .arg(categorie)
                 .arg(section)
                 .arg(indice)
                 .arg(pis));
    }
    // An amount row: base `tb`, echelon e amount 100 x e.
    void AddMontants(int bareme, int periode, int categorie, int section, double tb)
    {
        // Echelon amounts are 100, 200, ..., 1200, so echelon 1 is 100 and echelon 10 is 1000.
        QString ieps;
        for (int e = 1; e <= 12; ++e)
            ieps += QStringLiteral(",%1").arg(100 * e);
        Exec(QStringLiteral("insert into bv_bareme_rp values(%1,%2,%3,%4,%5%6)")
                 .arg(bareme)
                 .arg(periode)
                 .arg(categorie)
                 .arg(section)
                 .arg(tb)
                 .arg(ieps));
    }
    // 24 section-0 categories (1 to 24, in any insertion order), category 1 with INDICE 200, PI1 10.
    void AddCurrentGrid(int rows = 24)
    {
        // Categories after 1 get INDICE 200 + 10 × c and PI1 11; for example, category 24 has
        // INDICE 440.
        for (int c = rows; c >= 1; --c)
            AddIndice(1, c, 0, c == 1 ? 200 : 200 + 10 * c, c == 1 ? 10 : 11);
    }
};

// Period 7 is computed from index rows and ignores stored amounts. A stored period such as 5 is
// read as it is.
TEST_F(BaremeTest, StoredPeriodsAndPeriod7FromIndices)
{
    AddCurrentGrid();
    AddIndice(1, 3, 1, 300, 15);
    AddMontants(1, 7, 3, 1, 999.0);  // period 7: stored amounts are not used
    AddIndice(2, 14, 1, 150, 5);
    AddMontants(2, 5, 14, 1, 8000.0);
    TBareme bareme(mDb);

    const TBaremeItem* p7 = bareme.Find(7, 3, 1);
    ASSERT_NE(p7, nullptr);
    // 13500 is the row's INDICE 300 times 45. Each echelon is likewise its points times 45; for
    // example, echelon 12 has 10 × 12 = 120 points.
    EXPECT_EQ(p7->Montant[0], 13500.00);
    EXPECT_EQ(p7->Indice[1], 15);
    EXPECT_EQ(p7->Montant[1], 15 * 45.0);
    EXPECT_EQ(p7->Montant[12], 120 * 45.0);
    EXPECT_EQ(bareme.GetIndice(7, 3, 1), 300);

    EXPECT_EQ(bareme.GetTraitementBase(5, 14, 1), 8000.0);
    EXPECT_EQ(bareme.GetIndice(5, 14, 1), 150);
    // A section with no row gives 0 for both the base and the index.
    EXPECT_EQ(bareme.GetTraitementBase(5, 14, 2), 0.0);
    EXPECT_EQ(bareme.GetIndice(5, 14, 2), 0);
    // MaxPeriode is 11, although only periods 5 and 7 have rows here.
    EXPECT_EQ(bareme.MaxPeriode, 11);
}

TEST_F(BaremeTest, BuiltInPeriodsFromTheSectionZeroRows)
{
    AddCurrentGrid();
    TBareme bareme(mDb);
    // With only section-0 rows, the count is 24 rows for each of four periods.
    EXPECT_EQ(bareme.Count(), 4 * 24);

    // Period 8: 50 points on the base, 2.5 points per echelon rounded half up.
    const TBaremeItem* p8 = bareme.Find(8, 1, 0);
    ASSERT_NE(p8, nullptr);
    // 250 = 200 + 50, and Montant[0] is 250 × 45 = 11250. Echelon 1 is 10 + 2.5 = 12.5, rounded up
    // to 13; echelon 2 is 20 + 5.
    EXPECT_EQ(p8->Indice[0], 250);
    EXPECT_EQ(p8->Indice[1], 13);
    EXPECT_EQ(p8->Montant[0], 11250.00);
    EXPECT_EQ(p8->Indice[2], 20 + 5);
    EXPECT_EQ(p8->Indice[12], 120 + 30);
    EXPECT_EQ(p8->Montant[12], 150 * 45.0);

    // Period 9, first row; period 10, 24th row.
    const TBaremeItem* p9 = bareme.Find(9, 1, 0);
    ASSERT_NE(p9, nullptr);
    // The base 325 is not the stored INDICE 200. The echelon points match 325 × 0.05 × e rounded
    // half up: 16.25 → 16, 32.5 → 33, 48.75 → 49.
    const std::array<int, 13> expected9 = {325, 16, 33, 49, 65, 81, 98, 114, 130, 146, 163, 179, 195};
    EXPECT_EQ(p9->Indice, expected9);
    EXPECT_EQ(p9->Montant[0], 14625.00);
    EXPECT_EQ(p9->Montant[6], 98 * 45.0);
    const TBaremeItem* p10 = bareme.Find(10, 24, 0);
    ASSERT_NE(p10, nullptr);
    // The table gives row 24 INDICE 440, but here its base is 1680, so periods 9 and 10 take their
    // bases from a built-in list. 1008 = 1680 × 0.05 × 12.
    EXPECT_EQ(p10->Indice[0], 1680);
    EXPECT_EQ(p10->Indice[12], 1008);
    EXPECT_EQ(p10->Montant[12], 1008 * 45.0);
    EXPECT_EQ(bareme.GetIndice(10, 1, 0), 400);

    // Period 11 keeps the period-10 grid; period 0 and periods past the last mean the last.
    for (int periode : {0, 11, 99}) {
        SCOPED_TRACE(periode);
        const TBaremeItem* row = bareme.Find(periode, 24, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->periode_bareme, 11);
        EXPECT_EQ(row->Indice, p10->Indice);
        EXPECT_EQ(row->Montant, p10->Montant);
    }
    // A negative period finds nothing.
    EXPECT_EQ(bareme.Find(-1, 24, 0), nullptr);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

// A 25th section-0 category still gets a period-8 row, but periods 9 to 11 have no built-in base
// for it. That gives 25 + 3 × 24 rows.
TEST_F(BaremeTest, RowsPastTheBuiltInBaseIndicesGetNoPeriod9Or10Row)
{
    AddCurrentGrid(25);
    TBareme bareme(mDb);
    EXPECT_NE(bareme.Find(8, 25, 0), nullptr);
    for (int periode : {9, 10, 11}) {
        SCOPED_TRACE(periode);
        EXPECT_EQ(bareme.Find(periode, 25, 0), nullptr);
        EXPECT_NE(bareme.Find(periode, 24, 0), nullptr);
    }
    EXPECT_EQ(bareme.Count(), 25 + 3 * 24);
}

// GetIEP returns an echelon's amount and GetIndiceEchelon its points. Echelons out of range give 0
// silently; a missing grid row gives 0 and a prompt.
TEST_F(BaremeTest, EchelonLookUps)
{
    AddCurrentGrid();
    AddIndice(2, 14, 1, 150, 5);
    AddMontants(2, 5, 14, 1, 8000.0);
    TBareme bareme(mDb);

    // Period 5 has echelons 1 to 10 only, so asking for 11 or 12 returns echelon 10's 1000 and 100
    // points.
    const struct { int periode, categorie, section, echelon; double iep; int points; } cases[] = {
        {5, 14, 1, 12, 1000.0, 100},  // the former grids stop at echelon 10
        {5, 14, 1, 11, 1000.0, 100},
        {5, 14, 1, 10, 1000.0, 100},
        {5, 14, 1, 1, 100.0, 5},
        {9, 1, 0, 12, 195 * 45.0, 195},
        {0, 1, 0, 12, 240 * 45.0, 240},  // period 11: base 400, echelon 12 = 240 points
        {9, 1, 0, 13, 0.0, 0},
        {9, 1, 0, 0, 0.0, 0},
        {5, 14, 1, -1, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.periode).arg(c.categorie).arg(c.section).arg(c.echelon).toStdString());
        EXPECT_EQ(bareme.GetIEP(c.periode, c.categorie, c.section, c.echelon), c.iep);
        EXPECT_EQ(bareme.GetIndiceEchelon(c.periode, c.categorie, c.section, c.echelon), c.points);
    }
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << "echelons outside 1..12 are not looked up";

    // Category 99 section 9 has no row in period 7, and each of the two look-ups records one
    // prompt text.
    EXPECT_EQ(bareme.GetIEP(7, 99, 9, 1), 0.0);
    EXPECT_EQ(bareme.GetIndiceEchelon(7, 99, 9, 1), 0);
    EXPECT_EQ(mPrompts.prompter.Texts(), QStringList({QStringLiteral("p=nil    2007  categorie=99 section=9"),
                                                      QStringLiteral("p=nil      categorie=99 section=9")}));
}

// TBareme_ICR needs no database. Its 156 rows are built in, sorted by period, category and
// section, and split between bands 1 and 2.
TEST(BaremeICR, BuiltInGrid)
{
    TBareme_ICR icr;
    ASSERT_EQ(icr.Count(), 156);
    // The totals are indexed by band number, so slot 0 stays unused.
    double total[3] = {0, 0, 0};
    for (int i = 0; i < icr.Count(); ++i) {
        const TBaremeICRItem* r = icr.GetItem(i);
        ASSERT_TRUE(r->periode == 1 || r->periode == 2);
        total[r->periode] += r->Montant;
        if (i > 0) {
            const TBaremeICRItem* p = icr.GetItem(i - 1);
            // std::tie compares lexicographically, so each row must sort strictly after the
            // previous one, which also rules out duplicate keys.
            EXPECT_LT(std::tie(p->periode, p->categorie, p->section), std::tie(r->periode, r->categorie, r->section));
        }
    }
    EXPECT_EQ(total[1], 67640.0);
    EXPECT_EQ(total[2], 393100.0);

    // Bands 0 and 3 are still answered from the stored bands. A category/section pair with no row,
    // or band -1, gives 0.
    const struct { int band, categorie, section; double montant; } cases[] = {
        {3, 8, 1, 5060.00},  // from 01/01/2008: band 2
        {0, 15, 5, 6290.00},
        {2, 4, 3, 3680.00},
        {2, 1, 2, 3828.00},
        {1, 2, 3, 1240.00},
        {1, 16, 1, 700.00},
        {1, 16, 2, 600.00},
        {1, 20, 5, 500.00},
        {1, 9, 4, 0.0},   // categories 1 to 9 have three sections
        {2, 13, 5, 0.0},  // 10 to 13 have four
        {-1, 1, 1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.band).arg(c.categorie).arg(c.section).toStdString());
        EXPECT_EQ(icr.GetMontant(c.band, c.categorie, c.section), c.montant);
    }

    // Walking band 1 with Next runs on into band 2.
    const TBaremeICRItem* r = icr.FindFirstOfPeriode(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Montant, 1350.00);
    int steps = 0;
    const TBaremeICRItem* lastOfBand1 = nullptr;
    for (; r; r = icr.Next(r), ++steps)
        if (r->periode == 1)
            lastOfBand1 = r;
    // From band 1's first row the walk visits all 156 rows, so band 1 opens the list.
    EXPECT_EQ(steps, 156);
    ASSERT_NE(lastOfBand1, nullptr);
    EXPECT_EQ(icr.Next(lastOfBand1), icr.FindFirstOfPeriode(2));
    EXPECT_EQ(icr.FindFirstOfPeriode(2)->Montant, 3850.00);
    EXPECT_EQ(icr.FindFirstOfPeriode(3), nullptr);
    EXPECT_EQ(icr.FindFirstOfPeriode(0), nullptr);
    // Next returns nullptr for a row not in the list, for nullptr and after the last row, which
    // ends a walk.
    TBaremeICRItem foreign;
    EXPECT_EQ(icr.Next(&foreign), nullptr);
    EXPECT_EQ(icr.Next(nullptr), nullptr);
    EXPECT_EQ(icr.Next(icr.GetItem(155)), nullptr);
}

} // namespace

// A period without rows of its own: above the grids it is priced on the last grid (what
// TBareme::Find does), below it on none. Only the periods asked for are named.
TEST_F(TemplateDbTest, PeriodsWithoutAGridOfTheirOwn)
{
    {
        // With the template's periods and grids no period lacks a grid, and an empty list gives
        // empty text.
        const TPeriode_bareme periodes(mDb);
        const TBareme bareme(mDb);
        EXPECT_TRUE(PeriodesSansGrille(periodes, bareme).empty());
        EXPECT_TRUE(TextePeriodesSansGrille({}).isEmpty());
    }
    // A reform added as period 12, its grid stored in period 12 rows that Find never reaches,
    // and the former grid's period 3 rows gone.
    Exec(QStringLiteral("insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values (12, '01/11/2026', "
                        "'31/12/9999')"));
    // Copies the period-1 rows as period-12 rows. Find caps periods at MaxPeriode 11, so these
    // rows are never used.
    Exec(QStringLiteral("insert into bv_bareme_rp select bareme, 12, categorie, section, TB, IEP1, IEP2, IEP3, IEP4, "
                        "IEP5, IEP6, IEP7, IEP8, IEP9, IEP10, IEP11, IEP12 from bv_bareme_rp where periode_bareme=1"));
    // Deleting period 3's stored rows leaves a period below the built-in ones with no grid at all.
    Exec(QStringLiteral("delete from bv_bareme_rp where periode_bareme=3"));
    const TPeriode_bareme periodes(mDb);
    const TBareme bareme(mDb);
    ASSERT_EQ(bareme.MaxPeriode, 11);
    EXPECT_EQ(bareme.Find(12, 11, 0), bareme.Find(11, 11, 0));

    // touchees limits the report to the periods named, and an empty list reports all of them.
    // grille is the period whose grid is used instead, 0 for none.
    struct Cas {
        std::vector<int> touchees;
        std::vector<int> sansGrille;
        std::vector<int> grilles;
    };
    // Period 12 is reported with grid 11 and period 3 with grid 0. Periods 7 to 11 always have a
    // grid.
    const Cas cas[] = {
        {{}, {3, 12}, {0, 11}},
        {{11, 12}, {12}, {11}},
        {{2, 3, 4}, {3}, {0}},
        {{7, 8, 9, 10, 11}, {}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.touchees.size());
        const auto sans = PeriodesSansGrille(periodes, bareme, c.touchees);
        std::vector<int> numeros, grilles;
        for (const TPeriodeSansGrille& p : sans) {
            numeros.push_back(p.periode);
            grilles.push_back(p.grille);
        }
        EXPECT_EQ(numeros, c.sansGrille);
        EXPECT_EQ(grilles, c.grilles);
    }
    // The text has one sentence per period in period order, each with the start date stored in
    // bv_periode_bareme.
    EXPECT_EQ(TextePeriodesSansGrille(PeriodesSansGrille(periodes, bareme)),
              QStringLiteral("La période de barème 3 (à partir du 01/01/2001) n'a pas de grille propre : ses "
                             "traitements de base et ses montants d'échelon sont nuls.\n"
                             "La période de barème 12 (à partir du 01/11/2026) n'a pas de grille propre : elle est "
                             "payée sur la grille de la période 11."));
}
