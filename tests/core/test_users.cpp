// Login, rights, password change and the user-list editor over a copy of the template
// database, with scripted windows.
#include "core/UUsers.h"
#include "platform/db/Database.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

/// Windows answering from a script and counting how often they were shown.
struct ScriptedDialogs : UserDialogs {
    // Each AskPasswordDialog call takes the front answer; an empty script or a nullopt answers
    // Cancel and clears the rest, so nothing after a cancel is ever read.
    std::deque<std::optional<QString>> typed;  // AskPasswordDialog answers; nullopt = "Annuler"
    int asks = 0;
    // What CheckPasswordDialog returns: the chosen row's index, or -1 to refuse.
    int checkResult = -1;
    int checks = 0;
    // Width and names from the last CheckPasswordDialog call, checked after the login cases.
    int checkWidth = 0;
    QStringList checkNames;
    std::optional<QString> newPassword;  // ChangePasswordDialog answer; nullopt = "Annuler"
    QString changeUser, changeCurrent;
    int changes = 0;
    // Runs the user-list editor; with no callback the editor answers Cancel.
    std::function<bool(TUserList&)> list;
    int lists = 0;
    struct Update {
        bool ok;
        QString name, priority;
    };
    // Each UpdateUserDialog call takes one entry; ok false or an empty queue answers Cancel and
    // leaves name and priority untouched.
    std::deque<Update> updates;
    // Whether the last UpdateUserDialog was told the priority is locked.
    bool lastLocked = false;

    bool AskPasswordDialog(QString& password) override
    {
        ++asks;
        if (typed.empty() || !typed.front()) {
            typed.clear();
            return false;
        }
        password = *typed.front();
        typed.pop_front();
        return true;
    }
    int CheckPasswordDialog(const QStringList& names, const QStringList&, int width) override
    {
        ++checks;
        checkNames = names;
        checkWidth = width;
        return checkResult;
    }
    // Records the name and the password passed in before overwriting it, so tests see what the
    // caller offered as current.
    bool ChangePasswordDialog(const QString& userName, QString& password, int) override
    {
        ++changes;
        changeUser = userName;
        changeCurrent = password;
        if (!newPassword)
            return false;
        password = *newPassword;
        return true;
    }
    bool UserListDialog(TUserList& users) override
    {
        ++lists;
        return list && list(users);
    }
    bool UpdateUserDialog(QString& name, QString& priority, bool locked) override
    {
        lastLocked = locked;
        if (updates.empty())
            return false;
        const Update u = updates.front();
        updates.pop_front();
        if (!u.ok)
            return false;
        name = u.name;
        priority = u.priority;
        return true;
    }
};

// A nullopt priority is stored as NULL by Fill.
struct User {
    QString name;
    QString password;
    std::optional<QString> priority;
};

class UsersTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString file = CopyTemplateDatabase(mDir);
        ASSERT_FALSE(file.isEmpty());
        ASSERT_TRUE(mDb.Open(file));
        // Each test starts from an empty users table and fills its own rows.
        mDb.Execute("delete from users");
    }
    void Fill(const std::vector<User>& users)
    {
        for (const User& u : users)
            mDb.Execute("insert into users values(?,?,?)",
                        {u.name, u.password, u.priority ? QVariant(*u.priority) : QVariant()});
    }
    // Each row as name/password/priority, sorted by username.
    QStringList Stored()
    {
        QStringList out;
        auto q = mDb.OpenQuery("select * from users order by username");
        for (q->First(); !q->Eof(); q->Next())
            out << q->Str("username") + "/" + q->Str("password") + "/" + q->Str("priorite");
        return out;
    }
    QTemporaryDir mDir;
    Database mDb;
    ScriptedDialogs mDialogs;
    // Declared after mDialogs, so the dialogs exist when the scope is built and outlive it when
    // members are destroyed in reverse order.
    ScopedUserDialogs mScope{mDialogs};
    PrompterGuard mPrompts;
};

} // namespace

