// Access payroll files converted through their working database: the current version carried
// over as it is, the earlier ones as their upgrade says, the result under the Access file's name
// with the Access file beside it as its backup; a file that cannot be read or is no payroll
// database of a known version is left as it was, with a French message naming it.
#include "TestSupport.h"
#include "common/Progress.h"
#include "core/UConnect.h"
#include "core/UConvertAccess.h"
#include "core/UConvertDatabase.h"
#include "core/UDB.h"
#include "test_convert_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

/// The first bytes of an Access file; what follows them does not matter until it is read.
QByteArray AccessHead(char version)
{
    // The explicit length of 20 keeps the embedded zero bytes that a constructor taking only the
    // pointer would stop at; with the version byte appended, every head is 21 bytes long, so
    // AccessHead(0) plus 4000 bytes of 'x' makes a file of 4021 bytes.
    QByteArray head("\0\1\0\0Standard Jet DB\0", 20);
    head += version;
    return head;
}

// Each test uses two temporary folders: the Access file's folder, which Folder compares against
// exact lists, and a separate one for the working database, whose path must never reach a message.
// mOriginal always holds the bytes last written to the Access file, so backups and refused files
// can be checked against it byte for byte.
class ConvertAccessTest : public testing::Test
{
  protected:
    // A failed ASSERT here ends only SetUp, and gtest then skips the test body. The Access file
    // and the working database share the name Paie.mdb in different folders, so a message can name
    // the working file's folder only by mistake, and ExpectRefused looks for that folder.
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_TRUE(mWork.isValid());
        // The previous value is kept so that TearDown can put it back. ODBCINI then points into
        // the working folder, which is removed with the fixture.
        mOldOdbcIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(mWork.filePath("odbc.ini")));
        mAccess = mDir.filePath("Paie.mdb");
        mWorking = mWork.filePath("Paie.mdb");
        // Stands for the office's Access file: only its place and its bytes count here.
        WriteAccess(AccessHead(0) + QByteArray(4000, 'x'));
    }
    void TearDown() override
    {
        // ExpectConvertedWithBackup may have connected mModule and pointed the global fdb at it.
        // Closing the database and clearing fdb here means no later test sees a pointer to this
        // fixture's member after it is destroyed.
        mModule.Db().Close();
        fdb = nullptr;
        qputenv("ODBCINI", mOldOdbcIni);
    }

    // A failed ASSERT here returns only from this helper. mOriginal is updated even when the write
    // is short, so later comparisons use the bytes that were meant to be written.
    void WriteAccess(const QByteArray& bytes)
    {
        QFile f(mAccess);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        mOriginal = bytes;
    }

    /// Converts the working database the way the Access path does, and installs the result.
    bool ConvertAndInstall()
    {
        // && short-circuits, so Install runs only after Convert succeeds. A refused conversion
        // therefore must leave the Access folder untouched on its own, which ExpectRefused checks.
        TAccessConversion conversion(mAccess);
        return conversion.Convert(mWorking, TemplateDatabasePath()) && conversion.Install(mAccess);
    }

    // Reads the file under the Access name, which after Install is the converted database. Each
    // row's values are joined by '|', so a row of two NULL or empty values reads as a lone "|".
    QStringList Rows(const QString& sql) const
    {
        Database db;
        EXPECT_TRUE(db.Open(mAccess, nullptr, true));
        QStringList rows;
        auto q = db.OpenQuery(sql);
        EXPECT_TRUE(q) << sql.toStdString();
        for (q->First(); q && !q->Eof(); q->Next()) {
            QStringList values;
            for (int c = 0; c < q->Columns().size(); ++c)
                values << q->Value(c).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    /// What the folder of the Access file holds.
    QStringList Folder() const
    {
        // Hidden entries are listed and the names are sorted, so an exact comparison also catches
        // a stray dotfile or a leftover working folder.
        return QDir(mDir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    /// `absentColumns`: the file lacks columns of the template, which the one message lists.
    void ExpectConvertedWithBackup(bool absentColumns = false)
    {
        // The converted database takes the Access name, and the untouched Access file sits beside
        // it with the suffix .bak.1.
        QStringList folder{"Paie.mdb", "Paie.mdb.bak.1"};
        if (absentColumns) {
            // A file lacking template columns must produce exactly one message. All messages are
            // printed on failure so that the unexpected one can be seen.
            ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
            const QString text = mPrompts.prompter.entries[0].text;
            // A file of the current version is told by its reading; an earlier version by its
            // conversion, whose report lies beside the backup.
            const bool upgraded = text.contains("des colonnes manquaient à l'ancien fichier");
            EXPECT_TRUE(upgraded || text.contains("prennent leur valeur par défaut")) << text.toStdString();
            // Only a conversion of an earlier version writes a report, and that report lies beside
            // the backup.
            if (upgraded)
                folder << "Paie.mdb.bak.1.lignes-ecartees.txt";
        } else {
            EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty()) << mPrompts.prompter.Texts().join("\n").toStdString();
        }
        EXPECT_EQ(Folder(), folder);
        // The backup must be the Access file byte for byte, not a rewritten copy of it.
        EXPECT_EQ(FileBytes(mAccess + ".bak.1"), mOriginal);
        // The version table must hold exactly one row, the current version.
        EXPECT_EQ(Rows("select version from version"), QStringList{DATABASE_VERSION});
        // The converted file must also pass the same connection the program makes. fdb is pointed
        // at this fixture's module for the call, and TearDown clears it again.
        fdb = &mModule;
        EXPECT_EQ(ConnectDatabase(&mModule, "DBVELMORA", mAccess, DATABASE_VERSION, false, false, {}),
                  CONNECT_OK);
    }
    void ExpectRefused(const QString& reason)
    {
        // A refusal is reported once, under a fixed title. The message names the Access file with
        // native separators and never the working folder, since the user knows only the Access
        // file.
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
        EXPECT_EQ(mPrompts.prompter.entries[0].title, "Conversion de la base de données");
        const QString text = mPrompts.prompter.entries[0].text;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(mAccess))) << text.toStdString();
        EXPECT_FALSE(text.contains(mWork.path())) << text.toStdString();
        EXPECT_TRUE(text.contains(reason)) << text.toStdString();
        // The backup list file is also absent here, because nothing was installed.
        EXPECT_EQ(Folder(), QStringList{"Paie.mdb"}); // no backup, no working folder left
        EXPECT_EQ(FileBytes(mAccess), mOriginal);
    }

    /// Starts a case afresh: the Access file alone in its folder, no message yet, and a new
    /// working database, the template's (`current`) or of the latest earlier version, on which
    /// `sql` ran (statements joined by "; ").
    void FreshWorking(bool current, const QString& sql = {})
    {
        // Every case starts from nothing: messages cleared, the Access folder emptied, the
        // original bytes written back, and the working database replaced.
        mPrompts.prompter.entries.clear();
        for (const QString& name : Folder())
            QFile::remove(mDir.filePath(name));
        WriteAccess(mOriginal);
        QFile::remove(mWorking);
        if (current) {
            ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), mWorking));
            // Whatever mode the copy takes, the working database is made readable and writable by
            // its owner before statements run on it.
            QFile::setPermissions(mWorking, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            // The earlier-version case uses the last of OldStructures.
            MakeOldDatabase(mWorking, OldStructures().back());
        }
        Database db;
        ASSERT_TRUE(db.Open(mWorking));
        // Statements are split on "; " and run without checking their result. A case's SQL must
        // therefore not contain "; " inside a literal, and a statement that fails simply leaves
        // the database unchanged for the conversion to judge.
        for (const QString& statement : sql.split("; ", Qt::SkipEmptyParts))
            db.Execute(statement);
    }

    /// A working database of the current version holding two children under one key: the
    /// template's table refuses the second.
    void WorkingWithTwinChildren()
    {
        // The table is rebuilt without a key so the working database accepts both rows for
        // matricule 101, child 1. The conversion then keeps the first row (2001) and must leave
        // out the second (2004).
        ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), mWorking));
        QFile::setPermissions(mWorking, QFile::ReadOwner | QFile::WriteOwner);
        Database db;
        ASSERT_TRUE(db.Open(mWorking));
        db.Execute("drop table bv_enfants");
        db.Execute(
            "create table bv_enfants (matricule integer, num_enfant smallint, date_naissance datetime)");
        db.Execute("insert into bv_enfants values (101, 1, '05/06/2001'), (101, 1, '17/02/2004')");
    }

    QTemporaryDir mDir;  // the Access file's folder
    QTemporaryDir mWork; // where the working database stands
    // The ODBCINI value found before SetUp, restored by TearDown.
    QByteArray mOldOdbcIni;
    QString mAccess;
    QString mWorking;
    QByteArray mOriginal;
    // Collects every message the conversion shows, with its title and text, instead of displaying
    // it.
    PrompterGuard mPrompts;
    Tfdb mModule;
};

