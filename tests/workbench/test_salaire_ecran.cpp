// The monthly salary screen over a copy of the template database with a few employees:
// inputs recompute the pay, typed amounts are saved and read back, deletion, stepping
// between employees with the save question, and a picture of the screen.
#include "test_pay_screen_fixture.h"
#include "LockedDatabase.h"

#include "common/BVLib.h"
#include "core/UPayeType.h"
#include "workbench/UFPoste_Traitement.h"
#include "workbench/ucalculex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace {

class EcranSalaire : public PayScreenTest {
protected:
    void SetUp() override
    {
        PayScreenTest::SetUp();
        // Three teachers and one employee without any grade.
        Exec(QString::fromUtf8(
            "insert into bv_personne (MATRICULE, nom_fr, nom_ar, sexe, Etat, RIB_BANQUE, RIB_AGENCE, "
            "RIB_COMPTE, RIB_CLE, SITUATION_QUALIFICATION, SITUATION_SF, SITUATION_CT, SITUATION_NEA, "
            "SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, SITUATION_TAUXMUNA, "
            "SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, "
            "SITUATION_ECHELON, paye_trait) values "
            "(11, 'BENALI KARIM', 'بن علي كريم', 1, 0, '001', '00123', '0001234567', '42', 0, 1, 0, 2, 1, 2, 0, "
            "1.5, 1101, 1101, 1101, 3, 0), "
            "(12, '  HADDAD SAMIA ', '', 2, 0, '', '', '', '', 0, 0, 0, 0, 0, 0, 1, 1, 1201, 1201, 1201, 1, 0), "
            "(13, 'MEZIANE OMAR', '', 1, 0, '', '', '', '', 0, 0, 0, 0, 0, 0, 1, 1, 1301, 1302, 1302, 5, 0), "
            "(14, 'SANS GRADE', '', 1, 0, '', '', '', '', 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0)"));
        ChargeModele();
    }

    /// The screen, shown, on the employee at the current row.
    std::unique_ptr<TFPoste_Traitement> Ouvre(int matricule)
    {
        return PayScreenTest::Ouvre<TFPoste_Traitement>(matricule);
    }

    static double Montant(const TFPoste_Traitement& f, int code)
    {
        const TTraitement_detail* d = f.Traitement() ? f.Traitement()->GetDetail(0) : nullptr;
        const TLigneRubrique* l = d ? d->FindLigne(code) : nullptr;
        return l ? l->Montant[1] : -1.0;
    }

    static QString NetDe(const TFPoste_Traitement& f)
    {
        const TLigneRubrique* net = f.Traitement()->GetDetail(0)->FindLigne(1);
        return FormatAmount(net->Montant[3]);
    }
};

} // namespace

