// The bonus screen over a copy of the template database: the quarter of a new bonus and its
// pay-scale periods, the bonus period and absences, the mark and its cap per grade, save,
// reopening, deletion, the situation values kept, and the screen opened from the positions
// list.
#include "test_prime_fixture.h"

#include "common/BVLib.h"
#include "workbench/UFPoste_prime.h"
#include "workbench/ucalculex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace
{

class EcranPrime : public PayrollScreenTest
{
  protected:
    void SetUp() override
    {
        // The bonus of a day in May covers the second quarter.
        mClock.Set(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        PayrollScreenTest::SetUp();
    }

    /// The screen, shown, on the employee at the current row. The focus then leaves the
    /// mark, so that what is typed there is shown as the pay took it.
    std::unique_ptr<TFPoste_prime> Ouvre(int matricule, bool focusInitial = false)
    {
        auto f = PayScreenTest::Ouvre<TFPoste_prime>(matricule);
        if (!focusInitial)
            f->DBEdit1->setFocus();
        return f;
    }

    /// The column-1 amount of a bonus line over the whole period.
    static double Montant(const TFPoste_prime& f, int code)
    {
        const TLigneRubrique* l = f.Traitement() ? f.Traitement()->FindLigne(code) : nullptr;
        return l ? l->Montant[1] : -1.0;
    }

    static QStringList Periodes(const TFPoste_prime& f)
    {
        QStringList items;
        for (int i = 0; i < f.CBPeriode->count(); ++i)
            items << f.CBPeriode->itemText(i);
        return items;
    }

    static void Periode(TFPoste_prime& f, const QString& du, const QString& au)
    {
        f.EPeriode_du->setText(du);
        f.EPeriode_au->setText(au);
        f.Button5->click();
    }
};

} // namespace

TEST_F(EcranPrime, NewBonusCoversTheQuarterSplitByPayScalePeriods)
{
    auto f = Ouvre(11, true);
    ASSERT_TRUE(f->Traitement());
    TTraitementEx& t = *f->Traitement();
    EXPECT_TRUE(f->ENote->hasFocus());
    EXPECT_EQ(f->windowTitle(), "Calcul de la Prime de rendement");
    EXPECT_EQ(f->LTitre->text(), "Prime de rendement");
    EXPECT_EQ(t.TypePaye, TypePayePrime);
    EXPECT_EQ(t.Situation1->num_situation, 3);
    EXPECT_TRUE(t.IsNew);

    // 15 May: the quarter from 1 April, 90 days, in one pay-scale period.
    EXPECT_EQ(t.Parametres->Data.periode_du, QDate(2024, 4, 1));
    EXPECT_EQ(t.Parametres->Data.nj, 90);
    EXPECT_EQ(f->EPeriode_du->text(), "01/04/2024");
    EXPECT_EQ(f->EPeriode_au->text(), "30/06/2024");
    EXPECT_EQ(f->ENJ->text(), "90");
    EXPECT_EQ(f->ENJ_Net->text(), "90");
    EXPECT_TRUE(f->ENJ->isReadOnly());
    EXPECT_EQ(Periodes(*f), QStringList({QString::fromUtf8("Récapitulation des Périodes Barèmes"),
                                         QString::fromUtf8("Période barème du 01/04/2024 au 30/06/2024")}));
    EXPECT_EQ(f->CBPeriode->currentIndex(), 1);
    EXPECT_EQ(f->LBlocage->text(), f->CBPeriode->currentText());
    EXPECT_TRUE(f->LBlocage->isVisible());
    EXPECT_EQ(f->ENote->text(), "40.00");
    EXPECT_GT(Montant(*f, 407), 0.0);
    EXPECT_EQ(f->LNet->text(), FormatAmount(t.GetDetail(0)->FindLigne(1)->Montant[3]));
    EXPECT_NE(f->LNet->text(), "0.00");
    // The post is blocked for the monthly salary, not for the bonus: every line is there.
    const auto* modele = f->VST2->model();
    ASSERT_GT(modele->rowCount(), 0);
    for (int r = 0; r < modele->rowCount(); ++r)
        EXPECT_FALSE(f->VST2->isRowHidden(r, {}));
    EXPECT_TRUE(f->CBShow_Hiden->isChecked());
    EXPECT_FALSE(f->CBShow_Hiden->isEnabled());
    EXPECT_FALSE(f->CB_icaf->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(f->CB_Etat), static_cast<QWidget*>(f->ETauxmuna),
                       static_cast<QWidget*>(f->DBERIB_COMPTE), static_cast<QWidget*>(f->ETauxiepas)})
        EXPECT_FALSE(w->isVisible());

    // A quarter across the change of scale at the new year: one item per period.
    Periode(*f, "01/12/2024", "28/02/2025");
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
    EXPECT_EQ(t.Parametres->Data.periode_du, QDate(2024, 12, 1));
    EXPECT_EQ(t.Parametres->Data.nj, 90);
    EXPECT_EQ(Periodes(*f).mid(1),
              QStringList({QString::fromUtf8("Période barème du 01/12/2024 au 31/12/2024"),
                           QString::fromUtf8("Période barème du 01/01/2025 au 28/02/2025")}));
    ASSERT_EQ(t.DetailCount(), 2);
    EXPECT_EQ(t.GetDetail(0)->ParametresDetail->Data.nj, 30);
    EXPECT_EQ(t.GetDetail(1)->ParametresDetail->Data.nj, 60);

    // A period being typed is applied when its field is left, not before, even once it
    // reads as a date.
    f->EPeriode_au->setText("31/0");
    emit f->EPeriode_au->textEdited(f->EPeriode_au->text());
    EXPECT_EQ(t.Parametres->Data.nj, 90);
    f->EPeriode_au->setText("31/01/2025");
    emit f->EPeriode_au->textEdited(f->EPeriode_au->text());
    EXPECT_EQ(t.Parametres->Data.nj, 90);
    emit f->EPeriode_au->editingFinished();
    EXPECT_EQ(t.Parametres->Data.nj, 60);
    EXPECT_EQ(t.DetailCount(), 2);

    // Periods refused with their reason; nothing changes.
    struct Refus {
        const char* du;
        const char* au;
        const char* raison;
    };
    const Refus refus[] = {{"01/12/2024", "31/02/2025", "n'est pas une date"},
                           {"1/12", "31/01/2025", "n'est pas une date"},
                           {"01/02/2025", "31/01/2025", "avant son début"},
                           {"01/12/1990", "31/01/1991", "sort des périodes barèmes"}};
    for (const Refus& r : refus) {
        SCOPED_TRACE(r.du);
        mPrompts.prompter.entries.clear();
        f->EPeriode_du->setText(r.du);
        f->EPeriode_au->setText(r.au);
        EXPECT_FALSE(f->Rafraichir());
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.Texts()[0].contains(QString::fromUtf8(r.raison)))
            << mPrompts.prompter.Texts()[0].toStdString();
        EXPECT_EQ(t.Parametres->Data.periode_du, QDate(2024, 12, 1));
        EXPECT_EQ(t.Parametres->Data.nj, 60);
        // Both fields show the period in force again, not the refused one.
        EXPECT_EQ(f->EPeriode_du->text(), "01/12/2024");
        EXPECT_EQ(f->EPeriode_au->text(), t.Parametres->Data.periode_au.toString("dd/MM/yyyy"));
    }
}

