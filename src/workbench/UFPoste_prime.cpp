#include "workbench/UFPoste_prime.h"

#include "common/BVLib.h"
#include "core/UPayeType.h"
#include "workbench/PosteHooks.h"
#include "workbench/UFConfigRubrique.h"
#include "workbench/ucalculex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace
{

/// Text typed in capitals, as the remarks are kept.
class Majuscules : public QValidator
{
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QLabel* Libelle(const QString& texte, QWidget* buddy)
{
    auto* l = new QLabel(texte);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TFPoste_prime::TFPoste_prime(QWidget* parent)
    : TPayScreenBase(TypePayePrime, {QStringLiteral("Rubriques"), QStringLiteral("Montant")}, parent)
{
    setWindowTitle(QStringLiteral("Calcul de la Prime de rendement"));

    LTitre = new QLabel(QStringLiteral("Prime de rendement"), this);
    LTitre->setAlignment(Qt::AlignCenter);
    LTitre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15pt; color: #0A3D8F;"));
    CreePeriodes();
    // The bonus has no bank account, no IEP rate, no former categories; the family and
    // rate inputs only carry the situation's values, and the state stays "ACTIVE".
    for (QWidget* w :
         {static_cast<QWidget*>(DBERIB_BANQUE), static_cast<QWidget*>(DBERIB_AGENCE),
          static_cast<QWidget*>(DBERIB_COMPTE), static_cast<QWidget*>(DBERIB_CLE),
          static_cast<QWidget*>(ETauxiepas), static_cast<QWidget*>(Label37), static_cast<QWidget*>(Label36),
          static_cast<QWidget*>(Enea), static_cast<QWidget*>(ene10), static_cast<QWidget*>(Enescol),
          static_cast<QWidget*>(ETauxmuna), static_cast<QWidget*>(Etaux_exonirg),
          static_cast<QWidget*>(Enpboni), static_cast<QWidget*>(CB_Etat)})
        w->setVisible(false);
    ENJ->setReadOnly(true);
    CB_icaf->setEnabled(false);
    // Every line of the bonus is shown: the display options change nothing here.
    CBShow_Hiden->setChecked(true);
    CBShow_Hiden->setEnabled(false);
    CBShow_Disabled->setEnabled(false);
    ENote->setValidator(new Majuscules(ENote));
    EObs->setValidator(new Majuscules(EObs));
    LBlocage->setStyleSheet(QStringLiteral("color: #0A3D8F; font-weight: bold; font-size: 11pt;"));

    // Identity.
    auto* identite = new QWidget(this);
    auto* ligne = new QHBoxLayout(identite);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->addWidget(Libelle(QStringLiteral("Matricule"), DBEdit1));
    ligne->addWidget(DBEdit1);
    ligne->addWidget(ENom, 1);

    // Bonus period, days, mark and remark.
    auto* parametres = new QGroupBox(QStringLiteral("Paramètres"), this);
    {
        auto* v = new QVBoxLayout(parametres);
        v->setContentsMargins(6, 4, 6, 4);
        v->setSpacing(3);
        v->addLayout(LigneIntervalle());
        v->addWidget(CBPeriode);
        v->addLayout(LigneSaisies({{QStringLiteral("Nbr.Jr Brut"), ENJ},
                                   {QStringLiteral("Absence"), ENJ_Absence},
                                   {QStringLiteral("Nbr.Jr Net"), ENJ_Net}}));
        auto* note = LigneSaisies({{QStringLiteral("Note -->"), ENote}, {QStringLiteral("Observ."), EObs}});
        note->setStretchFactor(EObs, 1);
        v->addLayout(note);
        v->addWidget(RGautomatic);
    }

    DisposeEcran({LTitre, identite},
                 {parametres, CreeGrades(), CreeSituation({EEchelon, CB_qualif, CB_sf, CB_ct, CB_icaf})}, {});
    AjusteHauteur(1200);

    for (QLineEdit* e : {ENJ_Absence, EEchelon, ENote, EObs})
        Surveille(e);
    for (QComboBox* c : {CB_qualif, CB_sf, CB_ct})
        Surveille(c);
    SetOrdreSaisie({EPeriode_du, EPeriode_au, EObs, ENJ, ENJ_Absence, ENJ_Net, ENote, EEchelon, Enea, ene10,
                    Enescol, ETauxmuna, Etaux_exonirg, Enpboni});
    // The screen opens on the mark, with the first pay-scale period shown (the date fields
    // would switch to the totals).
    ENote->setFocus();
}

void TFPoste_prime::Affiche(TTraitementEx& t)
{
    LNet->setText(QStringLiteral("0.00"));
    RemplitPeriodes(t);
    const TParametresData& run = t.Parametres->Data;
    MontreTexte(EPeriode_du, DateCourte(run.periode_du));
    MontreTexte(EPeriode_au, DateCourte(run.periode_au));
    MontreTexte(ENote, FormatReal2(run.note));
    MontreTexte(EObs, run.obs);

    // Days and absence: of the shown period, or of the whole bonus on the totals, where the
    // absence is the sum of the periods' and is not typed.
    const TTraitement_detail* detail = t.DetailAffiche();
    const TParametresData& p = detail ? detail->ParametresDetail->Data : run;
    ENJ_Absence->setReadOnly(!detail);
    MontreTexte(ENJ, QString::number(p.nj));
    MontreTexte(ENJ_Absence, QString::number(p.nj_absence));
    if (QAbstractButton* mode = RGautomaticItems->button(run.automatic)) {
        const QSignalBlocker bloque(RGautomaticItems);
        mode->setChecked(true);
    }
    ENJ_Net->setText(QString::number(p.nj_travail));

    AfficheSituation(*t.Situation1, detail);
    LBlocage->setText(CBPeriode->currentText());
    LBlocage->setVisible(true);
    SignalePeriodesSansGrille(t);
}

void TFPoste_prime::SignalePeriodesSansGrille(const TTraitementEx& t)
{
    mAvisGrille.Signale(t);
}

void TFPoste_prime::Lit(TTraitementEx& t)
{
    // The mode is the whole bonus's (the pay and the grid read the run's), whichever view
    // it was chosen on.
    const int mode = RGautomaticItems->checkedId();
    // The period is not read here: its dates are applied when their field is left or on
    // "Refresh", never while they are typed.
    TParametresData run = t.Parametres->Data;
    if (mode >= 0)
        run.automatic = mode;
    t.Parametres->SetData(run);
    if (TTraitement_detail* detail = t.DetailAffiche()) {
        TParametresData p = detail->ParametresDetail->Data;
        // Absence within the period's days.
        p.nj_absence = std::clamp(LitValeur(ENJ_Absence, p.nj_absence), 0, std::max(p.nj, 0));
        if (mode >= 0)
            p.automatic = mode;
        detail->ParametresDetail->SetData(p);
    }
    run = t.Parametres->Data;
    // A refused mark leaves the mark in force.
    run.note = LitValeur(ENote, run.note);
    run.obs = EObs->text().left(50);
    t.Parametres->SetData(run);

    TSituationData s = t.Situation1->Data;
    const TSituationData avant = s;
    LitSituation(s);
    // What has no input on this screen keeps the situation's own values.
    s.nea = avant.nea;
    s.ne10 = avant.ne10;
    s.nescol = avant.nescol;
    s.tauxmuna = avant.tauxmuna;
    s.tauxexonirg = avant.tauxexonirg;
    s.npboni = avant.npboni;
    s.tauxiepas = avant.tauxiepas;
    s.Etat = avant.Etat;
    if (s.sf == 0)
        s.ct = 0;
    t.Situation1->SetData(s);
}

void TFPoste_prime::GradeChange()
{
    // The pay lowers the full mark to the highest the new grade allows.
    ENote->setText(QStringLiteral("40.00"));
}

void ShowPostePrime()
{
    ShowPayScreen<TFPoste_prime>();
}

void RegisterPostePrime()
{
    PosteHooks.ShowPostePrime = [](int) { ShowPostePrime(); };
    PayScreenHooks::ShowConfigRubrique = [](TRubrique_Def& def, int set) {
        return ShowConfigRubrique(def, set);
    };
}
