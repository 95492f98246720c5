/*
 * Tests the database wrapper through a fixture that supplies the connection mDb, its file path
 * mPath and directory mDir, plus the helpers Count and Text that read one value from a query. Each
 * test builds tables with Execute or ExecuteScript and then checks one area: how Query converts
 * columns, how errors surface, how Transaction objects nest and roll back, and how Open treats
 * files that are not databases. Failures surface three ways: OpenQuery gives null plus a message,
 * Execute throws DbError, and TryExecute returns false. Further tests cover the year, month and
 * day SQL functions, the FRANCAIS collation and the stored date text format. The last test sits
 * outside the anonymous namespace and reruns the same statement texts with new values, while a
 * second connection checks that no lock is left held.
 */
#include "DbTestFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

using DatabaseTest = DbTestFixture;

TEST_F(DatabaseTest, ReadsConvertOrLeaveTheDefault)
{
    // Table v holds an integer, a real, a text, a NULL and a day-first date text; table w holds a
    // fractional real, a number padded with spaces and an ISO date, so each read below meets a
    // different conversion.
    mDb.ExecuteScript(QStringLiteral("create table v (i integer, r real, t text, n integer, d text);"
                                     "insert into v values (42, 3.0, 'abc', null, '05/03/2020');"
                                     "create table w (r real, t text, d text);"
                                     "insert into w values (2.5, ' 17 ', '2020-03-05');"));
    auto v = mDb.OpenQuery(QStringLiteral("select * from v"));
    auto w = mDb.OpenQuery(QStringLiteral("select * from w"));
    ASSERT_TRUE(v && w);

    struct IntCase { const Query* q; const char* column; bool ok; int value; };
    // A failed read must return false and leave the sentinel untouched. The real 3.0 reads as 3
    // and the text ' 17 ' reads as 17 despite its spaces. The text 'abc', the NULL, the date text
    // and the unknown column all fail.
    const IntCase ints[] = {
        {v.get(), "i", true, 42},   {v.get(), "r", true, 3},     {v.get(), "t", false, -7},
        {v.get(), "n", false, -7},  {v.get(), "nope", false, -7}, {w.get(), "t", true, 17},
        {v.get(), "d", false, -7},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.column);
        // -7 is the sentinel that shows whether a failed read wrote anything.
        int out = -7;
        EXPECT_EQ(c.q->Read(QString::fromLatin1(c.column), out), c.ok);
        EXPECT_EQ(out, c.value);
    }

    struct TextCase { const Query* q; const char* column; bool ok; QString value; };
    // "I" finds column i whatever its case; the integer 42 becomes "42", the real 3.0 becomes "3"
    // rather than "3.0", and the NULL fails and keeps "x".
    const TextCase texts[] = {
        {v.get(), "I", true, "42"}, {w.get(), "r", true, "2.5"},  {v.get(), "r", true, "3"},
        {v.get(), "n", false, "x"}, {v.get(), "t", true, "abc"},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.column);
        QString out = QStringLiteral("x");
        EXPECT_EQ(c.q->Read(QString::fromLatin1(c.column), out), c.ok);
        EXPECT_EQ(out, c.value);
    }

    // A text column fails as a double and keeps -1, while the integer 42 widens to 42.0.
    double real = -1;
    EXPECT_FALSE(v->Read(QStringLiteral("t"), real));
    EXPECT_EQ(real, -1);
    EXPECT_TRUE(v->Read(QStringLiteral("i"), real));
    EXPECT_EQ(real, 42.0);
    // Both the day/month/year text and the ISO text give the same day; for a non-date text, the
    // second argument is returned.
    EXPECT_EQ(v->Date(QStringLiteral("d")), QDate(2020, 3, 5));
    EXPECT_EQ(w->Date(QStringLiteral("d")), QDate(2020, 3, 5));
    EXPECT_EQ(v->Date(QStringLiteral("t"), QDate(2001, 1, 1)), QDate(2001, 1, 1));

    // Raw values keep the stored type; a NULL is an invalid QVariant.
    EXPECT_EQ(v->Value(QStringLiteral("i")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(v->Value(QStringLiteral("r")).typeId(), QMetaType::Double);
    EXPECT_EQ(v->Value(QStringLiteral("t")).typeId(), QMetaType::QString);
    EXPECT_FALSE(v->Value(QStringLiteral("n")).isValid());
}

TEST_F(DatabaseTest, JoinColumnsAreFoundIgnoringCaseFirstMatch)
{
    mDb.ExecuteScript(QStringLiteral("create table a (id integer, nom text);"
                                     "create table b (ID integer, NOM text);"
                                     "insert into a values (1, 'premier'), (2, 'deux');"
                                     "insert into b values (1, 'second');"));
    // Both tables have id and nom, differing only in case; the name lookup takes the first match,
    // which is a.nom at index 1 of select *.
    auto q = mDb.OpenQuery(QStringLiteral("select * from a, b where a.id = b.id"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Str(QStringLiteral("Nom")), QStringLiteral("premier"));
    EXPECT_EQ(q->ColumnIndex(QStringLiteral("NOM")), 1);

    auto all = mDb.OpenQuery(QStringLiteral("select id from a order by id"));
    ASSERT_TRUE(all);
    QList<int> ids;
    // First, Eof and Next walk the rows in order; after the loop the cursor sits past the last
    // row.
    for (all->First(); !all->Eof(); all->Next())
        ids << all->Int(QStringLiteral("id"));
    EXPECT_EQ(ids, (QList<int>{1, 2}));
    EXPECT_FALSE(all->Value(QStringLiteral("id")).isValid());  // at Eof
}

TEST_F(DatabaseTest, FailedQueryGivesNothing)
{
    mDb.Execute(QStringLiteral("create table a (id integer)"));
    // The statements cover an unknown column, an unknown table, bad syntax, and a valid update
    // that yields no result set; OpenQuery refuses each one with a message.
    const char* bad[] = {"select missing from a", "select * from nowhere", "not sql at all",
                         "update a set id = 1"};
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        QString error;
        EXPECT_EQ(mDb.OpenQuery(QString::fromLatin1(sql), &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(DatabaseTest, ExecuteCountsRowsAndThrowsEngineText)
{
    mDb.Execute(QStringLiteral("create table a (id integer primary key, v integer)"));
    // Execute returns the rows changed: three inserted, then ids 2 and 3 matched by id > 1.
    EXPECT_EQ(mDb.Execute(QStringLiteral("insert into a (v) values (1), (2), (3)")), 3);
    EXPECT_EQ(mDb.Execute(QStringLiteral("update a set v = 9 where id > 1")), 2);
    // A statement that changes no row must not report the previous statement's count.
    EXPECT_EQ(mDb.Execute(QStringLiteral("create table b (x)")), 0);
    // ?1 is bound from the value list, so only row 2 changes.
    EXPECT_EQ(mDb.Execute(QStringLiteral("update a set v = 0 where id = ?1"), {QVariant(2)}), 1);
    EXPECT_EQ(Count(QStringLiteral("select v from a where id = 2")), 0);
    // Dates bind their stored text; a null date binds NULL.
    mDb.Execute(QStringLiteral("update a set v = ?1 where id = 1"), {QDate(2021, 1, 9)});
    mDb.Execute(QStringLiteral("update a set v = ?1 where id = 2"), {QDate()});
    // The date was bound as its day/month/year text, so 9 January 2021 is stored as "09/01/2021".
    EXPECT_EQ(Text(QStringLiteral("select v from a where id = 1")), QStringLiteral("09/01/2021"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from a where v is null")), 1);
    // The DbError message carries the engine's own text.
    try {
        mDb.Execute(QStringLiteral("insert into nowhere values (1)"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.what();
    }
    QString error;
    // Row 1 already exists, so TryExecute reports the unique conflict as false plus a message
    // instead of throwing.
    EXPECT_FALSE(mDb.TryExecute(QStringLiteral("insert into a (id) values (1)"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UNIQUE"))) << error.toStdString();
}

TEST_F(DatabaseTest, TransactionsRollBackOnUnwindAndNest)
{
    mDb.Execute(QStringLiteral("create table a (id integer primary key)"));
    try {
        // The second insert throws before Commit, so destroying t while unwinding undoes the first
        // insert too, leaving 0 rows.
        Transaction t(mDb);
        mDb.Execute(QStringLiteral("insert into a values (1)"));
        mDb.Execute(QStringLiteral("insert into a values (1)"));  // throws
        t.Commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from a")), 0);
    EXPECT_FALSE(mDb.InTransaction());

    {
        // The uncommitted inner scope discards only row 2; the committed one keeps row 3, which
        // lasts only because outer commits too, giving "1,3".
        Transaction outer(mDb);
        mDb.Execute(QStringLiteral("insert into a values (1)"));
        {
            Transaction inner(mDb);
            mDb.Execute(QStringLiteral("insert into a values (2)"));
        }  // inner rolled back
        {
            Transaction inner(mDb);
            mDb.Execute(QStringLiteral("insert into a values (3)"));
            inner.Commit();
        }
        EXPECT_TRUE(mDb.InTransaction());
        outer.Commit();
    }
    EXPECT_FALSE(mDb.InTransaction());
    EXPECT_EQ(Text(QStringLiteral("select group_concat(id) from (select id from a order by id)")),
              QStringLiteral("1,3"));
}

TEST_F(DatabaseTest, CommitFailsWhenTheEngineRolledBack)
{
    mDb.Execute(QStringLiteral("create table a (id integer primary key)"));
    mDb.Execute(QStringLiteral("insert into a values (1)"));
    // Row 1 is committed before t begins, so it must survive whatever happens to t.
    Transaction t(mDb);
    mDb.Execute(QStringLiteral("insert into a values (2)"));
    // The conflict clause makes the engine roll the whole transaction back by itself.
    EXPECT_THROW(mDb.Execute(QStringLiteral("insert or rollback into a values (1)")), DbError);
    EXPECT_FALSE(mDb.InTransaction());
    // Later statements of the cancelled transaction are refused rather than written alone.
    EXPECT_THROW(mDb.Execute(QStringLiteral("insert into a values (3)")), DbError);
    // Commit on a transaction the engine already cancelled throws; only row 1 remains.
    EXPECT_THROW(t.Commit(), DbError);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from a")), 1);
    // Once the failed Commit is past, the connection accepts writes again, so the count reaches 2.
    mDb.Execute(QStringLiteral("insert into a values (4)"));  // usable again afterwards
    EXPECT_EQ(Count(QStringLiteral("select count(*) from a")), 2);
}

TEST_F(DatabaseTest, OpenRefusesWhatIsNotADatabase)
{
    mDb.Execute(QStringLiteral("create table a (id integer)"));
    mDb.Close();

    // Three paths that must fail to open: one missing, one long text file and one zero-byte file.
    const QString missing = mDir.filePath(QStringLiteral("missing.db"));
    const QString text = mDir.filePath(QStringLiteral("notes.txt"));
    const QString empty = mDir.filePath(QStringLiteral("empty.db"));
    const QByteArray content = QByteArrayLiteral("Ceci n'est pas une base de données, mais un texte assez long.\n");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.repeated(200));
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    for (const QString& file : {missing, text, empty}) {
        SCOPED_TRACE(file.toStdString());
        Database db;
        QString error;
        EXPECT_FALSE(db.Open(file, &error));
        EXPECT_FALSE(db.IsOpen());
        EXPECT_FALSE(error.isEmpty());
    }
    // Open neither creates the missing file nor changes the text or empty file.
    EXPECT_FALSE(QFile::exists(missing));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content.repeated(200));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_EQ(mDir.path(), QFileInfo(mPath).path());
    // The directory holds exactly the database, the text file and the empty file.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files).size(), 3);  // no journal left behind

    Database db;
    ASSERT_TRUE(db.Open(mPath));
    // TableExists matches the name whatever its case.
    EXPECT_TRUE(db.TableExists(QStringLiteral("A")));
    EXPECT_EQ(db.TableColumns(QStringLiteral("a")), QStringList{QStringLiteral("id")});
    auto mode = db.OpenQuery(QStringLiteral("pragma journal_mode"));
    ASSERT_TRUE(mode);
    // The reopened file reports the delete journal mode.
    EXPECT_EQ(mode->Str(QStringLiteral("journal_mode")), QStringLiteral("delete"));
    EXPECT_FALSE(Database().Create(mPath));  // never over an existing file
}

TEST_F(DatabaseTest, WriteProtectedFileOpensReadOnly)
{
    mDb.Execute(QStringLiteral("create table a (id integer)"));
    mDb.Close();
    // Before locking, the same file opens writable, so the read-only result below comes from the
    // lock alone.
    Database writable;
    ASSERT_TRUE(writable.Open(mPath));
    EXPECT_FALSE(writable.IsReadOnly());
    writable.Close();

    // Unmodifiable for every user (root too, as under CI).
    ScopedImmutable locked(mPath);
    // When the file cannot be made unmodifiable, the test-support macro decides whether to skip.
    if (!locked.IsSet())
        SKIP_UNLESS_UNDER_CI("the file cannot be made unmodifiable here");
    Database db;
    // Open still succeeds on the locked file, reports read-only and can run reads.
    ASSERT_TRUE(db.Open(mPath));
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_NE(db.OpenQuery(QStringLiteral("select count(*) from a")), nullptr);
    db.Close();
}

TEST_F(DatabaseTest, DatePartsInSql)
{
    // Rows cover both date formats, NULL, garbage, the year's last day, an impossible 31 February
    // and a bare integer.
    mDb.ExecuteScript(QStringLiteral("create table p (id integer, d text);"
                                     "insert into p values (1, '05/03/2020'), (2, '2020-07-15'), (3, null),"
                                     " (4, 'xx'), (5, '31/12/2019'), (6, '31/02/2020'), (7, 2020);"));
    // Only rows 1 and 2 hold a 2020 date; the integer 2020 in row 7 is not a date text.
    EXPECT_EQ(Text(QStringLiteral("select group_concat(id) from p where year(d)=2020")), QStringLiteral("1,2"));

    struct Case { int id; QVariant year, month, day; };
    const Case cases[] = {
        {1, 2020, 3, 5}, {2, 2020, 7, 15}, {3, {}, {}, {}}, {4, {}, {}, {}}, {5, 2019, 12, 31},
        {6, {}, {}, {}}, {7, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto r = mDb.OpenQuery(QStringLiteral("select year(d) y, month(d) m, day(d) j from p where id = ?1"),
                               {c.id});
        ASSERT_TRUE(r);
        // The functions return 64-bit integers, and NULL (an invalid QVariant) for anything that
        // is not a valid date.
        EXPECT_EQ(r->Value(QStringLiteral("y")), c.year.isValid() ? QVariant(qint64(c.year.toInt())) : QVariant());
        EXPECT_EQ(r->Value(QStringLiteral("m")), c.month.isValid() ? QVariant(qint64(c.month.toInt())) : QVariant());
        EXPECT_EQ(r->Value(QStringLiteral("j")), c.day.isValid() ? QVariant(qint64(c.day.toInt())) : QVariant());
    }
}

TEST_F(DatabaseTest, NamesOrderAsAFrenchReaderExpectsOnEveryConnection)
{
    mDb.ExecuteScript(QStringLiteral("create table n (nom text);"
                                     "insert into n values ('ZOUBIR ALI'), ('abdelkader omar'), ('ÉLODIE BENALI'),"
                                     " ('ELISE AMRANI'), ('benali karim'), ('Çelik Anis'), ('CHERIF'), ('édouard'),"
                                     " ('EDOUARD'), ('BENALI KARIM'), (null), ('');"));
    // Case and accents count only between names that are otherwise equal; names equal but
    // for case keep one order (upper case first), so a list prints the same every time.
    const QString expected = QStringLiteral(
        "|,,abdelkader omar,BENALI KARIM,benali karim,Çelik Anis,CHERIF,EDOUARD,édouard,ELISE AMRANI,"
        "ÉLODIE BENALI,ZOUBIR ALI");
    // ifnull shows the NULL as '|' so it appears first in the list, followed by the empty name,
    // which gives the ",," pair.
    const QString sql = QStringLiteral("select group_concat(ifnull(nom, '|')) from "
                                       "(select nom from n order by nom collate FRANCAIS)");
    EXPECT_EQ(Text(sql).toStdString(), expected.toStdString());
    mDb.Close();
    Database reopened;
    // A fresh Database on the same file must give the same order, so each Open has to set up the
    // collation again.
    ASSERT_TRUE(reopened.Open(mPath));
    auto q = reopened.OpenQuery(sql);
    ASSERT_TRUE(q);
    // The single result column is read by whatever name the engine gave it.
    EXPECT_EQ(q->Str(q->Columns().value(0)).toStdString(), expected.toStdString());
}

TEST(StoredDate, TextAndParse)
{
    // Stored text is dd/MM/yyyy with leading zeros; a null date gives a null string.
    EXPECT_EQ(StoredDateText(QDate(2020, 3, 5)), QStringLiteral("05/03/2020"));
    EXPECT_EQ(StoredDateText(QDate()), QString());
    struct Case { const char* text; QDate date; };
    // Accepted forms are d/m/yyyy with or without zeros, ISO with an optional midnight time, and
    // surrounding spaces. Rejected are 29 February 2023, the empty string, two-digit years, dashes
    // in day-first order, slashes in year-first order and trailing characters.
    const Case cases[] = {
        {"05/03/2020", QDate(2020, 3, 5)}, {"5/3/2020", QDate(2020, 3, 5)},
        {"2020-03-05", QDate(2020, 3, 5)}, {"2020-03-05 00:00:00", QDate(2020, 3, 5)},
        {" 29/02/2024 ", QDate(2024, 2, 29)}, {"29/02/2023", QDate()}, {"", QDate()},
        {"05/03/20", QDate()},             {"05-03-2020", QDate()}, {"2020/03/05", QDate()},
        {"05/03/2020x", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseStoredDate(QString::fromLatin1(c.text)), c.date);
    }
}

} // namespace

TEST_F(DatabaseTest, StatementsRunAgainWithOtherValuesKeepTheirEffectAndHoldNoLock)
{
    mDb.Execute(QStringLiteral("create table t (k integer primary key, v text)"));
    const QString insert = QStringLiteral("insert into t values (?1, ?2)");
    const QString select = QStringLiteral("select v from t where k = ?1");
    // valueOf returns v for key k, or "<aucune>" when no row matches and "<échec>" when OpenQuery
    // fails.
    auto valueOf = [&](int k) {
        auto q = mDb.OpenQuery(select, {k});
        return q ? (q->IsEmpty() ? QStringLiteral("<aucune>") : q->Str(QStringLiteral("v"))) : QStringLiteral("<échec>");
    };
    // A second connection on the same file is used to see the effects of mDb's statements and to
    // detect any lock it still holds.
    Database other;
    ASSERT_TRUE(other.Open(mPath));
    const struct {
        const char* what;
        std::function<void()> step;
        const char* values;  // valueOf(1), valueOf(2) afterwards
    } steps[] = {
        {"the same insert with other values", [&] { mDb.Execute(insert, {1, "a"}); mDb.Execute(insert, {2, "b"}); },
         "a b"},
        {"a failing run, then the same text again",
         [&] {
             // The same insert text fails on duplicate key 1; a different statement must still run
             // right after.
             EXPECT_THROW(mDb.Execute(insert, {1, "double"}), DbError);
             EXPECT_EQ(mDb.Execute(QStringLiteral("update t set v = ?1 where k = ?2"), {"B", 2}), 1);
         },
         "a B"},
        {"another connection writes after the reads", [&] { other.Execute(QStringLiteral("update t set v = 'A' where k = 1")); },
         "A B"},
        {"many other texts run in between",
         [&] {
             // Forty distinct statement texts run in between; the stored values must not change.
             for (int i = 0; i < 40; ++i)
                 mDb.OpenQuery(QStringLiteral("select %1 + ?1").arg(i), {i});
         },
         "A B"},
        {"the table made again with its columns the other way",
         [&] {
             // After the table is recreated with its columns swapped, reads must follow the new
             // layout: key 1 gives 'z' and key 2 has no row.
             mDb.ExecuteScript(QStringLiteral("drop table t; create table t (v text, k integer primary key);"
                                              "insert into t values ('z', 1)"));
         },
         "z <aucune>"},
        {"the database closed and opened again",
         [&] {
             mDb.Close();
             // After reopening, an insert that names its columns must work against the recreated
             // table.
             ASSERT_TRUE(mDb.Open(mPath));
             mDb.Execute(QStringLiteral("insert into t (k, v) values (?1, ?2)"), {2, "y"});
         },
         "z y"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        // The values for keys 1 and 2, joined by a space, must match the step's expected pair.
        EXPECT_EQ((valueOf(1) + u' ' + valueOf(2)).toStdString(), s.values);
        // Nothing left running: the other connection writes at once.
        EXPECT_TRUE(other.TryExecute(QStringLiteral("create table if not exists verrou (x); delete from verrou")));
    }
}