// Fills a template copy with one row per kind of data: users, a person with an Arabic name, a
// child, a pay record with a decimal note, packed detail bytes, an office-edited label and an
// update history line. Each must read back unchanged after conversion.
TEST_F(ConvertAccessTest, TheCurrentVersionIsCarriedOverAsItIs)
{
    // Every packed digit byte, 0xA0 (no-break space in code page 1256) included.
    QByteArray everyDigit;
    // 0x28 through 0xFF gives 216 byte values, each stored once in rub1.
    for (int b = 0x28; b <= 0xFF; ++b)
        everyDigit += char(b);
    const QByteArray amounts = PackedAmounts({2176782335, 4523050, 0, 150});
    ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), mWorking));
    QFile::setPermissions(mWorking, QFile::ReadOwner | QFile::WriteOwner);
    {
        Database db;
        ASSERT_TRUE(db.Open(mWorking));
        db.Execute("insert into users values ('ADMIN', 'SECRET', 'A')");
        db.Execute("insert into bv_personne (matricule, nom_fr, nom_ar, date_n, paye_trait) values "
                   "(101, 'BENALI KARIM', 'بن علي كريم', '12/03/1975', 1)");
        db.Execute("insert into bv_enfants values (101, 1, '05/06/2001')");
        db.Execute("insert into bv_personne_traitement (matricule, num_situation, nj, periode_du, note) "
                   "values (101, 0, 30, '01/01/2010', 12.5)");
        // The packed bytes are bound as text parameters ?1 and ?2, the form in which the table
        // stores them.
        db.Execute("insert into bv_personne_traitement_detail values (101, 0, 0, 30, 0, ?1, ?2)",
                   {PackedBytesToText(everyDigit), PackedBytesToText(amounts)});
        db.Execute("update bv_rubriques set libelle_fr = 'LIBELLE DU BUREAU' where code_rub = 401");
        db.Execute("insert into UPDATESQLFILEHIST values ('UPDATEVELMORABV.2010.03.01.BV', '02/03/2010')");
    }
    // On failure, every message is printed so the reason for the refusal shows in the test output.
    ASSERT_TRUE(ConvertAndInstall()) << mPrompts.prompter.Texts().join("\n").toStdString();
    ExpectConvertedWithBackup();

    EXPECT_EQ(Rows("select username, password, priorite from users"), QStringList{"ADMIN|SECRET|A"});
    EXPECT_EQ(Rows("select matricule, nom_fr, nom_ar, date_n, paye_trait from bv_personne"),
              QStringList{"101|BENALI KARIM|بن علي كريم|12/03/1975|1"});
    EXPECT_EQ(Rows("select * from bv_enfants"), QStringList{"101|1|05/06/2001"});
    // typeof must stay real: the note keeps its 12.5 and is not turned into text.
    EXPECT_EQ(Rows("select matricule, nj, periode_du, typeof(note), note from bv_personne_traitement"),
              QStringList{"101|30|01/01/2010|real|12.5"});
    // As it is: no upgrade of the period (0 would become 7), the office's own pay items.
    EXPECT_EQ(Rows("select periode_bareme from bv_personne_traitement_detail"), QStringList{"0"});
    EXPECT_EQ(Rows("select libelle_fr from bv_rubriques where code_rub = 401"),
              QStringList{"LIBELLE DU BUREAU"});
    EXPECT_EQ(Rows("select sqlfile from UPDATESQLFILEHIST"), QStringList{"UPDATEVELMORABV.2010.03.01.BV"});
    Database db;
    // Reads the raw column text back and unpacks it, so a single changed byte among the 216 fails
    // the comparison.
    ASSERT_TRUE(db.Open(mAccess, nullptr, true));
    auto q = db.OpenQuery("select rub1, rub2 from bv_personne_traitement_detail");
    ASSERT_TRUE(q && !q->IsEmpty());
    EXPECT_EQ(PackedTextToBytes(q->Str("rub1")), everyDigit);
    EXPECT_EQ(PackedTextToBytes(q->Str("rub2")), amounts);
}

