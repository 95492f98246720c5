// Connection of a payroll database: file name and version checks, update files with their
// history, login, data sets, and the user data source entry. Copies of the template
// database in a temporary folder, with a temporary ODBC user file.
#include "common/Clock.h"
#include "common/Progress.h"
#include "core/UConnect.h"
#include "core/UDB.h"
#include "core/UUsers.h"
#include "platform/db/DataModule.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

// A DataModule whose data sets are KeyedTable objects built from "name:index fields" strings. Each
// table is registered in the order given, so DataSets()[i] in the tests is the table from
// tables[i]. An empty list gives a module with no data sets.
class TestModule : public DataModule {
public:
    /// Tables as "name:index fields".
    explicit TestModule(const QStringList& tables)
    {
        for (const QString& t : tables) {
            // section(':', 0, 0) takes the text before the first colon as the table name, and
            // section(':', 1) takes the rest as the index fields. For example,
            // "bv_personne:MATRICULE" gives table "bv_personne" indexed on "MATRICULE".
            mTables.push_back(std::make_unique<KeyedTable>(mDatabase, t.section(':', 0, 0), t.section(':', 1)));
            // The vector keeps ownership through unique_ptr, and RegisterDataSet receives only the
            // raw pointer of the table just added.
            RegisterDataSet(mTables.back().get());
        }
    }
    // Owns the tables in construction order, which is the same order as their registration.
    std::vector<std::unique_ptr<KeyedTable>> mTables;
};

/// Cancels every window and counts them.
struct CountingDialogs : UserDialogs {
    // Counts every dialog the code under test asks for. The login test reads it to prove whether a
    // password window was requested.
    int shown = 0;
    // Each override uses the comma operator: it counts the call first, then returns the cancel
    // answer (false, or -1 for CheckPasswordDialog).
    bool AskPasswordDialog(QString&) override { return ++shown, false; }
    int CheckPasswordDialog(const QStringList&, const QStringList&, int) override { return ++shown, -1; }
    bool ChangePasswordDialog(const QString&, QString&, int) override { return ++shown, false; }
    bool UserListDialog(TUserList&) override { return ++shown, false; }
    bool UpdateUserDialog(QString&, QString&, bool) override { return ++shown, false; }
};

// Replaces the file with exactly the given bytes, with no text conversion. The ASSERT returns only
// from this helper, so the calling test goes on and fails on its later checks.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// Returns the raw bytes, or an empty array when the file cannot be opened, so a missing file
// compares equal to an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh temporary folder holding a copy of the template database, an update
// folder, a redirected ODBC user file, a fixed clock, captured messages and counting dialogs.
class ConnectTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saves the previous ODBCINI for TearDown, then points it into the temporary folder.
        // RegisterAccessDSN and connections then write the odbc.ini that the tests read back
        // there.
        mOldOdbcIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(mDir.filePath("odbc.ini")));
        // An empty result means the copy failed. Some tests call CopyTemplateDatabase again to get
        // a fresh file.
        mFile = CopyTemplateDatabase(mDir, "Paie2024.mdb");
        ASSERT_FALSE(mFile.isEmpty());
        QDir(mDir.path()).mkdir("update");
        // Question marks stand for single characters, so a name like "updatevelmorabv.avril.bv"
        // does not fit and is never applied. Names differing only in letter case do fit:
        // UPDATEVELMORABV.….BV files run.
        mMask = mDir.filePath("update/updatevelmorabv.????.??.??.bv");
    }
    void TearDown() override { qputenv("ODBCINI", mOldOdbcIni); }

    // Wraps ConnectDatabase with the alias "DBVELMORA" and DATABASE_VERSION as the expected
    // version. Login is off by default and the sixth argument is false. The mask chooses which
    // update files are looked for; tests that want updates pass mMask.
    int Connect(DataModule& module, const QString& file, bool login = false, const QString& mask = {})
    {
        return ConnectDatabase(&module, "DBVELMORA", file, DATABASE_VERSION, login, false, mask);
    }
    /// Runs SQL on the test database outside the module.
    void Sql(const QString& sql)
    {
        Database db;
        ASSERT_TRUE(db.Open(mFile));
        db.Execute(sql);
    }
    // Returns the first column of each row as text, in query order. A query that cannot be opened
    // yields an empty list, so a missing table reads like an empty one.
    QStringList Column(Database& db, const QString& sql)
    {
        QStringList out;
        auto q = db.OpenQuery(sql);
        if (q)
            for (q->First(); !q->Eof(); q->Next())
                out << q->Value(0).toString();
        return out;
    }
    void Update(const QString& name, const QByteArray& body, bool marker = true)
    {
        WriteFile(mDir.filePath("update/" + name),
                  "MESSAGE=mise à jour\r\nVERSION=1\r\n" + QByteArray(marker ? "<SQL>\r\n" : "") + body);
    }

    /// Three update files; the middle one holds `middle`.
    void ThreeUpdates(const QByteArray& middle)
    {
        // The names sort so that this file runs first, the `middle` file second and the third one
        // last. Each body inserts one value into a one-column journal table.
        Update("updatevelmorabv.2010.02.27.bv", "insert into journal values('0227')\r\n");
        Update("updatevelmorabv.2010.03.01.bv", middle);
        Update("updatevelmorabv.2010.04.01.bv", "insert into journal values('0401')\r\n");
    }
    /// Only the first of ThreeUpdates ran and is recorded, and one message told: its text.
    QString OnlyTheFirstUpdateApplied(Database& db)
    {
        // Only the first file's row is in journal. The history stores the file name in upper case.
        EXPECT_EQ(Column(db, "select quoi from journal"), QStringList{"0227"});
        EXPECT_EQ(Column(db, "select sqlfile from UPDATESQLFILEHIST"), QStringList{"UPDATEVELMORABV.2010.02.27.BV"});
        // EXPECT rather than ASSERT, and the empty-list guard below, let callers still check the
        // text when the count is wrong, without reading past the end.
        EXPECT_EQ(mPrompts.prompter.entries.size(), 1u);
        return mPrompts.prompter.entries.empty() ? QString() : mPrompts.prompter.entries[0].text;
    }

    QTemporaryDir mDir;
    QString mFile;
    QString mMask;
    QByteArray mOldOdbcIni;
    // Freezes the date, so the date_maj column of the update history reads this day in
    // day/month/year form.
    FixedClock mClock{QDate(2024, 3, 15)};
    ScopedClock mClockScope{mClock};
    // Captures messages in prompter.entries instead of showing them. The tests count entries and
    // search their text.
    PrompterGuard mPrompts;
    CountingDialogs mDialogs;
    // Installs mDialogs for the duration of the test, so login windows reach the counting dialogs.
    ScopedUserDialogs mDialogScope{mDialogs};
};

} // namespace

