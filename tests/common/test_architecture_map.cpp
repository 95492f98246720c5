// The map of the code for newcomers (docs/ARCHITECTURE.md) must name only folders and files
// that exist, name every folder of the sources, and draw levels that the includes keep, so
// that it stays true as the tree moves.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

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

QString MapText()
{
    QFile map(QDir(QStringLiteral(VELMORA_SOURCE_DIR)).filePath(QStringLiteral("docs/ARCHITECTURE.md")));
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(map.readAll());
}

// The folders under src/, as "platform/db", each with whether it holds files of its own.
QMap<QString, bool> SourceFolders()
{
    const QDir src(QDir(QStringLiteral(VELMORA_SOURCE_DIR)).filePath(QStringLiteral("src")));
    QMap<QString, bool> folders;
    QDirIterator it(src.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        folders.insert(src.relativeFilePath(path), !QDir(path).entryList(QDir::Files).isEmpty());
    }
    return folders;
}

// The levels the map draws: its "## Levels" table, one row per level, "| n | `src/a/`, `src/b/` |
// ...", as folder → level.
QMap<QString, int> MapLevels(const QString& text)
{
    QMap<QString, int> levels;
    const qsizetype start = text.indexOf(QStringLiteral("\n## Levels"));
    if (start < 0)
        return levels;
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    const QString section = text.mid(start, end < 0 ? -1 : end - start);
    static const QRegularExpression row(QStringLiteral("^\\| *(\\d+) *\\|([^|]*)\\|"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression folder(QStringLiteral("`src/([^`]+?)/?`"));
    for (auto r = row.globalMatch(section); r.hasNext();) {
        const auto m = r.next();
        for (auto f = folder.globalMatch(m.captured(2)); f.hasNext();)
            levels.insert(f.next().captured(1), m.captured(1).toInt());
    }
    return levels;
}

} // namespace

TEST(ArchitectureMap, NamesEveryFolderOfTheSourcesAndGivesItALevel)
{
    const QString text = MapText();
    ASSERT_FALSE(text.isEmpty());
    const QMap<QString, int> levels = MapLevels(text);
    const QMap<QString, bool> folders = SourceFolders();
    ASSERT_GT(folders.size(), 8);
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        const QString name = QStringLiteral("`src/%1/`").arg(it.key());
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << " is not named in the map";
        if (it.value()) {
            EXPECT_TRUE(levels.contains(it.key())) << "src/" << it.key().toStdString() << " has no level in the map";
        }
    }
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        EXPECT_TRUE(folders.contains(it.key())) << "the map gives a level to src/" << it.key().toStdString()
                                                << ", which does not exist";
}

// A file includes the headers of its own level and of the levels below it, never above: what
// sits lower runs (and is tested) without what sits higher.
TEST(ArchitectureMap, NoIncludeRunsUpTheLevels)
{
    const QMap<QString, int> levels = MapLevels(MapText());
    ASSERT_FALSE(levels.isEmpty()) << "the map draws no levels";
    const QDir src(QDir(QStringLiteral(VELMORA_SOURCE_DIR)).filePath(QStringLiteral("src")));
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)/[^/\"]+\""));
    int checked = 0;
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = src.relativeFilePath(path);
        const QString folder = QFileInfo(file).path();
        if (!levels.contains(folder))
            continue;  // reported by the test above
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << file.toStdString();
        QTextStream in(&f);
        for (int line = 1; !in.atEnd(); ++line) {
            const auto m = include.match(in.readLine());
            if (!m.hasMatch() || !levels.contains(m.captured(1)))
                continue;
            ++checked;
            EXPECT_LE(levels.value(m.captured(1)), levels.value(folder))
                << file.toStdString() << ":" << line << " includes a header of " << m.captured(1).toStdString()
                << ", a level above " << folder.toStdString();
        }
    }
    EXPECT_GT(checked, 300);
}

TEST(ArchitectureMap, EveryFolderAndFileItNamesExists)
{
    const QDir root(QStringLiteral(VELMORA_SOURCE_DIR));
    const QString text = MapText();
    ASSERT_FALSE(text.isEmpty());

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
