/*
 * Reads the users table, logs an operator in and keeps that operator's name, password and priority
 * in three globals, which CheckPriority and ChangeUserPassword then read. Every window is reached
 * through AppUserDialogs, which falls back to a cancelling implementation, so without installed
 * windows only an empty table or a single user with an empty password lets anyone in. TUserList
 * edits three parallel lists in memory, and ManageUsers then replaces the whole table with them in
 * one transaction. Names, passwords and priorities are compared after trimming and upper-casing.
 */
#include "core/UUsers.h"

#include "common/EngineFailure.h"
#include "common/BVLib.h"
#include "common/Prompter.h"
#include "platform/db/Database.h"

#include <QRegularExpression>

#include <optional>

// Set by LoginUser from the matched row; ChangeUserPassword updates the password after a stored
// change.
QString CurrentUserName;
QString CurrentPassword;
// Full rights until a connection logs someone in, the same value LoginUser resets to.
QString CurrentUserPriority = QStringLiteral("A");

namespace {

const QString kAdmin = QStringLiteral("A");

/// Answers every window as if cancelled: without windows nobody logs in with a password.
class CancellingDialogs : public UserDialogs {
public:
    bool AskPasswordDialog(QString&) override { return false; }
    int CheckPasswordDialog(const QStringList&, const QStringList&, int) override { return -1; }
    bool ChangePasswordDialog(const QString&, QString&, int) override { return false; }
    bool UserListDialog(TUserList&) override { return false; }
    bool UpdateUserDialog(QString&, QString&, bool) override { return false; }
};
// Fallback returned by AppUserDialogs while gDialogs is null, which is the state with no windows
// installed.
CancellingDialogs gCancelling;
UserDialogs* gDialogs = nullptr;

// The comparison form of names, passwords and priorities: " bob " becomes "BOB".
QString Key(const QString& s) { return Trimmed(s).toUpper(); }

/// Declared width of a text column ("char(8)" → 8), 0 when it has none.
int DeclaredWidth(Database& db, const QString& table, const QString& column)
{
    // SQLite's table_info yields one row per column, with its name and declared type; a failed
    // query gives 0, which means no cut.
    auto q = db.OpenQuery(QStringLiteral("pragma table_info(%1)").arg(table));
    if (!q)
        return 0;
    // Captures the first parenthesised integer: "char(8)" gives 8, "varchar( 12 )" gives 12,
    // "text" has no match and gives 0.
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    for (q->First(); !q->Eof(); q->Next())
        if (q->Str(QStringLiteral("name")).compare(column, Qt::CaseInsensitive) == 0) {
            const auto m = size.match(q->Str(QStringLiteral("type")));
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        }
    return 0;
}

/// The rows of the users table, names and passwords upper-cased and trimmed, a priority
/// that cannot be read counting as "A". Nothing when the table cannot be read.
std::optional<TUserList> ReadUsers(Database& db, const QString& sql, int* width)
{
    QString error;
    auto q = db.OpenQuery(sql, &error);
    if (!q) {
        ShowMessageBox(QStringLiteral("Utilisateurs"),
                       QStringLiteral("La liste des utilisateurs ne peut pas être lue :\n%1").arg(error),
                       MsgIcon::Error);
        return std::nullopt;
    }
    TUserList users;
    for (q->First(); !q->Eof(); q->Next()) {
        users.Names << Key(q->Str(QStringLiteral("username")));
        // Stored passwords are keyed too, so they compare equal to NormalizePassword's result.
        users.Passwords << Key(q->Str(QStringLiteral("password")));
        users.Priorities << Key(q->Str(QStringLiteral("priorite"), kAdmin));
    }
    // Read only when asked; ManageUsers passes nullptr because it compares no password.
    if (width)
        *width = DeclaredWidth(db, QStringLiteral("users"), QStringLiteral("password"));
    return users;
}

} // namespace

UserDialogs& AppUserDialogs() { return gDialogs ? *gDialogs : gCancelling; }
void SetUserDialogs(UserDialogs* dialogs) { gDialogs = dialogs; }
// Restores the previous windows; a previous cancelling fallback becomes nullptr so gDialogs
// returns to its uninstalled state.
ScopedUserDialogs::~ScopedUserDialogs() { SetUserDialogs(mPrevious == &gCancelling ? nullptr : mPrevious); }

QString NormalizePassword(const QString& typed, int width)
{
    // The cut comes before trimming, so leading spaces count: width 8 and " secret123" give "
    // secret1", then "SECRET1".
    return Key(width > 0 ? typed.left(width) : typed);
}

// ---------------------------------------------------------------------------------------------
// User-list editor

