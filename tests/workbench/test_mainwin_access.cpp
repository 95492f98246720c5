// Access files chosen at connection or at restore go through their conversion: one that cannot
// be read, or is no payroll database, leaves the file, the databases folder and the open
// database as they were, and the operator reads why.
#include "core/UConnect.h"
#include "core/UPayeType.h"
#include "test_mainwin_fixture.h"

#include <QFileInfo>

namespace
{

/// An Access file's signature on a file cut short in its second page.
QByteArray CutAccessFile()
{
    QByteArray bytes("\0\1\0\0Standard Jet DB\0\0", 21);
    return bytes + QByteArray(3000, 'x');
}

class MainWinAccessTest : public MainWinTest
{
  protected:
    /// Every file and folder of `folder`, hidden ones included.
    static QStringList Entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    void ExpectToldAndUntouched(const RecordingPrompter& prompter, const QString& file, const QByteArray& bytes,
                                const QString& reason)
    {
        ASSERT_EQ(prompter.entries.size(), 1u) << prompter.Texts().join("\n").toStdString();
        const QString text = prompter.entries[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("Le fichier Access %1 n'a pas été converti ; il n'a pas été modifié.")
                                      .arg(QDir::toNativeSeparators(file))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(reason)) << text.toStdString();
        EXPECT_EQ(ReadTextFile(file), bytes);
        EXPECT_EQ(Entries(QFileInfo(file).path()), QStringList{QFileInfo(file).fileName()});
    }
};

TEST_F(MainWinAccessTest, AnAccessFileThatCannotBeReadIsNeitherConvertedNorConnected)
{
    const QString access = mOther.filePath("Paie.mdb");
    WriteTextFile(access, CutAccessFile());
    TVelmoraSession& session = NewSession({access});
    EXPECT_FALSE(session.Connect());
    ExpectToldAndUntouched(mPrompts.prompter, access, CutAccessFile(), "le fichier est tronqué");
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(PayeInf, nullptr);
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), "");
}

TEST_F(MainWinAccessTest, AnAccessFileThatIsNoPayrollDatabaseIsNotConnected)
{
    const QString fixtures = AccessFixturesDir();
    if (fixtures.isEmpty())
        GTEST_SKIP() << "the Access test files (../shared/fixtures/access beside the project) are not here";
    const QString access = mOther.filePath("Commerce.mdb");
    ASSERT_TRUE(QFile::copy(QDir(fixtures).filePath("nwind.mdb"), access));
    const QByteArray bytes = ReadTextFile(access);
    TVelmoraSession& session = NewSession({access});
    EXPECT_FALSE(session.Connect());
    ExpectToldAndUntouched(mPrompts.prompter, access, bytes, "la table version est absente");
    EXPECT_FALSE(session.IsConnected());
}

TEST_F(MainWinAccessTest, RestoringAnUnreadableAccessFileKeepsTheOpenDatabase)
{
    TVelmoraSession& session = NewSession();
    ASSERT_TRUE(session.Connect());
    CurrentUserPriority = "B";
    const QString access = mOther.filePath("Paie.mdb");
    WriteTextFile(access, CutAccessFile());
    mDialogAnswer = access;
    PrompterGuard prompts;
    EXPECT_FALSE(session.RestoreDatabase());
    ExpectToldAndUntouched(prompts.prompter, access, CutAccessFile(), "le fichier est tronqué");
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.DatabaseFile(), FirstDatabase());
    EXPECT_EQ(Entries(DatabasesFolder()), QStringList{"DBBVPaye.mdb"});
}

} // namespace
