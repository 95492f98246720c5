#include "workbench/UFPoste_Rappel.h"

#include "common/BVLib.h"
#include "core/UPayeType.h"
#include "workbench/PosteHooks.h"
#include "workbench/UFPoste_compare_trait.h"
#include "workbench/ucalculex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QColor kDifferent(0xFF, 0x00, 0x00);
const QColor kPareil(0x00, 0x00, 0x00);

/// The font colour of an input: red when the two situations differ in its field.
void Colore(QWidget* saisie, bool different)
{
    const QColor c = different ? kDifferent : kPareil;
    QPalette p = saisie->palette();
    if (p.color(QPalette::Active, QPalette::Text) == c && p.color(QPalette::Active, QPalette::ButtonText) == c)
        return;
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Text, c);
        p.setColor(g, QPalette::ButtonText, c);
    }
    saisie->setPalette(p);
}

} // namespace

TFPoste_Rappel::TFPoste_Rappel(QWidget* parent)
    : TFPoste_Rappel(TypePayeRappel, QStringLiteral("Rappel"), parent)
{
    Construit({ETauxiepas, CB_Etat});
}

TFPoste_Rappel::TFPoste_Rappel(qint32 typePaye, const QString& titre, QWidget* parent)
    : TPayScreenBase(typePaye,
                     {QStringLiteral("Rubriques"), QStringLiteral("Nouveau"), QStringLiteral("Ancien"),
                      QStringLiteral("Différence")},
                     parent)
{
    setWindowTitle(titre);
    CreePeriodes();
    TabControl1 = new QTabBar(this);
    TabControl1->addTab(QStringLiteral("Nouvelle Situation  "));
    TabControl1->addTab(QStringLiteral("Ancienne Situation  "));
    TabControl1->setDrawBase(false);
    // Clicking a tab takes the focus, so that the input being typed hands its value to the
    // situation it belongs to before the other one is shown.
    TabControl1->setFocusPolicy(Qt::StrongFocus);
    BitBtn2 = new QPushButton(QStringLiteral("Reset"), this);
    BitBtn2->setToolTip(QStringLiteral("La nouvelle situation reprend l'ancienne"));

    ENJ->setReadOnly(true);
    // Not on this screen: the mark, the calculation mode (still shown and read unseen) and
    // the former categories.
    for (QWidget* w : {static_cast<QWidget*>(ENote), static_cast<QWidget*>(RGautomatic),
                       static_cast<QWidget*>(Label37), static_cast<QWidget*>(Label36)})
        w->setVisible(false);
}

