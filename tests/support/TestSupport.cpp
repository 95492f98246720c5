#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

MsgAnswer RecordingPrompter::Ask(MsgIcon icon, const QString& title, const QString& text,
                                 MsgButtons buttons, MsgAnswer defaultAnswer)
{
    entries.push_back({icon, title, text, buttons});
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    if (mAnswers.empty())
        return defaultAnswer;
    MsgAnswer a = mAnswers.front();
    mAnswers.pop_front();
    return a;
}

QStringList RecordingPrompter::Texts() const
{
    QStringList out;
    for (const auto& e : entries)
        out << e.text;
    return out;
}

QString BinDir() { return QStringLiteral(VELMORA_BIN_DIR); }

QString TestDataPath(const QString& name)
{
    return QDir(QStringLiteral(VELMORA_TEST_DATA)).filePath(name);
}

QString AccessFixturesDir()
{
    for (const char* up : {"..", "../.."}) {
        const QDir dir(QStringLiteral(VELMORA_SOURCE_DIR "/%1/shared/fixtures/access").arg(QLatin1String(up)));
        if (dir.exists())
            return dir.absolutePath();
    }
    return {};
}

QString TemplateDatabasePath() { return QDir(BinDir()).filePath(QStringLiteral("DBModele.new")); }

QString CopyTemplateDatabase(const QTemporaryDir& dir, const QString& name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    if (!QFile::copy(TemplateDatabasePath(), target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    return target;
}

void TypeKeys(QWidget* control, const QString& text)
{
    for (const char32_t u : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&u, 1));
        QApplication::sendEvent(control, &press);
    }
}

bool ShowActive(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
