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
#include <QPushButton>
#include <QTimer>

#include <QFileInfo>

namespace
{

/// An Access file's signature on a file cut short in its second page.
QByteArray CutAccessFile()
{
    // The literal holds NUL bytes, so the length 21 must be given; built from the char pointer
    // alone, the array would stop at the first NUL.
    QByteArray bytes("\0\1\0\0Standard Jet DB\0\0", 21);
    return bytes + QByteArray(3000, 'x');
}

class MainWinAccessTest : public MainWinTest
{
  protected:
    /// Every file and folder of `folder`, hidden ones included.
    static QStringList Entries(const QString& folder)
    {
        // Hidden entries are included so that dot-named working folders left behind are counted.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Expects exactly one message, which names the file in native separators and holds the reason.
    // The file's bytes must be unchanged, and its folder must hold nothing but the file.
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
        // No working folder, copy or note is left beside the file.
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
    // A failed connection leaves PayeInf null and writes no DATABASENAME.
    EXPECT_EQ(PayeInf, nullptr);
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), "");
}

TEST_F(MainWinAccessTest, AnAccessFileWhoseNameHoldsADotIsRefusedBeforeItIsRead)
{
    // Were it read first, a payroll file would be converted and backed up, then refused.
    const QString access = mOther.filePath("Paie.2010.mdb");
    WriteTextFile(access, CutAccessFile());
    // The name is refused the same way whether it comes from the command line or from the saved
    // setting.
    for (const bool fromSetting : {false, true}) {
        SCOPED_TRACE(fromSetting ? "DATABASENAME" : "command line");
        // A fresh guard per pass gives each pass its own list of messages.
        PrompterGuard prompts;
        mProfile->WriteString(ProfileKey::DATABASENAME, fromSetting ? access : QString());
        TVelmoraSession& session = NewSession(fromSetting ? QStringList{} : QStringList{access});
        EXPECT_FALSE(session.Connect());
        // The single message is this one; no conversion message appears.
        EXPECT_EQ(prompts.prompter.Texts(),
                  QStringList{"Nom du fichier de base de données incorrecte\r\n" + access});
        EXPECT_EQ(ReadTextFile(access), CutAccessFile());
        EXPECT_EQ(Entries(mOther.path()), QStringList{"Paie.2010.mdb"});
        EXPECT_FALSE(session.IsConnected());
    }
}

TEST_F(MainWinAccessTest, AnAccessFileThatIsNoPayrollDatabaseIsNotConnected)
{
    ACCESS_FIXTURES_OR_SKIP(fixtures);
    const QString access = mOther.filePath("Commerce.mdb");
    ASSERT_TRUE(QFile::copy(QDir(fixtures).filePath("nwind.mdb"), access));
    const QByteArray bytes = ReadTextFile(access);
    TVelmoraSession& session = NewSession({access});
    EXPECT_FALSE(session.Connect());
    // The file is a readable Access database but holds no version table.
    ExpectToldAndUntouched(mPrompts.prompter, access, bytes, "la table version est absente");
    EXPECT_FALSE(session.IsConnected());
}

