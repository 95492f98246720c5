/*
 * Checks the file helpers: copying one file over another, including over a read-only target and
 * with the permissions a new copy receives, and reading a code page 1256 text file into lines
 * whatever its line breaks. WriteBytes and ReadBytes build and read the files inside a temporary
 * folder. ReadBytes gives an empty array when the file cannot be opened.
 */
#include "common/BVLibFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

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
    // The target is readable by its owner only. CopyFileOver must still replace it, and it must
    // leave the target writable.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    ClearFileAttributes(dir.filePath("absent"));  // nothing to do
    ASSERT_TRUE(CopyFileOver(source, target));
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    EXPECT_TRUE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);

    // A missing source leaves the target as it was.
    EXPECT_FALSE(CopyFileOver(dir.filePath("absent"), target));
    // A failed copy leaves the target exactly as the earlier copy left it.
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
}

TEST(BVLibFiles, ANewCopyIsNeverMoreReadableThanItsSource)
{
    // As a file copy does: the source's permissions, masked by the file-creation mask.
    struct Case {
        mode_t source, umask, copy;
    };
    QTemporaryDir dir;
    int n = 0;
    // The copy's mode is the source's mode masked by the umask: 0664 & ~022 = 0644 and 0644 & ~077
    // = 0600. A source already tighter than the mask keeps its own bits.
    for (const Case& c : {Case{0600, 022, 0600}, Case{0640, 022, 0640}, Case{0664, 022, 0644}, Case{0644, 077, 0600},
                          Case{0400, 022, 0400}}) {
        SCOPED_TRACE(testing::Message() << std::oct << c.source << " umask " << c.umask);
        const QString source = dir.filePath(QStringLiteral("source%1.mdb").arg(n));
        // n advances only here, so the source and its copy share an index.
        const QString copy = dir.filePath(QStringLiteral("copie%1.mdb").arg(n++));
        WriteBytes(source, "base");
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.source), 0);
        const mode_t old = ::umask(c.umask);
        const bool copied = CopyFileOver(source, copy);
        ::umask(old);
        ASSERT_TRUE(copied);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.copy);
    }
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
        // CR, LF and CR+LF each end a line. A final break adds no empty line, and an empty file
        // gives an empty list.
        EXPECT_EQ(ReadCp1256Lines(path), c.lines);
    }
    // A missing file gives an empty list, the same as an empty file.
    EXPECT_EQ(ReadCp1256Lines(dir.filePath("absent")), QStringList());
}