TEST_F(EcranPrime, AbsencesAreTypedPerPeriodAndAddedUpOnTheTotals)
{
    auto f = Ouvre(12);
    ASSERT_TRUE(f->Traitement());
    TTraitementEx& t = *f->Traitement();
    Periode(*f, "01/12/2024", "28/02/2025");
    ASSERT_EQ(t.DetailCount(), 2);
    const double plein = Montant(*f, 407);

    // The second period: its own days, absences typed there.
    Choisit(f->CBPeriode, 2);
    EXPECT_EQ(t.DetailIndex, 1);
    EXPECT_FALSE(f->ENJ_Absence->isReadOnly());
    EXPECT_EQ(f->ENJ->text(), "60");
    EXPECT_EQ(f->LBlocage->text(), QString::fromUtf8("Période barème du 01/01/2025 au 28/02/2025"));
    // From 0 to the period's days: anything else is refused, naming the field, and the
    // absence in force stays.
    struct Absence {
        const char* texte;
        int prise;
        bool refusee;
    };
    for (const Absence a : {Absence{"6", 6, false}, Absence{"75", 6, true}, Absence{"-4", 6, true},
                            Absence{"x", 6, true}, Absence{"60", 60, false}, Absence{"12", 12, false}}) {
        SCOPED_TRACE(a.texte);
        mPrompts.prompter.entries.clear();
        Tape(f->ENJ_Absence, a.texte);
        ASSERT_EQ(mPrompts.prompter.entries.size(), a.refusee ? 1u : 0u);
        if (a.refusee) {
            EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith("Absence : "));
        }
        EXPECT_EQ(t.GetDetail(1)->ParametresDetail->Data.nj_absence, a.prise);
        EXPECT_EQ(f->ENJ_Net->text(), QString::number(60 - a.prise));
        EXPECT_EQ(t.Parametres->Data.nj_absence, a.prise); // the run adds up its periods
    }
    EXPECT_LT(Montant(*f, 407), plein);

    // The totals are read-only and show the whole period.
    Choisit(f->CBPeriode, 0);
    EXPECT_EQ(t.DetailIndex, -1);
    EXPECT_TRUE(f->ENJ_Absence->isReadOnly());
    EXPECT_EQ(f->ENJ->text(), "90");
    EXPECT_EQ(f->ENJ_Absence->text(), "12");
    EXPECT_EQ(f->ENJ_Net->text(), "78");
    auto* modele = qobject_cast<TLignesModel*>(f->VST2->model());
    ASSERT_TRUE(modele);
    for (int r = 0; r < modele->rowCount(); ++r)
        EXPECT_FALSE(t.LigneEditable(*modele->LigneAt(r)));

    // Entering a date field goes back to the totals, where the period is edited.
    Choisit(f->CBPeriode, 1);
    ASSERT_EQ(t.DetailIndex, 0);
    QFocusEvent entree(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f->EPeriode_au, &entree);
    EXPECT_EQ(t.DetailIndex, -1);
    EXPECT_EQ(f->CBPeriode->currentIndex(), 0);

    // A period that no longer reaches the period shown: the first one is shown instead.
    Choisit(f->CBPeriode, 2);
    Periode(*f, "01/10/2024", "31/12/2024");
    EXPECT_EQ(t.DetailCount(), 1);
    EXPECT_EQ(t.DetailIndex, 0);
    EXPECT_EQ(f->CBPeriode->currentIndex(), 1);
    EXPECT_GT(modele->rowCount(), 0);
}

