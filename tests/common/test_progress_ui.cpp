// Progress window and shared window helpers, driven directly under the offscreen platform.
#include "common/Progress.h"
#include "common/ui/BVLibUi.h"
#include "common/ui/UFProgression.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// Ties the progress window to the test's lifetime: the constructor makes it the progress sink, and
// the destructor closes any window left open and detaches the sink, so the next test starts
// without one.
struct WindowProgress {
    WindowProgress() { InstallProgressWindow(); }
    ~WindowProgress()
    {
        ProgressClose();
        SetProgressSink(nullptr);
    }
};

// Posts, rather than sends, a left press and release at the widget's centre, so the click waits in
// the event queue until something processes events; the release carries no held buttons, as after
// a real release.
void PostClick(QWidget* w)
{
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    const QPointF g = w->mapToGlobal(p);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}
} // namespace

TEST(ProgressWindow, PercentStepsAndEmptyMaximum)
{
    WindowProgress scope;
    ProgressCreate();
    ASSERT_NE(FProgression, nullptr);
    EXPECT_FALSE(FProgression->isVisible());
    EXPECT_EQ(FProgression->windowTitle(), "Patientez");

    ProgressStart(3, "Ouverture de la base de données… s.v.p patientez");
    EXPECT_TRUE(FProgression->isVisible());
    EXPECT_EQ(FProgression->L2->text(), "Ouverture de la base de données… s.v.p patientez");
    EXPECT_EQ(FProgression->L3->text(), "0");
    QStringList shown;
    // Steps of 1 against a maximum of 3 give 1*100/3 = 33, 2*100/3 = 66 and 3*100/3 = 100: the
    // percentage truncates, so the second step shows 66, not 67.
    for (int i = 0; i < 3; ++i) {
        ProgressStep(1);
        shown << FProgression->L3->text();
    }
    EXPECT_EQ(shown, (QStringList{"33", "66", "100"}));
    EXPECT_EQ(FProgression->ProgressBar1->value(), 3);

    // A new task on the same window starts again from zero; no maximum shows "0".
    ProgressStart(0, "Suite");
    // With a maximum of 0 the percentage stays 0 even after a step, as ProgressPercent returns 0
    // for any count over 0.
    EXPECT_EQ(FProgression->L3->text(), "0");
    ProgressStep(1);
    EXPECT_EQ(FProgression->L3->text(), "0");
    EXPECT_EQ(FProgression->ProgressBar1->maximum(), 1);  // not a busy indicator

    ProgressClose();
    EXPECT_EQ(FProgression, nullptr);
    ProgressStep(1);  // after closing: nothing to do, no crash
}

TEST(ProgressWindow, OperatorCannotCloseItNorUseOtherWindows)
{
    QPushButton other("Connecter");
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    other.show();

    WindowProgress scope;
    ProgressCreate();
    ProgressStart(2, "Travail");
    PostClick(&other);
    ProgressStep(1);  // lets messages through: the click must not start a second operation
    // The click was posted while the progress window was up; the event processing inside
    // ProgressStep must not let it reach the other window.
    EXPECT_EQ(clicks, 0);

    FProgression->close();  // the operator's close is refused
    QCoreApplication::processEvents();
    EXPECT_TRUE(FProgression->isVisible());
    ProgressClose();

    PostClick(&other);
    QCoreApplication::processEvents();
    // Exactly one click: the first, posted while the progress window was open, was dropped rather
    // than kept queued until it closed.
    EXPECT_EQ(clicks, 1);
}

// ProgressPercent gives done*100/maximum truncated, and 0 for a maximum of 0; 30000000*100 =
// 3000000000 is beyond the 2147483647 of a 32-bit int, so reaching 100 needs a wider product.
TEST(ProgressPercent, IntegerDivision)
{
    EXPECT_EQ(ProgressPercent(1, 3), 33);
    EXPECT_EQ(ProgressPercent(2, 3), 66);
    EXPECT_EQ(ProgressPercent(5, 0), 0);
    EXPECT_EQ(ProgressPercent(30000000, 30000000), 100);  // no overflow
}

TEST(EditNavKeyDown, MovesOverFocusableControls)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit e1, e2, e3, e4;
    QPushButton ok("OK");
    for (QWidget* w : {static_cast<QWidget*>(&e1), static_cast<QWidget*>(&e2), static_cast<QWidget*>(&e3),
                       static_cast<QWidget*>(&e4), static_cast<QWidget*>(&ok)})
        layout->addWidget(w);
    window.show();
    e2.setEnabled(false);
    const QList<QWidget*> controls{&e1, &e2, &e3, &e4, &ok};
    QLineEdit stranger;

    struct Case {
        QWidget* sender;
        int key;
        bool handled;
        QWidget* focused;  // expected focus afterwards (nullptr: unchanged)
    };
    // Return, Enter and Down move forward to the next enabled control, wrapping from the last to
    // the first; Up moves back without wrapping; other keys such as Left are not handled.
    const Case cases[] = {
        {&e1, Qt::Key_Return, true, &e3},  // skips the disabled E2
        {&e3, Qt::Key_Up, true, &e1},
        {&ok, Qt::Key_Enter, true, &e1},  // wraps round to the first enabled control
        {&e4, Qt::Key_Down, true, &ok},
        {&e1, Qt::Key_Up, false, nullptr},  // Up stops at the first control
        {&e3, Qt::Key_Left, false, nullptr},
        {&stranger, Qt::Key_Return, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        e1.setFocus();
        QWidget* before = window.focusWidget();
        EXPECT_EQ(EditNavKeyDown(c.sender, c.key, controls), c.handled);
        EXPECT_EQ(window.focusWidget(), c.focused ? c.focused : before);
    }

    // Coming back round to the sender without a focusable control ends unhandled; a control
    // inside a hidden parent cannot take the focus.
    QWidget box(&window);
    QLineEdit inner(&box);
    layout->addWidget(&box);
    box.hide();
    // With E2 already disabled, the sender E1 is now the only enabled control outside the hidden
    // box.
    e3.setEnabled(false);
    e4.setEnabled(false);
    ok.setEnabled(false);
    EXPECT_FALSE(EditNavKeyDown(&e1, Qt::Key_Return, {&e1, &e2, &e3, &e4, &ok, &inner}));
}

