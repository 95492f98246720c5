// The interval of the back-pay screen, the bonus screen and the comparative sheet, typed key
// by key into the real date fields: nothing is computed while a date is typed (a date on its
// way, "2/01/2025" towards "28/01/2025", would cut the absences), the interval is applied
// when the field is left, on Enter or on "Refresh", and an absence that the chosen interval
// really cuts is told.
#include "test_rappel_fixture.h"

#include "workbench/UFPoste_Rappel.h"
#include "workbench/UFPoste_compare_trait.h"
#include "workbench/UFPoste_prime.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <ostream>

namespace {

enum class Ecran { Rappel, Prime, Compare };
enum class Sortie { Tab, Entree, Refresh };

class DatesTapees : public EcranDeuxSituations {
protected:
    std::unique_ptr<TPayScreenBase> Ouvre(Ecran ecran)
    {
        switch (ecran) {
        case Ecran::Rappel: return PayScreenTest::Ouvre<TFPoste_Rappel>(21);
        case Ecran::Prime: return PayScreenTest::Ouvre<TFPoste_prime>(21);
        case Ecran::Compare: return PayScreenTest::Ouvre<TFPoste_compare_trait>(21);
        }
        return nullptr;
    }

    /// Both dates typed, then "Refresh".
    static void Intervalle(TPayScreenBase& f, const QString& du, const QString& au)
    {
        f.EPeriode_du->setText(du);
        f.EPeriode_au->setText(au);
        f.Button5->click();
    }

    /// What the money depends on: the interval, the absence of each period, the net shown.
    struct Etat {
        QDate du, au;
        int nj = 0;
        std::vector<std::pair<int, int>> absences;
        QString net;
        bool operator==(const Etat&) const = default;
        friend void PrintTo(const Etat& e, std::ostream* os)
        {
            *os << e.du.toString("dd/MM/yyyy").toStdString() << "-" << e.au.toString("dd/MM/yyyy").toStdString()
                << " " << e.nj << " days, net " << e.net.toStdString() << ", absences";
            for (const auto& [periode, jours] : e.absences)
                *os << " " << periode << ":" << jours;
        }
    };
    static Etat Lit(const TPayScreenBase& f)
    {
        const TTraitementEx* t = f.Traitement();
        Etat e{t->Parametres->Data.periode_du, t->Parametres->Data.periode_au, t->Parametres->Data.nj, {},
               f.LNet->text()};
        for (int i = 0; i < t->DetailCount(); ++i)
            e.absences.push_back({t->GetDetail(i)->periode_bareme, t->GetDetail(i)->ParametresDetail->Data.nj_absence});
        return e;
    }
};

} // namespace