TEST_F(EcranPrime, MarkIsCappedByTheGradeAndResetByAGradeChange)
{
    auto f = Ouvre(13);
    ASSERT_TRUE(f->Traitement());
    TTraitementEx& t = *f->Traitement();
    // The secondary-school teacher's grade allows 30 at most: the full mark is lowered.
    EXPECT_EQ(t.Parametres->Data.note, 30.0);
    EXPECT_EQ(f->ENote->text(), "30.00");
    const double a30 = Montant(*f, 407);
    ASSERT_GT(a30, 0.0);

    // A mark from 0 to 40 with at most two decimals; anything else is refused with its
    // reason and the mark in force stays.
    struct Note {
        const char* texte;
        double prise;
        bool refusee;
    };
    const Note notes[] = {{"20", 20.0, false},   {"35", 30.0, false},  {"-3", 30.0, true},
                          {"abc", 30.0, true},   {"0", 0.0, false},    {"12,5", 0.0, true},
                          {"12.5", 12.5, false}, {"12.555", 12.5, true}, {"41", 12.5, true}};
    for (const Note& n : notes) {
        SCOPED_TRACE(n.texte);
        mPrompts.prompter.entries.clear();
        Tape(f->ENote, n.texte);
        EXPECT_EQ(t.Parametres->Data.note, n.prise);
        // (the mark is typed in capitals)
        EXPECT_EQ(f->ENote->text(), n.refusee ? QString::fromUtf8(n.texte).toUpper() : FormatReal2(n.prise));
        EXPECT_EQ(mPrompts.prompter.entries.size(), n.refusee ? 1u : 0u);
        if (n.refusee && !mPrompts.prompter.entries.empty()) {
            EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith("Note : "))
                << mPrompts.prompter.entries[0].text.toStdString();
        }
        // The bonus follows the mark.
        EXPECT_NEAR(Montant(*f, 407), a30 * n.prise / 30.0, 0.011);
    }
    // A refused mark is never saved.
    mPrompts.prompter.entries.clear();
    f->BSave->click();
    EXPECT_EQ(Questions("Enregistrer"), 0);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=13"), 0);
    Tape(f->ENote, "12.5");

    // Another grade gives the full mark again, within that grade's cap of 40.
    Choisit(f->CB_grade_actuel, mModel->Grades->FindByCode(1101)->ordinal);
    EXPECT_EQ(t.Situation1->Data.grade_actuel, 1101);
    EXPECT_EQ(t.Parametres->Data.note, 40.0);
    EXPECT_EQ(f->ENote->text(), "40.00");
    // Back to the capped grade with the small button: lowered to 30 again.
    f->CB_grade_origine->setCurrentIndex(mModel->Grades->FindByCode(1301)->ordinal);
    f->BGradeOrigine->click();
    EXPECT_EQ(t.Situation1->Data.grade_actuel, 1301);
    EXPECT_EQ(f->ENote->text(), "30.00");

    // The full mark is stored (on a grade without a lower cap).
    f->BGradeOrigine->click();
    Choisit(f->CB_grade_actuel, mModel->Grades->FindByCode(1201)->ordinal);
    Tape(f->ENote, "40");
    EXPECT_EQ(t.Parametres->Data.note, 40.0);
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BSave->click();
    EXPECT_EQ(DoubleOf("select note from bv_personne_traitement where matricule=13 and num_situation=3"),
              40.0);
}

