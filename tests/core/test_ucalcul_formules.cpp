// The pay-item formula engine, checked on amounts worked out by hand.
#include "test_ucalcul_fixture.h"

#include "common/BVLib.h"
#include "core/UIRG.h"

#include <cmath>
#include <stdexcept>

using fixture::CalculTest;

namespace {

struct Attendu {
    int code;
    double montant;
};

// Employee 100 in March 2025 (period 11): base 18000, IEP at echelon 5 4500, category 10.
const Attendu kMoisMars2025[] = {
    {401, 18000.00}, {402, 4500.00}, {404, 3600.00},  // 5 echelons x 4 % of the base
    {405, 0.00},                                       // former periods only
    {407, 0.00},     {410, 0.00},                      // base 39900 is above the guaranteed 20000
    {4, 26100.00},
    {501, 12000.00}, {502, 1800.00},                   // 10 % of the base
    {503, 1500.00},                                    // grade amount of period 11 on
    {511, 800.00},                                     // category amount
    {523, 2000.00},                                    // category 10 lump sum
    {533, 0.00},     {5, 18100.00},
    {3, 39900.00},                                     // 401 402 404 501 502 are subject
    {601, 1200.00},                                    // 4 children x 300
    {602, 1600.00},                                    // 2 children of ten x 800
    {605, 0.00},     {606, 1200.00},                   // 3 at school x 400
    {6, 4000.00},
    {2, 48200.00},
    {701, 3591.00},                                    // 9 % of 39900
    {702, 598.50},                                     // 1.5 % of 39900
    {706, 2249.40},  // tax on 36309 -> 36300: 16300 x 23 % = 3749, less 40 % = 1499.60
    {750, 0.00},     {799, 150.25},                    // typed
    {7, 6589.15},
    {1, 41610.85},
};

class TraitementQuiEchoue : public TTraitement {
public:
    using TTraitement::TTraitement;
    void Calculer() override
    {
        if (echouer)
            throw std::runtime_error("panne");
        TTraitement::Calculer();
    }
    bool echouer = false;
};

} // namespace

TEST_F(CalculTest, FullMonthlySalaryToTheCentime)
{
    auto t = Calcul(TypePayeTraitement);
    t->GetDetail(0)->FindLigne(799)->Montant[1] = 150.25;
    t->Calculer();
    for (const Attendu& a : kMoisMars2025) {
        SCOPED_TRACE(a.code);
        EXPECT_DOUBLE_EQ(M(*t, a.code, 1), a.montant);
        EXPECT_EQ(M(*t, a.code, 2), 0.0);  // one situation
        EXPECT_DOUBLE_EQ(M(*t, a.code, 3), a.montant);
        EXPECT_DOUBLE_EQ(Total(*t, a.code, 1), a.montant);
    }
}

TEST_F(CalculTest, ApplicabilityByStatusAndPeriod)
{
    auto t = Calcul(TypePayeTraitement);
    struct Case {
        int status;
        QDate du;  // period 5 in 2005, 7 in 2010
        bool applies;
    };
    const Case cases[] = {{0, QDate(2005, 3, 1), false}, {0, QDate(2010, 3, 1), false},
                          {1, QDate(2005, 3, 1), true},  {1, QDate(2010, 3, 1), true},
                          {2, QDate(2005, 3, 1), false}, {2, QDate(2010, 3, 1), true},
                          {3, QDate(2005, 3, 1), true},  {3, QDate(2010, 3, 1), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.du.year());
        Def(0, 501)->status = c.status;
        SetPeriode(*t, c.du, 30);
        t->Calculer();
        EXPECT_EQ(t->GetDetail(0)->RubriqueApplicable(t->GetDetail(0)->FindLigne(501)), c.applies);
        EXPECT_EQ(M(*t, 501), c.applies ? 12000.0 : 0.0);
    }

    // Items with a date of effect on the run's first day.
    struct Gate {
        int code;
        QDate du;
        double montant;
    };
    Def(0, 533)->status = 1;
    const Gate gates[] = {{511, QDate(2003, 9, 1), 0.0},    {511, QDate(2004, 1, 1), 800.0},
                          {533, QDate(2014, 12, 1), 0.0},   {533, QDate(2015, 1, 1), 100.0}};
    for (const Gate& g : gates) {
        SCOPED_TRACE(testing::Message() << g.code << " " << g.du.toString().toStdString());
        SetPeriode(*t, g.du, 30);
        EXPECT_EQ(M(*t, g.code), g.montant);
    }
}

