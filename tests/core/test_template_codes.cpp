// The template's pay items under their codes: every code means one allowance, the same one
// on every document, and the amounts a template employee is paid do not depend on where an
// item is numbered.
#include "test_udb_fixture.h"

#include "common/BVLibDates.h"
#include "common/BVLibFormat.h"
#include "core/UPayeType.h"
#include "core/UPayeTypeRubriques.h"
#include "core/URetraite.h"
#include "core/ucalcul.h"

#include <algorithm>

namespace {

class TemplateCodes : public TemplateDbTest {
protected:
    void SetUp() override
    {
        TemplateDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // A secondary-school teacher of category 11, married with three children (one of
        // them ten or older, two at school), at echelon 5.
        Exec(QStringLiteral(
            "insert into bv_personne (MATRICULE, nom_fr, sexe, Etat, SITUATION_SF, SITUATION_CT, "
            "SITUATION_NEA, SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, SITUATION_TAUXMUNA, "
            "SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, SITUATION_ECHELON) "
            "values (700, 'ENSEIGNANT', 1, 0, 1, 0, 3, 1, 2, 0, 1, 1201, 1201, 1201, 5)"));
        for (KeyedTable* t : mDb.DataSets())
            t->Open();
        mModel = std::make_unique<TPayeInf>(mDb);
    }
    void TearDown() override
    {
        mModel.reset();
        TemplateDbTest::TearDown();
    }

    static double Total(const TTraitement& t, int code, int column = 1)
    {
        const TLigneRubrique* l = t.FindLigne(code);
        return l ? l->Montant[size_t(column)] : 0.0;
    }

    /// The non-zero amounts of the items 401-599 in one column, in ascending order: what
    /// the employee is paid, whatever the codes the items carry.
    static std::vector<double> ItemAmounts(const TTraitement& t, int column = 1)
    {
        std::vector<double> out;
        for (const auto& l : t.Lignes) {
            const int code = l->Code();
            if (((code >= 401 && code <= 499) || (code >= 501 && code <= 599)) && l->Montant[size_t(column)] != 0.0)
                out.push_back(Round2(l->Montant[size_t(column)]));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static void SetRun(TTraitement& t, const QDate& du, const QDate& au)
    {
        TParametresData d = t.Parametres->Data;
        d.periode_du = du;
        d.periode_au = au;
        d.nj = Days360(du, au);
        d.nj_absence = 0;
        t.Parametres->SetData(d);
    }

    std::unique_ptr<TPayeInf> mModel;
};

// A template employee's month, back pay, bonus and pension statement, figures worked out
// and checked by hand on the template as first shipped: the numbering of the items moves
// nothing.
TEST_F(TemplateCodes, AnEmployeesPayIsTheSameWhereverItsItemsAreNumbered)
{
    // June 2024, period 10: base 698 x 45, IEP of echelon 5, the pedagogical allowance at
    // 15 %, documentation 2 000, school support at 10 %, the flat 1 500 of category 11.
    auto mois = CreateTraitement(700, TypePayeTraitement);
    ASSERT_TRUE(mois);
    EXPECT_EQ(ItemAmounts(*mois), (std::vector<double>{1500.00, 2000.00, 3141.00, 4711.50, 7875.00, 31410.00}));
    EXPECT_DOUBLE_EQ(Total(*mois, 5), 11352.50);
    EXPECT_DOUBLE_EQ(Total(*mois, 3), 48637.50);
    EXPECT_DOUBLE_EQ(Total(*mois, 706), 4250.20);
    EXPECT_DOUBLE_EQ(Total(*mois, 1), 45023.54);

    // Back pay over 2023 and the first half of 2024 for a promotion to category 12 and
    // echelon 6 (the documentation of both grades is 2 000: no difference).
    auto rappel = CreateTraitement(700, TypePayeRappel);
    ASSERT_TRUE(rappel);
    TSituationData n = rappel->GetSituation(1)->Data;
    n.grade_actuel = n.grade_fonction = n.grade_origine = 1202;
    n.echelon = 6;
    rappel->GetSituation(1)->SetData(n);
    SetRun(*rappel, QDate(2023, 1, 1), QDate(2024, 6, 30));
    ASSERT_EQ(rappel->DetailCount(), 2);
    EXPECT_EQ(ItemAmounts(*rappel, 3), (std::vector<double>{3159.00, 4738.50, 31590.00, 35640.00}));
    EXPECT_EQ(ItemAmounts(*rappel, 1),
              (std::vector<double>{27000.00, 36000.00, 55647.00, 83470.50, 167130.00, 556470.00}));
    EXPECT_NEAR(Total(*rappel, 3, 3), 75127.50, 0.001);
    EXPECT_DOUBLE_EQ(Total(*rappel, 1, 1), 819742.95);
    EXPECT_DOUBLE_EQ(Total(*rappel, 1, 2), 770423.40);
    EXPECT_NEAR(Total(*rappel, 1, 3), 49319.55, 0.001);  // column 3 is not rounded

    // The bonus of the second quarter of 2024 at the mark of 40.
    auto prime = CreateTraitement(700, TypePayePrime);
    ASSERT_TRUE(prime);
    EXPECT_DOUBLE_EQ(Total(*prime, 407), 47142.00);
    EXPECT_DOUBLE_EQ(Total(*prime, 1), 38609.30);

    // The pension statement of the last 60 months, July 2019 to June 2024.
    TRetraite r(700);
    r.Defaut();
    EXPECT_EQ(r.TotalMois(), 60);
    EXPECT_DOUBLE_EQ(r.TotalSoumis(), 2324340.00);
    EXPECT_EQ(r.TexteMoyenne(), QStringLiteral("38 739.00"));
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
}

// The qualification item, off in the template, computes with the qualification rule at
// its code: nil before 2004, an amount in the former periods, a rate of the base after.
TEST_F(TemplateCodes, QualificationTakesTheQualificationRule)
{
    const TRubrique_Def* q = mModel->Rubriques[0]->FindByCode(513);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->abrev_fr, QStringLiteral("IQUAF"));
    Exec(QStringLiteral("update bv_rubriques set status=1, valeur=25 where code_rub=513"));
    mModel = std::make_unique<TPayeInf>(mDb);
    auto mois = CreateTraitement(700, TypePayeTraitement);
    ASSERT_TRUE(mois);
    EXPECT_DOUBLE_EQ(Total(*mois, 513), Round2(25.0 / 100.0 * 31410.00));
    SetRun(*mois, QDate(2003, 12, 1), QDate(2003, 12, 31));
    EXPECT_DOUBLE_EQ(Total(*mois, 513), 0.0);
    SetRun(*mois, QDate(2005, 3, 1), QDate(2005, 3, 31));
    EXPECT_DOUBLE_EQ(Total(*mois, 513), 25.0);
}

}  // namespace
