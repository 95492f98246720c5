// Access files read into a SQLite working database: on two genuine files (Jet 4 and Jet 3)
// every table with its rows and column types, dates far from today, text in both encodings,
// NULLs, numbers and long values; and files cut short, damaged or of another kind refused
// with their reason while the file stays as it was.
#include "TestSupport.h"
#include "platform/access/AccessReader.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace
{

// Empty both for an unreadable file and for an empty one, so the two cannot be told apart here.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failing ASSERT here only returns from Write; the test goes on and fails later on the
    // file's content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

/// Jet 3 names and text are read in the payroll files' code page 1256.
QString Cp1256(const QByteArray& bytes)
{
    // Expected names are built from code page 1256 bytes so the comparisons match what the reader
    // decodes and do not depend on how this source file is encoded.
    QStringDecoder decode("windows-1256");
    return decode(bytes);
}

class AccessReaderTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Each test gets its own temporary folder, so the working database never exists when a
        // test starts.
        ASSERT_TRUE(mDir.isValid());
        mFixtures = AccessFixturesDir();
    }

    /// Reads a fixture file into the working database of the test; skips without the fixtures.
    bool ReadFixture(const QString& name)
    {
        const QString file = QDir(mFixtures).filePath(name);
        // The source bytes are kept before the read and compared after it, so a reader that writes
        // to its source fails the test.
        mOriginal = Bytes(file);
        QString error;
        const bool ok = ReadAccessDatabase(file, Working(), {}, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(Bytes(file), mOriginal) << "the Access file was changed";
        // True only when both the read and the opening of the resulting working database succeed.
        return ok && mDb.Open(Working(), &error, true);
    }
    QString Working() const { return mDir.filePath("lecture.db"); }

    /// The values of the first row of `sql`, joined by "|", each as "type:value".
    QString Row(const QString& sql) const
    {
        // Both the query failure and an empty result are reported as test failures and give an
        // empty string.
        auto q = mDb.OpenQuery(sql);
        EXPECT_TRUE(q && !q->IsEmpty()) << sql.toStdString();
        if (!q || q->IsEmpty())
            return {};
        q->First();
        QStringList values;
        for (int c = 0; c < q->Columns().size(); ++c)
            values << q->Value(c).toString();
        return values.join(QLatin1Char('|'));
    }

    QTemporaryDir mDir;
    QString mFixtures;
    QByteArray mOriginal;
    Database mDb;
};

// ACCESS_FIXTURES_OR_SKIP introduces the variable fixtures; the cast keeps it from being reported
// unused when a test does not otherwise need it.
#define SKIP_WITHOUT_FIXTURES()                                                                              \
    ACCESS_FIXTURES_OR_SKIP(fixtures);                                                                       \
    (void)fixtures

struct TableCase {
    const char* file;
    QString table;
    int rows;
    // An empty list means only the row count of that table is checked.
    QStringList columns; ///< "name type" in their order
};