TEST_F(CalculTest, ProrationAndAbsence)
{
    // Full month of March 2025 without the typed line: net 41761.10, family benefits 4000.
    const double netPlein = 41761.10;
    const double plein750 = netPlein - 4000.00;
    struct Case {
        const char* what;
        int status750;
        QDate du;
        int absence;
        double base, fixe, af, l750;
    };
    const Case cases[] = {
        {"no absence", 1, QDate(2025, 3, 1), 0, 18000, 12000, 1200, 0},
        // Line 750 deducts the absent share of the full-month net less family benefits.
        {"750 deducts", 1, QDate(2025, 3, 1), 15, 18000, 12000, 1200, Round2(15 * plein750 / 30)},
        // Without a line 750 in force the items are prorated on the worked days.
        {"750 off", 0, QDate(2025, 3, 1), 15, 9000, 6000, 1200, 0},
        {"750 not yet in force", 2, QDate(2005, 3, 1), 10, 4000, 8000, 1200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Def(0, 750)->status = c.status750;
        auto t = Calcul(TypePayeTraitement);
        SetPeriode(*t, c.du, 30, c.absence);
        EXPECT_EQ(t->GetDetail(0)->HasLigne750(), c.status750 == 1);
        EXPECT_DOUBLE_EQ(M(*t, 401), c.base);
        EXPECT_DOUBLE_EQ(M(*t, 501), c.fixe);
        EXPECT_DOUBLE_EQ(M(*t, 601), c.af);  // family benefits are not prorated
        EXPECT_DOUBLE_EQ(M(*t, 750), c.l750);
        EXPECT_DOUBLE_EQ(M(*t, 1), Round2(M(*t, 2) - M(*t, 7)));
        EXPECT_EQ(t->Parametres->Data.nj_absence, c.absence);
        EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj_absence, c.absence);
    }

    // No worked day: every line is 0, typed ones included.
    auto t = Calcul(TypePayeTraitement);
    Def(0, 750)->status = 0;
    t->GetDetail(0)->FindLigne(799)->Montant[1] = 50;
    SetPeriode(*t, QDate(2025, 3, 1), 30, 30);
    for (const auto& l : t->GetDetail(0)->Lignes)
        EXPECT_EQ(l->Montant[1], 0.0) << l->Code();
}

TEST_F(CalculTest, FamilyAllowances)
{
    struct Case {
        int nea, ne10, nescol, icaf;
        double af, e10, sco;
    };
    const Case cases[] = {
        {7, 5, 3, 0, 5 * 300 + 2 * 150, 3 * 800, 3 * 400},  // five children in full, then half
        {7, 5, 3, 1, 7 * 150, 3 * 800, 3 * 200},            // half rate for all
        {2, 0, 2, 2, 2 * 150, 0, 0},                        // other modes: half 601, no 606
        {0, 0, 0, 0, 0, 0, 0},
    };
    auto t = Calcul(TypePayeTraitement);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nea << " children, icaf " << c.icaf);
        SetSituation(*t, 1, [&](TSituationData& d) {
            d.nea = c.nea;
            d.ne10 = c.ne10;
            d.nescol = c.nescol;
            d.icaf = c.icaf;
        });
        EXPECT_DOUBLE_EQ(M(*t, 601), c.af);
        EXPECT_DOUBLE_EQ(M(*t, 602), c.e10);
        EXPECT_DOUBLE_EQ(M(*t, 606), c.sco);
        EXPECT_DOUBLE_EQ(M(*t, 6), c.af + c.e10 + c.sco);
    }
}

TEST_F(CalculTest, SingleIncomeAllowance)
{
    // A small salary of 1995 (period 1): base 6000, IEP 100 per echelon, ICR 910.
    for (int code : {410, 501, 502})
        Def(0, code)->status = 0;
    auto t = Calcul(TypePayeTraitement);
    struct Case {
        int echelon, ct, ipsu;
        double base3, su;
    };
    const Case cases[] = {{1, 0, 0, 7010, 500},  // at most 7040: granted
                          {2, 0, 0, 7110, 0},    // above the ceiling
                          {1, 1, 0, 7010, 0},    // spouse works
                          {1, 0, 1, 7010, 0}};
    SetPeriode(*t, QDate(1995, 3, 1), 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.echelon << c.ct << c.ipsu);
        SetSituation(*t, 1, [&](TSituationData& d) {
            d.echelon = c.echelon;
            d.ct = c.ct;
            d.ipsu7000 = c.ipsu;
        });
        EXPECT_DOUBLE_EQ(M(*t, 405), 910.0);
        EXPECT_DOUBLE_EQ(M(*t, 3), c.base3);
        EXPECT_DOUBLE_EQ(M(*t, 605), c.su);
    }
}

TEST_F(CalculTest, Deductions)
{
    auto t = Calcul(TypePayeTraitement);
    struct Case {
        double muna;
        double mutuelle;
    };
    for (const Case& c : {Case{1.5, 598.50}, Case{2.5, 997.50}, Case{5, 1000.00}}) {
        SCOPED_TRACE(c.muna);
        SetSituation(*t, 1, [&](TSituationData& d) { d.tauxmuna = c.muna; });
        EXPECT_DOUBLE_EQ(M(*t, 701), 3591.00);
        EXPECT_DOUBLE_EQ(M(*t, 702), c.mutuelle);  // never more than 1000
        EXPECT_DOUBLE_EQ(M(*t, 706), 2249.40);
    }

    // Back pay: each column reads line 3 of its own column.
    auto r = Calcul(TypePayeRappel);
    SetPeriode(*r, QDate(2025, 3, 1), 30);
    SetSituation(*r, 2, [](TSituationData& d) { d.echelon = 3; });
    // Former situation: 18000 + 2700 + 2160 (3 x 4 %) + 12000 + 1800.
    EXPECT_DOUBLE_EQ(M(*r, 3, 1), 39900.00);
    EXPECT_DOUBLE_EQ(M(*r, 3, 2), 36660.00);
    EXPECT_DOUBLE_EQ(M(*r, 701, 2), 3299.40);
    EXPECT_DOUBLE_EQ(M(*r, 702, 2), 549.90);
    EXPECT_DOUBLE_EQ(M(*r, 706, 2), Round2(ComputeIRG(0, 0, 0, 36660 - 3299.40)));
    for (int code : {3, 701, 702, 706, 1})
        EXPECT_DOUBLE_EQ(M(*r, code, 3), M(*r, code, 1) - M(*r, code, 2)) << code;
    EXPECT_EQ(M(*r, 410, 1), 0.0);  // never in a back pay
    EXPECT_EQ(M(*r, 410, 2), 0.0);
}