int TUserList::AdminCount() const { return int(Priorities.count(kAdmin)); }

int TUserList::IndexOf(const QString& name) const
{
    // Stored names are keyed again, so entries not already upper-cased still match.
    const QString key = Key(name);
    for (int i = 0; i < Count(); ++i)
        if (Key(Names[i]) == key)
            return i;
    return -1;
}

bool TUserList::PriorityLockedFor(int index) const
{
    const int admins = AdminCount();
    // value() gives an empty string for an index outside the list, so such an index is locked only
    // while there is no administrator.
    return admins == 0 || (admins == 1 && Priorities.value(index) == kAdmin);
}

namespace {
void TellNameTaken(const QString& name)
{
    ShowMessageBox(QStringLiteral("Information"),
                   QStringLiteral("L'utilisateur %1 existe déjà.").arg(name), MsgIcon::Information);
}
} // namespace

int TUserList::Add()
{
    // Decided before the window opens, so the window shows the priority as fixed.
    const bool locked = PriorityLockedForAdd();
    QString name;
    QString priority = kAdmin;
    if (!AppUserDialogs().UpdateUserDialog(name, priority, locked))
        return -1;
    name = Key(name);
    // A name made only of spaces adds nothing.
    if (name.isEmpty())
        return -1;
    if (IndexOf(name) >= 0) {
        TellNameTaken(name);
        return -1;
    }
    Names << name;
    // A new entry starts without password; a table holding only that user then logs it in without
    // asking.
    Passwords << QString();
    // A locked priority is forced to "A" whatever the window returned.
    Priorities << (locked ? kAdmin : Key(priority));
    return Count() - 1;
}

bool TUserList::Modify(int index)
{
    if (index < 0 || index >= Count())
        return false;
    const bool locked = PriorityLockedFor(index);
    QString name = Names[index];
    QString priority = locked ? kAdmin : Priorities[index];
    if (!AppUserDialogs().UpdateUserDialog(name, priority, locked))
        return false;
    name = Key(name);
    if (name.isEmpty())
        return false;
    const int other = IndexOf(name);
    // Finding the entry itself is allowed, so an entry can keep its name or change only its case.
    if (other >= 0 && other != index) {
        TellNameTaken(name);
        return false;
    }
    Names[index] = name;
    Priorities[index] = locked ? kAdmin : Key(priority);
    return true;
}

bool TUserList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return false;
    // When the administrator is the only entry the deletion goes on to the confirmation and can
    // leave the list empty.
    if (Priorities[index] == kAdmin && AdminCount() == 1 && Count() > 1) {
        ShowMessageBox(QStringLiteral("Information"),
                       QStringLiteral("Il y a un seul utilisateur de priorité \" A \", "
                                      "vous ne pouvez pas le supprimer."),
                       MsgIcon::Information);
        return false;
    }
    if (!AskOkCancel(QStringLiteral("Confirmation"),
                     QStringLiteral(" Voulez-vous  Confirmer la Suppression de l'Utilisateur %1  ? ")
                         .arg(Names[index]),
                     MsgAnswer::Cancel))
        return false;
    // All three lists lose the same index so they stay parallel.
    Names.removeAt(index);
    Passwords.removeAt(index);
    Priorities.removeAt(index);
    return true;
}

