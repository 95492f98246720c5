/*
 * Builds the employee form dialog over a TPosteEdit session: line edits bound to named columns,
 * the sex radio group, the state combo, the bank account parts and a grid over the session's
 * children table. Edits reach the session through SetText, SetEtat and SetRIB while mWriting is
 * set, so the session's listener, which otherwise reloads every field through LoadFields, ignores
 * the form's own writes; a refused write or a RIB change reloads explicitly. Focus moving into the
 * grid enters the children, and moving out posts the current child. EditPoste opens a session,
 * runs the dialog modally and finishes the session with whether Terminer was accepted.
 */
#include "workbench/UFPoste_maj.h"

#include "common/BVLibEnv.h"
#include "common/EngineFailure.h"
#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"
#include "core/UDB.h"
#include "platform/db/KeyedTableModel.h"
#include "workbench/GridNavigator.h"
#include "workbench/PosteEdit.h"
#include "workbench/PosteErrors.h"
#include "workbench/PosteGrid.h"
#include "workbench/PosteHooks.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// Birth dates of children typed as "dd/mm/yyyy"; another text is refused with a message.
class BirthDateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editor caps input at 10 characters, the length of dd/mm/yyyy.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setMaxLength(10);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
    }
    // The model is written only when TPosteEdit::DateValue accepts the text; otherwise the cell
    // keeps its former value.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QVariant value;
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (TPosteEdit::DateValue(text, QStringLiteral("Date Naissance"), value))
            model->setData(index, value);
    }
};