TEST_F(CalculTest, EmployeeStates)
{
    struct Case {
        int etat;
        double s4, s5, s6, s7, net;
    };
    const Case cases[] = {{0, 26100, 18100, 4000, 6438.90, 41761.10},
                          // Blocked except family benefits; with no pay left the single-income
                          // allowance (500) is granted as well.
                          {1, 0, 0, 4500, 0, 4500},
                          {2, 0, 0, 0, 0, 0},        // maternity
                          {3, 0, 0, 0, 0, 0}};       // blocked
    auto t = Calcul(TypePayeTraitement);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.etat);
        SetSituation(*t, 1, [&](TSituationData& d) { d.Etat = c.etat; });
        EXPECT_DOUBLE_EQ(M(*t, 4), c.s4);
        EXPECT_DOUBLE_EQ(M(*t, 5), c.s5);
        EXPECT_DOUBLE_EQ(M(*t, 6), c.s6);
        EXPECT_DOUBLE_EQ(M(*t, 7), c.s7);
        EXPECT_DOUBLE_EQ(M(*t, 1), c.net);
        EXPECT_DOUBLE_EQ(M(*t, 401), c.etat == 0 ? 18000.0 : 0.0);
        EXPECT_DOUBLE_EQ(M(*t, 701), c.etat == 0 ? 3591.0 : 0.0);
    }
}

TEST_F(CalculTest, ManualLinesAndManualRuns)
{
    auto t = Calcul(TypePayeTraitement);
    TTraitement_detail* d = t->GetDetail(0);
    // A typed amount is kept as typed, unrounded; the totals are rounded.
    d->FindLigne(799)->Montant[1] = 12.345;
    t->Calculer();
    EXPECT_EQ(M(*t, 799, 1), 12.345);
    EXPECT_EQ(M(*t, 799, 3), 12.345);
    EXPECT_DOUBLE_EQ(M(*t, 7), Round2(3591.00 + 598.50 + 2249.40 + 12.345));

    // Manual run: the pay items 10 to 699 keep what was typed; deductions are computed.
    TParametresData p = t->Parametres->Data;
    p.automatic = 1;
    t->Parametres->SetData(p);
    d->FindLigne(401)->Montant[1] = 20000.5;
    d->FindLigne(501)->Montant[1] = 100;
    d->FindLigne(601)->Montant[1] = 7;
    t->Calculer();
    EXPECT_EQ(M(*t, 401), 20000.5);
    EXPECT_EQ(M(*t, 501), 100.0);
    EXPECT_EQ(M(*t, 601), 7.0);
    EXPECT_EQ(M(*t, 402), 4500.0);  // left as it stood
    const double base3 = 20000.5 + 4500 + 3600 + 100 + 1800;
    EXPECT_DOUBLE_EQ(M(*t, 3), Round2(base3));
    EXPECT_DOUBLE_EQ(M(*t, 701), Round2(0.09 * Round2(base3)));

    // Back pay with a manual line: column 3 is the difference of the typed columns.
    auto r = Calcul(TypePayeRappel);
    TLigneRubrique* l = r->GetDetail(0)->FindLigne(799);
    l->Montant[1] = 300.333;
    l->Montant[2] = 100.111;
    r->Calculer();
    EXPECT_EQ(l->Montant[1], 300.333);
    EXPECT_EQ(l->Montant[2], 100.111);
    EXPECT_DOUBLE_EQ(l->Montant[3], 300.333 - 100.111);
}

