/*
 * Edits the grades configuration: a list of grades with navigator buttons, fields and two combo
 * boxes for the current grade, and a grid of its pay items with their current and old amounts,
 * plus a dialog for choosing pay items to add. Every read and write goes through a TConfigGrades
 * session whose Grades and Rubriques tables feed the two grids; typed text is handed to the
 * session and the fields are loaded back from it. A listener on the grades table reloads the
 * fields on each change except while mWriting is set, so the window's own writes do not overwrite
 * the text being typed. ConfigGrades opens the session before the window, which closes once the
 * session's Finish succeeds or the operator drops the grade.
 */
#include "workbench/UFConfigGrades.h"

#include "common/BVLib.h"
#include "common/EngineFailure.h"
#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"
#include "core/UDB.h"
#include "platform/db/KeyedTableModel.h"
#include "workbench/GridNavigator.h"
#include "workbench/PosteErrors.h"
#include "workbench/PosteGrid.h"
#include "workbench/UFConfigDefault.h"
#include "workbench/UFOptions.h"
#include "workbench/UFVelmora.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The two amount columns, whatever the case of their field names.
bool IsAmount(const QString& field)
{
    return field.compare(QLatin1String("VALEUR2008"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("VALEUR2007"), Qt::CaseInsensitive) == 0;
}

/// The pay items of the grade: the current amount shown "### ### ### ##0.00", both amounts
/// edited as "###########0.00" and checked before they are written.
class TRubriquesModel : public KeyedTableModel {
public:
    TRubriquesModel(TConfigGrades& session, QObject* parent)
        : KeyedTableModel(session.Rubriques, parent), mSession(session)
    {
    }

    // Both amounts are right-aligned. For editing, both are given as FormatReal2 text; for
    // display, only VALEUR2008 is formatted with FormatAmount, while VALEUR2007 shows the base
    // model's value. A null or non-numeric amount gives an empty string rather than 0.
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index gives no field name and falls through to the base model.
        const QString field = index.isValid() ? ColumnSpecs()[size_t(index.column())].field : QString();
        if (IsAmount(field)) {
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            const bool shownFormatted = field.compare(QLatin1String("VALEUR2008"), Qt::CaseInsensitive) == 0;
            if (role == Qt::EditRole || (role == Qt::DisplayRole && shownFormatted)) {
                const QVariant v = KeyedTableModel::data(index, Qt::EditRole);
                bool ok = false;
                const double amount = v.toDouble(&ok);
                if (!v.isValid() || v.isNull() || !ok)
                    return QString();
                return role == Qt::EditRole ? FormatReal2(amount) : FormatAmount(amount);
            }
        }
        return KeyedTableModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only edit-role writes on a valid cell are accepted.
        if (role != Qt::EditRole || !index.isValid())
            return false;
        const QString field = ColumnSpecs()[size_t(index.column())].field;
        if (!IsAmount(field))
            return KeyedTableModel::setData(index, value, role);
        // Amounts reach the session as the text typed; the session parses, checks and writes them,
        // and its answer tells the view whether the write was kept.
        return mSession.SetRubriqueAmount(index.row(), field, value.toString());
    }

private:
    TConfigGrades& mSession;
};

void ShowEngineError(const QString& message)
{
    ShowEngineFailure(QStringLiteral("La valeur saisie n'a pas pu être enregistrée."), message);
}

const QString kMoveFailed = QStringLiteral("La liste des grades n'a pas pu être parcourue.");

} // namespace

// ---------------------------------------------------------------------------------------------
// Pay-item chooser

