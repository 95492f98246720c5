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
