// The back-pay screen: an interval over two pay-scale periods with its details and their
// totals, the period list, amounts typed for the new and the former situation, save,
// reopen and delete, the interval refused or applied, and the modal opening.
#include "test_rappel_fixture.h"

#include "workbench/PosteHooks.h"
#include "workbench/UFPoste_Rappel.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

namespace {

using EcranRappel = EcranDeuxSituations;

/// Every total line is the sum of the same line over the details, in each column.
void VerifieTotaux(const TTraitement& t)
{
    for (size_t j = 0; j < t.Lignes.size(); ++j)
        for (size_t c = 1; c <= 3; ++c) {
            double somme = 0;
            for (int d = 0; d < t.DetailCount(); ++d)
                somme += t.GetDetail(d)->Lignes[j]->Montant[c];
            EXPECT_DOUBLE_EQ(t.Lignes[j]->Montant[c], somme) << "line " << t.Lignes[j]->Code() << " column " << c;
        }
}

} // namespace

TEST_F(EcranRappel, TwoPeriodsShowTheirDetailsAndTotals)
{
    auto f = Ouvre<TFPoste_Rappel>(21);
    TTraitementEx* t = f->Traitement();
    ASSERT_TRUE(t);
    EXPECT_EQ(f->windowTitle(), "Rappel");
    const QAbstractItemModel* grille = f->VST2->model();
    ASSERT_EQ(grille->columnCount(), 4);
    EXPECT_EQ(grille->headerData(2, Qt::Horizontal).toString(), "Ancien");
    EXPECT_EQ(grille->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Différence"));
    // Opens on the recapitulation of this month's single period.
    EXPECT_EQ(t->DetailIndex, -1);
    ASSERT_EQ(f->CBPeriode->count(), 2);
    EXPECT_EQ(f->CBPeriode->itemText(1), QString::fromUtf8("Période barème du 01/06/2024 au 30/06/2024"));
    EXPECT_EQ(f->LBlocage->text(), QString::fromUtf8("Récapitulation des Périodes Barèmes"));
    EXPECT_TRUE(f->LBlocage->isVisible());
    EXPECT_TRUE(f->ENJ->isReadOnly());
    EXPECT_TRUE(f->ENJ_Absence->isReadOnly());

    // 15/11/2007 to 31/03/2008 crosses the pay scales of 01/01/2008: two periods.
    Tape(f->EPeriode_du, "15/11/2007");
    Tape(f->EPeriode_au, "31/03/2008");
    ASSERT_EQ(t->DetailCount(), 2);
    EXPECT_EQ(t->GetDetail(0)->periode_bareme, 6);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj, 46);
    EXPECT_EQ(t->GetDetail(1)->periode_bareme, 7);
    EXPECT_EQ(t->GetDetail(1)->ParametresDetail->Data.nj, 90);
    EXPECT_EQ(t->Parametres->Data.nj, 136);
    EXPECT_EQ(f->ENJ->text(), "136");
    ASSERT_EQ(f->CBPeriode->count(), 3);
    EXPECT_EQ(f->CBPeriode->itemText(1), QString::fromUtf8("Période barème du 15/11/2007 au 30/12/2007"));
    EXPECT_EQ(f->CBPeriode->itemText(2).toStdString(), "Période barème du 01/01/2008 au 31/03/2008");
    // The same situation twice: nothing to pay back, nothing in red.
    EXPECT_EQ(f->LNet->text(), "0.00");
    EXPECT_FALSE(Rouge(f->EEchelon));

    // Two echelons more in the new situation.
    Tape(f->EEchelon, "5");
    EXPECT_EQ(t->Situation1->Data.echelon, 5);
    EXPECT_EQ(t->Situation2->Data.echelon, 3);
    EXPECT_TRUE(Rouge(f->EEchelon));
    EXPECT_FALSE(Rouge(f->ETauxmuna));
    EXPECT_FALSE(Rouge(f->CB_grade_actuel));
    VerifieTotaux(*t);
    const double net = t->FindLigne(1)->Montant[3];
    EXPECT_GT(net, 0.0);
    EXPECT_GT(t->GetDetail(0)->FindLigne(1)->Montant[3], 0.0);
    EXPECT_GT(t->GetDetail(1)->FindLigne(1)->Montant[3], 0.0);
    // The net shows in the label and as the grid's last row.
    EXPECT_EQ(f->LNet->text(), FormatAmount(net));
    EXPECT_EQ(Cellule(*f, 1, 3), FormatAmount(net));
    EXPECT_EQ(Rangee(*f, 1), grille->rowCount() - 1);
    EXPECT_EQ(f->E20->text(), "0");  // no index points on the recapitulation

    // The second period: its own days, absence typed there, its own net.
    Choisit(f->CBPeriode, 2);
    EXPECT_EQ(t->DetailIndex, 1);
    EXPECT_EQ(f->LBlocage->text(), f->CBPeriode->itemText(2));
    EXPECT_EQ(f->ENJ->text(), "90");
    EXPECT_FALSE(f->ENJ_Absence->isReadOnly());
    EXPECT_NE(f->E20->text(), "0");
    EXPECT_EQ(f->LNet->text(), FormatAmount(t->GetDetail(1)->FindLigne(1)->Montant[3]));
    // From 0 to the period's days; anything else is refused, naming the field, and the
    // absence in force stays.
    struct Absence {
        const char* texte;
        int jours;
        bool refusee;
    };
    for (const Absence& a : {Absence{"10", 10, false}, Absence{"-4", 10, true}, Absence{"200", 10, true},
                             Absence{"x", 10, true}, Absence{"90", 90, false}}) {
        SCOPED_TRACE(a.texte);
        mPrompts.prompter.entries.clear();
        Tape(f->ENJ_Absence, a.texte);
        ASSERT_EQ(mPrompts.prompter.entries.size(), a.refusee ? 1u : 0u);
        if (a.refusee) {
            EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith("Absence : "));
        }
        EXPECT_EQ(t->GetDetail(1)->ParametresDetail->Data.nj_absence, a.jours);
        EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj_absence, 0);
        EXPECT_EQ(t->Parametres->Data.nj_absence, a.jours);  // the run sums its periods
        EXPECT_EQ(f->ENJ_Net->text(), QString::number(90 - a.jours));
    }
    Tape(f->ENJ_Absence, "10");
    VerifieTotaux(*t);
    EXPECT_LT(t->FindLigne(1)->Montant[3], net);

    // Back to the recapitulation: the sum, read-only.
    Choisit(f->CBPeriode, 0);
    EXPECT_EQ(t->DetailIndex, -1);
    EXPECT_EQ(f->ENJ_Absence->text(), "10");
    EXPECT_TRUE(f->ENJ_Absence->isReadOnly());
    EXPECT_EQ(f->LNet->text(), FormatAmount(t->FindLigne(1)->Montant[3]));

    // "Reset": the new situation takes the former one.
    f->BitBtn2->click();
    EXPECT_EQ(t->Situation1->Data, t->Situation2->Data);
    EXPECT_FALSE(Rouge(f->EEchelon));
    EXPECT_EQ(f->EEchelon->text(), "3");
    EXPECT_EQ(t->FindLigne(1)->Montant[3], 0.0);

    mPrompts.prompter.Answer(MsgAnswer::No);
    f->BRetourner->click();
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement"), 0);
}