TEST_F(CalculTest, IEPIncreaseAndGuaranteedComplement)
{
    auto t = Calcul(TypePayeTraitement);
    // 404: echelons (at most 10 in the former periods) x 4 % (2 % formerly) of the base.
    Def(0, 404)->status = 1;
    struct Case {
        QDate du;
        int echelon;
        double majoration;
    };
    const Case cases[] = {{QDate(2025, 3, 1), 5, 3600}, {QDate(2025, 3, 1), 12, 8640},
                          {QDate(2005, 3, 1), 12, 1200}, {QDate(2005, 3, 1), 4, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.du.year() << " ech " << c.echelon);
        SetSituation(*t, 1, [&](TSituationData& d) { d.echelon = c.echelon; });
        SetPeriode(*t, c.du, 30);
        EXPECT_DOUBLE_EQ(M(*t, 404), c.majoration);
    }

    // The highest echelon counted comes from the settings (12 when not a number).
    TBVProfile settings(mDir.filePath(QStringLiteral("Profile.txt")));
    TBVProfile* const previous = Profile;
    Profile = &settings;
    struct Setting {
        const char* value;
        double majoration;
    };
    SetSituation(*t, 1, [](TSituationData& d) { d.echelon = 12; });
    SetPeriode(*t, QDate(2025, 3, 1), 30);
    for (const Setting& c : {Setting{"10", 7200}, Setting{"abc", 8640}, Setting{"", 8640}}) {
        SCOPED_TRACE(c.value);
        settings.WriteString(QString::fromLatin1(ProfileKey::MAJORATION_IEP_MAX_ECHELON),
                             QString::fromLatin1(c.value));
        t->Calculer();
        EXPECT_DOUBLE_EQ(M(*t, 404), c.majoration);
    }
    Profile = previous;

    // 410 tops up to the guaranteed amount, on a full month with items 407-409 in force
    // whatever their status: guaranteed - (base 39900 + 3 x 6750, + 3 x 6750 again).
    SetSituation(*t, 1, [](TSituationData& d) { d.echelon = 5; });
    SetPeriode(*t, QDate(2025, 3, 1), 30);
    Def(0, 410)->valeur = 90000;
    t->Calculer();
    EXPECT_DOUBLE_EQ(M(*t, 410), 9600.00);
    EXPECT_DOUBLE_EQ(M(*t, 3), 39900.00 + 9600.00);
    EXPECT_EQ(M(*t, 407), 0.0);
    EXPECT_EQ(t->SetModePrime(1), 0);
    EXPECT_DOUBLE_EQ(M(*t, 410), 9600.00);
    EXPECT_DOUBLE_EQ(M(*t, 3), 39900.00 + 3 * 6750 + 9600.00);
    t->SetModePrime(0);
    Def(0, 410)->valeur = 60000;
    t->Calculer();
    EXPECT_EQ(M(*t, 410), 0.0);  // never negative
    // With absence and no line 750 the full-month complement is prorated.
    Def(0, 410)->valeur = 90000;
    Def(0, 750)->status = 0;
    SetPeriode(*t, QDate(2025, 3, 1), 30, 15);
    EXPECT_DOUBLE_EQ(M(*t, 410), 4800.00);
    // The shared statuses are as they were.
    EXPECT_EQ(Def(0, 407)->status, 0);
    EXPECT_EQ(Def(0, 409)->status, 0);
    EXPECT_EQ(Def(0, 410)->status, 1);
    // The detail's parameters are as they were.
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj_absence, 15);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj, 30);
}

TEST_F(CalculTest, SetModePrimeRestoresStatusesWhenTheComputationFails)
{
    TraitementQuiEchoue t(100, TypePayeTraitement);
    t.echouer = true;
    EXPECT_THROW(t.SetModePrime(1), std::runtime_error);
    for (int code : {407, 408, 409})
        EXPECT_EQ(Def(0, code)->status, 0) << code;
}

TEST_F(CalculTest, BonusRun)
{
    mClock.Set(QDateTime(QDate(2025, 5, 15), QTime(9, 0)));
    auto t = Calcul(TypePayePrime);
    // Only the bonus lines are computed; 401 and 501 are 0 although active.
    const QList<int> bonus = {1, 2, 3, 4, 7, 407, 408, 409, 701, 707};
    for (const auto& l : t->GetDetail(0)->Lignes) {
        if (!bonus.contains(l->Code())) {
            EXPECT_EQ(l->Montant[1], 0.0) << l->Code();
        }
    }
    // Mark 40 lowered to the grade's 35: 35 % of (IEP + base) over 90 days.
    EXPECT_EQ(t->Parametres->Data.note, 35.0);
    EXPECT_DOUBLE_EQ(M(*t, 407), 23625.00);
    EXPECT_DOUBLE_EQ(M(*t, 701), 2126.25);
    EXPECT_DOUBLE_EQ(M(*t, 707), 2149.88);  // 2149.875, half to even
    EXPECT_DOUBLE_EQ(M(*t, 1), 23625.00 - 2126.25 - 2149.88);
    EXPECT_FALSE(t->Pending);

    // A lower mark is kept.
    TParametresData p = t->Parametres->Data;
    p.note = 20;
    t->Parametres->SetData(p);
    EXPECT_EQ(t->Parametres->Data.note, 20.0);
    EXPECT_DOUBLE_EQ(M(*t, 407), 13500.00);
}

TEST_F(CalculTest, GradeAmountThresholds)
{
    // The mark cap takes the second amount from period 7 on, the per-grade rates only from
    // period 11 on.
    struct Case {
        QDate du;
        int periode;
        double note;
        double parGrade;
    };
    const Case cases[] = {{QDate(2007, 1, 1), 6, 25, 1000},
                          {QDate(2022, 4, 1), 8, 35, 1000},
                          {QDate(2025, 1, 1), 11, 35, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periode);
        auto prime = Calcul(TypePayePrime);
        TParametresData p = prime->Parametres->Data;
        p.periode_du = c.du;
        p.nj = 90;
        p.note = 40;
        prime->Parametres->SetData(p);
        ASSERT_EQ(prime->DetailCount(), 1);
        EXPECT_EQ(prime->GetDetail(0)->periode_bareme, c.periode);
        EXPECT_EQ(prime->Parametres->Data.note, c.note);

        auto mois = Calcul(TypePayeTraitement);
        SetPeriode(*mois, c.du, 30);
        EXPECT_DOUBLE_EQ(M(*mois, 503), c.parGrade);
    }
    // Former period: 25 % of the former base (7000) over 90 days.
    auto prime = Calcul(TypePayePrime);
    TParametresData p = prime->Parametres->Data;
    p.periode_du = QDate(2007, 1, 1);
    prime->Parametres->SetData(p);
    EXPECT_DOUBLE_EQ(M(*prime, 407), 5250.00);
}