TEST_F(EcranSalaire, InputsRecomputeThePay)
{
    auto f = Ouvre(11);
    ASSERT_TRUE(f->Traitement());
    EXPECT_EQ(f->windowTitle(), "Traitement Mensuel");
    EXPECT_EQ(f->ENom->text(), QString::fromUtf8("BENALI KARIM/بن علي كريم"));
    EXPECT_EQ(f->DBEdit1->text(), "11");
    EXPECT_EQ(f->DBERIB_COMPTE->text(), "0001234567");
    EXPECT_EQ(f->EPeriode_du->text(), "01/06/2024");
    EXPECT_EQ(f->ENJ->text(), "30");
    EXPECT_EQ(f->ENJ_Net->text(), "30");
    EXPECT_EQ(f->CB_grade_actuel->currentIndex(), mModel->Grades->FindByCode(1101)->ordinal);
    EXPECT_EQ(f->L18->text(), "11");
    EXPECT_EQ(f->EEchelon->text(), "3");
    EXPECT_EQ(f->ETauxmuna->text(), "1.50");
    EXPECT_EQ(f->LHistorique->text(), "Consulter l'historique des traitements du 12/01/1994 au 15/06/2024");
    EXPECT_FALSE(f->LBlocage->isVisible());
    const QString net = f->LNet->text();
    EXPECT_EQ(net, NetDe(*f));
    EXPECT_NE(net, "0.00");
    const QString indice = f->E21->text();

    // Each change recomputes: the echelon raises the pay and its index points.
    Tape(f->EEchelon, "7");
    EXPECT_EQ(f->Traitement()->Situation1->Data.echelon, 7);
    EXPECT_NE(f->LNet->text(), net);
    EXPECT_EQ(f->LNet->text(), NetDe(*f));
    EXPECT_GT(f->E21->text().toInt(), indice.toInt());
    EXPECT_EQ(f->E22->text().toInt(), f->E20->text().toInt() + f->E21->text().toInt());

    // Days 0 to 30, absence 0 to 30 and no more than the days; a count outside them or
    // that is not a whole number is refused, naming the field, and the count in force stays:
    // an absence is never lowered to the days without a word.
    struct Jours {
        const char* nj;
        const char* absence;
        int attenduNj;
        int attenduAbsence;
        const char* refus;  // the field named by the refusal; empty when both are taken
    };
    const Jours jours[] = {{"-5", "0", 30, 0, "Nombre Jour"}, {"45", "40", 30, 0, "Absence"},
                           {"30", "-3", 30, 0, "Absence"},    {"20", "5", 20, 5, ""},
                           {"abc", "2", 20, 2, "Nombre Jour"}, {"", "25", 20, 2, "Absence"},
                           {"1", "2", 20, 2, "Nombre Jour"},   {"20", "21", 20, 2, "Absence"}};
    for (const Jours& j : jours) {
        SCOPED_TRACE(j.nj);
        const size_t messages = mPrompts.prompter.entries.size();
        Tape(f->ENJ, j.nj);
        Tape(f->ENJ_Absence, j.absence);
        EXPECT_EQ(f->Traitement()->Parametres->Data.nj, j.attenduNj);
        EXPECT_EQ(f->Traitement()->Parametres->Data.nj_absence, j.attenduAbsence);
        EXPECT_EQ(f->ENJ_Net->text(), QString::number(j.attenduNj - j.attenduAbsence));
        const QStringList nouveaux = mPrompts.prompter.Texts().mid(int(messages));
        if (*j.refus) {
            ASSERT_FALSE(nouveaux.isEmpty());
            EXPECT_TRUE(nouveaux.last().startsWith(QString::fromUtf8(j.refus) + " : "))
                << nouveaux.last().toStdString();
        } else {
            EXPECT_TRUE(nouveaux.isEmpty()) << nouveaux.join('\n').toStdString();
            EXPECT_EQ(f->ENJ->text(), QString::number(j.attenduNj));
        }
    }
    Tape(f->ENJ, "30");
    Tape(f->ENJ_Absence, "0");
    EXPECT_EQ(f->ENJ->text(), "30");
    EXPECT_EQ(f->LNet->text(), NetDe(*f));
    mPrompts.prompter.entries.clear();

    // A single employee has no children counted and no working spouse.
    Choisit(f->CB_ct, 1);
    Choisit(f->CB_sf, 0);
    EXPECT_FALSE(f->CB_ct->isEnabled());
    EXPECT_FALSE(f->Enea->isEnabled());
    EXPECT_EQ(f->Traitement()->Situation1->Data.ct, 0);
    EXPECT_EQ(f->Traitement()->Situation1->Data.nea, 0);
    EXPECT_EQ(f->Enea->text(), "0");

    // A blocked post: the banner shows and the grid empties.
    Choisit(f->CB_Etat, 3);
    EXPECT_EQ(f->LBlocage->text(), "POSTE BLOQUE");
    EXPECT_TRUE(f->LBlocage->isVisible());
    for (int r = 0; r < f->VST2->model()->rowCount(); ++r)
        EXPECT_TRUE(f->VST2->isRowHidden(r, {}));
    // Closing asks to save; declined, nothing is written.
    mPrompts.prompter.Answer(MsgAnswer::No);
    f->done(QDialog::Accepted);
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join('\n').toStdString();
    EXPECT_EQ(IntOf("select SITUATION_ECHELON from bv_personne where matricule=11"), 3);
}