TEST_F(AccessReaderTest, EveryTableKeepsItsNameRowsColumnsAndTypes)
{
    SKIP_WITHOUT_FIXTURES();
    const QString umsaetze = Cp1256("Ums\xE4tze");
    const TableCase cases[] = {
        {"DateTestDatabase.mdb",
         "DateTest",
         6,
         {"IDCol integer", "DateTimeCol datetime", "DateCol datetime", "TimeCol datetime",
          "LongTextCol longtext", "ShortTextCol varchar(255)"}},
        {"nwind.mdb",
         "Order Details",
         2155,
         {"OrderID integer", "ProductID integer", "UnitPrice currency", "Quantity smallint",
          "Discount real"}},
        {"nwind.mdb", "Orders", 830, {}},
        {"nwind.mdb",
         "Products",
         77,
         {"ProductID integer", "ProductName varchar(40)", "SupplierID integer", "CategoryID integer",
          "QuantityPerUnit varchar(20)", "UnitPrice currency", "UnitsInStock smallint",
          "UnitsOnOrder smallint", "ReorderLevel smallint", "Discontinued bit"}},
        {"nwind.mdb", "Shippers", 3, {"ShipperID integer", "CompanyName varchar(40)", "Phone varchar(24)"}},
        {"nwind.mdb",
         "Categories",
         8,
         {"CategoryID integer", "CategoryName varchar(15)", "Description longtext", "Picture longbinary"}},
        {"nwind.mdb", "Customers", 91, {}},
        {"nwind.mdb", "Employees", 9, {}},
        {"nwind.mdb", "Suppliers", 29, {}},
        {"nwind.mdb", umsaetze, 830, {}},
    };
    QString file;
    QStringList tables;
    // sqlite_master ordered by rowid lists tables in creation order, so the comparison checks both
    // the catalogue order and that no table beyond the expected ones was created.
    auto checkTableList = [&] {
        // Nothing to check before the first fixture has been read.
        if (file.isEmpty())
            return;
        auto q = mDb.OpenQuery("select name from sqlite_master where type = 'table' order by rowid");
        ASSERT_TRUE(q);
        QStringList found;
        for (q->First(); !q->Eof(); q->Next())
            found << q->Str("name");
        EXPECT_EQ(found, tables) << file.toStdString(); // the user tables, and nothing else
    };
    // In the order of each file's catalogue.
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // Cases are grouped by file: on a change of file, the previous file's table list is
        // checked, and the working database is closed and deleted, because the reader refuses a
        // target that already exists.
        if (file != QLatin1String(c.file)) {
            checkTableList();
            mDb.Close();
            QFile::remove(Working());
            file = QLatin1String(c.file);
            tables.clear();
            ASSERT_TRUE(ReadFixture(file));
        }
        tables << c.table;
        // The count comes back as text, so it is compared with the number's digits, e.g. "2155".
        EXPECT_EQ(Row(QStringLiteral("select count(*) from \"%1\"").arg(c.table)), QString::number(c.rows));
        if (c.columns.isEmpty())
            continue;
        auto q = mDb.OpenQuery(QStringLiteral("PRAGMA table_info(\"%1\")").arg(c.table));
        ASSERT_TRUE(q);
        QStringList columns;
        for (q->First(); !q->Eof(); q->Next())
            columns << q->Str("name") + QLatin1Char(' ') +
                           q->Str("type").toLower(); // the engine may upper-case it
        EXPECT_EQ(columns, c.columns);
    }
    // The loop only checks a file's table list when the next file starts, so the last file is
    // checked here.
    checkTableList();
}

struct ValueCase {
    const char* what;
    QString sql;
    QString expected; ///< the row's values joined by "|"
};

TEST_F(AccessReaderTest, Jet4ValuesComeAsThePayrollDatabasesStoreThem)
{
    SKIP_WITHOUT_FIXTURES();
    // Dates come back as text in day/month/year form; year 9999 and years before 1000 keep four
    // digits, as "01/01/0632".
    ASSERT_TRUE(ReadFixture("DateTestDatabase.mdb"));
    const ValueCase cases[] = {
        {"dates as text", "select typeof(DateCol), DateCol from DateTest where IDCol = 1", "text|02/12/2021"},
        {"year 9999", "select DateTimeCol, DateCol, TimeCol from DateTest where IDCol = 2",
         "01/01/9999|01/01/9999|01/01/9999"},
        {"years before 1900", "select DateTimeCol, DateCol, TimeCol from DateTest where IDCol = 3",
         "01/01/1898|01/01/1899|01/01/1900"},
        {"years before 1000", "select DateTimeCol, DateCol, TimeCol from DateTest where IDCol = 4",
         "01/01/0632|01/01/0633|01/01/0634"},
        {"stored dates read back",
         "select year(DateCol), month(DateCol), day(DateCol) from DateTest where IDCol = 3", "1899|1|1"},
        {"long and short text", "select LongTextCol, ShortTextCol from DateTest where IDCol = 2",
         "Year 9999|Year 1999"},
        {"line breaks kept", "select LongTextCol, typeof(IDCol) from DateTest where IDCol = 6",
         "New line\r\nin field|integer"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Row(c.sql), c.expected);
    }
}