TEST(StackControls, PlacesAndShowsInOrder)
{
    QWidget window;
    QLineEdit a(&window), b(&window), c(&window);
    a.setGeometry(7, 0, 100, 20);
    b.setGeometry(7, 0, 100, 30);
    c.setGeometry(7, 0, 100, 25);
    window.show();
    // From top 10 with a gap of 4: a at 10, b at 10 + 20 + 4 = 34, c at 34 + 30 + 4 = 68; the x of
    // 7 is kept, and true gives the focus to the first control.
    StackControls(10, 4, {&a, &b, &c}, true);
    EXPECT_EQ(a.pos(), QPoint(7, 10));
    EXPECT_EQ(b.y(), 34);
    EXPECT_EQ(c.y(), 68);
    EXPECT_EQ(window.focusWidget(), &a);
    // With false the controls are hidden, yet each still takes its height: c goes to 0 + 30 + 0 =
    // 30, under the hidden b.
    StackControls(0, 0, {&b, &c}, false);
    EXPECT_TRUE(b.isHidden());
    EXPECT_EQ(c.y(), 30);
}

TEST(FitGridColumns, WidensOnlyTheChosenColumnsUpToTheClientWidth)
{
    QStandardItemModel model(2, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.horizontalHeader()->setStretchLastSection(false);
    grid.verticalHeader()->hide();
    grid.resize(400, 200);
    grid.show();
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, 50);
    // FitGridColumns leaves a 12-pixel margin: the columns together are made to fill the viewport
    // width less 12.
    const int target = grid.viewport()->width() - 12;
    auto widths = [&] { return QList<int>{grid.columnWidth(0), grid.columnWidth(1), grid.columnWidth(2)}; };

    FitGridColumns(&grid, {1});
    const int missing = target - 150;
    // The shortfall goes to the columns not excluded, 0 and 2, split evenly with the odd pixel to
    // the first: a shortfall of 221 makes column 0 50 + 111 = 161 and column 2 50 + 110 = 160.
    EXPECT_EQ(widths(), (QList<int>{50 + (missing + 1) / 2, 50, 50 + missing / 2}));

    // Every column excluded, or columns already wider than the grid: nothing changes.
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, 50);
    FitGridColumns(&grid, {0, 1, 2});
    EXPECT_EQ(widths(), (QList<int>{50, 50, 50}));
    grid.setColumnWidth(0, 500);
    // Nothing is excluded, but the 600 pixels already pass the client width: columns are only
    // widened, never narrowed.
    FitGridColumns(&grid);
    EXPECT_EQ(widths(), (QList<int>{500, 50, 50}));

    // With the row indicator the margin is 34 pixels of the client area.
    grid.verticalHeader()->show();
    grid.setColumnWidth(0, 50);
    QCoreApplication::processEvents();
    FitGridColumns(&grid);
    EXPECT_EQ(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2),
              grid.viewport()->width() + grid.verticalHeader()->width() - 34);
}

TEST(WindowHelpers, ConfirmSaveAsksYesNo)
{
    PrompterGuard g;
    g.prompter.Answer(MsgAnswer::No);
    EXPECT_FALSE(ConfirmSave());
    g.prompter.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(ConfirmSave());
    ASSERT_EQ(g.prompter.entries.size(), 2u);
    EXPECT_EQ(g.prompter.entries[0].title, "Enregistrer");
    EXPECT_EQ(g.prompter.entries[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(g.prompter.entries[0].icon, MsgIcon::Question);
    EXPECT_EQ(g.prompter.entries[0].text,
              " Voulez-vous confirmer l'enregistrement des modifications    ?     ");
}

TEST(WindowHelpers, CalculatorIsTheFirstOneFound)
{
    QTemporaryDir dir;
    const QString mark = dir.filePath("started");
    // Two scripts on the PATH, each writing its own name into the mark file; the name found there
    // shows which program ShowCalculator started.
    for (const char* name : {"xcalc", "galculator"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho %1 > '%2'\n").arg(name, mark).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    PrompterGuard g;
    qputenv("PATH", dir.path().toLocal8Bit());
    const bool started = ShowCalculator();
    qputenv("PATH", oldPath);
    EXPECT_TRUE(started);
    // Polls up to 100 times 20 ms, two seconds in all, for the mark file, as the script may still
    // be running after ShowCalculator returns.
    for (int i = 0; i < 100 && !QFile::exists(mark); ++i)
        QThread::msleep(20);
    QFile f(mark);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), "galculator");

    // The temporary directory is removed at the end of this statement, so the PATH names no
    // existing directory and no calculator is found; only this failed call records a message.
    qputenv("PATH", QTemporaryDir().path().toLocal8Bit());
    EXPECT_FALSE(ShowCalculator());
    qputenv("PATH", oldPath);
    EXPECT_EQ(g.prompter.entries.size(), 1u);
}