TEST_F(EcranRappel, TypedAmountsAreSavedReopenedAndDeleted)
{
    QString net;
    {
        auto f = Ouvre<TFPoste_Rappel>(21);
        TTraitementEx* t = f->Traitement();
        ASSERT_TRUE(t);
        Tape(f->EPeriode_du, "15/11/2007");
        Tape(f->EPeriode_au, "31/03/2008");
        Tape(f->EObs, QString::fromUtf8("Avancement d'échelon"));
        Tape(f->EEchelon, "5");
        // The recapitulation is read-only; a period's typed lines are not.
        EXPECT_FALSE(SaisitMontant(*f, kSaisie, "1000"));
        Choisit(f->CBPeriode, 1);
        ASSERT_TRUE(SaisitMontant(*f, kSaisie, "1000.00"));

        // The former situation's tab: its inputs, its column.
        f->TabControl1->setCurrentIndex(1);
        EXPECT_EQ(t->Colonne, 2);
        EXPECT_EQ(f->EEchelon->text(), "3");
        EXPECT_TRUE(Rouge(f->EEchelon));
        ASSERT_TRUE(SaisitMontant(*f, kSaisie, "400"));
        const TLigneRubrique* ligne = t->GetDetail(0)->FindLigne(kSaisie);
        EXPECT_EQ(ligne->Montant[1], 1000.0);
        EXPECT_EQ(ligne->Montant[2], 400.0);
        EXPECT_EQ(ligne->Montant[3], 600.0);
        EXPECT_EQ(Cellule(*f, kSaisie, 1), "1 000.00");
        EXPECT_EQ(Cellule(*f, kSaisie, 3), "600.00");
        // A refused amount says why and changes nothing.
        ASSERT_TRUE(SaisitMontant(*f, kSaisie, "4O0"));
        EXPECT_EQ(ligne->Montant[2], 400.0);
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        // The former situation's inputs feed situation 2 only.
        Tape(f->Enpboni, "2");
        EXPECT_EQ(t->Situation2->Data.npboni, 2);
        EXPECT_EQ(t->Situation1->Data.npboni, 0);
        EXPECT_TRUE(Rouge(f->Enpboni));
        EXPECT_EQ(t->FindLigne(kSaisie)->Montant[3], 600.0);
        VerifieTotaux(*t);
        EXPECT_EQ(f->LNet->text(), FormatAmount(t->GetDetail(0)->FindLigne(1)->Montant[3]));
        net = FormatAmount(t->FindLigne(1)->Montant[3]);

        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BSave->click();
        EXPECT_EQ(Questions("Enregistrer"), 1);
        f->BRetourner->click();
        EXPECT_EQ(Questions("Enregistrer"), 1);  // saved: nothing more to ask
    }
    EXPECT_EQ(IntOf("select paye_rappel from bv_personne where matricule=21"), 1);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=21 and num_situation in (1,2) "
                    "and nj=136 and periode_du='15/11/2007'"),
              2);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement_detail where matricule=21"), 4);
    EXPECT_EQ(IntOf("select situation_echelon from bv_situations where matricule=21 and num_situation=1"), 5);
    EXPECT_EQ(IntOf("select situation_echelon from bv_situations where matricule=21 and num_situation=2"), 3);
    EXPECT_EQ(IntOf("select situation_npboni from bv_situations where matricule=21 and num_situation=2"), 2);
    EXPECT_EQ(IntOf("select SITUATION_ECHELON from bv_personne where matricule=21"), 3);

    {
        auto f = Ouvre<TFPoste_Rappel>(21);
        TTraitementEx* t = f->Traitement();
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->IsNew);
        EXPECT_EQ(t->DetailIndex, -1);
        ASSERT_EQ(f->CBPeriode->count(), 3);
        EXPECT_EQ(f->EPeriode_du->text(), "15/11/2007");
        EXPECT_EQ(f->EObs->text(), QString::fromUtf8("Avancement d'échelon"));
        const TLigneRubrique* ligne = t->GetDetail(0)->FindLigne(kSaisie);
        EXPECT_EQ(ligne->Montant[1], 1000.0);
        EXPECT_EQ(ligne->Montant[2], 400.0);
        EXPECT_EQ(f->LNet->text(), net);  // the recapitulation's
        EXPECT_EQ(f->EEchelon->text(), "5");
        f->TabControl1->setCurrentIndex(1);
        EXPECT_EQ(f->EEchelon->text(), "3");
        EXPECT_EQ(f->Enpboni->text(), "2");

        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BSupprimer->click();
        EXPECT_EQ(Questions("Supprimer"), 1);
        EXPECT_EQ(f->Traitement(), nullptr);
        EXPECT_FALSE(f->isVisible());
    }
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_EQ(IntOf("select paye_rappel from bv_personne where matricule=21"), 0);
    for (const char* table : {"bv_personne_traitement", "bv_personne_traitement_detail", "bv_situations"})
        EXPECT_EQ(IntOf(QStringLiteral("select count(*) from %1 where matricule=21").arg(table)), 0) << table;
}

