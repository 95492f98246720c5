// The pay calculation object: construction, period split, recomputation and totals.
#include "test_ucalcul_fixture.h"

#include "common/BVLib.h"

using fixture::CalculTest;

namespace {

// Counts the computations that actually run.
class TraitementCompte : public TTraitement {
public:
    using TTraitement::TTraitement;
    void Calculer() override
    {
        if (!Locked)
            ++calculs;
        TTraitement::Calculer();
    }
    int calculs = 0;
};

} // namespace

TEST_F(CalculTest, UnknownEmployeeGivesNoCalculation)
{
    EXPECT_EQ(CreateTraitement(999, TypePayeTraitement), nullptr);
    EXPECT_EQ(CreateTraitement(100, 7), nullptr);
}

TEST_F(CalculTest, ConstructionFromDefaults)
{
    struct Case {
        int type;
        int situations;
        int nj;
        QDate du;
    };
    // Today is 10/03/2025: a month from the 1st, a bonus from the quarter's first day.
    const Case cases[] = {{TypePayeTraitement, 1, 30, QDate(2025, 3, 1)},
                          {TypePayeRappel, 2, 30, QDate(2025, 3, 1)},
                          {TypePayePrime, 1, 90, QDate(2025, 1, 1)},
                          {TypePayeCompare, 2, 30, QDate(2025, 3, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto t = Calcul(c.type);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->Found);
        EXPECT_TRUE(t->IsNew);
        EXPECT_FALSE(t->Locked);
        EXPECT_FALSE(t->Pending);
        EXPECT_EQ(t->NbSituations, c.situations);
        EXPECT_EQ(t->Parametres->Data.nj, c.nj);
        EXPECT_EQ(t->Parametres->Data.periode_du, c.du);
        EXPECT_EQ(t->GetSituation(2) != nullptr, c.situations == 2);
        EXPECT_EQ(t->GetSituation(3), nullptr);
        EXPECT_GE(t->DetailCount(), 1);
        EXPECT_TRUE(t->Modified());  // not stored yet
        EXPECT_FALSE(t->Parametres->IsModified());
    }
}

TEST_F(CalculTest, LinesFollowTheFixedOrder)
{
    auto t = Calcul(TypePayeTraitement);
    QList<int> codes;
    for (const auto& l : t->Lignes)
        codes << l->Code();
    const QList<int> expected = {401, 402, 404, 405, 407, 408, 409, 410, 414, 4, 501, 502, 503, 511,
                                 523, 533, 5, 3, 601, 602, 605, 606, 6, 2, 701, 702, 706, 750,
                                 799, 7, 1};
    EXPECT_EQ(codes, expected);
    // Every detail has the same lines in the same order.
    const TTraitement_detail* d = t->GetDetail(0);
    ASSERT_EQ(d->LigneCount(), t->Lignes.size());
    for (int j = 0; j < d->LigneCount(); ++j)
        EXPECT_EQ(d->GetLigne(j)->Rubrique, t->Lignes[size_t(j)]->Rubrique);
    EXPECT_EQ(d->GetLigne(-1), nullptr);
    EXPECT_EQ(d->GetLigne(d->LigneCount()), nullptr);
    EXPECT_EQ(t->GetDetail(1), nullptr);
    EXPECT_EQ(t->FindLigne(12345), nullptr);
}

TEST_F(CalculTest, BackPaySplitsAtPeriodBoundaries)
{
    auto t = Calcul(TypePayeRappel);
    SetPeriode(*t, QDate(2007, 11, 15), Days360(QDate(2007, 11, 15), QDate(2008, 3, 31)));
    ASSERT_EQ(t->DetailCount(), 2);
    EXPECT_EQ(t->GetDetail(0)->periode_bareme, 6);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj, 46);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.periode_du, QDate(2007, 11, 15));
    EXPECT_EQ(t->GetDetail(1)->periode_bareme, 7);
    EXPECT_EQ(t->GetDetail(1)->ParametresDetail->Data.nj, 90);
    EXPECT_EQ(t->GetDetail(1)->ParametresDetail->Data.periode_du, QDate(2008, 1, 1));
    EXPECT_EQ(t->FindDetail(7), t->GetDetail(1));
    EXPECT_EQ(t->FindDetail(8), nullptr);

    // Totals add the lines of both details, position by position.
    for (size_t j = 0; j < t->Lignes.size(); ++j)
        for (size_t c = 1; c <= 3; ++c)
            EXPECT_DOUBLE_EQ(t->Lignes[j]->Montant[c], t->GetDetail(0)->Lignes[j]->Montant[c] +
                                                           t->GetDetail(1)->Lignes[j]->Montant[c]);
    // Base salary: 46 days of the former grid (7000) and 90 days of the new one (18000).
    EXPECT_DOUBLE_EQ(Total(*t, 401), Round2(7000 * 46 / 30.0) + 18000 * 3);
}

