/*
 * Edits one pay-item definition in a dialog, with its per-grade or per-category amounts shown in a
 * table model, and offers a multi-select grade picker. The constructor copies the definition's two
 * amount lists, wraps each copy in a TBeneficiairesModel and builds the form. Remplit then fills
 * the widgets from the definition, and Activation enables or shows them according to the status
 * and the beneficiary choice. Adding or removing rows only touches the copies. Valider gathers the
 * widgets into a Proprietes and swaps the copies into the definition, then writes through
 * PayeInf->UpdateRubrique, restoring everything when that fails. ShowConfigRubrique and
 * SelectGrade run the dialogs modally and return their results.
 */
#include "workbench/UFConfigRubrique.h"

#include "common/BVLib.h"
#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"
#include "core/UPayeType.h"
#include "workbench/ucalculex.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace
{

// Pay-item codes whose base scale and social-security flag can be set: main pay (4xx) and
// allowances (5xx).
constexpr int kPremierCodeIndemnite = 401;
// Both bounds are inclusive in Remplit, so codes 401 and 599 both show the scale and
// social-security radio groups, while 400 and 600 hide them.
constexpr int kDernierCodeIndemnite = 599;

// The categories of the per-category amounts: 1 to 17, then the seven sections out of
// category, in this order.
QList<int> CategoriesGrille()
{
    // Yields 24 entries: 1 to 17, then 100, 200 and so on up to 700; AjouterCategories adds the
    // missing ones in this order.
    QList<int> c;
    for (int i = 1; i <= 17; ++i)
        c << i;
    for (int s = 100; s <= 700; s += 100)
        c << s;
    return c;
}

QString Entier(int n)
{
    return QString::number(n);
}

/// The pay-scale period from which the calculation takes a grade's "Valeur" (valeur2008)
/// instead of its "Valeur(Old)" (valeur2007): period 11, except for the bonus marks 407 to
/// 409 of the bonus screen, whose highest mark per grade changes with period 7.
int PeriodeValeurGrade(int code, int set)
{
    // Example: code 408 in set 1 gives 7; code 408 in set 0, or code 410 in set 1, gives 11.
    return set == 1 && code >= 407 && code <= 409 ? 7 : 11;
}

/// The first day of pay-scale period `periode` as the scale table gives it; null when the
/// table has no such period.
QDate DebutPeriode(int periode)
{
    // Without a loaded pay model or scale table, the caller's note names the period number instead
    // of a date.
    if (!PayeInf || !PayeInf->Periodes)
        return {};
    // Linear scan in which the first item with a matching period wins, so a later duplicate period
    // number is never read.
    for (int i = 0; i < PayeInf->Periodes->Count(); ++i)
        if (const TPeriodeItem* p = PayeInf->Periodes->GetItem(i); p && p->periode == periode)
            return p->ddebut;
    return {};
}

/// The properties of a definition that the dialog writes back (the Arabic texts and the
/// code are never changed here).
struct Proprietes {
    QString libelle_fr;
    QString abrev_fr;
    int status = 0;
    int bareme = 0;
    int mode_calcul = 0;
    int soumis_ss = 0;
    int attribution = 0;
    int valeur_type = 0;
    double valeur = 0.0;

    // Taken twice in Valider: once as the base that the widgets overwrite, and once as the copy
    // used to restore the definition if the database refuses the update.
    static Proprietes De(const TRubrique_Def& d)
    {
        return {d.libelle_fr, d.abrev_fr,    d.status,      d.bareme, d.mode_calcul,
                d.soumis_ss,  d.attribution, d.valeur_type, d.valeur};
    }
    // The code, the Arabic texts and the amount lists of d are left untouched; Valider swaps the
    // lists separately.
    void Ecrit(TRubrique_Def& d) const
    {
        d.libelle_fr = libelle_fr;
        d.abrev_fr = abrev_fr;
        d.status = status;
        d.bareme = bareme;
        d.mode_calcul = mode_calcul;
        d.soumis_ss = soumis_ss;
        d.attribution = attribution;
        d.valeur_type = valeur_type;
        d.valeur = valeur;
    }
};

QComboBox* Liste(QWidget* parent, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

// Button ids are the item positions 0 to n-1, so checkedId() reads back directly as the stored
// bareme or soumis_ss value; the group is returned through groupe and is a child of the box.
QGroupBox* Radios(QWidget* parent, const QString& titre, const QStringList& items, QButtonGroup*& groupe)
{
    auto* box = new QGroupBox(titre, parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(6, 2, 6, 2);
    v->setSpacing(0);
    groupe = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        groupe->addButton(r, i);
        v->addWidget(r);
    }
    return box;
}

// An id with no button, such as bareme 5 with three buttons, leaves nothing checked; checkedId()
// then stays -1 and Valider keeps the definition's value.
void Coche(QButtonGroup* groupe, int id)
{
    if (QAbstractButton* b = groupe->button(id))
        b->setChecked(true);
}

// The column colonneLarge stretches to fill the width; the others size to their content, with a
// 70-pixel floor.
QTreeView* Arbre(QWidget* parent, TBeneficiairesModel* modele, int colonneLarge)
{
    auto* t = new QTreeView(parent);
    t->setModel(modele);
    // FinEditions and the destructor reach this delegate again through itemDelegate() to end or
    // cancel an open value edit.
    t->setItemDelegate(new TPropertyEditLink(t));
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The value editor opens when a row is chosen, never on its own.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->header()->setStretchLastSection(false);
    for (int c = 0; c < modele->columnCount(); ++c)
        t->header()->setSectionResizeMode(c, c == colonneLarge ? QHeaderView::Stretch
                                                               : QHeaderView::ResizeToContents);
    t->header()->setMinimumSectionSize(70);
    return t;
}

/// A beneficiary panel: its tree, and its buttons on the right under it.
void DisposePanneau(QGroupBox* panneau, QTreeView* arbre, std::initializer_list<QPushButton*> boutons)
{
    // The constructor later casts the panel's layout back to QVBoxLayout to put the period note on
    // top, which relies on this box being the panel's layout.
    auto* v = new QVBoxLayout(panneau);
    v->addWidget(arbre, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    for (QPushButton* b : boutons)
        h->addWidget(b);
    v->addLayout(h);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TBeneficiairesModel

TBeneficiairesModel::TBeneficiairesModel(TGradeBenef* grades, QObject* parent)
    : QAbstractTableModel(parent), mGrades(grades)
{
}

// Each model is built over one list only: this overload leaves mGrades null and the other leaves
// mCategories null, and every method below tests mGrades first to choose the grade or the category
// layout.
TBeneficiairesModel::TBeneficiairesModel(TCategorieBenef* categories, QObject* parent)
    : QAbstractTableModel(parent), mCategories(categories)
{
}

// Grade rows have Code, Grades, Catégorie, Valeur and Valeur(Old), so the editable amount is
// column 3; category rows have Catégorie and Valeur, so it is column 1.
int TBeneficiairesModel::ColonneValeur() const
{
    return mGrades ? 3 : 1;
}

// A full reset rather than row inserts, used after several rows were added to the list in one go,
// so views drop their indexes and reread the counts.
void TBeneficiairesModel::Recharger()
{
    beginResetModel();
    endResetModel();
}

// Only grade rows can be removed; on a category model, or for a row the list does not return,
// nothing happens.
void TBeneficiairesModel::SupprimeLigne(int row)
{
    TGradeBenefItem* item = mGrades ? mGrades->GetItem(row) : nullptr;
    if (!item)
        return;
    beginRemoveRows({}, row, row);
    // The item leaves the added set before the list drops it, so mAjoutes keeps no pointer to a
    // row the list no longer holds.
    mAjoutes.remove(item);
    mGrades->Remove(item);
    endRemoveRows();
}

int TBeneficiairesModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return mGrades ? mGrades->Count() : (mCategories ? mCategories->Count() : 0);
}

int TBeneficiairesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (mGrades ? 5 : 2);
}

QVariant TBeneficiairesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Value cells are the editable amount and, for grade rows, the old amount: they align right
    // and show an amount, while the other columns show text.
    const bool ancienne = mGrades && index.column() == kColonneAncienne;
    const bool valeur = index.column() == ColonneValeur() || ancienne;
    if (role == Qt::TextAlignmentRole)
        return valeur ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                      : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    double montant = 0.0;
    if (mGrades) {
        const TGradeBenefItem* item = mGrades->GetItem(index.row());
        if (!item)
            return {};
        montant = ancienne ? item->valeur2007 : item->valeur2008;
        if (!valeur) {
            // A grade row without a PGrade shows its text columns empty, though its amounts still
            // display.
            const TGradeinfo* g = item->PGrade;
            if (!g)
                return {};
            switch (index.column()) {
            case 0:
                return Entier(g->code_grade);
            case 1:
                // The slash is always placed, even when one label is empty, unlike the picker's
                // Ligne.
                return g->libelle_fr + QLatin1Char('/') + g->libelle_ar;
            default:
                return Entier(g->categorie);
            }
        }
    } else if (mCategories) {
        const TCategorieBenefItem* item = mCategories->GetItem(index.row());
        if (!item)
            return {};
        montant = item->valeur;
        if (!valeur)
            return QStringLiteral("Catégorie : ") + Entier(item->Categorie);
    }
    // Shown grouped; edited in the two-decimal form.
    return role == Qt::EditRole ? FormatReal2(montant) : FormatAmount(montant);
}

QVariant TBeneficiairesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kGrades[] = {"Code", "Grades", "Catégorie", "Valeur", "Valeur(Old)"};
    static const char* const kCategories[] = {"Catégorie", "Valeur"};
    // Checking against the current model's column count keeps section inside whichever of the two
    // arrays is chosen.
    if (section < 0 || section >= columnCount())
        return {};
    return QString::fromUtf8(mGrades ? kGrades[section] : kCategories[section]);
}