// With no stored user anyone gets in with an empty name; typed text is cut to 8 characters before
// trimming and compared case-insensitively, so ' secret12' fails and 'secret12 ' passes; three
// wrong answers end the login; with several users the chosen row is used, and the priority becomes
// A whenever no stored user holds A. Any failure leaves an empty name and priority A.
TEST_F(UsersTest, LoginRules)
{
    using Typed = std::deque<std::optional<QString>>;
    const std::vector<User> one{{"ali", "secret12", QString("A")}};
    const std::vector<User> several{{"ali", "x", QString("A")}, {"zohra", "", QString("C")}};
    const std::vector<User> noAdmin{{"ali", "x", QString("B")}, {"zohra", "y", QString("D")}};
    struct Case {
        const char* what;
        std::vector<User> users;
        Typed typed;
        int checkResult;
        bool result;
        QString name, priority;
        int asks, checks;
    };
    const Case cases[] = {
        {"no user: open to all", {}, {}, -1, true, "", "A", 0, 0},
        {"one user without password", {{" Ali ", "", QString("C")}}, {}, -1, true, "ALI", "A", 0, 0},
        {"case, blanks and width ignored", one, Typed{QString("Secret12xyz  ")}, -1, true, "ALI", "A", 1, 0},
        {"cut before trimming", one, Typed{QString(" secret12"), QString("secret12 ")}, -1, true, "ALI", "A", 2, 0},
        {"three wrong passwords", one, Typed{QString("a"), QString("b"), QString("c"), QString("secret12")}, -1,
         false, "", "A", 3, 0},
        {"cancel ends at once", one, Typed{std::nullopt, QString("secret12")}, -1, false, "", "A", 1, 0},
        {"several: the chosen row", several, {}, 1, true, "ZOHRA", "C", 0, 1},
        {"several: refused", several, {}, -1, false, "", "A", 0, 1},
        {"no administrator: full rights", noAdmin, {}, 1, true, "ZOHRA", "A", 0, 1},
        {"unreadable priority counts as A", {{"ali", "", std::nullopt}, {"b", "", QString("B")}}, {}, 0, true,
         "ALI", "A", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mDb.Execute("delete from users");
        Fill(c.users);
        mDialogs.typed = c.typed;
        mDialogs.checkResult = c.checkResult;
        mDialogs.asks = mDialogs.checks = 0;
        // Preset to other values so each case proves LoginUser sets both globals, also on failure.
        CurrentUserName = "AVANT";
        CurrentUserPriority = "D";
        EXPECT_EQ(LoginUser(mDb), c.result);
        EXPECT_EQ(CurrentUserName, c.name);
        EXPECT_EQ(CurrentUserPriority, c.priority);
        EXPECT_EQ(mDialogs.asks, c.asks);
        EXPECT_EQ(mDialogs.checks, c.checks);
    }
    // These come from the last case; the stored names are shown uppercased.
    EXPECT_EQ(mDialogs.checkNames, (QStringList{"ALI", "B"}));
    EXPECT_EQ(mDialogs.checkWidth, 8);
    // No case, refused ones included, shows a message.
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

// With the users table dropped, login, password change and the editor each refuse and show one
// message, and no change or list window opens.
TEST_F(UsersTest, UnreadableUsersRefuseEverything)
{
    mDb.Execute("drop table users");
    EXPECT_FALSE(LoginUser(mDb));
    EXPECT_FALSE(ChangeUserPassword(mDb));
    EXPECT_FALSE(ManageUsers(mDb));
    EXPECT_EQ(mDialogs.changes + mDialogs.lists, 0);  // no editor opened on an empty list
    ASSERT_EQ(mPrompts.prompter.entries.size(), 3u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith("La liste des utilisateurs ne peut pas être lue"));
}

// CheckPriority passes only when the current priority is one of the allowed letters; an empty
// priority or empty allowed set refuses, and a refusal shows the warning only when show is true.
TEST(CheckPriority, AllowedLettersAndMessage)
{
    struct Case {
        QString priority, allowed;
        bool show, result;
    };
    const Case cases[] = {
        {"A", "AB", true, true}, {"B", "AB", false, true}, {"C", "AB", false, false},
        {"C", "AB", true, false}, {"", "AB", true, false}, {"A", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.priority + " in " + c.allowed).toStdString());
        // A guard per case, so each case counts only its own messages.
        PrompterGuard g;
        CurrentUserPriority = c.priority;
        EXPECT_EQ(CheckPriority(c.allowed, c.show), c.result);
        ASSERT_EQ(g.prompter.entries.size(), (!c.result && c.show) ? 1u : 0u);
        if (!g.prompter.entries.empty()) {
            EXPECT_EQ(g.prompter.entries[0].title, "User");
            EXPECT_EQ(g.prompter.entries[0].icon, MsgIcon::Warning);
            EXPECT_EQ(g.prompter.entries[0].text, "   Priorité insuffisante \r\n   Accès refusé                      ");
        }
    }
    // CurrentUserPriority is global, so it is set back to A for later tests.
    CurrentUserPriority = "A";
}

// The dialog gets the logged-in name and current password; the answer is trimmed and uppercased, '
// neuf ' becoming 'NEUF', and written to both the stored row and CurrentPassword, other rows
// untouched.
TEST_F(UsersTest, ChangeUserPasswordNeedsTheStoredRow)
{
    Fill({{"ALI", "OLD", QString("A")}, {"ZOHRA", "", QString("B")}});
    CurrentUserName = "ALI";
    CurrentPassword = "OLD";
    mDialogs.newPassword = " neuf ";
    EXPECT_TRUE(ChangeUserPassword(mDb));
    EXPECT_EQ(mDialogs.changeUser, "ALI");
    EXPECT_EQ(mDialogs.changeCurrent, "OLD");
    EXPECT_EQ(CurrentPassword, "NEUF");
    EXPECT_EQ(Stored(), (QStringList{"ALI/NEUF/A", "ZOHRA//B"}));

    // The operator's row is gone: nothing changed, so neither is the current password.
    mDb.Execute("delete from users where username='ALI'");
    mDialogs.newPassword = "autre";
    EXPECT_FALSE(ChangeUserPassword(mDb));
    EXPECT_EQ(CurrentPassword, "NEUF");
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("n'a pas été modifié"));

    // Cancelled: nothing happens; without users the user-list editor opens instead.
    mDialogs.newPassword.reset();
    EXPECT_FALSE(ChangeUserPassword(mDb));

    // Connected while the table was empty, users added since: nobody is logged in, which is
    // said before any password is asked.
    CurrentUserName.clear();
    CurrentPassword.clear();
    mPrompts.prompter.entries.clear();
    // Snapshot showing that the change dialog is not opened.
    const int changes = mDialogs.changes;
    mDialogs.newPassword = "autre";
    EXPECT_FALSE(ChangeUserPassword(mDb));
    EXPECT_EQ(mDialogs.changes, changes);
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith("Aucun utilisateur n'est connecté"))
        << mPrompts.prompter.entries[0].text.toStdString();
    EXPECT_EQ(Stored(), (QStringList{"ZOHRA//B"}));
    mDialogs.newPassword.reset();
    mDb.Execute("delete from users");
    // With an empty table the editor opens on an empty list, and its acceptance makes
    // ChangeUserPassword return true.
    mDialogs.list = [](TUserList& u) { return u.Count() == 0; };
    EXPECT_TRUE(ChangeUserPassword(mDb));
    EXPECT_EQ(mDialogs.lists, 1);
}