TEST_F(EcranRappel, AnInputBeingTypedStaysWithItsSituation)
{
    auto f = Ouvre<TFPoste_Rappel>(21);
    TTraitementEx* t = f->Traitement();
    ASSERT_TRUE(t);
    f->EEchelon->setFocus();
    ASSERT_TRUE(f->EEchelon->hasFocus());
    // Typed, not yet left, when the other tab is chosen.
    f->EEchelon->setText("7");
    emit f->EEchelon->textEdited("7");
    f->TabControl1->setCurrentIndex(1);
    EXPECT_EQ(t->Situation1->Data.echelon, 7);
    EXPECT_EQ(f->EEchelon->text(), "3");
    // Further input on this tab changes the former situation only.
    Tape(f->Enpboni, "1");
    EXPECT_EQ(t->Situation2->Data.echelon, 3);
    EXPECT_EQ(t->Situation2->Data.npboni, 1);
    EXPECT_EQ(t->Situation1->Data.npboni, 0);
    mPrompts.prompter.Answer(MsgAnswer::No);
    f->done(QDialog::Rejected);
}

TEST_F(EcranRappel, IntervalTypedOrApplied)
{
    auto f = Ouvre<TFPoste_Rappel>(21);
    TTraitementEx* t = f->Traitement();
    ASSERT_TRUE(t);
    Tape(f->EPeriode_du, "15/11/2007");
    Tape(f->EPeriode_au, "31/03/2008");
    ASSERT_EQ(t->DetailCount(), 2);
    mPrompts.prompter.entries.clear();

    // "Refresh" refuses what is not an interval, with a message, and changes nothing: both
    // fields show the interval in force again. The dates are typed, not left.
    struct Cas {
        const char* du;
        const char* au;
        const char* message;
    };
    const Cas refus[] = {{"15/11/2007", "31/02/2008", "n'est pas une date"},
                         {"15/11/2007", "", "n'est pas une date"},
                         {"31/03/2008", "15/11/2007", "avant son début"},
                         {"01/06/1993", "31/03/2008", "sort des périodes barèmes"}};
    for (const Cas& c : refus) {
        SCOPED_TRACE(c.au);
        mPrompts.prompter.entries.clear();
        for (const auto& [e, texte] : {std::pair{f->EPeriode_du, c.du}, std::pair{f->EPeriode_au, c.au}}) {
            e->setText(QString::fromUtf8(texte));
            emit e->textEdited(e->text());
        }
        EXPECT_EQ(t->DetailCount(), 2);  // not applied as typed
        f->Button5->click();
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.Texts()[0].contains(QString::fromUtf8(c.message)))
            << mPrompts.prompter.Texts()[0].toStdString();
        EXPECT_EQ(t->Parametres->Data.nj, 136);
        EXPECT_EQ(t->DetailCount(), 2);
        EXPECT_EQ(f->EPeriode_du->text(), "15/11/2007");
        EXPECT_EQ(f->EPeriode_au->text(), "30/03/2008");  // 136 days in 30-day months
    }
    mPrompts.prompter.entries.clear();

    // From the first pay scales on: seven periods.
    Tape(f->EPeriode_du, "01/01/1994");
    Tape(f->EPeriode_au, "31/03/2008");
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
    EXPECT_EQ(t->Parametres->Data.nj, 14 * 360 + 90);
    EXPECT_EQ(t->DetailCount(), 7);
    EXPECT_EQ(f->CBPeriode->count(), 8);
    VerifieTotaux(*t);

    // Shortening the interval frees the periods it no longer reaches; the one kept keeps
    // its absence.
    Choisit(f->CBPeriode, 7);
    Tape(f->ENJ_Absence, "3");
    Choisit(f->CBPeriode, 0);
    Tape(f->EPeriode_du, "01/02/2008");
    ASSERT_EQ(t->DetailCount(), 1);
    EXPECT_EQ(t->GetDetail(0)->periode_bareme, 7);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj_absence, 3);
    EXPECT_EQ(t->Parametres->Data.nj, 60);
    EXPECT_EQ(f->CBPeriode->count(), 2);

    // A period shown that the interval loses gives way to the first one.
    Tape(f->EPeriode_du, "15/11/2007");
    Choisit(f->CBPeriode, 2);
    EXPECT_EQ(t->DetailIndex, 1);
    f->EPeriode_du->setText("01/01/2008");
    f->Button5->click();
    EXPECT_EQ(t->DetailCount(), 1);
    EXPECT_EQ(t->DetailIndex, 0);
    EXPECT_EQ(f->CBPeriode->currentIndex(), 1);
    EXPECT_GT(f->VST2->model()->rowCount(), 0);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());

    mPrompts.prompter.Answer(MsgAnswer::No);
    f->done(QDialog::Rejected);
}