// Only the current amount is editable; a grade's Valeur(Old) is display only here, as the period
// note tells the operator.
Qt::ItemFlags TBeneficiairesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColonneValeur())
        f |= Qt::ItemIsEditable;
    return f;
}

// Only an EditRole write on the editable column is taken; LireMontantSaisi parses straight into
// the item's field, and its false return refuses the edit.
bool TBeneficiairesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ColonneValeur())
        return false;
    if (mGrades) {
        TGradeBenefItem* item = mGrades->GetItem(index.row());
        if (!item || !LireMontantSaisi(value.toString(), item->valeur2008, QStringLiteral("Valeur")))
            return false;
        // A grade added here has one amount for every period.
        if (mAjoutes.contains(item))
            item->valeur2007 = item->valeur2008;
    } else {
        TCategorieBenefItem* item = mCategories ? mCategories->GetItem(index.row()) : nullptr;
        if (!item || !LireMontantSaisi(value.toString(), item->valeur, QStringLiteral("Valeur")))
            return false;
    }
    // The signal spans from the edited cell to the last column, so a grade row's Valeur(Old) cell,
    // which also changes for added grades, is repainted.
    emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
    return true;
}

// ---------------------------------------------------------------------------------------
// TFConfig_Rubrique

std::function<QStringList()> TFConfig_Rubrique::ChoixGrades;

