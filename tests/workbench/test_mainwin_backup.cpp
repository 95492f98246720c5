// Copies of the payroll database out (backup from the open connection, checked) and back in
// (restore of a checked payroll database into the databases folder, then connection).
#include "core/UConnect.h"
#include "test_mainwin_fixture.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

int FileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

/// The process's file-creation mask for one test.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : mOld(::umask(mask)) {}
    ~ScopedUmask() { ::umask(mOld); }

private:
    mode_t mOld;
};

class MainWinBackupTest : public MainWinTest {
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        if (HasFatalFailure())
            return;
        NewSession();
        ASSERT_TRUE(mSession->Connect());
        CurrentUserPriority = "B";
        // A change the copies must carry, made through the open connection.
        mDb.Db().Execute("create table marque (texte text)");
        mDb.Db().Execute("insert into marque values('avant sauvegarde')");
    }
    QString Marque(const QString& file) { return ReadValue(file, "select texte from marque"); }
    QStringList DatabasesFiles() const
    {
        // (Without the mark of the open database, which goes with the connection.)
        QStringList files = QDir(DatabasesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        files.removeIf([](const QString& name) { return name.endsWith(".verrou"); });
        return files;
    }
};

TEST_F(MainWinBackupTest, ABackupTakenWhileConnectedIsCheckedAndReopens)
{
    mBackupAnswer = mOther.filePath("Sauvegarde.mdb");
    ASSERT_TRUE(mSession->SaveDatabase());
    EXPECT_EQ(mBackupDialogs, QStringList{DatabasesFolder() + "|" + FirstDatabase()});
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].icon, MsgIcon::Information);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("a été sauvegardée dans " + mBackupAnswer));

    EXPECT_EQ(ReadValue(mBackupAnswer, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(CheckPayrollDatabase(mBackupAnswer), "");
    EXPECT_EQ(Marque(mBackupAnswer), "avant sauvegarde");
    Tfdb other;
    EXPECT_EQ(ConnectDatabase(&other, "DBVELMORA", mBackupAnswer, DATABASE_VERSION, false, false, {}), CONNECT_OK);
    EXPECT_EQ(QDir(mOther.path()).entryList(QDir::Files | QDir::Hidden).filter(".velmora"), QStringList{});
    EXPECT_TRUE(mSession->IsConnected());
}

TEST_F(MainWinBackupTest, NoBackupOntoItselfNorIntoAFolderThatCannotBeWritten)
{
    const QByteArray before = ReadTextFile(FirstDatabase());
    mBackupAnswer = " " + FirstDatabase().toUpper() + " ";  // the same name, compared upper-cased, trimmed
    EXPECT_FALSE(mSession->SaveDatabase());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("ne peut pas être sauvegardée sur elle-même"));
    EXPECT_EQ(ReadTextFile(FirstDatabase()), before);

    mBackupAnswer = mOther.filePath("absent/Sauvegarde.mdb");
    EXPECT_FALSE(mSession->SaveDatabase());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    EXPECT_EQ(mPrompts.prompter.entries[1].icon, MsgIcon::Error);
    EXPECT_TRUE(mPrompts.prompter.entries[1].text.contains("a échoué"));
    EXPECT_TRUE(mPrompts.prompter.entries[1].text.contains("Aucune sauvegarde n'a été faite"));
    EXPECT_FALSE(QFileInfo::exists(mBackupAnswer));

    CurrentUserPriority = "C";
    mBackupDialogs.clear();
    EXPECT_FALSE(mSession->SaveDatabase());
    EXPECT_TRUE(mBackupDialogs.isEmpty());
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("Priorité insuffisante"));
}

