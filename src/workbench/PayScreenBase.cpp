/*
 * Base dialog of the pay screens. It creates the identity, grade, situation, period and grid
 * widgets, lets a derived screen place them with the Cree* helpers and DisposeEcran, and ties the
 * screen to one TTraitementEx calculation for the current row of the employee table. Edits go
 * through ChangeSaisie and QuitteSaisie, which check each input against its TRegleSaisie using
 * what was typed (mTapees), what was last shown (mAffiches) and the value in force when editing
 * began (mDebuts), then recompute and redisplay. The calculation calls back into the screen
 * through OnSetValeur, OnAffiche and OnLit. Navigation, closing and Enregistrer check the inputs,
 * then save and free the calculation; a listener on the employee table rebuilds it when the row
 * changes another way, but only while mArme is set.
 */
#include "workbench/PayScreenBase.h"

#include "common/EngineFailure.h"
#include "common/BVLib.h"
#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/USituation.h"
#include "workbench/UFPoste_maj.h"
#include "workbench/ucalculex.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace PayScreenHooks {
// Hook that opens the configuration of a grid line's rubrique on a double click; left empty,
// double clicks do nothing. It receives the calculation's DefinitionSet(), and a true return makes
// the screen recompute.
std::function<bool(TRubrique_Def&, int)> ShowConfigRubrique;
} // namespace PayScreenHooks