// A grade with a lower cap chosen on the screen lowers the mark while the bonus is computed:
// the totals count the bonus once, on the screen, in what is saved and on reopening.
TEST_F(EcranPrime, AGradeWithALowerCapCountsTheBonusOnceOnScreenAndWhenReopened)
{
    double net = 0.0;
    {
        auto f = Ouvre(11);
        ASSERT_TRUE(f->Traitement());
        TTraitementEx& t = *f->Traitement();
        ASSERT_EQ(t.Parametres->Data.note, 40.0);
        Choisit(f->CB_grade_actuel, mModel->Grades->FindByCode(1301)->ordinal);
        ASSERT_EQ(t.Parametres->Data.note, 30.0);
        const double prime = Montant(*f, 407);
        ASSERT_GT(prime, 0.0);
        EXPECT_DOUBLE_EQ(Montant(*f, 4), prime);
        EXPECT_DOUBLE_EQ(Montant(*f, 2), prime);
        net = Montant(*f, 1);
        EXPECT_NEAR(net, prime - Montant(*f, 701) - Montant(*f, 707), 0.001);
        for (int k = 0; k < t.DetailCount(); ++k) {
            const TTraitement_detail* d = t.GetDetail(k);
            EXPECT_DOUBLE_EQ(d->FindLigne(4)->Montant[1], d->FindLigne(407)->Montant[1]) << k;
        }
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BSave->click();
        EXPECT_EQ(Questions("Enregistrer"), 1);
    }
    auto f = Ouvre(11);
    ASSERT_TRUE(f->Traitement());
    EXPECT_FALSE(f->Traitement()->IsNew);
    EXPECT_EQ(f->Traitement()->Situation1->Data.grade_actuel, 1301);
    EXPECT_NEAR(Montant(*f, 1), net, 0.001);
    EXPECT_DOUBLE_EQ(Montant(*f, 4), Montant(*f, 407));
}