QLabel* Caption(const QString& text, QWidget* buddy)
{
    // The label has no parent here; the layout it is added to gives it one.
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TFPoste_maj::TFPoste_maj(TPosteEdit& session, QWidget* parent) : QDialog(parent), mSession(session)
{
    setWindowTitle(QStringLiteral("Poste"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    FitToScreen(this, QSize(900, 680));
    // A field that cannot be typed in (the matricule of an existing employee) looks it.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: #ececec; color: #404040; }"));
    QStyle* st = style();

    LHeading = new QLabel(QStringLiteral("Renseignements concernant le Poste"));
    QFont headingFont = LHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    LHeading->setFont(headingFont);
    Img_new = new QLabel(QStringLiteral(" Nouveau Poste "));
    Img_new->setStyleSheet(QStringLiteral("QLabel { background: #2e7d32; color: white; font-weight: bold; border-radius: 3px; }"));
    // The banner is set once, from whether the session is for a new employee.
    Img_new->setVisible(mSession.IsNew());

    DBEdit1 = AddField(QStringLiteral("MATRICULE"));
    DBEdit31 = AddField(QStringLiteral("matricule_cp"));
    DBEdit2 = AddField(QStringLiteral("nom_fr"));
    DBEdit4 = AddField(QStringLiteral("nom_ar"));
    DBEdit8 = AddField(QStringLiteral("adresse"));
    DBEdit10 = AddField(QStringLiteral("date_n"));
    DBEdit11 = AddField(QStringLiteral("lieu_n"));
    DBEdit5 = AddField(QStringLiteral("DATE_RECRU"));
    DBEdit15 = AddField(QStringLiteral("NSS"));
    DBEdit16 = AddField(QStringLiteral("NUM_MGEN"));
    DBEdit22 = AddField(QStringLiteral("obs"));
    DBERIB_BANQUE = AddField(QStringLiteral("RIB_BANQUE"));
    DBERIB_AGENCE = AddField(QStringLiteral("RIB_AGENCE"));
    DBERIB_COMPTE = AddField(QStringLiteral("RIB_COMPTE"));
    DBERIB_CLE = AddField(QStringLiteral("RIB_CLE"));
    DBEdit6 = AddField(QStringLiteral("SITUATION_NEA"));
    DBEdit9 = AddField(QStringLiteral("SITUATION_NE10"));
    DBEdit4->setLayoutDirection(Qt::RightToLeft);
    DBEdit4->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    for (QLineEdit* e : {DBEdit10, DBEdit5})
        e->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    for (QLineEdit* e : {DBEdit1, DBEdit6, DBEdit9, DBEdit10, DBEdit5})
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    // These overrides come after the loop above and narrow the two children counts to 60 pixels.
    DBEdit6->setMaximumWidth(60);
    DBEdit9->setMaximumWidth(60);

    // Identity.
    auto* identity = new QGroupBox(QStringLiteral("Identité"));
    auto* idGrid = new QGridLayout(identity);
    int row = 0;
    // addRow puts the caption in column 0 and the field in column 1, then advances the row counter
    // it gets by reference.
    auto addRow = [](QGridLayout* grid, int& r, const QString& caption, QWidget* field) {
        grid->addWidget(Caption(caption, field), r, 0);
        grid->addWidget(field, r, 1);
        ++r;
    };
    addRow(idGrid, row, QStringLiteral("Matricule"), DBEdit1);
    addRow(idGrid, row, QStringLiteral("Code Cellule Paye"), DBEdit31);
    addRow(idGrid, row, QStringLiteral("Nom et Prénoms"), DBEdit2);
    // The Arabic name row is placed by hand so its caption can be aligned independently of the
    // right-to-left direction; row++ does the counting that addRow would.
    idGrid->addWidget(DBEdit4, row, 1);
    auto* arabicCaption = Caption(QStringLiteral("اللقـب و الاسـم"), DBEdit4);
    arabicCaption->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    idGrid->addWidget(arabicCaption, row++, 0);
    addRow(idGrid, row, QStringLiteral("Adresse"), DBEdit8);
    DBRadioGroup1 = new QGroupBox(QStringLiteral("< Sexe >"));
    RBFeminin = new QRadioButton(QStringLiteral("Féminin"));
    RBMasculin = new QRadioButton(QStringLiteral("Masculin"));
    mSexe = new QButtonGroup(this);
    // Ids 0 and 1 are the values written to the sexe column and read back by LoadFields.
    mSexe->addButton(RBFeminin, 0);
    mSexe->addButton(RBMasculin, 1);
    auto* sexeRow = new QHBoxLayout(DBRadioGroup1);
    sexeRow->addWidget(RBFeminin);
    sexeRow->addWidget(RBMasculin);
    sexeRow->addStretch(1);
    idGrid->addWidget(DBRadioGroup1, row++, 0, 1, 2);
    addRow(idGrid, row, QStringLiteral("Date de naissance"), DBEdit10);
    addRow(idGrid, row, QStringLiteral("Lieu de naissance"), DBEdit11);
    addRow(idGrid, row, QStringLiteral("Date Recrutement"), DBEdit5);
    idGrid->setRowStretch(row, 1);

    // Social numbers, observation, state.
    auto* situation = new QGroupBox(QStringLiteral("Situation"));
    auto* sitGrid = new QGridLayout(situation);
    row = 0;
    addRow(sitGrid, row, QStringLiteral("NSS"), DBEdit15);
    addRow(sitGrid, row, QStringLiteral("NUM MGEN"), DBEdit16);
    addRow(sitGrid, row, QStringLiteral("Observation"), DBEdit22);
    CBCode_blocage = new QComboBox;
    CBCode_blocage->addItems(TPosteEdit::EtatItems);
    addRow(sitGrid, row, QStringLiteral("Etat actuel du Poste"), CBCode_blocage);
    Image1 = new QLabel;
    Image1->setPixmap(st->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    LBlocage = new QLabel;
    LBlocage->setStyleSheet(QStringLiteral("QLabel { color: #b00020; font-weight: bold; }"));
    auto* blocage = new QHBoxLayout;
    blocage->addWidget(Image1);
    blocage->addWidget(LBlocage, 1);
    // The warning icon and the state caption share the row after the combo, in column 1; ShowEtat
    // shows or hides both.
    sitGrid->addLayout(blocage, row++, 1);
    addRow(sitGrid, row, QStringLiteral("Nombre d'enfant allocataire"), DBEdit6);
    addRow(sitGrid, row, QStringLiteral("Nombre d'enfant plus de 10 ans"), DBEdit9);

    // Bank or postal account.
    auto* account = new QGroupBox(QStringLiteral("< Relevé d'Identité Bancaire/Postal >"));
    auto* accGrid = new QGridLayout(account);
    const QList<QPair<QString, QLineEdit*>> parts{{QStringLiteral("Banque"), DBERIB_BANQUE},
                                                  {QStringLiteral("Agence"), DBERIB_AGENCE},
                                                  {QStringLiteral("Numéro Compte"), DBERIB_COMPTE},
                                                  {QStringLiteral("Clé"), DBERIB_CLE}};
    for (int c = 0; c < parts.size(); ++c) {
        accGrid->addWidget(Caption(parts[c].first, parts[c].second), 0, c);
        accGrid->addWidget(parts[c].second, 1, c);
        // Each part as wide as its digits.
        const int digits = std::max(parts[c].second->maxLength(), 2);
        parts[c].second->setMinimumWidth(fontMetrics().horizontalAdvance(QString(digits + 1, u'0')) + 12);
    }
    accGrid->setColumnStretch(2, 1);
    BtnEditer = new QPushButton(QStringLiteral("Editer"));
    accGrid->addWidget(BtnEditer, 1, 4);
    // The text is replaced by the session's RIB message in ShowRIBMessage; this caption only holds
    // the row until then.
    L6 = new QLabel(QStringLiteral("Erreur sur la clé RIB/RIP du poste"));
    L6->setStyleSheet(QStringLiteral("QLabel { color: #b00020; }"));
    // The message's line is kept when it is empty: the fields above do not move.
    QSizePolicy keep = L6->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    L6->setSizePolicy(keep);
    L6->setVisible(false);
    accGrid->addWidget(L6, 2, 0, 1, 5);

    // Children.
    auto* children = new QGroupBox(QStringLiteral("Information concernant les enfants"));
    auto* childLayout = new QVBoxLayout(children);
    auto* nav = new QHBoxLayout;
    AddNavigatorButtons(nav, st, {{NavButton::First, &NavFirst}, {NavButton::Prior, &NavPrior},
                                  {NavButton::Next, &NavNext}, {NavButton::Last, &NavLast},
                                  {NavButton::Insert, &NavInsert}, {NavButton::Delete, &NavDelete},
                                  {NavButton::Post, &NavPost}, {NavButton::Cancel, &NavCancel}});
    DBGrid1 = new QTableView;
    ChildModel = new KeyedTableModel(mSession.Enfants(), this);
    ChildModel->SetColumns({{QStringLiteral("num_enfant"), QStringLiteral("N°")},
                            {QStringLiteral("date_naissance"), QStringLiteral("Date Naissance"), true},
                            {QStringLiteral("age"), QStringLiteral("Age")}});
    LinkGridToTable(DBGrid1, ChildModel);
    // Only the birth-date column, index 1 in the column list above, gets the checking delegate.
    DBGrid1->setItemDelegateForColumn(1, new BirthDateDelegate(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing in a cell start editing it directly.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->setColumnWidth(0, 40);
    DBGrid1->setColumnWidth(1, 120);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumHeight(120);
    childLayout->addLayout(nav);
    childLayout->addWidget(DBGrid1);

    // The fields fill the form in a scroll box.
    auto* fields = new QWidget;
    auto* fieldsGrid = new QGridLayout(fields);
    fieldsGrid->addWidget(identity, 0, 0, 2, 1);
    fieldsGrid->addWidget(situation, 0, 1);
    fieldsGrid->addWidget(account, 1, 1);
    fieldsGrid->addWidget(children, 2, 0, 1, 2);
    fieldsGrid->setColumnStretch(0, 1);
    fieldsGrid->setColumnStretch(1, 1);
    fieldsGrid->setRowStretch(2, 1);
    ScrollBox1 = new FocusScrollArea;
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidget(fields);

    BtnTerminer = new QPushButton(st->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Terminer"));
    BtnAnnuler = new QPushButton(st->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Annuler"));
    auto* top = new QHBoxLayout;
    top->addWidget(LHeading, 1);
    top->addWidget(Img_new);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnTerminer);
    bottom->addWidget(BtnAnnuler);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ScrollBox1, 1);
    layout->addLayout(bottom);
    // No button is default, so Enter in a field presses none of them.
    for (QPushButton* b : {BtnEditer, BtnTerminer, BtnAnnuler}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // These are the two chains EditNavKeyDown moves through by key; the filter is installed on
    // every member so eventFilter sees their keys.
    mNavIdentity = {DBEdit1, DBEdit31, DBEdit2, DBEdit4, DBEdit8, DBEdit5, DBEdit10, DBEdit11};
    mNavAccount = {DBEdit15, DBEdit16, DBERIB_BANQUE, DBERIB_AGENCE, DBERIB_COMPTE, DBERIB_CLE, DBEdit22};
    for (QWidget* w : mNavIdentity + mNavAccount)
        w->installEventFilter(this);
    for (QLineEdit* e : {DBERIB_BANQUE, DBERIB_AGENCE, DBERIB_COMPTE, DBERIB_CLE})
        e->installEventFilter(this);

    connect(BtnTerminer, &QPushButton::clicked, this, [this] { ButtonClick(1); });
    connect(BtnAnnuler, &QPushButton::clicked, this, [this] { ButtonClick(0); });
    connect(BtnEditer, &QPushButton::clicked, this, &TFPoste_maj::EditRIB);
    BtnEditer->setEnabled(bool(PosteHooks.EditRIB));
    // The sex id is written under mWriting, so the listener does not reload the form during the
    // click.
    connect(mSexe, &QButtonGroup::idClicked, this, [this](int id) {
        QScopedValueRollback guard(mWriting, true);
        mSession.SetText(QStringLiteral("sexe"), QString::number(id));
    });
    // activated fires only on the operator's choice, not on the setCurrentIndex in ShowEtat, so
    // showing the state never writes it back. ShowEtat runs after the guard ends, to show the
    // state the session kept.
    connect(CBCode_blocage, &QComboBox::activated, this, [this](int index) {
        {
            QScopedValueRollback guard(mWriting, true);
            mSession.SetEtat(index);
        }
        ShowEtat();
    });
    connect(NavFirst, &QToolButton::clicked, this, [this] { NavMove(0); });
    connect(NavPrior, &QToolButton::clicked, this, [this] { NavMove(1); });
    connect(NavNext, &QToolButton::clicked, this, [this] { NavMove(2); });
    connect(NavLast, &QToolButton::clicked, this, [this] { NavMove(3); });
    // The children are entered first, then a row is appended; on success the new row's birth-date
    // cell opens for typing.
    connect(NavInsert, &QToolButton::clicked, this, [this] {
        if (!EnterChildren() || !mSession.AppendChild())
            return;
        DBGrid1->setFocus();
        const QModelIndex cell = ChildModel->index(ChildModel->CurrentRow(), 1);
        DBGrid1->setCurrentIndex(cell);
        DBGrid1->edit(cell);
    });
    connect(NavDelete, &QToolButton::clicked, this, [this] {
        if (EnterChildren())
            mSession.DeleteChild();
    });
    connect(NavPost, &QToolButton::clicked, this, [this] {
        if (EnterChildren())
            mSession.PostChild();
    });
    connect(NavCancel, &QToolButton::clicked, this, &TFPoste_maj::CancelChild);
    // While the children table is still editing, posting the row lets the row's own refusal
    // explain itself; in browse state the model's message is shown instead.
    connect(ChildModel, &KeyedTableModel::editFailed, this, [this](const QString& message) {
        // A move off a child row that cannot be saved: the row's own refusal says why.
        if (mSession.Enfants().GetState() != KeyedTable::State::Browse)
            mSession.PostChild();
        else
            ShowEngineFailure(QStringLiteral("La date de naissance n'a pas pu être prise."), message);
    });
    // Application-wide focus changes drive entering and leaving the grid; the destructor
    // disconnects this.
    connect(qApp, &QApplication::focusChanged, this, &TFPoste_maj::FocusChanged);

    // Every change to the person's table reloads the fields, except changes the form makes itself
    // with mWriting set.
    mListener = mSession.Personne().AddListener([this](KeyedTable&, KeyedTable::Change) {
        if (!mWriting)
            LoadFields();
    });
    LoadFields();
    // Tab passes over the fields that cannot be typed in (an existing employee's matricule).
    KeepReadOnlyFieldsOutOfTab(this);
    SetReadingTabOrder(this);
    (DBEdit1->isReadOnly() ? DBEdit31 : DBEdit1)->setFocus();
}

TFPoste_maj::~TFPoste_maj()
{
    // Focus moves while the children are destroyed: this window no longer follows it.
    disconnect(qApp, nullptr, this, nullptr);
    // The session is held by reference and can outlive the form, so its listener must not keep
    // calling into it.
    mSession.Personne().RemoveListener(mListener);
}

// The length limit is 9 for integer columns, 10 for dates, and the column size for other columns
// when it is positive. Only the matricule column also gets a validator for up to nine digits.
QLineEdit* TFPoste_maj::AddField(const QString& column)
{
    auto* edit = new QLineEdit;
    const int size = mSession.Personne().ColumnSize(column);
    if (TPosteEdit::ColumnKind(column) == TPosteEdit::Kind::Integer) {
        // A children count keeps every key typed: what is not a whole number is refused,
        // not read as another number.
        if (column.compare(QLatin1String("matricule"), Qt::CaseInsensitive) == 0)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
        edit->setMaxLength(9);
    } else if (TPosteEdit::ColumnKind(column) == TPosteEdit::Kind::Date) {
        edit->setMaxLength(10);
    } else if (size > 0) {
        edit->setMaxLength(size);
    }
    // The binding is copied into the lambda rather than referenced, because later push_back calls
    // can move the vector's elements.
    mBindings.push_back({edit, column});
    const Binding binding = mBindings.back();
    connect(edit, &QLineEdit::textEdited, this, [this, binding](const QString& text) { FieldEdited(binding, text); });
    return edit;
}

// The lookup ignores case; it returns null when no field is bound to the column, and FocusColumn
// then does nothing.
QLineEdit* TFPoste_maj::Field(const QString& column) const
{
    for (const Binding& b : mBindings)
        if (b.column.compare(column, Qt::CaseInsensitive) == 0)
            return b.edit;
    return nullptr;
}

void TFPoste_maj::FieldEdited(const Binding& binding, const QString& text)
{
    QString value = text;
    if (TPosteEdit::ColumnKind(binding.column) == TPosteEdit::Kind::Text) {
        // Text fields take their input in capitals.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so its position is saved and restored: typing
            // "b" after "A" gives "AB" with the cursor kept at 2.
            const int cursor = binding.edit->cursorPosition();
            binding.edit->setText(upper);
            binding.edit->setCursorPosition(cursor);
            value = upper;
        }
    }
    bool written = false;
    {
        QScopedValueRollback guard(mWriting, true);
        // A write the session refuses is undone on screen by reloading every field from the
        // session.
        written = mSession.SetText(binding.column, value);
    }
    if (!written)
        LoadFields();
    if (binding.column.startsWith(QLatin1String("RIB_"), Qt::CaseInsensitive))
        LoadFields();  // the bank may set the agency; the check message follows
}

void TFPoste_maj::LoadFields()
{
    // Fields whose text already matches are skipped, because setText would move the cursor of the
    // field being typed in.
    QScopedValueRollback guard(mLoading, true);
    for (const Binding& b : mBindings) {
        const QString text = mSession.Text(b.column);
        if (b.edit->text() == text)
            continue;
        // A value set by the program is shown whole, whatever the typing limit.
        if (b.edit->maxLength() < text.size())
            b.edit->setMaxLength(text.size());
        b.edit->setText(text);
    }
    SetMatriculeReadOnly();
    bool ok = false;
    const int sexe = mSession.Text(QStringLiteral("sexe")).toInt(&ok);
    // A sex value other than 0 or 1 clears both radios. Exclusivity is lifted for this, since an
    // exclusive group cannot have its checked button unchecked.
    if (ok && mSexe->button(sexe)) {
        mSexe->button(sexe)->setChecked(true);
    } else {
        mSexe->setExclusive(false);
        RBFeminin->setChecked(false);
        RBMasculin->setChecked(false);
        mSexe->setExclusive(true);
    }
    ShowEtat();
    // A postal account's agency is set with its bank: the keyboard passes over it.
    DBERIB_AGENCE->setEnabled(!mSession.PostalAccount());
    ShowRIBMessage();
}

void TFPoste_maj::SetMatriculeReadOnly()
{
    // Nothing is done when the state already matches, which spares the restyle below.
    if (DBEdit1->isReadOnly() == mSession.MatriculeReadOnly())
        return;
    DBEdit1->setReadOnly(mSession.MatriculeReadOnly());
    // The style sheet reads the property again.
    DBEdit1->style()->unpolish(DBEdit1);
    DBEdit1->style()->polish(DBEdit1);
}

void TFPoste_maj::ShowEtat()
{
    const int etat = mSession.Etat();
    // An out-of-range state leaves the combo as it was; the label and icon follow the combo and
    // show for any index above 0.
    if (etat >= 0 && etat < CBCode_blocage->count())
        CBCode_blocage->setCurrentIndex(etat);
    LBlocage->setText(CBCode_blocage->currentText());
    const bool blocked = CBCode_blocage->currentIndex() > 0;
    LBlocage->setVisible(blocked);
    Image1->setVisible(blocked);
}

void TFPoste_maj::ShowRIBMessage()
{
    const QString message = mSession.RIBMessage();
    L6->setText(message);
    L6->setVisible(!message.isEmpty());
}

void TFPoste_maj::EditRIB()
{
    // The hook edits a copy of the RIB. If it declines, nothing changes; otherwise the session
    // takes the new RIB under mWriting and the form reloads once.
    if (!PosteHooks.EditRIB)
        return;
    QString rib = mSession.RIB();
    if (!PosteHooks.EditRIB(rib))
        return;
    {
        QScopedValueRollback guard(mWriting, true);
        mSession.SetRIB(rib);
    }
    LoadFields();
}

void TFPoste_maj::FocusColumn(const QString& column)
{
    if (QLineEdit* edit = Field(column)) {
        // After the message box is gone.
        QTimer::singleShot(0, edit, [edit] {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        });
    }
}

void TFPoste_maj::ButtonClick(int tag)
{
    // mSaved is reset first, so Saved reports true only after a Terminer the session accepted. On
    // refusal, CanFinish names the column to fix, which gets the focus while the dialog stays
    // open. Any other tag cancels.
    mSaved = false;
    if (tag == 1) {
        QString column;
        if (!mSession.CanFinish(&column)) {
            FocusColumn(column);
            return;
        }
        mSaved = true;
        accept();
        return;
    }
    QDialog::reject();
}

// Escape and the window's close button reach reject, so they count as Annuler.
void TFPoste_maj::reject() { ButtonClick(0); }

bool TFPoste_maj::EnterChildren()
{
    QString column;
    // The session may refuse entry and name a field to fix. After entry the matricule may have
    // become read-only, so its look is refreshed.
    if (!mSession.EnterChildren(&column)) {
        FocusColumn(column);
        return false;
    }
    SetMatriculeReadOnly();
    return true;
}

bool TFPoste_maj::InChildren(const QWidget* w) const { return w && (w == DBGrid1 || DBGrid1->isAncestorOf(w)); }

void TFPoste_maj::FocusChanged(QWidget* old, QWidget* now)
{
    if (!isVisible())
        return;
    // A message box takes the focus and gives it back: that is no move of the operator's.
    auto elsewhere = [this](const QWidget* w) { return w && w->window() != this; };
    // Focus moving into the grid from this window enters the children, and moving out posts the
    // current child; moves within or outside the grid do nothing.
    if (elsewhere(old) || elsewhere(now))
        return;
    if (!InChildren(old) && InChildren(now))
        EnterChildren();
    else if (InChildren(old) && !InChildren(now))
        mSession.PostChild();
}

void TFPoste_maj::CancelChild()
{
    // The row goes as it stands: a date being typed in it is dropped, not checked first.
    const int row = ChildModel->CurrentRow();
    // Open editors in the row are closed through the delegate's closeEditor signal with no commit
    // hint, before the session drops the row.
    for (int column = 0; column < ChildModel->columnCount(); ++column)
        if (QWidget* editor = DBGrid1->indexWidget(ChildModel->index(row, column)))
            emit DBGrid1->itemDelegateForIndex(ChildModel->index(row, column))->closeEditor(editor);
    mSession.CancelChild();
    DBGrid1->setFocus();
}

void TFPoste_maj::NavMove(int which)
{
    if (!EnterChildren())
        return;
    KeyedTable& e = mSession.Enfants();
    // 0 moves to the first child, 1 to the prior, 2 to the next and 3 to the last. Errors from the
    // table are shown with this message instead of leaving the slot.
    poste::ShowErrors(QStringLiteral("La liste des enfants n'a pas pu être parcourue."), [&] {
        switch (which) {
        case 0:
            e.First();
            break;
        case 1:
            e.Prior();
            break;
        case 2:
            e.Next();
            break;
        case 3:
            e.Last();
            break;
        default:
            break;
        }
    });
}

bool TFPoste_maj::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A key handled by either chain is consumed.
        if (EditNavKeyDown(watched, key, mNavIdentity) || EditNavKeyDown(watched, key, mNavAccount))
            return true;
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click on any RIB part opens the RIB editor instead of selecting text.
        if (watched == DBERIB_BANQUE || watched == DBERIB_AGENCE || watched == DBERIB_COMPTE || watched == DBERIB_CLE) {
            EditRIB();
            return true;
        }
        break;
    case QEvent::FocusIn:
        // The Arabic name field switches the keyboard to Arabic while it has focus and back to
        // French when it loses it.
        if (watched == DBEdit4)
            SetKeyboardLanguage(QStringLiteral("AR"));
        break;
    case QEvent::FocusOut:
        if (watched == DBEdit4)
            SetKeyboardLanguage(QStringLiteral("FR"));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool EditPoste(int matricule, bool isNew)
{
    // Returns false when there is no database or when the session cannot begin.
    if (!fdb)
        return false;
    TPosteEdit session(*fdb, matricule, isNew);
    if (!session.Begin())
        return false;
    QApplication::processEvents();
    bool saved = false;
    {
        // The form lives in its own scope, so it is destroyed, and its listener removed, before
        // the session finishes with whether Terminer was accepted.
        TFPoste_maj form(session);
        form.exec();
        saved = form.Saved();
        QApplication::processEvents();
    }
    QApplication::processEvents();
    return session.Finish(saved);
}

bool NewPoste(int matricule) { return EditPoste(matricule, true); }

bool ModifyPoste(int matricule) { return EditPoste(matricule, false); }
