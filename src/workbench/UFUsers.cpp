/*
 * Builds the modal windows for operator login, password entry and change, editing one user and the
 * user list, and the free routines that open each one and copy its result back to the caller.
 * Names and passwords are always compared through Key, which trims and upper-cases, so case and
 * surrounding spaces never matter. The login window counts its own tries and closes rejected after
 * the third wrong one. The user-list window holds references to the caller's three lists and only
 * redraws them; every change goes through the UserListActions callbacks, and the row a callback
 * returns is selected afterwards.
 */
#include "workbench/UFUsers.h"

#include "common/BVLib.h"
#include "common/ui/BVLibUi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Comparison form used on both sides of every name and password test: " bob " and "BOB" both give
// "BOB".
QString Key(const QString& s) { return Trimmed(s).toUpper(); }

QLineEdit* MaskedEdit(QWidget* parent, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    // Password echo hides the typed characters; a maxLength of zero or less leaves the edit's
    // default limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

/// "Ok" and "Annuler" under the window's contents.
void AddButtons(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("Ok"), dialog);
    cancel = new QPushButton(QStringLiteral("Annuler"), dialog);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // Only "Annuler" is wired here; each window connects "Ok" itself, since some accept at once
    // and the login window checks the password first.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The name last logged in through the several-users window.
QString LastUserName()
{
    // Without a profile there is nothing to read, and the empty name makes the login window start
    // on its first user.
    return Profile ? Profile->ReadString(QLatin1String(ProfileKey::LAST_USERNAME)) : QString();
}
void KeepLastUserName(const QString& name)
{
    // Skipped without a loaded profile, so nothing is remembered then.
    if (Profile)
        Profile->WriteString(QLatin1String(ProfileKey::LAST_USERNAME), name);
}

bool IsKey(QEvent* event, std::initializer_list<int> keys)
{
    // Any other event type, key releases included, gives false, and the cast below is reached only
    // for a key press.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    for (int k : keys)
        if (k == key)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFPWD::TFPWD(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mot de passe Requis"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Entrez  le mot de passe ..."), this);
    EditPassword = MaskedEdit(this, 10);
    layout->addWidget(Label1);
    layout->addWidget(EditPassword);
    AddButtons(this, layout, BtnOk, BtnCancel);
    // As the default button, "Ok" is pressed by Enter typed in the edit.
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Starts empty with focus in the edit; the typed text is read by AskPasswordDialog after
    // accept.
    EditPassword->clear();
    EditPassword->setFocus();
}

// ---------------------------------------------------------------------------------------------