TEST_F(ConnectTest, FilesThatCannotBeConnected)
{
    TestModule module({});
    const QString missing = mDir.filePath("absente.mdb");
    // A missing file fails to connect, and the next check proves the attempt did not create it.
    EXPECT_EQ(Connect(module, missing), CONNECT_FAILED);
    EXPECT_FALSE(QFileInfo::exists(missing));  // nothing created

    const QString text = mDir.filePath("notes.mdb");
    WriteFile(text, "ceci n'est pas une base de données\n");
    // A file that is not a database fails too, and its bytes stay exactly as written.
    EXPECT_EQ(Connect(module, text), CONNECT_FAILED);
    EXPECT_EQ(ReadFile(text), "ceci n'est pas une base de données\n");

    const QString dotted = mDir.filePath("pay.2010.mdb");
    QFile::copy(mFile, dotted);
    // A dot inside the base name is refused as a bad file name. The module's database stays closed
    // and one message names the full path.
    EXPECT_EQ(Connect(module, dotted), CONNECT_BAD_FILE_NAME);
    EXPECT_FALSE(module.Db().IsOpen());
    EXPECT_EQ(mPrompts.prompter.Texts(),
              QStringList{"Nom du fichier de base de données incorrecte\r\n" + dotted});
    const QString dashed = mDir.filePath("pay-2010.mdb");
    QFile::copy(mFile, dashed);
    // A dash is accepted. A successful connection records the file and the alias, read back
    // through CurrentDatabaseFile and CurrentAlias.
    EXPECT_EQ(Connect(module, dashed), CONNECT_OK);
    EXPECT_EQ(CurrentDatabaseFile(), dashed);
    EXPECT_EQ(CurrentAlias(), "DBVELMORA");

    // A null module is reported as CONNECT_NO_DATABASE, even for the valid template file.
    EXPECT_EQ(ConnectDatabase(nullptr, "DBVELMORA", mFile, DATABASE_VERSION, false, false, {}),
              CONNECT_NO_DATABASE);
}

