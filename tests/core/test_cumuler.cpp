// The monthly salary with the bonus folded in, as the pay slips print it.
#include "core/UTraitementCumuler.h"
#include "test_ucalcul_fixture.h"

using fixture::CalculTest;

namespace
{

class CumulerTest : public CalculTest
{
  protected:
    /// The bonus of employee 100 computed on its own for the 30 days from `du`.
    std::unique_ptr<TTraitement> PrimeTrenteJours(const QDate& du)
    {
        auto p = Calcul(TypePayePrime);
        SetPeriode(*p, du, 30);
        return p;
    }

    static QList<int> Codes(const TLignes& lignes)
    {
        QList<int> codes;
        for (const auto& l : lignes)
            codes << l->Code();
        return codes;
    }

    void RefreshTables()
    {
        for (KeyedTable* t : mDb->DataSets())
            t->Refresh();
    }
};

TEST_F(CumulerTest, UnknownEmployeeGivesNoMergedComputation)
{
    EXPECT_EQ(CreateTraitementCumuler(999, false), nullptr);
    EXPECT_EQ(CreateTraitementCumuler(999, true), nullptr);
}

TEST_F(CumulerTest, WithoutBonusTheLinesAreTheSalarysOwn)
{
    auto c = CreateTraitementCumuler(100, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TraitementPrime, nullptr);
    const TTraitement_detail* mensuel = c->TraitementMensuel->GetDetail(0);
    ASSERT_NE(mensuel, nullptr);
    ASSERT_EQ(c->Lignes.size(), mensuel->Lignes.size());
    for (size_t j = 0; j < c->Lignes.size(); ++j) {
        SCOPED_TRACE(mensuel->Lignes[j]->Code());
        EXPECT_EQ(c->Lignes[j]->Rubrique, mensuel->Lignes[j]->Rubrique);
        EXPECT_EQ(c->Lignes[j]->Montant, mensuel->Lignes[j]->Montant);
        // Copies: the merged lines are not the salary's own records.
        EXPECT_NE(c->Lignes[j].get(), mensuel->Lignes[j].get());
    }
    EXPECT_GT(c->Montant(1), 0.0);
    EXPECT_DOUBLE_EQ(c->Montant(1), Total(*c->TraitementMensuel, 1));
    EXPECT_DOUBLE_EQ(c->Montant(2), Total(*c->TraitementMensuel, 2));
    EXPECT_EQ(c->FindLigne(707), nullptr); // a bonus-only code
}

TEST_F(CumulerTest, BonusLinesAreAddedCodeByCodeAndNewCodesGoLast)
{
    auto c = CreateTraitementCumuler(100, true);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->TraitementPrime, nullptr);
    const QDate du = c->TraitementMensuel->Parametres->Data.periode_du;
    EXPECT_EQ(du, QDate(2025, 3, 1));
    auto seul = PrimeTrenteJours(du);
    const TTraitement_detail* mensuel = c->TraitementMensuel->GetDetail(0);
    const TTraitement_detail* prime = seul->GetDetail(0);
    ASSERT_NE(mensuel, nullptr);
    ASSERT_NE(prime, nullptr);

    // The salary's order first, then the bonus codes the salary's set lacks (707).
    QList<int> attendu = Codes(mensuel->Lignes);
    for (const auto& l : prime->Lignes)
        if (!attendu.contains(l->Code()))
            attendu << l->Code();
    EXPECT_EQ(Codes(c->Lignes), attendu);
    EXPECT_EQ(attendu.last(), 707);

