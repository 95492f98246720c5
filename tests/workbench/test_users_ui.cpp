// Login, password and user windows driven directly under the offscreen platform.
#include "common/BVLib.h"
#include "common/ui/BVLibUi.h"
#include "workbench/UFUsers.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Only a key press is sent, and sendEvent delivers it synchronously, so its effect is visible on
// the next line.
void PressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}
} // namespace

TEST(CheckPasswordWindow, ThreeTriesPerNameAndTheMatchedRow)
{
    const QStringList names{"ALI", "MERIEM"};
    const QStringList passwords{"SECRET12", ""};
    {
        // The requested start name "meriem" selects "MERIEM", so the match ignores case.
        TFCHECKPWD form(names, passwords, 8, "meriem");
        EXPECT_EQ(form.ComboUser->currentText(), "MERIEM");
        form.ComboUser->setCurrentIndex(0);
        form.EditPassword->setText(" secret12xyz");  // cut to 8 before trimming: " SECRET1"
        form.BtnOk->click();
        // A wrong password shows the error label and clears the field for the next try.
        EXPECT_TRUE(form.LabelError->isVisibleTo(&form));
        EXPECT_TRUE(form.EditPassword->text().isEmpty());
        form.EditPassword->setText("wrong");
        form.BtnOk->click();
        // Two failed tries are counted for ALI.
        EXPECT_EQ(form.Tries(), 2);
        form.ComboUser->setCurrentIndex(1);  // another name: three new tries
        EXPECT_EQ(form.Tries(), 0);
        form.ComboUser->setCurrentIndex(0);
        // Cut to 8 this is "secret12". Upper-cased, it matches "SECRET12", so the dialog accepts.
        form.EditPassword->setText("secret12 ");
        form.BtnOk->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // Result() is the row of the matched name, here 0 for ALI.
        EXPECT_EQ(form.Result(), 0);
    }
    {
        TFCHECKPWD form(names, passwords, 8, "PARTI");  // no longer listed: no name chosen
        EXPECT_EQ(form.ComboUser->currentIndex(), -1);
        // With no name chosen, three clicks use up the tries. The dialog rejects and Result() is
        // -1.
        for (int i = 0; i < 3; ++i)
            form.BtnOk->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(form.Result(), -1);
    }
}

TEST(ChangePasswordWindow, CurrentThenConfirmedNewPassword)
{
    TFChangePassword form("ALI", "OLD", 8);
    EXPECT_EQ(form.windowTitle(), "Mot de Passe ( ALI )");
    EXPECT_TRUE(form.EditCurrent->isEnabled());
    EXPECT_FALSE(form.EditNew->isEnabled());
    form.EditCurrent->setText("bad");
    PressKey(form.EditCurrent, Qt::Key_Return);
    EXPECT_FALSE(form.EditNew->isEnabled());
    // " old " is trimmed and upper-cased to "OLD", matching the current password. Only then is the
    // new-password field unlocked.
    form.EditCurrent->setText(" old ");
    PressKey(form.EditCurrent, Qt::Key_Return);
    EXPECT_TRUE(form.EditNew->isEnabled());
    EXPECT_FALSE(form.EditCurrent->isEnabled());

    form.EditNew->setText("neuf");
    form.EditConfirm->setText("autre");
    // A confirmation that differs keeps OK disabled and clears the new password.
    PressKey(form.EditConfirm, Qt::Key_Return);
    EXPECT_FALSE(form.BtnOk->isEnabled());
    EXPECT_TRUE(form.EditNew->text().isEmpty());
    form.EditNew->setText("neuf");
    // "NEUF " matches "neuf" after trimming and upper-casing, and NewPassword() gives the
    // upper-case form.
    form.EditConfirm->setText("NEUF ");
    PressKey(form.EditConfirm, Qt::Key_Return);
    EXPECT_TRUE(form.BtnOk->isEnabled());
    EXPECT_EQ(form.NewPassword(), "NEUF");

    // Without a current password only the new one and its confirmation are asked; an empty
    // new password cannot be confirmed.
    TFChangePassword fresh("", "", 8);
    EXPECT_EQ(fresh.windowTitle(), "Mot de Passe");
    EXPECT_FALSE(fresh.EditCurrent->isEnabled());
    EXPECT_TRUE(fresh.EditConfirm->isEnabled());
    // Return on an empty new password confirms nothing, so OK stays disabled.
    PressKey(fresh.EditConfirm, Qt::Key_Return);
    EXPECT_FALSE(fresh.BtnOk->isEnabled());
    EXPECT_EQ(fresh.EditNew->maxLength(), 8);
}

