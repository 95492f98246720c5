/*
 * Handles small POSIX file chores: permission bits worked out from the file-creation mask, copying
 * through QSaveFile so a failed copy leaves the target whole, following symbolic links to the real
 * file, picking free backup names and cutting code-page 1256 or UTF-8 text into lines.
 * CopyFileOver depends on ClearFileAttributes and GiveSourceMode. Both line readers share
 * TextLines, so they split lines the same way.
 */
#include "common/BVLibFiles.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

void ClearFileAttributes(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return;
    const QFileDevice::Permissions perms = info.permissions();
    // Only the owner write bit is added; the group and other bits stay as they were.
    if (!(perms & QFileDevice::WriteOwner))
        QFile::setPermissions(path, perms | QFileDevice::WriteOwner);
}

mode_t CurrentUmask()
{
    // The mask can only be read by setting it; it is set back at once (one thread here).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool GiveNewFileMode(const QString& path)
{
    // With a mask of 022 the file gets 0666 & ~022 = 0644.
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~CurrentUmask()) == 0;
}

namespace {
bool PermissionBits(const QString& path, mode_t& bits)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // The set-id and sticky bits are kept here; callers cut them off with 0777.
    bits = st.st_mode & 07777;
    return true;
}
} // namespace

bool GiveSourceMode(const QString& copy, const QString& source)
{
    mode_t bits = 0;
    return PermissionBits(source, bits) &&
           ::chmod(QFile::encodeName(copy).constData(), bits & 0777 & ~CurrentUmask()) == 0;
}

bool GiveModeOf(const QString& file, const QString& replaced)
{
    mode_t bits = 0;
    return PermissionBits(replaced, bits) && ::chmod(QFile::encodeName(file).constData(), bits & 0777) == 0;
}

QString DesignatedFile(const QString& path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // A loop of links ends somewhere: the system gives up after 40 of them as well.
    for (int links = 0; info.isSymLink() && links < 40; ++links)
        info = QFileInfo(QDir::cleanPath(info.symLinkTarget()));
    return info.absoluteFilePath();
}

bool CopyFileOver(const QString& source, const QString& target)
{
    ClearFileAttributes(target);
    // This is checked before the copy, because the commit creates the target.
    const bool replacing = QFileInfo::exists(target);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buf[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        // A read of 0 means the end of the file and a negative read means an error; a short write
        // cancels, so the target is not touched.
        if (n < 0 || (n > 0 && out.write(buf, n) != n)) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
    }
    if (!out.commit())
        return false;
    if (!replacing)
        GiveSourceMode(target, source);
    return true;
}

QString NumberedBackupName(const QString& path)
{
    for (int n = 1;; ++n) {
        const QString name = path + QStringLiteral(".bak.") + QString::number(n);
        // A dangling link counts as taken, because exists() follows the link and finds nothing.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

namespace {

QStringList TextLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // "a\nb\n" splits into "a", "b", "" and ends as two lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QStringList ReadCp1256Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder("windows-1256");
    return TextLines(decoder.decode(file.readAll()));
}

QStringList ReadScriptFileLines(const QString& path)
{
    static const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    QFile file(path);
    // A file with no mark, or shorter than the mark, is read again from the start as code page
    // 1256.
    if (!file.open(QIODevice::ReadOnly) || file.read(bom.size()) != bom)
        return ReadCp1256Lines(path);
    return TextLines(QString::fromUtf8(file.readAll()));
}
