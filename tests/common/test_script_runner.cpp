/*
 * Runs SQL scripts through RunSQLScript against a fresh database holding one table t. Lines before
 * a marker line reading <SQL>, in any case and with blanks around it, are a header and never run.
 * A file without the marker runs nothing and returns false. The body is read as CP-1256 unless a
 * UTF-8 byte order mark comes before the marker, month placeholders take the dates of Today()'s
 * month, and each line runs as a statement whose failure does not stop the rest. A body holding a
 * transaction statement is refused whole, and no run leaves a transaction open.
 */
#include "common/Clock.h"
#include "common/ScriptRunner.h"
#include "platform/db/Database.h"
#include "TestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory and database, with the one table t whose k is the
// primary key, so a repeated k fails.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_TRUE(mDb.Create(mDir.filePath("s.db")));
        mDb.Execute("create table t (k integer primary key, v text)");
    }

    // Writes a script as the system ships it: CP-1256, CR LF line ends.
    QString WriteScript(const QStringList& lines)
    {
        // Every call overwrites the same script.bv, and the last line also ends with CR LF.
        const QString path = mDir.filePath("script.bv");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("windows-1256");
        f.write(enc.encode(lines.join("\r\n") + "\r\n"));
        return path;
    }

    QStringList Rows()
    {
        QStringList out;
        auto q = mDb.OpenQuery("select k, v from t order by k");
        for (q->First(); !q->Eof(); q->Next())
            out << QString::number(q->Int("k")) + "=" + q->Str("v");
        return out;
    }

    QTemporaryDir mDir;
    Database mDb;
};

TEST_F(ScriptRunnerTest, WithoutMarkerNothingRuns)
{
    EXPECT_FALSE(RunSQLScript(mDb, mDir.filePath("missing.bv")));
    // A header and a body, but no <SQL> marker: nothing runs, so the insert leaves t empty.
    const QString path = WriteScript({"MESSAGE=Préréglage", "VERSION=3", "SQL",
                                      "insert into t values (1, 'a')"});
    EXPECT_FALSE(RunSQLScript(mDb, path));
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(mDb.InTransaction());
}

TEST_F(ScriptRunnerTest, MarkerIgnoresCaseAndBlanksAndHeaderIsSkipped)
{
    // The header's insert is never run, the marker is found in lower case among spaces, a trailing
    // semicolon is accepted, and the accented and Arabic text survive CP-1256.
    const QString path = WriteScript({"MESSAGE=Barème de l'éducation", "insert into t values (9, 'header')",
                                      " <sql> ", "insert into t values (1, 'Clé أستاذ');",
                                      "insert into t values (2, 'b')"});
    EXPECT_TRUE(RunSQLScript(mDb, path));
    EXPECT_EQ(Rows(), (QStringList{"1=Clé أستاذ", "2=b"}));
    EXPECT_FALSE(mDb.InTransaction());
}

