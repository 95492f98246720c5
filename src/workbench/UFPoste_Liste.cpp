/*
 * Shows a modal list of the employees in db_bv_personne through a KeyedTableModel and starts each
 * per-employee task from it. The grade combo passes its index to TPosteListe (mLogic), which
 * filters the table and counts the rows. Add and modify go through Editor, delete through mLogic,
 * and the pay screen through the PosteHooks entry chosen by CBNature_paie. Each of these ends in
 * Show_Nombre, which refreshes the count and then UpdateActions, so the actions stay enabled or
 * disabled to match the rows and the hooks. FPoste_Liste points to the dialog only once its
 * constructor has finished, and ShowPosteListe clears the table filter after the dialog closes.
 */
#include "workbench/UFPoste_Liste.h"

#include "common/ui/BVLibUi.h"
#include "core/UDB.h"
#include "platform/db/KeyedTableModel.h"
#include "workbench/PosteErrors.h"
#include "workbench/PosteGrid.h"
#include "workbench/PosteHooks.h"
#include "workbench/UFPoste_maj.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set as the constructor's last step and cleared by the destructor only while it still points to
// that instance, so readers never see a half-built list.
TFPoste_Liste* FPoste_Liste = nullptr;

namespace {

/// The state column: a white cell with the state's icon (active, blocked but for family
/// allowances, maternity, blocked); nothing for another value.
class EtatDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Reads the state as an integer from EditRole. Values 0 to 3 pick the icon at that index in
    // the array, so a state of 2 draws SP_MessageBoxInformation. A non-numeric or out-of-range
    // value leaves the white cell empty.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->fillRect(option.rect, Qt::white);
        bool ok = false;
        const int etat = index.data(Qt::EditRole).toInt(&ok);
        static const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning,
                                                       QStyle::SP_MessageBoxInformation, QStyle::SP_BrowserStop};
        // Keeps the array index in bounds; the check must come before any icons[etat] read.
        if (!ok || etat < 0 || etat > 3)
            return;
        const QIcon icon = QApplication::style()->standardIcon(icons[etat]);
        painter->drawPixmap(option.rect.left() + 1, option.rect.top() + 1, icon.pixmap(16, 16));
    }
};

// Adding the action to the owner widget makes its window-context shortcut work even when the
// action sits on no toolbar or menu. The owner is also the action's QObject parent.
QAction* MakeAction(QWidget* owner, const QString& caption, const QString& hint, const QKeySequence& key = {})
{
    auto* action = new QAction(caption, owner);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    owner->addAction(action);
    return action;
}

// setDefaultAction keeps the button's text, icon and enabled state in step with the action, so
// UpdateActions also greys these buttons.
QToolButton* ActionButton(QAction* action)
{
    auto* button = new QToolButton;
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(false);
    return button;
}

} // namespace