void TFPoste_Rappel::Construit(const QList<QWidget*>& omises, QWidget* entete, const QList<QWidget*>& commandes)
{
    mOmises = omises;

    auto* parametres = new QGroupBox(QStringLiteral("Paramètres"), this);
    {
        auto* v = new QVBoxLayout(parametres);
        v->setContentsMargins(6, 4, 6, 4);
        v->setSpacing(3);
        v->addLayout(LigneIntervalle());
        v->addWidget(CBPeriode);
        v->addLayout(LigneSaisies({{QStringLiteral("Nombre Jour"), ENJ},
                                   {QStringLiteral("Absence"), ENJ_Absence},
                                   {QStringLiteral("Nombre Jour Net"), ENJ_Net}}));
        auto* obs = LigneSaisies({{QStringLiteral("Observ."), EObs}});
        obs->setStretchFactor(EObs, 1);
        v->addLayout(obs);
    }
    auto* onglets = new QWidget(this);
    {
        auto* h = new QHBoxLayout(onglets);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(TabControl1);
        h->addStretch();
        h->addWidget(BitBtn2);
    }
    QList<QWidget*> saisies = {EEchelon, Enea, ene10, Enescol, ETauxmuna, Etaux_exonirg, Enpboni, ETauxiepas,
                               CB_qualif, CB_sf, CB_ct, CB_icaf, CB_Etat};
    for (QWidget* w : omises) {
        saisies.removeAll(w);
        w->setVisible(false);
    }
    QList<QWidget*> haut = {CreeIdentite()};
    if (entete)
        haut.prepend(entete);
    DisposeEcran(haut, {parametres, onglets, CreeGrades(), CreeSituation(saisies)}, {}, false);
    // The screen's own commands open the command bar.
    if (auto* barre = qobject_cast<QBoxLayout*>(BRetourner->parentWidget()->layout()))
        for (int i = 0; i < commandes.size(); ++i)
            barre->insertWidget(i, commandes[i]);
    AjusteHauteur(1260);

    // Every input recomputes as it changes.
    QList<QWidget*> ordre = {EPeriode_du, EPeriode_au, EObs, ENJ, ENJ_Absence, ENJ_Net};
    for (QLineEdit* e : {EEchelon, Enea, ene10, Enescol, ETauxmuna, Etaux_exonirg, ETauxiepas, Enpboni}) {
        if (omises.contains(e))
            continue;
        ordre << e;
        Surveille(e);
    }
    Surveille(ENJ_Absence);
    Surveille(EObs);
    for (QComboBox* c : {CB_qualif, CB_sf, CB_ct, CB_icaf})
        Surveille(c);
    SetOrdreSaisie(ordre);

    connect(TabControl1, &QTabBar::currentChanged, this, &TFPoste_Rappel::ChoisitSituation);
    connect(BitBtn2, &QPushButton::clicked, this, &TFPoste_Rappel::Reset);
}

bool TFPoste_Rappel::NetAvantGrille() const
{
    return TypePaye() == TypePayeRappel;
}