TEST_F(EcranSalaire, RefusedSituationValuesAreNamedAndNothingIsSaved)
{
    auto f = Ouvre(11);
    ASSERT_TRUE(f->Traitement());
    TTraitementEx& t = *f->Traitement();
    const TSituationData avant = t.Situation1->Data;
    const QString net = f->LNet->text();
    const struct {
        QLineEdit* saisie;
        const char* texte;
        const char* champ;
    } cas[] = {
        {f->EEchelon, "-4", "Echelon"},
        {f->EEchelon, "99", "Echelon"},
        {f->EEchelon, "3.5", "Echelon"},
        {f->ene10, "-1", "Nbr Enfants +10ans"},
        {f->Enescol, "deux", "Nbr Enfants scol."},
        {f->ETauxmuna, "101", "Taux Munatec"},
        {f->ETauxmuna, "1.255", "Taux Munatec"},
        {f->ETauxiepas, "-0.5", "Taux IEP A.S"},
        {f->Etaux_exonirg, "1.5", "Bonif.F.Chahid"},
        {f->Enpboni, "-2", "Augment.Indicière"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        const QString champ = QString::fromUtf8(c.champ) + " : ";
        const QString affiche = c.saisie->text();
        mPrompts.prompter.entries.clear();
        Tape(c.saisie, QString::fromUtf8(c.texte));
        // Not taken: the pay is the same.
        EXPECT_TRUE(t.Situation1->Data == avant);
        EXPECT_EQ(f->LNet->text(), net);
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(champ))
            << mPrompts.prompter.entries[0].text.toStdString();
        EXPECT_EQ(c.saisie->text(), QString::fromUtf8(c.texte));
        // Another input recomputes: the refused text stays to be corrected.
        Tape(f->EEchelon == c.saisie ? f->ene10 : f->EEchelon, f->EEchelon == c.saisie ? "1" : "3");
        EXPECT_EQ(c.saisie->text(), QString::fromUtf8(c.texte));
        // Saving, stepping to another employee or closing is refused: nothing is saved.
        mPrompts.prompter.entries.clear();
        f->BSave->click();
        f->BSuivant->click();
        f->done(QDialog::Accepted);
        EXPECT_EQ(Questions("Enregistrer"), 0);
        ASSERT_EQ(mPrompts.prompter.entries.size(), 3u) << mPrompts.prompter.Texts().join('\n').toStdString();
        for (const auto& e : mPrompts.prompter.entries)
            EXPECT_TRUE(e.text.startsWith(champ) && e.text.contains(QString::fromUtf8("Rien n'est enregistré")))
                << e.text.toStdString();
        EXPECT_EQ(f->Traitement(), &t);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=11"), 0);
        Tape(c.saisie, affiche);
    }
    // Corrected, the save goes through.
    mPrompts.prompter.entries.clear();
    Tape(f->EEchelon, "4");
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BSave->click();
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_EQ(IntOf("select SITUATION_ECHELON from bv_personne where matricule=11"), 4);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=11"), 1);
}

TEST_F(EcranSalaire, ManualAmountsSurviveTheKeystrokesOfADayCount)
{
    auto f = Ouvre(11);
    ASSERT_TRUE(f->Traitement());
    TTraitementEx& t = *f->Traitement();
    f->RGautomaticItems->button(1)->click();
    ASSERT_EQ(t.Parametres->Data.automatic, 1);
    ASSERT_TRUE(SaisitMontant(*f, 401, "12345.67"));
    ASSERT_EQ(Montant(*f, 401), 12345.67);

    // 30 becomes 20 one keystroke at a time, through an empty field and a lone 0; the days
    // are taken when the input is left.
    const struct {
        QLineEdit* saisie;
        QStringList frappes;
        int nj;
        int absence;
    } cas[] = {
        {f->ENJ, {"3", "", "0", "20"}, 20, 0},
        {f->ENJ_Absence, {"2", "", "20", "2"}, 20, 2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.frappes.join(' ').toStdString());
        c.saisie->setFocus();
        for (const QString& frappe : c.frappes) {
            c.saisie->setText(frappe);
            emit c.saisie->textEdited(frappe);
            EXPECT_EQ(Montant(*f, 401), 12345.67) << frappe.toStdString();
        }
        emit c.saisie->editingFinished();
        EXPECT_EQ(t.Parametres->Data.nj, c.nj);
        EXPECT_EQ(t.Parametres->Data.nj_absence, c.absence);
        EXPECT_EQ(Montant(*f, 401), 12345.67);
    }
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
}

