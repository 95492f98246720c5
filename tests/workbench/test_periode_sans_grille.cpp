// The back-pay and bonus screens tell, once per screen, that their run touches a pay-scale
// period without a grid of its own, and which grid prices it.
#include "test_prime_fixture.h"
#include "test_rappel_fixture.h"

#include "workbench/UFPoste_Rappel.h"
#include "workbench/UFPoste_prime.h"

#include <QPushButton>

namespace
{

// A reform entered through an update file: period 12 from 01/11/2026, without a grid.
const QString kPeriode12 = QStringLiteral(
    "insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values (12, '01/11/2026', '31/12/9999')");
const QString kAvis = QStringLiteral("La période de barème 12 (à partir du 01/11/2026) n'a pas de grille propre : "
                                     "elle est payée sur la grille de la période 11.");

/// The warnings titled "Barème" shown so far.
QStringList Avis(const RecordingPrompter& prompter)
{
    QStringList out;
    for (const auto& e : prompter.entries)
        if (e.title == QStringLiteral("Barème") && e.icon == MsgIcon::Warning)
            out << e.text;
    return out;
}

class RappelSansGrille : public EcranDeuxSituations
{
};

class PrimeSansGrille : public PayrollScreenTest
{
  protected:
    void SetUp() override
    {
        // The bonus of a day in December 2026 covers October to December.
        mClock.Set(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
        PayrollScreenTest::SetUp();
    }
};

} // namespace

TEST_F(RappelSansGrille, ABackPayOverTheReformIsToldOnce)
{
    Exec(kPeriode12);
    ChargeModele();
    auto f = Ouvre<TFPoste_Rappel>(21);
    ASSERT_TRUE(f->Traitement());
    EXPECT_TRUE(Avis(mPrompts.prompter).isEmpty());  // June 2024: period 10 has its grid

    const auto periode = [&](const char* du, const char* au) {
        f->EPeriode_du->setText(QString::fromLatin1(du));
        f->EPeriode_au->setText(QString::fromLatin1(au));
        EXPECT_TRUE(f->Rafraichir());
    };
    periode("01/10/2026", "31/12/2026");
    ASSERT_EQ(f->Traitement()->DetailCount(), 2);
    EXPECT_EQ(Avis(mPrompts.prompter), QStringList{kAvis});
    // Another run over it, and a detail shown, say nothing more.
    periode("01/12/2026", "31/01/2027");
    Choisit(f->CBPeriode, 1);
    EXPECT_EQ(Avis(mPrompts.prompter).size(), 1);

    // A screen opened again tells it again.
    f.reset();
    mPrompts.prompter.entries.clear();
    auto g = Ouvre<TFPoste_Rappel>(21);
    g->EPeriode_du->setText(QStringLiteral("01/11/2026"));
    g->EPeriode_au->setText(QStringLiteral("30/11/2026"));
    EXPECT_TRUE(g->Rafraichir());
    EXPECT_EQ(Avis(mPrompts.prompter), QStringList{kAvis});
}

TEST_F(PrimeSansGrille, ABonusOverTheReformIsToldOnce)
{
    Exec(kPeriode12);
    ChargeModele();
    auto f = PayScreenTest::Ouvre<TFPoste_prime>(12);
    ASSERT_TRUE(f->Traitement());
    ASSERT_EQ(f->Traitement()->DetailCount(), 2);  // October in period 11, November and December in 12
    EXPECT_EQ(Avis(mPrompts.prompter), QStringList{kAvis});
    f->EPeriode_du->setText(QStringLiteral("01/11/2026"));
    f->EPeriode_au->setText(QStringLiteral("31/01/2027"));
    f->Button5->click();
    EXPECT_EQ(f->Traitement()->Parametres->Data.periode_du, QDate(2026, 11, 1));
    EXPECT_EQ(Avis(mPrompts.prompter).size(), 1);
}

TEST_F(PrimeSansGrille, NothingIsToldWhenEveryPeriodHasItsGrid)
{
    auto f = PayScreenTest::Ouvre<TFPoste_prime>(12);
    ASSERT_TRUE(f->Traitement());
    EXPECT_TRUE(Avis(mPrompts.prompter).isEmpty()) << mPrompts.prompter.Texts().join('\n').toStdString();
}