void TFPoste_Rappel::PrepareTraitement(TTraitementEx& t)
{
    t.Colonne = 1;
    const QSignalBlocker bloque(TabControl1);
    TabControl1->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------------------
// Display and gathering

void TFPoste_Rappel::AfficheParametres(const TParametresData& p, bool recapitulation)
{
    MontreTexte(ENJ, QString::number(p.nj));
    // The absence is typed per period; the recapitulation shows their sum.
    ENJ_Absence->setReadOnly(recapitulation);
    MontreTexte(ENJ_Absence, QString::number(p.nj_absence));
    if (QAbstractButton* mode = RGautomaticItems->button(p.automatic)) {
        const QSignalBlocker bloque(RGautomaticItems);
        mode->setChecked(true);
    }
    MontreTexte(ENJ_Net, QString::number(p.nj_travail));
}

void TFPoste_Rappel::MarqueDifferences(const TSituationData& n, const TSituationData& a)
{
    const std::pair<QWidget*, bool> champs[] = {
        {CB_grade_origine, n.grade_origine != a.grade_origine},
        {CB_grade_actuel, n.grade_actuel != a.grade_actuel},
        {CB_grade_fonction, n.grade_fonction != a.grade_fonction},
        {CB_qualif, n.qualification != a.qualification},
        {CB_sf, n.sf != a.sf},
        {CB_ct, n.ct != a.ct},
        {CB_icaf, n.icaf != a.icaf},
        {Enea, n.nea != a.nea},
        {ene10, n.ne10 != a.ne10},
        {Enescol, n.nescol != a.nescol},
        {ETauxmuna, n.tauxmuna != a.tauxmuna},
        {Etaux_exonirg, n.tauxexonirg != a.tauxexonirg},
        {ETauxiepas, n.tauxiepas != a.tauxiepas},
        {Enpboni, n.npboni != a.npboni},
        {EEchelon, n.echelon != a.echelon},
    };
    for (const auto& [saisie, different] : champs)
        if (!mOmises.contains(saisie))
            Colore(saisie, different);
}

void TFPoste_Rappel::Affiche(TTraitementEx& t)
{
    LNet->setText(QStringLiteral("0.00"));
    RemplitPeriodes(t);
    const TParametresData& run = t.Parametres->Data;
    MontreTexte(EPeriode_du, DateCourte(run.periode_du));
    MontreTexte(EPeriode_au, DateCourte(run.periode_au));
    const TTraitement_detail* detail = t.DetailAffiche();
    AfficheParametres(detail ? detail->ParametresDetail->Data : run, !detail);
    // The remark belongs to the run, whichever period is shown.
    MontreTexte(EObs, run.obs);

    if (const TSituationInf* sit = t.GetSituation(t.Colonne))
        AfficheSituation(*sit, detail);
    {
        const QSignalBlocker bloque(TabControl1);
        TabControl1->setCurrentIndex(t.Colonne == 2 ? 1 : 0);
    }
    if (t.Situation1 && t.Situation2)
        MarqueDifferences(t.Situation1->Data, t.Situation2->Data);

    LBlocage->setText(CBPeriode->currentText());
    LBlocage->setVisible(true);
    SignalePeriodesSansGrille(t);
}

void TFPoste_Rappel::SignalePeriodesSansGrille(const TTraitementEx& t)
{
    if (TypePaye() == TypePayeRappel)
        mAvisGrille.Signale(t);
}

void TFPoste_Rappel::Lit(TTraitementEx& t)
{
    const int mode = RGautomaticItems->checkedId();
    if (TTraitement_detail* detail = t.DetailAffiche()) {
        // A period shown: its own absence days, never more than its days.
        TParametresData p = detail->ParametresDetail->Data;
        p.nj_absence = std::clamp(LitValeur(ENJ_Absence, p.nj_absence), 0, std::max(p.nj, 0));
        if (mode >= 0)
            p.automatic = mode;
        detail->ParametresDetail->SetData(p);
        TParametresData run = t.Parametres->Data;
        run.obs = EObs->text().left(50);
        // The comparison is a month: its one detail is computed on a copy of the run's
        // parameters, so the absence typed there is the run's (else the copy would drop it).
        if (t.TypePaye == TypePayeCompare)
            run.nj_absence = p.nj_absence;
        t.Parametres->SetData(run);
    } else {
        // The interval is not read here: the dates are applied when their field is left or
        // on "Refresh" (a date on its way, typed key by key, would cut the absences).
        TParametresData run = t.Parametres->Data;
        if (mode >= 0)
            run.automatic = mode;
        run.obs = EObs->text().left(50);
        t.Parametres->SetData(run);
    }

    if (TSituationInf* sit = t.GetSituation(t.Colonne)) {
        TSituationData d = sit->Data;
        LitSituation(d);
        // Inputs this screen does not show keep the situation's values.
        d.Etat = sit->Data.Etat;
        if (mOmises.contains(ETauxiepas))
            d.tauxiepas = sit->Data.tauxiepas;
        sit->SetData(d);
    }
}

// ---------------------------------------------------------------------------------------
// Situations

void TFPoste_Rappel::ChoisitSituation(int onglet)
{
    if (!mTraitement)
        return;
    // The input being typed belongs to the situation shown until now: it hands its value
    // over first, and then shows the other situation's.
    if (QWidget* saisie = QApplication::focusWidget(); saisie && saisie != TabControl1 && isAncestorOf(saisie))
        saisie->clearFocus();
    mTraitement->Recalculer();
    OublieRefus();
    mTraitement->Colonne = onglet == 1 ? 2 : 1;
    mTraitement->Refresh();
}

void TFPoste_Rappel::Reset()
{
    if (!mTraitement || !mTraitement->Situation1 || !mTraitement->Situation2)
        return;
    OublieRefus();
    mTraitement->Situation1->SetData(mTraitement->Situation2->Data);
    mTraitement->Refresh();
}

// ---------------------------------------------------------------------------------------

void ShowPosteRappel()
{
    ShowPayScreen<TFPoste_Rappel>();
}

void RegisterRappelScreens()
{
    // Both screens work on the positions list's current row.
    PosteHooks.ShowPosteRappel = [](int) { ShowPosteRappel(); };
    PosteHooks.ShowPosteCompareTrait = [](int) { ShowPosteCompareTrait(); };
}