TEST_F(MainWinBackupTest, AFileThatIsNotAPayrollDatabaseIsRefusedAndTheCurrentOneStays)
{
    const QString text = mOther.filePath("Notes.mdb");
    WriteTextFile(text, "ceci n'est pas une base de données\n");
    const QString plain = mOther.filePath("Autre.mdb");
    {
        Database db;
        ASSERT_TRUE(db.Create(plain));
        db.Execute("create table clients (nom text)");
    }
    const QString old = CopyTemplate("Ancienne.mdb");
    {
        Database db;
        ASSERT_TRUE(db.Open(old));
        db.Execute("update version set version='PAYE2008-01-01'");
    }
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {text, "pas une base de données"},
        {plain, "la table version est absente"},
        {old, "PAYE2008-01-01"},
        {mOther.filePath("Absente.mdb"), "n'existe pas"},
        // The connection refuses such a name: found out before the open database is let go.
        {CopyTemplate("Paie.2010.mdb"), "Paie.2010.mdb"},
        // ... with the advice of a name it accepts, a database's.
        {CopyTemplate("Sauvegarde 13.12.2026"), "par exemple Sauvegarde 13-12-2026.mdb,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        PrompterGuard prompts;
        mDialogAnswer = c.file;
        EXPECT_FALSE(mSession->RestoreDatabase());
        ASSERT_EQ(prompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(prompts.prompter.entries[0].text.contains(c.reason)) << prompts.prompter.entries[0].text.toStdString();
        EXPECT_TRUE(prompts.prompter.entries[0].text.contains("reste connectée"));
        EXPECT_TRUE(mSession->IsConnected());
        EXPECT_EQ(mSession->DatabaseFile(), FirstDatabase());
        EXPECT_EQ(DatabasesFiles(), QStringList{"DBBVPaye.mdb"});
    }
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), FirstDatabase());
    EXPECT_EQ(Marque(FirstDatabase()), "avant sauvegarde");
}

// A backup is saved under a name its restore accepts: ".mdb" is added to a name without
// extension, and a name with a dot before its extension (a date as clerks write it) is
// changed to the accepted name when the operator agrees. Every backup told as saved and
// checked restores as it is.
TEST_F(MainWinBackupTest, EveryBackupToldAsSavedRestoresAsItIs)
{
    const struct {
        const char* typed;
        const char* question;  // empty: none asked
        MsgAnswer answer;
        const char* saved;     // empty: no backup
    } cases[] = {
        {"Sauvegarde 13.12.2026.mdb", "Sauvegarde 13-12-2026.mdb", MsgAnswer::Yes, "Sauvegarde 13-12-2026.mdb"},
        {"Sauvegarde 14.12.2026", "Sauvegarde 14-12-2026.mdb", MsgAnswer::Yes, "Sauvegarde 14-12-2026.mdb"},
        {"Sauvegarde 15.12.2026.mdb", "Sauvegarde 15-12-2026.mdb", MsgAnswer::No, ""},
        {"Sauvegarde", "", MsgAnswer::Yes, "Sauvegarde.mdb"},
        {"Copie.MDB", "", MsgAnswer::Yes, "Copie.MDB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PrompterGuard prompts;
        prompts.prompter.Answer(c.answer);
        mBackupAnswer = mOther.filePath(QString::fromUtf8(c.typed));
        const QString saved = mOther.filePath(QString::fromUtf8(c.saved));
        EXPECT_EQ(mSession->SaveDatabase(), *c.saved != 0);
        const QStringList texts = prompts.prompter.Texts();
        if (*c.question) {
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_TRUE(texts[0].contains(QStringLiteral("contient un point avant son extension"))) << texts[0].toStdString();
            EXPECT_TRUE(texts[0].endsWith(QStringLiteral("sous le nom %1 ?").arg(QString::fromUtf8(c.question))))
                << texts[0].toStdString();
        }
        if (!*c.saved) {
            EXPECT_EQ(texts.size(), 1);
            EXPECT_EQ(QDir(mOther.path()).entryList(QDir::Files).filter(QStringLiteral("15")), QStringList());
            continue;
        }
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.last(), QStringLiteral("La base de données a été sauvegardée dans %1 et la copie a été vérifiée.")
                                    .arg(saved));
        EXPECT_TRUE(QFileInfo(saved).isFile());

        mDialogAnswer = saved;
        ASSERT_TRUE(mSession->RestoreDatabase()) << prompts.prompter.Texts().join('\n').toStdString();
        EXPECT_EQ(mSession->DatabaseFile(), DatabasesFolder() + "/" + QString::fromUtf8(c.saved));
        EXPECT_EQ(Marque(mSession->DatabaseFile()), "avant sauvegarde");
    }
}