TEST_F(AccessReaderTest, Jet3ValuesComeAsThePayrollDatabasesStoreThem)
{
    SKIP_WITHOUT_FIXTURES();
    ASSERT_TRUE(ReadFixture("nwind.mdb"));
    const ValueCase cases[] = {
        // French letters are the same bytes in code page 1256; the file's other Western
        // letters are read as that code page has them (0xE1 is an Arabic lam there).
        {"accented text", "select CompanyName from Customers where CustomerID = 'PARIS'",
         "Paris spécialités"},
        {"accented text", "select CompanyName from Customers where CustomerID = 'SUPRD'", "Suprêmes délices"},
        {"code page 1256", "select CompanyName from Customers where CustomerID = 'OCEAN'",
         Cp1256("Oc\xE9"
                "ano Atl\xE1ntico Ltda.")},
        {"table name with an umlaut",
         "select count(*), OrderDate, CustomerID from \"" + Cp1256("Ums\xE4tze") + "\" where OrderID = 10330",
         "1|16/11/1994|LILAS"},
        {"empty value is NULL", "select count(*) from Customers where Region is null", "60"},
        {"currency exact",
         "select UnitPrice, Quantity from \"Order Details\" where OrderID = 10248 and ProductID = 42",
         "9.8|10"},
        {"single as typed", "select typeof(Discount), count(*) from \"Order Details\" where Discount = 0.15",
         "real|157"},
        {"dates", "select OrderDate, RequiredDate, ShippedDate from Orders where OrderID = 10330",
         "16/11/1994|14/12/1994|28/11/1994"},
        {"missing date", "select typeof(ShippedDate) from Orders where OrderID = 11008", "null"},
        {"yes/no as 1 and 0", "select sum(Discontinued), count(*) from Products", "8|77"},
        {"birth dates", "select BirthDate from Employees where EmployeeID = 4", "19/09/1937"},
        {"memo", "select length(Notes), substr(Notes, 1, 34) from Employees where EmployeeID = 9",
         "95|Anne has a BA degree in English fr"},
        {"OLE picture as bytes",
         "select typeof(Picture), length(Picture), hex(substr(Picture, 1, 2)) "
         "from Categories where CategoryID = 1",
         "blob|10746|151C"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Row(c.sql), c.expected);
    }
}

TEST_F(AccessReaderTest, ProgressCountsTheTablesAndTheRowsRead)
{
    SKIP_WITHOUT_FIXTURES();
    // Every report the reader sends is kept so that their order and last values can be checked.
    std::vector<AccessReadProgress> reports;
    QString error;
    ASSERT_TRUE(ReadAccessDatabase(
        QDir(mFixtures).filePath("nwind.mdb"), Working(),
        [&reports](const AccessReadProgress& p) { reports.push_back(p); }, &error))
        << error.toStdString();
    ASSERT_FALSE(reports.empty());
    // The first report announces the first table before any row is read.
    EXPECT_EQ(reports.front().table, 1);
    EXPECT_EQ(reports.front().tableName, "Order Details");
    EXPECT_EQ(reports.front().rows, 0);
    EXPECT_EQ(reports.back().table, 9);
    EXPECT_EQ(reports.back().tables, 9);
    // 4032 is the sum of the nine tables' rows: 2155 + 830 + 77 + 3 + 8 + 91 + 9 + 29 + 830.
    EXPECT_EQ(reports.back().rows, 4032);
    EXPECT_EQ(reports.back().totalRows, 4032);
    int withinFirstTable = 0;
    // Counts rows and table numbers that never go back, and reports sent while the 2155-row first
    // table is only partly read.
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].rows, reports[i - 1].rows);
        EXPECT_GE(reports[i].table, reports[i - 1].table);
        withinFirstTable += reports[i].table == 1 && reports[i].rows > 0 && reports[i].rows < 2155;
    }
    EXPECT_GE(withinFirstTable, 5); // a long table reports while it is read
}