TFConfig_Rubrique::TFConfig_Rubrique(TRubrique_Def& def, int set, QWidget* parent)
    : QDialog(parent), mDef(def), mSet(set)
{
    setWindowTitle(QStringLiteral("Propriété du Rubrique"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The amounts are edited on copies, given to the definition only by a successful save.
    mGrades = def.GradeBenef ? def.GradeBenef->Copie() : std::make_unique<TGradeBenef>(&def);
    // A missing list is replaced by an empty one, so both models always have a list; the
    // definition receives it only when Valider swaps it in.
    mCategories = def.CategorieBenef ? def.CategorieBenef->Copie() : std::make_unique<TCategorieBenef>(&def);
    // The models point at the list objects, not at the unique_ptrs, so they keep showing the same
    // lists after Valider's swap gives them to the definition.
    mModeleGrades = new TBeneficiairesModel(mGrades.get(), this);
    mModeleCategories = new TBeneficiairesModel(mCategories.get(), this);

    ECode_rub = new QLineEdit(this);
    ECode_rub->setReadOnly(true);
    ECode_rub->setFixedWidth(70);
    ELibelle_fr = new QLineEdit(this);
    EAbrev_fr = new QLineEdit(this);
    for (QLineEdit* e : {ELibelle_fr, EAbrev_fr})
        e->setMaxLength(255);
    EAbrev_fr->setMaximumWidth(220);
    // The item index is the stored status, 0 to 3; Remplit and Valider use currentIndex directly.
    CBStatus = Liste(this, {QStringLiteral("Désactivé"), QStringLiteral("Activé"),
                            QStringLiteral("Activé(Période-2008)"), QStringLiteral("Activé(Période-2007)")});
    CBMode_calcul = new QComboBox(this);
    // Item positions index ModeCalculCodes in Remplit and Valider, so the labels and codes must
    // match in length and order.
    for (const QString& mode : ModeCalculLabels)
        CBMode_calcul->addItem(mode);
    CBValeur_Type =
        Liste(this, {QStringLiteral("Aucune"), QStringLiteral("Taux"), QStringLiteral("Montant")});
    EValeur = new QLineEdit(this);
    EValeur->setFixedWidth(120);
    EValeur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Button ids 0 to 2 are the stored bareme value.
    RGBareme = Radios(this, QStringLiteral("Barème"),
                      {QStringLiteral("Barème par Défault"), QStringLiteral("Nouveau Barème"),
                       QStringLiteral("Ancien Barème")},
                      RGBaremeItems);
    RGSoumis_ss =
        Radios(this, QStringLiteral("< Sécurité sociale >"),
               {QStringLiteral("Indemnité Non Soumis à la SS"), QStringLiteral("Indemnité Soumis à la SS")},
               RGSoumis_ssItems);
    // Index 0, 1 or 2 is the stored attribution value; Activation shows the grade panel for 1 and
    // the category panel for 2.
    CBAttribution = Liste(this, {QStringLiteral("Tous les fonctionnaires"),
                                 QStringLiteral("Selon le grade du fonctionnaire"),
                                 QStringLiteral("Selon la catégorie du fonctionnaire")});

    PGrade = new QGroupBox(QStringLiteral("Grades sélectionnés"), this);
    VST2 = Arbre(PGrade, mModeleGrades, 1);
    LPeriodeValeur = new QLabel(PGrade);
    LPeriodeValeur->setWordWrap(true);
    {
        // Example: code 407 in set 1 gives period 7; the note then shows that period's first day,
        // or "de la période 7" when the scale table lacks it.
        const int periode = PeriodeValeurGrade(def.code_rub, set);
        const QDate debut = DebutPeriode(periode);
        LPeriodeValeur->setText(
            QStringLiteral("« Valeur » s'applique à partir %1 (début de la période %2 du barème) ; "
                           "« Valeur(Old) », aux périodes antérieures, se modifie dans « Configuration des Postes ».")
                .arg(debut.isValid() ? QStringLiteral("du ") + debut.toString(QStringLiteral("dd/MM/yyyy"))
                                     : QStringLiteral("de la période %1").arg(periode))
                .arg(periode));
    }
    BAjouterGrade = new QPushButton(QStringLiteral("Ajouter"), PGrade);
    BSupprimerGrade = new QPushButton(QStringLiteral("Supprimer"), PGrade);
    DisposePanneau(PGrade, VST2, {BAjouterGrade, BSupprimerGrade});
    // The period note goes above the tree, in the layout that DisposePanneau gave the panel.
    static_cast<QVBoxLayout*>(PGrade->layout())->insertWidget(0, LPeriodeValeur);
    PCategorie = new QGroupBox(QStringLiteral("Catégories sélectionnés"), this);
    VST3 = Arbre(PCategorie, mModeleCategories, 0);
    BAjouterCategorie = new QPushButton(QStringLiteral("Ajouter"), PCategorie);
    DisposePanneau(PCategorie, VST3, {BAjouterCategorie});

    BOk = new QPushButton(QStringLiteral("Ok"), this);
    BAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    // Enter moves between the inputs and ends a value edit: no button takes it.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    auto* champs = new QFormLayout;
    champs->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    champs->addRow(QStringLiteral("Code :"), ECode_rub);
    champs->addRow(QStringLiteral("Libellé :"), ELibelle_fr);
    champs->addRow(QStringLiteral("Abréviation :"), EAbrev_fr);
    champs->addRow(QStringLiteral("Status :"), CBStatus);
    champs->addRow(QStringLiteral("Mode de calcul :"), CBMode_calcul);
    champs->addRow(QStringLiteral("Type de valeur :"), CBValeur_Type);
    champs->addRow(QStringLiteral("Valeur :"), EValeur);
    auto* radios = new QHBoxLayout;
    radios->addWidget(RGBareme);
    radios->addWidget(RGSoumis_ss);
    radios->addStretch();
    auto* beneficiaire = new QFormLayout;
    beneficiaire->addRow(QStringLiteral("Bénéficiaire :"), CBAttribution);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BOk);
    boutons->addWidget(BAnnuler);

    auto* fenetre = new QVBoxLayout(this);
    fenetre->addLayout(champs);
    fenetre->addLayout(radios);
    fenetre->addLayout(beneficiaire);
    // The two panels share one place: at most one is shown.
    fenetre->addWidget(PGrade, 1);
    fenetre->addWidget(PCategorie, 1);
    fenetre->addStretch(0);
    fenetre->addLayout(boutons);
    FitToScreen(this, QSize(640, 620));

    // Filled before the combos are connected, so setting their indexes does not run Activation
    // through the signals; Activation is called once here by hand.
    Remplit();
    Activation();

    for (QComboBox* c : {CBStatus, CBMode_calcul, CBValeur_Type, CBAttribution})
        connect(c, &QComboBox::currentIndexChanged, this, &TFConfig_Rubrique::Activation);
    connect(BAjouterGrade, &QPushButton::clicked, this, [this] { AjouterGrades(); });
    connect(BSupprimerGrade, &QPushButton::clicked, this, &TFConfig_Rubrique::SupprimerGrade);
    connect(BAjouterCategorie, &QPushButton::clicked, this, &TFConfig_Rubrique::AjouterCategories);
    connect(BOk, &QPushButton::clicked, this, &TFConfig_Rubrique::Valider);
    connect(BAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // Edit triggers are off, so choosing a row is what opens its value editor; moving down the
    // rows opens each one in turn, and only while the tree is enabled.
    connect(VST2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { EditeValeur(VST2, current); });
    connect(VST3->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { EditeValeur(VST3, current); });

    // Key presses on these four inputs go to EditNavKeyDown, with this list giving the order in
    // which to move between them.
    mOrdreSaisie = {ECode_rub, ELibelle_fr, EAbrev_fr, EValeur};
    for (QWidget* w : std::as_const(mOrdreSaisie))
        w->installEventFilter(this);
}

TFConfig_Rubrique::~TFConfig_Rubrique()
{
    // The trees, which read the lists, go before the lists.
    for (QTreeView* t : {VST2, VST3})
        if (auto* editeur = qobject_cast<TPropertyEditLink*>(t->itemDelegate()))
            editeur->CancelEdit();
    // Deleting the panels destroys the trees and their delegates in this body, before the members
    // mGrades and mCategories, which hold the lists, are destroyed.
    delete PGrade;
    delete PCategorie;
}

void TFConfig_Rubrique::Remplit()
{
    ECode_rub->setText(Entier(mDef.code_rub));
    ELibelle_fr->setText(mDef.libelle_fr);
    EAbrev_fr->setText(mDef.abrev_fr);
    // A stored value outside the combo's items shows no selection (-1), and Valider then keeps the
    // definition's value.
    auto index = [](QComboBox* c, int i) { c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1); };
    index(CBStatus, mDef.status);
    // An unknown mode shows as "Manuel".
    int mode = 0;
    // Every code is compared, so if a code appeared twice the last match would be shown.
    for (size_t i = 0; i < ModeCalculCodes.size(); ++i)
        if (ModeCalculCodes[i] == mDef.mode_calcul)
            mode = int(i);
    CBMode_calcul->setCurrentIndex(mode);
    index(CBValeur_Type, mDef.valeur_type);
    // The text as shown is kept, so Valider can tell an untouched value from a typed one and keep
    // the stored double exactly.
    mValeurAffichee = FormatReal2(mDef.valeur);
    EValeur->setText(mValeurAffichee);
    Coche(RGBaremeItems, mDef.bareme);
    Coche(RGSoumis_ssItems, mDef.soumis_ss);
    index(CBAttribution, mDef.attribution);
    // The base scale and the social-security flag belong to the main pay and allowances.
    const bool indemnite = mDef.code_rub >= kPremierCodeIndemnite && mDef.code_rub <= kDernierCodeIndemnite;
    RGBareme->setVisible(indemnite);
    RGSoumis_ss->setVisible(indemnite);
}

void TFConfig_Rubrique::Activation()
{
    // Index 0 is "Désactivé"; -1, from a status outside 0 to 3, also counts as inactive.
    const bool actif = CBStatus->currentIndex() > 0;
    const int attribution = CBAttribution->currentIndex();
    CBStatus->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(CBMode_calcul), static_cast<QWidget*>(CBValeur_Type),
                       static_cast<QWidget*>(CBAttribution), static_cast<QWidget*>(RGBareme),
                       static_cast<QWidget*>(RGSoumis_ss)})
        w->setEnabled(actif);
    // The item's own value serves only when it has one and everybody receives it.
    EValeur->setEnabled(actif && CBValeur_Type->currentIndex() > 0 && attribution == 0);
    FinEditions(); // a value being typed is kept before its panel may go
    // Only attribution 1 shows the grade panel and only 2 shows the category one; 0 or an unknown
    // value hides both.
    PGrade->setVisible(attribution == 1);
    PGrade->setEnabled(attribution == 1 && actif);
    PCategorie->setVisible(attribution == 2);
    PCategorie->setEnabled(attribution == 2 && actif);
}