// Runs the same test once for each entry of OldStructures.
class ConvertAccessEachVersion : public ConvertAccessTest, public testing::WithParamInterface<OldStructure>
{
};

TEST_P(ConvertAccessEachVersion, AnEarlierVersionIsConvertedAsToday)
{
    // The working database is built in the structure of one earlier version. The conversion must
    // upgrade it and report the template columns that version lacks.
    MakeOldDatabase(mWorking, GetParam());
    ASSERT_TRUE(ConvertAndInstall()) << mPrompts.prompter.Texts().join("\n").toStdString();
    ExpectConvertedWithBackup(true);
    // All three persons of the earlier file survive.
    EXPECT_EQ(Rows("select count(*) from bv_personne"), QStringList{"3"});
    // No pay item keeps the label 'ANCIENNE DEFINITION' after conversion.
    EXPECT_EQ(Rows("select count(*) from bv_rubriques where libelle_fr = 'ANCIENNE DEFINITION'"),
              QStringList{"0"});
    // The upgrade's adjustments: period 0 became 7, notes became numbers.
    EXPECT_EQ(Rows("select matricule, num_situation, periode_bareme from bv_personne_traitement_detail "
                   "order by 1, 2, 3"),
              (QStringList{"101|0|7", "101|1|3", "101|1|7", "102|0|7"}));
    EXPECT_EQ(
        Rows("select typeof(note) from bv_personne_traitement where matricule = 101 and num_situation = 0"),
        QStringList{"real"});
    Database db;
    ASSERT_TRUE(db.Open(mAccess, nullptr, true));
    // Each detail row is found by its period after the upgrade. Exactly one row must match, and
    // its packed bytes must equal the earlier file's.
    for (const OldDetail& d : OldDetails()) {
        auto q = db.OpenQuery("select rub1, rub2 from bv_personne_traitement_detail where matricule=?1 and "
                              "num_situation=?2 and periode_bareme=?3",
                              {d.matricule, d.situation, d.periodeAfter});
        ASSERT_TRUE(q && q->RecordCount() == 1);
        EXPECT_EQ(PackedTextToBytes(q->Str("rub1")), d.rub1);
        EXPECT_EQ(PackedTextToBytes(q->Str("rub2")), d.rub2);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, ConvertAccessEachVersion, testing::ValuesIn(OldStructures()),
                         [](const testing::TestParamInfo<OldStructure>& info) {
                             // Names each instance after its version: mid(4) drops the first four
                             // characters and remove('-') drops the dashes, so "PAYE2010-02-27"
                             // gives "20100227".
                             return info.param.version.mid(4).remove('-').toStdString();
                         });

TEST_F(ConvertAccessTest, NoPayrollDatabaseOfAKnownVersionIsConverted)
{
    // Two refusals: a database with no version table, and one whose version is not listed. The
    // message for the second names both supported versions.
    const struct {
        const char* what;
        QString version; ///< empty: no version table
        QString reason;
    } cases[] = {
        {"no version table", {}, "Ce n'est pas une base de données de paye : la table version est absente."},
        {"unknown version", "PAYE2007-01-01",
         "Sa version (PAYE2007-01-01) n'est pas connue ; versions prises en "
         "charge : PAYE2010-02-27, PAYE2008-03-19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mPrompts.prompter.entries.clear();
        // Removed first so that Create starts from an empty file in each case.
        QFile::remove(mWorking);
        {
            Database db;
            // Only bv_personne exists, plus the version table when the case gives one. This is
            // enough to test the version check on its own.
            ASSERT_TRUE(db.Create(mWorking));
            db.Execute("create table bv_personne (matricule integer)");
            if (!c.version.isEmpty()) {
                db.Execute("create table version (version varchar(20))");
                db.Execute("insert into version values (?1)", {c.version});
            }
        }
        // Both cases must fail at the version check, before any structure is read, leaving the
        // folder and the Access file as they were.
        EXPECT_FALSE(ConvertAndInstall());
        ExpectRefused(c.reason);
    }
}

TEST_F(ConvertAccessTest, ADamagedTableStructureRefusesTheWholeConversionNamingTableAndColumn)
{
    // Each case applies its damage to a fresh working database, current or of the latest earlier
    // version. The conversion must refuse, naming the table in capitals and the column as it is
    // spelled, after "Sa structure est endommagée : ".
    const struct {
        const char* what;
        bool current; ///< a working database of the current version, else of the latest earlier one
        QString sql;  ///< what the damage did to it
        QString reason;
    } cases[] = {
        {"renamed, current version", true, "alter table bv_personne_traitement rename column nj to nk",
         "la colonne nk de la table BV_PERSONNE_TRAITEMENT n'est pas une colonne connue de cette table"},
        {"renamed to an odd name", false, "alter table bv_personne rename column SITUATION_ECHELON to SITUATION_EC䁴ELON",
         "la colonne SITUATION_EC䁴ELON de la table BV_PERSONNE n'est pas une colonne connue de cette table"},
        {"renamed, earlier version", false, "alter table bv_personne_traitement rename column nj to nk",
         "la colonne nk de la table BV_PERSONNE_TRAITEMENT n'est pas une colonne connue de cette table"},
        {"rub1 renamed", false, "alter table bv_personne_traitement_detail rename column rub1 to rvb1",
         "la colonne rvb1 de la table BV_PERSONNE_TRAITEMENT_DETAIL n'est pas une colonne connue"},
        {"key missing", false, "alter table bv_enfants rename to vieux; create table bv_enfants (matricule integer, "
         "date_naissance date); insert into bv_enfants select matricule, date_naissance from vieux",
         "la colonne num_enfant de la table BV_ENFANTS est absente"},
        {"key of another type", false, "alter table bv_personne_traitement_detail rename column matricule to m; "
         "alter table bv_personne_traitement_detail add column matricule datetime",
         "la colonne matricule de la table BV_PERSONNE_TRAITEMENT_DETAIL contient des valeurs d'un autre type "
         "(datetime)"},
        {"a column of the office's own kept, a renamed one beside it refused", true,
         "alter table bv_enfants add column remarque varchar(20); alter table bv_enfants rename column "
         "date_naissance to date_naissancf",
         "la colonne date_naissancf de la table BV_ENFANTS n'est pas une colonne connue de cette table"},
        {"a name holding a control character", true, "alter table bv_personne add column \"no\x01m\" varchar(20)",
         "la colonne no\x01m de la table BV_PERSONNE n'est pas une colonne connue de cette table"},
        {"a name holding an undecodable byte", true, "alter table bv_personne add column \"Pr\uFFFDnom\" varchar(20)",
         "la colonne Pr\uFFFDnom de la table BV_PERSONNE n'est pas une colonne connue de cette table"},
        {"a blank name", true, "alter table bv_personne add column \" \" varchar(20)",
         "la colonne   de la table BV_PERSONNE n'est pas une colonne connue de cette table"},
        {"an accented near miss of a missing column", true,
         "alter table bv_enfants rename column date_naissance to date_naissancé",
         "la colonne date_naissancé de la table BV_ENFANTS n'est pas une colonne connue de cette table"},
        {"rub2 of another type", true, "alter table bv_personne_traitement_detail drop column rub2; "
         "alter table bv_personne_traitement_detail add column rub2 double",
         "la colonne rub2 de la table BV_PERSONNE_TRAITEMENT_DETAIL contient des valeurs d'un autre type (double)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ASSERT_NO_FATAL_FAILURE stops the loop when setting up a case failed, instead of
        // converting a database left from the previous case.
        ASSERT_NO_FATAL_FAILURE(FreshWorking(c.current, c.sql));
        EXPECT_FALSE(ConvertAndInstall());
        // A refusal also leaves the Access file alone, even though other tables were sound.
        ExpectRefused("Sa structure est endommagée : " + c.reason);
    }
}

TEST_F(ConvertAccessTest, AKnownColumnWhoseValuesCannotBeCarriedExactlyRefusesTheConversion)
{
    // What a damaged type byte leaves of a column: whole numbers read as reals (30 as 4.2e-44),
    // and the other kinds the template's columns cannot take without loss.
    const QString traitement = "alter table bv_personne_traitement drop column %1; alter table "
                               "bv_personne_traitement add column %1 %2; insert into bv_personne_traitement "
                               "(matricule, num_situation, %1) values (101, 0, %3)";
    const struct {
        const char* what;
        QString sql;
        QString reason; ///< empty: converted
        QString kept;   ///< then the value the column keeps
    } cases[] = {
        {"a decimal number where a whole one belongs", traitement.arg("nj", "real", "4.2e-44"),
         "la colonne nj de la table BV_PERSONNE_TRAITEMENT contient des valeurs d'un autre type (REAL)", {}},
        {"a date where a number belongs", traitement.arg("note", "datetime", "'12/03/2010'"),
         "la colonne note de la table BV_PERSONNE_TRAITEMENT contient des valeurs d'un autre type (datetime)", {}},
        {"text where a number belongs", traitement.arg("nj", "varchar(10)", "'30'"),
         "la colonne nj de la table BV_PERSONNE_TRAITEMENT contient des valeurs d'un autre type (varchar(10))", {}},
        {"a number where a date belongs", traitement.arg("periode_du", "double", "40179"),
         "la colonne periode_du de la table BV_PERSONNE_TRAITEMENT contient des valeurs d'un autre type (double)", {}},
        {"text where a date belongs", traitement.arg("periode_du", "longtext", "'01/01/2010'"),
         "la colonne periode_du de la table BV_PERSONNE_TRAITEMENT contient des valeurs d'un autre type (longtext)", {}},
        {"a whole number where a decimal one belongs", traitement.arg("note", "integer", "12"), {}, "12"},
        {"decimal numbers that are all whole", traitement.arg("nj", "double", "30.0"), {}, "30"},
        {"a narrower integer", traitement.arg("nj", "smallint", "30"), {}, "30"},
        {"a yes/no", traitement.arg("nj", "bit", "1"), {}, "1"},
        {"currency where a decimal number belongs", traitement.arg("note", "currency", "12.5"), {}, "12.5"},
        // The fixed rates beside their number are only copied, whatever they hold.
        {"text among the fixed rates", "alter table tauxfixe drop column taux; alter table tauxfixe add column "
         "taux varchar(10); insert into tauxfixe (NTAUX, taux) values (99, '2,5 %')", {}, {}},
    };
    // Cases with a reason must be refused. Those without one must convert, and when kept is set,
    // the column must read back exactly that value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(FreshWorking(true, c.sql));
        if (!c.reason.isEmpty()) {
            EXPECT_FALSE(ConvertAndInstall());
            ExpectRefused("Sa structure est endommagée : " + c.reason);
            continue;
        }
        ASSERT_TRUE(ConvertAndInstall()) << mPrompts.prompter.Texts().join("\n").toStdString();
        // The fixed-rates case has no kept value, since its table is not bv_personne_traitement,
        // so only its conversion is checked.
        if (c.kept.isEmpty())
            continue;
        // Splitting on spaces gives alter(0) table(1) bv_personne_traitement(2) drop(3) column(4)
        // nj;(5). Word 5 with its last character chopped is the column's name.
        const QString column = c.sql.section(' ', 5, 5).chopped(1); // "drop column nj;"
        EXPECT_EQ(Rows(QStringLiteral("select %1 from bv_personne_traitement").arg(column)), QStringList{c.kept});
    }
}

// Adds four office columns to bv_personne whose names hold accents, a degree sign, a dash and
// Arabic, and renames nj to "nj " with a trailing blank. Both the current and the earlier version
// must convert, keeping nj's value and leaving the office columns behind.
TEST_F(ConvertAccessTest, OfficeColumnsInFrenchOrArabicAreLeftBehindAndABlankEndedNameIsMatched)
{
    QStringList office;
    for (const char* name : {"Prénom", "N°", "Tel-2", "ملاحظة"})
        office << QStringLiteral("alter table bv_personne add column \"%1\" varchar(20)").arg(name);
    const QString blankEnded = "alter table bv_personne_traitement rename column nj to \"nj \"";
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "current version" : "earlier version");
        QStringList sql = office;
        sql << blankEnded;
        // Only the current version gets rows inserted here; the earlier-version database already
        // holds its own row for matricule 101.
        if (current)
            sql << "insert into bv_personne (matricule, nom_fr, \"Prénom\", \"N°\", \"Tel-2\", \"ملاحظة\") "
                   "values (101, 'BENALI', 'Karim', '7', '0550', 'ملاحظة')"
                << "insert into bv_personne_traitement (matricule, num_situation, \"nj \") values (101, 0, 30)";
        ASSERT_NO_FATAL_FAILURE(FreshWorking(current, sql.join("; ")));
        ASSERT_TRUE(ConvertAndInstall()) << mPrompts.prompter.Texts().join("\n").toStdString();
        // The expected name follows from where the row came from: "BENALI" inserted above, or
        // "BENALI KARIM" already in the earlier database.
        EXPECT_EQ(Rows("select nom_fr from bv_personne where matricule = 101"),
                  QStringList{current ? "BENALI" : "BENALI KARIM"});
        EXPECT_EQ(Rows("select nj from bv_personne_traitement where matricule = 101 and num_situation = 0"),
                  QStringList{"30"});
    }
}

