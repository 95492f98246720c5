#include "workbench/UFPoste_Rappel.h"

#include "common/BVLib.h"
#include "common/Prompter.h"
#include "core/UPayeType.h"
#include "workbench/PosteHooks.h"
#include "workbench/UFPoste_compare_trait.h"
#include "workbench/ucalculex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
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
    EPeriode_au = new QLineEdit(this);
    EPeriode_au->setFixedWidth(EPeriode_du->width());
    Button5 = new QPushButton(QStringLiteral("Refresh"), this);
    CBPeriode = new QComboBox(this);
    CBPeriode->addItem(QStringLiteral("Récapitulation des Périodes Barèmes"));
    CBPeriode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBPeriode->setMinimumContentsLength(44);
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
        auto* periode = new QHBoxLayout;
        auto* du = new QLabel(QStringLiteral("Période du"), parametres);
        du->setBuddy(EPeriode_du);
        auto* au = new QLabel(QStringLiteral("au"), parametres);
        au->setBuddy(EPeriode_au);
        periode->addWidget(du);
        periode->addWidget(EPeriode_du);
        periode->addWidget(au);
        periode->addWidget(EPeriode_au);
        periode->addWidget(Button5);
        periode->addStretch();
        v->addLayout(periode);
        v->addWidget(CBPeriode);
        auto* jours = new QHBoxLayout;
        const std::pair<const char*, QLineEdit*> champs[] = {
            {"Nombre Jour", ENJ}, {"Absence", ENJ_Absence}, {"Nombre Jour Net", ENJ_Net}};
        for (const auto& [texte, saisie] : champs) {
            auto* l = new QLabel(QString::fromUtf8(texte), parametres);
            l->setBuddy(saisie);
            jours->addWidget(l);
            jours->addWidget(saisie);
            jours->addSpacing(6);
        }
        jours->addStretch();
        v->addLayout(jours);
        auto* obs = new QHBoxLayout;
        auto* l = new QLabel(QStringLiteral("Observ."), parametres);
        l->setBuddy(EObs);
        obs->addWidget(l);
        obs->addWidget(EObs, 1);
        v->addLayout(obs);
    }
    auto* onglets = new QHBoxLayout;
    onglets->addWidget(TabControl1);
    onglets->addStretch();
    onglets->addWidget(BitBtn2);

    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(4);
    gauche->addWidget(parametres);
    gauche->addLayout(onglets);
    gauche->addWidget(CreeGrades());
    QList<QWidget*> saisies = {EEchelon, Enea, ene10, Enescol, ETauxmuna, Etaux_exonirg, Enpboni, ETauxiepas,
                               CB_qualif, CB_sf, CB_ct, CB_icaf, CB_Etat};
    for (QWidget* w : omises) {
        saisies.removeAll(w);
        w->setVisible(false);
    }
    gauche->addWidget(CreeSituation(saisies));
    gauche->addStretch();
    auto* droite = new QVBoxLayout;
    droite->addWidget(LBlocage);
    droite->addWidget(CreeGrille(), 1);
    auto* corps = new QHBoxLayout;
    corps->addLayout(gauche, 0);
    corps->addLayout(droite, 1);

    auto* barre = new QHBoxLayout;
    for (QWidget* c : commandes)
        barre->addWidget(c);
    barre->addWidget(CreeCommandes(false), 1);

    auto* fenetre = new QVBoxLayout(this);
    fenetre->setContentsMargins(8, 6, 8, 6);
    fenetre->setSpacing(4);
    if (entete)
        fenetre->addWidget(entete);
    fenetre->addWidget(CreeIdentite());
    fenetre->addLayout(corps, 1);
    fenetre->addLayout(barre);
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

    for (QLineEdit* e : {EPeriode_du, EPeriode_au}) {
        connect(e, &QLineEdit::textEdited, this, &TFPoste_Rappel::IntervalleChange);
        e->installEventFilter(this);
    }
    connect(Button5, &QPushButton::clicked, this, &TFPoste_Rappel::AppliqueIntervalle);
    connect(CBPeriode, &QComboBox::activated, this, &TFPoste_Rappel::ChoisitPeriode);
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

bool TFPoste_Rappel::eventFilter(QObject* object, QEvent* event)
{
    // The interval is edited on the recapitulation.
    if (event->type() == QEvent::FocusIn && (object == EPeriode_du || object == EPeriode_au) && mTraitement &&
        mTraitement->DetailIndex != -1) {
        CBPeriode->setCurrentIndex(0);
        ChoisitPeriode(0);
    }
    return TPayScreenBase::eventFilter(object, event);
}

// ---------------------------------------------------------------------------------------
// Display and gathering