// Called before every list change, every panel switch and every save, so a value still open in an
// editor is closed first.
void TFConfig_Rubrique::FinEditions()
{
    for (QTreeView* t : {VST2, VST3})
        if (auto* editeur = qobject_cast<TPropertyEditLink*>(t->itemDelegate()))
            editeur->EndEdit();
}

void TFConfig_Rubrique::EditeValeur(QTreeView* tree, const QModelIndex& current)
{
    // An invalid index or a disabled tree, as for an inactive item, opens no editor; otherwise the
    // row's amount column is edited, whichever column was clicked.
    if (!current.isValid() || !tree->isEnabled())
        return;
    auto* modele = static_cast<TBeneficiairesModel*>(tree->model());
    tree->edit(modele->index(current.row(), modele->ColonneValeur()));
}

void TFConfig_Rubrique::AjouterGrades()
{
    // When ChoixGrades is set, it replaces the picker dialog as the source of codes.
    AjouteGrades(ChoixGrades ? ChoixGrades() : SelectGrade());
}

void TFConfig_Rubrique::AjouteGrades(const QStringList& codes)
{
    // Nothing happens without codes or without a loaded grade list.
    if (codes.isEmpty() || !PayeInf || !PayeInf->Grades)
        return;
    FinEditions();
    for (const QString& texte : codes) {
        bool ok = false;
        // Each text is trimmed and must parse whole as an integer; a text that does not, an
        // unknown code or a grade already listed is skipped, so a code given twice adds a single
        // row.
        const int code = Trimmed(texte).toInt(&ok);
        TGradeinfo* grade = ok ? PayeInf->Grades->FindByCode(code) : nullptr;
        if (!grade || mGrades->FindByGrade(code))
            continue;
        // A new grade starts at the item's own value, for every period.
        auto item = std::make_unique<TGradeBenefItem>();
        item->PGrade = grade;
        item->valeur2007 = mDef.valeur;
        item->valeur2008 = mDef.valeur;
        // Marked as added, so a Valeur later typed for it is copied into Valeur(Old) by setData.
        mModeleGrades->MarqueAjoute(mGrades->Add(std::move(item)));
    }
    mModeleGrades->Recharger();
}