TEST_F(ConvertAccessTest, KnownColumnsAbsentFromAnEarlierFileKeepTheirDefaultAndAreListed)
{
    // The latest earlier structure lacks several template columns. The one message must list each
    // with the value it took and the number of rows concerned.
    MakeOldDatabase(mWorking, OldStructures().back());
    ASSERT_TRUE(ConvertAndInstall()) << mPrompts.prompter.Texts().join("\n").toStdString();
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    // Said once, by the conversion of the earlier version, with the value each column took.
    const QString text = mPrompts.prompter.entries[0].text;
    EXPECT_TRUE(text.contains("- bv_personne_traitement : colonnes absentes, pour les 3 lignes : nj_absence (vide), "
                              "automatic (vide)\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("- bv_personne_traitement_detail : colonne nj_absence absente, vide pour les 4 lignes\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("- bv_personne : colonnes absentes, pour les 3 lignes : paye_trait (recalculée à la "
                              "connexion d'après les calculs enregistrés), paye_rappel"))
        << text.toStdString();
    // Both columns are NULL, which read as two empty strings joined into a lone bar.
    EXPECT_EQ(Rows("select nj_absence, automatic from bv_personne_traitement where matricule = 101 and "
                   "num_situation = 0"),
              QStringList{"|"}); // the template gives them no default: NULL
}

// An extra column added by the office must neither refuse the conversion nor produce a message.
// Its value 'jumeau' is dropped, so select * shows only the template's three columns.
TEST_F(ConvertAccessTest, AColumnOfTheOfficesOwnDoesNotRefuseTheConversion)
{
    ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), mWorking));
    QFile::setPermissions(mWorking, QFile::ReadOwner | QFile::WriteOwner);
    {
        Database db;
        ASSERT_TRUE(db.Open(mWorking));
        db.Execute("alter table bv_enfants add column remarque varchar(20)");
        db.Execute("insert into bv_enfants values (101, 1, '05/06/2001', 'jumeau')");
    }
    ASSERT_TRUE(ConvertAndInstall()) << mPrompts.prompter.Texts().join("\n").toStdString();
    ExpectConvertedWithBackup();
    EXPECT_EQ(Rows("select * from bv_enfants"), QStringList{"101|1|05/06/2001"});
}