TFPoste_Liste::TFPoste_Liste(Tfdb& db, QWidget* parent) : QDialog(parent), mDb(db), mLogic(db)
{
    setWindowTitle(QStringLiteral("Liste des Postes"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    FitToScreen(this, QSize(1000, 600));
    // Default editor; the public Editor member may be replaced after construction, and callers
    // check that it is non-empty before calling.
    Editor = [](int matricule, bool isNew) { return EditPoste(matricule, isNew); };

    QStyle* st = style();
    Action_quitter = MakeAction(this, QStringLiteral("Quitter"),
                                QStringLiteral("Quitter le Service Manipulation du Traitement mensuel"));
    Action_ajouter = MakeAction(this, QStringLiteral("Nouveau Poste"), QStringLiteral("Ajouter un Nouveau Poste"),
                                QKeySequence(Qt::Key_Insert));
    Action_modifier = MakeAction(this, QStringLiteral("Modifier le Poste"),
                                 QStringLiteral("Modifier la Fiche de Renseignement du Poste"),
                                 QKeySequence(Qt::CTRL | Qt::Key_U));
    Action_supprimer = MakeAction(this, QStringLiteral("Supprimer le Poste"), QStringLiteral("Supprimer le Poste"),
                                  QKeySequence(Qt::Key_Delete));
    Action_traitement = MakeAction(this, QStringLiteral("Traitement"), QStringLiteral("Manipuler le Traitement Mensuel"));
    Action_cherche = MakeAction(this, QStringLiteral("Cherche"), QString(), QKeySequence(Qt::Key_F3));
    Action_imprimer = MakeAction(this, QStringLiteral("Imprimer"), QStringLiteral("Imprimer les documents"));
    Action_calculatrice = MakeAction(this, QStringLiteral("Calculatrice"), QStringLiteral("Calculatrice"));
    Action_selectionner_tout = MakeAction(this, QStringLiteral("Sélectionner tout"), QString());
    Action_premier = MakeAction(this, QStringLiteral("Premier"), QStringLiteral("Premier poste"));
    Action_precedent = MakeAction(this, QStringLiteral("Précédent"), QStringLiteral("Poste précédent"));
    Action_suivant = MakeAction(this, QStringLiteral("Suivant"), QStringLiteral("Poste suivant"));
    Action_dernier = MakeAction(this, QStringLiteral("Dernier"), QStringLiteral("Dernier poste"));
    Action_quitter->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    Action_ajouter->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    Action_modifier->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    Action_supprimer->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    Action_traitement->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    Action_cherche->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    Action_imprimer->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    Action_calculatrice->setIcon(st->standardIcon(QStyle::SP_ComputerIcon));
    Action_premier->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    Action_precedent->setIcon(st->standardIcon(QStyle::SP_MediaSeekBackward));
    Action_suivant->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    Action_dernier->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));

    LHeading = new QLabel(QStringLiteral("Service Manipulation de la Paie"));
    QFont headingFont = LHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    LHeading->setFont(headingFont);

    ToolBar1 = new QToolBar;
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->addAction(Action_premier);
    ToolBar1->addAction(Action_precedent);
    ToolBar1->addAction(Action_suivant);
    ToolBar1->addAction(Action_dernier);
    ToolBar1->addSeparator();
    ToolBar1->addAction(Action_imprimer);
    ToolBar1->addAction(Action_calculatrice);

    CB_Grade_actuel = new QComboBox;
    CB_Grade_actuel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CB_Grade_actuel->setMinimumContentsLength(16);
    BtnGradePrior = new QPushButton(QStringLiteral("<<"));
    BtnGradeNext = new QPushButton(QStringLiteral(">>"));
    // Both buttons get the same fixed width: the advance of ">>" plus 24 pixels of padding.
    for (QPushButton* b : {BtnGradePrior, BtnGradeNext}) {
        b->setAutoDefault(false);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral(">>")) + 24);
    }
    LNombre = new QLabel(QStringLiteral("0"));
    QFont countFont = LNombre->font();
    countFont.setBold(true);
    LNombre->setFont(countFont);
    CBNature_paie = new QComboBox;
    // The item order is part of the contract with PayScreen, which maps indexes 0 to 3 to the four
    // PosteHooks screens.
    CBNature_paie->addItems({QStringLiteral("TRAITEMENT MENSUEL"), QStringLiteral("RAPPEL"),
                             QStringLiteral("PRIME DE RENDEMENT"), QStringLiteral("FICHE COMPARATIVE/TRAIT.")});
    CBNature_paie->setCurrentIndex(0);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Grade")));
    filterRow->addWidget(CB_Grade_actuel, 1);
    filterRow->addWidget(BtnGradePrior);
    filterRow->addWidget(BtnGradeNext);
    filterRow->addSpacing(16);
    filterRow->addWidget(LNombre);
    filterRow->addWidget(new QLabel(QStringLiteral("Postes listés")));
    filterRow->addSpacing(16);
    filterRow->addWidget(new QLabel(QStringLiteral("Nature de la Paie :")));
    filterRow->addWidget(CBNature_paie);

    DBGrid1 = new QTableView;
    // The column order set here is relied on by the delegate (column 0), the widths array (11
    // entries), the column 10 widening and the FitGridColumns index list.
    mModel = new KeyedTableModel(mDb.db_bv_personne, this);
    mModel->SetColumns({{QStringLiteral("Etat"), QString()},
                        {QStringLiteral("MATRICULE"), QStringLiteral("Matr.")},
                        {QStringLiteral("code_structure"), QStringLiteral("Stru.")},
                        {QStringLiteral("nom_fr"), QStringLiteral("Noms et Prénoms")},
                        {QStringLiteral("date_n"), QStringLiteral("Date Nais")},
                        {QStringLiteral("sf"), QStringLiteral("SF")},
                        {QStringLiteral("categorie"), QStringLiteral("Cat")},
                        {QStringLiteral("SITUATION_ECHELON"), QStringLiteral("Ech")},
                        {QStringLiteral("gradeactuel"), QStringLiteral("Grade Actuel")},
                        {QStringLiteral("RIB"), QStringLiteral("Relevé d'identité Bancaire")},
                        {QStringLiteral("paye_type"), QStringLiteral("Paye")}});
    LinkGridToTable(DBGrid1, mModel);
    DBGrid1->setItemDelegateForColumn(0, new EtatDelegate(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setMinimumSectionSize(19);
    // Every caption is readable; the state column holds its icon only.
    const int widths[] = {19, 55, 40, 165, 80, 60, 35, 35, 120, 175, 80};
    QFont headerFont = DBGrid1->horizontalHeader()->font();
    headerFont.setBold(true);
    const QFontMetrics header(headerFont);
    for (int c = 0; c < int(std::size(widths)); ++c) {
        const int caption = header.horizontalAdvance(mModel->headerData(c, Qt::Horizontal).toString()) + 16;
        DBGrid1->setColumnWidth(c, c == 0 ? widths[c] : std::max(widths[c], caption));
    }
    // The pay kinds read whole up to an employee paid all three.
    DBGrid1->setColumnWidth(10, std::max(DBGrid1->columnWidth(10),
                                         DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("Trait-Rappel-Prime")) + 16));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses reach the table view itself, but mouse double clicks arrive at its viewport, so
    // both need the filter.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(Action_traitement);
    PopupMenu1->addAction(Action_ajouter);
    PopupMenu1->addAction(Action_modifier);
    PopupMenu1->addAction(Action_supprimer);
    PopupMenu1->addAction(Action_cherche);
    PopupMenu1->addAction(Action_imprimer);
    PopupMenu1->addAction(Action_selectionner_tout);
    // The request position is in viewport coordinates, so it is mapped from the viewport to the
    // screen.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    auto* buttons = new QHBoxLayout;
    for (QAction* a : {Action_traitement, Action_ajouter, Action_modifier, Action_supprimer, Action_cherche})
        buttons->addWidget(ActionButton(a));
    buttons->addStretch(1);
    buttons->addWidget(ActionButton(Action_quitter));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LHeading);
    layout->addWidget(ToolBar1);
    layout->addLayout(filterRow);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(Action_quitter, &QAction::triggered, this, &QDialog::reject);
    connect(Action_ajouter, &QAction::triggered, this, &TFPoste_Liste::Ajouter);
    connect(Action_modifier, &QAction::triggered, this, &TFPoste_Liste::Modifier);
    connect(Action_supprimer, &QAction::triggered, this, &TFPoste_Liste::Supprimer);
    connect(Action_traitement, &QAction::triggered, this, &TFPoste_Liste::Traitement);
    connect(Action_cherche, &QAction::triggered, this, &TFPoste_Liste::Cherche);
    connect(Action_imprimer, &QAction::triggered, this, &TFPoste_Liste::Imprimer);
    connect(Action_calculatrice, &QAction::triggered, this, [] { ShowCalculator(); });
    connect(Action_selectionner_tout, &QAction::triggered, this, &TFPoste_Liste::SelectAll);
    connect(Action_premier, &QAction::triggered, this, [this] { Move(&KeyedTable::First); });
    connect(Action_precedent, &QAction::triggered, this, [this] { Move(&KeyedTable::Prior); });
    connect(Action_suivant, &QAction::triggered, this, [this] { Move(&KeyedTable::Next); });
    connect(Action_dernier, &QAction::triggered, this, [this] { Move(&KeyedTable::Last); });
    // Every index change refilters, including changes made by the << and >> buttons;
    // SignalBlockers elsewhere skip this on purpose.
    connect(CB_Grade_actuel, &QComboBox::currentIndexChanged, this, &TFPoste_Liste::FilterGrade);
    connect(BtnGradePrior, &QPushButton::clicked, this, [this] {
        // At the first item << does nothing, and at the last item >> does nothing; neither wraps
        // around.
        if (CB_Grade_actuel->currentIndex() > 0)
            CB_Grade_actuel->setCurrentIndex(CB_Grade_actuel->currentIndex() - 1);
    });
    connect(BtnGradeNext, &QPushButton::clicked, this, [this] {
        if (CB_Grade_actuel->currentIndex() + 1 < CB_Grade_actuel->count())
            CB_Grade_actuel->setCurrentIndex(CB_Grade_actuel->currentIndex() + 1);
    });
    // A new pay kind can point to an unset hook, so the Traitement action must be re-evaluated.
    connect(CBNature_paie, &QComboBox::currentIndexChanged, this, &TFPoste_Liste::UpdateActions);

    KeyedTable& table = mDb.db_bv_personne;
    // An open failure is swallowed, and the list then shows whatever the table holds.
    if (!table.IsOpen())
        poste::IgnoreErrors([&] { table.Open(); });
    {
        // Without the blocker each added item could fire FilterGrade; instead it runs once,
        // explicitly, after the combo is filled.
        const QSignalBlocker block(CB_Grade_actuel);
        CB_Grade_actuel->addItems(mLogic.GradeItems());
        CB_Grade_actuel->setCurrentIndex(0);
    }
    FilterGrade();
    // The keyboard starts in the list: arrows choose the employee, Enter opens the pay.
    SetReadingTabOrder(this);
    DBGrid1->setFocus();
    QApplication::processEvents();
    // Published last, after the pending events have been processed.
    FPoste_Liste = this;
}