TFCHECKPWD::TFCHECKPWD(const QStringList& names, const QStringList& passwords, int width,
                       const QString& lastName, QWidget* parent)
    : QDialog(parent), mNames(names), mPasswords(passwords), mWidth(width)
{
    setWindowTitle(QStringLiteral("Mot de passe Requis"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Connect To Database"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(
        new QLabel(QStringLiteral("Sélectionnez votre nom d'utilisateur et entrez le Mot de Passe"), this));
    auto* form = new QFormLayout;
    ComboUser = new QComboBox(this);
    // Items are shown upper-cased, so the last name below is looked up by its Key rather than as
    // given.
    for (const QString& n : names)
        ComboUser->addItem(n.toUpper());
    EditPassword = MaskedEdit(this, 10);
    form->addRow(QStringLiteral("Utilisateur"), ComboUser);
    form->addRow(QStringLiteral("Mot de Passe"), EditPassword);
    layout->addLayout(form);
    LabelError = new QLabel(QStringLiteral("Mot de Passe incorrect"), this);
    LabelError->setStyleSheet(QStringLiteral("color: red"));
    LabelError->hide();
    layout->addWidget(LabelError);
    AddButtons(this, layout, BtnOk, BtnCancel);

    // An empty last name selects the first user, or none for an empty list; a name not in the list
    // makes findText return -1, which leaves no user selected.
    if (Trimmed(lastName).isEmpty())
        ComboUser->setCurrentIndex(names.isEmpty() ? -1 : 0);
    else
        ComboUser->setCurrentIndex(ComboUser->findText(Key(lastName)));
    EditPassword->clear();

    // "Ok" goes to OkClick, which checks the pair before accepting, rather than straight to
    // accept.
    connect(BtnOk, &QPushButton::clicked, this, &TFCHECKPWD::OkClick);
    // Another name gives three new tries.
    connect(ComboUser, &QComboBox::currentTextChanged, this, [this] {
        // Runs on any change of the chosen name, so switching users restarts the count at zero.
        mTries = 0;
        LabelError->hide();
    });
    // Typing again hides the error left by the last wrong try.
    connect(EditPassword, &QLineEdit::textEdited, LabelError, &QWidget::hide);
    // The dialog filters the keys of all three fields so eventFilter can move between them in this
    // order.
    for (QWidget* w : {static_cast<QWidget*>(ComboUser), static_cast<QWidget*>(EditPassword),
                       static_cast<QWidget*>(BtnOk)})
        w->installEventFilter(this);
    EditPassword->setFocus();
}

bool TFCHECKPWD::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on "Ok" presses it; elsewhere Enter and the arrows move between the fields.
    const bool nav = watched == BtnOk ? IsKey(event, {Qt::Key_Up, Qt::Key_Down})
                                      : IsKey(event, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Up, Qt::Key_Down});
    if (nav)
        return EditNavKeyDown(watched, static_cast<QKeyEvent*>(event)->key(), {ComboUser, EditPassword, BtnOk});
    return QDialog::eventFilter(watched, event);
}

void TFCHECKPWD::OkClick()
{
    // Counted before checking, so the third failed try reaches the reject below with mResult still
    // -1.
    ++mTries;
    const QString name = Key(ComboUser->currentText());
    // A positive width cuts the typed text before comparing: with width 6, "secret99" is compared
    // as "SECRET".
    const QString typed = Key(mWidth > 0 ? EditPassword->text().left(mWidth) : EditPassword->text());
    // Name and password must match at the same index; value(i) gives an empty string past the end
    // of the password list, so such a user matches an empty typed password. With duplicate names
    // the first index whose password matches wins.
    for (int i = 0; i < mNames.size(); ++i)
        if (Key(mNames[i]) == name && Key(mPasswords.value(i)) == typed) {
            mResult = i;
            accept();
            return;
        }
    // Tries 1 and 2 clear the edit and show the error; try 3 closes the window rejected.
    if (mTries >= 3) {
        reject();
        return;
    }
    EditPassword->clear();
    EditPassword->setFocus();
    LabelError->show();
}

// ---------------------------------------------------------------------------------------------

TFChangePassword::TFChangePassword(const QString& userName, const QString& currentPassword, int width,
                                   QWidget* parent)
    : QDialog(parent), mCurrent(Key(currentPassword))
{
    setWindowTitle(userName.isEmpty() ? QStringLiteral("Mot de Passe")
                                      : QStringLiteral("Mot de Passe ( %1 )").arg(userName));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Avant d'installer ou de modifier un mot de passe, notez-le bien car "
                                           "son oubli vous empêchera d'accéder  à la base de données protégée."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // Each edit gets this dialog as its event filter, so Enter and focus changes in it reach
    // eventFilter.
    auto row = [&](QLabel*& label, QLineEdit*& edit, const QString& text) {
        label = new QLabel(text, this);
        // The width limits each of the three edits; zero or less keeps the default limit.
        edit = MaskedEdit(this, width);
        layout->addWidget(label);
        layout->addWidget(edit);
        edit->installEventFilter(this);
    };
    row(LabelCurrent, EditCurrent, QStringLiteral("Tapez le Mot de Passe courant"));
    row(LabelNew, EditNew, QStringLiteral("Tapez le Nouveau Mot de Passe"));
    row(LabelConfirm, EditConfirm, QStringLiteral("Retapez le pour confirmation"));
    AddButtons(this, layout, BtnOk, BtnCancel);
    // Enabled only by ConfirmEntered once a non-empty new password is typed twice alike.
    BtnOk->setEnabled(false);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    // Without a current password the new one is asked at once.
    const bool askCurrent = !mCurrent.isEmpty();
    EditCurrent->setEnabled(askCurrent);
    EditNew->setEnabled(!askCurrent);
    EditConfirm->setEnabled(!askCurrent);
    (askCurrent ? EditCurrent : EditNew)->setFocus();
    // A changed new password must be confirmed again.
    connect(EditNew, &QLineEdit::textEdited, BtnOk, [this] { BtnOk->setEnabled(false); });
    connect(EditConfirm, &QLineEdit::textEdited, BtnOk, [this] { BtnOk->setEnabled(false); });
    // Greys the disabled rows and bolds the focused one from the start.
    RefreshLabels();
}