TEST_F(DatesTapees, ADateTypedKeyByKeyIsAppliedWhenLeftAndNeverCutsTheAbsenceOnItsWay)
{
    struct Cas {
        const char* quoi;
        Ecran ecran;
        const char* du;
        const char* au;
        const char* auAffiche;  // the end in force, as the field shows it (30-day months)
        int absence;            // typed in the last period of the interval
        int debut;          // the characters of the end date selected before typing
        int longueur;
        const char* touches;  // typed key by key over the selection
        Sortie sortie;
        QDate auFinal;
        int joursFinal;     // days of the last period after leaving
        int absenceFinale;  // its absence after leaving
        int retires;        // days of absence the operator is told were taken; 0: no message
    };
    const Cas cas[] = {
        // "2/01/2025" reads as a date: period 11 would hold 2 days and lose 10 of its 12.
        {"back pay, 30 -> 28, Tab", Ecran::Rappel, "16/12/2024", "31/01/2025", "30/01/2025", 12, 0, 2, "28", Sortie::Tab,
         QDate(2025, 1, 28), 28, 12, 0},
        {"back pay, 30 -> 25, Enter", Ecran::Rappel, "16/12/2024", "31/01/2025", "30/01/2025", 12, 0, 2, "25", Sortie::Entree,
         QDate(2025, 1, 25), 25, 12, 0},
        {"back pay, month 01 -> 03, Refresh", Ecran::Rappel, "16/12/2024", "31/01/2025", "30/01/2025", 12, 3, 2, "03",
         Sortie::Refresh, QDate(2025, 3, 30), 90, 12, 0},
        // Chosen: 2 days left to period 11, so 10 of its 12 days of absence go, and it is told.
        {"back pay, 30 -> 02, a real cut", Ecran::Rappel, "16/12/2024", "31/01/2025", "30/01/2025", 12, 0, 2, "02", Sortie::Tab,
         QDate(2025, 1, 2), 2, 2, 10},
        // "2/02/2025" would leave 32 days to the 40 of absence of period 11.
        {"bonus, 28 -> 25, Tab", Ecran::Prime, "01/12/2024", "28/02/2025", "28/02/2025", 40, 0, 2, "25", Sortie::Tab,
         QDate(2025, 2, 25), 55, 40, 0},
        {"bonus, 28 -> 20, Enter", Ecran::Prime, "01/12/2024", "28/02/2025", "28/02/2025", 40, 0, 2, "20", Sortie::Entree,
         QDate(2025, 2, 20), 50, 40, 0},
        {"bonus, 28 -> 05, a real cut", Ecran::Prime, "01/12/2024", "28/02/2025", "28/02/2025", 40, 0, 2, "05", Sortie::Refresh,
         QDate(2025, 2, 5), 35, 35, 5},
        {"comparative sheet, 31 -> 28, Tab", Ecran::Compare, "01/01/2025", "31/01/2025", "31/01/2025", 12, 0, 2, "28",
         Sortie::Tab, QDate(2025, 1, 28), 28, 12, 0},
        {"comparative sheet, 31 -> 03, a real cut", Ecran::Compare, "01/01/2025", "31/01/2025", "31/01/2025", 12, 0, 2, "03",
         Sortie::Entree, QDate(2025, 1, 3), 3, 3, 9},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        mPrompts.prompter.entries.clear();
        auto f = Ouvre(c.ecran);
        ASSERT_TRUE(f && f->Traitement());
        TTraitementEx* t = f->Traitement();
        Intervalle(*f, QString::fromLatin1(c.du), QString::fromLatin1(c.au));
        ASSERT_EQ(f->EPeriode_au->text(), QString::fromLatin1(c.auAffiche));
        // The absence, and on the back pay an amount typed, in the interval's last period.
        Choisit(f->CBPeriode, f->CBPeriode->count() - 1);
        Tape(f->ENJ_Absence, QString::number(c.absence));
        if (c.ecran == Ecran::Rappel) {
            ASSERT_TRUE(SaisitMontant(*f, kSaisie, "1500"));
        }
        const TTraitement_detail* dernier = t->GetDetail(t->DetailCount() - 1);
        EXPECT_EQ(dernier->ParametresDetail->Data.nj_absence, c.absence);
        const int periode = dernier->periode_bareme;
        ASSERT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();

        // Into the end date, as the operator does: its field takes the focus (the screen
        // then shows the totals of the periods), the selection is made with the keys.
        const bool active = ShowActive(f.get());
        f->EPeriode_au->setFocus(Qt::TabFocusReason);
        if (!active || !f->EPeriode_au->hasFocus())
            Choisit(f->CBPeriode, 0);
        const Etat avant = Lit(*f);
        QTest::keyClick(f->EPeriode_au, Qt::Key_Home);
        for (int i = 0; i < c.debut; ++i)
            QTest::keyClick(f->EPeriode_au, Qt::Key_Right);
        for (int i = 0; i < c.longueur; ++i)
            QTest::keyClick(f->EPeriode_au, Qt::Key_Right, Qt::ShiftModifier);
        for (const char touche : std::string(c.touches)) {
            QTest::keyClick(f->EPeriode_au, touche);
            SCOPED_TRACE(f->EPeriode_au->text().toStdString());
            EXPECT_EQ(Lit(*f), avant);  // nothing computed while typing
            EXPECT_TRUE(mPrompts.prompter.entries.empty());
        }

        // Left: the interval typed counts, and only it.
        switch (c.sortie) {
        case Sortie::Tab: QTest::keyClick(f->EPeriode_au, Qt::Key_Tab); break;
        case Sortie::Entree: QTest::keyClick(f->EPeriode_au, Qt::Key_Return); break;
        case Sortie::Refresh: QTest::mouseClick(f->Button5, Qt::LeftButton); break;
        }
        if (!active && c.sortie != Sortie::Refresh)
            emit f->EPeriode_au->editingFinished();  // the focus-out the platform did not give
        EXPECT_FALSE(f->EPeriode_au->hasFocus());
        EXPECT_EQ(t->Parametres->Data.periode_au, c.auFinal);
        const TTraitement_detail* d = t->FindDetail(periode);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ParametresDetail->Data.nj, c.joursFinal);
        EXPECT_EQ(d->ParametresDetail->Data.nj_absence, c.absenceFinale);
        EXPECT_EQ(f->EPeriode_au->text(), c.auFinal.toString("dd/MM/yyyy"));
        if (c.ecran == Ecran::Rappel) {
            EXPECT_EQ(d->FindLigne(kSaisie)->Montant[1], 1500.0);
        }
        EXPECT_EQ(f->LNet->text(), FormatAmount(t->FindLigne(1)->Montant[3]));
        if (c.retires == 0) {
            EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
        } else {
            EXPECT_EQ(mPrompts.prompter.entries.size(), 1u);
            const QString texte = mPrompts.prompter.Texts().value(0);
            EXPECT_TRUE(texte.contains(QStringLiteral("période barème %1").arg(periode))) << texte.toStdString();
            EXPECT_TRUE(texte.contains(QStringLiteral("passe de %1 à %2 jour").arg(c.absence).arg(c.absenceFinale)))
                << texte.toStdString();
            EXPECT_TRUE(texte.contains(QStringLiteral("%1 jours d'absence sont retirés").arg(c.retires)))
                << texte.toStdString();
        }
        mPrompts.prompter.Answer(MsgAnswer::No);
        f->done(QDialog::Rejected);
    }
}

