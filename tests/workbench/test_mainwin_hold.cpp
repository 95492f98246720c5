// One workbench at a time on one payroll database: the mark a connected workbench leaves
// beside its database, what a second workbench is told, and a database file replaced under a
// connected workbench.
#include "core/UConnect.h"
#include "test_mainwin_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kHelperFile[] = "VELMORA_TEST_OTHER_WORKBENCH";

QString MarkOf(const QString& database) { return QFileInfo(database).canonicalFilePath() + ".verrou"; }

QString UserName()
{
    const passwd* account = ::getpwuid(::geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : qEnvironmentVariable("USER");
}

/// Another workbench, in another process: this test program run again as the helper test
/// below, connected to `file` through the session's own connection until its input closes.
class OtherWorkbench {
public:
    explicit OtherWorkbench(const QString& file)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHelperFile), file);
        // The other workbench runs its one test whole, whatever share of the tests this run is.
        for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
            env.remove(QString::fromLatin1(name));
        mProcess.setProcessEnvironment(env);
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=OtherWorkbenchProcess.StaysConnectedUntilItsInputCloses")});
    }
    ~OtherWorkbench() { Quit(); }
    OtherWorkbench(const OtherWorkbench&) = delete;
    OtherWorkbench& operator=(const OtherWorkbench&) = delete;

    /// Waits for the other workbench to say it is connected (false: it stopped, or never said).
    bool Connected()
    {
        QElapsedTimer clock;
        clock.start();
        while (!mOutput.contains("connecte\n") && clock.elapsed() < 30000) {
            if (mProcess.state() == QProcess::NotRunning)
                break;
            mProcess.waitForReadyRead(200);
            mOutput += mProcess.readAllStandardOutput();
        }
        return mOutput.contains("connecte\n");
    }
    qint64 Pid() const { return mProcess.processId(); }
    /// Closes it as an operator would: it disconnects and ends.
    void Quit()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(30000))
            Kill();
    }
    /// Stops it the hard way (a crash, a machine turned off): it leaves its mark behind.
    void Kill()
    {
        mProcess.kill();
        mProcess.waitForFinished(30000);
    }

private:
    QProcess mProcess;
    QByteArray mOutput;
};

class MainWinHoldTest : public MainWinTest {
protected:
    /// A payroll database outside the program folder.
    QString Shared() { return CopyTemplate("Partagee.mdb"); }
    void WriteMark(const QString& database, const QString& host, const QDateTime& since)
    {
        WriteTextFile(MarkOf(database), QStringLiteral("Velmora : base de données ouverte\nposte=%1\nutilisateur=dupont\n"
                                                       "processus=4242\ndepuis=%2\n")
                                            .arg(host, since.toString("yyyy-MM-ddTHH:mm:ss"))
                                            .toUtf8());
    }
    bool MarkNamesThisWorkbench(const QString& database)
    {
        const QString mark = QString::fromUtf8(ReadTextFile(MarkOf(database)));
        const bool ours = mark.contains("poste=" + QSysInfo::machineHostName() + "\n") &&
                          mark.contains(QStringLiteral("processus=%1\n").arg(::getpid()));
        EXPECT_TRUE(ours) << mark.toStdString();
        return ours;
    }
    std::vector<RecordingPrompter::Entry> Questions() const
    {
        std::vector<RecordingPrompter::Entry> asked;
        for (const auto& e : mPrompts.prompter.entries)
            if (e.buttons != MsgButtons::Ok)
                asked.push_back(e);
        return asked;
    }
};

class OtherWorkbenchProcess : public MainWinTest {};

} // namespace

// Not a test of its own: the other workbench of the tests below, in a process of its own.
TEST_F(OtherWorkbenchProcess, StaysConnectedUntilItsInputCloses)
{
    const QString file = qEnvironmentVariable(kHelperFile);
    if (file.isEmpty())
        GTEST_SKIP() << "run by the tests of a second workbench only";
    NewSession({file});
    ASSERT_TRUE(mSession->Connect()) << mPrompts.prompter.Texts().join("\n").toStdString();
    std::cout << "connecte" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    mSession->Disconnect();
}