QString TFChangePassword::NewPassword() const { return Key(EditNew->text()); }

void TFChangePassword::CurrentEntered()
{
    // A wrong current password changes nothing: the edit keeps its text, focus and enabled state.
    if (Key(EditCurrent->text()) != mCurrent)
        return;
    EditNew->setEnabled(true);
    EditConfirm->setEnabled(true);
    // Focus moves to EditNew before EditCurrent is disabled, so disabling the focused edit does
    // not send focus to some other widget.
    EditNew->setFocus();
    EditCurrent->setEnabled(false);
    RefreshLabels();
}

void TFChangePassword::ConfirmEntered()
{
    const QString fresh = Key(EditNew->text());
    // Both sides go through Key, so "abc" and " ABC " confirm each other; an empty new password
    // never enables "Ok".
    if (!fresh.isEmpty() && fresh == Key(EditConfirm->text())) {
        BtnOk->setEnabled(true);
        BtnOk->setFocus();
    } else {
        // A mismatch or empty password clears both new edits and starts again at EditNew.
        EditNew->clear();
        EditConfirm->clear();
        BtnOk->setEnabled(false);
        EditNew->setFocus();
    }
    RefreshLabels();
}

bool TFChangePassword::eventFilter(QObject* watched, QEvent* event)
{
    if (IsKey(event, {Qt::Key_Return, Qt::Key_Enter})) {
        if (watched == EditCurrent)
            CurrentEntered();
        else if (watched == EditNew)
            EditConfirm->setFocus();
        else if (watched == EditConfirm)
            ConfirmEntered();
        // Enter is always consumed in these edits, so it never reaches the dialog's own Enter
        // handling and can only move focus or run the checks above.
        return true;
    }
    // Focus events only restyle the labels and are still passed on, so the edits keep their normal
    // focus behaviour.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        RefreshLabels();
    return QDialog::eventFilter(watched, event);
}

void TFChangePassword::RefreshLabels()
{
    const std::pair<QLabel*, QLineEdit*> rows[] = {
        {LabelCurrent, EditCurrent}, {LabelNew, EditNew}, {LabelConfirm, EditConfirm}};
    for (const auto& [label, edit] : rows) {
        QPalette pal = label->palette();
        // Disabled rows get grey labels, enabled ones black; only the row whose edit holds focus
        // is bold.
        pal.setColor(QPalette::WindowText, edit->isEnabled() ? Qt::black : Qt::gray);
        label->setPalette(pal);
        QFont f = label->font();
        f.setBold(edit->hasFocus());
        label->setFont(f);
    }
}

// ---------------------------------------------------------------------------------------------