struct RefusalCase {
    const char* what;
    // Each spoil receives its own copy of the bytes, so replace() in one case never changes the
    // next.
    std::function<QByteArray(const QByteArray&)> spoil; ///< from the bytes of nwind.mdb
    QString reason;                                     ///< part of the message
};

TEST_F(AccessReaderTest, AFileCutShortDamagedOrOfAnotherKindIsRefusedWithItsReason)
{
    SKIP_WITHOUT_FIXTURES();
    const QByteArray nwind = Bytes(QDir(mFixtures).filePath("nwind.mdb"));
    // Page size of the nwind.mdb file, which its header-only refusal below reports as 2048 bytes;
    // the DateTestDatabase.mdb cases use 4096.
    constexpr int page = 2048;
    // The Jet 4 file, whose catalogue reads as empty when cut to its first pages or when a page
    // of it is lost.
    const QByteArray dates = Bytes(QDir(mFixtures).filePath("DateTestDatabase.mdb"));
    const QString noTable = "sa liste de tables ne contient aucune table de données : le fichier est endommagé";
    // Cutting 100 bytes into a page and cutting exactly at a page boundary give different reasons;
    // a zeroed rows page leaves 2155 - 2077 = 78 rows unread.
    const RefusalCase cases[] = {
        {"cut inside a page", [](QByteArray b) { return b.left(700 * page + 100); }, "tronqué"},
        {"cut at a page", [](QByteArray b) { return b.left(700 * page); },
         "liste de ses tables est illisible"},
        {"lost data page", // page 418 holds rows of Order Details
         [](QByteArray b) { return b.replace(418 * page, page, QByteArray(page, '\0')); },
         "la table Order Details annonce 2155 lignes mais 2077 ont pu être lues"},
        {"lost catalogue", [](QByteArray b) { return b.replace(2 * page, page, QByteArray(page, '\0')); },
         "liste de ses tables est illisible"},
        {"unknown version", [](QByteArray b) { return b.replace(0x14, 1, "\x09"); },
         "version 9) est inconnu"},
        {"not an Access file", [](QByteArray) { return QByteArray("SQLite format 3\0 and more", 25); },
         "ce n'est pas un fichier Microsoft Access"},
        {"empty file", [](QByteArray) { return QByteArray(); }, "ce n'est pas un fichier Microsoft Access"},
        {"cut to 6 pages", [&dates](QByteArray) { return dates.left(6 * 4096); }, noTable},
        {"cut to 10 pages", [&dates](QByteArray) { return dates.left(10 * 4096); }, noTable},
        {"one page of Jet 4", [&dates](QByteArray) { return dates.left(4096); },
         "le fichier est tronqué : il ne contient que sa page d'en-tête (4096 octets)"},
        {"one page of Jet 3", [](QByteArray b) { return b.left(page); },
         "le fichier est tronqué : il ne contient que sa page d'en-tête (2048 octets)"},
        {"lost catalogue page",
         [&dates](QByteArray) { return QByteArray(dates).replace(17 * 4096, 4096, QByteArray(4096, '\0')); },
         noTable},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = mDir.filePath("Paie.mdb");
        // Each case checks four things: the read fails, the reason is in the message, no working
        // database is left, and the damaged file is unchanged.
        const QByteArray bytes = c.spoil(nwind);
        Write(file, bytes);
        QString error;
        EXPECT_FALSE(ReadAccessDatabase(file, Working(), {}, &error));
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Working()));
        EXPECT_EQ(Bytes(file), bytes);
    }

    // The working database is always a new file.
    Write(Working(), "gardé");
    const QString file = QDir(mFixtures).filePath("nwind.mdb");
    QString error;
    EXPECT_FALSE(ReadAccessDatabase(file, Working(), {}, &error));
    EXPECT_TRUE(error.contains("existe déjà")) << error.toStdString();
    EXPECT_EQ(Bytes(Working()), "gardé");
}

