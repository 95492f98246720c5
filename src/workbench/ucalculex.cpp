/*
 * Shows a pay computation (TTraitementEx, built on TTraitement) in a QTreeView grid and lets the
 * operator type amounts into it. TLignesModel maps each grid row to a position in the lines on
 * show, either the totals or one period's detail. TPropertyEditLink is the line editor placed over
 * an amount cell. SetTree installs the model and delegate and attaches the computation; Refresh
 * and BuildRows lay out the rows in group order and hide those not to be shown. Choosing a row
 * opens its editor through LigneCourante, and a commit goes through setData to FinEdition, which
 * stores the text, recomputes the detail and rebuilds the rows.
 */
#include "workbench/ucalculex.h"

#include "common/BVLib.h"
#include "common/Prompter.h"
#include "core/UPayeTypeRubriques.h"
#include "core/USituation.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Font colours of the grid, drawn over its dark background.
const QColor kCouleurTotal(0xFF, 0xFF, 0x80);     // totals and aggregates (code up to 10)
const QColor kCouleurSaisie(0x59, 0xFF, 0xAC);    // amounts typed by the operator
const QColor kCouleurDesactivee(0x80, 0x80, 0x80);  // disabled items
const QColor kFondGrille(0x1E, 0x2B, 0x3C);
const QColor kTexteGrille(0xF2, 0xF2, 0xF2);

constexpr int kCodeAgregatMax = 10;  // codes below are the aggregates (net, gross, totals)

// Groups of rows in the grid's order: main pay, allowances, social-security base, family
// benefits, gross, deductions (and the net for back pay).
constexpr int kGroupes[] = {4, 5, 3, 6, 2, 7};

// For example, code 205 or 6 stays visible, while 305 or 4 is hidden.
bool CodeEtatBloqueSaufPF(int code)
{
    // A post blocked except family benefits shows the gross, the family benefits and
    // their items only.
    return code == 2 || code == 6 || (code >= 200 && code <= 299) || (code >= 600 && code <= 699);
}

void MessageMontant(const QString& texte)
{
    ShowMessageBox(QStringLiteral("Montant"), texte, MsgIcon::Warning);
}

} // namespace

// On a refused entry the operator sees the reason, montant is left untouched and the result is
// false.
bool LireMontantSaisi(const QString& texte, double& montant, const QString& libelle)
{
    QString raison;
    const std::optional<double> v = ControleSaisie(RegleMontant(libelle), texte, &raison);
    if (!v) {
        MessageMontant(raison + QStringLiteral(" La valeur reste inchangée."));
        return false;
    }
    montant = *v;
    return true;
}

// ---------------------------------------------------------------------------------------
// TTraitementEx

TTraitementEx::TTraitementEx(qint32 aMatricule, qint32 typePaye)
    : TTraitement(aMatricule, typePaye)
{
    // Back pay opens on the totals of all its periods; the bonus shows all of its lines.
    DetailIndex = typePaye == TypePayeRappel ? -1 : 0;
    // DetailIndex -1 selects the totals in LignesAffichees; 0 selects the first detail.
    ShowHidden = typePaye == TypePayePrime;
}

TTraitementEx::~TTraitementEx()
{
    // Detaching here keeps a model that outlives this object from pointing back at it.
    DetachTree();
}

std::unique_ptr<TTraitementEx> CreateTraitementEx(qint32 matricule, qint32 typePaye)
{
    auto t = std::make_unique<TTraitementEx>(matricule, typePaye);
    // A matricule that TTraitement could not find gives null rather than an empty computation.
    if (!t->Found)
        return nullptr;
    return t;
}

TLignesModel* TTraitementEx::Model() const
{
    if (!Tree)
        return nullptr;
    auto* model = qobject_cast<TLignesModel*>(Tree->model());
    // The tree's model may be attached to another computation; only a model attached to this one
    // counts, so nothing here detaches someone else's model.
    return model && model->Traitement() == this ? model : nullptr;
}

void TTraitementEx::SetTree(QTreeView* tree)
{
    // The previous model is detached first. Installer then reuses any model already on the new
    // tree and attaches it to this computation, taking it over from any other.
    if (TLignesModel* old = Model())
        old->Attacher(nullptr);
    Tree = tree;
    if (!tree)
        return;
    TLignesModel::Installer(tree)->Attacher(this);
    Refresh();
}