TFChooseRubriques::TFChooseRubriques(const QStringList& lines, QWidget* parent) : QDialog(parent)
{
    // The lines are shown as given and several can be selected. Only the Accept button sets
    // mAccepted, so Annuler, Escape or closing the window all leave the choice empty.
    setWindowTitle(QStringLiteral("Rubriques"));
    auto* title = new QLabel(QStringLiteral("Rubriques Disponibles"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    ListBox1 = new QListWidget;
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->addItems(lines);
    BtnAccept = new QPushButton(QStringLiteral("Accept"));
    BtnAnnuler = new QPushButton(QStringLiteral("Annuler"));
    BtnAccept->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnAccept);
    buttons->addWidget(BtnAnnuler);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    resize(460, 420);
    connect(BtnAccept, &QPushButton::clicked, this, [this] {
        mAccepted = true;
        accept();
    });
    connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TFChooseRubriques::Chosen() const
{
    if (!mAccepted)
        return {};
    QStringList selected;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            selected << ListBox1->item(i)->text();
    // The selected lines in list order, turned into pay-item codes by the session class; empty
    // when nothing was selected.
    return TConfigGrades::ChosenCodes(selected);
}

QStringList ChooseRubriques()
{
    TFChooseRubriques form(TConfigGrades::ChooserLines(TConfigGrades::Definitions()));
    form.exec();
    return form.Chosen();
}

// ---------------------------------------------------------------------------------------------
// Grade configuration window

TFConfig_Grades::TFConfig_Grades(TConfigGrades& session, QWidget* parent) : QDialog(parent), mSession(session)
{
    setWindowTitle(QStringLiteral("Configuration des Postes"));
    // The default opens the modal chooser; the member can be replaced with another source of
    // codes.
    Chooser = [] { return ChooseRubriques(); };
    // A field that cannot be typed in (the code of a saved grade) looks it.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: #ececec; color: #404040; }"));
    QStyle* st = style();

    LTitle = new QLabel(QStringLiteral("Configuration des Postes"));
    QFont titleFont = LTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    LTitle->setFont(titleFont);

    // Grade list with its navigator.
    DBGrid1 = new QTableView;
    mGradesModel = new KeyedTableModel(session.Grades, this);
    mGradesModel->SetColumns({{QStringLiteral("CODE_GRADE"), QStringLiteral("Code Grade")},
                              {QStringLiteral("lib"), QStringLiteral("Libellé")}});
    LinkGridToTable(DBGrid1, mGradesModel);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Grades are not edited in the list itself but through the fields beside it.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->setColumnWidth(0, 80);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumWidth(240);

    auto* nav = new QHBoxLayout;
    AddNavigatorButtons(nav, st, {{NavButton::First, &NavFirst}, {NavButton::Prior, &NavPrior},
                                  {NavButton::Next, &NavNext}, {NavButton::Last, &NavLast},
                                  {NavButton::Insert, &NavInsert}, {NavButton::Delete, &NavDelete},
                                  {NavButton::Edit, &NavEdit}, {NavButton::Post, &NavPost},
                                  {NavButton::Cancel, &NavCancel}, {NavButton::Refresh, &NavRefresh}});
    // The position of each button in this list is the number Navigate receives: 0 First, 1 Prior,
    // 2 Next, 3 Last, 4 Insert, 5 Delete, 6 Edit, 7 Post, 8 Cancel, 9 Refresh. Reordering one
    // without the other changes what a button does.
    const QList<QToolButton*> navButtons{NavFirst, NavPrior, NavNext, NavLast, NavInsert,
                                         NavDelete, NavEdit,  NavPost, NavCancel, NavRefresh};
    for (int i = 0; i < navButtons.size(); ++i)
        connect(navButtons[i], &QToolButton::clicked, this, [this, i] { Navigate(i); });

    auto* list = new QVBoxLayout;
    list->addWidget(DBGrid1, 1);
    list->addLayout(nav);

    // Fields of the current grade.
    EditCode = AddField(QStringLiteral("CODE_GRADE"));
    EditCategorie = AddField(QStringLiteral("categorie"));
    EditCategorie2007 = AddField(QStringLiteral("categorie_2007"));
    EditSection2007 = AddField(QStringLiteral("section_2007"));
    EditLibelleFr = AddField(QStringLiteral("libelle_fr"));
    EditLibelleAr = AddField(QStringLiteral("libelle_ar"));
    EditLibelleAr->setLayoutDirection(Qt::RightToLeft);
    // The fields handed to EditNavKeyDown for keyboard movement, in screen order; FocusGradeFields
    // also uses this list to tell whether the keyboard is already in a field.
    mNavOrder = {EditCode, EditCategorie, EditCategorie2007, EditSection2007, EditLibelleFr, EditLibelleAr};
    for (QWidget* w : mNavOrder)
        w->installEventFilter(this);
    CBCorps = new QComboBox;
    // The position of an item is the number the session gives and takes for the corps; the same
    // holds for the status items.
    CBCorps->addItems(TConfigGrades::CorpsItems);
    CBStatus = new QComboBox;
    CBStatus->addItems(TConfigGrades::StatusItems);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Code Grade"), EditCode);
    fields->addRow(QStringLiteral("Corps"), CBCorps);
    fields->addRow(QStringLiteral("Catégorie"), EditCategorie);
    fields->addRow(QStringLiteral("Ancienne catégorie"), EditCategorie2007);
    fields->addRow(QStringLiteral("Ancienne Section"), EditSection2007);
    fields->addRow(QStringLiteral("Libelle Fr"), EditLibelleFr);
    fields->addRow(QStringLiteral("Libellé Ar"), EditLibelleAr);
    fields->addRow(QStringLiteral("Status"), CBStatus);

    // Pay items of the grade.
    GBRubriques = new QGroupBox(QStringLiteral("Liste des Rubriques"));
    DBGrid2 = new QTableView;
    mRubriquesModel = new TRubriquesModel(session, this);
    mRubriquesModel->SetColumns({{QStringLiteral("CODE_RUB"), QStringLiteral("Rub")},
                                 {QStringLiteral("lib"), QStringLiteral("Désignation du Rubrique")},
                                 {QStringLiteral("status"), QStringLiteral("Status")},
                                 {QStringLiteral("VALEUR2008"), QStringLiteral("Valeur"), true},
                                 {QStringLiteral("VALEUR2007"), QStringLiteral("Valeur(Old)"), true}});
    LinkGridToTable(DBGrid2, mRubriquesModel);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    // Pay items are edited in place, and typing a key starts an edit directly.
    DBGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    DBGrid2->verticalHeader()->setVisible(false);
    // Watched so that entering the grid saves the grade first; see eventFilter.
    DBGrid2->installEventFilter(this);
    BtnAjouter = new QPushButton(QStringLiteral("Ajouter des Rubriques"));
    BtnSupprimer = new QPushButton(QStringLiteral("Supprimer"));
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addWidget(BtnAjouter);
    itemButtons->addWidget(BtnSupprimer);
    itemButtons->addStretch(1);
    auto* itemsLayout = new QVBoxLayout(GBRubriques);
    itemsLayout->addWidget(DBGrid2, 1);
    itemsLayout->addLayout(itemButtons);

    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(GBRubriques, 1);

    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(list, 1);
    pageLayout->addLayout(right, 2);
    auto* tabs = new QTabWidget;
    tabs->addTab(page, QStringLiteral("Configuration des Grades"));

    BtnTerminer = new QPushButton(QStringLiteral("Terminer"));
    CBShowDisabled = new QCheckBox(QStringLiteral("Afficher les grades désactivés"));
    for (QPushButton* b : {BtnAjouter, BtnSupprimer, BtnTerminer})
        b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CBShowDisabled);
    bottom->addStretch(1);
    bottom->addWidget(BtnTerminer);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LTitle);
    layout->addWidget(tabs, 1);
    layout->addLayout(bottom);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    FitToScreen(this, QSize(1100, 620));

    // The code, status and amounts as wide as what they show; the label takes the room left.
    for (int c = 0; c < mRubriquesModel->columnCount(); ++c)
        DBGrid2->horizontalHeader()->setSectionResizeMode(c, c == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);

    // A write that a model could not make is reported with the engine's message.
    connect(mGradesModel, &KeyedTableModel::editFailed, this, &ShowEngineError);
    connect(mRubriquesModel, &KeyedTableModel::editFailed, this, &ShowEngineError);
    // activated fires only on the operator's choice, not on the setCurrentIndex in LoadFields, so
    // loading the fields does not write back. mWriting keeps the listener from reloading halfway
    // through; the fields are loaded once after the write.
    connect(CBCorps, &QComboBox::activated, this, [this](int item) {
        {
            QScopedValueRollback guard(mWriting, true);
            mSession.SetCorpsItem(item);
        }
        LoadFields();
    });
    connect(CBStatus, &QComboBox::activated, this, [this](int item) {
        {
            QScopedValueRollback guard(mWriting, true);
            mSession.SetStatusItem(item);
        }
        LoadFields();
    });
    connect(CBShowDisabled, &QCheckBox::toggled, this, [this](bool show) {
        // When the session refuses the change, the box goes back to the session's value with its
        // signals blocked, so toggled does not fire again.
        if (!mSession.SetShowDisabled(show)) {
            const QSignalBlocker block(CBShowDisabled);
            CBShowDisabled->setChecked(mSession.ShowDisabled());
        }
    });
    connect(BtnAjouter, &QPushButton::clicked, this, &TFConfig_Grades::AjouterRubriques);
    connect(BtnSupprimer, &QPushButton::clicked, this, [this] { mSession.DeleteRubrique(); });
    connect(BtnTerminer, &QPushButton::clicked, this, &TFConfig_Grades::Terminer);

    bool wasEditing = false;
    // wasEditing is a copy kept inside the mutable lambda, so it carries the previous state from
    // one change to the next. The fields take the focus only on the change from browsing into edit
    // or insert, not on every change while editing.
    mListener = session.Grades.AddListener([this, wasEditing](KeyedTable& t, KeyedTable::Change) mutable {
        const bool editing = t.GetState() == KeyedTable::State::Edit || t.GetState() == KeyedTable::State::Insert;
        // A grade being put in edit brings the keyboard to its fields.
        if (editing && !wasEditing)
            FocusGradeFields();
        wasEditing = editing;
        if (!mWriting)
            LoadFields();
    });
    // Shows the current grade before any change arrives.
    LoadFields();
    // The keyboard starts in the list of grades; a saved grade's code is passed over by Tab.
    KeepReadOnlyFieldsOutOfTab(this);
    SetReadingTabOrder(this);
    DBGrid1->setFocus();
}