TEST_F(ConvertAccessTest, TheConvertedDatabaseKeepsTheModeOfTheAccessFile)
{
    // Three Access modes are tried. The working database gets yet another mode, so the result can
    // only match if it takes the Access file's mode rather than the working file's.
    for (const QFile::Permissions mode :
         {QFile::ReadOwner | QFile::WriteOwner, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther}) {
        SCOPED_TRACE(int(mode));
        // Each round clears the folder and rewrites the Access file, so the backup of the previous
        // round does not shift the name to another number.
        for (const QString& name : Folder())
            QFile::remove(mDir.filePath(name));
        WriteAccess(mOriginal);
        ASSERT_TRUE(QFile::setPermissions(mAccess, mode));
        QFile::remove(mWorking);
        ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), mWorking));
        QFile::setPermissions(mWorking, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        ASSERT_TRUE(ConvertAndInstall()) << mPrompts.prompter.Texts().join("\n").toStdString();
        // Only the owner, group and others bits are compared.
        EXPECT_EQ(QFileInfo(mAccess).permissions() & 0x7077, mode); // owner, group, others
    }
}

TEST_F(ConvertAccessTest, RowsTheNewTablesRefuseAreLeftOutAndListedBesideTheAccessFilesBackup)
{
    ASSERT_NO_FATAL_FAILURE(WorkingWithTwinChildren());
    // EXPECT rather than ASSERT, so the checks on the kept row, the message and the list still run
    // if the result is wrong.
    EXPECT_TRUE(ConvertAndInstall());
    EXPECT_EQ(Rows("select matricule, num_enfant, date_naissance from bv_enfants"),
              QStringList{"101|1|05/06/2001"});
    EXPECT_EQ(FileBytes(mAccess + ".bak.1"), mOriginal);

    // One message, naming the Access file and its backup, never the working files.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    const QString text = mPrompts.prompter.entries[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(mAccess + ".bak.1"))) << text.toStdString();
    // The message identifies the left-out row by its key values.
    EXPECT_TRUE(text.contains("matricule=101, num_enfant=1")) << text.toStdString();
    EXPECT_FALSE(text.contains(mWork.path())) << text.toStdString();

    // The rows left out are kept beside the Access file's backup, which the folder then holds.
    EXPECT_EQ(Folder(), (QStringList{"Paie.mdb", "Paie.mdb.bak.1", "Paie.mdb.bak.1.lignes-ecartees.txt"}));
    // The list holds the row's data, the 2004 birth date, and points to the backup, where the full
    // row still lies.
    const QString leftOut = QString::fromUtf8(FileBytes(mAccess + ".bak.1.lignes-ecartees.txt"));
    EXPECT_TRUE(leftOut.contains("17/02/2004")) << leftOut.toStdString();
    EXPECT_TRUE(leftOut.contains(QDir::toNativeSeparators(mAccess + ".bak.1"))) << leftOut.toStdString();
    EXPECT_FALSE(leftOut.contains(mWork.path())) << leftOut.toStdString();
}