TEST(UpdateUserWindow, LockedPriorityAndNameRequired)
{
    // When locked, the priority shows "A" whatever is passed, here "C". OK stays disabled until a
    // name is typed.
    TFUpdateUser form("", "C", true);
    EXPECT_FALSE(form.BtnOk->isEnabled());
    EXPECT_FALSE(form.ComboPriority->isEnabled());
    EXPECT_EQ(form.Priority(), "A");
    // The name is trimmed and upper-cased, so " karim " becomes "KARIM".
    form.EditName->setText(" karim ");
    EXPECT_TRUE(form.BtnOk->isEnabled());
    EXPECT_EQ(form.Name(), "KARIM");
    // Unlocked, the given priority is kept but upper-cased, so "c" reads "C".
    TFUpdateUser free("ALI", "c", false);
    EXPECT_EQ(free.Priority(), "C");
}

TEST(UserListWindow, ShowsTheListAndCallsTheRules)
{
    QStringList names{"ALI"}, passwords{""}, priorities{"A"};
    int modified = -1;
    UserListActions actions;
    // Each action edits the lists and returns the row to select afterwards. A return of -1, as
    // remove gives, leaves no row selected.
    actions.add = [&] {
        names << "ZOHRA";
        passwords << "X";
        priorities << "B";
        return 1;
    };
    actions.modify = [&](int row) {
        modified = row;
        return row;
    };
    actions.remove = [&](int row) {
        names.removeAt(row);
        passwords.removeAt(row);
        priorities.removeAt(row);
        return -1;
    };
    TFUserList form(names, passwords, priorities, actions);
    // Column 2 shows "~" for ALI's empty password and "Oui" for one that is set.
    EXPECT_EQ(form.Grid->item(0, 2)->text(), "~");
    form.BtnAdd->click();
    ASSERT_EQ(form.Grid->rowCount(), 2);
    EXPECT_EQ(form.SelectedRow(), 1);
    EXPECT_EQ(form.Grid->item(1, 2)->text(), "Oui");
    EXPECT_EQ(form.Grid->item(1, 1)->text(), "B");
    form.BtnModify->click();
    EXPECT_EQ(modified, 1);
    // This deletes the selected row 1 (ZOHRA). Remove then returns -1, so row 0 has to be selected
    // by hand before the second delete.
    form.BtnDelete->click();
    form.Grid->selectRow(0);
    form.BtnDelete->click();
    EXPECT_EQ(form.Grid->rowCount(), 0);
    // With no rows left, every button that needs a selected user is disabled.
    EXPECT_FALSE(form.BtnModify->isEnabled());
    EXPECT_FALSE(form.BtnDelete->isEnabled());
    EXPECT_FALSE(form.BtnPassword->isEnabled());

    PrompterGuard g;
    // The guard's prompter answers the confirmation asked on accept. No leaves the dialog open,
    // and Yes accepts it.
    g.prompter.Answer(MsgAnswer::No);
    form.BtnAccept->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    g.prompter.Answer(MsgAnswer::Yes);
    form.BtnAccept->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(UsersWindows, LastUserNameAndReportHeader)
{
    QTemporaryDir dir;
    TBVProfile profile(dir.filePath("Profile.txt"));
    TBVProfile* saved = Profile;
    // The global profile is pointed at a temporary file and restored at the end.
    Profile = &profile;
    profile.WriteString("LAST_USERNAME", "zohra");
    profile.WriteString("ENTETE_FR_1", "REPUBLIQUE");
    profile.WriteString("ENTETE_FR_3", "DIRECTION");
    profile.WriteString("ENTETE_AR_2", "وزارة التربية");

    // The several-users window starts on the last name and keeps the one that logs in.
    QString shown;
    // CheckPasswordDialog blocks in its modal loop, so the zero-delay timer runs inside that loop,
    // where the form is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFCHECKPWD*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = form->ComboUser->currentText();
        form->ComboUser->setCurrentIndex(0);
        // "x" upper-cases to ALI's "X", so the call returns row 0 and ALI becomes the stored last
        // name.
        form->EditPassword->setText("x");
        form->BtnOk->click();
    });
    EXPECT_EQ(CheckPasswordDialog({"ALI", "ZOHRA"}, {"X", ""}, 8), 0);
    // The stored "zohra" selected "ZOHRA" case-insensitively.
    EXPECT_EQ(shown, "ZOHRA");
    EXPECT_EQ(profile.ReadString("LAST_USERNAME"), "ALI");

    QLabel l1("a"), l3("c");
    SetReportHeaderCaptions(&l1, static_cast<QLabel*>(nullptr), &l3, "FR");
    EXPECT_EQ(l1.text(), "REPUBLIQUE");
    EXPECT_EQ(l3.text(), "DIRECTION");
    EXPECT_EQ(ReportHeaderLines("AR"), (QStringList{"", "وزارة التربية", ""}));
    Profile = saved;
}
