// The comparative salary sheet: two situations one echelon apart (none at echelon 12),
// "Reset", amounts typed for the former situation, the IEP rate, the amendment sheet
// printed through its hook, and nothing ever stored.
#include "test_rappel_fixture.h"

#include "common/BVLibEnv.h"
#include "workbench/UFPoste_compare_trait.h"

#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <stdexcept>

namespace {

class EcranComparaison : public EcranDeuxSituations {
protected:
    void TearDown() override
    {
        CompareTraitHooks::PrintFicheModificative = nullptr;
        EcranDeuxSituations::TearDown();
    }

    /// What the database holds of the comparison's tables, to show that nothing changes.
    QString Stocke() const
    {
        return TextOf(QStringLiteral("select count(*) || '/' || (select count(*) from bv_personne_traitement) "
                                     "|| '/' || (select count(*) from bv_personne_traitement_detail) "
                                     "|| '/' || (select group_concat(SITUATION_ECHELON) from bv_personne) "
                                     "from bv_situations"));
    }

    /// Every amount of the comparison's lines, in order.
    static std::vector<double> Montants(const TTraitement& t)
    {
        std::vector<double> m;
        for (const auto& l : t.GetDetail(0)->Lignes)
            m.insert(m.end(), l->Montant.begin() + 1, l->Montant.end());
        return m;
    }

    static bool DifferenceNulle(const TTraitement& t)
    {
        for (const auto& l : t.GetDetail(0)->Lignes)
            if (l->Montant[3] != 0.0)
                return false;
        return true;
    }
};

} // namespace