TFConfig_Grades::~TFConfig_Grades()
{
    // The dialog's own teardown hides it, which takes the focus from a field and would tell a
    // refusal about a window already gone.
    for (const auto& [edit, column] : mFields)
        edit->disconnect(this);
    // The session outlives the window, so its listener is taken off before the window's members
    // go.
    mSession.Grades.RemoveListener(mListener);
}

QLineEdit* TFConfig_Grades::AddField(const QString& column)
{
    auto* edit = new QLineEdit;
    // Fields whose names start with "libelle", ignoring case, are text; the others get a fixed
    // limit of nine characters.
    const bool text = column.startsWith(QLatin1String("libelle"), Qt::CaseInsensitive);
    if (!text) {
        // Every key typed is kept, so that what is refused is seen as typed.
        edit->setMaxLength(9);
    } else if (const int size = mSession.Grades.ColumnSize(column); size > 0) {
        // A column size of 0 or less leaves the line edit's own limit.
        edit->setMaxLength(size);
    }
    // The field and column pairs that LoadFields, Field and the destructor walk.
    mFields.emplace_back(edit, column);
    // textEdited fires only on typing, not on setText, so loading a field does not write it back.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, column](const QString& t) { FieldEdited(edit, column, t); });
    // A number refused while it was typed is told when the field is left.
    connect(edit, &QLineEdit::editingFinished, this, [this, column] { mSession.LeaveGradeField(column); });
    return edit;
}