void TFConfig_Rubrique::SupprimerGrade()
{
    // Nothing happens when no row is current or the row is past the end.
    const int row = VST2->currentIndex().isValid() ? VST2->currentIndex().row() : -1;
    if (row < 0 || row >= mModeleGrades->rowCount())
        return;
    FinEditions();
    mModeleGrades->SupprimeLigne(row);
    const int reste = mModeleGrades->rowCount();
    if (reste == 0)
        return;
    VST2->setFocus();
    // The row that followed, or the last one.
    VST2->setCurrentIndex({});
    VST2->setCurrentIndex(mModeleGrades->index(std::min(row, reste - 1), 0));
}

void TFConfig_Rubrique::AjouterCategories()
{
    FinEditions();
    // Each missing category of the grid is added at the item's own value; existing ones keep their
    // amounts, so a second click adds nothing.
    for (int categorie : CategoriesGrille()) {
        if (mCategories->FindByCategorie(categorie))
            continue;
        auto item = std::make_unique<TCategorieBenefItem>();
        item->Categorie = categorie;
        item->valeur = mDef.valeur;
        mCategories->Add(std::move(item));
    }
    mModeleCategories->Recharger();
}

int TFConfig_Rubrique::Ensemble() const
{
    // -1 tells Valider that the definition is not in the loaded model. mSet is tried first, then
    // set 0 when mSet is 1, or set 1 otherwise.
    if (!PayeInf)
        return -1;
    // The set whose list holds this very definition; the one named first.
    auto tient = [this](int k) {
        const TRubriqueDefs* defs =
            k >= 0 && k < int(PayeInf->Rubriques.size()) ? PayeInf->Rubriques[size_t(k)].get() : nullptr;
        // The test is on pointer identity, not only on the code: another definition with the same
        // code does not count.
        return defs && defs->FindByCode(mDef.code_rub) == &mDef;
    };
    if (tient(mSet))
        return mSet;
    const int autre = mSet == 1 ? 0 : 1;
    return tient(autre) ? autre : -1;
}

