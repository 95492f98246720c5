// The main window under the offscreen platform: it connects by itself to a new database made
// from the template, shows the connected state, guards its actions and disconnects on close.
#include "common/BVLib.h"
#include "core/UPayeType.h"
#include "workbench/UFVelmora.h"
#include "test_mainwin_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

namespace {

class MainWindowTest : public MainWinTest {
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        mLibrary = std::make_unique<TBVLibScope>(mExe.path());
        Profile->WriteString(ProfileKey::ENTETE_FR_3, "LYCEE EL MOKRANI - SETIF");
    }
    void TearDown() override
    {
        mWindow.reset();
        VelmoraWindows = {};
        mLibrary.reset();
        MainWinTest::TearDown();
    }
    /// Lets window messages run until `done` or two seconds.
    static bool WaitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(2000);
        while (!done() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    TFVelmora& StartWindow()
    {
        mWindow = std::make_unique<TFVelmora>(QStringList{});
        mWindow->resize(1024, 700);
        mWindow->show();
        mWindow->StartConnectTimer();
        EXPECT_TRUE(WaitFor([this] { return mWindow->Session().IsConnected(); }));
        return *mWindow;
    }

    std::unique_ptr<TBVLibScope> mLibrary;
    std::unique_ptr<TFVelmora> mWindow;
};

TEST_F(MainWindowTest, EachMenuOpensWithItsOwnAltLetter)
{
    mWindow = std::make_unique<TFVelmora>(QStringList{});
    QStringList titles;
    QSet<QChar> letters;
    for (QAction* menu : mWindow->menuBar()->actions()) {
        const QString title = menu->text();
        titles << title;
        const qsizetype amp = title.indexOf(QLatin1Char('&'));
        ASSERT_TRUE(amp >= 0 && amp + 1 < title.size()) << title.toStdString();
        EXPECT_FALSE(letters.contains(title[amp + 1].toLower())) << title.toStdString();
        letters.insert(title[amp + 1].toLower());
    }
    EXPECT_EQ(titles, (QStringList{"&Bases de Données", "&Mises à Jours", "&Divers", "&Options", "&?"}));
}

TEST_F(MainWindowTest, StartsConnectedToANewDatabaseFromTheTemplate)
{
    mWindow = std::make_unique<TFVelmora>(QStringList{});
    TFVelmora& w = *mWindow;
    w.resize(1024, 700);  // the smallest screen the workbench is laid out for
    w.show();
    EXPECT_EQ(w.windowTitle(), "Velmora version 1.20");
    EXPECT_FALSE(w.PanelBlue->isVisible());
    EXPECT_TRUE(w.Action_connect->isEnabled());
    EXPECT_FALSE(w.Action_disconnect->isEnabled());
    EXPECT_FALSE(w.Action_save_database->isEnabled());
    EXPECT_TRUE(w.Action_quitter->isEnabled());
    EXPECT_TRUE(w.Action_calc->isEnabled());

    w.StartConnectTimer();
    ASSERT_TRUE(WaitFor([&w] { return w.Session().IsConnected(); }));
    EXPECT_EQ(w.windowTitle(), "Velmora version 1.20 /Database=" + FirstDatabase());
    EXPECT_TRUE(w.PanelBlue->isVisible());
    EXPECT_TRUE(w.LabelInstitution->isVisible());
    EXPECT_EQ(w.LabelInstitution->text(), "LYCEE EL MOKRANI - SETIF");
    EXPECT_FALSE(w.Action_connect->isEnabled());
    for (QAction* a : {w.Action_disconnect, w.Action_save_database, w.Action_restore_database,
                       w.Action_update_password, w.Action_change_password})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // The windows of the other units are not registered here, nor is there a help document.
    for (QAction* a : {w.Action_personnel, w.Action_Config_grades, w.Action_default, w.Action_options,
                       w.Action_imprimer, w.Action_aide})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty());

    // Every tool-bar button shows whole, with nothing pushed into the overflow menu.
    for (QAction* a : w.ToolBar1->actions()) {
        QWidget* button = w.ToolBar1->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
        EXPECT_TRUE(w.ToolBar1->rect().contains(button->geometry())) << a->text().toStdString();
    }

    // No label is cut: each shown button leaves room on both sides of its longest line, in a
    // window of the smallest screen and in a narrower one (buttons that do not fit go to the
    // bar's overflow menu whole).
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(w.grab().save(QDir(folder).filePath(QStringLiteral("main_window.png"))));
    }
    for (const int width : {1024, 700}) {
        w.resize(width, 700);
        QApplication::processEvents();
        for (QAction* a : w.ToolBar1->actions()) {
            QWidget* button = w.ToolBar1->widgetForAction(a);
            if (!button->isVisible())
                continue;
            for (const QString& line : a->iconText().split(QLatin1Char('\n'))) {
                EXPECT_LE(button->fontMetrics().horizontalAdvance(line) + 12, button->width())
                    << width << " " << line.toStdString();
            }
        }
    }

    w.close();
    EXPECT_FALSE(w.Session().IsConnected());
    EXPECT_EQ(TBVProfile(mExe.filePath("Profile.txt")).ReadString(ProfileKey::DATABASENAME), FirstDatabase());
}

TEST_F(MainWindowTest, RegisteredWindowsOpenWithTheirRights)
{
    int positions = 0, grades = 0, presets = 0;
    VelmoraWindows.Positions = [&positions] { ++positions; };
    VelmoraWindows.GradeConfiguration = [&grades] { ++grades; };
    VelmoraWindows.Presets = [&presets] { return ++presets, true; };
    TFVelmora& w = StartWindow();
    EXPECT_TRUE(w.Action_personnel->isEnabled());
    EXPECT_TRUE(w.Action_Config_grades->isEnabled());
    EXPECT_FALSE(w.Action_options->isEnabled());

    w.Action_personnel->trigger();
    EXPECT_EQ(positions, 1);

    CurrentUserPriority = "C";
    w.Action_Config_grades->trigger();
    w.Action_default->trigger();
    EXPECT_EQ(grades, 0);
    EXPECT_EQ(presets, 0);
    EXPECT_EQ(mPrompts.prompter.entries.size(), 2u);

    CurrentUserPriority = "A";
    TPayeInf* before = PayeInf;
    w.Action_Config_grades->trigger();
    EXPECT_EQ(grades, 1);
    EXPECT_EQ(PayeInf, before);  // grades and definitions reloaded in place
    w.Action_default->trigger();
    EXPECT_EQ(presets, 1);
    EXPECT_NE(PayeInf, nullptr);
    EXPECT_TRUE(w.Session().IsConnected());

    w.Action_quitter->trigger();
    EXPECT_FALSE(w.Session().IsConnected());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, AClosedOrDisconnectedWindowConnectsAgainThroughTheDialog)
{
    TFVelmora& w = StartWindow();
    w.Action_disconnect->trigger();
    EXPECT_FALSE(w.Session().IsConnected());
    EXPECT_FALSE(w.PanelBlue->isVisible());
    EXPECT_EQ(w.windowTitle(), "Velmora version 1.20");

    // A second connection in the run asks for the file; the dialog is answered here.
    const QString chosen = CopyTemplate("Choisie.mdb");
    QStringList folders;
    w.Session().ChooseDatabaseFile = [&](const QString& folder) {
        folders << folder;
        return chosen;
    };
    w.Action_connect->trigger();
    EXPECT_EQ(folders, QStringList{DatabasesFolder()});
    EXPECT_EQ(w.windowTitle(), "Velmora version 1.20 /Database=" + chosen);
}

} // namespace