TEST_F(AccessReaderTest, ADamagedColumnDefinitionRefusesItsTableInsteadOfReadingWrongData)
{
    SKIP_WITHOUT_FIXTURES();
    const QString orders = "la définition de la table Orders est endommagée (";
    const QString dates = "la définition de la table DateTest est endommagée (";
    const struct {
        const char* file;
        qint64 offset;
        char from, to;
        QString reason;
    } cases[] = {
        // The number of a column moved past the count the table records: read, it would move
        // to the last place and be empty in every row.
        {"nwind.mdb", 0xE0888, 0x02, 0x7B,
         orders + "la colonne EmployeeID porte le numéro 123, hors des 14 colonnes que la table compte)"},
        {"nwind.mdb", 0x178934, 0x0C, 0x4D, "la colonne ShipPostalCode porte le numéro 77"},
        {"nwind.mdb", 0x2F068, 0x02, char(0xAD), "la colonne FirstName porte le numéro 173"},
        {"DateTestDatabase.mdb", 0x1205D, 0x01, 0x7B, dates + "la colonne DateTimeCol porte le numéro 123"},
        // A number that repeats another's.
        {"nwind.mdb", 0xE0888, 0x02, 0x01, orders + "les colonnes CustomerID et EmployeeID portent le même numéro 1)"},
        // The type of a long integer changed to one of another size.
        {"DateTestDatabase.mdb", 0x1203F, 0x04, 0x01, dates + "la colonne IDCol, de type oui/non, occupe 4 octets au lieu de 1)"},
        {"DateTestDatabase.mdb", 0x1203F, 0x04, 0x03, dates + "la colonne IDCol, de type entier, occupe 4 octets au lieu de 2)"},
        // The place of a fixed column moved onto its neighbour's (OrderDate, from 8 to 12).
        {"nwind.mdb", 0xE08A7, 0x08, 0x0C, orders + "les colonnes OrderDate et RequiredDate occupent les mêmes octets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 0x%2").arg(c.file).arg(c.offset, 0, 16).toStdString());
        QByteArray bytes = Bytes(QDir(mFixtures).filePath(c.file));
        ASSERT_EQ(bytes.at(c.offset), c.from);
        bytes[c.offset] = c.to;
        const QString file = mDir.filePath(c.file);
        Write(file, bytes);
        QString error;
        EXPECT_FALSE(ReadAccessDatabase(file, Working(), {}, &error));
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Working()));
        // Removed in case a read left a file behind, so the next case is not refused for an
        // existing target.
        QFile::remove(Working());
    }
}

