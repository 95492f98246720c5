/*
 * Builds the monthly salary screen on the shared pay-screen base and moves data both ways between
 * its inputs and a TTraitementEx. Affiche writes the run parameters and situation 1 into the
 * fields, and Lit reads them back with day counts clamped and out-of-range dates ignored. Every
 * watched input leads, through the base, to a recomputation. The period start can be typed, reset
 * to the current month, or stepped among sorted pay-scale and fixed dates; each path ends in
 * PeriodeChange, which recomputes only for dates inside the accepted span.
 */
#include "workbench/UFPoste_Traitement.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "core/UPayeType.h"
#include "workbench/ucalculex.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A month is paid for 0 to 30 days; absence cannot exceed them.
constexpr int kJoursMax = 30;
// Pay dates the screen accepts.
const QDate kPremierePeriode(1994, 1, 1);
const QDate kDernierePeriode(2050, 12, 31);

// The ISO form makes string order equal date order, so PeriodeEtape can dedupe and sort dates as
// strings: 2004-01-01 sorts before 2012-01-01, which day-first text would not guarantee.
QString Cle(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// ENote and EObs are hidden but stay watched and in the input order, so Affiche and Lit still
// carry their values.
TFPoste_Traitement::TFPoste_Traitement(qint32 typePaye, QWidget* parent)
    : TPayScreenBase(typePaye, {QStringLiteral("Rubriques"), QStringLiteral("Montant")}, parent)
{
    setWindowTitle(QStringLiteral("Traitement Mensuel"));

    LHistorique = new QLabel(QStringLiteral("Consulter l'historique des traitements du 12/01/1994 au ") +
                                 DateCourte(Today()),
                             this);
    BMoisCourant = new QPushButton(QStringLiteral("Mois courant"), this);
    BPeriodePrecedente = new QPushButton(QStringLiteral("<"), this);
    BPeriodeSuivante = new QPushButton(QStringLiteral(">"), this);
    BPeriodePrecedente->setFixedWidth(28);
    BPeriodeSuivante->setFixedWidth(28);
    ENote->setVisible(false);
    EObs->setVisible(false);

    // Run parameters.
    auto* parametres = new QGroupBox(QStringLiteral("Paramètres"), this);
    {
        auto* v = new QVBoxLayout(parametres);
        v->setContentsMargins(6, 4, 6, 4);
        v->setSpacing(2);
        auto* periode = new QHBoxLayout;
        auto* titre = new QLabel(QStringLiteral("Périodes Barèmes -->"), parametres);
        titre->setBuddy(EPeriode_du);
        periode->addWidget(titre);
        periode->addWidget(EPeriode_du);
        periode->addWidget(BPeriodePrecedente);
        periode->addWidget(BPeriodeSuivante);
        periode->addWidget(BMoisCourant);
        periode->addStretch();
        v->addLayout(periode);
        v->addLayout(LigneSaisies({{QStringLiteral("Nombre Jour"), ENJ},
                                   {QStringLiteral("Absence"), ENJ_Absence},
                                   {QStringLiteral("Nombre Jour Net"), ENJ_Net}}));
        v->addWidget(RGautomatic);
    }

    DisposeEcran({CreeIdentite()}, {parametres, CreeGrades(), CreeSituation()}, {LHistorique});
    AjusteHauteur(1200);

    // Every input recomputes the pay as it changes.
    for (QLineEdit* e : {ENJ, ENJ_Absence, EEchelon, Enea, ene10, Enescol, ETauxmuna, Etaux_exonirg,
                         Enpboni, ETauxiepas, ENote, EObs})
        Surveille(e);
    for (QComboBox* c : {CB_qualif, CB_sf, CB_ct, CB_icaf, CB_Etat})
        Surveille(c);
    connect(EPeriode_du, &QLineEdit::textEdited, this, &TFPoste_Traitement::PeriodeChange);
    // Only typing (textEdited) reaches PeriodeChange directly; setText does not emit it, which is
    // why MoisCourant and PeriodeEtape call PeriodeChange themselves.
    connect(EPeriode_du, &QLineEdit::editingFinished, this, [this] { QuitteSaisie(EPeriode_du); });
    connect(BMoisCourant, &QPushButton::clicked, this, &TFPoste_Traitement::MoisCourant);
    connect(BPeriodePrecedente, &QPushButton::clicked, this, [this] { PeriodeEtape(-1); });
    connect(BPeriodeSuivante, &QPushButton::clicked, this, [this] { PeriodeEtape(+1); });
    // ENJ_Net is in the input order but not watched: Affiche fills it from nj_travail with
    // setText, and Lit never reads it back.
    SetOrdreSaisie({ENJ, ENJ_Absence, ENJ_Net, EPeriode_du, EEchelon, Enea, ene10, Enescol, ETauxmuna,
                    Etaux_exonirg, Enpboni, ETauxiepas, ENote, EObs});
}

void TFPoste_Traitement::Affiche(TTraitementEx& t)
{
    const TParametresData& p = t.Parametres->Data;
    LNet->setText(QStringLiteral("0.00"));
    MontreTexte(EPeriode_du, DateCourte(p.periode_du));
    MontreTexte(ENJ, QString::number(p.nj));
    MontreTexte(ENJ_Absence, QString::number(p.nj_absence));
    // The radio is checked with its group's signals blocked, so showing a value is not taken as an
    // edit; an id with no button leaves the current choice.
    if (QAbstractButton* mode = RGautomaticItems->button(p.automatic)) {
        const QSignalBlocker bloque(RGautomaticItems);
        mode->setChecked(true);
    }
    MontreTexte(ENote, FormatReal2(p.note));
    ENJ_Net->setText(QString::number(p.nj_travail));
    MontreTexte(EObs, p.obs);
    ETauxiepas->setEnabled(true);
    AfficheSituation(*t.Situation1, t.DetailAffiche());
    // An unreadable start gives an invalid QDate, which never equals the first of the month, so
    // the button then stays enabled.
    BMoisCourant->setEnabled(LitDate(EPeriode_du, QDate()) != FirstDayOfMonth(Today()));

    static const char* const kBlocages[] = {"", "POSTE BLOQUE SAUF PF", "MATERNITE", "POSTE BLOQUE"};
    const int etat = t.Situation1->Data.Etat;
    // Etat 1 to 3 picks a caption; 0 hides the label; any other value shows it empty.
    LBlocage->setText(etat >= 1 && etat <= 3 ? QString::fromUtf8(kBlocages[etat]) : QString());
    LBlocage->setVisible(etat != 0);
}

void TFPoste_Traitement::Lit(TTraitementEx& t)
{
    TParametresData p = t.Parametres->Data;
    // A start outside the pay dates is left in the field and not computed.
    const QDate du = LitDate(EPeriode_du, p.periode_du);
    if (du >= kPremierePeriode && du <= kDernierePeriode)
        p.periode_du = du;
    // Days are clamped to 0..30 first, and absence to 0..nj after that, so absence uses the
    // clamped count: typing 35 days and 40 absent gives nj 30 and nj_absence 30.
    p.nj = std::clamp(LitValeur(ENJ, p.nj), 0, kJoursMax);
    p.nj_absence = std::clamp(LitValeur(ENJ_Absence, p.nj_absence), 0, p.nj);
    // checkedId is -1 when no radio is checked, and the stored mode is then kept.
    if (RGautomaticItems->checkedId() >= 0)
        p.automatic = RGautomaticItems->checkedId();
    p.note = LitValeur(ENote, p.note);
    // Only the first 50 characters of the observation are kept.
    p.obs = EObs->text().left(50);
    t.Parametres->SetData(p);

    TSituationData d = t.Situation1->Data;
    LitSituation(d);
    t.Situation1->SetData(d);
}

void TFPoste_Traitement::PeriodeChange()
{
    const QDate du = LitDate(EPeriode_du, QDate());
    BMoisCourant->setEnabled(du != FirstDayOfMonth(Today()));
    // The field is passed only when it has the focus; after a button click it is null.
    if (du.isValid() && du >= kPremierePeriode && du <= kDernierePeriode)
        ChangeSaisie(EPeriode_du->hasFocus() ? EPeriode_du : nullptr);
}

void TFPoste_Traitement::MoisCourant()
{
    EPeriode_du->setText(DateCourte(FirstDayOfMonth(Today())));
    PeriodeChange();
}

void TFPoste_Traitement::PeriodeEtape(int sens)
{
    // An unreadable start steps from today.
    const QDate du = LitDate(EPeriode_du, Today());
    // The dates a pay period may start on: every pay-scale period, the reforms of the
    // allowances, today, and the present start.
    QStringList cles = {Cle(du), Cle(Today())};
    // Pay-scale periods are added only when the pay info and its period list exist; otherwise the
    // steps are only today, the present start and the fixed dates.
    if (PayeInf && PayeInf->Periodes)
        for (int i = 0; i < PayeInf->Periodes->Count(); ++i)
            cles << Cle(PayeInf->Periodes->GetItem(i)->ddebut);
    for (const QDate& d : {QDate(2002, 10, 1), QDate(2004, 1, 1), QDate(2006, 7, 1), QDate(2012, 1, 1),
                           QDate(2015, 1, 1)})
        cles << Cle(d);
    cles.removeDuplicates();
    cles.sort();
    // The present start is always in the list, so indexOf is never -1. Stepping past either end
    // stays on the first or last date. With sorted keys [2002-10-01, 2004-01-01, present] and sens
    // -1, index 2 becomes 1, which is 2004-01-01.
    const int i = std::clamp(int(cles.indexOf(Cle(du))) + sens, 0, int(cles.size()) - 1);
    EPeriode_du->setText(DateCourte(QDate::fromString(cles[i], QStringLiteral("yyyy-MM-dd"))));
    PeriodeChange();
}

void ShowPosteTraitement(qint32, qint32 typePaye)
{
    ShowPayScreen<TFPoste_Traitement>(typePaye);
}