TEST_F(CalculTest, DetailDaysAddUpToTheRunsDays)
{
    // Periods 6 | 7 change on 01/01/2008, 7 | 8 on 01/03/2022. In 30-day months the 31st of
    // a month lies beyond day 30 and the last day of February stands for days 28 to 30, so a
    // segment made of a 31st alone counts no day and gets no detail.
    struct Detail {
        int periode;
        int nj;
    };
    struct Case {
        const char* what;
        int type;
        QDate du;
        int nj;
        std::vector<Detail> details;
    };
    const Case cases[] = {
        {"from a 31st over a boundary", TypePayeRappel, QDate(2007, 12, 31), 30, {{7, 30}}},
        {"a year from a 31st", TypePayeRappel, QDate(2007, 12, 31), 360, {{7, 360}}},
        {"from the last of February", TypePayeRappel, QDate(2022, 2, 28), 30, {{7, 3}, {8, 27}}},
        {"bonus from the last of February", TypePayePrime, QDate(2022, 2, 28), 30, {{7, 3}, {8, 27}}},
        {"two days, the 30th and the 1st", TypePayeRappel, QDate(2007, 12, 30), 2, {{6, 1}, {7, 1}}},
        {"two days from the last of February", TypePayeRappel, QDate(2022, 2, 28), 2, {{7, 2}}},
        {"one day on the last of February", TypePayeRappel, QDate(2022, 2, 28), 1, {{7, 1}}},
        {"one day on a 31st", TypePayeRappel, QDate(2025, 3, 31), 1, {{11, 1}}},
        {"mid-month over a boundary", TypePayeRappel, QDate(2007, 11, 15), 136, {{6, 46}, {7, 90}}},
        {"a quarter", TypePayePrime, QDate(2025, 1, 1), 90, {{11, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = Calcul(c.type);
        SetPeriode(*t, c.du, c.nj);
        EXPECT_EQ(t->Parametres->Data.nj, c.nj);
        ASSERT_EQ(t->DetailCount(), int(c.details.size()));
        for (int k = 0; k < t->DetailCount(); ++k) {
            EXPECT_EQ(t->GetDetail(k)->periode_bareme, c.details[size_t(k)].periode) << k;
            EXPECT_EQ(t->GetDetail(k)->ParametresDetail->Data.nj, c.details[size_t(k)].nj) << k;
        }
    }
}

TEST_F(CalculTest, ZeroDaysPayNothing)
{
    // An end typed before the start counts 0 days: no pay line pays, whatever the nature.
    struct Case {
        int type;
        int details;
    };
    for (const Case& c : {Case{TypePayeTraitement, 1}, Case{TypePayeRappel, 0}, Case{TypePayePrime, 0}}) {
        SCOPED_TRACE(c.type);
        auto t = Calcul(c.type);
        SetSituation(*t, t->NbSituations, [](TSituationData& d) { d.echelon = 3; });
        ASSERT_NE(Total(*t, 1), 0.0);
        SetPeriode(*t, QDate(2025, 3, 1), 0);
        EXPECT_EQ(t->Parametres->Data.nj, 0);
        EXPECT_EQ(t->Parametres->Data.nj_absence, 0);
        EXPECT_EQ(t->DetailCount(), c.details);
        for (const auto& l : t->Lignes)
            for (size_t col = 1; col <= 3; ++col)
                EXPECT_EQ(l->Montant[col], 0.0) << l->Code() << " column " << col;
    }
}

TEST_F(CalculTest, ShorteningBackPayFreesADetailAndKeepsAbsence)
{
    auto t = Calcul(TypePayeRappel);
    SetPeriode(*t, QDate(2007, 11, 15), 136);
    ASSERT_EQ(t->DetailCount(), 2);
    // Five days of absence in the first period.
    TTraitement_detail* d6 = t->FindDetail(6);
    TParametresData d = d6->ParametresDetail->Data;
    d.nj_absence = 5;
    d6->ParametresDetail->SetData(d);
    EXPECT_EQ(t->Parametres->Data.nj_absence, 5);

    SetPeriode(*t, QDate(2007, 11, 15), 30, t->Parametres->Data.nj_absence);
    ASSERT_EQ(t->DetailCount(), 1);
    EXPECT_EQ(t->GetDetail(0)->periode_bareme, 6);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj, 30);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj_absence, 5);
    EXPECT_EQ(t->Parametres->Data.nj_absence, 5);

    // Lengthening again creates the second period without absence.
    SetPeriode(*t, QDate(2007, 11, 15), 136, 5);
    ASSERT_EQ(t->DetailCount(), 2);
    EXPECT_EQ(t->FindDetail(6)->ParametresDetail->Data.nj_absence, 5);
    EXPECT_EQ(t->FindDetail(7)->ParametresDetail->Data.nj_absence, 0);
}

TEST_F(CalculTest, BonusCoversTheQuarter)
{
    mClock.Set(QDateTime(QDate(2025, 5, 15), QTime(9, 0)));
    auto t = Calcul(TypePayePrime);
    EXPECT_EQ(t->Parametres->Data.periode_du, QDate(2025, 4, 1));
    EXPECT_EQ(t->Parametres->Data.nj, 90);
    EXPECT_EQ(t->Parametres->Data.periode_au, QDate(2025, 6, 30));
    ASSERT_EQ(t->DetailCount(), 1);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj, 90);
}