TEST(AccessColumnDefinitions, GapsLeftByDeletedColumnsAreLawfulAndDamageIsNot)
{
    // name, number, type, size, fixed, offset in the fixed part
    const AccessColumnDef id{"id", 0, 0x04, 4, true, 0};
    // Columns 1 and 2 are gone, so jour is number 3 at byte 8 while id occupies bytes 0 to 3.
    const AccessColumnDef day{"jour", 3, 0x08, 8, true, 8}; // columns 1 and 2 deleted, their bytes too
    const AccessColumnDef name{"nom", 4, 0x0A, 100, false, 0};
    // Placed at offset 0 like id, yet lawful in the second case, because a yes/no column takes no
    // bytes in the fixed part.
    const AccessColumnDef done{"fait", 5, 0x01, 1, true, 0}; // yes/no: in the NULL flags only
    const struct {
        const char* what;
        std::vector<AccessColumnDef> columns;
        int max;
        QString fault; ///< part of it; empty: sound
    } cases[] = {
        {"no gap", {id, {"n", 1, 0x03, 2, true, 4}}, 2, {}},
        {"gaps below the recorded count", {id, day, name, done}, 6, {}},
        {"gaps, the last columns deleted", {id, day}, 9, {}},
        {"a number at the count", {id, day, name, done}, 5, "la colonne fait porte le numéro 5, hors des 5 colonnes"},
        {"a number above it", {id, {"jour", 200, 0x08, 8, true, 8}}, 6, "porte le numéro 200"},
        {"a negative number", {{"id", -1, 0x04, 4, true, 0}}, 1, "porte le numéro -1"},
        {"a number repeated", {id, {"jour", 0, 0x08, 8, true, 8}}, 6, "les colonnes id et jour portent le même numéro 0"},
        {"a size that is not the type's", {id, {"jour", 3, 0x08, 4, true, 8}}, 6,
         "la colonne jour, de type date/heure, occupe 4 octets au lieu de 8"},
        {"a variable column of a fixed-size type", {id, {"n", 1, 0x04, 100, false, 0}}, 2, "au lieu de 4"},
        {"fixed columns that overlap", {id, {"jour", 3, 0x08, 8, true, 2}}, 6, "les colonnes id et jour occupent"},
        {"variable columns are not placed", {id, name, {"autre", 5, 0x0A, 10, false, 0}}, 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty when the definitions are sound; otherwise the message names the first fault found.
        const QString fault = AccessColumnsFault(c.columns, c.max);
        if (c.fault.isEmpty())
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        else
            EXPECT_TRUE(fault.contains(c.fault)) << fault.toStdString();
    }
}

/// A stand-in for the reading program: a shell script given the Access file and the target.
QString StandIn(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The body follows a /bin/sh line, so the file runs as a program given the source file as $1
    // and the target as $2.
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    // Owner bits only; execute permission is what lets it be started as the reading program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST_F(AccessReaderTest, AReadingThatLoopsSwellsCrashesOrBreaksOffIsStoppedAndRefused)
{
    // Each stand-in starts the target as the real program does, then misbehaves.
    const struct {
        const char* what;
        QByteArray script;
        QString reason;
        // Whether the cancel check keeps answering true; false asks the reading to stop.
        bool keepGoing = true;
        // The pause without progress after which the reading is stopped; 500 ms appears in the
        // message as 0.5 seconds.
        int stallMs = 500;
    } cases[] = {
        {"no progress", "echo x > \"$2\"; exec sleep 60",
         "le fichier Access est endommagé (sa lecture n'a pas avancé pendant 0.5 secondes)"},
        {"memory", "echo x > \"$2\"; x=$(head -c 400000000 /dev/zero | tr '\\0' a); sleep 60",
         "le fichier Access est endommagé (sa lecture demandait plus de 32 Mo de mémoire)", true,
         // only the memory may stop it, however slowly a loaded machine lets it grow
         60000},
        {"crash", "echo x > \"$2\"; kill -SEGV $$",
         "le fichier Access est endommagé (sa lecture s'est arrêtée brutalement, signal 11)"},
        {"ends without a word", "echo x > \"$2\"; exit 3",
         "le fichier Access est endommagé (sa lecture s'est arrêtée sans aboutir, état 3)"},
        {"ends saying it is done too early", "echo avance 1 1 0 0 0 T; exit 0",
         "le fichier Access est endommagé (sa lecture s'est arrêtée sans aboutir, état 0)"},
        {"refuses the file", "printf '%s\\n' 'erreur la table \\\\T\\n est illisible'; exit 1",
         "la table \\T\n est illisible"},
        {"cancelled", "echo x > \"$2\"; exec sleep 60", "la lecture a été annulée", false},
    };
    const QString access = mDir.filePath("Paie.mdb");
    // The scripts never read this file; its bytes are checked after each case to show the reading
    // left it as it was.
    Write(access, "Standard Jet DB, intact");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AccessReadLimits limits;
        limits.program = StandIn(mDir, "lecteur", c.script);
        // With nothing per source byte, the memory ceiling is a flat 32 MiB, shown in the message
        // as 32 Mo.
        limits.memoryBase = qint64(32) << 20;
        limits.memoryPerFileByte = 0;
        limits.stallMs = c.stallMs;
        QString error;
        EXPECT_FALSE(ReadAccessDatabaseApart(
            access, Working(), {}, [&c] { return c.keepGoing; }, &error, limits));
        EXPECT_EQ(error, c.reason);
        // Each script first writes something to $2, so this shows a partly written target is
        // deleted after every kind of failure.
        EXPECT_FALSE(QFileInfo::exists(Working()));
        EXPECT_EQ(Bytes(access), "Standard Jet DB, intact");
    }

    QString error;
    AccessReadLimits limits;
    limits.program = mDir.filePath("absent");
    EXPECT_FALSE(ReadAccessDatabaseApart(access, Working(), {}, {}, &error, limits));
    // A program that cannot be started is named in the message with the platform's native
    // separators.
    EXPECT_TRUE(error.startsWith("le programme de lecture " + QDir::toNativeSeparators(limits.program) +
                                 " n'a pas pu être lancé"))
        << error.toStdString();
}

/// The processes `pid` started, from /proc.
QList<qint64> Children(qint64 pid)
{
    QList<qint64> children;
    // Reads every thread's children list under /proc, each a space-separated list of child process
    // ids; this depends on the Linux /proc layout.
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& child : f.readAll().simplified().split(' '))
                if (!child.isEmpty())
                    children << child.toLongLong();
    }
    return children;
}

