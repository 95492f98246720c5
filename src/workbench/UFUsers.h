#pragma once
// Windows of the operators' login, passwords and user list. They only gather input; the
// rules (tries, last administrator, names already taken) belong to the callers.
#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

/// "Mot de passe Requis": one masked edit (10 characters at most).
class TFPWD : public QDialog {
    Q_OBJECT
public:
    explicit TFPWD(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLineEdit* EditPassword = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
};

/// "Mot de passe Requis" for several users: a name, its password, three tries.
class TFCHECKPWD : public QDialog {
    Q_OBJECT
public:
    /// `lastName`: the name chosen at start (the first one when empty; none when not listed).
    TFCHECKPWD(const QStringList& names, const QStringList& passwords, int width, const QString& lastName,
               QWidget* parent = nullptr);
    /// Index of the matched user once accepted, -1 otherwise.
    int Result() const { return mResult; }
    int Tries() const { return mTries; }

    QComboBox* ComboUser = nullptr;
    QLineEdit* EditPassword = nullptr;
    QLabel* LabelError = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OkClick();
    QStringList mNames;
    QStringList mPasswords;
    int mWidth;
    int mTries = 0;
    int mResult = -1;
};

/// "Mot de Passe": current, new and confirmation edits; "Ok" returns the new password.
class TFChangePassword : public QDialog {
    Q_OBJECT
public:
    TFChangePassword(const QString& userName, const QString& currentPassword, int width,
                     QWidget* parent = nullptr);
    /// The new password, upper-cased and trimmed.
    QString NewPassword() const;

    QLineEdit* EditCurrent = nullptr;
    QLineEdit* EditNew = nullptr;
    QLineEdit* EditConfirm = nullptr;
    QLabel* LabelCurrent = nullptr;
    QLabel* LabelNew = nullptr;
    QLabel* LabelConfirm = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

    /// Enter in the current-password edit: a matching password opens the new-password edits.
    void CurrentEntered();
    /// Enter in the confirmation edit: "Ok" only for a non-empty new password confirmed.
    void ConfirmEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshLabels();
    QString mCurrent;
};

/// "Utilisateur": name (upper case, 30 characters at most) and priority A to D.
class TFUpdateUser : public QDialog {
    Q_OBJECT
public:
    TFUpdateUser(const QString& name, const QString& priority, bool priorityLocked, QWidget* parent = nullptr);
    QString Name() const;
    QString Priority() const;

    QLineEdit* EditName = nullptr;
    QComboBox* ComboPriority = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
};

/// What the user-list window asks of its caller, who keeps the three lists and their rules.
/// Each action returns the row to select afterwards, -1 when nothing changed.
struct UserListActions {
    std::function<int()> add;
    std::function<int(int row)> modify;
    std::function<int(int row)> remove;
    std::function<int(int row)> password;
};

/// "Utilisateurs": the list of names, priorities and whether a password is set.
class TFUserList : public QDialog {
    Q_OBJECT
public:
    /// The lists are read again after every action.
    TFUserList(const QStringList& names, const QStringList& passwords, const QStringList& priorities,
               UserListActions actions, QWidget* parent = nullptr);
    void Refresh(int select = -1);
    int SelectedRow() const;
    void AddClick();
    void ModifyClick();
    void DeleteClick();
    void PasswordClick();
    /// "Accept": closes accepted after the save confirmation.
    void AcceptClick();

    QTableWidget* Grid = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnModify = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnPassword = nullptr;
    QPushButton* BtnAccept = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    void Apply(int select);
    const QStringList& mNames;
    const QStringList& mPasswords;
    const QStringList& mPriorities;
    UserListActions mActions;
};

/// Each routine opens its window modally and returns whether it was accepted.
bool AskPasswordDialog(QString& password);
/// The matched index, -1 when refused or cancelled; a matched name is kept in LAST_USERNAME.
int CheckPasswordDialog(const QStringList& names, const QStringList& passwords, int width);
bool ChangePasswordDialog(const QString& userName, QString& password, int width);
bool UpdateUserDialog(QString& name, QString& priority, bool priorityLocked);
bool UserListDialog(const QStringList& names, const QStringList& passwords, const QStringList& priorities,
                    const UserListActions& actions);