TEST_F(EcranSalaire, ManualDayCountStillInItsInputIsSavedWithTheRest)
{
    // Stepping with F5 or closing with Escape leaves no input first: the day count still
    // being typed in manual mode must be taken, not dropped, when the computation is saved.
    const struct {
        const char* what;
        const char* nj;
        void (*action)(TFPoste_Traitement&);
    } cas[] = {
        {"stepping to the next employee", "20", [](TFPoste_Traitement& f) { f.BSuivant->click(); }},
        {"closing the screen", "25", [](TFPoste_Traitement& f) { f.done(QDialog::Rejected); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.what);
        auto f = Ouvre(11);
        ASSERT_TRUE(f->Traitement());
        f->RGautomaticItems->button(1)->click();
        ASSERT_TRUE(SaisitMontant(*f, 401, "12345.67"));
        f->ENJ->setFocus();
        f->ENJ->setText(QString::fromUtf8(c.nj));
        emit f->ENJ->textEdited(f->ENJ->text());
        mPrompts.prompter.entries.clear();
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        c.action(*f);
        EXPECT_EQ(Questions("Enregistrer"), 1);
        EXPECT_EQ(IntOf("select nj from bv_personne_traitement where matricule=11 and num_situation=0"),
                  QString::fromUtf8(c.nj).toInt());
    }
}

TEST_F(EcranSalaire, PeriodStartAndGradeLists)
{
    auto f = Ouvre(14);
    ASSERT_TRUE(f->Traitement());
    // No grade: empty lists; choosing one fills the other two.
    EXPECT_EQ(f->CB_grade_origine->currentIndex(), -1);
    EXPECT_EQ(f->E20->text(), "");
    const int i1202 = mModel->Grades->FindByCode(1202)->ordinal;
    Choisit(f->CB_grade_actuel, i1202);
    const TSituationData& d = f->Traitement()->Situation1->Data;
    EXPECT_EQ(d.grade_origine, 1202);
    EXPECT_EQ(d.grade_actuel, 1202);
    EXPECT_EQ(d.grade_fonction, 1202);
    EXPECT_EQ(f->CB_grade_fonction->currentIndex(), i1202);
    EXPECT_FALSE(f->E20->text().isEmpty());
    // The small button copies its own list into the three.
    f->CB_grade_origine->setCurrentIndex(mModel->Grades->FindByCode(1101)->ordinal);
    f->BGradeOrigine->click();
    EXPECT_EQ(d.grade_actuel, 1101);
    EXPECT_EQ(d.grade_fonction, 1101);

    // Today is 15/06/2024: the start steps over the pay-scale and reform dates and today.
    EXPECT_FALSE(f->BMoisCourant->isEnabled());
    struct Pas {
        int sens;
        const char* attendu;
    };
    const Pas pas[] = {{-1, "01/01/2024"}, {-1, "01/01/2023"}, {+1, "01/01/2024"},
                       {+1, "15/06/2024"}, {+1, "01/01/2025"}};
    for (const Pas& p : pas) {
        f->PeriodeEtape(p.sens);
        EXPECT_EQ(f->EPeriode_du->text(), p.attendu);
        EXPECT_EQ(f->Traitement()->Parametres->Data.periode_du,
                  QDate::fromString(p.attendu, "dd/MM/yyyy"));
    }
    EXPECT_TRUE(f->BMoisCourant->isEnabled());
    // Later than every key: forward keeps it, back goes to the latest other key.
    Tape(f->EPeriode_du, "01/03/2030");
    EXPECT_EQ(f->Traitement()->Parametres->Data.periode_du, QDate(2030, 3, 1));
    f->PeriodeEtape(+1);
    EXPECT_EQ(f->EPeriode_du->text(), "01/03/2030");
    f->PeriodeEtape(-1);
    EXPECT_EQ(f->EPeriode_du->text(), "01/01/2025");
    // A text that is no date, or a date out of the pay dates, stays and is not computed.
    for (const char* texte : {"31/02/2024", "01/01/2051", "1993", ""}) {
        Tape(f->EPeriode_du, texte);
        EXPECT_EQ(f->Traitement()->Parametres->Data.periode_du, QDate(2025, 1, 1));
    }
    f->BMoisCourant->click();
    EXPECT_EQ(f->EPeriode_du->text(), "01/06/2024");
    EXPECT_EQ(f->Traitement()->Parametres->Data.periode_du, QDate(2024, 6, 1));
    EXPECT_FALSE(f->BMoisCourant->isEnabled());
}

TEST_F(EcranSalaire, TypedAmountIsSavedAndDeletionBringsBackTheDefaults)
{
    double base = 0;
    QString netInitial;
    {
        auto f = Ouvre(12);
        ASSERT_TRUE(f->Traitement());
        base = Montant(*f, 401);
        netInitial = f->LNet->text();
        ASSERT_GT(base, 0.0);
        // In manual mode every item is typed.
        f->RGautomaticItems->button(1)->click();
        EXPECT_EQ(f->Traitement()->Parametres->Data.automatic, 1);
        ASSERT_TRUE(SaisitMontant(*f, 401, "50000.00"));
        EXPECT_EQ(Montant(*f, 401), 50000.0);
        EXPECT_EQ(f->LNet->text(), NetDe(*f));
        EXPECT_NE(f->LNet->text(), netInitial);
        // A refused amount changes nothing and says why.
        ASSERT_TRUE(SaisitMontant(*f, 401, "-1"));
        EXPECT_EQ(Montant(*f, 401), 50000.0);
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.Texts()[0].contains(QString::fromUtf8("négatif")));

        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BSave->click();
        EXPECT_EQ(Questions("Enregistrer"), 1);
        EXPECT_EQ(IntOf("select paye_trait from bv_personne where matricule=12"), 1);
        EXPECT_EQ(IntOf("select automatic from bv_personne_traitement where matricule=12 and num_situation=0"), 1);
        // Closing after the save has nothing more to ask.
        f->BRetourner->click();
        EXPECT_EQ(Questions("Enregistrer"), 1);
    }
    {
        auto f = Ouvre(12);
        ASSERT_TRUE(f->Traitement());
        EXPECT_EQ(Montant(*f, 401), 50000.0);
        EXPECT_TRUE(f->RGautomaticItems->button(1)->isChecked());
        auto* modele = f->VST2->model();
        bool montre = false;
        for (int r = 0; r < modele->rowCount(); ++r)
            montre = montre || modele->index(r, 1).data().toString() == "50 000.00";
        EXPECT_TRUE(montre);

        // Deleting asks, then closes the screen without saving.
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BSupprimer->click();
        EXPECT_EQ(Questions("Supprimer"), 1);
        EXPECT_EQ(f->Traitement(), nullptr);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->VST2->model()->rowCount(), 0);
        EXPECT_EQ(Questions("Enregistrer"), 1);
    }
    EXPECT_EQ(IntOf("select paye_trait from bv_personne where matricule=12"), 0);
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement where matricule=12"), 0);
    auto f = Ouvre(12);
    ASSERT_TRUE(f->Traitement());
    EXPECT_TRUE(f->Traitement()->IsNew);
    EXPECT_EQ(Montant(*f, 401), base);
    EXPECT_TRUE(f->RGautomaticItems->button(0)->isChecked());
    EXPECT_EQ(f->LNet->text(), netInitial);
}