TEST_F(ConvertAccessTest, AListOfRowsLeftOutThatCannotBeWrittenIsToldWithoutTheWorkingFiles)
{
    ASSERT_NO_FATAL_FAILURE(WorkingWithTwinChildren());
    const QString list = mAccess + ".bak.1.lignes-ecartees.txt";
    // A folder made at the list's path makes writing the list fail, while the conversion itself
    // still goes through.
    ASSERT_TRUE(QDir().mkpath(list)); // takes the list's place
    EXPECT_TRUE(ConvertAndInstall());
    EXPECT_EQ(FileBytes(mAccess + ".bak.1"), mOriginal);
    // Two messages: the second, at index 1, tells that the list could not be written.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u) << mPrompts.prompter.Texts().join("\n").toStdString();
    // The working database goes with its folder: the rows are in the Access file's backup.
    const QString text = mPrompts.prompter.entries[1].text;
    EXPECT_FALSE(text.contains(mWork.path())) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(list))) << text.toStdString();
    EXPECT_TRUE(text.contains("ces lignes restent dans l'ancien fichier, conservé tel quel dans " +
                              QDir::toNativeSeparators(mAccess + ".bak.1")))
        << text.toStdString();
}

// Three Access files that cannot be read: 21 + 3000 = 3021 bytes cut short, a head with version
// byte 9 on 4096 bytes, and a valid head followed by zeros up to 4096 bytes. Each is read directly
// by ConvertAccessDatabase and must be refused with its reason.
TEST_F(ConvertAccessTest, AnUnreadableAccessFileIsLeftAsItWasWithItsReason)
{
    const struct {
        const char* what;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"cut short", AccessHead(0) + QByteArray(3000, 'x'),
         "Il ne peut pas être lu : le fichier est tronqué"},
        {"unknown format", AccessHead(9) + QByteArray(4075, 'x'),
         "Il ne peut pas être lu : son format Access (version 9) est inconnu"},
        {"damaged", AccessHead(0) + QByteArray(2 * 2048 - 21, '\0'),
         "Il ne peut pas être lu : la liste de ses tables est illisible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mPrompts.prompter.entries.clear();
        // Also updates mOriginal, so ExpectRefused compares the file against this case's bytes.
        WriteAccess(c.bytes);
        EXPECT_FALSE(ConvertAccessDatabase(mAccess, TemplateDatabasePath()));
        ExpectRefused(c.reason);
    }
}