TEST_F(EcranRappel, RegisteredAndShownModallyOnTheCurrentEmployee)
{
    const TPosteHooks avant = PosteHooks;
    RegisterRappelScreens();
    ASSERT_TRUE(PosteHooks.ShowPosteRappel);
    EXPECT_TRUE(PosteHooks.ShowPosteCompareTrait);

    ASSERT_TRUE(mDb.db_bv_personne.FindKey({22}));
    int vu = 0;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFPoste_Rappel*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->Traitement());
        vu = f->Traitement()->matricule;
        Tape(f->EEchelon, "12");
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BRetourner->click();
    });
    PosteHooks.ShowPosteRappel(21);  // the current row counts, not the matricule given
    PosteHooks = avant;
    EXPECT_EQ(vu, 22);
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_EQ(IntOf("select paye_rappel from bv_personne where matricule=22"), 1);
    EXPECT_EQ(IntOf("select situation_echelon from bv_situations where matricule=22 and num_situation=1"), 12);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(EcranRappel, FitsTheScreen)
{
    auto f = Ouvre<TFPoste_Rappel>(21);
    ASSERT_TRUE(f->Traitement());
    Tape(f->EPeriode_du, "15/11/2007");
    Tape(f->EPeriode_au, "31/03/2008");
    Tape(f->EEchelon, "5");
    VerifieTaille(*f, QStringLiteral("rappel"));
    mPrompts.prompter.Answer(MsgAnswer::No);
    f->done(QDialog::Rejected);
}