void TFPoste_Rappel::RemplitPeriodes(TTraitementEx& t)
{
    QStringList items = {QStringLiteral("Récapitulation des Périodes Barèmes")};
    for (int i = 0; i < t.DetailCount(); ++i) {
        const TParametresData& p = t.GetDetail(i)->ParametresDetail->Data;
        items << QStringLiteral("Période barème du ") + DateCourte(p.periode_du) + QStringLiteral(" au ") +
                     DateCourte(p.periode_au);
    }
    const QSignalBlocker bloque(CBPeriode);
    QStringList presents;
    for (int i = 0; i < CBPeriode->count(); ++i)
        presents << CBPeriode->itemText(i);
    if (presents != items) {
        CBPeriode->clear();
        CBPeriode->addItems(items);
    }
    if (t.DetailIndex >= t.DetailCount() && t.DetailIndex != 0) {
        // The period shown is no longer in the interval: show the first one.
        t.DetailIndex = 0;
        t.ClearTree();
        t.BuildRows();
    }
    CBPeriode->setCurrentIndex(std::clamp(t.DetailIndex + 1, 0, int(CBPeriode->count()) - 1));
}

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
}

void TFPoste_Rappel::Lit(TTraitementEx& t)
{
    const int mode = RGautomaticItems->checkedId();
    if (TTraitement_detail* detail = t.DetailAffiche()) {
        // A period shown: its own absence days, never more than its days.
        TParametresData p = detail->ParametresDetail->Data;
        p.nj_absence = std::clamp(LitEntier(ENJ_Absence), 0, std::max(p.nj, 0));
        if (mode >= 0)
            p.automatic = mode;
        detail->ParametresDetail->SetData(p);
        TParametresData run = t.Parametres->Data;
        run.obs = EObs->text().left(50);
        t.Parametres->SetData(run);
    } else {
        TParametresData run = t.Parametres->Data;
        run.periode_du = LitDate(EPeriode_du, run.periode_du);
        run.periode_au = LitDate(EPeriode_au, run.periode_au);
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
// Interval, periods and situations

void TFPoste_Rappel::IntervalleChange()
{
    if (!mTraitement)
        return;
    const QDate du = LitDate(EPeriode_du, QDate());
    const QDate au = LitDate(EPeriode_au, QDate());
    const TPeriode_bareme* periodes = PayeInf ? PayeInf->Periodes.get() : nullptr;
    // A date being typed is applied once both dates are whole and within the pay scales.
    if (du.isValid() && au.isValid() && periodes && periodes->Covers(du, au))
        AppliqueIntervalle();
}

bool TFPoste_Rappel::AppliqueIntervalle()
{
    if (!mTraitement)
        return false;
    const QDate du = LitDate(EPeriode_du, QDate());
    const QDate au = LitDate(EPeriode_au, QDate());
    for (const auto& [date, saisie] : {std::pair{du, EPeriode_du}, std::pair{au, EPeriode_au}}) {
        if (!date.isValid()) {
            ShowMessageBox(windowTitle(),
                           QStringLiteral("« %1 » n'est pas une date : tapez-la sous la forme jj/mm/aaaa "
                                          "(par exemple 01/01/2024). La période reste inchangée.")
                               .arg(Trimmed(saisie->text())),
                           MsgIcon::Warning);
            return false;
        }
    }
    if (au < du) {
        ShowMessageBox(windowTitle(),
                       QStringLiteral("La période se termine le %1, avant de commencer le %2 : elle reste "
                                      "inchangée.")
                           .arg(DateCourte(au), DateCourte(du)),
                       MsgIcon::Warning);
        return false;
    }
    mTraitement->Recalculer();
    if (!mTraitement)
        return false;
    TParametresData p = mTraitement->Parametres->Data;
    p.nj = Days360(du, au);
    p.periode_du = du;
    p.periode_au = au;
    mTraitement->Parametres->SetData(p);
    mTraitement->Refresh();
    return true;
}

void TFPoste_Rappel::ChoisitPeriode(int item)
{
    if (!mTraitement)
        return;
    try {
        mTraitement->Recalculer();
        mTraitement->ClearTree();
        mTraitement->DetailIndex = item - 1;
        mTraitement->Refresh();
    } catch (const std::exception&) {
        // The grid shows what it can; the choice is made again from the list.
    }
}

void TFPoste_Rappel::ChoisitSituation(int onglet)
{
    if (!mTraitement)
        return;
    // The input being typed belongs to the situation shown until now: it hands its value
    // over first, and then shows the other situation's.
    if (QWidget* saisie = QApplication::focusWidget(); saisie && saisie != TabControl1 && isAncestorOf(saisie))
        saisie->clearFocus();
    mTraitement->Recalculer();
    mTraitement->Colonne = onglet == 1 ? 2 : 1;
    mTraitement->Refresh();
}

void TFPoste_Rappel::Reset()
{
    if (!mTraitement || !mTraitement->Situation1 || !mTraitement->Situation2)
        return;
    mTraitement->Situation1->SetData(mTraitement->Situation2->Data);
    mTraitement->Refresh();
}

// ---------------------------------------------------------------------------------------

void ShowPosteRappel()
{
    {
        TFPoste_Rappel form(QApplication::activeWindow());
        form.Demarrer();
        form.exec();
    }
    QCoreApplication::processEvents();
}

void RegisterRappelScreens()
{
    // Both screens work on the positions list's current row.
    PosteHooks.ShowPosteRappel = [](int) { ShowPosteRappel(); };
    PosteHooks.ShowPosteCompareTrait = [](int) { ShowPosteCompareTrait(); };
}
