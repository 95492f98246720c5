#pragma once
// Puts the login, password and user-list windows behind the user rules of the core.
// For the program only (it links both the core and the windows): call
// InstallUserDialogs() once at start-up, after the QApplication exists.
#include "workbench/UFUsers.h"
#include "core/UUsers.h"

class WidgetUserDialogs : public UserDialogs {
public:
    bool AskPasswordDialog(QString& password) override { return ::AskPasswordDialog(password); }
    int CheckPasswordDialog(const QStringList& names, const QStringList& passwords, int width) override
    {
        return ::CheckPasswordDialog(names, passwords, width);
    }
    bool ChangePasswordDialog(const QString& userName, QString& password, int width) override
    {
        return ::ChangePasswordDialog(userName, password, width);
    }
    bool UpdateUserDialog(QString& name, QString& priority, bool priorityLocked) override
    {
        return ::UpdateUserDialog(name, priority, priorityLocked);
    }
    bool UserListDialog(TUserList& users) override
    {
        UserListActions actions;
        actions.add = [&users] { return users.Add(); };
        actions.modify = [&users](int row) { return users.Modify(row) ? row : -1; };
        actions.remove = [&users](int row) { return users.Delete(row) ? qMin(row, users.Count() - 1) : -1; };
        actions.password = [&users](int row) { return users.ChangePassword(row) ? row : -1; };
        return ::UserListDialog(users.Names, users.Passwords, users.Priorities, actions);
    }
};

inline void InstallUserDialogs()
{
    static WidgetUserDialogs dialogs;
    SetUserDialogs(&dialogs);
}