TEST_F(ConnectTest, VersionMarker)
{
    struct Case {
        const char* sql;
        int status;
    };
    // First case: a value differing from the expected one only by surrounding spaces and letter
    // case is accepted. Third case: the template row plus an inserted row gives two rows, which is
    // a mismatch. Fourth case: no version table is a mismatch too.
    const Case cases[] = {
        {"update version set version=' paye2010-02-27  '", CONNECT_OK},
        {"update version set version='PAYE2009-01-01'", CONNECT_VERSION_MISMATCH},
        {"insert into version values('PAYE2010-02-27')", CONNECT_VERSION_MISMATCH},  // two rows
        {"drop table version", CONNECT_VERSION_MISMATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Each case starts from a new copy, so one case's change to the version table does not
        // carry into the next.
        mFile = CopyTemplateDatabase(mDir, "Paie2024.mdb");
        Sql(c.sql);
        TestModule module({"users:username"});
        EXPECT_EQ(Connect(module, mFile), c.status);
        // The database is left open only when the status is CONNECT_OK; every mismatch closes it.
        EXPECT_EQ(module.Db().IsOpen(), c.status == CONNECT_OK);
    }
    // No expected version: no check.
    TestModule module({});
    // At this point mFile is the copy whose version table was dropped, so CONNECT_OK with an empty
    // expected version proves that no check runs.
    EXPECT_EQ(ConnectDatabase(&module, "DBVELMORA", mFile, "", false, false, {}), CONNECT_OK);
}

TEST_F(ConnectTest, UpdateFilesRunOnceInNameOrder)
{
    Sql("create table journal (n integer primary key, quoi text)");
    // The history already lists this name in lower case. The mixed-case file on the next line is
    // therefore skipped, which shows the history comparison ignores letter case.
    Sql("insert into UPDATESQLFILEHIST values('updatevelmorabv.2010.01.01.bv','01/01/2010')");
    Update("UpdateVelmoraBV.2010.01.01.bv", "insert into journal(quoi) values('déjà appliqué')\r\n");
    // The failing middle statement does not stop the file: the statements before and after it run,
    // and no message is shown.
    Update("updatevelmorabv.2010.03.01.bv", "insert into journal(quoi) values('0301')\r\n"
                                            "insert into nulle_part values(1)\r\n"  // fails, ignored
                                            "insert into journal(quoi) values('0301 bis')\r\n");
    Update("UPDATEVELMORABV.2010.02.27.BV", "insert into journal(quoi) values('0227')\r\n");
    // Without the "<SQL>" marker line this file is not applied and not recorded.
    Update("updatevelmorabv.2010.04.01.bv", "insert into journal(quoi) values('sans marqueur')\r\n", false);
    Update("updatevelmorabv.avril.bv", "insert into journal(quoi) values('autre nom')\r\n");

    TestModule module({});
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    Database& db = module.Db();
    // Ordering by the integer primary key n gives insertion order, proving the file-name order of
    // execution.
    EXPECT_EQ(Column(db, "select quoi from journal order by n"), (QStringList{"0227", "0301", "0301 bis"}));
    // Applied files are recorded in upper case with the fixed clock's day. The existing lower-case
    // row keeps its own name and date.
    EXPECT_EQ(Column(db, "select sqlfile || ' ' || date_maj from UPDATESQLFILEHIST order by sqlfile"),
              (QStringList{"updatevelmorabv.2010.01.01.bv 01/01/2010", "UPDATEVELMORABV.2010.02.27.BV 15/03/2024",
                           "UPDATEVELMORABV.2010.03.01.BV 15/03/2024"}));
    EXPECT_TRUE(mPrompts.prompter.entries.empty());

    // A second connection applies nothing again; a marker added later makes the file count.
    Update("updatevelmorabv.2010.04.01.bv", "insert into journal(quoi) values('0401')\r\n");
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    EXPECT_EQ(Column(module.Db(), "select quoi from journal order by n"),
              (QStringList{"0227", "0301", "0301 bis", "0401"}));
}

TEST_F(ConnectTest, UnreadableUpdateHistoryAppliesNothing)
{
    Sql("drop table UPDATESQLFILEHIST");
    // A history table without the expected sqlfile column cannot be read. The connection still
    // succeeds, no update runs, and one message says so.
    Sql("create table UPDATESQLFILEHIST (nom text)");
    Sql("create table journal (quoi text)");
    Update("updatevelmorabv.2010.02.27.bv", "insert into journal values('0227')\r\n");
    TestModule module({});
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    EXPECT_TRUE(Column(module.Db(), "select quoi from journal").isEmpty());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("aucune mise à jour n'a été appliquée"));
}