    struct Case {
        int code;
        bool inSalary;
    };
    // Net, gross, the sections, the bonus item under the salary's own 407, a shared item,
    // a salary-only item and a bonus-only one.
    const Case cases[] = {{1, true},   {2, true},   {4, true},   {5, true},   {7, true},
                          {407, true}, {401, true}, {601, true}, {707, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        const TLigneRubrique* m = mensuel->FindLigne(k.code);
        const TLigneRubrique* p = prime->FindLigne(k.code);
        const TLigneRubrique* fusion = c->FindLigne(k.code);
        ASSERT_NE(fusion, nullptr);
        EXPECT_EQ(m != nullptr, k.inSalary);
        // The merged line keeps the salary's definition when the salary has the code.
        EXPECT_EQ(fusion->Rubrique, m ? m->Rubrique : p->Rubrique);
        for (int col = 1; col <= 3; ++col)
            EXPECT_DOUBLE_EQ(fusion->Montant[size_t(col)],
                             (m ? m->Montant[size_t(col)] : 0.0) + (p ? p->Montant[size_t(col)] : 0.0));
    }
    // The bonus really contributes: its own net and item 407 are not zero.
    EXPECT_GT(prime->FindLigne(1)->Montant[1], 0.0);
    EXPECT_GT(prime->FindLigne(407)->Montant[1], 0.0);
    EXPECT_DOUBLE_EQ(c->Montant(1), Total(*c->TraitementMensuel, 1) + Total(*seul, 1));
}

TEST_F(CumulerTest, StoredQuarterWithAbsenceIsShownForThirtyDaysWithout)
{
    // The references are computed before anything is stored (a stored bonus is loaded by
    // every bonus calculation of the employee, absence days included).
    auto seul = PrimeTrenteJours(QDate(2025, 3, 1));
    auto trimestre = Calcul(TypePayePrime);
    SetPeriode(*trimestre, QDate(2025, 1, 1), 90);

    // A bonus stored for the whole quarter with 12 days of absence.
    mDb->Db().ExecuteScript(QStringLiteral(
        "insert into bv_personne_traitement values (100, 3, 90, 12, '01/01/2025', '30/03/2025', 0, 40, '');"
        "insert into bv_personne_traitement_detail values (100, 3, 11, 90, 12, '', '');"));
    RefreshTables();

    auto c = CreateTraitementCumuler(100, true);
    ASSERT_NE(c, nullptr);
    const TParametresData& run = c->TraitementPrime->Parametres->Data;
    EXPECT_EQ(run.periode_du, QDate(2025, 3, 1));
    EXPECT_EQ(run.nj, 30);
    EXPECT_EQ(run.nj_absence, 0);
    ASSERT_EQ(c->TraitementPrime->DetailCount(), 1);
    EXPECT_EQ(c->TraitementPrime->GetDetail(0)->ParametresDetail->Data.nj_absence, 0);

    const double mois = Total(*seul, 407);
    EXPECT_GT(mois, 0.0);
    EXPECT_DOUBLE_EQ(c->TraitementPrime->FindLigne(407)->Montant[1], mois);
    EXPECT_DOUBLE_EQ(Total(*trimestre, 407), 3 * mois);
}

TEST_F(CumulerTest, BonusOverAPeriodChangeMergesEverySegment)
{
    // A salary from 16/12/2023: its month of bonus runs to 15/01/2024, 15 days on the grid
    // of 2023 (period 9: base 14625, IEP 3645 at echelon 5) and 15 on that of 2024 (period
    // 10: base 18000, IEP 4500). Mark 40, capped at the grade's 35:
    //   407: 35 % x 18270 x 15/30 = 3197.25 and 35 % x 22500 x 15/30 = 3937.50
    //   701: 9 % of each: 287.75 and 354.38 (354.375, half to even)
    //   707: 10 % of (407 - 701): 290.95 and 358.31
    //   net: 2618.55 + 3224.81
    struct Case {
        const char* what;
        const char* stored;  // the stored bonus, if any
    };
    const Case cases[] = {
        {"no stored bonus", ""},
        // A stored quarter with 12 days of absence in period 10: shown without absence.
        {"stored quarter with absence",
         "insert into bv_personne_traitement values (100, 3, 90, 12, '01/01/2024', '30/03/2024', 0, 40, '');"
         "insert into bv_personne_traitement_detail values (100, 3, 10, 90, 12, '', '');"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mDb->Db().ExecuteScript(QStringLiteral(
            "delete from bv_personne_traitement; delete from bv_personne_traitement_detail;"
            "insert into bv_personne_traitement values (100, 0, 30, 0, '16/12/2023', '15/01/2024', 0, 40, '');") +
                                QString::fromUtf8(c.stored));
        RefreshTables();

        auto m = CreateTraitementCumuler(100, true);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->TraitementMensuel->GetDetail(0)->periode_bareme, 9);
        ASSERT_EQ(m->TraitementPrime->DetailCount(), 2);
        const TTraitement& mensuel = *m->TraitementMensuel;
        EXPECT_DOUBLE_EQ(m->Montant(407), Total(mensuel, 407) + 3197.25 + 3937.50);
        EXPECT_DOUBLE_EQ(m->Montant(701), Total(mensuel, 701) + 287.75 + 354.38);
        EXPECT_DOUBLE_EQ(m->Montant(707), 290.95 + 358.31);
        EXPECT_DOUBLE_EQ(m->Montant(1), Total(mensuel, 1) + 2618.55 + 3224.81);
        EXPECT_EQ(m->TraitementPrime->Parametres->Data.nj_absence, 0);
    }
}

TEST_F(CumulerTest, ATypedBonusStoredBeforeAPayScalePeriodWasAddedStaysOnTheSlip)
{
    // May 2025: the bonus of the second quarter, stored in manual mode with 20000.00 typed on
    // 407 when period 11 ran on; then period 12 is added from 01/03/2025. The slip of May
    // shows the typed bonus on the new period's grid, and builds without any box.
    mClock.Set(QDateTime(QDate(2025, 5, 15), QTime(9, 0)));
    {
        auto p = Calcul(TypePayePrime);
        TParametresData d = p->Parametres->Data;
        d.automatic = 1;
        p->Parametres->SetData(d);
        ASSERT_EQ(p->DetailCount(), 1);
        p->GetDetail(0)->FindLigne(407)->Montant[1] = 20000.00;
        p->Calculer();
        mPrompter.prompter.Answer(MsgAnswer::Yes);
        ASSERT_TRUE(p->Enregistrer());
    }
    mDb->Db().ExecuteScript(QStringLiteral(
        "update bv_periode_bareme set dfin='28/02/2025' where periode_bareme=11;"
        "insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values (12, '01/03/2025', '31/12/9999');"));
    mModel.reset();
    mModel = std::make_unique<TPayeInf>(*mDb);
    mPrompter.prompter.entries.clear();

    auto m = CreateTraitementCumuler(100, true);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->TraitementPrime->DetailCount(), 1);
    EXPECT_EQ(m->TraitementPrime->GetDetail(0)->periode_bareme, 12);
    const TTraitement& mensuel = *m->TraitementMensuel;
    // 701: 9 % of 20000; 707: 10 % of 20000 - 1800.
    EXPECT_DOUBLE_EQ(m->Montant(407), Total(mensuel, 407) + 20000.00);
    EXPECT_DOUBLE_EQ(m->Montant(1), Total(mensuel, 1) + 20000.00 - 1800.00 - 1820.00);
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

} // namespace
