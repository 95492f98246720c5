#pragma once
// Operators of a payroll database (table users): login at connection, the operator's own
// password, the user-list editor and the rights asked by the guarded actions.
// Passwords are stored and compared as plain upper-case text.
#include <QString>
#include <QStringList>

class Database;
class TUserList;

/// The logged-in operator; reset by every connection to empty, empty and "A".
extern QString CurrentUserName;
extern QString CurrentPassword;
extern QString CurrentUserPriority;

/// The login, password and user windows, as the user rules reach them. The program
/// installs the real windows (workbench/UFUsersInstall.h); tests install scripted ones.
/// Without any installed, every window answers as if cancelled.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    /// "Mot de passe Requis" with one masked edit; true with the typed text on "Ok".
    virtual bool AskPasswordDialog(QString& password) = 0;
    /// Choice of a name and its password among several users, three tries; the index of
    /// the matched row, -1 when refused or cancelled.
    virtual int CheckPasswordDialog(const QStringList& names, const QStringList& passwords, int width) = 0;
    /// Change of `userName`'s password: in, the current one (empty: none asked); out, the
    /// new one upper-cased and trimmed. True on "Ok".
    virtual bool ChangePasswordDialog(const QString& userName, QString& password, int width) = 0;
    /// The user-list editor over `users`; true when accepted.
    virtual bool UserListDialog(TUserList& users) = 0;
    /// Name and priority of one user; the priority stays "A" when locked. True on "Ok".
    virtual bool UpdateUserDialog(QString& name, QString& priority, bool priorityLocked) = 0;
};

UserDialogs& AppUserDialogs();
/// Installs the windows (not owned); nullptr restores the cancelling default.
void SetUserDialogs(UserDialogs* dialogs);

class ScopedUserDialogs {
public:
    explicit ScopedUserDialogs(UserDialogs& d) : mPrevious(&AppUserDialogs()) { SetUserDialogs(&d); }
    ~ScopedUserDialogs();
    ScopedUserDialogs(const ScopedUserDialogs&) = delete;
    ScopedUserDialogs& operator=(const ScopedUserDialogs&) = delete;

private:
    UserDialogs* mPrevious;
};

/// A typed password as it is compared: cut to the column width (no cut when 0),
/// upper-cased and trimmed.
QString NormalizePassword(const QString& typed, int width);

/// The user-list editor's rules over three parallel lists (names, passwords, priorities).
/// Nothing reaches the table until ManageUsers writes the accepted lists.
class TUserList {
public:
    QStringList Names;
    QStringList Passwords;
    QStringList Priorities;

    int Count() const { return int(Names.size()); }
    /// Number of entries of priority "A".
    int AdminCount() const;
    /// Index of the entry of that name (upper-cased, trimmed), -1 when none.
    int IndexOf(const QString& name) const;
    /// A new entry must be an administrator while the list has none.
    bool PriorityLockedForAdd() const { return AdminCount() == 0; }
    /// The last administrator keeps "A"; while there is none, the entry becomes one.
    bool PriorityLockedFor(int index) const;

    /// "Ajouter": asks name and priority; a name already listed is refused. Returns the
    /// index of the new entry (empty password), -1 when nothing was added.
    int Add();
    /// "Modifier": asks name and priority of the entry; dropped when another entry already
    /// has the new name. True when the entry changed.
    bool Modify(int index);
    /// "Supprimer": refused for the only administrator while others remain; otherwise asks
    /// for confirmation (OK/Cancel, Cancel preselected). True when the entry was removed.
    bool Delete(int index);
    /// "Mot de Passe": replaces the entry's password through the password window.
    bool ChangePassword(int index);
};

/// Logs an operator in on a freshly opened database. True when the table has no user
/// (full rights, no window) or a user was matched; false when refused, cancelled or when
/// the users cannot be read (with a message).
bool LoginUser(Database& db);
/// True when the current priority is one of `allowed` ("AB"); an empty priority never is.
/// When refused and `showMessage` is set, tells the operator.
bool CheckPriority(const QString& allowed, bool showMessage);
/// The logged-in operator changes the password (with an empty table: the user-list editor).
/// True when the stored password changed.
bool ChangeUserPassword(Database& db);
/// The user-list editor; the accepted list replaces the table in one transaction.
/// True when saved; false when cancelled or on failure (reported, table left as it was).
bool ManageUsers(Database& db);