/// Whether process `pid` has ended (a zombie that nobody reaped yet has).
bool Ended(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    // An unreadable stat entry means the process is gone.
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray stat = f.readAll();
    // The state letter follows the last ")" and a space, so a command name holding spaces or
    // parentheses does not shift it; with no ")" the index is 1 and the check fails.
    const qsizetype state = stat.lastIndexOf(')') + 2;
    return state >= 2 && state < stat.size() && (stat[state] == 'Z' || stat[state] == 'X');
}

/// Starts a workbench stand-in reading `access` apart with `program`, kills it with SIGKILL once
/// the reading has run `runMs`, and answers how long the reading outlived it (-1: it never
/// started; over 5 s: it stayed).
qint64 ReadingOutlivesAKilledWorkbench(const QString& access, const QString& target, const QString& program,
                                       int runMs)
{
    QProcess workbench;
    // The helper program starts the reading with the given program, as the workbench would, and
    // its first child is the reading.
    workbench.start(QStringLiteral(VELMORA_BIN_DIR "/access_reading_standin"), {access, target, program});
    if (!workbench.waitForStarted())
        return -1;
    QElapsedTimer clock;
    clock.start();
    QList<qint64> reading;
    // Polls every 20 ms for up to 10 s until the reading process appears.
    while (reading.isEmpty() && clock.elapsed() < 10000) {
        QThread::msleep(20);
        reading = Children(workbench.processId());
    }
    if (reading.isEmpty())
        return -1;
    QThread::msleep(runMs);
    ::kill(pid_t(workbench.processId()), SIGKILL);
    workbench.waitForFinished();
    clock.restart();
    // Waits up to 5 s, in 10 ms steps, for the reading to end, and the time waited is the answer.
    while (!Ended(reading.front()) && clock.elapsed() < 5000)
        QThread::msleep(10);
    const qint64 outlived = clock.elapsed();
    if (!Ended(reading.front()))
        ::kill(pid_t(reading.front()), SIGKILL);
    return outlived;
}

TEST_F(AccessReaderTest, TheReadingEndsWithTheWorkbenchThatStartedIt)
{
    const QString access = mDir.filePath("Paie.mdb");
    Write(access, "Standard Jet DB, intact");
    const QString reader = StandIn(mDir, "lecteur", "echo x > \"$2\"; exec sleep 60");
    const qint64 outlived = ReadingOutlivesAKilledWorkbench(access, Working(), reader, 200);
    EXPECT_GE(outlived, 0) << "the reading never started";
    // Ending within 2 s of the workbench's death counts as ending with it.
    EXPECT_LT(outlived, 2000);
}