TEST_F(EcranComparaison, OneEchelonApartThenReset)
{
    const QString avant = Stocke();
    {
        auto f = Ouvre<TFPoste_compare_trait>(21);
        TTraitementEx* t = f->Traitement();
        ASSERT_TRUE(t);
        EXPECT_EQ(f->windowTitle(), "Fiche Comparative de Traitement");
        EXPECT_EQ(f->LTitre->text(), "Fiche Comparative de Traitement");
        EXPECT_EQ(f->VST2->model()->headerData(1, Qt::Horizontal).toString(), "Nouveau");
        EXPECT_FALSE(f->BSave->isVisible());
        EXPECT_FALSE(f->BSupprimer->isVisible());
        EXPECT_TRUE(f->ETauxiepas->isVisible());
        EXPECT_TRUE(f->ETauxiepas->isEnabled());
        // One period, shown (its lines can be typed).
        EXPECT_EQ(t->DetailIndex, 0);
        EXPECT_EQ(f->CBPeriode->count(), 2);
        EXPECT_EQ(f->CBPeriode->currentIndex(), 1);
        EXPECT_EQ(f->LBlocage->text(), f->CBPeriode->itemText(1));
        EXPECT_EQ(Rangee(*f, 1), -1);  // the net is in the label only

        // The former situation starts one echelon up; the echelon is red on both tabs.
        EXPECT_EQ(t->Situation1->Data.echelon, 3);
        EXPECT_EQ(t->Situation2->Data.echelon, 4);
        EXPECT_EQ(f->EEchelon->text(), "3");
        EXPECT_TRUE(Rouge(f->EEchelon));
        EXPECT_FALSE(Rouge(f->ETauxiepas));
        EXPECT_FALSE(Rouge(f->CB_sf));
        f->TabControl1->setCurrentIndex(1);
        EXPECT_EQ(f->EEchelon->text(), "4");
        EXPECT_TRUE(Rouge(f->EEchelon));
        EXPECT_FALSE(DifferenceNulle(*t));
        EXPECT_EQ(f->LNet->text(), FormatAmount(t->GetDetail(0)->FindLigne(1)->Montant[3]));

        // An amount typed on the former situation's tab goes to "Ancien".
        const TLigneRubrique* ligne = t->GetDetail(0)->FindLigne(kSaisie);
        ASSERT_TRUE(SaisitMontant(*f, kSaisie, "250.50"));
        EXPECT_EQ(ligne->Montant[1], 0.0);
        EXPECT_EQ(ligne->Montant[2], 250.5);
        EXPECT_EQ(ligne->Montant[3], -250.5);
        EXPECT_EQ(Cellule(*f, kSaisie, 2), "250.50");

        // The IEP rate of the shown situation: a text that is not a number is refused and
        // the rate in force stays.
        Tape(f->ETauxiepas, "12.5");
        EXPECT_EQ(t->Situation2->Data.tauxiepas, 12.5);
        EXPECT_EQ(t->Situation1->Data.tauxiepas, 0.0);
        EXPECT_TRUE(Rouge(f->ETauxiepas));
        Tape(f->ETauxiepas, "douze");
        EXPECT_EQ(t->Situation2->Data.tauxiepas, 12.5);
        Tape(f->Etaux_exonirg, "x");
        EXPECT_EQ(t->Situation2->Data.tauxexonirg, 0);
        const QStringList refus = mPrompts.prompter.Texts();
        ASSERT_EQ(refus.size(), 2);
        EXPECT_TRUE(refus[0].startsWith("Taux IEP A.S : ")) << refus[0].toStdString();
        EXPECT_TRUE(refus[1].startsWith("Bonif.F.Chahid : ")) << refus[1].toStdString();
        mPrompts.prompter.entries.clear();

        // "Reset": the new situation takes the former one; nothing differs any more.
        f->BitBtn2->click();
        EXPECT_EQ(t->Situation1->Data, t->Situation2->Data);
        for (QWidget* w : std::initializer_list<QWidget*>{f->EEchelon, f->ETauxiepas, f->CB_grade_actuel, f->Enea})
            EXPECT_FALSE(Rouge(w));
        ASSERT_TRUE(SaisitMontant(*f, kSaisie, "0"));
        EXPECT_TRUE(DifferenceNulle(*t));
        EXPECT_EQ(f->LNet->text(), "0.00");

        // Closing asks nothing and stores nothing.
        f->BRetourner->click();
        EXPECT_EQ(f->Traitement(), nullptr);
    }
    EXPECT_EQ(Stocke(), avant);
    EXPECT_EQ(Questions("Enregistrer"), 0);

    // Reopened: the first comparison again.
    auto f = Ouvre<TFPoste_compare_trait>(21);
    ASSERT_TRUE(f->Traitement());
    EXPECT_EQ(f->Traitement()->Situation2->Data.echelon, 4);
    EXPECT_EQ(f->Traitement()->Situation2->Data.tauxiepas, 0.0);
    EXPECT_EQ(f->Traitement()->GetDetail(0)->FindLigne(kSaisie)->Montant[2], 0.0);
    f->done(QDialog::Rejected);
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
}

TEST_F(EcranComparaison, EchelonTwelveIsComparedWithItself)
{
    const QString avant = Stocke();
    auto f = Ouvre<TFPoste_compare_trait>(22);
    TTraitementEx* t = f->Traitement();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Situation1->Data.echelon, 12);
    EXPECT_EQ(t->Situation2->Data.echelon, 12);
    for (int onglet : {0, 1}) {
        f->TabControl1->setCurrentIndex(onglet);
        EXPECT_EQ(f->EEchelon->text(), "12");
        EXPECT_FALSE(Rouge(f->EEchelon));
    }
    EXPECT_TRUE(DifferenceNulle(*t));
    EXPECT_GT(t->GetDetail(0)->FindLigne(1)->Montant[1], 0.0);
    EXPECT_EQ(f->LNet->text(), "0.00");
    f->BRetourner->click();
    EXPECT_EQ(Stocke(), avant);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

