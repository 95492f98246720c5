#include "common/BVLibProfile.h"

#include "common/BVLibEnv.h"
#include "common/BVLibFormat.h"
#include "common/CodePage1256.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QString ProfileKey::Printer(int n)
{
    return QStringLiteral("PRINTER%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString ProfileFileCaption()
{
    return QStringLiteral("le fichier des réglages Profile.txt");
}

TBVProfile::TBVProfile() : TBVProfile(QDir(ExeDir).filePath(QStringLiteral("Profile.txt"))) {}

TBVProfile::TBVProfile(const QString& filePath) : mFilePath(filePath)
{
    Load();
}

TBVProfile::~TBVProfile()
{
    Save();
}

void TBVProfile::Load()
{
    QFile file(mFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (!bytes.contains("\r\n") && bytes.contains('\n'))
        mLineBreak = QStringLiteral("\n");
    QStringDecoder decode("windows-1256");
    QString text = decode(bytes);
    // Any of CR+LF, LF or CR ends a line; a last line break adds no empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (!text.isEmpty() || bytes.size() > 0)
        mLines = text.split(QLatin1Char('\n'));
}

qsizetype TBVProfile::IndexOfKey(const QString& key) const
{
    for (qsizetype i = 0; i < mLines.size(); ++i) {
        const QString& line = mLines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TBVProfile::ReadString(const QString& key) const
{
    const qsizetype i = IndexOfKey(key);
    if (i < 0)
        return {};
    const QString& line = mLines.at(i);
    QString value = Trimmed(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    return value.replace(QLatin1Char('$'), QLatin1String("\r\n"));
}

int TBVProfile::ReadInteger(const QString& key, int def) const
{
    bool ok = false;
    const int n = ReadString(key).toInt(&ok, 10);
    return ok ? n : def;
}

void TBVProfile::WriteString(const QString& key, const QString& value)
{
    // A line break of any kind would split the line in the file: all become "$". The value
    // is kept as given until the file is written (a file path must keep naming its file for
    // the run); the inputs that feed the settings already give it as the code page holds it.
    QString stored = value;
    stored.replace(QLatin1String("\r\n"), QLatin1String("$"))
        .replace(QLatin1Char('\n'), QLatin1Char('$'))
        .replace(QLatin1Char('\r'), QLatin1Char('$'));
    const qsizetype i = IndexOfKey(key);
    if (stored.isEmpty()) {
        if (i >= 0)
            mLines.removeAt(i);
        return;
    }
    const QString line = key + QLatin1Char('=') + stored;
    if (i >= 0)
        mLines[i] = line;
    else
        mLines.append(line);
}

bool TBVProfile::Save()
{
    if (mLines.isEmpty() && !QFile::exists(mFilePath))
        return true;
    QString text;
    for (const QString& line : std::as_const(mLines))
        text += line + mLineBreak;
    const QByteArray bytes = EncodeCodePage1256(text);
    QSaveFile file(mFilePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