TEST_F(ConnectTest, Login)
{
    // Set to another value first, to prove that connecting with an empty users table resets the
    // priority to "A".
    CurrentUserPriority = "C";
    TestModule module({"users:username"});
    // An empty users table: in with full rights, no window.
    EXPECT_EQ(Connect(module, mFile, true), CONNECT_OK);
    EXPECT_EQ(CurrentUserPriority, "A");
    EXPECT_EQ(CurrentUserName, "");
    EXPECT_EQ(mDialogs.shown, 0);

    // A user with a password and a cancelled window: refused, session closed.
    Sql("insert into users values('ALI','SECRET','B')");
    // A user with a password plus a cancelled window refuses the login after one dialog. The
    // database and the module's data set are both closed.
    EXPECT_EQ(Connect(module, mFile, true), CONNECT_LOGIN_REFUSED);
    EXPECT_EQ(mDialogs.shown, 1);
    EXPECT_FALSE(module.Db().IsOpen());
    EXPECT_FALSE(module.DataSets()[0]->IsOpen());

    // Users that cannot be read refuse the login instead of letting everyone in.
    Sql("drop table users");
    Sql("create table users (nom text)");
    // A users table that cannot be read refuses the login. The message carries the SQL error text
    // after a fixed sentence.
    EXPECT_EQ(Connect(module, mFile, true), CONNECT_LOGIN_REFUSED);
    EXPECT_EQ(mPrompts.prompter.Texts().join("|").toStdString(),
              "La liste des utilisateurs ne peut pas être lue :\nno such column: username");

    // A database without the table gets it.
    Sql("drop table users");
    // With no users table at all, the connection creates it and lets the login through.
    EXPECT_EQ(Connect(module, mFile, true), CONNECT_OK);
    EXPECT_TRUE(module.Db().TableExists("users"));
}

TEST_F(ConnectTest, DataSetsOpenedWithProgressAndOneMessage)
{
    RecordingProgress progress;
    ScopedProgressSink scope(progress);
    // Two of the four tables do not exist. The others open, and both missing names are gathered
    // into a single message separated by a dashed line.
    TestModule module({"users:username", "absente1:x", "version:version", "absente2:x"});
    EXPECT_EQ(ConnectDatabase(&module, "DBVELMORA", mFile, DATABASE_VERSION, false, true, {}), CONNECT_OK);
    EXPECT_TRUE(module.DataSets()[0]->IsOpen());
    EXPECT_FALSE(module.DataSets()[1]->IsOpen());
    EXPECT_TRUE(module.DataSets()[2]->IsOpen());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    const QString text = mPrompts.prompter.entries[0].text;
    EXPECT_TRUE(text.contains("absente1") && text.contains("absente2")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n------------\n"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Certaines tables de la base de données n'ont pas pu être ouvertes. "
                                               "Rien n'a été modifié dans la base de données.")))
        << text.toStdString();
    // With the sixth argument true, progress starts with the data set count (4), takes one step
    // per data set, missing or not, and closes.
    EXPECT_EQ(progress.events, (QStringList{"create", "start 4 Ouverture de la base de données… s.v.p patientez",
                                            "step 1", "step 1", "step 1", "step 1", "close"}));
}