void TTraitementEx::SetNetControl(QLabel* label)
{
    NetControl = label;
    UpdateNet();
}

void TTraitementEx::ClearTree()
{
    FinirEdition();
    if (TLignesModel* model = Model())
        model->SetRangees({});
}

void TTraitementEx::DetachTree()
{
    FinirEdition();
    if (TLignesModel* model = Model())
        model->Attacher(nullptr);
    Tree = nullptr;
    NetControl = nullptr;
}

void TTraitementEx::FinirEdition()
{
    if (Tree)
        if (auto* editor = qobject_cast<TPropertyEditLink*>(Tree->itemDelegate()))
            editor->EndEdit();
}

void TTraitementEx::Refresh()
{
    if (!Tree || Refreshing)
        return;
    Refreshing = true;
    // The guard clears Refreshing even when BuildRows or OnAffiche throws, so Refresh does not
    // stay blocked.
    const auto fin = qScopeGuard([this] { Refreshing = false; });
    BuildRows();
    if (OnAffiche)
        OnAffiche(*this);
    // Checked again because OnAffiche may have detached the tree.
    if (Tree)
        Tree->viewport()->update();
    UpdateNet();
}

void TTraitementEx::Recalculer()
{
    if (!Tree)
        return;
    // Commits the amount still in an editor, so OnLit reads the typed value.
    FinirEdition();
    if (Refreshing)
        return;
    // The gathered inputs change the parameters and the situation one after the other:
    // suspended, they give a single computation at the end.
    BeginUpdate();
    // If OnLit throws, EndUpdate still runs before the exception goes on, so updates are not left
    // suspended.
    try {
        if (OnLit)
            OnLit(*this);
    } catch (...) {
        EndUpdate();
        throw;
    }
    TTraitement::Calculer();
    EndUpdate();
}

bool TTraitementEx::Enregistrer()
{
    if (Tree)
        FinirEdition();
    return TTraitement::Enregistrer();
}

void TTraitementEx::SetAffichage(bool showHidden, bool showDisabled)
{
    ShowHidden = showHidden;
    ShowDisabled = showDisabled;
    // Only visibility changes; the row order is kept.
    if (Tree)
        BuildRows();
}

const TLignes* TTraitementEx::LignesAffichees() const
{
    // Totals view. A detail index with no detail gives null, which leaves the grid with no lines.
    if (DetailIndex < 0)
        return &Lignes;
    const TTraitement_detail* detail = GetDetail(DetailIndex);
    return detail ? &detail->Lignes : nullptr;
}

TTraitement_detail* TTraitementEx::DetailAffiche() const
{
    return DetailIndex >= 0 ? GetDetail(DetailIndex) : nullptr;
}

std::vector<int> TTraitementEx::Rangees() const
{
    std::vector<int> rangees;
    const TLignes* lignes = LignesAffichees();
    if (!lignes)
        return rangees;
    std::map<int, int> position;  // first line of each code
    // emplace keeps the first position of a duplicate code, so each code has one row.
    for (int j = 0; j < int(lignes->size()); ++j)
        position.emplace((*lignes)[size_t(j)]->Code(), j);

    // Each group lists its items in code order, then its own aggregate line.
    auto groupe = [&](int g) {
        // Items of group g have codes g*100 to g*100+99. For group 5, lines at positions 0, 1 and
        // 2 with codes 502, 5 and 501 give rows 2, 0 and 1.
        for (auto it = position.lower_bound(g * 100); it != position.end() && it->first <= g * 100 + 99; ++it)
            rangees.push_back(it->second);
        if (const auto it = position.find(g); it != position.end())
            rangees.push_back(it->second);
    };
    for (int g : kGroupes)
        groupe(g);
    // Only back pay shows the net as a row; the other screens show it in their label.
    if (TypePaye == TypePayeRappel)
        groupe(1);
    return rangees;
}

