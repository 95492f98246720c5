// Access files chosen at connection or at restore go through their conversion: one that cannot
// be read, or is no payroll database, leaves the file, the databases folder and the open
// database as they were, and the operator reads why.
#include "core/UConnect.h"
#include "core/UConvertAccess.h"
#include "core/UConvertDatabase.h"
#include "core/UPayeType.h"
#include "workbench/UFConvertDatabase.h"
#include "workbench/UFVelmora.h"

#include "test_mainwin_fixture.h"
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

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
    void ExpectToldAndUntouched(const RecordingPrompter& prompter, const QString& file,
                                const QByteArray& bytes, const QString& reason)
    {
        ASSERT_EQ(prompter.entries.size(), 1u) << prompter.Texts().join("\n").toStdString();
        const QString text = prompter.entries[0].text;
        EXPECT_TRUE(text.contains(
            QStringLiteral("Le fichier Access %1 n'a pas été converti ; il n'a pas été modifié.")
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

TEST_F(MainWinAccessTest, AnAccessFileWhoseNameHoldsADotIsRefusedBeforeItIsRead)
{
    // Were it read first, a payroll file would be converted and backed up, then refused.
    const QString access = mOther.filePath("Paie.2010.mdb");
    WriteTextFile(access, CutAccessFile());
    for (const bool fromSetting : {false, true}) {
        SCOPED_TRACE(fromSetting ? "DATABASENAME" : "command line");
        PrompterGuard prompts;
        mProfile->WriteString(ProfileKey::DATABASENAME, fromSetting ? access : QString());
        TVelmoraSession& session = NewSession(fromSetting ? QStringList{} : QStringList{access});
        EXPECT_FALSE(session.Connect());
        EXPECT_EQ(prompts.prompter.Texts(),
                  QStringList{"Nom du fichier de base de données incorrecte\r\n" + access});
        EXPECT_EQ(ReadTextFile(access), CutAccessFile());
        EXPECT_EQ(Entries(mOther.path()), QStringList{"Paie.2010.mdb"});
        EXPECT_FALSE(session.IsConnected());
    }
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

TEST_F(MainWinAccessTest, WorkingFoldersOfAnInterruptedAccessConversionAreRemovedAndNothingElse)
{
    // A conversion stopped in the middle leaves its working folder with a full-size copy.
    const QStringList ours = {".velmora-conversion-a1B2c3"};
    const QStringList theirs = {".velmora-conversion-de-mars", "velmora-conversion-a1B2c3",
                                ".velmora-conversion-a1B2c3.bak"};
    auto lay = [&](const QString& folder) {
        for (const QString& name : ours + theirs) {
            ASSERT_TRUE(QDir(folder).mkpath(name));
            WriteTextFile(QDir(folder).filePath(name + "/Paie.mdb"), "x");
        }
    };
    auto sorted = [](QStringList names) {
        names.sort();
        return names.join(" ").toStdString();
    };

    // At the start of the program, in the databases folder.
    ASSERT_TRUE(QDir().mkpath(DatabasesFolder()));
    lay(DatabasesFolder());
    NewSession();
    EXPECT_EQ(sorted(Entries(DatabasesFolder())), sorted(theirs));

    // At the next conversion of an Access file, in its folder.
    const QString access = mOther.filePath("Paie.mdb");
    WriteTextFile(access, CutAccessFile());
    lay(mOther.path());
    EXPECT_FALSE(ConvertAccessDatabase(access, TemplateFile()));
    EXPECT_EQ(sorted(Entries(mOther.path())), sorted(theirs + QStringList{"Paie.mdb"}));
    for (const QString& name : theirs)
        EXPECT_EQ(ReadTextFile(mOther.filePath(name + "/Paie.mdb")), "x") << name.toStdString();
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

TEST_F(MainWinAccessTest, TheConversionWindowShowsTheTablesAndRowsBeingRead)
{
    const QString fixtures = AccessFixturesDir();
    if (fixtures.isEmpty())
        GTEST_SKIP() << "the Access test files (../shared/fixtures/access beside the project) are not here";
    ProgressSink* previous = ConvertProgressSink();
    RegisterConvertDatabase();
    const QString access = mOther.filePath("Commerce.mdb");
    ASSERT_TRUE(QFile::copy(QDir(fixtures).filePath("nwind.mdb"), access));
    // Looked at while the reading lets the window messages run.
    QString caption;
    int value = 0, maximum = 0;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (FConvertDatabase && FConvertDatabase->isVisible() && caption.isEmpty() &&
            FConvertDatabase->LFichier->text().contains("Order Details") &&
            FConvertDatabase->ProgressBar1->value() > 0) {
            caption = FConvertDatabase->LFichier->text();
            value = FConvertDatabase->ProgressBar1->value();
            maximum = FConvertDatabase->ProgressBar1->maximum();
            if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOTS"))
                FConvertDatabase->grab().save(QDir::temp().filePath("velmora-lecture-access.png"));
        }
    });
    look.start();
    EXPECT_FALSE(ConvertAccessDatabase(access, TemplateFile()));
    look.stop();
    SetConvertProgressSink(previous);
    EXPECT_EQ(caption, QDir::toNativeSeparators(access) +
                           "\nLecture de la table 1 sur 9 : Order Details (2155 lignes)");
    EXPECT_GT(value, 0);
    EXPECT_LT(value, 2155);
    EXPECT_EQ(maximum, 4032);
    EXPECT_EQ(FConvertDatabase, nullptr); // closed at the end
}

TEST_F(MainWinAccessTest, TheOpenDialogNamesTheFilesItOpens)
{
    TBVLibScope library(mExe.path());
    TFVelmora window(QStringList{});
    QStringList filters;
    QTimer::singleShot(0, [&filters] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOTS"))
            dialog->grab().save(QDir::temp().filePath("velmora-ouvrir.png"));
        dialog->reject();
    });
    EXPECT_EQ(window.Session().ChooseDatabaseFile(mOther.path()), "");
    EXPECT_EQ(filters,
              (QStringList{"Bases de paye et fichiers Microsoft Access (*.mdb *.MDB *.accdb *.ACCDB)",
                           "Tous les Fichiers (*)"}));
}

} // namespace