TFPoste_Liste::~TFPoste_Liste()
{
    if (FPoste_Liste == this)
        FPoste_Liste = nullptr;
}

// The filter takes the combo's index, not its text, so GradeItems' order must match what
// SetGradeFilter expects.
void TFPoste_Liste::FilterGrade()
{
    mLogic.SetGradeFilter(CB_Grade_actuel->currentIndex());
    Show_Nombre();
}

void TFPoste_Liste::Show_Nombre()
{
    LNombre->setText(QStringLiteral("0"));
    LNombre->setText(QString::number(mLogic.Count()));
    UpdateActions();
}

// Returns an empty function when the hook for the chosen kind is unset or when no kind is selected
// (index -1). Callers test it with bool().
std::function<void(int)> TFPoste_Liste::PayScreen() const
{
    switch (CBNature_paie->currentIndex()) {
    case 0:
        return PosteHooks.ShowPosteTraitement;
    case 1:
        return PosteHooks.ShowPosteRappel;
    case 2:
        return PosteHooks.ShowPostePrime;
    case 3:
        return PosteHooks.ShowPosteCompareTrait;
    default:
        return {};
    }
}

// Modify and delete need at least one listed row; Traitement also needs a pay-screen hook. Search
// and print depend only on their hooks, not on rows.
void TFPoste_Liste::UpdateActions()
{
    const bool rows = mLogic.Count() > 0;
    Action_modifier->setEnabled(rows);
    Action_supprimer->setEnabled(rows);
    Action_traitement->setEnabled(rows && bool(PayScreen()));
    Action_cherche->setEnabled(bool(PosteHooks.FindPersonne));
    Action_imprimer->setEnabled(bool(PosteHooks.Print));
}

