#include "common/BVLibFiles.h"

#include <QRegularExpression>
#include <QStringDecoder>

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
    if (!(perms & QFileDevice::WriteOwner))
        QFile::setPermissions(path, perms | QFileDevice::WriteOwner);
}

bool GiveNewFileMode(const QString& path)
{
    // The mask can only be read by setting it; it is set back at once (one thread here).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask) == 0;
}

bool CopyFileOver(const QString& source, const QString& target)
{
    ClearFileAttributes(target);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buf[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0 || (n > 0 && out.write(buf, n) != n)) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
    }
    return out.commit();
}

QString NumberedBackupName(const QString& path)
{
    for (int n = 1;; ++n) {
        const QString name = path + QStringLiteral(".bak.") + QString::number(n);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

QStringList ReadCp1256Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder("windows-1256");
    const QString text = decoder.decode(file.readAll());
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
