#pragma once
#include "common/Progress.h"
#include "common/Prompter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>

class QWidget;

/// Records every message and question; answers questions from a queue (else the default).
class RecordingPrompter : public Prompter {
public:
    struct Entry {
        MsgIcon icon;
        QString title;
        QString text;
        MsgButtons buttons;
    };
    MsgAnswer Ask(MsgIcon icon, const QString& title, const QString& text, MsgButtons buttons,
                  MsgAnswer defaultAnswer) override;
    /// Queues the answer to the next question.
    void Answer(MsgAnswer a) { mAnswers.push_back(a); }
    QStringList Texts() const;
    std::vector<Entry> entries;

private:
    std::deque<MsgAnswer> mAnswers;
};

/// Installs a RecordingPrompter for one test.
class PrompterGuard {
public:
    PrompterGuard() : mScope(prompter) {}
    RecordingPrompter prompter;
private:
    ScopedPrompter mScope;
};

/// Records what a long operation shows of its progress, one line per call ("create",
/// "start <max> <caption>", "step <delta>", "close").
struct RecordingProgress : ProgressSink {
    QStringList events;
    void Create() override { events << QStringLiteral("create"); }
    void Start(int max, const QString& caption) override
    {
        events << QStringLiteral("start %1 %2").arg(max).arg(caption);
    }
    void Step(int delta) override { events << QStringLiteral("step %1").arg(delta); }
    void Close() override { events << QStringLiteral("close"); }
    void ProcessMessages() override {}
};

/// Folder of the built program (where DBModele.new and the data files are laid).
/// Types `text` into a text control one character at a time, as key presses carrying it.
void TypeKeys(QWidget* control, const QString& text);

/// Shows the window and makes it the active one, as the operator's click does, then waits
/// until it is (on a real display with no window manager the program asks the X server for
/// the focus itself). False when it never becomes active.
bool ShowActive(QWidget* window);

QString BinDir();
/// Path of a fixture file under tests/data.
QString TestDataPath(const QString& name);
/// The folder of the genuine Access test files (../shared/fixtures/access beside the project,
/// or beside the folder of its work trees); empty when there is none.
QString AccessFixturesDir();
/// In a test body: `var` := AccessFixturesDir(); without the folder the test is skipped, saying
/// why, or fails under the continuous integration (CI=true), which must run it.
#define ACCESS_FIXTURES_OR_SKIP(var)                                                                         \
    const QString var = AccessFixturesDir();                                                                 \
    if (var.isEmpty()) {                                                                                     \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                             \
            FAIL() << "the Access test files (../shared/fixtures/access beside the project) are missing";    \
        GTEST_SKIP() << "the Access test files (../shared/fixtures/access beside the project) are not here"; \
    }

/// In a test body: skips the test, saying why, or fails it under the continuous integration
/// (CI=true), which must run it.
#define SKIP_UNLESS_UNDER_CI(why)                                 \
    do {                                                          \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))  \
            FAIL() << "cannot run under CI: " << (why);           \
        GTEST_SKIP() << (why);                                    \
    } while (false)

/// Makes a file or a folder unmodifiable even for root (as on a read-only medium) while it
/// lives: a folder then takes no new file. IsSet() is false where the flag cannot be set.
class ScopedImmutable {
public:
    explicit ScopedImmutable(const QString& path);
    ~ScopedImmutable();
    ScopedImmutable(const ScopedImmutable&) = delete;
    ScopedImmutable& operator=(const ScopedImmutable&) = delete;
    bool IsSet() const { return mSet; }

private:
    bool Flag(bool on);
    QByteArray mPath;
    bool mSet = false;
};

/// How much the resident memory of the process rose at its highest while `run` ran, in
/// bytes (VmHWM after, less VmRSS before; the free memory of the allocator is given back to
/// the system first, so that what `run` takes is counted, not found already resident).
/// -1 when the peak cannot be measured here, or would not be the program's (under the
/// address sanitizer).
qint64 PeakMemoryGrowth(const std::function<void()>& run);

/// Path of the template database of the build.
QString TemplateDatabasePath();
/// Copies the template database into `dir` under `name`; returns the copy's path.
QString CopyTemplateDatabase(const QTemporaryDir& dir, const QString& name = QStringLiteral("DBTest.mdb"));