// TUserList is checked in memory, with no database involved.
TEST_F(UsersTest, UserListRules)
{
    TUserList list;
    list.Names = {"ALI", "ZOHRA"};
    list.Passwords = {"X", ""};
    list.Priorities = {"A", "B"};

    // The last administrator keeps "A" and cannot be deleted while others remain.
    EXPECT_TRUE(list.PriorityLockedFor(0));
    EXPECT_FALSE(list.PriorityLockedFor(1));
    EXPECT_FALSE(list.Delete(0));
    EXPECT_EQ(mPrompts.prompter.entries.back().text,
              "Il y a un seul utilisateur de priorité \" A \", vous ne pouvez pas le supprimer.");
    // The dialog is told the priority is locked, and the D it answers is ignored.
    mDialogs.updates = {{true, "ALI", "D"}};
    EXPECT_TRUE(list.Modify(0));
    EXPECT_TRUE(mDialogs.lastLocked);
    EXPECT_EQ(list.Priorities[0], "A");

    // A rename onto another entry's name is dropped; a name already listed is not added.
    mDialogs.updates = {{true, " ali ", "B"}, {true, "Ali", "C"}, {true, "karim", "C"}};
    // ' ali ' is trimmed and uppercased to ALI, another entry's name, so Modify refuses; Add
    // refuses 'Ali' the same way with -1, then adds 'karim' at index 2 as KARIM with an empty
    // password.
    EXPECT_FALSE(list.Modify(1));
    EXPECT_EQ(list.Names[1], "ZOHRA");
    EXPECT_EQ(list.Add(), -1);
    EXPECT_EQ(list.Add(), 2);
    EXPECT_EQ(list.Names, (QStringList{"ALI", "ZOHRA", "KARIM"}));
    EXPECT_EQ(list.Passwords[2], "");
    EXPECT_EQ(list.Priorities[2], "C");

    // Deleting asks OK/Cancel with Cancel preselected.
    EXPECT_FALSE(list.Delete(1));
    EXPECT_EQ(mPrompts.prompter.entries.back().buttons, MsgButtons::OkCancel);
    EXPECT_EQ(mPrompts.prompter.entries.back().text,
              " Voulez-vous  Confirmer la Suppression de l'Utilisateur ZOHRA  ? ");
    // After an OK answer, ZOHRA and then KARIM, each at index 1, are removed.
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    EXPECT_TRUE(list.Delete(1));
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    EXPECT_TRUE(list.Delete(1));
    // The last remaining user, an administrator, may go.
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.Count(), 0);

    // Without administrator every new entry becomes one.
    mDialogs.updates = {{true, "omar", "D"}};
    // On an empty list the new entry gets index 0 and is forced to A.
    EXPECT_EQ(list.Add(), 0);
    EXPECT_TRUE(mDialogs.lastLocked);
    EXPECT_EQ(list.Priorities[0], "A");

    mDialogs.newPassword = "pw";
    // The new password is uppercased: 'pw' is kept as 'PW'.
    EXPECT_TRUE(list.ChangePassword(0));
    EXPECT_EQ(list.Passwords[0], "PW");
}