TEST_F(MainWinAccessTest, WorkingFoldersOfAnInterruptedAccessConversionAreRemovedAndNothingElse)
{
    // A conversion stopped in the middle leaves its working folder with a full-size copy.
    const QStringList ours = {".velmora-conversion-a1B2c3"};
    // Only the exact hidden name with its six-character suffix is a working folder. A different
    // suffix, the name without the dot, or an added extension are left alone.
    const QStringList theirs = {".velmora-conversion-de-mars", "velmora-conversion-a1B2c3",
                                ".velmora-conversion-a1B2c3.bak"};
    auto lay = [&](const QString& folder) {
        for (const QString& name : ours + theirs) {
            ASSERT_TRUE(QDir(folder).mkpath(name));
            // A file in each folder means removal must take folders that are not empty.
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
    // Starting a session cleans the databases folder.
    NewSession();
    EXPECT_EQ(sorted(Entries(DatabasesFolder())), sorted(theirs));

    // At the next conversion of an Access file, in its folder.
    const QString access = mOther.filePath("Paie.mdb");
    WriteTextFile(access, CutAccessFile());
    lay(mOther.path());
    // The conversion fails on the cut file, yet it first cleans the file's folder.
    EXPECT_FALSE(ConvertAccessDatabase(access, TemplateFile()));
    EXPECT_EQ(sorted(Entries(mOther.path())), sorted(theirs + QStringList{"Paie.mdb"}));
    for (const QString& name : theirs)
        EXPECT_EQ(ReadTextFile(mOther.filePath(name + "/Paie.mdb")), "x") << name.toStdString();
}

TEST_F(MainWinAccessTest, AWorkingFolderMadeOutsideTheDatabasesFolderIsRemovedAtTheNextStart)
{
    TBVLibScope library(mExe.path());
    ASSERT_TRUE(QDir().mkpath(DatabasesFolder()));
    // While a reading runs, the databases folder holds a note naming its working folder.
    const QString working = mOther.filePath(".velmora-conversion-a1B2c3");
    ASSERT_TRUE(QDir().mkpath(working));
    const QString note = QDir(DatabasesFolder()).filePath(".velmora-lecture-a1B2c3");
    {
        // The note exists only while this object lives; it holds the encoded path of the working
        // folder.
        WorkingFolderNote kept(working);
        EXPECT_EQ(ReadTextFile(note), QFile::encodeName(working));
    }
    EXPECT_FALSE(QFileInfo::exists(note));

    // The run stopped before its end: the next start removes the folder the note names, and
    // only a folder named as a working folder, the one the note is named after.
    const struct {
        QString noteName;
        QString folder;
        // Only the first case is removed. The second folder is not named as a working folder, and
        // the third is one, but its suffix is not the note's.
        bool removed;
    } cases[] = {
        {".velmora-lecture-a1B2c3", working, true},
        {".velmora-lecture-d4E5f6", mOther.filePath("Paies de mars"), false},
        {".velmora-lecture-g7H8i9", mOther.filePath(".velmora-conversion-j1K2l3"), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(c.folder));
        WriteTextFile(QDir(c.folder).filePath("Paie.mdb"), "x");
        WriteTextFile(QDir(DatabasesFolder()).filePath(c.noteName), QFile::encodeName(c.folder));
    }
    NewSession();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(QFileInfo::exists(c.folder), !c.removed);
        // Every note is removed, whether or not its folder was.
        EXPECT_FALSE(QFileInfo::exists(QDir(DatabasesFolder()).filePath(c.noteName)));
    }
}

TEST_F(MainWinAccessTest, RestoringAnUnreadableAccessFileKeepsTheOpenDatabase)
{
    TVelmoraSession& session = NewSession();
    ASSERT_TRUE(session.Connect());
    // With priority B the restore goes on to read the file; the backup tests show C refused.
    CurrentUserPriority = "B";
    const QString access = mOther.filePath("Paie.mdb");
    WriteTextFile(access, CutAccessFile());
    // The file dialog returns this path.
    mDialogAnswer = access;
    PrompterGuard prompts;
    EXPECT_FALSE(session.RestoreDatabase());
    ExpectToldAndUntouched(prompts.prompter, access, CutAccessFile(), "le fichier est tronqué");
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.DatabaseFile(), FirstDatabase());
    // (beside the open database, its mark)
    EXPECT_EQ(Entries(DatabasesFolder()), (QStringList{"DBBVPaye.mdb", "DBBVPaye.mdb.verrou"}));
}

TEST_F(MainWinAccessTest, TheConversionWindowShowsTheTablesAndRowsBeingRead)
{
    ACCESS_FIXTURES_OR_SKIP(fixtures);
    // The previous sink is put back after the run, so that later tests do not report into this
    // window.
    ProgressSink* previous = ConvertProgressSink();
    RegisterConvertDatabase();
    const QString access = mOther.filePath("Commerce.mdb");
    ASSERT_TRUE(QFile::copy(QDir(fixtures).filePath("nwind.mdb"), access));
    // Looked at while the reading lets the window messages run.
    QString caption;
    int value = 0, maximum = 0;
    // A zero-interval timer fires each time the reading lets events run. It keeps the first state
    // in which the caption names Order Details and the bar has moved.
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (FConvertDatabase && FConvertDatabase->isVisible() && caption.isEmpty() &&
            FConvertDatabase->LFichier->text().contains("Order Details") &&
            FConvertDatabase->ProgressBar1->value() > 0) {
            caption = FConvertDatabase->LFichier->text();
            value = FConvertDatabase->ProgressBar1->value();
            maximum = FConvertDatabase->ProgressBar1->maximum();
            // A screenshot is taken only when VELMORA_SCREENSHOTS is set.
            if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOTS"))
                FConvertDatabase->grab().save(QDir::temp().filePath("velmora-lecture-access.png"));
        }
    });
    look.start();
    // The reading runs to its end but the file is no payroll database, so the conversion fails.
    EXPECT_FALSE(ConvertAccessDatabase(access, TemplateFile()));
    look.stop();
    SetConvertProgressSink(previous);
    EXPECT_EQ(caption, QDir::toNativeSeparators(access) +
                           "\nLecture de la table 1 sur 9 : Order Details (2155 lignes)");
    EXPECT_GT(value, 0);
    // A value strictly between 0 and 2155 shows the capture was taken in the middle of that table.
    EXPECT_LT(value, 2155);
    EXPECT_EQ(maximum, 4032);
    // The window is destroyed at the end, not only hidden.
    EXPECT_EQ(FConvertDatabase, nullptr); // closed at the end
}

