// The inputs of the four pay screens while they are typed: a text that is refused shows the
// pay of the value in force before the edit, a day count that leaves no worked day waits
// until the input is left, and neither saving nor printing goes through while a refusal
// stands.
#include "test_prime_fixture.h"

#include "common/BVLib.h"
#include "workbench/UFPoste_Rappel.h"
#include "workbench/UFPoste_Traitement.h"
#include "workbench/UFPoste_compare_trait.h"
#include "workbench/UFPoste_prime.h"
#include "workbench/ucalculex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

class SaisieEcrans : public PayrollScreenTest {
protected:
    void TearDown() override
    {
        CompareTraitHooks::PrintFicheModificative = nullptr;
        PayrollScreenTest::TearDown();
    }

    /// `ecran` on `matricule`, shown and active.
    std::unique_ptr<TPayScreenBase> Ouvre(const std::function<std::unique_ptr<TPayScreenBase>()>& ecran,
                                          int matricule)
    {
        EXPECT_TRUE(mDb.db_bv_personne.FindKey({matricule}));
        std::unique_ptr<TPayScreenBase> f = ecran();
        f->Demarrer();
        EXPECT_TRUE(ShowActive(f.get()));
        QApplication::processEvents();
        return f;
    }

    /// One keystroke into the input that has the focus: its whole text after the key.
    static void Frappe(QLineEdit* e, const QString& texte)
    {
        e->setText(texte);
        emit e->textEdited(texte);
    }

    /// Line `code` of definition table `table` is typed by hand (the pay model built again).
    void ParSaisie(const char* table, int code)
    {
        Exec(QStringLiteral("update %1 set mode_calcul=0 where code_rub=%2").arg(QLatin1String(table)).arg(code));
        mModel.reset();
        mModel = std::make_unique<TPayeInf>(mDb);
    }

    static double Montant(const TPayScreenBase& f, int code)
    {
        const TTraitement_detail* d = f.Traitement() ? f.Traitement()->GetDetail(0) : nullptr;
        const TLigneRubrique* l = d ? d->FindLigne(code) : nullptr;
        return l ? l->Montant[1] : -1.0;
    }
};

using Fabrique = std::function<std::unique_ptr<TPayScreenBase>()>;

} // namespace