namespace {

// Every input starts at a fixed width; a caller that wants one to grow resets its minimum and
// maximum afterwards, as the constructor does for ENom.
QLineEdit* NouvelleSaisie(QWidget* parent, int largeur = 70, bool lectureSeule = false)
{
    auto* e = new QLineEdit(parent);
    e->setFixedWidth(largeur);
    e->setReadOnly(lectureSeule);
    return e;
}

QComboBox* NouvelleListe(QWidget* parent, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

QLabel* Libelle(const QString& texte, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(texte);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QString Entier(int n)
{
    return QString::number(n);
}

/// The column of inputs: as wide as its inputs when the window has the room, scrolled on a
/// small screen so that the grid, the net and the commands stay in view.
class ColonneDefilante : public FocusScrollArea {
public:
    // A resizable widget lets the input column grow to the area's height, so its trailing stretch
    // takes the spare room instead of a gap below the area.
    explicit ColonneDefilante(QWidget* contenu, QWidget* parent) : FocusScrollArea(parent)
    {
        setWidget(contenu);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override
    {
        // Room for the inputs and for the vertical bar that a low window needs.
        const QSize contenu = widget() ? widget()->sizeHint() : QSize();
        // For example, inputs 300 wide beside a scroll bar 17 wide ask for 317, so the bar never
        // covers the inputs.
        return {contenu.width() + verticalScrollBar()->sizeHint().width(), contenu.height()};
    }
};

} // namespace

// Creates every widget with the dialog as parent but places none of them: the derived screen
// chooses and lays them out. The grid gets its columns from `colonnes` through
// TLignesModel::Installer.
TPayScreenBase::TPayScreenBase(qint32 typePaye, const QStringList& colonnes, QWidget* parent)
    : QDialog(parent), mTypePaye(typePaye)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    DBEdit1 = NouvelleSaisie(this, 80, true);
    ENom = NouvelleSaisie(this, 260, true);
    ENom->setMinimumWidth(200);
    ENom->setMaximumWidth(QWIDGETSIZE_MAX);
    DBERIB_BANQUE = NouvelleSaisie(this, 40, true);
    DBERIB_AGENCE = NouvelleSaisie(this, 56, true);
    DBERIB_COMPTE = NouvelleSaisie(this, 100, true);
    DBERIB_CLE = NouvelleSaisie(this, 32, true);
    // The employee's identity can be selected and copied, but the keyboard starts on the
    // inputs.
    for (QLineEdit* e : {DBEdit1, ENom, DBERIB_BANQUE, DBERIB_AGENCE, DBERIB_COMPTE, DBERIB_CLE})
        e->setFocusPolicy(Qt::ClickFocus);
    LBlocage = new QLabel(this);
    LBlocage->setAlignment(Qt::AlignCenter);
    LBlocage->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold; font-size: 13pt;"));
    LBlocage->setVisible(false);

    EPeriode_du = NouvelleSaisie(this, 90);
    ENJ = NouvelleSaisie(this, 44);
    // The day count starts at 30 until a calculation shows its own.
    ENJ->setText(QStringLiteral("30"));
    ENJ_Absence = NouvelleSaisie(this, 44);
    ENJ_Net = NouvelleSaisie(this, 44, true);
    RGautomatic = new QGroupBox(QStringLiteral("< Mode calcul >"), this);
    // The buttons get ids 0 for Automatique and 1 for Manuel; a click recomputes through
    // ChangeSaisie with no input named.
    RGautomaticItems = new QButtonGroup(this);
    {
        auto* box = new QHBoxLayout(RGautomatic);
        box->setContentsMargins(6, 2, 6, 2);
        const QStringList modes = {QStringLiteral("Automatique"), QStringLiteral("Manuel")};
        for (int i = 0; i < modes.size(); ++i) {
            auto* r = new QRadioButton(modes[i], RGautomatic);
            RGautomaticItems->addButton(r, i);
            box->addWidget(r);
        }
        box->addStretch();
    }
    ENote = NouvelleSaisie(this, 70);
    EObs = NouvelleSaisie(this, 220);
    // The observation is cut to 50 characters as it is typed.
    EObs->setMaxLength(50);

    QStringList grades;
    // Without PayeInf or its grades the three lists stay empty, and LitSituation then leaves the
    // grade codes as they were.
    if (PayeInf && PayeInf->Grades)
        PayeInf->Grades->FillStrings(grades);
    auto grade = [this, &grades](QPushButton*& bouton, QLabel*& categorie) {
        auto* c = NouvelleListe(this, grades);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(24);
        // No grade is selected until AfficheSituation shows one; an empty list is also what
        // GradeListeChange fills from another list.
        c->setCurrentIndex(-1);
        bouton = new QPushButton(QStringLiteral("="), this);
        bouton->setFixedWidth(26);
        bouton->setToolTip(QStringLiteral("Reporter ce grade dans les trois listes"));
        categorie = new QLabel(this);
        categorie->setFixedWidth(28);
        categorie->setAlignment(Qt::AlignCenter);
        return c;
    };
    CB_grade_origine = grade(BGradeOrigine, L17);
    CB_grade_actuel = grade(BGradeActuel, L18);
    CB_grade_fonction = grade(BGradeFonction, L19);
    // Read-only results: base index, echelon index and their total, all filled by
    // AfficheSituation.
    E20 = NouvelleSaisie(this, 50, true);
    E21 = NouvelleSaisie(this, 50, true);
    E22 = NouvelleSaisie(this, 50, true);
    Label37 = new QLabel(this);
    Label36 = new QLabel(this);

    EEchelon = NouvelleSaisie(this, 50);
    Enea = NouvelleSaisie(this, 50, true);
    ene10 = NouvelleSaisie(this, 50);
    Enescol = NouvelleSaisie(this, 50);
    ETauxmuna = NouvelleSaisie(this, 60);
    Etaux_exonirg = NouvelleSaisie(this, 50);
    Enpboni = NouvelleSaisie(this, 50);
    ETauxiepas = NouvelleSaisie(this, 60);
    CB_qualif = NouvelleListe(this, {QStringLiteral("Titulaire"), QStringLiteral("Stagiaire"),
                                     QStringLiteral("Contractuel"), QStringLiteral("Vacataire")});
    CB_sf = NouvelleListe(this, {QStringLiteral("Célibataire"), QStringLiteral("Marié")});
    CB_ct = NouvelleListe(this, {QStringLiteral("Non"), QStringLiteral("Oui")});
    CB_icaf = NouvelleListe(this, {QStringLiteral("Non"), QStringLiteral("Oui")});
    CB_Etat = NouvelleListe(this, {QStringLiteral("ACTIVE"), QStringLiteral("BLOQUE SAUF PF"),
                                   QStringLiteral("MATERNITE"), QStringLiteral("BLOQUE")});

    VST2 = new QTreeView(this);
    TLignesModel::Installer(VST2, colonnes);
    // ChargeFond paints VST2's viewport, so it needs the grid created first.
    ChargeFond();
    LNet = new QLabel(QStringLiteral("0.00"), this);
    LNet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LNet->setMinimumWidth(160);
    LNet->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; color: #0A3D8F;"));
    CBShow_Hiden = new QCheckBox(QStringLiteral("Afficher les Rubriques Masquées"), this);
    CBShow_Disabled = new QCheckBox(QStringLiteral("Afficher les Rubriques Désactivées"), this);

    BPremier = new QPushButton(QStringLiteral("Premier"), this);
    BPrecedent = new QPushButton(QStringLiteral("Précédent"), this);
    BSuivant = new QPushButton(QStringLiteral("Suivant"), this);
    BDernier = new QPushButton(QStringLiteral("Dernier"), this);
    BEditer = new QPushButton(QStringLiteral("Editer Fiche de Renseign."), this);
    BSave = new QPushButton(QStringLiteral("Enregistrer"), this);
    BSupprimer = new QPushButton(QStringLiteral("Supprimer"), this);
    BRetourner = new QPushButton(QStringLiteral("Retourner"), this);

    // Commands.
    connect(BPremier, &QPushButton::clicked, this, &TPayScreenBase::Premier);
    connect(BPrecedent, &QPushButton::clicked, this, &TPayScreenBase::Precedent);
    connect(BSuivant, &QPushButton::clicked, this, &TPayScreenBase::Suivant);
    connect(BDernier, &QPushButton::clicked, this, &TPayScreenBase::Dernier);
    connect(BEditer, &QPushButton::clicked, this, &TPayScreenBase::EditerFiche);
    connect(BSave, &QPushButton::clicked, this, &TPayScreenBase::Enregistrer);
    connect(BSupprimer, &QPushButton::clicked, this, &TPayScreenBase::Supprimer);
    // "Retourner" goes through the overridden done, which checks the inputs and saves before
    // closing.
    connect(BRetourner, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    // Grade lists: a choice fills the empty lists; the small buttons copy into all three.
    for (QComboBox* c : {CB_grade_origine, CB_grade_actuel, CB_grade_fonction})
        connect(c, &QComboBox::activated, this, [this, c] { GradeListeChange(c); });
    connect(BGradeOrigine, &QPushButton::clicked, this, [this] { GradeCopie(CB_grade_origine); });
    connect(BGradeActuel, &QPushButton::clicked, this, [this] { GradeCopie(CB_grade_actuel); });
    connect(BGradeFonction, &QPushButton::clicked, this, [this] { GradeCopie(CB_grade_fonction); });
    // A mode change names no input, so ChangeSaisie recomputes at once.
    connect(RGautomaticItems, &QButtonGroup::idClicked, this, [this] { ChangeSaisie(nullptr); });

    connect(CBShow_Hiden, &QCheckBox::clicked, this, &TPayScreenBase::OptionsAffichage);
    connect(CBShow_Disabled, &QCheckBox::clicked, this, [this] {
        // Showing every line shows the hidden ones too.
        CBShow_Hiden->setChecked(CBShow_Disabled->isChecked());
        CBShow_Hiden->setEnabled(!CBShow_Disabled->isChecked());
        OptionsAffichage();
    });
    connect(VST2, &QTreeView::doubleClicked, this, &TPayScreenBase::DoubleClicGrille);

    // The listener is kept so that the destructor can remove it; without a table at construction
    // the screen never follows row changes.
    if (KeyedTable* t = TableEmployes())
        mEcouteur = t->AddListener([this](KeyedTable&, KeyedTable::Change) { EmployeTableChange(); });
}

// The steps run in order: handlers are cut first, then the screen is disarmed, the listener
// removed, and the calculation freed without saving.
TPayScreenBase::~TPayScreenBase()
{
    // The dialog hides itself only after this destructor, when the screen is already gone;
    // the focus leaving an input then must not reach the screen's handlers.
    for (QObject* enfant : findChildren<QObject*>())
        QObject::disconnect(enfant, nullptr, this, nullptr);
    // Disarmed, a table change during teardown cannot rebuild a calculation.
    mArme = false;
    if (KeyedTable* t = TableEmployes(); t && mEcouteur)
        t->RemoveListener(mEcouteur);
    // The destructor never saves; saving on close happens in done.
    LibereTraitement(false);
}

KeyedTable* TPayScreenBase::TableEmployes()
{
    return fdb ? &fdb->db_bv_personne : nullptr;
}

// ---------------------------------------------------------------------------------------
// Layout helpers

QWidget* TPayScreenBase::CreeIdentite()
{
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Libelle(QStringLiteral("Matricule"), DBEdit1));
    h->addWidget(DBEdit1);
    // The name takes the spare width; the constructor gave it a minimum of 200 and no maximum.
    h->addWidget(ENom, 1);
    h->addSpacing(8);
    h->addWidget(Libelle(QStringLiteral("R.I.B."), DBERIB_BANQUE));
    for (QLineEdit* e : {DBERIB_BANQUE, DBERIB_AGENCE, DBERIB_COMPTE, DBERIB_CLE})
        h->addWidget(e);
    return w;
}

QWidget* TPayScreenBase::CreeGrades()
{
    auto* box = new QGroupBox(QStringLiteral("Grades"), this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    // Rows 0 to 2 hold the three grades with their copy button and category; row 3 holds the
    // indices and row 4 the former category and section lines.
    const struct {
        const char* texte;
        QComboBox* liste;
        QPushButton* bouton;
        QLabel* categorie;
    } lignes[] = {{"Garde d'Origine :", CB_grade_origine, BGradeOrigine, L17},
                  {"Grade Actuel :", CB_grade_actuel, BGradeActuel, L18},
                  {"Grade Fonction :", CB_grade_fonction, BGradeFonction, L19}};
    int r = 0;
    for (const auto& l : lignes) {
        g->addWidget(Libelle(QString::fromUtf8(l.texte), l.liste), r, 0);
        g->addWidget(l.liste, r, 1);
        g->addWidget(l.bouton, r, 2);
        g->addWidget(l.categorie, r, 3);
        ++r;
    }
    auto* indices = new QHBoxLayout;
    indices->addWidget(Libelle(QStringLiteral("Indice de Base :"), E20));
    indices->addWidget(E20);
    indices->addSpacing(8);
    indices->addWidget(Libelle(QStringLiteral("Indice d'Echelon :"), E21));
    indices->addWidget(E21);
    indices->addSpacing(8);
    indices->addWidget(Libelle(QStringLiteral("T o t a l :"), E22));
    indices->addWidget(E22);
    indices->addStretch();
    // Spanning all four columns, each extra line sits below the grade rows; r++ moves to the next
    // row.
    g->addLayout(indices, r++, 0, 1, 4);
    auto* anciennes = new QHBoxLayout;
    anciennes->addWidget(Label37);
    anciennes->addSpacing(16);
    anciennes->addWidget(Label36);
    anciennes->addStretch();
    g->addLayout(anciennes, r++, 0, 1, 4);
    g->setColumnStretch(1, 1);
    return box;
}

// With an empty `saisies` every field is placed; otherwise only the listed ones, in the order of
// this table rather than that of the list.
QWidget* TPayScreenBase::CreeSituation(const QList<QWidget*>& saisies)
{
    auto* box = new QGroupBox(QStringLiteral("Situation"), this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    g->setHorizontalSpacing(8);
    const struct {
        const char* texte;
        QWidget* saisie;
    } champs[] = {{"Echelon :", EEchelon},
                  {"Nbr Enfants Alloc.", Enea},
                  {"Nbr Enfants +10ans", ene10},
                  {"Nbr Enfants scol.", Enescol},
                  {"Taux Munatec", ETauxmuna},
                  {"Bonif.F.Chahid", Etaux_exonirg},
                  {"Augment.Indicière", Enpboni},
                  {"Taux IEP A.S", ETauxiepas},
                  {"Qualification :", CB_qualif},
                  {"Situation Fam. :", CB_sf},
                  {"Conjoint Travail", CB_ct},
                  {"Seuil >=15000", CB_icaf},
                  {"Etat :", CB_Etat}};
    // Two pairs of columns: label, input.
    int k = 0;
    for (const auto& c : champs) {
        if (!saisies.isEmpty() && !saisies.contains(c.saisie))
            continue;
        // Fields are packed two per row and a skipped one leaves no gap: the fifth placed field (k
        // = 4) goes to row 2, label in column 0 and input in column 1; the sixth to row 2, columns
        // 2 and 3.
        const int r = k / 2;
        const int col = (k % 2) * 2;
        g->addWidget(Libelle(QString::fromUtf8(c.texte), c.saisie), r, col);
        g->addWidget(c.saisie, r, col + 1, Qt::AlignLeft);
        ++k;
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return box;
}

QWidget* TPayScreenBase::CreeGrille()
{
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    // The grid takes all vertical spare room; the net and the display options stay below it.
    v->addWidget(VST2, 1);
    auto* net = new QHBoxLayout;
    net->addStretch();
    auto* titre = new QLabel(QStringLiteral("Net à Payer -->"), w);
    titre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12pt;"));
    net->addWidget(titre);
    net->addWidget(LNet);
    v->addLayout(net);
    auto* options = new QHBoxLayout;
    options->addWidget(CBShow_Hiden);
    options->addWidget(CBShow_Disabled);
    options->addStretch();
    v->addLayout(options);
    return w;
}

// Without navigation the five navigation buttons are hidden and left out of the layout. Their
// click connections stay, but they cannot be reached, and no F4 or F5 shortcut exists.
QWidget* TPayScreenBase::CreeCommandes(bool navigation)
{
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {BPremier, BPrecedent, BSuivant, BDernier, BEditer}) {
        b->setVisible(navigation);
        if (navigation)
            h->addWidget(b);
    }
    h->addStretch();
    h->addWidget(BSave);
    h->addWidget(BSupprimer);
    h->addWidget(BRetourner);
    if (navigation) {
        // "Précédent" (F4) and "Suivant" (F5) from anywhere in the screen.
        auto* precedent = new QAction(QStringLiteral("Précédent"), this);
        precedent->setShortcut(Qt::Key_F4);
        connect(precedent, &QAction::triggered, this, &TPayScreenBase::Precedent);
        auto* suivant = new QAction(QStringLiteral("Suivant"), this);
        suivant->setShortcut(Qt::Key_F5);
        connect(suivant, &QAction::triggered, this, &TPayScreenBase::Suivant);
        // Actions added to the dialog fire with the focus anywhere in its window.
        addAction(precedent);
        addAction(suivant);
    }
    return w;
}

// Only screens that call this have EPeriode_au, Button5 and CBPeriode; every interval and period
// method tests them first and does nothing without them.
void TPayScreenBase::CreePeriodes()
{
    EPeriode_au = new QLineEdit(this);
    // NouvelleSaisie fixed EPeriode_du's width at 90, so both date fields match.
    EPeriode_au->setFixedWidth(EPeriode_du->width());
    Button5 = new QPushButton(QStringLiteral("Refresh"), this);
    CBPeriode = new QComboBox(this);
    CBPeriode->addItem(QStringLiteral("Récapitulation des Périodes Barèmes"));
    CBPeriode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBPeriode->setMinimumContentsLength(44);
    for (QLineEdit* e : {EPeriode_du, EPeriode_au}) {
        // A date typed key by key passes through other dates ("2/01/2025" on the way to
        // "28/01/2025"): it is applied only once its field is left.
        // (A field also finishes its editing when the operator turns to another window: the
        // date stays as typed until the field is really left.)
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (isActiveWindow())
                QuitteIntervalle(e);
        });
        // The filter handles the FocusIn and FocusOut of both dates; see eventFilter.
        e->installEventFilter(this);
    }
    connect(Button5, &QPushButton::clicked, this, &TPayScreenBase::Rafraichir);
    connect(CBPeriode, &QComboBox::activated, this, &TPayScreenBase::PeriodeChoisie);
}

QHBoxLayout* TPayScreenBase::LigneIntervalle()
{
    auto* h = LigneSaisies({{QStringLiteral("Période du"), EPeriode_du}, {QStringLiteral("au"), EPeriode_au}});
    // count() - 1 is the stretch LigneSaisies added last, so the refresh button lands just after
    // the second date.
    h->insertWidget(h->count() - 1, Button5);
    return h;
}

QHBoxLayout* TPayScreenBase::LigneSaisies(const QList<std::pair<QString, QLineEdit*>>& saisies)
{
    auto* h = new QHBoxLayout;
    for (const auto& [texte, saisie] : saisies) {
        h->addWidget(Libelle(texte, saisie));
        h->addWidget(saisie);
        h->addSpacing(4);
    }
    h->addStretch();
    return h;
}

// Item 0 is the recapitulation and item i + 1 is detail i. The list is rebuilt only when its texts
// differ, and its signals are blocked so that setting the index does not call PeriodeChoisie.
void TPayScreenBase::RemplitPeriodes(TTraitementEx& t)
{
    if (!CBPeriode)
        return;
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
    // For example, with detail 2 shown and an interval now cut into two details, DetailIndex 2 is
    // past the end and falls back to 0.
    if (t.DetailIndex >= t.DetailCount() && t.DetailIndex != 0) {
        // The period shown is no longer in the run: show the first one.
        t.DetailIndex = 0;
        t.ClearTree();
        t.BuildRows();
    }
    // DetailIndex -1, the recapitulation, maps to item 0; the clamp keeps the index within the
    // list, which always holds at least the recapitulation.
    CBPeriode->setCurrentIndex(std::clamp(t.DetailIndex + 1, 0, int(CBPeriode->count()) - 1));
}

bool TPayScreenBase::IntervalleSaisi(QDate& du, QDate& au) const
{
    if (!EPeriode_au)
        return false;
    // du and au are filled even when the result is false; a text that is not a date gives an
    // invalid QDate.
    du = LitDate(EPeriode_du, QDate());
    au = LitDate(EPeriode_au, QDate());
    const TPeriode_bareme* periodes = PayeInf ? PayeInf->Periodes.get() : nullptr;
    return du.isValid() && au.isValid() && periodes && periodes->Covers(du, au);
}

bool TPayScreenBase::IntervalleModifie() const
{
    if (!mTraitement || !EPeriode_au)
        return false;
    const TParametresData& run = mTraitement->Parametres->Data;
    // A field that does not read as a date counts as modified, since its invalid QDate differs
    // from a valid stored date.
    return LitDate(EPeriode_du, QDate()) != run.periode_du || LitDate(EPeriode_au, QDate()) != run.periode_au;
}

void TPayScreenBase::MontreIntervalle()
{
    if (!mTraitement || !EPeriode_au)
        return;
    const TParametresData& run = mTraitement->Parametres->Data;
    // The run's own dates are put back into the fields; this is how a refused interval is undone.
    for (const auto& [e, d] : {std::pair{EPeriode_du, run.periode_du}, std::pair{EPeriode_au, run.periode_au}}) {
        const QSignalBlocker bloque(e);
        e->setText(DateCourte(d));
    }
}

void TPayScreenBase::QuitteIntervalle(const QLineEdit* quitte)
{
    if (!IntervalleModifie())
        return;
    // Going from one date to the other, the interval may be refused only until both are typed.
    const QWidget* vers = QApplication::focusWidget();
    // attendre is true when the focus went straight to the other date: a reversed or uncovered
    // interval is then held back silently until both dates are typed. A text that is not a date is
    // refused even then, since that check does not look at attendre.
    AppliqueIntervalle(vers && vers != quitte && (vers == EPeriode_du || vers == EPeriode_au));
}

bool TPayScreenBase::Rafraichir()
{
    return AppliqueIntervalle(false);
}

// The checks run in order: both texts are dates, the end is not before the start, and the
// pay-scale periods cover the whole interval. Any refusal first restores the run's dates.
bool TPayScreenBase::AppliqueIntervalle(bool attendre)
{
    if (!mTraitement || !EPeriode_au)
        return false;
    auto refus = [this](const QString& texte) {
        MontreIntervalle();
        ShowMessageBox(QStringLiteral("Période"), texte, MsgIcon::Warning);
        return false;
    };
    // An empty field is refused as well, and so is an impossible day such as "31/02/2025", because
    // LitDate returns the invalid default for both.
    for (const QLineEdit* e : {EPeriode_du, EPeriode_au})
        if (!LitDate(e, QDate()).isValid())
            return refus(QStringLiteral("« %1 » n'est pas une date : tapez-la sous la forme jj/mm/aaaa. "
                                        "La période n'est pas modifiée.")
                             .arg(Trimmed(e->text())));
    const QDate du = LitDate(EPeriode_du, QDate());
    const QDate au = LitDate(EPeriode_au, QDate());
    // For example, a start of 15/03/2025 and an end of 01/03/2025 are refused, or held back while
    // the operator moves between the two dates.
    if (au < du)
        return attendre ? false
                        : refus(QStringLiteral("La période se termine le %1, avant son début le %2 : elle n'est "
                                               "pas modifiée.")
                                    .arg(DateCourte(au), DateCourte(du)));
    // d1 and d2 only receive the dates again; the coverage test is the one IntervalleSaisi makes.
    QDate d1, d2;
    // No pay scale reaches a day outside the periods: such an interval would be paid for
    // fewer days than it states.
    if (!IntervalleSaisi(d1, d2))
        return attendre ? false
                        : refus(QStringLiteral("La période du %1 au %2 sort des périodes barèmes : elle n'est pas "
                                               "modifiée.")
                                    .arg(DateCourte(du), DateCourte(au)));
    // The calculation is run on the present inputs before the interval changes, then redisplayed
    // once the interval is applied.
    mTraitement->Recalculer();
    const std::vector<TAbsenceCoupee> coupes = mTraitement->AppliquerIntervalle(du, au);
    mTraitement->Refresh();
    // A non-empty list names the absences the new interval cut; the warning comes after the
    // redisplay.
    if (!coupes.empty())
        ShowMessageBox(QStringLiteral("Période"), TexteAbsencesCoupees(coupes), MsgIcon::Warning);
    return true;
}

// Item 0 sets DetailIndex to -1, the recapitulation; item n shows detail n - 1. The tree is
// cleared before the index changes so that Refresh builds the rows of the chosen period.
void TPayScreenBase::PeriodeChoisie(int item)
{
    if (!mTraitement || item < 0)
        return;
    try {
        mTraitement->Recalculer();
        mTraitement->ClearTree();
        mTraitement->DetailIndex = item - 1;
        mTraitement->Refresh();
    } catch (const std::exception&) {
        // The grid shows what it can; the period is chosen again from the list.
    }
}

// Places `haut` at the top, then `gauche` in a scrolled column on the left beside LBlocage and the
// grid, then `bas`, then the commands. VST2 must already have its columns, since its minimum width
// is summed from them.
void TPayScreenBase::DisposeEcran(const QList<QWidget*>& haut, const QList<QWidget*>& gauche,
                                  const QList<QWidget*>& bas, bool navigation)
{
    auto* saisies = new QWidget(this);
    auto* colonne = new QVBoxLayout(saisies);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(4);
    for (QWidget* w : gauche)
        colonne->addWidget(w);
    colonne->addStretch();
    auto* droite = new QVBoxLayout;
    droite->addWidget(LBlocage);
    droite->addWidget(CreeGrille(), 1);
    // The amounts keep their columns whole beside the row captions.
    int montants = 0;
    // Column 0 is left out of the sum: it holds the row captions, which get 160 pixels. Three
    // amount columns of 100 give a minimum of 460.
    for (int c = 1; c < VST2->header()->count(); ++c)
        montants += VST2->header()->sectionSize(c);
    VST2->setMinimumWidth(montants + 160);
    auto* corps = new QHBoxLayout;
    // The column gets stretch 0 and the grid 1, so spare width always goes to the grid.
    corps->addWidget(new ColonneDefilante(saisies, this), 0);
    corps->addLayout(droite, 1);

    auto* fenetre = new QVBoxLayout(this);
    fenetre->setContentsMargins(8, 6, 8, 6);
    fenetre->setSpacing(4);
    for (QWidget* w : haut)
        fenetre->addWidget(w);
    fenetre->addLayout(corps, 1);
    for (QWidget* w : bas)
        fenetre->addWidget(w);
    fenetre->addWidget(CreeCommandes(navigation));
}

void TPayScreenBase::AjusteHauteur(int largeur)
{
    const QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    const int h = ecran ? ecran->geometry().height() : 800;
    // Screen heights of 801 or more give 800, 701 to 800 give 700, and less give 604; a 768-pixel
    // screen gives 700. Without any screen, 800 is assumed.
    FitToScreen(this, QSize(largeur, h >= 801 ? 800 : (h < 701 ? 604 : 700)));
}

void TPayScreenBase::ChargeFond()
{
    QPixmap fond;
    if (!fond.load(ExeDir + QStringLiteral("/background.bmp")))
        return;  // no picture: the grid keeps its plain ground
    QPalette palette = VST2->viewport()->palette();
    // A pixmap brush tiles the picture behind the grid's lines.
    palette.setBrush(QPalette::Base, QBrush(fond));
    VST2->viewport()->setPalette(palette);
}

// ---------------------------------------------------------------------------------------
// Display and gathering

void TPayScreenBase::MontreTexte(QLineEdit* edit, const QString& texte)
{
    if (!edit)
        return;
    // mAffiches always takes the latest computed text, even when the field is left alone below;
    // Refus and ValeurSaisie compare the typed text with it.
    mAffiches[edit] = texte;
    // Typing is never disturbed by the redisplay it causes; read-only fields always follow;
    // a refused text stays until the operator corrects it.
    if ((edit->hasFocus() && !edit->isReadOnly()) || edit->text() == texte || !Refus(edit).isEmpty())
        return;
    const QSignalBlocker bloque(edit);
    edit->setText(texte);
    // Once replaced by the program, the field is no longer marked as typed, and its starting value
    // is forgotten.
    mTapees.remove(edit);
    mDebuts.remove(edit);
}

void TPayScreenBase::MontreTexte(QLabel* label, const QString& texte)
{
    // The label is set only on a change, sparing a relayout.
    if (label && label->text() != texte)
        label->setText(texte);
}

void TPayScreenBase::MontreIndex(QComboBox* combo, int index)
{
    if (!combo || combo->currentIndex() == index)
        return;
    const QSignalBlocker bloque(combo);
    // An index outside the list clears the selection: an Etat of 7 in the four-item list shows
    // nothing.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void TPayScreenBase::AfficheSituation(const TSituationInf& sit, const TTraitement_detail* detail)
{
    const TSituationData& d = sit.Data;
    // Children count only for a married employee.
    CB_ct->setEnabled(d.sf != 0);
    Enea->setEnabled(d.sf != 0);
    // The two child counts also need at least one allowance child (nea > 0).
    ene10->setEnabled(d.sf != 0 && d.nea > 0);
    Enescol->setEnabled(d.sf != 0 && d.nea > 0);

    const struct {
        QComboBox* liste;
        QLabel* categorie;
        const TGradeinfo* grade;
    } grades[] = {{CB_grade_origine, L17, sit.GradeOrigine},
                  {CB_grade_actuel, L18, sit.GradeActuel},
                  {CB_grade_fonction, L19, sit.GradeFonction}};
    for (const auto& g : grades) {
        // A grade's ordinal is its index in the list; a missing grade clears both the selection
        // and the category.
        MontreIndex(g.liste, g.grade ? g.grade->ordinal : -1);
        MontreTexte(g.categorie, g.grade ? Entier(g.grade->categorie) : QString());
    }
    QString base, echelon, total;
    // Without a current grade the three indices stay empty. Without a detail they show 0. With a
    // base of 300 and an echelon of 45, the total reads 345.
    if (const TGradeinfo* actuel = sit.GradeActuel) {
        const int ib = detail ? detail->GetIndice(actuel) : 0;
        const int ie = detail ? detail->GetIndiceEchelon(actuel, &sit) : 0;
        base = Entier(ib);
        echelon = Entier(ie);
        total = Entier(ib + ie);
    }
    MontreTexte(E20, base);
    MontreTexte(E21, echelon);
    MontreTexte(E22, total);
    auto ancienne = [](const TGradeinfo* g) {
        return g ? QStringLiteral("Ancienne cat/sec: %1/%2").arg(g->categorie_2007).arg(g->section_2007)
                 : QString();
    };
    MontreTexte(Label37, ancienne(sit.GradeActuel));
    MontreTexte(Label36, ancienne(sit.GradeFonction));

    MontreIndex(CB_Etat, d.Etat);
    MontreIndex(CB_qualif, d.qualification);
    MontreIndex(CB_sf, d.sf);
    MontreIndex(CB_ct, d.ct);
    MontreIndex(CB_icaf, d.icaf);
    MontreTexte(EEchelon, Entier(d.echelon));
    MontreTexte(Enea, Entier(d.nea));
    MontreTexte(ene10, Entier(d.ne10));
    MontreTexte(Enescol, Entier(d.nescol));
    MontreTexte(ETauxmuna, FormatReal2(d.tauxmuna));
    MontreTexte(Etaux_exonirg, Entier(d.tauxexonirg));
    MontreTexte(Enpboni, Entier(d.npboni));
    MontreTexte(ETauxiepas, FormatReal2(d.tauxiepas));
}

void TPayScreenBase::LitSituation(TSituationData& d) const
{
    // The selected index is mapped back through Grades to a code; with no selection or no grade
    // list the field keeps its value.
    auto grade = [](const QComboBox* liste, qint32& code) {
        if (const TGradeinfo* g = PayeInf && PayeInf->Grades ? PayeInf->Grades->GetItem(liste->currentIndex()) : nullptr)
            code = g->code_grade;
    };
    grade(CB_grade_origine, d.grade_origine);
    grade(CB_grade_actuel, d.grade_actuel);
    grade(CB_grade_fonction, d.grade_fonction);
    // LitValeur falls back on the field's present value, so text that does not read as a number
    // changes nothing.
    d.echelon = LitValeur(EEchelon, d.echelon);
    d.nea = LitValeur(Enea, d.nea);
    d.ne10 = LitValeur(ene10, d.ne10);
    d.nescol = LitValeur(Enescol, d.nescol);
    d.tauxmuna = LitValeur(ETauxmuna, d.tauxmuna);
    d.tauxexonirg = LitValeur(Etaux_exonirg, d.tauxexonirg);
    d.npboni = LitValeur(Enpboni, d.npboni);
    d.tauxiepas = LitValeur(ETauxiepas, d.tauxiepas);
    auto index = [](const QComboBox* liste, qint32& champ) {
        // An unselected list (index -1) leaves its field as it was.
        if (liste->currentIndex() >= 0)
            champ = liste->currentIndex();
    };
    index(CB_qualif, d.qualification);
    index(CB_sf, d.sf);
    index(CB_ct, d.ct);
    index(CB_icaf, d.icaf);
    index(CB_Etat, d.Etat);
    if (d.sf == 0)
        d.ct = 0;  // a single employee has no working spouse
}

// Inputs outside this table, such as the dates and the observation, have no rule and give nullopt.
// Only the two day counts get bounds that depend on the run.
std::optional<TRegleSaisie> TPayScreenBase::RegleDe(const QLineEdit* edit) const
{
    const std::pair<const QLineEdit*, TChampSaisie> champs[] = {
        {EEchelon, TChampSaisie::Echelon},   {Enea, TChampSaisie::Nea},
        {ene10, TChampSaisie::Ne10},         {Enescol, TChampSaisie::Nescol},
        {ETauxmuna, TChampSaisie::Tauxmuna}, {Etaux_exonirg, TChampSaisie::Tauxexonirg},
        {Enpboni, TChampSaisie::Npboni},     {ETauxiepas, TChampSaisie::Tauxiepas},
        {ENJ, TChampSaisie::Jours},          {ENJ_Absence, TChampSaisie::Absence},
        {ENote, TChampSaisie::Note},
    };
    for (const auto& [saisie, champ] : champs) {
        if (saisie != edit)
            continue;
        TRegleSaisie regle = RegleSaisie(champ);
        if (!mTraitement || (edit != ENJ && edit != ENJ_Absence))
            return regle;
        if (CBPeriode) {
            // The absence of one pay-scale period of a back pay or a bonus: up to its days.
            if (const TTraitement_detail* detail = mTraitement->DetailAffiche(); detail && edit == ENJ_Absence) {
                // A negative day count in the detail caps the absence at 0.
                regle.Max = std::max(detail->ParametresDetail->Data.nj, 0);
                regle.MotifMax = QStringLiteral("les jours de la période");
            }
            return regle;
        }
        // A month: the absence within its days (as typed, once they are accepted), the days
        // no fewer than the absence in force.
        const TParametresData& p = mTraitement->Parametres->Data;
        if (edit == ENJ_Absence) {
            // For example, 20 days typed under an absence rule of at most 31 caps the absence at
            // 20; text that does not read as a number in ENJ takes the run's nj instead.
            regle.Max = std::clamp(LitValeur(ENJ, p.nj), 0, int(regle.Max));
            regle.MotifMax = QStringLiteral("le nombre de jours");
        } else if (p.nj_absence > 0) {
            regle.Min = p.nj_absence;
            regle.MotifMin = QStringLiteral("l'absence");
        }
        return regle;
    }
    return std::nullopt;
}

std::optional<double> TPayScreenBase::ValeurSaisie(const QLineEdit* edit) const
{
    // The result is nullopt when the input has no rule, or when its text is still what was last
    // shown.
    const auto regle = RegleDe(edit);
    if (!regle || edit->text() == mAffiches.value(edit))
        return std::nullopt;
    // An accepted text counts as typed. For example, a field showing "2" typed through "9" to "99"
    // under a maximum of 31 refuses "99", and the starting "2" counts rather than the "9" passed
    // on the way.
    if (const std::optional<double> v = ControleSaisie(*regle, edit->text(), nullptr))
        return v;
    // Refused: the value in force when the edit began counts, not one taken on the way.
    if (const auto debut = mDebuts.constFind(edit); debut != mDebuts.cend())
        return ControleSaisie(*regle, *debut, nullptr);
    return std::nullopt;
}

QString TPayScreenBase::Refus(const QLineEdit* edit) const
{
    const auto regle = RegleDe(edit);
    // A text the operator did not type, or one equal to the shown text, is never refused.
    if (!regle || !mTapees.contains(edit) || edit->text() == mAffiches.value(edit))
        return {};
    QString raison;
    ControleSaisie(*regle, edit->text(), &raison);
    return raison;
}

// The steps run in order: a pending interval, then the first refused input in the fixed order
// below, then pending edits, which are recomputed. `suite` is appended to the reason shown.
bool TPayScreenBase::SaisiesAcceptees(const QString& suite)
{
    // A date still being typed counts as left: its interval is applied, or refused with its
    // reason.
    if (IntervalleModifie() && !AppliqueIntervalle(false))
        return false;
    for (const QLineEdit* e : {EEchelon, Enea, ene10, Enescol, ETauxmuna, Etaux_exonirg, Enpboni, ETauxiepas, ENJ,
                               ENJ_Absence, ENote}) {
        // Only the first refusal found is shown; the others surface on the next attempt, after it
        // is corrected.
        if (const QString raison = Refus(e); !raison.isEmpty()) {
            ShowMessageBox(windowTitle(), raison + QLatin1Char(' ') + suite, MsgIcon::Warning);
            return false;
        }
    }
    // Stepping with F5 or closing leaves no input first: what is still being typed (a day
    // count that is taken only when left) is taken before the computation is saved.
    if (!mEdites.isEmpty() && mTraitement) {
        mEdites.clear();
        RecalculeEtAffiche();
    }
    // The starting values are dropped: what is now shown becomes the base of the next edits.
    mDebuts.clear();
    return true;
}

bool TPayScreenBase::EnregistrementPossible()
{
    // The comparison is never saved.
    return mTypePaye == TypePayeCompare || SaisiesAcceptees(QStringLiteral("Rien n'est enregistré : corrigez la valeur."));
}

// Refused texts go back to what was shown, while accepted ones stay as typed; the typed marks and
// starting values are then all cleared.
void TPayScreenBase::OublieRefus()
{
    for (const QLineEdit* tapee : std::as_const(mTapees)) {
        // The set holds const pointers, but every entry is one of the screen's own inputs.
        auto* e = const_cast<QLineEdit*>(tapee);
        if (!Refus(e).isEmpty()) {
            const QSignalBlocker bloque(e);
            e->setText(mAffiches.value(e));
        }
    }
    mTapees.clear();
    mDebuts.clear();
}

QDate TPayScreenBase::LitDate(const QLineEdit* edit, const QDate& valeur)
{
    const QString t = Trimmed(edit->text());
    // The strict form "05/03/2025" is tried first, then the short "5/3/2025". Anything else, an
    // empty field included, returns `valeur`.
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return d.isValid() ? d : valeur;
}

QString TPayScreenBase::DateCourte(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void TPayScreenBase::SetValeur(TLigneRubrique& ligne, const QString& texte)
{
    if (!mTraitement)
        return;
    // Called by the calculation through OnSetValeur. Only columns 1 to 3 take a typed amount, and
    // an amount that does not read leaves the line unchanged.
    const int c = mTraitement->Colonne;
    double montant = 0;
    if (c >= 1 && c <= 3 && LireMontantSaisi(texte, montant))
        ligne.Montant[size_t(c)] = montant;
}

// ---------------------------------------------------------------------------------------
// Change handling

void TPayScreenBase::Surveille(QLineEdit* edit)
{
    // textEdited fires only on typing, not on setText, so the program's own redisplay never counts
    // as an edit. editingFinished fires on Enter or on leaving the field.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { ChangeSaisie(edit); });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { QuitteSaisie(edit); });
}

void TPayScreenBase::Surveille(QComboBox* combo)
{
    connect(combo, &QComboBox::activated, this, [this] { ChangeSaisie(nullptr); });
}

void TPayScreenBase::SetOrdreSaisie(const QList<QWidget*>& ordre)
{
    // The filter is removed from the previous widgets before the new list is installed, so a
    // widget dropped from the order stops being filtered.
    for (QWidget* w : std::as_const(mOrdreSaisie))
        w->removeEventFilter(this);
    mOrdreSaisie = ordre;
    for (QWidget* w : ordre)
        w->installEventFilter(this);
}

bool TPayScreenBase::eventFilter(QObject* object, QEvent* event)
{
    // The interval is edited on the totals of the periods.
    if (event->type() == QEvent::FocusIn && CBPeriode && (object == EPeriode_du || object == EPeriode_au) &&
        mTraitement && mTraitement->DetailIndex != -1)
        PeriodeChoisie(0);
    // A date field left for another input of the window (not for another window, nor for a
    // list's popup) applies its interval, whether or not its text changed since it was last
    // left: what was typed before going to the other date counts now.
    if (event->type() == QEvent::FocusOut && EPeriode_au && (object == EPeriode_du || object == EPeriode_au)) {
        const Qt::FocusReason raison = static_cast<QFocusEvent*>(event)->reason();
        if (raison != Qt::ActiveWindowFocusReason && raison != Qt::PopupFocusReason)
            QuitteIntervalle(static_cast<const QLineEdit*>(object));
    }
    if (event->type() == QEvent::KeyPress && mOrdreSaisie.contains(qobject_cast<QWidget*>(object))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key handled by EditNavKeyDown is consumed; any other key goes on to the widget.
        if (EditNavKeyDown(object, key->key(), mOrdreSaisie))
            return true;
    }
    return QDialog::eventFilter(object, event);
}

void TPayScreenBase::ChangeSaisie(QWidget* sender)
{
    // A null sender stands for a list, a mode or a grade change, which is recomputed at once.
    const auto* saisie = qobject_cast<const QLineEdit*>(sender);
    if (saisie) {
        mTapees.insert(saisie);
        // The value in force when the edit begins is the one a refused text leaves counting.
        if (!mDebuts.contains(saisie))
            mDebuts.insert(saisie, mAffiches.value(saisie));
    }
    if (!mTraitement)
        return;
    // mEdites lists the inputs QuitteSaisie must handle; a null sender is never added.
    if (sender)
        mEdites.insert(sender);
    // A refused text is computed with the value before the edit; the operator is told when
    // leaving the input. A day count on the way to another is taken when the input is left
    // when it counts no worked day (a lone 0, an absence as long as the days), and always in
    // manual mode: a computation without days clears the amounts the operator typed.
    if ((sender == ENJ || sender == ENJ_Absence) && Refus(saisie).isEmpty() &&
        (mTraitement->Parametres->Data.automatic == 1 || SansJourTravaille()))
        return;
    // For example, a day count typed as "0" leaves no worked day, so it waits until the field is
    // left. A refused day count is not held back: the calculation runs at once.
    RecalculeEtAffiche();
}

bool TPayScreenBase::SansJourTravaille() const
{
    // The precondition is a calculation; callers test mTraitement. On a period screen showing the
    // recapitulation, DetailAffiche gives null and the run's own figures are used.
    const TTraitement_detail* detail = CBPeriode ? mTraitement->DetailAffiche() : nullptr;
    const TParametresData& p = detail ? detail->ParametresDetail->Data : mTraitement->Parametres->Data;
    // 30 days with 30 days of absence gives 0, so there is no worked day. A field that does not
    // read as a number falls back on the stored value.
    return LitValeur(ENJ, p.nj) - LitValeur(ENJ_Absence, p.nj_absence) <= 0;
}

void TPayScreenBase::QuitteSaisie(QWidget* sender)
{
    // remove returns false for an input not edited since it was last handled, so leaving a field
    // twice reports and recomputes only once.
    if (!mEdites.remove(sender) || !mTraitement)
        return;
    if (const auto* e = qobject_cast<const QLineEdit*>(sender)) {
        if (const QString raison = Refus(e); !raison.isEmpty()) {
            ShowMessageBox(windowTitle(), raison + QStringLiteral(" La valeur n'est pas prise en compte."),
                           MsgIcon::Warning);
            // The starting value is kept, so the value from before the edit goes on counting until
            // the text is corrected.
            return;
        }
        mDebuts.remove(e);  // taken: the next edit starts from it
    }
    RecalculeEtAffiche();
}

void TPayScreenBase::RecalculeEtAffiche()
{
    if (!mTraitement)
        return;
    mTraitement->Recalculer();
    // Refresh redisplays through the OnAffiche callback set in ChangeEmploye.
    mTraitement->Refresh();
}

void TPayScreenBase::GradeListeChange(QComboBox* source)
{
    for (QComboBox* c : {CB_grade_origine, CB_grade_actuel, CB_grade_fonction})
        if (c != source && c->currentIndex() < 0)
            MontreIndex(c, source->currentIndex());
    GradeChange();
    ChangeSaisie(nullptr);
}

void TPayScreenBase::GradeCopie(QComboBox* source)
{
    // Unlike a choice in a list, the copy button overwrites all three lists.
    for (QComboBox* c : {CB_grade_origine, CB_grade_actuel, CB_grade_fonction})
        MontreIndex(c, source->currentIndex());
    GradeChange();
    ChangeSaisie(nullptr);
}

void TPayScreenBase::OptionsAffichage()
{
    // Both options go to the calculation together; the Disabled checkbox has already set the
    // Hidden one.
    if (mTraitement)
        mTraitement->SetAffichage(CBShow_Hiden->isChecked(), CBShow_Disabled->isChecked());
}

void TPayScreenBase::DoubleClicGrille()
{
    if (!mTraitement || !PayScreenHooks::ShowConfigRubrique)
        return;
    // The line must be selected and carry a rubrique; the hook's true return means a definition
    // changed.
    TLigneRubrique* ligne = mTraitement->LigneSelectionnee();
    if (ligne && ligne->Rubrique &&
        PayScreenHooks::ShowConfigRubrique(*ligne->Rubrique, mTraitement->DefinitionSet()))
        ConfigRubriqueChange();
}

void TPayScreenBase::ConfigRubriqueChange()
{
    if (!mTraitement)
        return;
    // The amounts on screen were computed with the former definition: they are computed
    // again before anything can be saved or printed (the bonus mark is lowered at once to a
    // cap the save may have lowered).
    RecalculeEtAffiche();
    // The viewport is repainted so that the lines show the new definition at once.
    VST2->viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Employees

void TPayScreenBase::Demarrer()
{
    // Enter in an input moves to the next one: no button may take it as the default.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Every button is stripped, including those a derived screen added, so this must run after
        // the screen has built them all.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The keyboard goes through the inputs as they read, and starts on the first one unless
    // the screen chose its own.
    KeepReadOnlyFieldsOutOfTab(this);
    SetReadingTabOrder(this);
    if (!focusWidget())
        PremiereSaisie()->setFocus();
    // Zeroed bounds make the first navigation read them (Navigue tests both at 0).
    mPremier = 0;
    mDernier = 0;
    // ChangeEmploye returns at once while unarmed, so arming must come first.
    mArme = true;
    MontreLigneEmploye();
    ChangeEmploye();
}

QWidget* TPayScreenBase::PremiereSaisie()
{
    // The first control of the Tab chain that can be typed in: the chain starts after the
    // dialog itself.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled() && isAncestorOf(w))
            return w;
    // With no input that can take the focus, the grid takes it.
    return VST2;
}

void TPayScreenBase::MontreLigneEmploye()
{
    const KeyedTable* t = TableEmployes();
    const bool ligne = t && t->IsOpen() && !t->IsEmpty();
    // Each column is read on its own, and a failed read shows an empty field. A closed or empty
    // table clears all five.
    auto champ = [&](const char* colonne) {
        try {
            return ligne ? Trimmed(t->Str(QString::fromLatin1(colonne))) : QString();
        } catch (const std::exception&) {
            return QString();
        }
    };
    MontreTexte(DBEdit1, champ("MATRICULE"));
    MontreTexte(DBERIB_BANQUE, champ("RIB_BANQUE"));
    MontreTexte(DBERIB_AGENCE, champ("RIB_AGENCE"));
    MontreTexte(DBERIB_COMPTE, champ("RIB_COMPTE"));
    MontreTexte(DBERIB_CLE, champ("RIB_CLE"));
}

void TPayScreenBase::EmployeTableChange()
{
    // The identity is refreshed on every table change, even when the calculation is kept.
    MontreLigneEmploye();
    // Inside ChangeEmploye, or while LitBornes moves the row, nothing is rebuilt.
    if (!mArme || mChangeEnCours)
        return;
    const KeyedTable* t = TableEmployes();
    // A matricule that cannot be read stays at -1, which differs from any calculation's, so the
    // calculation is rebuilt.
    int matricule = -1;
    try {
        if (t && t->IsOpen() && !t->IsEmpty())
            t->Read(QStringLiteral("matricule"), matricule);
    } catch (const std::exception&) {
    }
    // A change that leaves the row on the same employee keeps the calculation and its pending
    // edits.
    if (!mTraitement || mTraitement->matricule != matricule)
        ChangeEmploye();
}

void TPayScreenBase::ChangeEmploye()
{
    KeyedTable* t = TableEmployes();
    if (!mArme || mChangeEnCours || !t)
        return;
    // The guard stops reentry from the table listener while the row is read; the scope guard
    // clears it on every return, early ones included.
    mChangeEnCours = true;
    const auto fin = qScopeGuard([this] { mChangeEnCours = false; });
    // The navigation saves and frees before it moves; a row changed any other way drops
    // the calculation of the row it left.
    LibereTraitement(false);

    // An empty or closed table leaves the matricule at 0.
    int matricule = 0;
    QString fr, ar;
    try {
        if (t->IsOpen() && !t->IsEmpty()) {
            t->Read(QStringLiteral("matricule"), matricule);
            fr = Trimmed(t->Str(QStringLiteral("nom_fr")));
            ar = Trimmed(t->Str(QStringLiteral("nom_ar")));
        }
    } catch (const std::exception&) {
    }
    // With both names present the screen shows "fr/ar"; otherwise it shows whichever one exists,
    // or nothing.
    ENom->setText(!fr.isEmpty() && !ar.isEmpty() ? fr + QLatin1Char('/') + ar : fr + ar);

    mTraitement = CreateTraitementEx(matricule, mTypePaye);
    if (!mTraitement)
        return;  // not found: the grid stays empty, the inputs as they were
    if (!mTraitement->ErreurLecture.isEmpty()) {
        // A fresh run shown in place of the stored one would be stored over it: the grid
        // stays empty, as for an employee not found.
        const QString raison = mTraitement->ErreurLecture;
        mTraitement.reset();
        ShowEngineFailure(QStringLiteral("Le calcul du poste %1 ne peut pas être affiché.").arg(matricule), raison);
        return;
    }
    PrepareTraitement(*mTraitement);
    // The callbacks hold `this`; mTraitement owns the calculation, and LibereTraitement, which the
    // destructor also calls, frees it.
    mTraitement->OnSetValeur = [this](TLigneRubrique& l, const QString& s) { SetValeur(l, s); };
    mTraitement->OnAffiche = [this](TTraitementEx& x) { Affiche(x); };
    mTraitement->OnLit = [this](TTraitementEx& x) { Lit(x); };
    // A ShowHidden already set by the calculation is kept; the checkbox can only add to it.
    mTraitement->ShowHidden = mTraitement->ShowHidden || CBShow_Hiden->isChecked();
    mTraitement->ShowDisabled = CBShow_Disabled->isChecked();
    // NetAvantGrille decides whether the net label or the tree is attached first; both end up
    // attached either way.
    if (NetAvantGrille()) {
        mTraitement->SetNetControl(LNet);
        mTraitement->SetTree(VST2);
    } else {
        mTraitement->SetTree(VST2);
        mTraitement->SetNetControl(LNet);
    }
    // A stored calculation carried over to pay-scale periods changed since it was stored.
    if (!mTraitement->AvisPeriodes.isEmpty())
        ShowMessageBox(QStringLiteral("Périodes barèmes"), mTraitement->AvisPeriodes, MsgIcon::Warning);
}

void TPayScreenBase::LibereTraitement(bool enregistrer)
{
    if (!mTraitement)
        return;
    // A failed save is reported, and the calculation is freed all the same.
    if (enregistrer) {
        try {
            mTraitement->Enregistrer();
        } catch (const std::exception& e) {
            ShowEngineFailure(QStringLiteral("Le calcul n'a pas pu être enregistré."), QString::fromUtf8(e.what()),
                              QStringLiteral("Enregistrer"));
        }
    }
    // The grid lets go of the lines before they are freed.
    std::unique_ptr<TTraitementEx> t = std::move(mTraitement);
    t->DetachTree();
    mEdites.clear();
    OublieRefus();
}

void TPayScreenBase::LitBornes()
{
    // LitBornes needs an open, non-empty table; otherwise the bounds stay 0 and are tried again on
    // the next move.
    KeyedTable* t = TableEmployes();
    if (!t || !t->IsOpen() || t->IsEmpty())
        return;
    // Disarmed, the moves to the first and last rows do not rebuild calculations through the
    // listener.
    mArme = false;
    const auto fin = qScopeGuard([this] { mArme = true; });
    t->DisableControls();
    const QVariantList signet = t->CurrentKey();
    // Each step has its own try: a failed read leaves that bound as it was, and the row is still
    // put back from the key saved above.
    try {
        t->First();
        t->Read(QStringLiteral("matricule"), mPremier);
    } catch (const std::exception&) {
    }
    try {
        t->Last();
        t->Read(QStringLiteral("matricule"), mDernier);
    } catch (const std::exception&) {
    }
    try {
        if (!signet.isEmpty())
            t->FindKey(signet);
    } catch (const std::exception&) {
    }
    t->EnableControls();
}

// sens 0 is first, 1 prior, 2 next and any other value last; 0 and 1 move toward the start. Bounds
// are read once, while both are 0, and mNavigation blocks a nested move.
void TPayScreenBase::Navigue(int sens)
{
    KeyedTable* t = TableEmployes();
    if (!t || !t->IsOpen() || t->IsEmpty() || mNavigation)
        return;
    if (mPremier == 0 && mDernier == 0)
        LitBornes();
    int courant = 0;
    try {
        t->Read(QStringLiteral("matricule"), courant);
    } catch (const std::exception&) {
    }
    const bool versDebut = sens < 2;
    // A move toward a bound the row already holds does nothing: "Suivant" on the last employee
    // saves nothing and moves nowhere.
    if ((versDebut && courant == mPremier) || (!versDebut && courant == mDernier))
        return;

    // A refused input keeps the screen on the present employee, with nothing saved.
    if (mTraitement && !EnregistrementPossible())
        return;
    mNavigation = true;
    const auto fin = qScopeGuard([this] { mNavigation = false; });
    // The calculation is saved and freed before the move, so the listener sees a null mTraitement
    // and builds the calculation of the new row.
    LibereTraitement(true);
    try {
        switch (sens) {
        case 0: t->First(); break;
        case 1: t->Prior(); break;
        case 2: t->Next(); break;
        default: t->Last(); break;
        }
    } catch (const std::exception& e) {
        // The calculation left behind was saved before the move: the message cannot say
        // that nothing changed.
        ShowEngineFailure(QStringLiteral("Le passage à un autre poste n'a pas pu se faire."), QString::fromUtf8(e.what()),
                          windowTitle(), false);
    }
    // The move builds the next calculation; build it when the row did not change.
    if (!mTraitement)
        ChangeEmploye();
}

void TPayScreenBase::Premier()
{
    Navigue(0);
}

void TPayScreenBase::Precedent()
{
    Navigue(1);
}

void TPayScreenBase::Suivant()
{
    Navigue(2);
}

void TPayScreenBase::Dernier()
{
    Navigue(3);
}

void TPayScreenBase::Enregistrer()
{
    // Saving keeps the calculation open on the screen.
    if (mTraitement && EnregistrementPossible())
        mTraitement->Enregistrer();
}

void TPayScreenBase::Supprimer()
{
    // A Supprimer that returns false leaves the screen and its calculation as they were.
    if (!mTraitement || !mTraitement->Supprimer())
        return;
    // Deleted: the screen closes without saving.
    mArme = false;
    LibereTraitement(false);
    done(QDialog::Accepted);
}

void TPayScreenBase::EditerFiche()
{
    // The calculation is used only if it still exists once the record editor returns.
    if (!mTraitement || !ModifyPoste(mTraitement->matricule) || !mTraitement)
        return;
    // The present inputs are computed first; the situation is then reloaded from the record and
    // computed again.
    mTraitement->Recalculer();
    // The record may have changed the situation: read it again and recompute.
    mTraitement->Situation1->Load();
    mTraitement->Calculer();
    mTraitement->Refresh();
}

void TPayScreenBase::done(int result)
{
    // Closing saves: with a refused value the screen stays open to correct it.
    if (mTraitement && !EnregistrementPossible())
        return;
    mArme = false;
    LibereTraitement(true);
    QDialog::done(result);
}