TEST_F(CalculTest, GridLookUps)
{
    auto t = Calcul(TypePayeTraitement);
    const TGradeinfo* g = t->GetSituation(1)->GradeActuel;
    ASSERT_NE(g, nullptr);
    const TSituationInf* s = t->GetSituation(1);
    struct Case {
        QDate du;
        int periode;
        double tb, iep, tbAncien, icr;
        int indice, indiceEchelon;
    };
    const Case cases[] = {
        // New grid by category 10 section 0; former grid by category 12 section 2.
        {QDate(2005, 3, 1), 5, 6000, 500, 6000, 910, 300, 75},
        {QDate(2006, 6, 30), 5, 6000, 500, 6000, 910, 300, 75},
        {QDate(2006, 7, 1), 6, 7000, 600, 7000, 4910, 300, 75},  // ICR band 2
        {QDate(2010, 3, 1), 7, 18000, 4500, 7000, 4910, 400, 100},
        {QDate(2023, 3, 1), 9, 14625, 81 * 45, 7000, 4910, 325, 81},  // former grid read on 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.du.toString().toStdString());
        SetPeriode(*t, c.du, 30);
        const TTraitement_detail* d = t->GetDetail(0);
        ASSERT_EQ(d->periode_bareme, c.periode);
        EXPECT_DOUBLE_EQ(d->GetTB(g), c.tb);
        EXPECT_DOUBLE_EQ(d->TB_A[1], c.tb);
        EXPECT_DOUBLE_EQ(d->GetIEP(g, s), c.iep);
        EXPECT_DOUBLE_EQ(d->IEP_O[1], c.iep);
        EXPECT_DOUBLE_EQ(d->GetTBAncien(g), c.tbAncien);
        EXPECT_DOUBLE_EQ(d->GetIEPAncien(g, s), c.tbAncien == 6000 ? 500 : 600);
        EXPECT_DOUBLE_EQ(d->GetICR(g), c.icr);
        EXPECT_DOUBLE_EQ(d->ICR_A[1], c.icr);
        EXPECT_EQ(d->GetIndice(g), c.indice);
        EXPECT_EQ(d->GetIndiceEchelon(g, s), c.indiceEchelon);
        EXPECT_EQ(d->GetTB(nullptr), 0.0);
        EXPECT_EQ(d->GetIEP(nullptr, s), 0.0);
    }
}

TEST_F(CalculTest, ItemsNotProratedCountOncePerMonthOfALongDetail)
{
    // Back pay in 2024 (period 10: base 18000, IEP 900 per echelon): new situation echelon 5
    // with 4 children (2 of ten, 3 at school), former situation echelon 3 with 2 children.
    // The echelon allowance and the family benefits are monthly amounts: a detail of more than
    // 30 days counts them days/30 times, and the mutual's ceiling of 1000.00 likewise.
    // Base subject to social security for one month: 18000 + IEP + 4 % x echelon x 18000
    // + 12000 + 1800, that is 39900 (echelon 5) and 36660 (echelon 3).
    struct Case {
        const char* what;
        QDate du;
        int nj;
        double muna;
        int code;
        double c1, c2;
        int absence = 0;
    };
    const QDate an2024(2024, 1, 1), nov2024(2024, 11, 15), mars2024(2024, 3, 1);
    const Case cases[] = {
        // A whole year: 12 months.
        {"year, IEP", an2024, 360, 1.5, 402, 4500.00 * 12, 2700.00 * 12},
        {"year, family allowance", an2024, 360, 1.5, 601, 1200.00 * 12, 600.00 * 12},
        {"year, children of ten", an2024, 360, 1.5, 602, 1600.00 * 12, 1600.00 * 12},
        {"year, schooling", an2024, 360, 1.5, 606, 1200.00 * 12, 800.00 * 12},
        {"year, mutual under the ceiling", an2024, 360, 1.5, 702, 478800 * 0.015, 6598.80},
        {"year, mutual at the ceiling", an2024, 360, 5, 702, 12000.00, 12000.00},
        // 46 days: 46/30 of a month.
        {"46 days, IEP", nov2024, 46, 1.5, 402, 6900.00, 4140.00},
        {"46 days, family allowance", nov2024, 46, 1.5, 601, 1840.00, 920.00},
        {"46 days, schooling", nov2024, 46, 1.5, 606, 1840.00, 1226.67},
        // Base 27600 + 6900 + 5520 + 18400 + 2760 = 61180; 5 % is 3059 > 1000 x 46/30.
        {"46 days, mutual at the ceiling", nov2024, 46, 5, 702, 1533.33, 1533.33},
        // A month or less: one month's amount, whatever the days.
        {"30 days, IEP", mars2024, 30, 1.5, 402, 4500.00, 2700.00},
        {"30 days, mutual at the ceiling", mars2024, 30, 5, 702, 1000.00, 1000.00},
        {"20 days, IEP", mars2024, 20, 1.5, 402, 4500.00, 2700.00},
        {"20 days, family allowance", mars2024, 20, 1.5, 601, 1200.00, 600.00},
        // Absence does not prorate them (without a line 750 it prorates the other items).
        {"60 days, 10 absent, IEP", mars2024, 60, 1.5, 402, 9000.00, 5400.00, 10},
        {"60 days, 10 absent, base", mars2024, 60, 1.5, 401, 30000.00, 30000.00, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = Calcul(TypePayeRappel);
        t->BeginUpdate();
        SetPeriode(*t, c.du, c.nj);
        SetSituation(*t, 1, [&](TSituationData& d) { d.tauxmuna = c.muna; });
        SetSituation(*t, 2, [&](TSituationData& d) {
            d.echelon = 3;
            d.nea = 2;
            d.tauxmuna = c.muna;
        });
        t->EndUpdate();
        ASSERT_EQ(t->DetailCount(), 1);
        Def(0, 750)->status = c.absence ? 0 : 1;
        TParametresData absence = t->GetDetail(0)->ParametresDetail->Data;
        absence.nj_absence = c.absence;
        t->GetDetail(0)->ParametresDetail->SetData(absence);
        EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj, c.nj);
        EXPECT_DOUBLE_EQ(Total(*t, c.code, 1), c.c1);
        EXPECT_DOUBLE_EQ(Total(*t, c.code, 2), c.c2);
        EXPECT_DOUBLE_EQ(Total(*t, c.code, 3), c.c1 - c.c2);
    }
}

