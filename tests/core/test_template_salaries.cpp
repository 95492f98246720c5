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

class TemplateSalaries : public TemplateDbTest {};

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
            Exec(QStringLiteral("delete from bv_personne where matricule=%1").arg(matricule));
            Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, sexe, Etat, SITUATION_SF, "
                                "SITUATION_NEA, SITUATION_ICAF, SITUATION_TAUXMUNA, SITUATION_GRADE_ORIGINE, "
                                "SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, SITUATION_ECHELON) "
                                "values (%1, 'GRADE %2', 1, 0, 0, 0, 1, 1, %2, %2, %2, 1)")
                     .arg(matricule)
                     .arg(g->code_grade));
            if (mDb.db_bv_personne.IsOpen())
                mDb.db_bv_personne.Refresh();
            else
                mDb.db_bv_personne.Open();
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
            // Social security is 9 % of the base, to the centime.
            EXPECT_DOUBLE_EQ(Amount(*t, 701), Round2(Amount(*t, 3) * 9.0 / 100.0));
        }
    }
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
}

}  // namespace