// ManageUsers hands the stored users to the editor and, on acceptance, writes the whole list,
// O'HARA with its quote included; if any insert fails, here through a trigger refusing BAD, it
// returns false, shows one message and leaves the table as before; a cancel writes nothing even
// though the callback emptied its names.
TEST_F(UsersTest, ManageUsersSavesAllOrNothing)
{
    Fill({{"ALI", "X", QString("A")}, {"ZOHRA", "", QString("B")}});
    mDialogs.list = [](TUserList& u) {
        u.Names << "O'HARA";
        u.Passwords << "";
        u.Priorities << "C";
        return true;
    };
    EXPECT_TRUE(ManageUsers(mDb));
    EXPECT_EQ(Stored(), (QStringList{"ALI/X/A", "O'HARA//C", "ZOHRA//B"}));

    // One failing insert: the table stays as it was.
    mDb.Execute("create trigger refuse before insert on users when new.username='BAD' "
                "begin select raise(abort, 'refusé'); end");
    mDialogs.list = [](TUserList& u) {
        u.Names << "BAD";
        u.Passwords << "";
        u.Priorities << "B";
        return true;
    };
    EXPECT_FALSE(ManageUsers(mDb));
    EXPECT_EQ(Stored(), (QStringList{"ALI/X/A", "O'HARA//C", "ZOHRA//B"}));
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("n'a pas pu être enregistrée"));

    // Cancelled: nothing written.
    mDialogs.list = [](TUserList& u) {
        u.Names.clear();
        return false;
    };
    EXPECT_FALSE(ManageUsers(mDb));
    EXPECT_EQ(Stored().size(), 3);
}