TEST_F(ConvertAccessTest, ReadingShowsTheTablesAndRowsOfAGenuineFile)
{
    ACCESS_FIXTURES_OR_SKIP(fixtures);
    QFile::remove(mAccess);
    ASSERT_TRUE(QFile::copy(QDir(fixtures).filePath("nwind.mdb"), mAccess));
    mOriginal = FileBytes(mAccess);
    RecordingProgress progress;
    // The progress events are recorded only while this scope is alive, so the whole read is
    // captured.
    ScopedProgressSink scope(progress);
    // Read whole, then refused: a trading database is no payroll database.
    EXPECT_FALSE(ConvertAccessDatabase(mAccess, TemplateDatabasePath()));
    ExpectRefused("la table version est absente");

    const QString file = QDir::toNativeSeparators(mAccess);
    // At least create, the table-list start, the first table's start and close.
    ASSERT_GE(progress.events.size(), 4);
    EXPECT_EQ(progress.events[0], "create");
    // Shown from the start: the list of tables of a damaged file may take long to read.
    EXPECT_EQ(progress.events[1], QStringLiteral("start 1 %1\nLecture de la liste des tables").arg(file));
    EXPECT_EQ(
        progress.events[2],
        QStringLiteral("start 4032 %1\nLecture de la table 1 sur 9 : Order Details (2155 lignes)").arg(file));
    EXPECT_TRUE(progress.events.contains(
        QStringLiteral("start 4032 %1\nLecture de la table 9 sur 9 : %2 (830 lignes)")
            .arg(file, QStringDecoder("windows-1256")(QByteArray("Ums\xE4tze")).operator QString())));
    EXPECT_EQ(progress.events.last(), "close");
    // Each table starts the bar again where the rows read so far put it; it ends full.
    int position = 0;
    // position restarts at each start, so only steps after the last one count. For the total to
    // reach 4032, the ninth table's steps must cover the 3202 rows read before it as well as its
    // own 830.
    for (const QString& e : progress.events) {
        if (e.startsWith("start "))
            position = 0;
        if (e.startsWith("step "))
            position += e.mid(5).toInt();
    }
    EXPECT_EQ(position, 4032);
}

} // namespace