TEST_F(EcranSalaire, AStoredSalaryThatCannotBeReadIsNotShownAndNothingIsStoredOverIt)
{
    Exec(QStringLiteral("insert into bv_personne_traitement (matricule, num_situation, nj, nj_absence, periode_du, "
                        "periode_au, automatic, note, obs) values(12, 0, 30, 4, '01/03/2025', '30/03/2025', 0, 0, '')"));
    Exec(QStringLiteral("update bv_personne set paye_trait=1 where matricule=12"));
    {
        // Another workbench's save holds the file longer than the engine waits.
        fixture::LockedByAnother lock(mDb.Db());
        auto f = Ouvre(12);
        EXPECT_EQ(f->Traitement(), nullptr);
        EXPECT_EQ(f->VST2->model()->rowCount(), 0);
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        const QString message = mPrompts.prompter.entries[0].text;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Le calcul du poste 12 ne peut pas être affiché."))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Impossible de lire le calcul « Traitement » enregistré du poste 12")))
            << message.toStdString();
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BRetourner->click();
    }
    EXPECT_EQ(Questions("Enregistrer"), 0);
    EXPECT_EQ(IntOf("select nj_absence from bv_personne_traitement where matricule=12 and num_situation=0"), 4);
    // The file free again, the stored salary is shown.
    auto f = Ouvre(12);
    ASSERT_TRUE(f->Traitement());
    EXPECT_FALSE(f->Traitement()->IsNew);
    EXPECT_EQ(f->Traitement()->Parametres->Data.nj_absence, 4);
}