// Turning to another window halfway through a date applies nothing and says nothing; the
// date is taken when its field is left once the operator is back.
TEST_F(DatesTapees, ADateHalfTypedStaysAsItIsWhileTheOperatorTurnsToAnotherWindow)
{
    for (const Ecran ecran : {Ecran::Rappel, Ecran::Prime}) {
        SCOPED_TRACE(int(ecran));
        auto f = Ouvre(ecran);
        ASSERT_TRUE(f && f->Traitement());
        Intervalle(*f, "16/12/2024", "31/01/2025");
        mPrompts.prompter.entries.clear();
        ASSERT_TRUE(ShowActive(f.get()));
        f->EPeriode_au->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(f->EPeriode_au->hasFocus());
        const Etat avant = Lit(*f);  // (the date fields show the totals of the periods)
        f->EPeriode_au->selectAll();
        QTest::keyClicks(f->EPeriode_au, "2/01/2025");  // on its way to 28/01/2025

        QWidget autre;
        autre.resize(200, 100);
        ASSERT_TRUE(ShowActive(&autre));
        QApplication::processEvents();
        EXPECT_EQ(Lit(*f), avant);
        EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
        EXPECT_EQ(f->EPeriode_au->text(), "2/01/2025");

        autre.hide();
        ASSERT_TRUE(ShowActive(f.get()));
        f->EPeriode_au->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->EPeriode_au, Qt::Key_End);
        QTest::keyClick(f->EPeriode_au, Qt::Key_Home);
        QTest::keyClick(f->EPeriode_au, Qt::Key_Right);
        QTest::keyClick(f->EPeriode_au, '8');
        ASSERT_EQ(f->EPeriode_au->text(), "28/01/2025");
        QTest::keyClick(f->EPeriode_au, Qt::Key_Tab);
        EXPECT_EQ(f->Traitement()->Parametres->Data.periode_au, QDate(2025, 1, 28));
        EXPECT_EQ(Lit(*f).absences, avant.absences);
        EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
        mPrompts.prompter.Answer(MsgAnswer::No);
        f->done(QDialog::Rejected);
    }
}