void TFConfig_Rubrique::Valider()
{
    FinEditions();
    Proprietes p = Proprietes::De(mDef);
    p.libelle_fr = ELibelle_fr->text();
    p.abrev_fr = EAbrev_fr->text();
    // Each widget left without a choice (-1) keeps the definition's value.
    if (CBStatus->currentIndex() >= 0)
        p.status = CBStatus->currentIndex();
    if (CBMode_calcul->currentIndex() >= 0)
        p.mode_calcul = ModeCalculCodes[size_t(CBMode_calcul->currentIndex())];
    if (RGBaremeItems->checkedId() >= 0)
        p.bareme = RGBaremeItems->checkedId();
    if (RGSoumis_ssItems->checkedId() >= 0)
        p.soumis_ss = RGSoumis_ssItems->checkedId();
    if (CBValeur_Type->currentIndex() >= 0)
        p.valeur_type = CBValeur_Type->currentIndex();
    if (CBAttribution->currentIndex() >= 0)
        p.attribution = CBAttribution->currentIndex();
    // A typed value is checked as an amount; the value as shown at opening is kept as it is.
    if (EValeur->text() != mValeurAffichee && !LireMontantSaisi(EValeur->text(), p.valeur, QStringLiteral("Valeur"))) {
        EValeur->setFocus();
        EValeur->selectAll();
        return;
    }

    // When the save is not confirmed, the dialog closes rejected and nothing is written.
    if (!ConfirmSave()) {
        done(QDialog::Rejected);
        return;
    }
    const int ensemble = Ensemble();
    // Refused before the definition is touched, so the dialog stays open with every entry intact.
    if (ensemble < 0) {
        ShowMessageBox(QStringLiteral("Rubrique"),
                       QStringLiteral("La rubrique %1 n'appartient pas au modèle de paie en cours : "
                                      "elle n'a pas été enregistrée.")
                           .arg(mDef.code_rub),
                       MsgIcon::Error);
        return;
    }
    const Proprietes avant = Proprietes::De(mDef);
    p.Ecrit(mDef);
    // The definition takes the edited lists, and the lists it held move into mGrades and
    // mCategories, which UpdateRubrique compares against.
    std::swap(mDef.GradeBenef, mGrades);
    std::swap(mDef.CategorieBenef, mCategories);
    // The lists as opened (now in mGrades and mCategories) tell which amounts were edited:
    // only those are written, the others may have been changed from the other set since.
    if (!PayeInf->UpdateRubrique(ensemble, &mDef, mGrades.get(), mCategories.get())) {
        // The operator was told why. The definition in use stays as it was; the entries
        // stay in the dialog, to save again or to cancel.
        avant.Ecrit(mDef);
        std::swap(mDef.GradeBenef, mGrades);
        std::swap(mDef.CategorieBenef, mCategories);
        return;
    }
    // ShowConfigRubrique reads this through Enregistre() once the dialog has closed.
    mEnregistre = true;
    done(QDialog::Accepted);
}