TEST_F(EcranSalaire, SteppingBetweenEmployeesAsksToSave)
{
    auto f = Ouvre(11);
    // The first employee: "Premier" and "Précédent" do nothing.
    f->BPremier->click();
    f->Precedent();
    EXPECT_EQ(f->Traitement()->matricule, 11);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());

    Tape(f->EEchelon, "9");
    mPrompts.prompter.Answer(MsgAnswer::No);
    f->BSuivant->click();
    EXPECT_EQ(Questions("Enregistrer"), 1);
    ASSERT_TRUE(f->Traitement());
    EXPECT_EQ(f->Traitement()->matricule, 12);
    EXPECT_EQ(f->DBEdit1->text(), "12");
    EXPECT_EQ(f->ENom->text(), "HADDAD SAMIA");
    EXPECT_EQ(f->EEchelon->text(), "1");
    EXPECT_EQ(IntOf("select count(*) from bv_personne_traitement"), 0);
    EXPECT_EQ(IntOf("select SITUATION_ECHELON from bv_personne where matricule=11"), 3);

    // Saved on the way to the last employee.
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BDernier->click();
    EXPECT_EQ(Questions("Enregistrer"), 2);
    EXPECT_EQ(f->Traitement()->matricule, 14);
    EXPECT_EQ(IntOf("select paye_trait from bv_personne where matricule=12"), 1);
    // The last: "Suivant" and "Dernier" neither move nor save.
    f->Suivant();
    f->BDernier->click();
    EXPECT_EQ(Questions("Enregistrer"), 2);
    EXPECT_EQ(f->Traitement()->matricule, 14);

    mPrompts.prompter.Answer(MsgAnswer::No);
    f->Precedent();
    EXPECT_EQ(f->Traitement()->matricule, 13);
    mPrompts.prompter.Answer(MsgAnswer::No);
    f->BRetourner->click();
    EXPECT_EQ(Questions("Enregistrer"), 4);
    EXPECT_EQ(f->Traitement(), nullptr);
}

TEST_F(EcranSalaire, PictureOfTheScreen)
{
    // Pictures are written only on request: VELMORA_SCREENSHOTS=<folder>.
    const QString dossier = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    auto photo = [&dossier](QWidget& w, const QString& nom) {
        if (!dossier.isEmpty()) {
            EXPECT_TRUE(w.grab().save(QDir(dossier).filePath(nom)));
        }
    };
    auto f = Ouvre(11);
    ASSERT_TRUE(f->Traitement());
    Choisit(f->CB_Etat, 1);
    f->CBShow_Hiden->click();
    for (const QSize taille : {QSize(1280, 800), QSize(1024, 604)}) {
        f->resize(taille);
        QApplication::processEvents();
        photo(*f, QStringLiteral("velmora_salaire_%1x%2.png").arg(taille.width()).arg(taille.height()));
        // Everything fits without squeezing, down to the height of a small screen.
        EXPECT_LE(f->minimumSizeHint().height(), taille.height());
        EXPECT_EQ(f->size(), taille);
    }
    Choisit(f->CB_Etat, 0);
    f->resize(1280, 800);
    QApplication::processEvents();
    photo(*f, QStringLiteral("velmora_salaire_actif.png"));
}

TEST_F(EcranSalaire, ShownModallyOnTheCurrentEmployeeAndSavedOnClosing)
{
    ASSERT_TRUE(mDb.db_bv_personne.FindKey({13}));
    int vu = 0;
    // The screen runs its own event loop: drive it from inside.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFPoste_Traitement*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->Traitement());
        vu = f->Traitement()->matricule;
        Tape(f->EEchelon, "6");
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BRetourner->click();
    });
    ShowPosteTraitement(11);  // the matricule given is not used: the current row is
    EXPECT_EQ(vu, 13);
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_EQ(IntOf("select SITUATION_ECHELON from bv_personne where matricule=13"), 6);
    EXPECT_EQ(IntOf("select paye_trait from bv_personne where matricule=13"), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