bool TTraitementEx::LigneVisible(const TLigneRubrique& ligne) const
{
    const int code = ligne.Code();
    // Aggregates always count as holding an amount; other lines do only when column 1 or 2 is
    // non-zero.
    const bool montant = code < kCodeAgregatMax || ligne.Montant[1] != 0 || ligne.Montant[2] != 0;
    bool visible = montant;
    // The zero-line rules below apply only to a detail view; in the totals view a zero item stays
    // hidden unless one of the overrides below applies.
    if (const TTraitement_detail* detail = DetailAffiche(); detail && !montant) {
        // A zero line stays in sight when it applies and is typed by the operator, or,
        // with the hidden lines shown, whenever it applies.
        const bool applicable = detail->RubriqueApplicable(&ligne);
        visible = applicable && ligne.Rubrique && ligne.Rubrique->mode_calcul == 0;
        if (!visible && ShowHidden)
            visible = applicable;
    }
    // Showing disabled lines, or a bonus, brings back every line, before the state filter below.
    visible = visible || ShowDisabled || TypePaye == TypePayePrime;

    // Situation state 1 keeps only the gross and the family benefits; any state above 1 hides
    // every line.
    if ((TypePaye == TypePayeTraitement || TypePaye == TypePayePrime) && Situation1) {
        switch (Situation1->Data.Etat) {
        case 0: break;
        case 1: visible = visible && CodeEtatBloqueSaufPF(code); break;
        default: visible = false; break;  // maternity or blocked: nothing is paid
        }
    }
    return visible;
}

bool TTraitementEx::LigneEditable(const TLigneRubrique& ligne) const
{
    const TTraitement_detail* detail = DetailAffiche();
    // Only a detail view is editable; the totals view and the aggregate lines under code 10 never
    // are.
    if (!detail || !ligne.Rubrique || ligne.Code() < kCodeAgregatMax)
        return false;
    // Typed amounts: items computed by hand, or every item of a run in manual mode.
    return detail->RubriqueApplicable(&ligne) &&
           (ligne.Rubrique->mode_calcul == 0 || (Parametres && Parametres->Data.automatic == 1));
}

QString TTraitementEx::TexteCellule(const TLigneRubrique& ligne, int column) const
{
    if (column == 0) {
        if (!ligne.Rubrique)
            return {};
        const TRubrique_Def& def = *ligne.Rubrique;
        // Codes 4 to 7 are the group totals and get the "Total " prefix.
        QString texte = def.code_rub >= 4 && def.code_rub <= 7 ? QStringLiteral("Total ") : QString();
        // Pay and bonus screens show "label (abbrev)"; the other screens show the abbreviation
        // alone.
        if (TypePaye == TypePayeTraitement || TypePaye == TypePayePrime)
            texte += def.libelle_fr + QStringLiteral(" (") + def.abrev_fr + QStringLiteral(")");
        else
            texte += def.abrev_fr;
        return texte;
    }
    // Columns 1 to 3 map straight onto Montant[1..3]; Montant[0] is never shown.
    if (column >= 1 && column <= 3)
        return FormatAmount(ligne.Montant[size_t(column)]);
    return {};
}

QColor TTraitementEx::CouleurTexte(const TLigneRubrique& ligne) const
{
    const int code = ligne.Code();
    // Aggregates, code 10 included, always take the totals colour.
    if (code <= kCodeAgregatMax)
        return kCouleurTotal;
    // An invalid colour makes data return nothing, so the grid's own text colour applies.
    if (!ligne.Rubrique || !Parametres)
        return {};
    const TRubrique_Def& def = *ligne.Rubrique;
    // With automatic 0, only items computed by hand are marked as typed; with automatic 1 every
    // active item is, matching LigneEditable.
    switch (Parametres->Data.automatic) {
    case 0:
        if (def.status == 0)
            return kCouleurDesactivee;
        return def.mode_calcul == 0 ? kCouleurSaisie : QColor();
    case 1:
        return def.status == 0 ? kCouleurDesactivee : kCouleurSaisie;
    default:
        return {};
    }
}

TLigneRubrique* TTraitementEx::LigneSelectionnee() const
{
    const TLignesModel* model = Model();
    if (!model || !Tree->currentIndex().isValid())
        return nullptr;
    TLigneRubrique* ligne = model->LigneAt(Tree->currentIndex().row());
    // Aggregate rows give null, so callers never act on a total.
    return ligne && ligne->Code() >= kCodeAgregatMax ? ligne : nullptr;
}

