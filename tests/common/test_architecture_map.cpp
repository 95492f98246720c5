// The map of the code for newcomers (docs/ARCHITECTURE.md) must name only folders and files
// that exist, so that it stays true as the tree moves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A name of the map stands for a file or folder when it exists under the tree's root or
// under src/, as it is or as a unit (.h or .cpp beside it).
bool Exists(const QDir& root, const QString& name)
{
    for (const QString& base : {QString(), QStringLiteral("src/")}) {
        const QString path = root.filePath(base + name);
        if (QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".h"))
            || QFileInfo::exists(path + QStringLiteral(".cpp")))
            return true;
        // "core/UPayeType*" and "common/BVLib*.h/.cpp" name a family of files.
        const QString pattern = QString(path).remove(QStringLiteral(".h/.cpp"));
        if (pattern.endsWith(QLatin1Char('*'))) {
            const QFileInfo fi(pattern);
            if (!QDir(fi.path()).entryList({fi.fileName()}, QDir::Files).isEmpty())
                return true;
        }
    }
    return false;
}

} // namespace

TEST(ArchitectureMap, EveryFolderAndFileItNamesExists)
{
    const QDir root(QStringLiteral(VELMORA_SOURCE_DIR));
    QFile map(root.filePath(QStringLiteral("docs/ARCHITECTURE.md")));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(map.readAll());

    // Every quoted name holding a "/" is a path; the folder of a "folder/Name" row of the unit
    // table and the units named after it ("UFPoste_Rappel" beside "workbench/UFPoste_Traitement")
    // are checked in that folder.
    int checked = 0;
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    static const QRegularExpression row(QStringLiteral("^\\| `([a-z/]+)/[^`]+`(.*)\\|[^|]*\\|$"),
                                        QRegularExpression::MultilineOption);
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(' '))
            || name == QLatin1String("config/") || name == QLatin1String("update/"))
            continue;
        EXPECT_TRUE(Exists(root, name)) << name.toStdString();
        ++checked;
    }
    const QString units = text.mid(text.indexOf(QStringLiteral("## Historical unit names")));
    for (auto it = row.globalMatch(units); it.hasNext();) {
        const auto m = it.next();
        const QString folder = m.captured(1);
        for (auto u = quoted.globalMatch(m.captured(2)); u.hasNext();) {
            QString unit = u.next().captured(1);
            if (!unit.contains(QLatin1Char('/')))
                unit = folder + QLatin1Char('/') + unit;
            EXPECT_TRUE(Exists(root, unit)) << unit.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}