QLineEdit* TFConfig_Grades::Field(const QString& column) const
{
    // Column names are compared ignoring case; the result is null when no field shows that column.
    for (const auto& [edit, name] : mFields)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return edit;
    return nullptr;
}

// A refused write with no refusal recorded reloads the fields, so the typed text gives way to the
// session's. A refused write with a refusal recorded keeps the text for correction. A write that
// put the table into insert reloads every field but this one, to show the new grade's defaults.
void TFConfig_Grades::FieldEdited(QLineEdit* edit, const QString& column, const QString& text)
{
    // Read before the write, to tell whether the write is what started a new grade.
    const bool wasNew = mSession.Grades.GetState() == KeyedTable::State::Insert;
    bool written = false;
    {
        QScopedValueRollback guard(mWriting, true);
        // mWriting stops the listener's reload, which would otherwise put the session's text over
        // the text being typed.
        written = mSession.SetGradeText(column, text);
    }
    // A refused number stays as typed, to be corrected.
    if (!written && mSession.Refusal(column).isEmpty())
        LoadFields();
    else if (!wasNew && mSession.Grades.GetState() == KeyedTable::State::Insert)
        LoadFields(edit);  // the code typed on an empty list started a grade: its defaults show
}

void TFConfig_Grades::LoadFields(const QLineEdit* typing)
{
    // Read-only is changed only when the session's answer differs, since each change restyles the
    // field.
    if (EditCode->isReadOnly() != mSession.CodeReadOnly()) {
        EditCode->setReadOnly(mSession.CodeReadOnly());
        EditCode->setToolTip(EditCode->isReadOnly()
                                 ? QStringLiteral("Le code d'un grade enregistré ne se modifie pas : ses rubriques et "
                                                  "ses postes y sont rattachés.")
                                 : QString());
        // The style sheet reads the property again.
        EditCode->style()->unpolish(EditCode);
        // Unpolishing and polishing make the style sheet's readOnly selector see the new value.
        EditCode->style()->polish(EditCode);
    }
    for (const auto& [edit, column] : mFields) {
        const QString text = mSession.GradeText(column);
        // Skips the field being typed in, fields already showing the text (setText would move the
        // cursor), and fields holding a refused value that waits for correction.
        if (edit == typing || edit->text() == text || !mSession.Refusal(column).isEmpty())
            continue;
        // setText cuts text longer than the limit, so the limit is widened for a stored value
        // longer than nine characters.
        if (edit->maxLength() < text.size())
            edit->setMaxLength(text.size());
        edit->setText(text);
    }
    // Both combo boxes follow the session; their writes are connected to activated, which this
    // does not fire.
    CBCorps->setCurrentIndex(mSession.CorpsItem());
    ShowStatus();
}