// A name the restore refuses is given with the name it accepts, a database's.
TEST(DatabaseFileNames, TheAcceptedNameOfADatabaseFile)
{
    const struct {
        const char* name;
        const char* accepted;
    } cases[] = {
        {"/b/Paie.2010.mdb", "/b/Paie-2010.mdb"},
        {"/b/Sauvegarde 13.12.2026.mdb", "/b/Sauvegarde 13-12-2026.mdb"},
        {"/b/Sauvegarde 13.12.2026", "/b/Sauvegarde 13-12-2026.mdb"},
        {"/v1.2/Paie.2010.MDB", "/v1.2/Paie-2010.MDB"},
        {"Ancien.2009.accdb", "Ancien-2009.accdb"},
        {"Paie.mdb", "Paie.mdb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AcceptedDatabaseFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.accepted)) << c.name;
        EXPECT_TRUE(DatabaseFileNameAccepted(QString::fromUtf8(c.accepted))) << c.accepted;
    }
}

TEST_F(MainWinBackupTest, RestoreConnectsTheCopyAndTheNextConnectionOpensItToo)
{
    const QString argument = CopyTemplate("Argument.mdb");
    NewSession({argument});  // started on another file named on the command line
    mSession->Disconnect();
    ASSERT_TRUE(mSession->Connect());
    ASSERT_EQ(mSession->DatabaseFile(), argument);

    mBackupAnswer = mOther.filePath("Copie.mdb");
    fdb->Db().Execute("create table marque (texte text)");
    fdb->Db().Execute("insert into marque values('copie')");
    ASSERT_TRUE(mSession->SaveDatabase());
    fdb->Db().Execute("update marque set texte='après la copie'");

    mDialogAnswer = mBackupAnswer;
    mDialogFolders.clear();
    ASSERT_TRUE(mSession->RestoreDatabase());
    EXPECT_EQ(mDialogFolders, QStringList{mOther.path()});  // starts in the connected file's folder
    const QString restored = DatabasesFolder() + "/Copie.mdb";
    EXPECT_TRUE(mSession->IsConnected());
    EXPECT_EQ(mSession->DatabaseFile(), restored);  // not the command-line file again
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), restored);
    EXPECT_EQ(Marque(restored), "copie");
    EXPECT_EQ(mSession->ConnectCount(), 1);
    EXPECT_EQ(DatabasesFiles(), (QStringList{"Copie.mdb", "DBBVPaye.mdb"}));
    // The operator is told which file is open now and what became of the former one, and the
    // open dialog of the next connection preselects the restored copy.
    ASSERT_FALSE(mPrompts.prompter.entries.empty());
    EXPECT_EQ(mPrompts.prompter.entries.back().icon, MsgIcon::Information);
    EXPECT_EQ(mPrompts.prompter.entries.back().text,
              QStringLiteral("%1 a été restauré : la base de données ouverte est maintenant %2.\nL'ancienne base "
                             "de données %3 n'est plus ouverte ; elle reste inchangée à sa place.")
                  .arg(mBackupAnswer, restored, argument));
    EXPECT_EQ(mSession->PreselectedDatabaseFile(DatabasesFolder()), "Copie.mdb");
    EXPECT_EQ(mSession->PreselectedDatabaseFile(mOther.path()), "");
}

TEST_F(MainWinBackupTest, ARestoredCopyWhoseLoginIsRefusedIsInPlaceAndProposedByConnect)
{
    // A backup whose one user has a password: the restored copy is in place but its login is
    // refused, so nothing is open; the operator is told, and the next connection proposes it.
    mBackupAnswer = mOther.filePath("Protegee.mdb");
    mDb.Db().Execute("insert into users values ('gestion', 'SECRET', 'A')");
    ASSERT_TRUE(mSession->SaveDatabase());
    mDb.Db().Execute("delete from users");
    mDialogAnswer = mBackupAnswer;
    ASSERT_TRUE(mSession->RestoreDatabase());
    EXPECT_FALSE(mSession->IsConnected());
    const QString restored = DatabasesFolder() + "/Protegee.mdb";
    ASSERT_FALSE(mPrompts.prompter.entries.empty());
    EXPECT_EQ(mPrompts.prompter.entries.back().icon, MsgIcon::Warning);
    EXPECT_EQ(mPrompts.prompter.entries.back().text,
              QStringLiteral("%1 a été restauré dans %2, qui n'a pas été ouverte : « Connect » la propose.\n"
                             "L'ancienne base de données %3 n'est plus ouverte ; elle reste inchangée à sa place.")
                  .arg(mBackupAnswer, restored, FirstDatabase()));
    EXPECT_EQ(mSession->PreselectedDatabaseFile(DatabasesFolder()), "Protegee.mdb");
    EXPECT_EQ(Marque(FirstDatabase()), "avant sauvegarde");
}