// A date typed outside the pay scales is not applied; a later change of the situation must
// not carry it into the interval either (nor move the interval's start without its end).
TEST_F(EcranRappel, DateLeftUnappliedDoesNotMoveTheInterval)
{
    auto f = Ouvre<TFPoste_Rappel>(21);
    TTraitementEx* t = f->Traitement();
    ASSERT_TRUE(t);
    Tape(f->EPeriode_du, "15/11/2007");
    Tape(f->EPeriode_au, "31/03/2008");
    ASSERT_EQ(t->DetailCount(), 2);
    const QDate du = t->Parametres->Data.periode_du;
    const QDate au = t->Parametres->Data.periode_au;

    Tape(f->EPeriode_du, "01/06/1993");
    Tape(f->EEchelon, "5");
    EXPECT_EQ(t->Situation1->Data.echelon, 5);
    EXPECT_EQ(t->Parametres->Data.periode_du, du);
    EXPECT_EQ(t->Parametres->Data.periode_au, au);
    EXPECT_EQ(t->Parametres->Data.nj, 136);
    EXPECT_EQ(t->DetailCount(), 2);
    VerifieTotaux(*t);

    mPrompts.prompter.Answer(MsgAnswer::No);
    f->done(QDialog::Rejected);
}

TEST_F(EcranRappel, AStoredBackPayUnderAPayScalePeriodAddedLaterTellsWhatMoved)
{
    // April to June 2025, stored in period 11 with 1000.00 and 400.00 typed on the new and the
    // former side; then a pay-scale period 12 is added from 01/03/2025.
    {
        auto f = Ouvre<TFPoste_Rappel>(21);
        // A start after the end in force: both dates are typed, then applied.
        f->EPeriode_du->setText("01/04/2025");
        f->EPeriode_au->setText("30/06/2025");
        f->Button5->click();
        Choisit(f->CBPeriode, 1);
        ASSERT_TRUE(SaisitMontant(*f, kSaisie, "1000"));
        f->TabControl1->setCurrentIndex(1);
        ASSERT_TRUE(SaisitMontant(*f, kSaisie, "400"));
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BRetourner->click();
    }
    Exec(QStringLiteral("update bv_periode_bareme set dfin='28/02/2025' where periode_bareme=11"));
    Exec(QStringLiteral("insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values (12, '01/03/2025', "
                        "'31/12/9999')"));
    mModel.reset();
    ChargeModele();
    mPrompts.prompter.entries.clear();

    auto f = Ouvre<TFPoste_Rappel>(21);
    TTraitementEx* t = f->Traitement();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->DetailCount(), 1);
    EXPECT_EQ(t->GetDetail(0)->periode_bareme, 12);
    EXPECT_EQ(t->GetDetail(0)->FindLigne(kSaisie)->Montant[1], 1000.0);
    EXPECT_EQ(t->GetDetail(0)->FindLigne(kSaisie)->Montant[2], 400.0);
    // One box tells the operator, in French, what moved and both nets; another that period 12
    // has no grid of its own.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    const bool avisDabord = mPrompts.prompter.entries[0].title == QString::fromUtf8("Périodes barèmes");
    const auto& avis = mPrompts.prompter.entries[avisDabord ? 0 : 1];
    EXPECT_EQ(avis.title, QString::fromUtf8("Périodes barèmes"));
    EXPECT_EQ(mPrompts.prompter.entries[avisDabord ? 1 : 0].title, QString::fromUtf8("Barème"));
    EXPECT_EQ(avis.buttons, MsgButtons::Ok);
    EXPECT_TRUE(avis.text.contains(QString::fromUtf8(
        "Les montants de la période barème 11 (du 01/04/2025 au 30/06/2025, 90 jours) sont reportés sur la "
        "période barème 12.")))
        << avis.text.toStdString();
    EXPECT_TRUE(avis.text.contains(QString::fromUtf8("Net enregistré : ")));
    EXPECT_TRUE(avis.text.contains(QString::fromUtf8("net recalculé : %1").arg(f->LNet->text())))
        << avis.text.toStdString();
    EXPECT_EQ(f->CBPeriode->itemText(1), QString::fromUtf8("Période barème du 01/04/2025 au 30/06/2025"));

    // Leaving asks to save the calculation as it now stands.
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BRetourner->click();
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement_detail where matricule=21 and periode_bareme=12"), 2);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement_detail where matricule=21 and periode_bareme=11"), 0);
}