void TFConfig_Grades::ShowStatus()
{
    // With no status item from the session, the combo box keeps its current index.
    if (const auto item = mSession.StatusItem()) {
        CBStatus->setCurrentIndex(*item);
        // An inactive grade shows its status in red.
        QPalette palette = CBStatus->palette();
        // Item 0 is the active status and shows black; any other item shows red.
        const QColor colour = *item == 0 ? QColor(Qt::black) : QColor(0xD2, 0x00, 0x00);
        palette.setColor(QPalette::Text, colour);
        palette.setColor(QPalette::ButtonText, colour);
        CBStatus->setPalette(palette);
    }
    // An inactive grade can only be given its status back (its code stays reachable too).
    const bool enabled = CBStatus->currentIndex() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{CBCorps, EditCategorie, EditCategorie2007, EditSection2007,
                                                      EditLibelleFr, EditLibelleAr, DBGrid2, BtnAjouter, BtnSupprimer})
        w->setEnabled(enabled);
}

void TFConfig_Grades::FocusGradeFields()
{
    // The focus is moved only when it is not already in one of the grade's fields, so a field the
    // operator clicked into keeps it.
    if (!mNavOrder.contains(QApplication::focusWidget()))
        EditCode->setFocus();
}

void TFConfig_Grades::Navigate(int button)
{
    // Buttons 0 to 3 move to another grade and are refused while a typed value fails CheckTyped;
    // the other buttons call the session or the table directly.
    KeyedTable& grades = mSession.Grades;
    // Moving on would drop a refused value without a word: it is corrected first.
    if (button <= 3 && !mSession.CheckTyped())
        return;
    switch (button) {
    case 0:
        // poste::ShowErrors runs the move and reports a failure under kMoveFailed.
        poste::ShowErrors(kMoveFailed, [&] { grades.First(); });
        break;
    case 1:
        poste::ShowErrors(kMoveFailed, [&] { grades.Prior(); });
        break;
    case 2:
        poste::ShowErrors(kMoveFailed, [&] { grades.Next(); });
        break;
    case 3:
        poste::ShowErrors(kMoveFailed, [&] { grades.Last(); });
        break;
    case 4:
        mSession.AppendGrade();
        break;
    case 5:
        mSession.DeleteGrade();
        break;
    case 6:
        poste::ShowErrors(QStringLiteral("Le grade n'a pas pu être mis en modification."), [&] { grades.Edit(); });
        break;
    case 7:
        mSession.PostGrade();
        break;
    case 8:
        mSession.CancelGrade();
        break;
    case 9:
        // Refresh reads the list again only after the current grade was posted successfully.
        if (mSession.PostGrade())
            poste::ShowErrors(QStringLiteral("La liste des grades n'a pas pu être relue."), [&] { grades.Refresh(); });
        break;
    default:
        break;
    }
    // The fields are reloaded after every button, including one that failed.
    LoadFields();
}