bool TUserList::ChangePassword(int index)
{
    if (index < 0 || index >= Count())
        return false;
    QString password = Passwords[index];
    // The window gets a width of 8 here, not the declared column width that ChangeUserPassword
    // reads.
    if (!AppUserDialogs().ChangePasswordDialog(Names[index], password, 8))
        return false;
    Passwords[index] = Key(password);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Login and rights

bool LoginUser(Database& db)
{
    // Cleared first, so a refused or failed login leaves no earlier operator in place.
    CurrentUserName.clear();
    CurrentPassword.clear();
    CurrentUserPriority = kAdmin;

    int width = 0;
    // The width is the declared size of the password column, used to cut typed passwords the same
    // way.
    const auto users = ReadUsers(db, QStringLiteral("select * from users order by username collate FRANCAIS"), &width);
    if (!users)
        return false;  // a table that cannot be read must not open the database to everyone
    if (users->Count() == 0)
        return true;  // a database without users is open to everyone with full rights

    int matched = -1;
    if (users->Count() == 1) {
        // A single user without password is matched with no window.
        if (users->Passwords[0].isEmpty()) {
            matched = 0;
        } else {
            // Up to three tries; a cancelled window ends them at once and the login fails.
            for (int attempt = 0; attempt < 3 && matched < 0; ++attempt) {
                QString typed;
                if (!AppUserDialogs().AskPasswordDialog(typed))
                    break;
                if (NormalizePassword(typed, width) == users->Passwords[0])
                    matched = 0;
            }
        }
    } else {
        matched = AppUserDialogs().CheckPasswordDialog(users->Names, users->Passwords, width);
        // An index beyond the list counts as refused, as any negative index does below.
        if (matched >= users->Count())
            matched = -1;
    }
    if (matched < 0)
        return false;

    CurrentUserName = users->Names[matched];
    CurrentPassword = users->Passwords[matched];
    CurrentUserPriority = users->Priorities[matched];
    // A table without administrator gives its users full rights.
    if (users->AdminCount() == 0)
        CurrentUserPriority = kAdmin;
    return true;
}

bool CheckPriority(const QString& allowed, bool showMessage)
{
    // The empty check is needed because contains("") is true for any allowed set.
    const bool ok = !CurrentUserPriority.isEmpty() && allowed.contains(CurrentUserPriority);
    if (!ok && showMessage)
        ShowMessageBox(QStringLiteral("User"),
                       QStringLiteral("   Priorité insuffisante \r\n   Accès refusé                      "),
                       MsgIcon::Warning);
    return ok;
}

bool ChangeUserPassword(Database& db)
{
    int width = 0;
    // No ordering is needed, the rows are only checked for emptiness.
    const auto users = ReadUsers(db, QStringLiteral("select * from users"), &width);
    if (!users)
        return false;
    // With no users there is no password to change, so the editor opens instead.
    if (users->Count() == 0)
        return ManageUsers(db);
    // Users were added after a connection made without any: nobody is logged in whose
    // password could change.
    if (Trimmed(CurrentUserName).isEmpty()) {
        ShowMessageBox(QStringLiteral("Mot de Passe"),
                       QStringLiteral("Aucun utilisateur n'est connecté : la base n'avait pas d'utilisateur à la "
                                      "connexion. Reconnectez-vous sous votre nom d'utilisateur pour changer son mot "
                                      "de passe."),
                       MsgIcon::Warning);
        return false;
    }

    QString password = CurrentPassword;
    // The current password goes in so the window can ask for it; the returned text is keyed again
    // below.
    if (!AppUserDialogs().ChangePasswordDialog(CurrentUserName, password, width))
        return false;
    password = Key(password);
    int changed = 0;
    try {
        changed = db.Execute(QStringLiteral("update users set password=") + SQLQuote(password)
                             + QStringLiteral(" where username=") + SQLQuote(CurrentUserName));
    } catch (const DbError& e) {
        ShowEngineFailure(QStringLiteral("Le mot de passe n'a pas pu être enregistré."), e.message(),
                          QStringLiteral("Mot de Passe"));
        return false;
    }
    // Execute reports the rows changed: 0 when no row has the logged-in name any more.
    if (changed != 1) {
        ShowMessageBox(QStringLiteral("Mot de Passe"),
                       QStringLiteral("Le mot de passe n'a pas été modifié : l'utilisateur « %1 » "
                                      "n'existe pas dans la base de données.")
                           .arg(CurrentUserName),
                       MsgIcon::Warning);
        return false;
    }
    // Keeps the global equal to the stored value.
    CurrentPassword = password;
    return true;
}

bool ManageUsers(Database& db)
{
    auto users = ReadUsers(db, QStringLiteral("select * from users order by username collate FRANCAIS"), nullptr);
    if (!users)
        return false;
    // A cancelled editor leaves the table untouched.
    if (!AppUserDialogs().UserListDialog(*users))
        return false;
    try {
        // The whole list replaces the table at once: a failed insert must not leave it empty,
        // since an empty table lets everyone in with full rights.
        Transaction transaction(db);
        // Rows are rewritten in list order, three values each in the table's column order: name,
        // password, priority.
        db.Execute(QStringLiteral("delete from users"));
        for (int i = 0; i < users->Count(); ++i)
            db.Execute(QStringLiteral(" insert into users values(") + SQLQuote(users->Names[i])
                       + QStringLiteral(",") + SQLQuote(users->Passwords.value(i))
                       + QStringLiteral(",") + SQLQuote(users->Priorities.value(i)) + QStringLiteral(")"));
        // A throw before this line skips Commit, so the delete and inserts are never committed.
        transaction.Commit();
    } catch (const DbError& e) {
        ShowEngineFailure(QStringLiteral("La liste des utilisateurs n'a pas pu être enregistrée."), e.message(),
                          QStringLiteral("Utilisateurs"));
        return false;
    }
    return true;
}