TEST_F(MainWinHoldTest, ASecondWorkbenchIsToldWhoHoldsTheFileAndSinceWhenAndIsNotConnected)
{
    const QString file = Shared();
    OtherWorkbench other(file);
    ASSERT_TRUE(other.Connected());
    const QDateTime connected = QDateTime::currentDateTime();
    EXPECT_TRUE(QFileInfo::exists(MarkOf(file)));

    NewSession({file});
    EXPECT_FALSE(mSession->Connect());
    EXPECT_FALSE(mSession->IsConnected());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    const QString told = mPrompts.prompter.entries[0].text;
    const QRegularExpression since(QStringLiteral("la base est ouverte sur le poste %1 par %2 depuis le "
                                                  "(\\d\\d/\\d\\d/\\d\\d\\d\\d) à (\\d\\d:\\d\\d)")
                                       .arg(QRegularExpression::escape(QSysInfo::machineHostName()),
                                            QRegularExpression::escape(UserName())));
    const QRegularExpressionMatch match = since.match(told);
    ASSERT_TRUE(match.hasMatch()) << told.toStdString();
    const QDateTime shown = QDateTime::fromString(match.captured(1) + " " + match.captured(2), "dd/MM/yyyy HH:mm");
    EXPECT_LE(qAbs(shown.secsTo(connected)), 120) << told.toStdString();
    EXPECT_EQ(Questions().size(), 0u);  // a workbench of this machine that runs: nothing to take over

    // Once the other one is closed, its mark is gone and the file opens here, marked as ours.
    other.Quit();
    EXPECT_FALSE(QFileInfo::exists(MarkOf(file)));
    NewSession({file});
    ASSERT_TRUE(mSession->Connect());
    EXPECT_TRUE(MarkNamesThisWorkbench(file));
    mSession->Disconnect();
    EXPECT_FALSE(QFileInfo::exists(MarkOf(file)));
}

TEST_F(MainWinHoldTest, ABackupIsNeverWrittenOverADatabaseAnotherWorkbenchHolds)
{
    NewSession();
    ASSERT_TRUE(mSession->Connect());
    const QString held = QDir(DatabasesFolder()).filePath("Collegue.mdb");
    ASSERT_TRUE(QFile::copy(TemplateFile(), held));
    OtherWorkbench other(held);
    ASSERT_TRUE(other.Connected());
    const QByteArray before = ReadTextFile(held);
    CurrentUserPriority = "A";
    mBackupAnswer = held;
    mPrompts.prompter.Answer(MsgAnswer::Yes);  // were the operator asked to replace it
    EXPECT_FALSE(mSession->SaveDatabase());
    EXPECT_EQ(ReadTextFile(held), before);
    EXPECT_TRUE(mSession->IsConnected());
    ASSERT_FALSE(mPrompts.prompter.entries.empty());
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("la base est ouverte sur le poste"))
        << mPrompts.prompter.entries.back().text.toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("Aucune sauvegarde n'a été faite."));
}

TEST_F(MainWinHoldTest, ARestoreIsRefusedWhileAnotherWorkbenchHoldsTheFileItWouldReplace)
{
    NewSession();
    ASSERT_TRUE(mSession->Connect());
    const QString held = QDir(DatabasesFolder()).filePath("Copie.mdb");
    ASSERT_TRUE(QFile::copy(TemplateFile(), held));
    OtherWorkbench other(held);
    ASSERT_TRUE(other.Connected());

    const QString source = CopyTemplate("Copie.mdb");
    {
        Database db;
        ASSERT_TRUE(db.Open(source));
        db.Execute("create table marque (texte text)");
    }
    const QByteArray before = ReadTextFile(held);
    CurrentUserPriority = "B";
    mDialogAnswer = source;
    mPrompts.prompter.Answer(MsgAnswer::Yes);  // were the operator asked to replace it
    EXPECT_FALSE(mSession->RestoreDatabase());
    EXPECT_EQ(ReadTextFile(held), before);
    EXPECT_TRUE(mSession->IsConnected());
    EXPECT_EQ(mSession->DatabaseFile(), FirstDatabase());
    ASSERT_FALSE(mPrompts.prompter.entries.empty());
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("la base est ouverte sur le poste"))
        << mPrompts.prompter.entries.back().text.toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries.back().text.contains("La base de données ouverte reste connectée."));
}

TEST_F(MainWinHoldTest, AMarkLeftOnThisMachineByAWorkbenchThatNoLongerRunsIsTakenOverWithoutAQuestion)
{
    const QString file = Shared();
    {
        OtherWorkbench other(file);
        ASSERT_TRUE(other.Connected());
        other.Kill();
    }
    ASSERT_TRUE(QFileInfo::exists(MarkOf(file)));  // left behind
    NewSession({file});
    ASSERT_TRUE(mSession->Connect()) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_EQ(mPrompts.prompter.entries.size(), 0u) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_TRUE(MarkNamesThisWorkbench(file));
}