bool TFConfig_Rubrique::eventFilter(QObject* object, QEvent* event)
{
    // Only presses on the four listed inputs are offered to EditNavKeyDown; a key it handles is
    // consumed, and anything else takes the default path.
    if (event->type() == QEvent::KeyPress && mOrdreSaisie.contains(qobject_cast<QWidget*>(object))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (EditNavKeyDown(object, key->key(), mOrdreSaisie))
            return true;
    }
    return QDialog::eventFilter(object, event);
}

bool ShowConfigRubrique(TRubrique_Def& def, int set)
{
    bool enregistre = false;
    {
        // The form lives in its own scope, so it and the lists it still owns are destroyed before
        // pending events are processed and the result is returned.
        TFConfig_Rubrique form(def, set, QApplication::activeWindow());
        form.exec();
        enregistre = form.Enregistre();
    }
    QCoreApplication::processEvents();
    return enregistre;
}

// ---------------------------------------------------------------------------------------
// TFConfig_select_Grade

TFConfig_select_Grade::TFConfig_select_Grade(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Liste des Grades"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    LBGrades = new QListWidget(this);
    // Several grades can be chosen at once; each line starts with the code, which Selection reads
    // back.
    LBGrades->setSelectionMode(QAbstractItemView::MultiSelection);
    // Without a loaded grade list, the list stays empty and Ok returns no codes.
    if (PayeInf && PayeInf->Grades)
        for (int i = 0; i < PayeInf->Grades->Count(); ++i)
            LBGrades->addItem(Ligne(*PayeInf->Grades->GetItem(i)));
    BOk = new QPushButton(QStringLiteral("Ok"), this);
    BOk->setDefault(true);
    BAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    BAnnuler->setAutoDefault(false);
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BOk);
    boutons->addWidget(BAnnuler);
    auto* v = new QVBoxLayout(this);
    v->addWidget(LBGrades, 1);
    v->addLayout(boutons);
    resize(680, 480);
}