void TTraitementEx::UpdateNet()
{
    if (!NetControl)
        return;
    const TTraitement_detail* detail = DetailIndex >= 0 ? GetDetail(DetailIndex) : nullptr;
    // The net is line code 1, taken from the detail on show or from the totals; when it is
    // missing, 0 is shown.
    const TLigneRubrique* net = DetailIndex >= 0 ? (detail ? detail->FindLigne(1) : nullptr) : FindLigne(1);
    const QString texte = FormatAmount(net ? net->Montant[3] : 0.0);
    // The label is written only when its text changes.
    if (NetControl->text() != texte)
        NetControl->setText(texte);
}

void TTraitementEx::BuildRows()
{
    TLignesModel* model = Model();
    if (!model)
        return;
    FinirEdition();
    // Rows are laid out only when the model is empty, so later calls keep the order and only
    // change which rows are hidden.
    if (model->rowCount() == 0)
        model->SetRangees(Rangees());

    std::vector<bool> visibles(size_t(model->rowCount()), false);
    for (int row = 0; row < model->rowCount(); ++row)
        if (const TLigneRubrique* ligne = model->LigneAt(row))
            visibles[size_t(row)] = LigneVisible(*ligne);
    model->SetVisibles(visibles);
    // setRowHidden is called only where the current state differs, which avoids needless relayouts
    // of the tree.
    for (int row = 0; row < model->rowCount(); ++row)
        if (Tree->isRowHidden(row, {}) == visibles[size_t(row)])
            Tree->setRowHidden(row, {}, !visibles[size_t(row)]);
    // Repaints every cell, since amounts may change without any row being shown or hidden.
    model->Rafraichir();
    UpdateNet();
}

void TTraitementEx::LigneCourante(int row)
{
    // The editor of the row left hands its amount over first.
    FinirEdition();
    TLignesModel* model = Model();
    TLigneRubrique* ligne = model ? model->LigneAt(row) : nullptr;
    // The editor opens in column Colonne, and only on editable lines.
    if (ligne && LigneEditable(*ligne) && Colonne < model->columnCount())
        Tree->edit(model->index(row, Colonne));
}

void TTraitementEx::DebutEdition(TLigneRubrique& ligne)
{
    // The amount before the edit is kept so FinEdition can tell whether it changed.
    if (Colonne >= 1 && Colonne <= 3)
        ligne.MontantTemp[size_t(Colonne)] = ligne.Montant[size_t(Colonne)];
}

void TTraitementEx::FinEdition(TLigneRubrique& ligne, const QString& texte)
{
    if (Colonne < 1 || Colonne > 3)
        return;
    if (OnSetValeur) {
        try {
            // OnSetValeur turns the text into the amount; a std::exception it throws is swallowed.
            OnSetValeur(ligne, texte);
        } catch (const std::exception&) {
            // A value that cannot be stored leaves the amount as it was.
        }
    }
    // Typing the same amount again recomputes nothing.
    const size_t c = size_t(Colonne);
    // For example, if 1500.00 is typed over 1500.00, nothing is recomputed or rebuilt.
    if (ligne.Montant[c] == ligne.MontantTemp[c])
        return;
    if (TTraitement_detail* detail = DetailAffiche())
        detail->Calculer();
    BuildRows();
    if (Tree)
        Tree->viewport()->update();
}

// ---------------------------------------------------------------------------------------
// TLignesModel

TLignesModel::TLignesModel(QObject* parent)
    : QAbstractItemModel(parent),
      mColonnes{QStringLiteral("Rubriques"), QStringLiteral("Montant")}
{
}