TEST_F(CalculTest, ComparativeSheetComparesOneEchelonHigher)
{
    struct Case {
        int echelon;
        int other;
    };
    for (const Case& c : {Case{5, 6}, Case{11, 12}, Case{12, 12}}) {
        SCOPED_TRACE(c.echelon);
        mDb->Db().Execute(QStringLiteral("update bv_personne set situation_echelon=%1").arg(c.echelon));
        mDb->db_bv_personne.Refresh();
        auto t = Calcul(TypePayeCompare);
        EXPECT_EQ(t->GetSituation(1)->Data.echelon, c.echelon);
        EXPECT_EQ(t->GetSituation(2)->Data.echelon, c.other);
        // Column 3 is the difference of the two sides.
        const double diff = (c.other - c.echelon) * 900.0;
        EXPECT_DOUBLE_EQ(M(*t, 402, 1) - M(*t, 402, 2), -diff);
        EXPECT_DOUBLE_EQ(M(*t, 402, 3), -diff);
    }
}

TEST_F(CalculTest, OneComputationPerUpdateBracket)
{
    TraitementCompte t(100, TypePayeTraitement);
    ASSERT_TRUE(t.Found);

    const double netAvant = t.FindLigne(1)->Montant[1];
    t.calculs = 0;
    t.BeginUpdate();
    SetSituation(t, 1, [](TSituationData& d) { d.echelon = 6; });
    SetSituation(t, 1, [](TSituationData& d) { d.nea = 2; });
    SetPeriode(t, QDate(2025, 3, 1), 30, 3);
    EXPECT_EQ(t.calculs, 0);
    EXPECT_TRUE(t.Pending);
    EXPECT_EQ(t.FindLigne(1)->Montant[1], netAvant);
    t.EndUpdate();
    EXPECT_EQ(t.calculs, 1);
    EXPECT_FALSE(t.Pending);
    EXPECT_NE(t.FindLigne(1)->Montant[1], netAvant);
    EXPECT_DOUBLE_EQ(t.FindLigne(402)->Montant[1], 6 * 900.0);

    // Outside a bracket every change recomputes at once.
    t.calculs = 0;
    SetSituation(t, 1, [](TSituationData& d) { d.echelon = 7; });
    EXPECT_EQ(t.calculs, 1);
    EXPECT_DOUBLE_EQ(t.FindLigne(402)->Montant[1], 7 * 900.0);
}

TEST_F(CalculTest, SetModePrime)
{
    TraitementCompte t(100, TypePayeTraitement);
    t.calculs = 0;
    // 407-409 are off in the fixture: switching them on recomputes and returns 0.
    EXPECT_EQ(t.SetModePrime(1), 0);
    EXPECT_EQ(t.calculs, 1);
    for (int code : {407, 408, 409})
        EXPECT_EQ(Def(0, code)->status, 1);
    // Rate 30 % of (IEP + base) for each of the three.
    EXPECT_DOUBLE_EQ(t.FindLigne(407)->Montant[1], 6750.0);
    // Already set: nothing recomputed.
    EXPECT_EQ(t.SetModePrime(1), 1);
    EXPECT_EQ(t.calculs, 1);
    // Restoring the kept value.
    EXPECT_EQ(t.SetModePrime(0), 1);
    EXPECT_EQ(t.calculs, 2);
    EXPECT_EQ(t.FindLigne(407)->Montant[1], 0.0);

    // The definitions are shared: another calculation sees the mode.
    Def(0, 408)->status = 2;
    EXPECT_EQ(t.SetModePrime(0), 0);
    EXPECT_EQ(Def(0, 408)->status, 0);
}

