/*
 * Test helpers: a prompter that records every message and answers questions from a queue, paths to
 * the build folder, the test data and the template database, key typing into a control, a guard on
 * a file's immutable flag, a peak-memory measure and a way to show a window as the active one.
 * ScopedImmutable clears the flag in its destructor only when its constructor managed to set it.
 * PeakMemoryGrowth reads /proc figures just before and just after the call it is given.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <fcntl.h>
#include <linux/fs.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <unistd.h>

MsgAnswer RecordingPrompter::Ask(MsgIcon icon, const QString& title, const QString& text,
                                 MsgButtons buttons, MsgAnswer defaultAnswer)
{
    entries.push_back({icon, title, text, buttons});
    // A message with only an Ok button is recorded but takes no queued answer, so answers queued
    // for questions are not spent on plain messages.
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    if (mAnswers.empty())
        return defaultAnswer;
    MsgAnswer a = mAnswers.front();
    mAnswers.pop_front();
    return a;
}

QStringList RecordingPrompter::Texts() const
{
    QStringList out;
    for (const auto& e : entries)
        out << e.text;
    return out;
}

QString BinDir() { return QStringLiteral(VELMORA_BIN_DIR); }

QString TestDataPath(const QString& name)
{
    return QDir(QStringLiteral(VELMORA_TEST_DATA)).filePath(name);
}

QString AccessFixturesDir()
{
    // The parent of the source folder is tried first, then its grandparent (a work tree); the
    // first folder that exists wins, else the result is empty.
    for (const char* up : {"..", "../.."}) {
        const QDir dir(QStringLiteral(VELMORA_SOURCE_DIR "/%1/shared/fixtures/access").arg(QLatin1String(up)));
        if (dir.exists())
            return dir.absolutePath();
    }
    return {};
}

QString TemplateDatabasePath() { return QDir(BinDir()).filePath(QStringLiteral("DBModele.new")); }

QString CopyTemplateDatabase(const QTemporaryDir& dir, const QString& name)
{
    const QString target = dir.filePath(name);
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is removed
    // first.
    QFile::remove(target);
    if (!QFile::copy(TemplateDatabasePath(), target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    return target;
}

void TypeKeys(QWidget* control, const QString& text)
{
    for (const char32_t u : text.toUcs4()) {
        // Each key press carries one code point, so a character outside the BMP arrives as one
        // event rather than two surrogate halves.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&u, 1));
        QApplication::sendEvent(control, &press);
    }
}

ScopedImmutable::ScopedImmutable(const QString& path) : mPath(QFile::encodeName(path))
{
    // mSet records whether this guard set the flag, so the destructor never clears a flag it did
    // not set.
    mSet = Flag(true);
}

ScopedImmutable::~ScopedImmutable()
{
    if (mSet)
        Flag(false);
}

bool ScopedImmutable::Flag(bool on)
{
    const int fd = ::open(mPath.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Only the immutable bit changes, and the other flags are kept; without the needed privilege
    // the set call fails and Flag returns false.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

namespace {

// A figure of /proc/self/status, in bytes; -1 when absent.
qint64 StatusBytes(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ADDRESS_SANITIZER 1
#endif
#endif

qint64 PeakMemoryGrowth(const std::function<void()>& run)
{
#ifdef VELMORA_ADDRESS_SANITIZER
    // The sanitizer's allocator keeps freed memory resident and adds its own to each block:
    // the growth would not be the program's.
    run();
    return -1;
#endif
    malloc_trim(0);
    // "5" sets the peak back to what the process holds now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 before = StatusBytes("VmRSS");
    run();
    const qint64 peak = StatusBytes("VmHWM");
    // A drop below the starting figure counts as 0; a failed reset or a missing figure gives -1.
    return reset && before >= 0 && peak >= 0 ? qMax<qint64>(0, peak - before) : -1;
}

bool ShowActive(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