TLignesModel* TLignesModel::Installer(QTreeView* tree, const QStringList& captions)
{
    // A tree that already holds a TLignesModel keeps it and only takes the new captions, so
    // calling this again adds no second delegate or connection.
    auto* model = qobject_cast<TLignesModel*>(tree->model());
    if (model) {
        if (!captions.isEmpty())
            model->SetColonnes(captions);
        return model;
    }
    // The tree is its parent, so the model is destroyed with the tree.
    model = new TLignesModel(tree);
    if (!captions.isEmpty())
        model->SetColonnes(captions);
    tree->setModel(model);
    tree->setItemDelegate(new TPropertyEditLink(tree));
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editors open when a row is chosen, never on their own.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setDefaultAlignment(Qt::AlignCenter);
    // The amount columns are as wide as the largest amount (in bold, as totals may be) or
    // their caption: the inputs beside the grid keep the rest of the room.
    QFont gras = tree->font();
    gras.setBold(true);
    const QFontMetrics mesure(gras);
    // The sample amount is measured in bold, plus 16 pixels of margin; a longer caption widens the
    // column instead.
    const int montant = mesure.horizontalAdvance(QStringLiteral("00 000 000.00")) + 16;
    for (int c = 1; c < model->columnCount(); ++c) {
        const int titre = mesure.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 16;
        tree->header()->setSectionResizeMode(c, QHeaderView::Fixed);
        tree->header()->resizeSection(c, std::max(montant, titre));
    }
    // The line colours are made to be read on a dark ground.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, kFondGrille);
    palette.setColor(QPalette::AlternateBase, kFondGrille);
    palette.setColor(QPalette::Text, kTexteGrille);
    tree->setPalette(palette);

    // Following the current row rather than clicks makes the keyboard arrows open editors too; a
    // model attached to nothing ignores it.
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, model,
                     [model](const QModelIndex& current) {
                         if (TTraitementEx* t = model->Traitement(); t && current.isValid())
                             t->LigneCourante(current.row());
                     });
    return model;
}

void TLignesModel::Attacher(TTraitementEx* traitement)
{
    // A reset with the rows cleared means rowCount is 0, so the next BuildRows lays them out anew
    // for the new computation.
    beginResetModel();
    mTraitement = traitement;
    mRangees.clear();
    mVisibles.clear();
    endResetModel();
}

void TLignesModel::SetColonnes(const QStringList& captions)
{
    beginResetModel();
    mColonnes = captions;
    endResetModel();
}

void TLignesModel::SetRangees(std::vector<int> positions)
{
    beginResetModel();
    mRangees = std::move(positions);
    // Every row starts visible until BuildRows sets the real states.
    mVisibles.assign(mRangees.size(), true);
    endResetModel();
}

void TLignesModel::SetVisibles(const std::vector<bool>& visibles)
{
    // No reset is signalled, since the rows stay the same. A shorter list leaves the remaining
    // rows hidden, and a longer one is cut to the row count.
    mVisibles = visibles;
    mVisibles.resize(mRangees.size(), false);
}

bool TLignesModel::IsRowVisible(int row) const
{
    return row >= 0 && row < int(mVisibles.size()) && mVisibles[size_t(row)];
}

TLigneRubrique* TLignesModel::LigneAt(int row) const
{
    if (!mTraitement || row < 0 || row >= int(mRangees.size()))
        return nullptr;
    // Positions index the lines on show. When DetailIndex moves to a shorter list, rows past its
    // end give null instead of a wrong line.
    const TLignes* lignes = mTraitement->LignesAffichees();
    const int j = mRangees[size_t(row)];
    return lignes && j >= 0 && j < int(lignes->size()) ? (*lignes)[size_t(j)].get() : nullptr;
}

int TLignesModel::RowOf(const TLigneRubrique* ligne) const
{
    // A linear search over the rows; a null line never matches, so the result is -1.
    for (int row = 0; row < rowCount(); ++row)
        if (ligne && LigneAt(row) == ligne)
            return row;
    return -1;
}

void TLignesModel::Rafraichir()
{
    // With no rows, the corner indexes would be invalid, so nothing is emitted.
    if (!mRangees.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QModelIndex TLignesModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TLignesModel::parent(const QModelIndex&) const
{
    return {};
}

int TLignesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mRangees.size());
}

int TLignesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mColonnes.size());
}

QVariant TLignesModel::data(const QModelIndex& index, int role) const
{
    const TLigneRubrique* ligne = index.isValid() ? LigneAt(index.row()) : nullptr;
    if (!ligne)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return mTraitement->TexteCellule(*ligne, index.column());
    case Qt::ForegroundRole:
        // Lines without a colour of their own fall back to the grid palette's text colour.
        if (const QColor c = mTraitement->CouleurTexte(*ligne); c.isValid())
            return c;
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant TLignesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return mColonnes[section];
    return {};
}