TEST_F(EcranComparaison, PrintsTheAmendmentSheetOfTheComparisonShown)
{
    QTemporaryDir dossier;
    TBVProfile profil(dossier.filePath(QStringLiteral("Profile.txt")));
    profil.WriteString(ProfileKey::INSTITUTION_VILLE, QString::fromUtf8("Béjaïa"));
    TBVProfile* ancien = Profile;
    Profile = &profil;
    const auto retablit = qScopeGuard([ancien] { Profile = ancien; });

    // Without the document the button is disabled and does nothing.
    {
        auto f = Ouvre<TFPoste_compare_trait>(21);
        EXPECT_FALSE(f->BitBtn4->isEnabled());
        f->ImprimeFiche();
        f->done(QDialog::Rejected);
    }

    struct Impression {
        TTraitement* traitement;
        qint32 matricule;
        int annee;
        int mois;
        QDate faitLe;
        QString faitA;
        std::vector<double> montants;
    };
    std::vector<Impression> impressions;
    // The document switches the bonus items on for its amounts and back afterwards.
    CompareTraitHooks::PrintFicheModificative = [&](TTraitement* t, qint32 matricule, int annee, int mois,
                                                     const QDate& faitLe, const QString& faitA) {
        const int mode = t->SetModePrime(1);
        impressions.push_back({t, matricule, annee, mois, faitLe, faitA, Montants(*t)});
        t->SetModePrime(mode);
    };
    auto f = Ouvre<TFPoste_compare_trait>(21);
    TTraitementEx* t = f->Traitement();
    ASSERT_TRUE(t);
    ASSERT_TRUE(f->BitBtn4->isEnabled());
    EXPECT_EQ(f->BitBtn4->text(), "Imprimer la Fiche Modificative de Traitement");
    Tape(f->EEchelon, "6");
    const std::vector<double> ecran = Montants(*t);
    const QString net = f->LNet->text();

    f->BitBtn4->click();
    f->BitBtn4->click();
    ASSERT_EQ(impressions.size(), 2u);
    const Impression& p = impressions[0];
    EXPECT_EQ(p.traitement, t);
    EXPECT_EQ(p.matricule, 21);
    EXPECT_EQ(p.annee, 2024);
    EXPECT_EQ(p.mois, 6);
    EXPECT_EQ(p.faitLe, QDate(2024, 6, 15));
    EXPECT_EQ(p.faitA, QString::fromUtf8("BÉJAÏA"));
    EXPECT_EQ(impressions[1].montants, p.montants);  // twice the same sheet
    // The screen's amounts are as they were.
    EXPECT_EQ(Montants(*t), ecran);
    EXPECT_EQ(f->LNet->text(), net);

    // A document that fails says why.
    CompareTraitHooks::PrintFicheModificative = [](TTraitement*, qint32, int, int, const QDate&, const QString&) {
        throw std::runtime_error("imprimante hors ligne");
    };
    f->BitBtn4->click();
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].text, "imprimante hors ligne");
    EXPECT_EQ(mPrompts.prompter.entries[0].icon, MsgIcon::Error);
    f->done(QDialog::Rejected);
}

TEST_F(EcranComparaison, ShownModallyWithTheKeyboardOnTheSituation)
{
    ASSERT_TRUE(mDb.db_bv_personne.FindKey({21}));
    int detail = -2;
    bool clavier = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFPoste_compare_trait*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->Traitement());
        detail = f->Traitement()->DetailIndex;
        clavier = f->focusWidget() == f->EEchelon;
        f->BRetourner->click();
    });
    ShowPosteCompareTrait();
    // Opening does not leave the period for the recapitulation.
    EXPECT_EQ(detail, 0);
    EXPECT_TRUE(clavier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

TEST_F(EcranComparaison, FitsTheScreen)
{
    CompareTraitHooks::PrintFicheModificative = [](TTraitement*, qint32, int, int, const QDate&, const QString&) {};
    auto f = Ouvre<TFPoste_compare_trait>(21);
    ASSERT_TRUE(f->Traitement());
    VerifieTaille(*f, QStringLiteral("comparaison"));
    f->done(QDialog::Rejected);
}