// Reads the table's current record, not the grid selection.
int TFPoste_Liste::CurrentMatricule() const { return mDb.db_bv_personne.Int(QStringLiteral("matricule")); }

// The add callback reports false when no editor is set.
void TFPoste_Liste::Ajouter()
{
    const bool saved =
        mLogic.Add(CB_Grade_actuel->currentIndex(), [this](int matricule) { return Editor && Editor(matricule, true); });
    // The count and the actions are refreshed before the trigger, so a first employee added to an
    // empty list enables Traitement, and the trigger is not a no-op on a still-disabled action.
    Show_Nombre();
    // The chosen pay screen opens on the new employee.
    if (saved)
        Action_traitement->trigger();
}

void TFPoste_Liste::Modifier()
{
    // The editor's result is ignored; the count is refreshed either way.
    if (mLogic.Count() > 0 && Editor)
        Editor(CurrentMatricule(), false);
    Show_Nombre();
}

void TFPoste_Liste::Supprimer()
{
    // No confirmation is asked here; on an empty list nothing is deleted, but the count is still
    // refreshed.
    if (mLogic.Count() > 0)
        mLogic.DeleteCurrent();
    Show_Nombre();
}

// On an empty list this returns without refreshing. Otherwise it recounts after the pay screen
// returns.
void TFPoste_Liste::Traitement()
{
    if (mLogic.Count() == 0)
        return;
    if (const auto screen = PayScreen())
        screen(CurrentMatricule());
    Show_Nombre();
}