QString TFConfig_select_Grade::Ligne(const TGradeinfo& grade)
{
    const QString libelle = !grade.libelle_fr.isEmpty() && !grade.libelle_ar.isEmpty()
                                ? grade.libelle_fr + QLatin1Char('/') + grade.libelle_ar
                                : grade.libelle_fr + grade.libelle_ar;
    // The "-" right after the code is the separator on which Selection cuts the line.
    return Entier(grade.code_grade) + QStringLiteral("- [Cat:") + PadLeft(Entier(grade.categorie), 3) +
           QStringLiteral("] - ") + libelle;
}

QStringList TFConfig_select_Grade::Selection() const
{
    QStringList codes;
    for (int i = 0; i < LBGrades->count(); ++i) {
        if (!LBGrades->item(i)->isSelected())
            continue;
        QString ligne = LBGrades->item(i)->text();
        // The code comes before the first "-" of each line; AjouteGrades then trims and parses it.
        codes << NextToken(ligne, QLatin1Char('-'));
    }
    return codes;
}

// A cancelled picker returns an empty list, and AjouteGrades then returns at once.
QStringList SelectGrade()
{
    QStringList codes;
    {
        TFConfig_select_Grade form(QApplication::activeWindow());
        if (form.exec() == QDialog::Accepted)
            codes = form.Selection();
    }
    QCoreApplication::processEvents();
    return codes;
}
