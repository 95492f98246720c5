// The shipped template database must pay every one of its grades: each grade finds its
// grid row in the period of the pay month, and the monthly salary adds up.
#include "test_udb_fixture.h"

#include "core/UPayeType.h"
#include "core/ucalcul.h"
#include "common/BVLibFormat.h"

namespace {

double Amount(const TTraitement& t, int code)
{
    const TLigneRubrique* l = t.FindLigne(code);
    return l ? l->Montant[1] : -1.0;
}

class TemplateSalaries : public TemplateDbTest {
protected:
    /// A single employee of that grade and echelon, replacing any of that matricule.
    void AddEmployee(int matricule, int grade, int echelon)
    {
        Exec(QStringLiteral("delete from bv_personne where matricule=%1").arg(matricule));
        Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, sexe, Etat, SITUATION_SF, "
                            "SITUATION_NEA, SITUATION_ICAF, SITUATION_TAUXMUNA, SITUATION_GRADE_ORIGINE, "
                            "SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, SITUATION_ECHELON) "
                            "values (%1, 'GRADE %2', 1, 0, 0, 0, 1, 1, %2, %2, %2, %3)")
                 .arg(matricule)
                 .arg(grade)
                 .arg(echelon));
        if (mDb.db_bv_personne.IsOpen())
            mDb.db_bv_personne.Refresh();
        else
            mDb.db_bv_personne.Open();
    }
};

TEST_F(TemplateSalaries, EverySampleGradeIsPaidAtEchelonOne)
{
    // Pay months in the 2007 grid's period, after the +50 points, and in the latest period.
    for (const QDate month : {QDate(2015, 3, 1), QDate(2022, 6, 1), QDate(2024, 6, 1), QDate(2025, 6, 1)}) {
        mClock.Set(QDateTime(month.addDays(14), QTime(9, 0)));
        TPayeInf model(mDb);
        ASSERT_GT(model.Grades->Count(), 0);
        ASSERT_EQ(model.Periodes->Count(), 11);
        int matricule = 0;
        for (int i = 0; i < model.Grades->Count(); ++i) {
            const TGradeinfo* g = model.Grades->GetItem(i);
            ++matricule;
            AddEmployee(matricule, g->code_grade, 1);
            SCOPED_TRACE(QStringLiteral("%1 grade %2 %3").arg(month.toString("MM/yyyy")).arg(g->code_grade)
                             .arg(g->libelle_fr).toStdString());
            auto t = CreateTraitement(matricule, TypePayeTraitement);
            ASSERT_TRUE(t);
            ASSERT_EQ(t->DetailCount(), 1);
            const TTraitement_detail* d = t->GetDetail(0);
            EXPECT_GT(d->TB_A[1], 0.0) << "no grid row for the present grade";
            EXPECT_GT(d->IEP_O[1], 0.0) << "no echelon amount";
            EXPECT_DOUBLE_EQ(Amount(*t, 401), d->TB_A[1]);
            const double gross = Amount(*t, 4) + Amount(*t, 5) + Amount(*t, 6);
            EXPECT_NEAR(Amount(*t, 2), gross, 0.001);
            EXPECT_NEAR(Amount(*t, 1), Amount(*t, 2) - Amount(*t, 7), 0.001);
            EXPECT_GT(Amount(*t, 1), 0.0);
            // Social security is 9 % of the base, to the centime: the rate over 100 times the
            // base, so that an exact half centime (9 % of 16722.50) rounds to even.
            EXPECT_DOUBLE_EQ(Amount(*t, 701), Round2(9.0 / 100.0 * Amount(*t, 3)));
        }
    }
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
}


TEST_F(TemplateSalaries, BonusIsPaidOnceAtTheGradesMark)
{
    // A bonus quarter of the latest period: 90 days at the mark of 40 % of base plus IEP.
    mClock.Set(QDateTime(QDate(2025, 5, 15), QTime(9, 0)));
    TPayeInf model(mDb);
    for (int i = 0; i < model.Grades->Count(); ++i) {
        const TGradeinfo* g = model.Grades->GetItem(i);
        const int matricule = 5000 + i;
        AddEmployee(matricule, g->code_grade, 3);
        SCOPED_TRACE(QStringLiteral("grade %1").arg(g->code_grade).toStdString());

        auto prime = CreateTraitement(matricule, TypePayePrime);
        ASSERT_TRUE(prime);
        ASSERT_EQ(prime->DetailCount(), 1);
        const TTraitement_detail* d = prime->GetDetail(0);
        const double base = d->TB_A[1] + d->IEP_O[1];
        const double pri = Round2(40.0 / 100.0 * base * 3);
        EXPECT_EQ(prime->Parametres->Data.note, 40.0);
        EXPECT_DOUBLE_EQ(Amount(*prime, 407), pri);
        EXPECT_EQ(Amount(*prime, 408), 0.0);  // no grade listed: a bonus is paid once
        EXPECT_EQ(Amount(*prime, 409), 0.0);
        EXPECT_DOUBLE_EQ(Amount(*prime, 4), pri);
        const double ss = Round2(pri * 9.0 / 100.0);
        const double impot = Round2((pri - ss) * 10.0 / 100.0);
        EXPECT_DOUBLE_EQ(Amount(*prime, 701), ss);
        EXPECT_DOUBLE_EQ(Amount(*prime, 707), impot);
        EXPECT_DOUBLE_EQ(Amount(*prime, 1), Round2(pri - Round2(ss + impot)));

        // Folded into the month, the bonus is paid for 30 days at the grade's mark.
        auto mois = CreateTraitement(matricule, TypePayeTraitement);
        ASSERT_TRUE(mois);
        EXPECT_EQ(Amount(*mois, 407), 0.0);
        const int avant = mois->SetModePrime(1);
        EXPECT_DOUBLE_EQ(Amount(*mois, 407), Round2(40.0 / 100.0 * base));
        EXPECT_EQ(Amount(*mois, 408), 0.0);
        EXPECT_EQ(Amount(*mois, 409), 0.0);
        mois->SetModePrime(avant);
        EXPECT_EQ(Amount(*mois, 407), 0.0);
    }
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
}

}  // namespace