// A hook result that is not numeric, or that is 0 or below, is treated as a cancelled search.
void TFPoste_Liste::Cherche()
{
    if (!PosteHooks.FindPersonne)
        return;
    bool ok = false;
    const int matricule = PosteHooks.FindPersonne().toInt(&ok);
    if (!ok || matricule <= 0)
        return;
    // An employee of another grade than the one shown is reached under "~".
    const int item = mLogic.Reach(matricule, CB_Grade_actuel->currentIndex());
    if (item != CB_Grade_actuel->currentIndex()) {
        // The combo is moved silently, so FilterGrade does not refilter over what Reach left in
        // place.
        const QSignalBlocker block(CB_Grade_actuel);
        CB_Grade_actuel->setCurrentIndex(item);
    }
    Show_Nombre();
}

void TFPoste_Liste::Imprimer()
{
    if (!PosteHooks.Print)
        return;
    // The documents walk the selected employees on the employee table; the operator finds
    // the list as it was, ready for the next print.
    TGridPlaceKeeper place(DBGrid1, mModel);
    PosteHooks.Print();
}

// Pointer-to-member call on the employee table. Errors from the move are swallowed, so the toolbar
// buttons never raise one.
void TFPoste_Liste::Move(void (KeyedTable::*move)())
{
    poste::IgnoreErrors([&] { (mDb.db_bv_personne.*move)(); });
}

void TFPoste_Liste::SelectAll()
{
    // The table moves to its first record before the grid selects every row.
    Move(&KeyedTable::First);
    DBGrid1->selectAll();
}

QStringList TFPoste_Liste::SelectedMatricules() const
{
    QStringList out;
    const int column = mDb.db_bv_personne.FieldIndex(QStringLiteral("MATRICULE"));
    QModelIndexList rows = DBGrid1->selectionModel()->selectedRows();
    // selectedRows follows selection order, not row order; sorting makes rows 5 then 2 come out as
    // 2, 5.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        // Each value is read from the table by row and by the MATRICULE field index. Invalid or
        // null values are skipped, so the list can be shorter than the selection.
        const QVariant v = mDb.db_bv_personne.ValueAt(index.row(), column);
        if (v.isValid() && !v.isNull())
            out << QString::number(v.toLongLong());
    }
    return out;
}

bool TFPoste_Liste::eventFilter(QObject* watched, QEvent* event)
{
    // The double click is always consumed. Triggering a disabled action does nothing, so a list
    // with rows but no pay hook ignores it.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // On an empty list a double click adds the first employee.
        if (mLogic.Count() > 0)
            Action_traitement->trigger();
        else
            Action_ajouter->trigger();
        return true;
    }
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are consumed so the dialog's default-button handling does not see them.
        // All other events go to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Action_traitement->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFPoste_Liste::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Once the layout has given the grid its new size: the names, grades and pay kinds
    // take the room left.
    QTimer::singleShot(0, this, [this] { FitGridColumns(DBGrid1, {0, 1, 2, 4, 5, 6, 7, 9}); });
}

void ShowPosteListe()
{
    // Without the data module there is nothing to show.
    if (!fdb)
        return;
    {
        // The braces destroy the form before the filter is cleared, so FPoste_Liste is already
        // null again by then.
        TFPoste_Liste form(*fdb);
        form.exec();
    }
    QApplication::processEvents();
    // Without a grade chosen the table already holds every employee.
    if (!fdb->db_bv_personne.Filter().isEmpty())
        poste::IgnoreErrors([] { fdb->db_bv_personne.SetFilter(QString()); });
}