TEST_F(MainWinBackupTest, AFileOfTheSameNameIsReplacedOnlyWhenTheOperatorAgrees)
{
    mBackupAnswer = mOther.filePath("DBBVPaye.mdb");  // a backup under the connected file's name
    ASSERT_TRUE(mSession->SaveDatabase());
    mDb.Db().Execute("update marque set texte='après la sauvegarde'");
    mDialogAnswer = mBackupAnswer;

    mPrompts.prompter.Answer(MsgAnswer::No);
    EXPECT_FALSE(mSession->RestoreDatabase());
    EXPECT_EQ(mPrompts.prompter.entries.back().buttons, MsgButtons::YesNo);
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("remplacera la base de données ouverte"));
    EXPECT_TRUE(mSession->IsConnected());
    EXPECT_EQ(Marque(FirstDatabase()), "après la sauvegarde");

    mPrompts.prompter.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(mSession->RestoreDatabase());
    EXPECT_TRUE(mSession->IsConnected());
    EXPECT_EQ(mSession->DatabaseFile(), FirstDatabase());
    EXPECT_EQ(Marque(FirstDatabase()), "avant sauvegarde");
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.endsWith(
        "\nL'ancienne base de données du même nom a été remplacée par la copie."));

    // A file already in the databases folder cannot be restored onto itself.
    const QString inside = DatabasesFolder() + "/Deuxieme.mdb";
    QFile::copy(FirstDatabase(), inside);
    mDialogAnswer = inside;
    const auto before = mPrompts.prompter.entries.size();
    EXPECT_FALSE(mSession->RestoreDatabase());
    ASSERT_EQ(mPrompts.prompter.entries.size(), before + 1);
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("ne peut pas être restauré sur lui-même"));
    EXPECT_EQ(mSession->DatabaseFile(), FirstDatabase());
}

TEST_F(MainWinBackupTest, CopiesAreNeverMoreReadableThanWhatTheyCopyAndARestoreKeepsTheModeOfWhatItReplaces)
{
    // The database holds salaries, bank accounts and the operators' passwords.
    struct Case {
        mode_t database, umask, backup;
    };
    for (const Case& c : {Case{0600, 022, 0600}, Case{0660, 027, 0640}, Case{0664, 002, 0664}, Case{0644, 077, 0600}}) {
        SCOPED_TRACE(testing::Message() << std::oct << c.database << " umask " << c.umask);
        ScopedUmask umask(c.umask);
        ASSERT_EQ(::chmod(QFile::encodeName(FirstDatabase()).constData(), c.database), 0);
        mBackupAnswer = mOther.filePath(QStringLiteral("Sauvegarde%1.mdb").arg(c.database, 0, 8));
        ASSERT_TRUE(mSession->SaveDatabase());
        EXPECT_EQ(FileMode(mBackupAnswer), int(c.backup));

        // A restore over the database keeps the database's mode, whatever the copy's.
        const QString copy = QDir(QDir(mOther.path()).filePath(QStringLiteral("m%1").arg(c.database, 0, 8)))
                                 .filePath("DBBVPaye.mdb");
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(mBackupAnswer, copy));
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0644), 0);
        mDialogAnswer = copy;
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        ASSERT_TRUE(mSession->RestoreDatabase());
        EXPECT_EQ(mSession->DatabaseFile(), FirstDatabase());
        EXPECT_EQ(FileMode(FirstDatabase()), int(c.database));
        CurrentUserPriority = "B";

        // One that replaces nothing takes its source's mode, masked.
        mDialogAnswer = mBackupAnswer;
        ASSERT_TRUE(mSession->RestoreDatabase());
        EXPECT_EQ(mSession->DatabaseFile(), DatabasesFolder() + "/" + QFileInfo(mBackupAnswer).fileName());
        EXPECT_EQ(FileMode(mSession->DatabaseFile()), int(c.backup));
        CurrentUserPriority = "B";
        mDialogAnswer = FirstDatabase();
        mSession->Disconnect();
        ASSERT_TRUE(mSession->Connect());
        CurrentUserPriority = "B";
    }
}