TEST_F(ConnectTest, TablesThatCannotBeOpenedAfterAnUpdateDoNotSayNothingChanged)
{
    // The update file changed the database in this same connection: the message about the
    // tables must not say otherwise.
    Sql("create table journal (quoi text)");
    Update("updatevelmorabv.2010.02.27.bv", "insert into journal values('0227')\r\n");
    TestModule module({"users:username", "absente1:x"});
    // The update ran in this same connection, so the message about unopened tables must drop its
    // "nothing changed" sentence.
    ASSERT_EQ(ConnectDatabase(&module, "DBVELMORA", mFile, DATABASE_VERSION, false, false, mMask), CONNECT_OK);
    EXPECT_EQ(Column(module.Db(), "select quoi from journal"), QStringList{"0227"});
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    const QString text = mPrompts.prompter.entries[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Certaines tables de la base de données n'ont pas pu être ouvertes.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("absente1"));
    EXPECT_FALSE(text.contains(QStringLiteral("Rien n'a été modifié"))) << text.toStdString();
}

TEST_F(ConnectTest, UserDataSourceEntry)
{
    const QString ini = mDir.filePath("odbc.ini");
    WriteFile(ini, "[ODBC Data Sources]\nAUTRE=PostgreSQL\n\n[AUTRE]\nDriver=PostgreSQL\nDatabase=x\n");
    // Adds our source to the list section and a section of its own, after the existing AUTRE
    // entries, which stay as they were.
    ASSERT_TRUE(RegisterAccessDSN("DBVELMORA", mFile));
    const QString other = mDir.filePath("Autre.mdb");
    // The second call differs only by case in the name. It replaces the entry instead of adding
    // one, and its Description and Database come from this call.
    ASSERT_TRUE(RegisterAccessDSN("dbvelmora", other));  // names ignore case, as the ODBC manager
    const QString expected = "[ODBC Data Sources]\nAUTRE=PostgreSQL\nDBVELMORA=SQLite3\n\n"
                             "[AUTRE]\nDriver=PostgreSQL\nDatabase=x\n\n"
                             "[DBVELMORA]\nDescription=dbvelmora\nDriver=SQLite3\nDatabase="
                             + other + "\n";
    EXPECT_EQ(ReadFile(ini).toStdString(), expected.toStdString());

    // Connecting registers the file it opens; no user file yet: one is made.
    QFile::remove(ini);
    TestModule module({});
    ASSERT_EQ(Connect(module, mFile), CONNECT_OK);
    EXPECT_TRUE(QString::fromUtf8(ReadFile(ini)).contains("Database=" + mFile + "\n"));
}

TEST_F(ConnectTest, AnUpdateFileAndItsHistoryRowGoTogether)
{
    Sql("create table journal (quoi text)");
    // The trigger aborts only the history insert for the middle file, so that file runs and then
    // cannot be recorded.
    Sql("create trigger refus before insert on UPDATESQLFILEHIST when new.sqlfile like '%03.01%' "
        "begin select raise(abort, 'disque plein'); end");
    ThreeUpdates("insert into journal values('0301')\r\n");
    TestModule module({});
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    // The file that could not be recorded is undone, and the ones after it wait for the next time.
    const QString text = OnlyTheFirstUpdateApplied(module.Db());
    // The message names the refused file and says that the earlier files stay applied.
    EXPECT_TRUE(text.contains("updatevelmorabv.2010.03.01.bv"));
    // The file before it did change the database: the message does not say otherwise.
    EXPECT_FALSE(text.contains(QStringLiteral("Rien n'a été modifié"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Les mises à jour appliquées avant elle le restent")))
        << text.toStdString();
}

TEST_F(ConnectTest, AnUpdateFileThatCannotRunNamesItsLineAndWhyAndTheNextOnesWait)
{
    Sql("create table journal (quoi text)");
    // One row with key 1, so inserting key 1 again hits the unique constraint.
    Sql("create table cle (k integer primary key)");
    Sql("insert into cle values (1)");
    const struct {
        const char* what;
        QByteArray body;
        QStringList told;
    } cases[] = {
        {"a conflict that ends the transaction",
         "insert into journal values('0301')\r\ninsert or rollback into cle values (1)\r\n"
         "insert into journal values('0301 bis')\r\n",
         {"updatevelmorabv.2010.03.01.bv", "sa ligne 5", "UNIQUE constraint failed: cle.k",
          "insert or rollback into cle values (1)"}},
        {"a statement on several lines",
         "create trigger suivi after insert on cle begin\r\ninsert into journal values('cle');\r\nend;\r\n",
         {"updatevelmorabv.2010.03.01.bv", "la ligne 4 n'est pas une instruction complète",
          "create trigger suivi after insert on cle begin"}},
        {"a text left open", "insert into journal values('03\r\n01')\r\n",
         {"updatevelmorabv.2010.03.01.bv", "la ligne 4 n'est pas une instruction complète"}},
        {"a table definition split inside its parentheses",
         "create table u (a integer,\r\nb integer);\r\n",
         {"updatevelmorabv.2010.03.01.bv", "la ligne 4 n'est pas une instruction complète", "create table u"}},
        {"values split", "insert into journal values (\r\n'0301');\r\n",
         {"updatevelmorabv.2010.03.01.bv", "la ligne 4 n'est pas une instruction complète"}},
        {"a CASE split before its END", "insert into journal select case when 1 then 'a'\r\nelse 'b' end\r\n",
         {"updatevelmorabv.2010.03.01.bv", "la ligne 4 n'est pas une instruction complète"}},
        {"a statement split after a complete one",
         "insert into journal values ('0301'); insert into journal values (\r\n'0301 bis')\r\n",
         {"updatevelmorabv.2010.03.01.bv", "la ligne 4 n'est pas une instruction complète"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets between cases: empty journal, no history (so the first file runs again) and a
        // rebuilt update folder.
        Sql("delete from journal");
        Sql("drop table if exists UPDATESQLFILEHIST");
        QDir(mDir.filePath("update")).removeRecursively();
        QDir(mDir.path()).mkdir("update");
        ThreeUpdates(c.body);
        mPrompts.prompter.entries.clear();
        TestModule module({});
        ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
        const QString text = OnlyTheFirstUpdateApplied(module.Db());
        for (const QString& part : c.told)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains("annulée par le moteur")) << text.toStdString();
        // Closes the module's connection before the next case's Sql calls open the file through a
        // separate Database.
        module.Db().Close();
    }
}

TEST_F(ConnectTest, AnUpdateFileBeginningWithAByteOrderMarkIsAppliedAndRecorded)
{
    Sql("create table journal (quoi text)");
    // Saved in UTF-8 by an editor that marks it so, the marker line first.
    WriteFile(mDir.filePath("update/updatevelmorabv.2010.03.01.bv"),
              "\xEF\xBB\xBF<SQL>\r\ninsert into journal values('منحة')\r\n");
    TestModule module({});
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_EQ(Column(module.Db(), "select quoi from journal"), QStringList{"منحة"});
    EXPECT_EQ(Column(module.Db(), "select sqlfile from UPDATESQLFILEHIST"),
              QStringList{"UPDATEVELMORABV.2010.03.01.BV"});
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    // The second connection finds the recorded name, so the row is not inserted twice.
    EXPECT_EQ(Column(module.Db(), "select quoi from journal"), QStringList{"منحة"}); // applied once
}

TEST_F(ConnectTest, AFirstUpdateFileThatCannotBeRecordedLeavesTheDatabaseAsItWas)
{
    Sql("create table journal (quoi text)");
    // With no WHEN clause the trigger refuses every history insert, so even the first file is
    // undone. Here the message does say nothing was changed.
    Sql("create trigger refus before insert on UPDATESQLFILEHIST "
        "begin select raise(abort, 'disque plein'); end");
    Update("updatevelmorabv.2010.02.27.bv", "insert into journal values('0227')\r\n");
    TestModule module({});
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    EXPECT_TRUE(Column(module.Db(), "select quoi from journal").isEmpty());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QStringLiteral("Rien n'a été modifié")))
        << mPrompts.prompter.entries[0].text.toStdString();
}

TEST_F(ConnectTest, AnUpdateFileHoldingATransactionStatementRunsNothingAndWaits)
{
    Sql("create table journal (quoi text)");
    Update("updatevelmorabv.2010.02.27.bv", "insert into journal values('0227')\r\n");
    Update("updatevelmorabv.2010.03.01.bv", "insert into journal values('0301')\r\n"
                                            "commit\r\n"
                                            "insert into journal values('0301 bis')\r\n");
    Update("updatevelmorabv.2010.04.01.bv", "insert into journal values('0401')\r\n");
    TestModule module({});
    // The refusal repeats at each connection: the file is never recorded, so it is retried and
    // refused again with the same message.
    for (int connection = 1; connection <= 2; ++connection) {
        SCOPED_TRACE(connection);
        mPrompts.prompter.entries.clear();
        ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
        // Nothing of the refused file ran; the files after it wait for it.
        EXPECT_EQ(Column(module.Db(), "select quoi from journal"), QStringList{"0227"});
        EXPECT_EQ(Column(module.Db(), "select sqlfile from UPDATESQLFILEHIST"),
                  QStringList{"UPDATEVELMORABV.2010.02.27.BV"});
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        const QString text = mPrompts.prompter.entries[0].text;
        EXPECT_TRUE(text.contains("updatevelmorabv.2010.03.01.bv")) << text.toStdString();
        EXPECT_TRUE(text.contains("ligne 5")) << text.toStdString();
        // The message names the statement in upper case, COMMIT, whatever its case in the file.
        EXPECT_TRUE(text.contains("COMMIT")) << text.toStdString();
    }

    // A VACUUM cannot run inside the file's transaction either; the corrected file runs.
    Update("updatevelmorabv.2010.03.01.bv", "insert into journal values('0301')\r\nvacuum\r\n");
    mPrompts.prompter.entries.clear();
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("VACUUM"));
    Update("updatevelmorabv.2010.03.01.bv", "insert into journal values('0301')\r\n");
    mPrompts.prompter.entries.clear();
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
    EXPECT_EQ(Column(module.Db(), "select quoi from journal"), (QStringList{"0227", "0301", "0401"}));
}

// The user file belongs to other programs too: written only when our entry must change, and
// every byte of theirs kept (their texts may be in any encoding, their lines end in CR LF).
TEST_F(ConnectTest, TheUserDataSourceFileKeepsEveryOtherByteAndIsWrittenOnlyWhenOurEntryChanges)
{
    const QString ini = mDir.filePath("odbc.ini");
    // The other programs' bytes include non-ASCII values in an unknown encoding. The results are
    // compared in hex so any changed byte shows.
    const QByteArray theirs = "; partag\xe9 par plusieurs programmes\r\n"
                              "[ODBC Data Sources]\r\n"
                              "AUTRE=PostgreSQL\r\n"
                              "\r\n"
                              "[AUTRE]\r\n"
                              "Description=Donn\xe9" "es de l'\xe9t\xe9 \xa4\r\n"
                              "Database=/srv/caf\xe9.db\r\n";
    WriteFile(ini, theirs);
    ASSERT_TRUE(RegisterAccessDSN("DBVELMORA", mFile));
    // Our source line goes at the end of the list section, before its blank line. Our section
    // follows a blank line after the last one, using the file's CR LF line ends and the name as
    // Description.
    const QByteArray first = "; partag\xe9 par plusieurs programmes\r\n"
                             "[ODBC Data Sources]\r\n"
                             "AUTRE=PostgreSQL\r\n"
                             "DBVELMORA=SQLite3\r\n"
                             "\r\n"
                             "[AUTRE]\r\n"
                             "Description=Donn\xe9" "es de l'\xe9t\xe9 \xa4\r\n"
                             "Database=/srv/caf\xe9.db\r\n"
                             "\r\n"
                             "[DBVELMORA]\r\n"
                             "Description=DBVELMORA\r\n"
                             "Driver=SQLite3\r\n"
                             "Database=" + QFile::encodeName(mFile) + "\r\n";
    EXPECT_EQ(ReadFile(ini).toHex(' ').toStdString(), first.toHex(' ').toStdString());

    // The same entry again (at every connection): the file is not touched.
    const QDateTime old(QDate(2001, 1, 1), QTime(12, 0), Qt::UTC);
    {
        // Backdates the modification time so that any rewrite of the file becomes visible.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(RegisterAccessDSN("DBVELMORA", mFile));
    TestModule module({});
    ASSERT_EQ(Connect(module, mFile), CONNECT_OK);
    // Re-registering the same entry and connecting leave both the time and the bytes unchanged.
    EXPECT_EQ(QFileInfo(ini).lastModified().toUTC(), old);
    EXPECT_EQ(ReadFile(ini), first);

    // Another database: only our Database line changes.
    const QString other = mDir.filePath("Autre.mdb");
    ASSERT_TRUE(RegisterAccessDSN("DBVELMORA", other));
    QByteArray second = first;
    // Pointing to another database changes only our Database line; every other byte stays.
    second.replace("Database=" + QFile::encodeName(mFile), "Database=" + QFile::encodeName(other));
    EXPECT_EQ(ReadFile(ini).toHex(' ').toStdString(), second.toHex(' ').toStdString());

    // A last line without its line break keeps its bytes; ours follow on lines of their own.
    WriteFile(ini, "[AUTRE]\nDatabase=/srv/caf\xe9.db");
    ASSERT_TRUE(RegisterAccessDSN("DBVELMORA", mFile));
    EXPECT_EQ(ReadFile(ini).toStdString(),
              ("[AUTRE]\nDatabase=/srv/caf\xe9.db\n\n[ODBC Data Sources]\nDBVELMORA=SQLite3\n\n[DBVELMORA]\n"
               "Description=DBVELMORA\nDriver=SQLite3\nDatabase=" + QFile::encodeName(mFile) + "\n")
                  .toStdString());
}

// Files written by other tools: a byte-order mark, comments after a section's name, CR LF line
// ends with no break after the last line. Our entry is added once, in the file's own line ends.
TEST_F(ConnectTest, TheUserDataSourceFileIsReadAsOtherToolsWriteIt)
{
    const QString ini = mDir.filePath("odbc.ini");
    const QByteArray file = QFile::encodeName(mFile);
    // Our section as it must appear, in CR LF, when the file has none yet.
    const QByteArray ours = "[DBVELMORA]\r\nDescription=DBVELMORA\r\nDriver=SQLite3\r\nDatabase=" + file + "\r\n";
    const struct {
        const char* what;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[ODBC Data Sources]\r\nAUTRE=PostgreSQL\r\n",
         "\xEF\xBB\xBF[ODBC Data Sources]\r\nAUTRE=PostgreSQL\r\nDBVELMORA=SQLite3\r\n\r\n" + ours},
        {"comments after the section names",
         "[ODBC Data Sources] ; sources\nAUTRE=PostgreSQL\n[DBVELMORA]   # paye\nDescription=DBVELMORA\n"
         "Driver=SQLite3\nDatabase=" + file + "\n",
         "[ODBC Data Sources] ; sources\nAUTRE=PostgreSQL\nDBVELMORA=SQLite3\n[DBVELMORA]   # paye\n"
         "Description=DBVELMORA\nDriver=SQLite3\nDatabase=" + file + "\n"},
        {"CR LF without a last line break", "[AUTRE]\r\nDatabase=/srv/autre.db",
         "[AUTRE]\r\nDatabase=/srv/autre.db\r\n\r\n[ODBC Data Sources]\r\nDBVELMORA=SQLite3\r\n\r\n" + ours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(ini, c.before);
        ASSERT_TRUE(RegisterAccessDSN("DBVELMORA", mFile));
        EXPECT_EQ(ReadFile(ini).toStdString(), c.after.toStdString());
    }
}


TEST_F(ConnectTest, ADatabaseThatCannotBeWrittenIsAnnouncedOnce)
{
    Sql("create table journal (quoi text)");
    Update("updatevelmorabv.2010.02.27.bv", "insert into journal values('0227')\r\n");
    // Makes the database file unmodifiable for the test's scope. The test is skipped where that
    // cannot be done.
    ScopedImmutable immutable(mFile);
    if (!immutable.IsSet())
        GTEST_SKIP() << "the file cannot be made unmodifiable here";
    TestModule module({"bv_personne:MATRICULE"});
    // The connection still succeeds but opens the database read-only. A single message names the
    // file and says nothing can be saved, and the waiting update is not applied.
    ASSERT_EQ(Connect(module, mFile, true, mMask), CONNECT_OK);
    EXPECT_TRUE(module.Db().IsReadOnly());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    const QString text = mPrompts.prompter.entries[0].text;
    EXPECT_TRUE(text.contains(mFile)) << text.toStdString();
    EXPECT_TRUE(text.contains("lecture seule")) << text.toStdString();
    EXPECT_TRUE(text.contains("rien ne pourra y être enregistré")) << text.toStdString();
    EXPECT_TRUE(Column(module.Db(), "select quoi from journal").isEmpty());
}

TEST_F(ConnectTest, APayScalePeriodAddedWithoutItsGridIsToldAtEachConnection)
{
    // The template: every period has its grid; nothing is said.
    Tfdb module;
    // The unchanged template gives no message at connection.
    ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
    EXPECT_TRUE(mPrompts.prompter.entries.empty()) << mPrompts.prompter.Texts().join('\n').toStdString();

    // A reform entered through an update file: period 12 from 01/11/2026.
    Update("updatevelmorabv.2026.10.01.bv", "insert into bv_periode_bareme (periode_bareme, ddebut, dfin) "
                                            "values (12, '01/11/2026', '31/12/9999')\r\n");
    // The warning is given again at each connection, not only when the update runs. It has the
    // title "Connexion", a warning icon, and opens with the period's number, its start and the
    // period whose grid is used.
    for (int connexion = 0; connexion < 2; ++connexion) {
        SCOPED_TRACE(connexion);
        mPrompts.prompter.entries.clear();
        ASSERT_EQ(Connect(module, mFile, false, mMask), CONNECT_OK);
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join('\n').toStdString();
        const auto& message = mPrompts.prompter.entries[0];
        EXPECT_EQ(message.title, QStringLiteral("Connexion"));
        EXPECT_EQ(message.icon, MsgIcon::Warning);
        EXPECT_TRUE(message.text.startsWith(
            QStringLiteral("La période de barème 12 (à partir du 01/11/2026) n'a pas de grille propre : elle est "
                           "payée sur la grille de la période 11.\n")))
            << message.text.toStdString();
    }
}

TEST_F(ConnectTest, ANameHoldingAControlCharacterNeverReachesTheDataSourceFile)
{
    const QString ini = mDir.filePath("odbc.ini");
    WriteFile(ini, "[ODBC Data Sources]\n");
    const QByteArray before = ReadFile(ini);
    // A line break could open a section of its own; a tab or an escape is refused the same way.
    for (const QString& name : {QStringLiteral("Paie\n[AUTRE]\nDriver=x.mdb"), QStringLiteral("Paie\r2024.mdb"),
                                QStringLiteral("Paie\t2024.mdb"), QStringLiteral("Paie\x1b" "2024.mdb")}) {
        SCOPED_TRACE(name.toStdString());
        mPrompts.prompter.entries.clear();
        const QString file = mDir.filePath(name);
        ASSERT_TRUE(QFile::copy(mFile, file));
        TestModule module({});
        // The name is refused before the database opens, and the user file keeps its bytes.
        EXPECT_EQ(Connect(module, file), CONNECT_BAD_FILE_NAME);
        EXPECT_FALSE(module.Db().IsOpen());
        EXPECT_EQ(ReadFile(ini), before);
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith("Nom du fichier de base de données incorrecte"));
        // DatabaseFileNameAccepted and RegisterAccessDSN also refuse the name directly, still
        // leaving the file untouched.
        EXPECT_FALSE(DatabaseFileNameAccepted(file));
        EXPECT_FALSE(RegisterAccessDSN("DBVELMORA", file));
        EXPECT_EQ(ReadFile(ini), before);
        QFile::remove(file);
    }
}