void TFConfig_Grades::AjouterRubriques()
{
    // With no chooser, or with an empty choice, nothing is added.
    const QStringList codes = Chooser ? Chooser() : QStringList();
    if (!codes.isEmpty())
        mSession.AddRubriques(codes);
}

void TFConfig_Grades::Terminer()
{
    // The window closes only when the session finishes; otherwise it stays open.
    if (mSession.Finish())
        accept();
}

void TFConfig_Grades::reject()
{
    // Escape and the window's close button reach reject, which first tries to finish the way
    // Terminer does.
    if (mSession.Finish()) {
        accept();
        return;
    }
    // Closing stays possible: the grade that cannot be saved is dropped, when the operator agrees.
    if (!AskYesNo(windowTitle(), QStringLiteral("Le grade en cours ne peut pas être enregistré.\n"
                                                "Fermer la fenêtre sans l'enregistrer ?"),
                  MsgAnswer::No))
        return;
    // Once the operator agrees, the grade and any pay-item edit are cancelled, an error from the
    // pay-item cancel is not reported, and finishing is tried once more; if it still fails, the
    // window stays open.
    mSession.CancelGrade();
    poste::IgnoreErrors([&] { mSession.Rubriques.Cancel(); });
    if (mSession.Finish())
        accept();
}

bool TFConfig_Grades::eventFilter(QObject* watched, QEvent* event)
{
    // Keys that EditNavKeyDown handles in the grade's fields are consumed here.
    if (event->type() == QEvent::KeyPress
        && EditNavKeyDown(watched, static_cast<QKeyEvent*>(event)->key(), mNavOrder))
        return true;
    // The grade is saved before its pay items are worked on.
    if (watched == DBGrid2 && event->type() == QEvent::FocusIn && !mEnteringItems) {
        // mEnteringItems lets the FocusIn caused by a closing message box pass without posting
        // again; when posting fails, the focus goes back to the code field.
        bool posted = false;
        {
            // The message of a refused grade gives the focus back to the grid when it closes.
            QScopedValueRollback guard(mEnteringItems, true);
            posted = mSession.PostGrade();
        }
        if (!posted)
            EditCode->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void ConfigGrades()
{
    if (!fdb)
        return;
    TConfigGrades session(*fdb);
    // Without a data module, or when the session cannot open, no window is shown.
    if (!session.Open())
        return;
    TFConfig_Grades form(session);
    form.exec();
}

void RegisterConfigurationWindows(TVelmoraWindows& windows)
{
    // The Velmora windows table gets the three configuration windows as callbacks; only Presets
    // reports whether a preset was loaded.
    windows.GradeConfiguration = [] { ConfigGrades(); };
    windows.Presets = [] { return ShowConfigDefault(); };
    windows.Options = [] { ShowOptions(); };
}