TEST_F(CalculTest, ModifiedAndMarkSaved)
{
    auto t = Calcul(TypePayeTraitement);
    t->IsNew = false;
    EXPECT_FALSE(t->Modified());
    // A typed amount on a manual line.
    TTraitement_detail* d = t->GetDetail(0);
    d->FindLigne(799)->Montant[1] = 10;
    EXPECT_TRUE(d->Modified());
    EXPECT_TRUE(t->Modified());
    t->MarkSaved();
    EXPECT_FALSE(t->Modified());
    SetSituation(*t, 1, [](TSituationData& s) { s.nescol = 1; });
    EXPECT_TRUE(t->Modified());
    t->MarkSaved();
    SetPeriode(*t, QDate(2025, 2, 1), 30);
    EXPECT_TRUE(t->Modified());
}

TEST_F(CalculTest, NoPayScalePeriodGivesNoDetailAndZeroTotals)
{
    mDb->Db().Execute(QStringLiteral("delete from bv_periode_bareme"));
    mModel.reset();
    mModel = std::make_unique<TPayeInf>(*mDb);
    for (int type : {TypePayeTraitement, TypePayeRappel, TypePayePrime, TypePayeCompare}) {
        SCOPED_TRACE(type);
        auto t = Calcul(type);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->DetailCount(), 0);
        for (const auto& l : t->Lignes)
            for (size_t c = 1; c <= 3; ++c)
                EXPECT_EQ(l->Montant[c], 0.0);
    }
}

TEST_F(CalculTest, MonthlyRunTakesThePeriodOfItsFirstDay)
{
    auto t = Calcul(TypePayeTraitement);
    struct Case {
        QDate du;
        int periode;
        double base;
    };
    const Case cases[] = {{QDate(2007, 12, 1), 6, 7000}, {QDate(2007, 12, 15), 6, 7000},
                          {QDate(2008, 1, 1), 7, 18000}, {QDate(2005, 3, 1), 5, 6000},
                          {QDate(1980, 1, 1), 1, 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.du.toString().toStdString());
        SetPeriode(*t, c.du, 30);
        ASSERT_EQ(t->DetailCount(), 1);
        EXPECT_EQ(t->GetDetail(0)->periode_bareme, c.periode);
        EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data, t->Parametres->Data);
        EXPECT_DOUBLE_EQ(Total(*t, 401), c.base);
    }
}

TEST_F(CalculTest, TypedEndAfterAThirtyFirstKeepsTheDayThatCounts)
{
    // In 30-day months a 31st weighs no day: from 31/12/2007 to 01/01/2008 the one day that
    // counts is 01/01/2008, in period 7 (base 18000.00, so 600.00 a day; period 6 pays
    // 7000.00, 233.33 a day). The end typed stays where the day count alone would fall back
    // on the 31st.
    struct Case {
        const char* what;
        int type;
        QDate du, au;
        int nj;
        QDate fin;  // the run's end once normalised
        int periode;
        double base;
    };
    const Case cases[] = {
        {"back pay over new year", TypePayeRappel, QDate(2007, 12, 31), QDate(2008, 1, 1), 1,
         QDate(2008, 1, 1), 7, 600.00},
        {"bonus over new year", TypePayePrime, QDate(2007, 12, 31), QDate(2008, 1, 1), 1,
         QDate(2008, 1, 1), 7, 0.00},
        // The 31st alone: the one day of the run, in its own period.
        {"back pay on the 31st alone", TypePayeRappel, QDate(2007, 12, 31), QDate(2007, 12, 31), 1,
         QDate(2007, 12, 31), 6, 233.33},
        // Three days from the 30th: 30/12, 01/01 and 02/01.
        {"back pay from the 30th", TypePayeRappel, QDate(2007, 12, 30), QDate(2008, 1, 2), 3,
         QDate(2008, 1, 2), 6, 233.33 + 1200.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = Calcul(c.type);
        TParametresData d = t->Parametres->Data;
        d.periode_du = c.du;
        d.periode_au = c.au;
        d.nj = Days360(c.du, c.au);
        ASSERT_EQ(d.nj, c.nj);
        t->Parametres->SetData(d);
        EXPECT_EQ(t->Parametres->Data.nj, c.nj);
        EXPECT_EQ(t->Parametres->Data.periode_au, c.fin);
        ASSERT_GE(t->DetailCount(), 1);
        EXPECT_EQ(t->GetDetail(0)->periode_bareme, c.periode);
        if (c.type == TypePayeRappel) {
            EXPECT_DOUBLE_EQ(Total(*t, 401), c.base);
        } else {
            EXPECT_EQ(t->DetailCount(), 1);
            EXPECT_DOUBLE_EQ(M(*t, 407), Round2(35 / 100.0 * (4500 + 18000) / 30));  // one day of period 7
        }
    }
}