TEST_F(CalculTest, IncomeTaxOnTheTaxableAmountInWholeCentimes)
{
    // A manual month where the base subject to social security is the typed base alone;
    // 9 % is withheld and the rest is taxed. Differences of amounts in centimes can fall a
    // hair below a multiple of ten (30010.00 held as 30009.999...): the cut to tens must
    // see 30010, as the tax tables do.
    struct Case {
        double base;
        double l701;
        double taxable;
        double irg;
    };
    const Case cases[] = {
        {32978.02, 2968.02, 30010.00, 7.71},   // (10010 x 23 % - 1000) x 137/51 - 27925/8
        {33120.88, 2980.88, 30140.00, 88.03},  // (10140 x 23 % - 1000) x 137/51 - 27925/8
        {32967.03, 2967.03, 30000.00, 0.00},   // exempt
        {32967.02, 2967.03, 29999.99, 0.00},
    };
    auto t = Calcul(TypePayeTraitement);
    TParametresData p = t->Parametres->Data;
    p.automatic = 1;
    t->Parametres->SetData(p);
    TTraitement_detail* d = t->GetDetail(0);
    for (const auto& l : d->Lignes)
        if (l->Code() >= 10 && l->Code() <= 699)
            l->Montant = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        d->FindLigne(401)->Montant[1] = c.base;
        t->Calculer();
        EXPECT_DOUBLE_EQ(M(*t, 3), c.base);
        EXPECT_DOUBLE_EQ(M(*t, 701), c.l701);
        EXPECT_DOUBLE_EQ(M(*t, 706), c.irg);
        // The tax tables print the tax of the taxable amount in whole dinars.
        EXPECT_DOUBLE_EQ(Round2(ComputeIRG(0, 0, 2022, std::floor(c.taxable))), c.irg);
    }
}