TFUpdateUser::TFUpdateUser(const QString& name, const QString& priority, bool priorityLocked, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Utilisateur"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Informations concernant l'utilisateur"), this));
    auto* form = new QFormLayout;
    // Names are shown upper-cased and limited to 30 characters.
    EditName = new QLineEdit(name.toUpper(), this);
    EditName->setMaxLength(30);
    ComboPriority = new QComboBox(this);
    ComboPriority->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    form->addRow(QStringLiteral("UserName"), EditName);
    form->addRow(QStringLiteral("Priorité"), ComboPriority);
    layout->addLayout(form);
    AddButtons(this, layout, BtnOk, BtnCancel);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    // A locked priority is forced to "A" and the combo disabled; otherwise the given priority is
    // looked up by its Key, e.g. "c" gives index 2, and anything outside A to D falls back to
    // index 0.
    const int index = ComboPriority->findText(priorityLocked ? QStringLiteral("A") : Key(priority));
    ComboPriority->setCurrentIndex(index < 0 ? 0 : index);
    ComboPriority->setEnabled(!priorityLocked);
    // Names are kept in capitals; "Ok" needs one.
    connect(EditName, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = EditName->cursorPosition();
        EditName->setText(text.toUpper());
        EditName->setCursorPosition(cursor);
    });
    // textChanged covers both typing and the upper-casing setText, so "Ok" follows every change; a
    // name of spaces only keeps it disabled.
    connect(EditName, &QLineEdit::textChanged, this,
            [this] { BtnOk->setEnabled(!Trimmed(EditName->text()).isEmpty()); });
    BtnOk->setEnabled(!Trimmed(EditName->text()).isEmpty());
}

// Trimmed and upper-cased, so surrounding spaces typed in the edit are dropped.
QString TFUpdateUser::Name() const { return Key(EditName->text()); }
QString TFUpdateUser::Priority() const { return ComboPriority->currentText(); }

// ---------------------------------------------------------------------------------------------

TFUserList::TFUserList(const QStringList& names, const QStringList& passwords, const QStringList& priorities,
                       UserListActions actions, QWidget* parent)
    : QDialog(parent), mNames(names), mPasswords(passwords), mPriorities(priorities), mActions(std::move(actions))
{
    setWindowTitle(QStringLiteral("Utilisateurs"));
    resize(520, 360);
    auto* layout = new QHBoxLayout(this);
    // Three columns: name, priority, and whether a password is set.
    Grid = new QTableWidget(0, 3, this);
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Noms Utilisateurs"), QStringLiteral("Priorités"), QStringLiteral("Password")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(0, 190);
    Grid->setColumnWidth(1, 90);
    layout->addWidget(Grid, 1);

    auto* buttons = new QVBoxLayout;
    auto button = [&](const QString& text, void (TFUserList::*slot)(), const QKeySequence& key) {
        auto* b = new QPushButton(text, this);
        // No button here becomes the default, so Enter in the grid presses none of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (slot)
            connect(b, &QPushButton::clicked, this, slot);
        if (!key.isEmpty())
            connect(new QShortcut(key, this), &QShortcut::activated, b, &QPushButton::click);
        return b;
    };
    BtnAdd = button(QStringLiteral("Ajouter"), &TFUserList::AddClick, QKeySequence(Qt::Key_Insert));
    BtnModify = button(QStringLiteral("Modifier"), &TFUserList::ModifyClick, QKeySequence(Qt::CTRL | Qt::Key_U));
    BtnDelete = button(QStringLiteral("Supprimer"), &TFUserList::DeleteClick, QKeySequence(Qt::Key_Delete));
    BtnPassword = button(QStringLiteral("Mot de Passe"), &TFUserList::PasswordClick, {});
    buttons->addStretch(1);
    BtnAccept = button(QStringLiteral("Accept"), &TFUserList::AcceptClick, {});
    BtnCancel = button(QStringLiteral("Annuler"), nullptr, {});
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);

    // A double-click modifies the selected row, or adds a user when no row is selected.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (SelectedRow() >= 0)
            ModifyClick();
        else
            AddClick();
    });
    // The first user starts selected when the list is not empty.
    Refresh(mNames.isEmpty() ? -1 : 0);
}