TEST_F(AccessReaderTest, AReadingThatLoopsEndsWithTheWorkbenchThatStartedIt)
{
    SKIP_WITHOUT_FIXTURES();
    // A damaged copy whose reading loops, taking ever more memory.
    QByteArray bytes = Bytes(QDir(mFixtures).filePath("DateTestDatabase.mdb"));
    ASSERT_EQ(bytes.at(0x24BFF), 0x00);
    bytes[0x24BFF] = 0x68;
    const QString access = mDir.filePath("Paie.mdb");
    Write(access, bytes);
    const qint64 outlived = ReadingOutlivesAKilledWorkbench(
        access, Working(), QStringLiteral(VELMORA_BIN_DIR "/velmora_access_reader"), 1000);
    EXPECT_GE(outlived, 0) << "the reading never started";
    EXPECT_LT(outlived, 2000);
}

TEST_F(AccessReaderTest, TheReadingProgramReadsAGenuineFileAndTellsItsProgress)
{
    SKIP_WITHOUT_FIXTURES();
    std::vector<AccessReadProgress> reports;
    QString error;
    int looks = 0;
    ASSERT_TRUE(ReadAccessDatabaseApart(
        QDir(mFixtures).filePath("nwind.mdb"), Working(),
        [&reports](const AccessReadProgress& p) { reports.push_back(p); }, [&looks] { return ++looks, true; },
        &error))
        << error.toStdString();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().tableName, "Order Details");
    EXPECT_EQ(reports.front().tables, 9);
    // The first report already carries the table count and the first table's announced 2155 rows.
    EXPECT_EQ(reports.front().tableRows, 2155);
    EXPECT_EQ(reports.back().tableName, Cp1256("Ums\xE4tze"));
    EXPECT_EQ(reports.back().rows, 4032);
    EXPECT_EQ(reports.back().totalRows, 4032);
    Database db;
    ASSERT_TRUE(db.Open(Working(), &error, true)) << error.toStdString();
    auto q = db.OpenQuery("select count(*) from \"Order Details\"");
    ASSERT_TRUE(q && !q->IsEmpty());
    EXPECT_EQ(q->Value(0).toInt(), 2155);

    // Refused by the program itself: its reason comes back as it said it.
    const QString cut = mDir.filePath("Paie.mdb");
    // The same cut as the "cut inside a page" case, read by the separate program this time.
    Write(cut, Bytes(QDir(mFixtures).filePath("nwind.mdb")).left(700 * 2048 + 100));
    EXPECT_FALSE(ReadAccessDatabaseApart(cut, mDir.filePath("autre.db"), {}, {}, &error));
    // The program's own message is passed back as it stands, without the prefix about damage added
    // for crashes and stalls.
    EXPECT_TRUE(error.startsWith("le fichier est tronqué")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mDir.filePath("autre.db")));
}

TEST_F(AccessReaderTest, AnAccessFileIsKnownByItsSignatureNotItsName)
{
    const struct {
        const char* name;
        QByteArray head;
        bool access;
    } cases[] = {
        {"jet.mdb", QByteArray("\0\1\0\0Standard Jet DB\0", 20), true},
        {"ace.accdb", QByteArray("\0\1\0\0Standard ACE DB\0", 20), true},
        {"paie.dat", QByteArray("\0\1\0\0Standard Jet DB\0", 20), true},
        {"sqlite.mdb", QByteArray("SQLite format 3\0", 16), false},
        {"short.mdb", QByteArray("\0\1\0\0Standard Jet", 17), false},
        {"texte.mdb", QByteArray("Standard Jet DB at byte 0"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = mDir.filePath(QLatin1String(c.name));
        // Each header is followed by 100 NUL bytes, so file length does not decide; the name is
        // ignored, a header cut before its end is refused, and the signature text at byte 0
        // instead of byte 4 is refused.
        Write(file, c.head + QByteArray(100, '\0'));
        EXPECT_EQ(IsAccessFile(file), c.access);
    }
    // A file that does not exist is not reported as one.
    EXPECT_FALSE(IsAccessFile(mDir.filePath("absent.mdb")));
}

} // namespace