TEST_F(MainWinHoldTest, AMarkFromAnotherMachineIsShownAndTakenOverOnlyWhenTheOperatorSaysSoWhateverItsAge)
{
    const QString file = Shared();
    const QDateTime now = QDateTime::currentDateTime();
    // Hours, days or years old: a workbench stays connected for hours, a machine may be off.
    for (const QDateTime& since : {now.addSecs(-300), now.addDays(-3), QDateTime(QDate(2019, 3, 1), QTime(8, 15))}) {
        SCOPED_TRACE(since.toString().toStdString());
        mPrompts.prompter.entries.clear();
        WriteMark(file, "POSTE-COMPTA", since);
        const QByteArray mark = ReadTextFile(MarkOf(file));

        NewSession({file});
        mPrompts.prompter.Answer(MsgAnswer::No);
        EXPECT_FALSE(mSession->Connect());
        ASSERT_EQ(Questions().size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
        EXPECT_TRUE(Questions()[0].text.contains(QStringLiteral("la base est ouverte sur le poste POSTE-COMPTA par dupont "
                                                                "depuis le %1 à %2")
                                                     .arg(since.toString("dd/MM/yyyy"), since.toString("HH:mm"))))
            << Questions()[0].text.toStdString();
        EXPECT_EQ(ReadTextFile(MarkOf(file)), mark);

        EXPECT_EQ(Questions()[0].buttons, MsgButtons::YesNo);

        NewSession({file});
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        ASSERT_TRUE(mSession->Connect());
        EXPECT_TRUE(MarkNamesThisWorkbench(file));
        mSession->Disconnect();
        EXPECT_FALSE(QFileInfo::exists(MarkOf(file)));
    }
}

TEST_F(MainWinHoldTest, ARestoreKeepsTheMarkThroughItsDisconnectionAndReconnection)
{
    NewSession();
    const mode_t mask = ::umask(077);
    const bool connected = mSession->Connect();
    ::umask(mask);
    ASSERT_TRUE(connected);
    EXPECT_TRUE(MarkNamesThisWorkbench(FirstDatabase()));
    // Whoever opens the database next may read who holds it, whatever this operator's mask.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(MarkOf(FirstDatabase())).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    const QString backup = CopyTemplate("DBBVPaye.mdb");
    CurrentUserPriority = "B";
    mDialogAnswer = backup;
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(mSession->RestoreDatabase());
    EXPECT_EQ(mSession->DatabaseFile(), FirstDatabase());
    EXPECT_TRUE(MarkNamesThisWorkbench(FirstDatabase()));
    mSession->Disconnect();
    EXPECT_FALSE(QFileInfo::exists(MarkOf(FirstDatabase())));

    // At the end of the program, still connected, the mark goes with the session.
    mDialogAnswer = FirstDatabase();
    ASSERT_TRUE(mSession->Connect());
    EXPECT_TRUE(QFileInfo::exists(MarkOf(FirstDatabase())));
    mSession.reset();
    EXPECT_FALSE(QFileInfo::exists(MarkOf(FirstDatabase())));
}

TEST_F(MainWinHoldTest, WhereNoMarkCanBeMadeTheWorkbenchConnectsAsItDidWithoutOne)
{
    // A name that leaves no room for the mark's ending: the system refuses to make it.
    const QString longName = CopyTemplate(QString(250, QLatin1Char('p')) + ".mdb");
    NewSession({longName});
    ASSERT_TRUE(mSession->Connect()) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(MarkOf(longName)));
    EXPECT_EQ(mPrompts.prompter.entries.size(), 0u) << mPrompts.prompter.Texts().join("\n").toStdString();
    mSession->Disconnect();

    // A folder (or medium) where no file can be made, even by the superuser.
    const QString file = Shared();
    bool connected = false;
    {
        ScopedImmutable readOnly(mOther.path());
        if (!readOnly.IsSet())
            SKIP_UNLESS_UNDER_CI("the immutable flag cannot be set on this file system");
        NewSession({file});
        connected = mSession->Connect();
        EXPECT_FALSE(QFileInfo::exists(MarkOf(file)));
        mSession->Disconnect();
    }
    EXPECT_TRUE(connected) << mPrompts.prompter.Texts().join("\n").toStdString();
}