TEST_F(MainWinBackupTest, ALinkedDatabaseIsRestoredWhereItLiesAndTheLinkStaysALink)
{
    // A database of the databases folder reached through a link, as a shared drive may be.
    const QString real = CopyTemplate("Reelle.mdb");
    const QString link = QDir(DatabasesFolder()).filePath("Paie.mdb");
    ASSERT_TRUE(QFile::link(real, link));
    const QString source = QDir(mOther.filePath("cle")).filePath("Paie.mdb");
    QDir().mkpath(QFileInfo(source).path());
    ASSERT_TRUE(QFile::copy(TemplateFile(), source));
    {
        Database db;
        ASSERT_TRUE(db.Open(source));
        db.Execute("create table marque (texte text)");
        db.Execute("insert into marque values('restaurée')");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);

    mDialogAnswer = source;
    mPrompts.prompter.Answer(MsgAnswer::Yes);  // a file of that name is there: replace it
    ASSERT_TRUE(mSession->RestoreDatabase());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(Marque(real), "restaurée");
    EXPECT_EQ(FileMode(real), 0600);
    EXPECT_EQ(mSession->DatabaseFile(), link);
    EXPECT_EQ(QDir(DatabasesFolder()).entryList({".velmora-copie-*"}, QDir::Files | QDir::Hidden), QStringList{});

    // Restored onto the open linked database itself: the file it designates is replaced, and
    // the message says so only then.
    {
        Database db;
        ASSERT_TRUE(db.Open(source));
        db.Execute("update marque set texte='encore'");
    }
    CurrentUserPriority = "B";
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(mSession->RestoreDatabase());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Marque(real), "encore");
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("L'ancienne base de données du même nom a été "
                                                               "remplacée par la copie."));
}

TEST_F(MainWinBackupTest, CopiesLeftByAnInterruptedBackupOrRestoreAreRemovedAndNothingElse)
{
    const QStringList ours = {".velmora-copie-a1B2c3", ".velmora-copie-a1B2c3-journal", ".velmora-essai-Zz9yX8"};
    const QStringList theirs = {".velmora-copie-de-mars.mdb", "velmora-copie-a1B2c3", ".velmora-copie-a1B2c3.bak",
                                "Copie.mdb"};
    auto lay = [&](const QString& folder) {
        for (const QString& name : ours + theirs)
            WriteTextFile(QDir(folder).filePath(name), "x");
    };
    auto left = [](const QString& folder) {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll("DBBVPaye.mdb");
        names.removeIf([](const QString& name) { return name.endsWith(".verrou"); });
        return names.join(" ").toStdString();
    };
    auto sorted = [](QStringList names) {
        names.sort();
        return names.join(" ").toStdString();
    };

    // At the start of the program, in the databases folder.
    mSession->Disconnect();
    lay(DatabasesFolder());
    NewSession();
    EXPECT_EQ(left(DatabasesFolder()), sorted(theirs));
    ASSERT_TRUE(mSession->Connect());

    // At the next backup into a folder, in that folder.
    lay(mOther.path());
    mBackupAnswer = mOther.filePath("Sauvegarde.mdb");
    ASSERT_TRUE(mSession->SaveDatabase());
    EXPECT_EQ(left(mOther.path()), sorted(theirs + QStringList{"Sauvegarde.mdb"}));

    // At the next restore, in the databases folder.
    lay(DatabasesFolder());
    mDialogAnswer = mBackupAnswer;
    ASSERT_TRUE(mSession->RestoreDatabase());
    EXPECT_EQ(left(DatabasesFolder()), sorted(theirs + QStringList{"Sauvegarde.mdb"}));
}

TEST_F(MainWinBackupTest, AFailedRestoreCopyLeavesTheCurrentDatabaseConnected)
{
    // Connected to a file outside the program folder, whose databases folder cannot be written.
    const QString argument = CopyTemplate("Argument.mdb");
    mSession->Disconnect();
    NewSession({argument});
    ASSERT_TRUE(mSession->Connect());
    QDir(DatabasesFolder()).removeRecursively();
    WriteTextFile(DatabasesFolder(), "un fichier à la place du dossier");

    mDialogAnswer = CopyTemplate("Copie.mdb");
    const auto before = mPrompts.prompter.entries.size();
    EXPECT_FALSE(mSession->RestoreDatabase());
    ASSERT_EQ(mPrompts.prompter.entries.size(), before + 1);
    EXPECT_EQ(mPrompts.prompter.entries.back().icon, MsgIcon::Error);
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("La restauration de " + mDialogAnswer + " a échoué"));
    EXPECT_TRUE(mSession->IsConnected());
    EXPECT_EQ(mSession->DatabaseFile(), argument);
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), argument);
}

} // namespace