TEST_F(ScriptRunnerTest, AByteOrderMarkBeforeTheMarkerMakesTheFileUtf8)
{
    const QString path = mDir.filePath("utf8.bv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The byte order mark, then UTF-8 text; reading these bytes as CP-1256 would not give back the
    // accented and Arabic value.
    f.write("\xEF\xBB\xBF<SQL>\r\ninsert into t values (1, 'Clé أستاذ')\r\n");
    f.close();
    EXPECT_TRUE(RunSQLScript(mDb, path));
    EXPECT_EQ(Rows(), QStringList{"1=Clé أستاذ"});
}

TEST_F(ScriptRunnerTest, MonthPlaceholdersFollowToday)
{
    struct Case { QDate today; QString first, last; };
    const Case cases[] = {
        {QDate(2024, 2, 10), "01/02/2024", "29/02/2024"},  // leap year
        {QDate(2023, 2, 28), "01/02/2023", "28/02/2023"},
        {QDate(2024, 3, 15), "01/03/2024", "31/03/2024"},
        {QDate(2024, 12, 31), "01/12/2024", "31/12/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        FixedClock clock(c.today);
        ScopedClock scope(clock);
        mDb.Execute("delete from t");
        const QString path = WriteScript({"VERSION=%DATEBMONTH%", "<SQL>",
                                          "insert into t values (1, %DATEBMONTH%)",
                                          "insert into t values (2, %DATEEMONTH% || '|' || %DATEBMONTH%)"});
        EXPECT_TRUE(RunSQLScript(mDb, path));
        EXPECT_EQ(Rows(), (QStringList{"1=" + c.first, "2=" + c.last + "|" + c.first}));
    }
}

TEST_F(ScriptRunnerTest, FailingLinesDoNotStopTheFollowingOnes)
{
    const QString path = WriteScript({"<SQL>",
                                      "insert into t values (1, 'a')",
                                      "insert into t values (1, 'duplicate key')",
                                      "",
                                      "update nowhere set x = 1",
                                      "<SQL>",
                                      "insert into t values (2, 'b');"});
    // The duplicate key, the blank line, the update of a missing table and the second marker line
    // do not end the run: the call still returns true and rows 1 and 2 are kept.
    EXPECT_TRUE(RunSQLScript(mDb, path));
    EXPECT_EQ(Rows(), (QStringList{"1=a", "2=b"}));
    EXPECT_FALSE(mDb.InTransaction());
}

// An error that makes SQLite roll the whole transaction back (an I/O error, a full disk;
// here a trigger raising ROLLBACK) must not lose the lines that ran before it.
TEST_F(ScriptRunnerTest, LinesBeforeAnErrorThatEndsTheTransactionAreKept)
{
    mDb.Execute("create table bad (x)");
    // raise(rollback) makes SQLite roll back the whole open transaction when the insert into bad
    // fires the trigger.
    mDb.Execute("create trigger bad_ins before insert on bad begin select raise(rollback, 'disque'); end");
    const QString path = WriteScript({"<SQL>",
                                      "insert into t values (1, 'a')",
                                      "insert into t values (2, 'b')",
                                      "insert into bad values (1)",
                                      "insert into t values (3, 'c')"});
    EXPECT_TRUE(RunSQLScript(mDb, path));
    // Rows run both before and after the rolled-back insert are in t.
    EXPECT_EQ(Rows(), (QStringList{"1=a", "2=b", "3=c"}));
    EXPECT_FALSE(mDb.InTransaction());
}

}  // namespace

namespace {

// A body that begins, ends or nests a transaction, or that cannot run inside one, would
// break the all-or-nothing run of its caller: it is refused whole, naming the file and line.
TEST_F(ScriptRunnerTest, ABodyHoldingATransactionStatementIsRefusedWhole)
{
    struct Case {
        const char* line;
        const char* word;
    };
    const Case refused[] = {
        {"commit", "COMMIT"},
        {"  Begin Transaction;", "BEGIN"},
        {"END", "END"},
        {"rollback to avant", "ROLLBACK"},
        {"savepoint avant", "SAVEPOINT"},
        {"RELEASE avant;", "RELEASE"},
        {"vacuum", "VACUUM"},
        {"insert into t values (7, 'x;y'); commit;", "COMMIT"},
        {"/* fin */ COMMIT", "COMMIT"},
        {"\tend transaction", "END"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.line);
        // The refused line is the file's fifth: MESSAGE, <SQL> and two inserts come first, so the
        // reported number counts header lines too.
        const QString path = WriteScript({"MESSAGE=essai", "<SQL>", "insert into t values (1, 'a')",
                                          "insert into t values (2, 'b')", QString::fromUtf8(c.line),
                                          "insert into t values (3, 'c')"});
        QString refusal;
        EXPECT_FALSE(RunSQLScript(mDb, path, &refusal));
        // Refusal is whole: the inserts before the refused line leave nothing in t.
        EXPECT_TRUE(Rows().isEmpty());
        EXPECT_FALSE(mDb.InTransaction());
        EXPECT_TRUE(refusal.contains(path)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains("ligne 5")) << refusal.toStdString();
        // The reported word is the statement's keyword in capitals, however it is written, also
        // when it follows another statement or a comment on the same line.
        EXPECT_TRUE(refusal.contains(c.word)) << refusal.toStdString();
    }

    // The words inside a text, a name or a trigger's body are not statements.
    mDb.Execute("create table journal (quoi text)");
    const QString path = WriteScript({"<SQL>", "insert into t values (1, 'commit')",
                                      "insert into t values (2, 'a;rollback')",
                                      "create trigger t_ins after insert on t begin insert into journal "
                                      "values (new.v); end;",
                                      "insert into t values (3, \"begin\")", "update t set v = 'end' where k = 3"});
    QString refusal;
    EXPECT_TRUE(RunSQLScript(mDb, path, &refusal));
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    EXPECT_EQ(Rows(), (QStringList{"1=commit", "2=a;rollback", "3=end"}));
}

}  // namespace