TEST_F(CalculTest, MonthlyItemsCountTheRunsMonthsSharedAmongItsDetails)
{
    // A back pay of N whole months counts N months of the echelon allowance, the family
    // benefits and the mutual's ceiling, however a pay-scale boundary cuts it: each detail
    // holds its days / 30 of them. Periods 10 and 11 (boundary 01/01/2025) share the grid:
    // new situation echelon 5 (IEP 4500.00), 4 children (601: 1200.00, 606: 1200.00),
    // former situation echelon 3 (IEP 2700.00), 2 children (601: 600.00, 606: 800.00);
    // 602 counts 2 children of ten (1600.00) on both sides; the mutual at 5 % is held at
    // its ceiling of 1000.00 a month on both sides.
    // Periods 6 and 7 (boundary 01/01/2008) do not: IEP 600.00 and 360.00 on the former
    // grid, 4500.00 and 2700.00 on the new one.
    struct Detail {
        int periode;
        int nj;
    };
    struct Case {
        const char* what;
        QDate du;
        int mois;
        std::vector<Detail> details;
        double iep1, iep2;
    };
    const Case cases[] = {
        // 15 + 45 days: 0.5 + 1.5 months.
        {"16/12/2024 to 15/02/2025", QDate(2024, 12, 16), 2, {{10, 15}, {11, 45}}, 9000.00, 5400.00},
        {"02/12/2024, one month", QDate(2024, 12, 2), 1, {{10, 29}, {11, 1}}, 4500.00, 2700.00},
        {"28/12/2024, one month", QDate(2024, 12, 28), 1, {{10, 3}, {11, 27}}, 4500.00, 2700.00},
        {"31/12/2024, one month", QDate(2024, 12, 31), 1, {{11, 30}}, 4500.00, 2700.00},
        {"20/11/2024, three months", QDate(2024, 11, 20), 3, {{10, 41}, {11, 49}}, 13500.00, 8100.00},
        {"10/10/2024, five months", QDate(2024, 10, 10), 5, {{10, 81}, {11, 69}}, 22500.00, 13500.00},
        {"25/12/2024, four months", QDate(2024, 12, 25), 4, {{10, 6}, {11, 114}}, 18000.00, 10800.00},
        // 15 days on each grid: 600 x 15/30 + 4500 x 15/30, and 360 x 15/30 + 2700 x 15/30.
        {"16/12/2007, one month over two grids", QDate(2007, 12, 16), 1, {{6, 15}, {7, 15}}, 2550.00, 1530.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = Calcul(TypePayeRappel);
        t->BeginUpdate();
        SetPeriode(*t, c.du, 30 * c.mois);
        SetSituation(*t, 1, [](TSituationData& d) { d.tauxmuna = 5; });
        SetSituation(*t, 2, [](TSituationData& d) {
            d.echelon = 3;
            d.nea = 2;
            d.tauxmuna = 5;
        });
        t->EndUpdate();
        ASSERT_EQ(t->DetailCount(), int(c.details.size()));
        for (int k = 0; k < t->DetailCount(); ++k) {
            EXPECT_EQ(t->GetDetail(k)->periode_bareme, c.details[size_t(k)].periode) << k;
            EXPECT_EQ(t->GetDetail(k)->ParametresDetail->Data.nj, c.details[size_t(k)].nj) << k;
        }
        const double n = c.mois;
        EXPECT_DOUBLE_EQ(Total(*t, 402, 1), c.iep1);
        EXPECT_DOUBLE_EQ(Total(*t, 402, 2), c.iep2);
        EXPECT_DOUBLE_EQ(Total(*t, 601, 1), n * 1200.00);
        EXPECT_DOUBLE_EQ(Total(*t, 601, 2), n * 600.00);
        EXPECT_DOUBLE_EQ(Total(*t, 602, 1), n * 1600.00);
        EXPECT_DOUBLE_EQ(Total(*t, 602, 2), n * 1600.00);
        EXPECT_DOUBLE_EQ(Total(*t, 606, 1), n * 1200.00);
        EXPECT_DOUBLE_EQ(Total(*t, 606, 2), n * 800.00);
        EXPECT_DOUBLE_EQ(Total(*t, 702, 1), n * 1000.00);
        EXPECT_DOUBLE_EQ(Total(*t, 702, 2), n * 1000.00);
    }

    // A run shorter than a month counts one month, shared by the days: 30/12/2007 and
    // 01/01/2008 hold half the month each.
    auto t = Calcul(TypePayeRappel);
    SetPeriode(*t, QDate(2007, 12, 30), 2);
    ASSERT_EQ(t->DetailCount(), 2);
    EXPECT_DOUBLE_EQ(t->FindDetail(6)->FindLigne(402)->Montant[1], 300.00);
    EXPECT_DOUBLE_EQ(t->FindDetail(7)->FindLigne(402)->Montant[1], 2250.00);
    EXPECT_DOUBLE_EQ(Total(*t, 601, 1), 1200.00);
}

TEST_F(CalculTest, IncomeTaxCutsTheMonthlyTaxableAmountExactlyToTheTenBelow)
{
    // Manual runs of 90, 30 and 60 days where the base subject to social security is the
    // typed base alone and 9 % of it is withheld. The month's taxable amount
    // (L3 - L701) x 30 / days is cut to the ten below exactly, then taxed on the 2022 scale
    // ((x - 20000) x 23 % - 1000) x 137/51 - 27925/8 and prorated by days / 30.
    struct Case {
        const char* what;
        int days;
        double base, l701;
        double irg;
    };
    const Case cases[] = {
        // 90179.99 x 30 / 90 = 30059.9966...: taxed on 30050, not lifted to 30060.
        {"a third of a centime below a ten", 90, 99098.89, 8918.90, 97.27},
        // 30010.00 exactly, although held a hair below in binary.
        {"exact in decimal", 30, 32978.02, 2968.02, 7.71},
        // 60119.99 x 30 / 60 = 30059.995: half a centime below a ten.
        {"half a centime below a ten", 60, 66065.92, 5945.93, 64.85},
    };
    Def(0, 750)->status = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = Calcul(TypePayeTraitement);
        TParametresData p = t->Parametres->Data;
        p.automatic = 1;
        p.nj = c.days;
        t->Parametres->SetData(p);
        TTraitement_detail* d = t->GetDetail(0);
        for (const auto& l : d->Lignes)
            if (l->Code() >= 10 && l->Code() <= 699)
                l->Montant = {};
        d->FindLigne(401)->Montant[1] = c.base;
        t->Calculer();
        EXPECT_DOUBLE_EQ(M(*t, 3), c.base);
        EXPECT_DOUBLE_EQ(M(*t, 701), c.l701);
        EXPECT_DOUBLE_EQ(M(*t, 706), c.irg);
    }
}

namespace {

/// Every section total of a set of lines equals the sum of its items, and the gross and
/// net follow from the totals (lines 4 to 7 are the sums of 401-499 ... 701-799, line 2 is
/// 4 + 5 + 6, line 1 is 2 - 7), column by column.
void ExpectTotalsAddUp(const TLignes& lignes, const std::string& where)
{
    auto amount = [&lignes](int code, size_t c) {
        for (const auto& l : lignes)
            if (l->Code() == code)
                return l->Montant[c];
        return 0.0;
    };
    for (size_t c = 1; c <= 3; ++c) {
        for (int section = 4; section <= 7; ++section) {
            double somme = 0.0;
            for (const auto& l : lignes)
                if (l->Code() > section * 100 && l->Code() < section * 100 + 100)
                    somme += l->Montant[c];
            EXPECT_NEAR(amount(section, c), somme, 0.005)
                << where << ": line " << section << " column " << c;
        }
        EXPECT_NEAR(amount(2, c), amount(4, c) + amount(5, c) + amount(6, c), 0.005)
            << where << ": line 2 column " << c;
        EXPECT_NEAR(amount(1, c), amount(2, c) - amount(7, c), 0.005)
            << where << ": line 1 column " << c;
    }
}

void ExpectEveryTotalAddsUp(const TTraitement& t)
{
    for (int k = 0; k < t.DetailCount(); ++k)
        ExpectTotalsAddUp(t.GetDetail(k)->Lignes, "detail " + std::to_string(k));
    ExpectTotalsAddUp(t.Lignes, "run");
}

} // namespace

