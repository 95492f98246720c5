#include "common/BVLibFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(BVLibFiles, CopyOverAReadOnlyTarget)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.mdb");
    const QString target = dir.filePath("target.mdb");
    WriteBytes(source, QByteArray(200000, 'x') + "fin");
    WriteBytes(target, "ancien");
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    ClearFileAttributes(dir.filePath("absent"));  // nothing to do
    ASSERT_TRUE(CopyFileOver(source, target));
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    EXPECT_TRUE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);

    // A missing source leaves the target as it was.
    EXPECT_FALSE(CopyFileOver(dir.filePath("absent"), target));
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
}

TEST(BVLibFiles, ReadsArabicCodePageLinesWhateverTheirBreaks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.txt");
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"CR+LF, last line ended", "a\r\nb\r\n", {"a", "b"}},
        {"LF, last line open", "a\nb", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"empty lines inside are kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"code page 1256", "\xC8\xE4\xDF=\xE9t\xE9\r\n", {QStringLiteral("بنك=été")}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadCp1256Lines(path), c.lines);
    }
    EXPECT_EQ(ReadCp1256Lines(dir.filePath("absent")), QStringList());
}