TEST_F(MainWinAccessTest, AFileThatBreaksTheReadingIsRefusedWhileTheProgramGoesOn)
{
    ACCESS_FIXTURES_OR_SKIP(fixtures);
    // One changed byte each: the reading library crashes on them.
    const struct {
        qsizetype offset;
        char byte;
    } cases[] = {{0x2037, char(0x98)}, {0x25b6e, char(0x6b)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const QString access = mOther.filePath("Paie.mdb");
        // Each case starts from a fresh file; the previous case leaves one behind.
        QFile::remove(access);
        QByteArray bytes = ReadTextFile(QDir(fixtures).filePath("DateTestDatabase.mdb"));
        ASSERT_GT(bytes.size(), c.offset);
        bytes[c.offset] = c.byte;
        WriteTextFile(access, bytes);
        PrompterGuard prompts;
        // The loop goes on to the second case, so the program survives the first.
        TVelmoraSession& session = NewSession({access});
        EXPECT_FALSE(session.Connect());
        ExpectToldAndUntouched(prompts.prompter, access, bytes, "Il ne peut pas être lu : le fichier Access est endommagé");
        EXPECT_FALSE(session.IsConnected());
    }
}

TEST_F(MainWinAccessTest, TheOperatorStopsAReadingFromTheConversionWindow)
{
    ProgressSink* previous = ConvertProgressSink();
    RegisterConvertDatabase();
    const QString access = mOther.filePath("Paie.mdb");
    WriteTextFile(access, CutAccessFile());
    // A reading that would take long: its program starts the working copy and waits.
    const QString program = mExe.filePath("lecteur");
    // The script writes "x" into its second argument, the working copy, then sleeps; only the
    // cancel ends it sooner.
    WriteTextFile(program, "#!/bin/sh\necho x > \"$2\"\nexec sleep 60\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString caption;
    QTimer press;
    press.setInterval(20);
    // Every 20 ms the timer waits for the cancel button to be shown, then records the caption,
    // clicks once and stops.
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!FConvertDatabase || !FConvertDatabase->isVisible() || !FConvertDatabase->BAnnuler->isVisible())
            return;
        caption = FConvertDatabase->LFichier->text();
        if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOTS"))
            FConvertDatabase->grab().save(QDir::temp().filePath("velmora-lecture-annuler.png"));
        FConvertDatabase->BAnnuler->click();
        press.stop();
    });
    press.start();
    {
        TAccessConversion conversion(access);
        // The conversion runs the script in place of its usual reading program.
        conversion.Limits().program = program;
        EXPECT_FALSE(conversion.Read(mOther.path()));
    }
    SetConvertProgressSink(previous);
    EXPECT_EQ(caption, QDir::toNativeSeparators(access) + "\nLecture de la liste des tables");
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_EQ(mPrompts.prompter.entries[0].text,
              QStringLiteral("Le fichier Access %1 n'a pas été converti ; il n'a pas été modifié.\nSa lecture a "
                             "été annulée.")
                  .arg(QDir::toNativeSeparators(access)));
    EXPECT_EQ(ReadTextFile(access), CutAccessFile());
    // The working copy the script wrote has been removed, along with its folder.
    EXPECT_EQ(Entries(mOther.path()), QStringList{"Paie.mdb"});
    EXPECT_EQ(FConvertDatabase, nullptr);
}

TEST_F(MainWinAccessTest, TheOpenDialogNamesTheFilesItOpens)
{
    TBVLibScope library(mExe.path());
    TFVelmora window(QStringList{});
    QStringList filters;
    // Reads the filters of the modal file dialog, then rejects it. Without a dialog, `filters`
    // stays empty and the check below fails.
    QTimer::singleShot(0, [&filters] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOTS"))
            dialog->grab().save(QDir::temp().filePath("velmora-ouvrir.png"));
        dialog->reject();
    });
    // A rejected dialog gives an empty file name.
    EXPECT_EQ(window.Session().ChooseDatabaseFile(mOther.path()), "");
    EXPECT_EQ(filters,
              (QStringList{"Bases de paye et fichiers Microsoft Access (*.mdb *.MDB *.accdb *.ACCDB)",
                           "Tous les Fichiers (*)"}));
}

} // namespace