void TFUserList::Refresh(int select)
{
    // Items are rebuilt from the caller's lists each time, since the actions may have changed them
    // through the references held here.
    Grid->setRowCount(int(mNames.size()));
    for (int i = 0; i < mNames.size(); ++i) {
        Grid->setItem(i, 0, new QTableWidgetItem(mNames[i]));
        Grid->setItem(i, 1, new QTableWidgetItem(mPriorities.value(i)));
        // Only "Oui" or "~" is shown; a password made of spaces counts as none.
        Grid->setItem(i, 2, new QTableWidgetItem(Trimmed(mPasswords.value(i)).isEmpty() ? QStringLiteral("~")
                                                                                         : QStringLiteral("Oui")));
    }
    // An index outside the rows, such as -1, clears the selection.
    if (select >= 0 && select < Grid->rowCount())
        Grid->selectRow(select);
    else
        Grid->clearSelection();
    // With no users only Add stays usable, as there is no row to modify, delete or give a
    // password.
    const bool any = !mNames.isEmpty();
    BtnModify->setEnabled(any);
    BtnDelete->setEnabled(any);
    BtnPassword->setEnabled(any);
}

int TFUserList::SelectedRow() const
{
    const auto rows = Grid->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFUserList::Apply(int select)
{
    // A callback returning -1 keeps the current selection; otherwise its row is selected, e.g.
    // deleting row 2 of 3 users gets min(2, 1) = 1 from the installed callback, the new last row.
    Refresh(select >= 0 ? select : SelectedRow());
}

void TFUserList::AddClick()
{
    // Each action is skipped when its callback is not set.
    if (mActions.add)
        Apply(mActions.add());
}

void TFUserList::ModifyClick()
{
    const int row = SelectedRow();
    // Row actions need a selected row; without one, nothing happens.
    if (row >= 0 && mActions.modify)
        Apply(mActions.modify(row));
}

void TFUserList::DeleteClick()
{
    const int row = SelectedRow();
    if (row < 0 || !mActions.remove)
        return;
    Apply(mActions.remove(row));
}

void TFUserList::PasswordClick()
{
    const int row = SelectedRow();
    if (row >= 0 && mActions.password)
        Apply(mActions.password(row));
}

void TFUserList::AcceptClick()
{
    // The window closes accepted only when ConfirmSave returns true; otherwise it stays open.
    if (ConfirmSave())
        accept();
}

// ---------------------------------------------------------------------------------------------

bool AskPasswordDialog(QString& password)
{
    TFPWD form;
    if (form.exec() != QDialog::Accepted)
        return false;
    // The text is returned as typed, without trimming or upper-casing.
    password = form.EditPassword->text();
    return true;
}

int CheckPasswordDialog(const QStringList& names, const QStringList& passwords, int width)
{
    // The name remembered from the last login is preselected.
    TFCHECKPWD form(names, passwords, width, LastUserName());
    if (form.exec() != QDialog::Accepted || form.Result() < 0)
        return -1;
    // Stores the caller's own spelling at the matched index, not the upper-cased item shown in the
    // combo.
    KeepLastUserName(names.value(form.Result()));
    return form.Result();
}

bool ChangePasswordDialog(const QString& userName, QString& password, int width)
{
    // password is both the current password to check and, on accept, the new one.
    TFChangePassword form(userName, password, width);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The new password comes back trimmed and upper-cased.
    password = form.NewPassword();
    return true;
}

bool UpdateUserDialog(QString& name, QString& priority, bool priorityLocked)
{
    // name and priority are changed only when the window is accepted.
    TFUpdateUser form(name, priority, priorityLocked);
    if (form.exec() != QDialog::Accepted)
        return false;
    name = form.Name();
    priority = form.Priority();
    return true;
}

bool UserListDialog(const QStringList& names, const QStringList& passwords, const QStringList& priorities,
                    const UserListActions& actions)
{
    // The lists go to the window by reference, so it shows whatever the actions leave in them.
    TFUserList form(names, passwords, priorities, actions);
    return form.exec() == QDialog::Accepted;
}