TEST_F(SaisieEcrans, ARefusedTextShowsThePayOfTheValueBeforeTheEdit)
{
    const struct {
        const char* ecran;
        Fabrique cree;
    } ecrans[] = {
        {"salaire", [] { return std::make_unique<TFPoste_Traitement>(); }},
        {"rappel", [] { return std::make_unique<TFPoste_Rappel>(); }},
        {"prime", [] { return std::make_unique<TFPoste_prime>(); }},
        {"comparaison", [] { return std::make_unique<TFPoste_compare_trait>(); }},
    };
    // Keystrokes into an input; the last ones are refused. `prime` only on the bonus screen.
    const struct {
        QLineEdit* TPayScreenBase::* saisie;
        QStringList frappes;
        int acceptees;  // the first keystrokes that are taken
        const char* champ;
        bool prime;
    } saisies[] = {
        {&TPayScreenBase::EEchelon, {"7", "71"}, 1, "Echelon", false},
        {&TPayScreenBase::EEchelon, {"", "1", "13"}, 0, "Echelon", false},
        {&TPayScreenBase::ENote, {"4", "41"}, 1, "Note", true},
        {&TPayScreenBase::ENote, {"3", "36", "36,", "36,5"}, 2, "Note", true},
        {&TPayScreenBase::ETauxmuna, {"2", "2,", "2,5"}, 1, "Taux Munatec", false},
    };
    for (const auto& e : ecrans) {
        SCOPED_TRACE(e.ecran);
        const bool prime = QLatin1String(e.ecran) == QLatin1String("prime");
        std::unique_ptr<TPayScreenBase> f = Ouvre(e.cree, 12);
        ASSERT_TRUE(f->Traitement());
        TTraitementEx& t = *f->Traitement();
        for (const auto& s : saisies) {
            QLineEdit* saisie = (*f).*s.saisie;
            if (s.prime != prime || (prime && saisie == f->ETauxmuna))
                continue;
            SCOPED_TRACE(s.frappes.join(' ').toStdString());
            const QString affiche = saisie->text();
            const QString net = f->LNet->text();
            const TSituationData situation = t.GetSituation(t.Colonne)->Data;
            const double note = t.Parametres->Data.note;
            mPrompts.prompter.entries.clear();
            saisie->setFocus();
            for (int k = 0; k < s.frappes.size(); ++k) {
                SCOPED_TRACE(s.frappes[k].toStdString());
                Frappe(saisie, s.frappes[k]);
                EXPECT_EQ(saisie->text(), s.frappes[k]);
                if (k < s.acceptees) {
                    EXPECT_NE(f->LNet->text(), net);
                    continue;
                }
                // Refused: the pay is that of the value before the edit, whatever was taken
                // on the way.
                EXPECT_EQ(f->LNet->text(), net);
                EXPECT_EQ(t.GetSituation(t.Colonne)->Data, situation);
                EXPECT_EQ(t.Parametres->Data.note, note);
            }
            EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
            if (const QString dossier = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !dossier.isEmpty() && prime)
                f->grab().save(QDir(dossier).filePath(QStringLiteral("prime_note_refusee_%1.png").arg(saisie->text())));
            // Left, the refusal is told; saving and printing are refused while it stands.
            emit saisie->editingFinished();
            const QString champ = QString::fromUtf8(s.champ) + " : ";
            ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
            EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(champ))
                << mPrompts.prompter.entries[0].text.toStdString();
            EXPECT_EQ(f->LNet->text(), net);
            if (auto* comparaison = dynamic_cast<TFPoste_compare_trait*>(f.get())) {
                int impressions = 0;
                CompareTraitHooks::PrintFicheModificative = [&](TTraitement*, qint32, int, int, const QDate&,
                                                                 const QString&) { ++impressions; };
                comparaison->BitBtn4->setEnabled(true);
                comparaison->BitBtn4->click();
                EXPECT_EQ(impressions, 0);
                ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
                EXPECT_TRUE(mPrompts.prompter.entries[1].text.startsWith(champ));
                EXPECT_TRUE(mPrompts.prompter.entries[1].text.contains(QString::fromUtf8("Rien n'est imprimé")))
                    << mPrompts.prompter.entries[1].text.toStdString();
                // Corrected, the sheet prints.
                Frappe(saisie, affiche);
                emit saisie->editingFinished();
                comparaison->BitBtn4->click();
                EXPECT_EQ(impressions, 1);
                CompareTraitHooks::PrintFicheModificative = nullptr;
            } else {
                f->BSave->click();
                ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
                EXPECT_TRUE(mPrompts.prompter.entries[1].text.contains(QString::fromUtf8("Rien n'est enregistré")));
                Frappe(saisie, affiche);
                emit saisie->editingFinished();
            }
            EXPECT_EQ(f->LNet->text(), net);
        }
        mPrompts.prompter.Answer(MsgAnswer::No);
        f->done(QDialog::Rejected);
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_F(SaisieEcrans, ADayCountOnTheWayToAnotherKeepsTheTypedAmounts)
{
    // The index bonus is typed by hand, the rest computed.
    ParSaisie("bv_rubriques", 406);
    auto f = Ouvre([] { return std::make_unique<TFPoste_Traitement>(); }, 12);
    ASSERT_TRUE(f->Traitement());
    TTraitementEx& t = *f->Traitement();
    ASSERT_EQ(t.Parametres->Data.automatic, 0);
    ASSERT_TRUE(SaisitMontant(*f, 406, "1500"));
    ASSERT_EQ(Montant(*f, 406), 1500.0);
    const double net30 = t.GetDetail(0)->FindLigne(1)->Montant[3];

    // 30 becomes 20 by deleting the 3 first; the absence goes through the whole month. Each
    // keystroke that counts worked days is computed at once, the others when the input is left.
    const struct {
        QLineEdit* TPayScreenBase::* saisie;
        QStringList frappes;
        int nj;
        int absence;
    } cas[] = {
        {&TPayScreenBase::ENJ, {"3", "", "0", "20"}, 20, 0},
        {&TPayScreenBase::ENJ_Absence, {"2", "20", "2"}, 20, 2},
        {&TPayScreenBase::ENJ_Absence, {"", "0"}, 20, 0},
        {&TPayScreenBase::ENJ, {"0", "30"}, 30, 0},
    };
    for (const auto& c : cas) {
        QLineEdit* saisie = (*f).*c.saisie;
        SCOPED_TRACE(c.frappes.join(' ').toStdString());
        saisie->setFocus();
        for (const QString& frappe : c.frappes) {
            Frappe(saisie, frappe);
            EXPECT_EQ(Montant(*f, 406), 1500.0) << frappe.toStdString();
            EXPECT_GT(t.Parametres->Data.nj_travail, 0) << frappe.toStdString();
        }
        emit saisie->editingFinished();
        EXPECT_EQ(t.Parametres->Data.nj, c.nj);
        EXPECT_EQ(t.Parametres->Data.nj_absence, c.absence);
        EXPECT_EQ(Montant(*f, 406), 1500.0);
    }
    EXPECT_EQ(t.GetDetail(0)->FindLigne(1)->Montant[3], net30);
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();

    // A month of no day, once the input is left, pays nothing.
    f->ENJ->setFocus();
    Frappe(f->ENJ, "0");
    emit f->ENJ->editingFinished();
    EXPECT_EQ(t.Parametres->Data.nj, 0);
    EXPECT_EQ(f->LNet->text(), "0.00");
    EXPECT_EQ(t.GetDetail(0)->FindLigne(1)->Montant[3], 0.0);
    mPrompts.prompter.Answer(MsgAnswer::No);
    f->done(QDialog::Rejected);
}

TEST_F(SaisieEcrans, AnAbsenceAsLongAsThePeriodWaitsOnTheBonusToo)
{
    // A bonus item typed by hand on the first pay-scale period of the quarter.
    ParSaisie("bv_rubriques1", 408);
    auto f = Ouvre([] { return std::make_unique<TFPoste_prime>(); }, 12);
    ASSERT_TRUE(f->Traitement());
    TTraitementEx& t = *f->Traitement();
    ASSERT_EQ(t.DetailIndex, 0);
    TTraitement_detail& d = *t.GetDetail(0);
    const int jours = d.ParametresDetail->Data.nj;
    ASSERT_GT(jours, 10);
    ASSERT_TRUE(SaisitMontant(*f, 408, "2500"));
    ASSERT_EQ(d.FindLigne(408)->Montant[1], 2500.0);

    f->ENJ_Absence->setFocus();
    for (const QString& frappe : {QStringLiteral("1"), QString::number(jours), QStringLiteral("1")}) {
        SCOPED_TRACE(frappe.toStdString());
        Frappe(f->ENJ_Absence, frappe);
        EXPECT_EQ(d.FindLigne(408)->Montant[1], 2500.0);
        EXPECT_GT(d.ParametresDetail->Data.nj_travail, 0);
    }
    emit f->ENJ_Absence->editingFinished();
    EXPECT_EQ(d.ParametresDetail->Data.nj_absence, 1);
    EXPECT_EQ(d.FindLigne(408)->Montant[1], 2500.0);
    // Absent the whole period, once the input is left: the period pays nothing.
    Frappe(f->ENJ_Absence, QString::number(jours));
    emit f->ENJ_Absence->editingFinished();
    EXPECT_EQ(d.ParametresDetail->Data.nj_travail, 0);
    EXPECT_EQ(d.FindLigne(1)->Montant[3], 0.0);
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();
    mPrompts.prompter.Answer(MsgAnswer::No);
    f->done(QDialog::Rejected);
}
