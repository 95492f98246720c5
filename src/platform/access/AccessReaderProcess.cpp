// The reading of an Access file by the separate reading program, watched from here.
#include "platform/access/AccessReader.h"
#include "platform/access/AccessReaderProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

constexpr int kTickMs = 50;    // between two looks at the reading
constexpr int kMemoryEvery = 2; // ticks between two looks at its memory

QString ReaderProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora_access_reader"));
}

/// Resident memory of a running process in bytes (VmRSS of /proc), -1 when unknown.
qint64 ResidentMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        const QList<QByteArray> parts = line.mid(6).simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = parts.value(0).toLongLong(&ok);
        return ok ? kilobytes * 1024 : -1;
    }
    return -1;
}

/// What the reading program said of its progress, when `line` is a progress line.
bool ParseProgress(const QString& line, AccessReadProgress& p)
{
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() < 7)
        return false;
    bool ok[5] = {};
    p.table = parts[1].toInt(&ok[0]);
    p.tables = parts[2].toInt(&ok[1]);
    p.tableRows = parts[3].toLongLong(&ok[2]);
    p.rows = parts[4].toLongLong(&ok[3]);
    p.totalRows = parts[5].toLongLong(&ok[4]);
    p.tableName = access_reader::Unescaped(line.section(QLatin1Char(' '), 6));
    return ok[0] && ok[1] && ok[2] && ok[3] && ok[4];
}

/// A reading that broke down, %1 saying how.
const QString kDamaged = QStringLiteral("le fichier Access est endommagé (%1)");

} // namespace

bool ReadAccessDatabaseApart(const QString& accessFile, const QString& targetFile,
                             const AccessProgressFn& progress, const AccessKeepGoingFn& keepGoing,
                             QString* error, const AccessReadLimits& limits, AccessReadingEnd* end)
{
    AccessReadingEnd ending;
    if (!end)
        end = &ending;
    *end = {};
    auto fail = [&](const QString& reason) {
        QFile::remove(targetFile);
        QFile::remove(targetFile + QStringLiteral("-journal"));
        if (error)
            *error = reason;
        return false;
    };
    if (QFileInfo::exists(targetFile) || QFileInfo(targetFile).isSymLink())
        return fail(QStringLiteral("la copie de travail %1 existe déjà").arg(QDir::toNativeSeparators(targetFile)));

    const QString program = limits.program.isEmpty() ? ReaderProgram() : limits.program;
    const qint64 memoryLimit = limits.memoryBase + qint64(limits.memoryPerFileByte) * QFileInfo(accessFile).size();
    QProcess reader;
    reader.setProgram(program);
    reader.setArguments({accessFile, targetFile});
    // The library's own messages (a damaged file can make it write tens of megabytes a second)
    // are of no use to the operator.
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.setStandardInputFile(QProcess::nullDevice());
    // The reading ends with this program, however this one ends (killed, crashed): the kernel
    // kills it when the thread that started it is gone, and this thread waits here until the
    // reading is over. A program that ended before the reading asked for that is checked for
    // just after.
    const pid_t workbench = ::getpid();
    reader.setChildProcessModifier([workbench] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != workbench)
            ::_exit(127);
    });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted())
        return fail(QStringLiteral("le programme de lecture %1 n'a pas pu être lancé (%2)")
                        .arg(QDir::toNativeSeparators(program), reader.errorString()));

    QString reason;  // what the reading program told, or why it was stopped
    bool done = false;
    bool stopped = false;
    auto readLines = [&] {
        while (reader.canReadLine()) {
            const QString line = QString::fromUtf8(reader.readLine()).chopped(1);
            const QString word = line.section(QLatin1Char(' '), 0, 0);
            AccessReadProgress p;
            if (word == access_reader::kProgress && ParseProgress(line, p)) {
                if (progress)
                    progress(p);
            } else if (word == access_reader::kError) {
                reason = access_reader::Unescaped(line.section(QLatin1Char(' '), 1));
            } else if (word == access_reader::kDone) {
                done = true;
            }
        }
    };
    auto stop = [&](const QString& why) {
        stopped = true;
        reason = why;
        reader.kill();
        reader.waitForFinished(-1);
    };

    QElapsedTimer quiet;
    quiet.start();
    for (int tick = 0; reader.state() != QProcess::NotRunning; ++tick) {
        if (reader.waitForReadyRead(kTickMs))
            quiet.restart();
        readLines();
        if (reader.state() == QProcess::NotRunning)
            break;
        if (tick % kMemoryEvery == 0) {
            const qint64 memory = ResidentMemory(reader.processId());
            if (memory > memoryLimit) {
                stop(kDamaged.arg(QStringLiteral("sa lecture demandait plus de %1 Mo de mémoire")
                                      .arg(memoryLimit >> 20)));
                break;
            }
        }
        if (quiet.elapsed() > limits.stallMs) {
            stop(kDamaged.arg(
                QStringLiteral("sa lecture n'a pas avancé pendant %1 secondes").arg(limits.stallMs / 1000.0)));
            break;
        }
        if (keepGoing && !keepGoing()) {
            stop(QStringLiteral("la lecture a été annulée"));
            break;
        }
    }
    reader.waitForFinished(-1);
    if (!stopped)
        readLines();
    end->kind = stopped                                          ? AccessReadingEnd::Stopped
                : reader.exitStatus() == QProcess::CrashExit ? AccessReadingEnd::Signal
                                                               : AccessReadingEnd::Exited;
    end->code = reader.exitCode();

    if (stopped)
        return fail(reason);
    if (reader.exitStatus() == QProcess::CrashExit)
        return fail(kDamaged.arg(
            QStringLiteral("sa lecture s'est arrêtée brutalement, signal %1").arg(reader.exitCode())));
    if (reader.exitCode() == 1 && !reason.isEmpty())
        return fail(reason);
    if (reader.exitCode() != 0 || !done)
        return fail(kDamaged.arg(
            QStringLiteral("sa lecture s'est arrêtée sans aboutir, état %1").arg(reader.exitCode())));
    return true;
}