TEST_F(DatesTapees, ATextThatIsNotADateIsToldWhenLeftAndTheIntervalInForceStays)
{
    for (const Ecran ecran : {Ecran::Rappel, Ecran::Prime}) {
        SCOPED_TRACE(int(ecran));
        auto f = Ouvre(ecran);
        ASSERT_TRUE(f && f->Traitement());
        Intervalle(*f, "16/12/2024", "31/01/2025");
        const Etat avant = Lit(*f);
        mPrompts.prompter.entries.clear();

        f->EPeriode_au->clear();
        QTest::keyClicks(f->EPeriode_au, "31/1");
        EXPECT_EQ(Lit(*f), avant);
        emit f->EPeriode_au->editingFinished();
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.Texts()[0].contains(QString::fromUtf8("« 31/1 » n'est pas une date")))
            << mPrompts.prompter.Texts()[0].toStdString();
        EXPECT_EQ(Lit(*f), avant);
        EXPECT_EQ(f->EPeriode_du->text(), "16/12/2024");
        EXPECT_EQ(f->EPeriode_au->text(), avant.au.toString("dd/MM/yyyy"));
        mPrompts.prompter.Answer(MsgAnswer::No);
        f->done(QDialog::Rejected);
    }
}

TEST_F(DatesTapees, BothDatesOfANewIntervalAreTypedBeforeItIsChecked)
{
    // A year later: the new start alone falls after the end in force. Going on to the end
    // date, that is not refused; the interval is applied once the end is typed and left.
    auto f = Ouvre(Ecran::Rappel);
    ASSERT_TRUE(f && f->Traitement());
    TTraitementEx* t = f->Traitement();
    Intervalle(*f, "16/12/2024", "31/01/2025");
    mPrompts.prompter.entries.clear();
    const bool active = ShowActive(f.get());
    f->EPeriode_du->setFocus(Qt::TabFocusReason);
    if (!active || !f->EPeriode_du->hasFocus())
        SKIP_UNLESS_UNDER_CI("the platform gives no keyboard focus");

    f->EPeriode_du->selectAll();
    QTest::keyClicks(f->EPeriode_du, "16/12/2025");
    QTest::keyClick(f->EPeriode_du, Qt::Key_Return);  // on to the end date
    EXPECT_TRUE(f->EPeriode_au->hasFocus());
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
    EXPECT_EQ(f->EPeriode_du->text(), "16/12/2025");
    EXPECT_EQ(t->Parametres->Data.periode_du, QDate(2024, 12, 16));
    f->EPeriode_au->selectAll();
    QTest::keyClicks(f->EPeriode_au, "31/01/2026");
    QTest::keyClick(f->EPeriode_au, Qt::Key_Return);
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
    EXPECT_EQ(t->Parametres->Data.periode_du, QDate(2025, 12, 16));
    EXPECT_EQ(t->Parametres->Data.periode_au, QDate(2026, 1, 30));  // 45 days in 30-day months
    EXPECT_EQ(t->Parametres->Data.nj, 45);

    // Left elsewhere while refused, it is told and both fields show the interval in force.
    f->EPeriode_du->setFocus(Qt::TabFocusReason);
    f->EPeriode_du->selectAll();
    QTest::keyClicks(f->EPeriode_du, "01/03/2026");
    f->EObs->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.Texts()[0].contains(QString::fromUtf8("avant son début le 01/03/2026")));
    EXPECT_EQ(f->EPeriode_du->text(), "16/12/2025");
    EXPECT_EQ(f->EPeriode_au->text(), "30/01/2026");
    // A picture of the screen, on request (VELMORA_SCREENSHOTS=<folder>).
    if (const QString dossier = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !dossier.isEmpty()) {
        EXPECT_TRUE(f->grab().save(QDir(dossier).filePath(QStringLiteral("velmora_rappel_intervalle_refuse.png"))));
    }
    mPrompts.prompter.Answer(MsgAnswer::No);
    f->done(QDialog::Rejected);
}

TEST_F(DatesTapees, AnIntervalStillBeingTypedIsTakenBeforeTheSave)
{
    auto f = Ouvre(Ecran::Rappel);
    ASSERT_TRUE(f && f->Traitement());
    Intervalle(*f, "16/12/2024", "31/01/2025");
    f->EPeriode_au->setText("28/01/2025");
    emit f->EPeriode_au->textEdited(f->EPeriode_au->text());
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->Enregistrer();
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=21 and periode_au='28/01/2025'"),
              2);
    f->done(QDialog::Rejected);
}