Qt::ItemFlags TLignesModel::flags(const QModelIndex& index) const
{
    const TLigneRubrique* ligne = index.isValid() ? LigneAt(index.row()) : nullptr;
    if (!ligne)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the cell in column Colonne can be edited, and only on a line LigneEditable accepts.
    if (index.column() == mTraitement->Colonne && mTraitement->LigneEditable(*ligne))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TLignesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TLigneRubrique* ligne = index.isValid() ? LigneAt(index.row()) : nullptr;
    // The flags are checked again, so a stale editor cannot write to a line that is no longer
    // editable.
    if (role != Qt::EditRole || !ligne || !(flags(index) & Qt::ItemIsEditable))
        return false;
    mTraitement->FinEdition(*ligne, value.toString());
    return true;
}

// ---------------------------------------------------------------------------------------
// TPropertyEditLink

TPropertyEditLink::TPropertyEditLink(QTreeView* tree)
    : QStyledItemDelegate(tree), mTree(tree)
{
}

QWidget* TPropertyEditLink::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    QString texte;
    if (const auto* model = qobject_cast<const TLignesModel*>(index.model())) {
        TTraitementEx* t = model->Traitement();
        TLigneRubrique* ligne = model->LigneAt(index.row());
        // With no OnSetValeur or with Colonne outside 1 to 3, no editor opens, since FinEdition
        // could not store the text.
        if (!t || !ligne || !t->OnSetValeur || t->Colonne < 1 || t->Colonne > 3)
            return nullptr;
        // Records the amount before the edit, for the comparison in FinEdition.
        t->DebutEdition(*ligne);
        texte = FormatReal2(ligne->Montant[size_t(t->Colonne)]);
    } else {
        // Any other grid gives the text to edit as the cell's edit role and takes the
        // typed text back through setData.
        if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable))
            return nullptr;
        texte = index.data(Qt::EditRole).toString();
    }

    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setText(texte);
    edit->selectAll();
    if (mTree) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, mTree->palette().color(QPalette::Base));
        palette.setColor(QPalette::Text, mTree->palette().color(QPalette::Text));
        edit->setPalette(palette);
    }
    // Remembered so that EndEdit and CancelEdit can find the open editor later.
    mEdit = edit;
    mIndex = index;
    return edit;
}

// The text is set once in createEditor; doing nothing here keeps what the operator typed when the
// cell is refreshed.
void TPropertyEditLink::setEditorData(QWidget*, const QModelIndex&) const
{
}

void TPropertyEditLink::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // A second call during validation, as the focus leaves a refused editor, is dropped.
    if (!edit || mValidating)
        return;
    // The set-value hook may tell the operator why an amount is refused: the editor then
    // loses the focus, which must not hand the text over a second time.
    mValidating = true;
    const auto fin = qScopeGuard([this] { mValidating = false; });
    model->setData(index, edit->text(), Qt::EditRole);
}

void TPropertyEditLink::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

QLineEdit* TPropertyEditLink::Editor() const
{
    // The grid may have closed the editor itself (another row chosen): it is open while
    // the grid still holds it on its cell.
    if (mEdit && mTree && mIndex.isValid() && mTree->indexWidget(mIndex) == mEdit)
        return mEdit;
    return nullptr;
}

void TPropertyEditLink::EndEdit()
{
    QLineEdit* edit = Editor();
    if (!edit || mValidating)
        return;
    // commitData makes the view call setModelData, and through setData, FinEdition; only then is
    // the editor closed.
    emit commitData(edit);
    emit closeEditor(edit, QAbstractItemDelegate::NoHint);
    mEdit = nullptr;
}

void TPropertyEditLink::CancelEdit()
{
    QLineEdit* edit = Editor();
    if (!edit || mValidating)
        return;
    // Closes without committing, so the amount stays as it was.
    emit closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
    mEdit = nullptr;
}

bool TPropertyEditLink::eventFilter(QObject* object, QEvent* event)
{
    if (object == Editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool fleche = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        // Keypad arrows count too, but any other modifier leaves the key to the editor.
        if (fleche && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The edit ends and the grid moves to the neighbouring row, whose editor opens
            // when it is editable: the operator goes on typing down the column.
            const int k = key->key();
            EndEdit();
            if (mTree)
                QCoreApplication::postEvent(mTree, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
            return true;
        }
    }
    // While the set-value hook shows its message, the focus loss is kept from the base filter so
    // it does not commit or close the editor again.
    if (mValidating && event->type() == QEvent::FocusOut)
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}
