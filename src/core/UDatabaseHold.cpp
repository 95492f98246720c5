#include "core/UDatabaseHold.h"

#include "common/BVLibFiles.h"
#include "common/Clock.h"
#include "common/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".verrou");
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QByteArray MarkContent(const TDatabaseHolder& holder)
{
    return QStringLiteral("Velmora : base de données ouverte\nposte=%1\nutilisateur=%2\nprocessus=%3\ndepuis=%4\n")
        .arg(holder.Host, holder.User)
        .arg(holder.Pid)
        .arg(holder.Since.toString(kTimeFormat))
        .toUtf8();
}

bool ParseMark(const QByteArray& content, TDatabaseHolder& holder)
{
    TDatabaseHolder read;
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "poste")
            read.Host = value;
        else if (key == "utilisateur")
            read.User = value;
        else if (key == "processus")
            read.Pid = value.toLongLong();
        else if (key == "depuis")
            read.Since = QDateTime::fromString(value, kTimeFormat);
    }
    if (read.Host.isEmpty())
        return false;
    holder = read;
    return true;
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/// Whether the open `fd` is still the file at `path`.
bool StillAt(int fd, const QByteArray& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && SameInode(held, named);
}

bool WriteAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fsync(fd) == 0 || errno == EINVAL;
}

QByteArray ReadAll(const QByteArray& path, bool* missing)
{
    QFile file(QFile::decodeName(path));
    *missing = !file.exists();
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

enum class Holder { Runs, Gone, Vanished };

/// Whether the workbench of this machine that made the mark at `path` still runs. When it
/// does not, its mark is removed (under the lock that proves it gone, so that two workbenches
/// finding it together cannot both take it).
Holder ProbeLocalHolder(const QByteArray& path, qint64 pid)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Holder::Vanished : Holder::Runs;  // unreadable: not ours to take
    Holder answer = Holder::Gone;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (StillAt(fd, path))
            ::unlink(path.constData());
        else
            answer = Holder::Vanished;
    } else if (errno == EWOULDBLOCK || errno == EINTR) {
        answer = Holder::Runs;
    } else if (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) {
        // A file system without locks: the process named tells.
        answer = Holder::Runs;
    } else {
        ::unlink(path.constData());
    }
    ::close(fd);
    return answer;
}

QString Since(const TDatabaseHolder& holder, const QString& format)
{
    return holder.Since.isValid() ? holder.Since.toString(format) : QStringLiteral("?");
}

} // namespace

QString HolderText(const TDatabaseHolder& holder)
{
    return QStringLiteral("la base est ouverte sur le poste %1 par %2 depuis le %3 à %4")
        .arg(holder.Host, holder.User.isEmpty() ? QStringLiteral("?") : holder.User,
             Since(holder, QStringLiteral("dd/MM/yyyy")), Since(holder, QStringLiteral("HH:mm")));
}

QString HoldMarkFile(const QString& databaseFile)
{
    const QFileInfo designated(DesignatedFile(databaseFile));
    const QString folder = QFileInfo(designated.absolutePath()).canonicalFilePath();
    return QDir(folder.isEmpty() ? designated.absolutePath() : folder).filePath(designated.fileName() + kSuffix);
}

bool IsHoldMarkFile(const QString& fileName) { return fileName.endsWith(kSuffix); }

bool ReadHoldMark(const QString& markFile, TDatabaseHolder& holder)
{
    bool missing = false;
    return ParseMark(ReadAll(QFile::encodeName(markFile), &missing), holder);
}

TDatabaseHolder ThisWorkbench()
{
    TDatabaseHolder me;
    me.Host = QSysInfo::machineHostName();
    if (const passwd* account = ::getpwuid(::geteuid()))
        me.User = QString::fromLocal8Bit(account->pw_name);
    if (me.User.isEmpty())
        me.User = qEnvironmentVariable("USER");
    me.Pid = qint64(::getpid());
    me.Since = Now();
    return me;
}

std::unique_ptr<TDatabaseHold> TDatabaseHold::Take(const QString& databaseFile, const QString& title,
                                                   const QString& refusal)
{
    std::unique_ptr<TDatabaseHold> hold(new TDatabaseHold(HoldMarkFile(databaseFile)));
    const QByteArray path = QFile::encodeName(hold->mMark);
    const TDatabaseHolder me = ThisWorkbench();
    // A few turns: a mark may vanish or change between looking at it and taking it.
    for (int turn = 0; turn < 8; ++turn) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Locked before it says anything: a workbench of this machine reading it meanwhile
            // sees its holder running.
            ::flock(fd, LOCK_EX | LOCK_NB);
            // Every operator of the office may read who holds the database, whatever the mask.
            ::fchmod(fd, 0644);
            const QByteArray content = MarkContent(me);
            if (!WriteAll(fd, content)) {
                // A full disk: no mark, as in a folder where none can be made.
                ::unlink(path.constData());
                ::close(fd);
                return hold;
            }
            hold->mFd = fd;
            hold->mContent = content;
            return hold;
        }
        if (errno != EEXIST)
            return hold;  // a read-only folder or medium: no mark can be made

        // A mark is there. One being written is read again a moment later.
        TDatabaseHolder holder;
        bool missing = false;
        bool readable = false;
        for (int look = 0; look < 10 && !missing; ++look) {
            readable = ParseMark(ReadAll(path, &missing), holder);
            if (readable)
                break;
            QThread::msleep(50);
        }
        if (missing)
            continue;
        if (!readable || holder.Host.compare(me.Host, Qt::CaseInsensitive) == 0) {
            const Holder state = ProbeLocalHolder(path, readable ? holder.Pid : 0);
            if (state != Holder::Runs)
                continue;  // gone: its mark was removed; vanished: look again
            if (!readable)
                holder.Host = QStringLiteral("?");  // a mark that cannot be read names nobody
            ShowMessageBox(title,
                           QStringLiteral("%1 :\n%2.\n%3").arg(Native(databaseFile), HolderText(holder), refusal),
                           MsgIcon::Warning);
            return nullptr;
        }
        // Another machine: whether its workbench still runs cannot be seen from here.
        if (!AskYesNo(title,
                      QStringLiteral("%1 :\n%2.\nSi ce poste ne s'en sert plus (arrêté sans que Velmora ait été "
                                     "fermé, par exemple), la base peut être reprise sur ce poste-ci ; sinon les "
                                     "deux postes enregistreraient l'un sur l'autre.\nReprendre la base de données "
                                     "sur ce poste ?")
                          .arg(Native(databaseFile), HolderText(holder)),
                      MsgAnswer::No))
            return nullptr;
        ::unlink(path.constData());
    }
    // Marks that keep changing under us: someone else is taking the file at this moment.
    ShowMessageBox(title,
                   QStringLiteral("%1 :\nla base est en train d'être ouverte sur un autre poste.\n%2")
                       .arg(Native(databaseFile), refusal),
                   MsgIcon::Warning);
    return nullptr;
}

TDatabaseHold::~TDatabaseHold()
{
    if (mFd < 0)
        return;
    // Removed only while it is still this workbench's own: another machine may have taken
    // the database over, and made its own mark, since.
    const QByteArray path = QFile::encodeName(mMark);
    bool missing = false;
    if (StillAt(mFd, path) && ReadAll(path, &missing) == mContent)
        ::unlink(path.constData());
    ::close(mFd);
}

bool TDatabaseHold::Covers(const QString& databaseFile) const { return HoldMarkFile(databaseFile) == mMark; }