TEST_F(EcranPrime, SavedReopenedAndDeletedKeepingTheSituationValues)
{
    double montant = 0.0;
    {
        auto f = Ouvre(11);
        ASSERT_TRUE(f->Traitement());
        Tape(f->ENote, "25");
        Tape(f->EObs, "BONNE MANIERE DE SERVIR");
        Tape(f->EEchelon, "6");
        f->RGautomaticItems->button(1)->click();
        montant = Montant(*f, 407);
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BSave->click();
        EXPECT_EQ(Questions("Enregistrer"), 1);
        f->BRetourner->click();
        EXPECT_EQ(Questions("Enregistrer"), 1); // nothing more to save
    }
    EXPECT_EQ(
        Valeurs("select note, nj, automatic, periode_du, obs from bv_personne_traitement where matricule=11 "
                "and num_situation=3"),
        "25|90|1|01/04/2024|BONNE MANIERE DE SERVIR");
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=11"), 1);
    EXPECT_EQ(
        IntOf("select count(*) from bv_personne_traitement_detail where matricule=11 and num_situation=3"),
        1);
    EXPECT_EQ(IntOf("select paye_prime from bv_personne where matricule=11"), 1);
    // The echelon typed is kept; the values without an input and the post's state are as
    // they were.
    EXPECT_EQ(
        Valeurs(
            "select SITUATION_ECHELON, Etat, SITUATION_NEA, SITUATION_NE10, SITUATION_NESCOL, "
            "SITUATION_TAUXEXONIRG, SITUATION_NPBONI, SITUATION_TAUXMUNA, SITUATION_TAUXIEPAS, SITUATION_CT "
            "from bv_personne where matricule=11"),
        "6|1|3|1|2|2|4|1.5|2.25|1");

    {
        auto f = Ouvre(11);
        ASSERT_TRUE(f->Traitement());
        EXPECT_FALSE(f->Traitement()->IsNew);
        EXPECT_EQ(f->ENote->text(), "25.00");
        EXPECT_EQ(f->EObs->text(), "BONNE MANIERE DE SERVIR");
        EXPECT_EQ(f->EEchelon->text(), "6");
        EXPECT_TRUE(f->RGautomaticItems->button(1)->isChecked());
        EXPECT_EQ(Montant(*f, 407), montant);

        // Deleting asks, then closes the screen without saving.
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BSupprimer->click();
        EXPECT_EQ(Questions("Supprimer"), 1);
        EXPECT_EQ(f->Traitement(), nullptr);
        EXPECT_FALSE(f->isVisible());
    }
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=11"), 0);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement_detail where matricule=11"), 0);
    EXPECT_EQ(IntOf("select paye_prime from bv_personne where matricule=11"), 0);
    auto f = Ouvre(11);
    ASSERT_TRUE(f->Traitement());
    EXPECT_TRUE(f->Traitement()->IsNew);
    EXPECT_EQ(f->ENote->text(), "40.00");
}

TEST_F(EcranPrime, OpenedFromThePositionsListOnTheCurrentEmployee)
{
    RegisterPostePrime();
    ASSERT_TRUE(PosteHooks.ShowPostePrime);
    ASSERT_TRUE(PayScreenHooks::ShowConfigRubrique);
    ASSERT_TRUE(mDb.db_bv_personne.FindKey({12}));
    int vu = 0;
    // The screen runs its own event loop: drive it from inside.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFPoste_prime*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->Traitement());
        vu = f->Traitement()->matricule;
        // "Suivant" saves on the way (declined here) and moves to the next employee.
        Tape(f->ENote, "33");
        mPrompts.prompter.Answer(MsgAnswer::No);
        f->BSuivant->click();
        EXPECT_EQ(f->Traitement()->matricule, 13);
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        Tape(f->ENote, "10");
        f->BRetourner->click();
    });
    PosteHooks.ShowPostePrime(11);
    EXPECT_EQ(vu, 12);
    EXPECT_EQ(Questions("Enregistrer"), 2);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=12"), 0);
    EXPECT_EQ(DoubleOf("select note from bv_personne_traitement where matricule=13 and num_situation=3"),
              10.0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(EcranPrime, PictureOfTheScreen)
{
    // Pictures are written only on request: VELMORA_SCREENSHOTS=<folder>.
    const QString dossier = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    auto f = Ouvre(11);
    ASSERT_TRUE(f->Traitement());
    Periode(*f, "01/12/2024", "28/02/2025");
    for (const QSize taille : {QSize(1280, 800), QSize(1024, 604)}) {
        f->resize(taille);
        QApplication::processEvents();
        if (!dossier.isEmpty()) {
            const QString nom =
                QStringLiteral("velmora_prime_%1x%2.png").arg(taille.width()).arg(taille.height());
            EXPECT_TRUE(f->grab().save(QDir(dossier).filePath(nom)));
        }
        // Everything fits without squeezing, down to the height of a small screen.
        EXPECT_LE(f->minimumSizeHint().height(), taille.height());
        EXPECT_EQ(f->size(), taille);
    }
}