// Lowering the bonus mark to the grade's ceiling changes the run's parameters while a line
// is computed; whatever started the calculation, the totals count each item once.
TEST_F(CalculTest, AMarkCappedDuringACalculationLeavesEveryTotalEqualToItsItems)
{
    // A second grade whose highest mark is 28.
    mDb->Db().Execute(QStringLiteral("insert into bv_rub_grades values (407, 9002, 20, 28)"));
    mModel = std::make_unique<TPayeInf>(*mDb);

    // The bonus of the current quarter at grade 9001 (ceiling 35), mark 40.
    auto t = Calcul(TypePayePrime);
    SetPeriode(*t, QDate(2025, 1, 1), 90);
    ASSERT_EQ(t->Parametres->Data.note, 35.0);
    ExpectEveryTotalAddsUp(*t);

    // The present grade changed to 9002: mark 28 on 9002's base (419 x 45) and the IEP of
    // the grade of origin, over three months.
    SetSituation(*t, 1, [](TSituationData& s) { s.grade_actuel = 9002; });
    EXPECT_EQ(t->Parametres->Data.note, 28.0);
    const double prime = 0.28 * (18855.00 + 4500.00) * 3;  // 19618.20
    EXPECT_DOUBLE_EQ(M(*t, 407), prime);
    EXPECT_DOUBLE_EQ(M(*t, 4), prime);
    EXPECT_DOUBLE_EQ(M(*t, 2), prime);
    const double net = prime - 1765.64 - 1785.26;  // 9 %, then 10 % of what remains
    EXPECT_NEAR(M(*t, 1), net, 0.001);
    EXPECT_NEAR(Total(*t, 1), net, 0.001);
    ExpectEveryTotalAddsUp(*t);

    // Saved and reopened: the same net.
    mPrompter.prompter.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(t->Enregistrer());
    auto again = Calcul(TypePayePrime);
    EXPECT_FALSE(again->IsNew);
    EXPECT_NEAR(Total(*again, 1), net, 0.001);
    ExpectEveryTotalAddsUp(*again);
}

// Every path that can change the run's parameters while it is computed: each leaves every
// total of every detail and of the run equal to the sum of its lines.
TEST_F(CalculTest, EveryTotalAddsUpWhateverChangesTheRun)
{
    mDb->Db().Execute(QStringLiteral("insert into bv_rub_grades values (407, 9002, 20, 28)"));
    mModel = std::make_unique<TPayeInf>(*mDb);

    struct Case {
        const char* name;
        int typePaye;
        QDate du;
        int nj;
        std::function<void(TTraitement&)> change;
    };
    const Case cases[] = {
        {"bonus, present grade with a lower ceiling", TypePayePrime, QDate(2025, 1, 1), 90,
         [](TTraitement& t) { SetSituation(t, 1, [](TSituationData& s) { s.grade_actuel = 9002; }); }},
        {"bonus, grade of origin changed", TypePayePrime, QDate(2025, 1, 1), 90,
         [](TTraitement& t) { SetSituation(t, 1, [](TSituationData& s) { s.grade_origine = 9002; }); }},
        {"bonus, echelon changed", TypePayePrime, QDate(2025, 1, 1), 90,
         [](TTraitement& t) { SetSituation(t, 1, [](TSituationData& s) { s.echelon = 8; }); }},
        {"bonus, mark typed above the ceiling", TypePayePrime, QDate(2025, 1, 1), 90,
         [](TTraitement& t) {
             TParametresData p = t.Parametres->Data;
             p.note = 40;
             t.Parametres->SetData(p);
         }},
        {"bonus, quarter changed", TypePayePrime, QDate(2025, 1, 1), 90,
         [](TTraitement& t) { SetPeriode(t, QDate(2024, 10, 1), 90); }},
        {"bonus, quarter across a scale boundary then a lower ceiling", TypePayePrime,
         QDate(2024, 12, 1), 90,
         [](TTraitement& t) { SetSituation(t, 1, [](TSituationData& s) { s.grade_actuel = 9002; }); }},
        {"back pay split by a scale boundary, grade changed", TypePayeRappel, QDate(2024, 11, 1), 90,
         [](TTraitement& t) { SetSituation(t, 2, [](TSituationData& s) { s.grade_actuel = 9002; }); }},
        {"monthly salary, grade changed", TypePayeTraitement, QDate(2025, 3, 1), 30,
         [](TTraitement& t) { SetSituation(t, 1, [](TSituationData& s) { s.grade_actuel = 9002; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = Calcul(c.typePaye);
        SetPeriode(*t, c.du, c.nj);
        ExpectEveryTotalAddsUp(*t);
        c.change(*t);
        ExpectEveryTotalAddsUp(*t);
    }
}