namespace {

/// What the workbench does next with its database, once the file was replaced (`replace`)
/// under it.
struct NextAction {
    const char* name;
    std::function<void(Tfdb&, TVelmoraSession&, const std::function<void()>& replace)> run;
};

} // namespace

TEST_F(MainWinHoldTest, AFileReplacedUnderAConnectedWorkbenchIsToldInFrenchAtItsNextReadOrWriteAndDisconnected)
{
    const std::vector<NextAction> actions = {
        // A list or a document reading, in a window opened before the file was replaced.
        {"read", [](Tfdb& db, TVelmoraSession& s, const std::function<void()>& replace) {
             s.RunExclusive([&] {
                 replace();
                 EXPECT_FALSE(db.Db().OpenQuery("select count(*) from bv_personne"));
                 EXPECT_FALSE(db.Db().OpenQuery("select count(*) from bv_enfants"));  // told once
             });
         }},
        // A save in a window opened before.
        {"save", [](Tfdb& db, TVelmoraSession& s, const std::function<void()>& replace) {
             s.RunExclusive([&] {
                 replace();
                 try {
                     db.Db().Execute("update bv_personne set nom_fr='X' where matricule=-1");
                     ADD_FAILURE() << "written into a file that is no longer the database";
                 } catch (const DbError& e) {
                     EXPECT_EQ(e.message(), "le fichier de la base de données a été remplacé ou déplacé depuis la "
                                            "connexion : reconnectez-vous");
                 }
             });
         }},
        // The next window the main window opens (the positions list, the document menu...).
        {"window", [](Tfdb&, TVelmoraSession& s, const std::function<void()>& replace) {
             replace();
             bool opened = false;
             s.RunExclusive([&opened] { opened = true; });
             EXPECT_FALSE(opened);
         }},
        // A backup of it.
        {"backup", [this](Tfdb&, TVelmoraSession& s, const std::function<void()>& replace) {
             replace();
             CurrentUserPriority = "B";
             mBackupAnswer = mOther.filePath("Sauvegarde.mdb");
             EXPECT_FALSE(s.SaveDatabase());
             EXPECT_FALSE(QFileInfo::exists(mBackupAnswer));
         }},
    };
    for (const NextAction& action : actions) {
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(std::string(action.name) + (moved ? " (moved away)" : " (replaced)"));
            mPrompts.prompter.entries.clear();
            mDialogAnswer = FirstDatabase();
            NewSession();
            ASSERT_TRUE(mSession->Connect());
            // Another program puts another file in its place, or moves it away.
            const QString other = CopyTemplate("Remplacante.mdb");
            const QString file = FirstDatabase();
            const QString away = mOther.filePath("Deplacee.mdb");
            auto replace = [&] {
                if (moved)
                    ASSERT_TRUE(QFile::rename(file, away));
                else
                    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
            };
            action.run(mDb, *mSession, replace);
            EXPECT_FALSE(mSession->IsConnected());
            ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
            const QString told = mPrompts.prompter.entries[0].text;
            EXPECT_TRUE(told.contains("le fichier de la base de données a été remplacé ou déplacé depuis la "
                                      "connexion : reconnectez-vous"))
                << told.toStdString();
            EXPECT_FALSE(told.contains("readonly")) << told.toStdString();
            mSession.reset();
            mDb.Db().Close();
            if (moved)
                QFile::rename(away, file);
            QFile::remove(other);
        }
    }
}

TEST_F(MainWinHoldTest, ADatabaseNameHoldingALineBreakIsRefusedAtConnectionAndRestoreAndNeverRegistered)
{
    const QString broken = CopyTemplate("Paie\n[AUTRE]\n.mdb");
    NewSession({broken});
    EXPECT_FALSE(mSession->Connect());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("caractère de contrôle"));
    EXPECT_FALSE(QFileInfo::exists(MarkOf(broken)));

    mPrompts.prompter.entries.clear();
    NewSession();
    ASSERT_TRUE(mSession->Connect());
    CurrentUserPriority = "B";
    mDialogAnswer = broken;
    EXPECT_FALSE(mSession->RestoreDatabase());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("caractère de contrôle"));
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("La base de données ouverte reste connectée."));
    EXPECT_EQ(QDir(DatabasesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"DBBVPaye.mdb", "DBBVPaye.mdb.verrou"}));
    EXPECT_FALSE(ReadTextFile(mExe.filePath("odbc.ini")).contains("[AUTRE]"));
}
