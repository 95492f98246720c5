// Conversion of databases of the earlier versions: every version converts with its rows and
// packed pay details, the result connects as a current database, backups are numbered, and
// any failure leaves the file as it was with one message.
#include "TestSupport.h"
#include "common/Progress.h"
#include "core/UConnect.h"
#include "core/UConvertDatabase.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"
#include "test_convert_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

class ConvertTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mOldOdbcIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(mDir.filePath("odbc.ini")));
        mFile = mDir.filePath("Paie.mdb");
    }
    void TearDown() override
    {
        mModule.Db().Close();
        fdb = nullptr;
        qputenv("ODBCINI", mOldOdbcIni);
    }

    /// Rows of `sql` on the converted file, columns joined by "|".
    QStringList Rows(const QString& sql)
    {
        Database db;
        EXPECT_TRUE(db.Open(mFile, nullptr, true));
        QStringList rows;
        auto q = db.OpenQuery(sql);
        EXPECT_TRUE(q) << sql.toStdString();
        if (!q)
            return rows;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList values;
            for (int c = 0; c < q->Columns().size(); ++c)
                values << q->Value(c).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    QString Value(const QString& sql)
    {
        const QStringList rows = Rows(sql);
        return rows.value(0);
    }
    QStringList Backups() const
    {
        // (the conversion's report beside a backup is not one)
        return QDir(mDir.path())
            .entryList({QStringLiteral("Paie.mdb.bak.*")}, QDir::Files, QDir::Name)
            .filter(QRegularExpression(QStringLiteral("\\.bak\\.[0-9]+$")));
    }
    static void WriteBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool WorkingFileLeft() const { return QFileInfo::exists(mDir.filePath("NEW.MDB")); }

    QTemporaryDir mDir;
    QByteArray mOldOdbcIni;
    QString mFile;
    PrompterGuard mPrompts;
    Tfdb mModule;
};

class ConvertEachVersion : public ConvertTest, public testing::WithParamInterface<OldStructure>
{
};

TEST_P(ConvertEachVersion, ConvertsWithItsRowsAndPackedDetailsAndConnectsAsCurrent)
{
    const OldStructure shape = GetParam();
    MakeOldDatabase(mFile, shape);
    const QByteArray original = FileBytes(mFile);
    const bool withSituations = shape.version != "PAYE2008-03-19";

    RecordingProgress progress;
    SetConvertProgressSink(&progress);
    const bool converted = UpgradeDatabase(mFile, TemplateDatabasePath());
    SetConvertProgressSink(nullptr);
    ASSERT_TRUE(converted) << mPrompts.prompter.Texts().join("\n").toStdString();
    // One message: the note that is no number, the columns the old tables lacked and the
    // pay-item definitions of the old file, which the converted file takes from the template.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    const QString told = mPrompts.prompter.entries[0].text;
    for (const char* part : {"BV_PERSONNE_TRAITEMENT : 1 valeur (matricule=102, num_situation=0 : note=bien)",
                             "des colonnes manquaient à l'ancien fichier :\n- ",
                             "bv_personne : colonnes absentes, pour les 3 lignes : ",
                             "paye_trait (recalculée à la connexion d'après les calculs enregistrés)",
                             "la table bv_rubriques de l'ancien fichier (1 ligne) n'est pas reprise : la base "
                             "convertie garde celle de la nouvelle version"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << "\n" << told.toStdString();
    mPrompts.prompter.entries.clear();

    // The former file is kept whole as the first backup; no working file is left.
    EXPECT_EQ(Backups(), QStringList{"Paie.mdb.bak.1"});
    EXPECT_EQ(FileBytes(mDir.filePath("Paie.mdb.bak.1")), original);
    EXPECT_FALSE(WorkingFileLeft());

    // One step per table carried over, the file as caption.
    const int tables = withSituations ? (shape.grades ? 8 : 6) : 7;
    QStringList expected{"create",
                         QStringLiteral("start %1 %2").arg(tables).arg(QDir::toNativeSeparators(mFile))};
    for (int i = 0; i < tables; ++i)
        expected << "step 1";
    expected << "close";
    EXPECT_EQ(progress.events, expected);

    EXPECT_EQ(Value("select version from version"), DATABASE_VERSION);
    EXPECT_EQ(Rows("select username, password, priorite from users order by username"),
              (QStringList{"ADMIN|SECRET|A", "SAISIE||C"}));
    // Columns the earlier table lacked keep their defaults; the obsolete one is gone.
    EXPECT_EQ(Rows("select matricule, nom_fr, nom_ar, date_n, rib_compte, situation_grade_actuel, "
                   "situation_echelon, "
                   "ifnull(paye_trait, 'null') from bv_personne order by matricule"),
              (QStringList{"101|BENALI KARIM|بن علي كريم|12/03/1975|0012345678|1101|3|null",
                           "102|SAADI AMINA|سعدي أمينة|01/09/1980||1102|5|null",
                           "103|HADDAD OMAR|حداد عمر|30/11/1969||1101|8|null"}));
    EXPECT_EQ(Rows("select matricule, num_enfant, date_naissance from bv_enfants order by 1, 2"),
              (QStringList{"101|1|05/06/2001", "101|2|17/02/2004"}));
    EXPECT_EQ(
        Rows("select matricule, num_situation, situation_grade_actuel, situation_echelon from bv_situations"),
        (withSituations ? QStringList{"101|1|1101|4", "101|2|1101|3"} : QStringList{}));
    // Notes become numbers where they read as one.
    EXPECT_EQ(Rows("select matricule, num_situation, typeof(note), note, obs from bv_personne_traitement "
                   "order by 1, 2"),
              (QStringList{"101|0|real|12.5|janvier", "101|1|real|7|rappel", "102|0|null||"}));

    // Every detail survives with its packed codes and amounts byte for byte.
    Database db;
    ASSERT_TRUE(db.Open(mFile, nullptr, true));
    for (const OldDetail& d : OldDetails()) {
        SCOPED_TRACE(
            QStringLiteral("%1/%2/%3").arg(d.matricule).arg(d.situation).arg(d.periode).toStdString());
        auto q = db.OpenQuery(
            "select typeof(rub1) t, rub1, rub2 from bv_personne_traitement_detail where matricule=?1 "
            "and num_situation=?2 and periode_bareme=?3",
            {d.matricule, d.situation, d.periodeAfter});
        ASSERT_TRUE(q);
        ASSERT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(q->Str("t"), "text");
        EXPECT_EQ(PackedTextToBytes(q->Str("rub1")), d.rub1);
        EXPECT_EQ(PackedTextToBytes(q->Str("rub2")), d.rub2);
    }
    EXPECT_EQ(Value("select count(*) from bv_personne_traitement_detail"), "4");

    // Grades come from the earlier database before 2009, from the template after.
    const QString templateGrades = [] {
        Database t;
        t.Open(TemplateDatabasePath(), nullptr, true);
        return t.OpenQuery("select count(*) from bv_grades")->Value(0).toString();
    }();
    if (shape.grades) {
        EXPECT_EQ(Rows("select code_grade, libelle_fr from bv_grades order by 1"),
                  (QStringList{"1101|PROFESSEUR (LIBELLE DE 2008)", "9001|GRADE DE 2008"}));
        EXPECT_EQ(
            Rows("select code_rub, code_grade, valeur2007, ifnull(valeur2008, 'null') from bv_rub_grades"),
            QStringList{"401|1101|1500|1500"});
    } else {
        EXPECT_EQ(Value("select count(*) from bv_grades"), templateGrades);
        EXPECT_EQ(Value("select count(*) from bv_grades where code_grade=9001"), "0");
    }
    // Tables no version lists keep the template's rows.
    EXPECT_EQ(Value("select count(*) from bv_rubriques where libelle_fr='ANCIENNE DEFINITION'"), "0");
    EXPECT_NE(Value("select count(*) from bv_rubriques"), "0");
    // So the stored lines are read under the template's codes: 505 is a special-constraint rate.
    EXPECT_EQ(Value("select libelle_fr from bv_rubriques where code_rub=505"),
              QStringLiteral("Indemnité de sujétion spéciale (2)"));

    // The converted file is a current database: it connects and its data sets open.
    fdb = &mModule;
    EXPECT_EQ(ConnectDatabase(&mModule, "DBVELMORA", mFile, DATABASE_VERSION, false, false, {}), CONNECT_OK);
    EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty()) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_EQ(mModule.db_bv_personne.RecordCount(), 3);
    EXPECT_EQ(mModule.db_bv_personne_traitement_detail.RecordCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Versions, ConvertEachVersion, testing::ValuesIn(OldStructures()),
                         [](const testing::TestParamInfo<OldStructure>& info) {
                             return info.param.version.mid(4).remove('-').toStdString();
                         });

TEST_F(ConvertTest, EachConversionLeavesTheNextNumberedBackup)
{
    MakeOldDatabase(mFile, OldStructures()[3]);
    const QByteArray first = FileBytes(mFile);
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath()));
    {
        Database db;
        ASSERT_TRUE(db.Open(mFile));
        db.Execute("update version set version='PAYE2009-03-20'");
    }
    const QByteArray second = FileBytes(mFile);
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath()));
    EXPECT_EQ(Backups(), (QStringList{"Paie.mdb.bak.1", "Paie.mdb.bak.2"}));
    EXPECT_EQ(FileBytes(mDir.filePath("Paie.mdb.bak.1")), first);
    EXPECT_EQ(FileBytes(mDir.filePath("Paie.mdb.bak.2")), second);
    EXPECT_EQ(Value("select version from version"), DATABASE_VERSION);
    EXPECT_EQ(Value("select count(*) from bv_personne"), "3");
    // The first conversion lists the note that is no number; the second names the reference
    // tables of a file in the current shape, which the converted file takes from the template.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(
        "- BV_PERSONNE_TRAITEMENT : 1 valeur (matricule=102, num_situation=0 : note=bien)"))
        << mPrompts.prompter.entries[0].text.toStdString();
    const QString secondTold = mPrompts.prompter.entries[1].text;
    EXPECT_TRUE(secondTold.contains(QRegularExpression(
        "la table bv_corps de l'ancien fichier \\([0-9]+ lignes?\\) n'est pas reprise : la base convertie garde "
        "celle de la nouvelle version")))
        << secondTold.toStdString();
    EXPECT_FALSE(secondTold.contains("valeur n'est pas un nombre")) << secondTold.toStdString();
}

TEST_F(ConvertTest, TheConvertedFileKeepsItsModeAndTheBackupIsNeverMoreReadableThanTheDatabase)
{
    // The backup holds the whole former database: salaries, accounts, the operators' passwords.
    struct Case {
        mode_t database, umask, backup;
    };
    for (const Case& c : {Case{0600, 022, 0600}, Case{0660, 027, 0640}, Case{0640, 022, 0640}, Case{0644, 077, 0600}}) {
        SCOPED_TRACE(testing::Message() << std::oct << c.database << " umask " << c.umask);
        for (const QString& name : QDir(mDir.path()).entryList({"Paie.mdb*"}, QDir::Files))
            QFile::remove(mDir.filePath(name));
        MakeOldDatabase(mFile, OldStructures()[3]);
        ASSERT_EQ(::chmod(QFile::encodeName(mFile).constData(), c.database), 0);
        const mode_t old = ::umask(c.umask);
        const bool converted = UpgradeDatabase(mFile, TemplateDatabasePath());
        ::umask(old);
        ASSERT_TRUE(converted);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(mFile).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.database);
        ASSERT_EQ(::stat(QFile::encodeName(mFile + ".bak.1").constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.backup);
    }
}

TEST_F(ConvertTest, ALinkedDatabaseIsConvertedWhereItLiesAndTheLinkStaysALink)
{
    // As a shared drive may be reached: the database lies in another folder, named otherwise.
    QTemporaryDir shared;
    const QString real = shared.filePath("Reelle.mdb");
    MakeOldDatabase(real, OldStructures()[3]);
    const QByteArray former = FileBytes(real);
    ASSERT_TRUE(QFile::link(real, mFile));
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath()));

    EXPECT_TRUE(QFileInfo(mFile).isSymLink());
    EXPECT_EQ(QFileInfo(mFile).symLinkTarget(), real);
    EXPECT_EQ(Value("select version from version"), DATABASE_VERSION);  // read through the link
    EXPECT_EQ(FileBytes(real + ".bak.1"), former);
    EXPECT_EQ(Backups(), QStringList{});  // nothing beside the link
}

/// Lists the folder's files (hidden ones too) when the conversion starts its progress.
struct FolderAtStart : ProgressSink {
    QString folder;
    QStringList seen;
    void Create() override {}
    void Start(int, const QString&) override
    {
        seen = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void Step(int) override {}
    void Close() override {}
    void ProcessMessages() override {}
};

TEST_F(ConvertTest, TheWorkingFilesOfAnInterruptedConversionAreRemovedByTheNext)
{
    MakeOldDatabase(mFile, OldStructures()[3]);
    // What a conversion stopped in the middle leaves: its working copy, the copy's journal
    // and the note that they are the program's.
    ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), mDir.filePath("NEW.MDB")));
    WriteBytes(mDir.filePath("NEW.MDB-journal"), QByteArray(512, 'j'));
    WriteBytes(mDir.filePath(".velmora-conversion-NEW.MDB"), {});
    // A file of the operator's that merely looks alike stays.
    WriteBytes(mDir.filePath("NEW.MDB.txt"), "notes");

    FolderAtStart atStart;
    atStart.folder = mDir.path();
    ProgressSink* before = ConvertProgressSink();
    SetConvertProgressSink(&atStart);
    const bool converted = UpgradeDatabase(mFile, TemplateDatabasePath());
    SetConvertProgressSink(before);
    ASSERT_TRUE(converted);

    // The next conversion worked under the working name, marked as the program's while it ran.
    EXPECT_EQ(atStart.seen.join(" ").toStdString(), ".velmora-conversion-NEW.MDB NEW.MDB NEW.MDB.txt Paie.mdb");
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(" ").toStdString(),
              "NEW.MDB.txt Paie.mdb Paie.mdb.bak.1 Paie.mdb.bak.1.lignes-ecartees.txt");
    EXPECT_EQ(Value("select version from version"), DATABASE_VERSION);
}

TEST_F(ConvertTest, AFileAlreadyNamedLikeTheWorkingCopyIsLeftAlone)
{
    MakeOldDatabase(mFile, OldStructures()[3]);
    const QString other = mDir.filePath("NEW.MDB");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the operator's own file");
    }
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath()));
    EXPECT_EQ(FileBytes(other), QByteArray("the operator's own file"));
    EXPECT_EQ(Value("select version from version"), DATABASE_VERSION);
    EXPECT_EQ(QDir(mDir.path()).entryList({"NEW.MDB*"}, QDir::Files), QStringList{"NEW.MDB"});
}

TEST_F(ConvertTest, ATableMissingFromTheEarlierFileKeepsTheTemplateRows)
{
    MakeOldDatabase(mFile, OldStructures()[0], {"bv_rub_grades"});
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath()));
    Database t;
    ASSERT_TRUE(t.Open(TemplateDatabasePath(), nullptr, true));
    const QString templateRows = t.OpenQuery("select count(*) from bv_rub_grades")->Value(0).toString();
    EXPECT_NE(templateRows, "0");
    EXPECT_EQ(Value("select count(*) from bv_rub_grades"), templateRows);
    EXPECT_EQ(Value("select count(*) from bv_grades"), "2"); // the table beside it was carried over
    // Nothing is said of the missing table (the old file has no rows in it to leave behind).
    for (const QString& text : mPrompts.prompter.Texts())
        EXPECT_FALSE(text.contains("bv_rub_grades", Qt::CaseInsensitive)) << text.toStdString();
}

/// A file that a conversion must leave exactly as it was.
struct FailureCase {
    const char* name;
    std::function<void(const QString& file, QString& templateFile)> prepare;
    const char* told; ///< part of the one message
};

TEST_F(ConvertTest, AFailureLeavesTheFileAsItWasWithOneMessage)
{
    const FailureCase cases[] = {
        {"not a database",
         [](const QString& file, QString&) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         },
         "ne peut pas être lue"},
        {"damaged pages",
         [](const QString& file, QString&) {
             // Enough details to fill the last pages of the file, then those pages spoilt.
             QString rows = "insert into bv_personne_traitement_detail select 200+x, 0, 7, 30, "
                            "hex(randomblob(300)), hex(randomblob(300)) from (with recursive n(x) as "
                            "(select 1 union all select x+1 from n where x<300) select x from n)";
             MakeOldDatabase(file, OldStructures()[2], {}, rows);
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const qint64 size = f.size();
             f.seek(size - 3 * 4096);
             f.write(QByteArray(2 * 4096, char(0x5A)));
         },
         "malformed"},
        {"a version no conversion knows",
         [](const QString& file, QString&) { MakeOldDatabase(file, {"PAYE2007-06-30"}); },
         "de la version PAYE2007-06-30, qu'aucune conversion ne connaît"},
        {"no template",
         [](const QString& file, QString& templateFile) {
             MakeOldDatabase(file, OldStructures()[4]);
             templateFile = QFileInfo(file).dir().filePath("DBModele.new");
         },
         "DBModele.new est introuvable"},
        {"a template of another version",
         [](const QString& file, QString& templateFile) {
             MakeOldDatabase(file, OldStructures()[4]);
             templateFile = QFileInfo(file).dir().filePath("Modele.mdb");
             ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), templateFile));
             Database db;
             ASSERT_TRUE(db.Open(templateFile));
             db.Execute("update version set version='PAYE2009-03-25'");
         },
         "n'est pas de la version PAYE2010-02-27"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("Paie.mdb");
        QString templateFile = TemplateDatabasePath();
        c.prepare(file, templateFile);
        const QByteArray before = FileBytes(file);
        ASSERT_FALSE(before.isEmpty());

        PrompterGuard prompts;
        EXPECT_FALSE(UpgradeDatabase(file, templateFile));
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_EQ(QDir(dir.path()).entryList({"NEW.MDB*", "*.bak.*"}, QDir::Files), QStringList{});
        ASSERT_EQ(prompts.prompter.entries.size(), 1u);
        EXPECT_EQ(prompts.prompter.entries[0].icon, MsgIcon::Error);
        EXPECT_EQ(prompts.prompter.entries[0].title, "Conversion de la base de données");
        EXPECT_TRUE(prompts.prompter.entries[0].text.contains(QDir::toNativeSeparators(file)));
        EXPECT_TRUE(prompts.prompter.entries[0].text.contains(QString::fromUtf8(c.told)))
            << prompts.prompter.entries[0].text.toStdString();
    }
}

TEST_F(ConvertTest, RowsTheNewTablesRefuseAreLeftOutToldAndWrittenBesideTheBackup)
{
    // A detail whose period 0 becomes 7 beside an existing period-7 detail, a grade code that
    // is not a number, and a child entered twice (the earlier tables did not refuse them).
    MakeOldDatabase(mFile, OldStructures()[1], {},
                    "insert into bv_personne_traitement_detail values (101, 0, 7, 31, 'x', 'y');"
                    "drop table bv_grades;"
                    "create table bv_grades (code_grade varchar(10), corps integer, libelle_fr varchar(100), "
                    "categorie integer);"
                    "insert into bv_grades values (1101, 11, 'PROFESSEUR', 10), ('12A', 12, 'AGENT', 5),"
                    "(9001, 90, 'GRADE DE 2008', 7);"
                    "drop table bv_enfants;"
                    "create table bv_enfants (matricule integer, num_enfant smallint, date_naissance date);"
                    "insert into bv_enfants values (101, 1, '05/06/2001'), (101, 2, '17/02/2004'),"
                    "(101, 1, '09/09/2009'), (102, 1, '01/01/2010')");
    const QByteArray before = FileBytes(mFile);

    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath()));
    EXPECT_EQ(Value("select version from version"), DATABASE_VERSION);
    EXPECT_EQ(FileBytes(mFile + ".bak.1"), before);

    // Every other row is carried over.
    EXPECT_EQ(Rows("select matricule, num_enfant, date_naissance from bv_enfants order by 1, 2"),
              (QStringList{"101|1|05/06/2001", "101|2|17/02/2004", "102|1|01/01/2010"}));
    EXPECT_EQ(Rows("select code_grade, libelle_fr from bv_grades order by 1"),
              (QStringList{"1101|PROFESSEUR", "9001|GRADE DE 2008"}));
    EXPECT_EQ(Rows("select matricule, num_situation, periode_bareme, nj from bv_personne_traitement_detail "
                   "order by 1, 2, 3"),
              (QStringList{"101|0|7|30", "101|1|3|30", "101|1|7|30", "102|0|7|30"}));
    EXPECT_EQ(Value("select count(*) from bv_personne"), "3");

    // One message: per table, how many rows and their keys, and where they are written.
    const QString leftOut = mFile + ".bak.1.lignes-ecartees.txt";
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    const auto& told = mPrompts.prompter.entries[0];
    EXPECT_EQ(told.title, "Conversion de la base de données");
    EXPECT_EQ(told.icon, MsgIcon::Warning);
    for (const char* part : {"3 lignes", "BV_GRADES : 1 ligne (code_grade=12A)",
                             "BV_PERSONNE_TRAITEMENT_DETAIL : 1 ligne (matricule=101, num_situation=0, "
                             "periode_bareme=7)",
                             "BV_ENFANTS : 1 ligne (matricule=101, num_enfant=1)"})
        EXPECT_TRUE(told.text.contains(QString::fromUtf8(part))) << part << "\n" << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(leftOut)) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(mFile + ".bak.1\n") || told.text.endsWith(mFile + ".bak.1."))
        << told.text.toStdString();

    // The file holds each row left out whole, with the engine's reason.
    const QStringList lines = QString::fromUtf8(FileBytes(leftOut)).split('\n');
    QStringList rows;
    for (const QString& line : lines)
        if (line.startsWith("BV_"))
            rows << line.section(QStringLiteral(" ; raison : "), 0, 0);
    EXPECT_EQ(rows, (QStringList{
                        "BV_GRADES : code_grade=12A ; corps=12 ; libelle_fr=AGENT ; categorie=5",
                        "BV_PERSONNE_TRAITEMENT (ligne gardée, matricule=102, num_situation=0) : note=bien",
                        "BV_PERSONNE_TRAITEMENT_DETAIL : matricule=101 ; num_situation=0 ; periode_bareme=7 ; "
                        "nj=31 ; rub1=x ; rub2=y",
                        "BV_ENFANTS : matricule=101 ; num_enfant=1 ; date_naissance=09/09/2009",
                    }))
        << FileBytes(leftOut).toStdString();
    EXPECT_EQ(lines.filter("raison : ").size(), 4);
    EXPECT_FALSE(WorkingFileLeft());
}

TEST_F(ConvertTest, NoRowIsGivenANumberItDidNotHaveAndTextWhereANumberBelongsIsListed)
{
    // Keys the earlier tables did not check: empty, not whole, not a number; text in number
    // columns; a detail whose period 0 becomes 7 beside one stored as 0 already.
    MakeOldDatabase(mFile, OldStructures()[3], {},
                    "drop table bv_personne;"
                    "create table bv_personne (MATRICULE integer, code_structure smallint, nom_fr varchar(50));"
                    "insert into bv_personne values (101, 1, 'BENALI'), (102, 1, 'SAADI'), "
                    "(NULL, 1, 'SANS MATRICULE'), (103, 'DEUX', 'HADDAD'), (12.5, 1, 'DEMI'), "
                    "('X7', 1, 'E ; F' || char(10) || 'G\\H');"
                    "insert into bv_personne_traitement values (103, 0, 'trente', '01/01/2008', '31/01/2008', "
                    "'7', '');"
                    "insert into bv_personne_traitement_detail values (101, 0, 0, 31, 'x', 'y')");
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath())) << mPrompts.prompter.Texts().join("\n").toStdString();

    // Nobody takes another's number: 103 is HADDAD, whose text kept the column's default.
    EXPECT_EQ(Rows("select matricule, ifnull(code_structure, 'null'), nom_fr from bv_personne order by 1"),
              (QStringList{"101|1|BENALI", "102|1|SAADI", "103|null|HADDAD"}));
    EXPECT_EQ(Rows("select matricule, num_situation, ifnull(nj, 'null') from bv_personne_traitement "
                   "where matricule = 103"),
              QStringList{"103|0|null"});

    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    const QString told = mPrompts.prompter.entries[0].text;
    for (const char* part :
         {"la nouvelle base a refusé 4 lignes, qui ont été écartées :\n",
          "- BV_PERSONNE : 3 lignes (MATRICULE= ; MATRICULE=12.5 ; MATRICULE=X7)\n",
          "3 valeurs ne sont pas des nombres : la colonne garde sa valeur par défaut et la ligne est gardée :\n",
          "- BV_PERSONNE : 1 valeur (MATRICULE=103 : code_structure=DEUX)\n",
          "- BV_PERSONNE_TRAITEMENT : 2 valeurs (matricule=102, num_situation=0 : note=bien ; matricule=103, "
          "num_situation=0 : nj=trente)\n"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << "\n" << told.toStdString();

    // The list: one line per row, the values as the old file stores them, escaped.
    const QStringList lines = QString::fromUtf8(FileBytes(mFile + ".bak.1.lignes-ecartees.txt")).split('\n');
    QStringList listed;
    for (const QString& line : lines)
        if (line.startsWith("BV_"))
            listed << line;
    EXPECT_EQ(listed,
              (QStringList{
                  "BV_PERSONNE : MATRICULE=NULL ; code_structure=1 ; nom_fr=SANS MATRICULE ; raison : la clé "
                  "MATRICULE est vide",
                  "BV_PERSONNE (ligne gardée, MATRICULE=103) : code_structure=DEUX ; raison : ce n'est pas un "
                  "nombre, la colonne garde sa valeur par défaut",
                  "BV_PERSONNE : MATRICULE=12.5 ; code_structure=1 ; nom_fr=DEMI ; raison : la clé MATRICULE "
                  "n'est pas un nombre entier",
                  "BV_PERSONNE : MATRICULE=X7 ; code_structure=1 ; nom_fr=E \\; F\\nG\\\\H ; raison : la clé "
                  "MATRICULE n'est pas un nombre entier",
                  "BV_PERSONNE_TRAITEMENT (ligne gardée, matricule=102, num_situation=0) : note=bien ; raison : "
                  "ce n'est pas un nombre, la colonne garde sa valeur par défaut",
                  "BV_PERSONNE_TRAITEMENT (ligne gardée, matricule=103, num_situation=0) : nj=trente ; raison : "
                  "ce n'est pas un nombre, la colonne garde sa valeur par défaut",
                  "BV_PERSONNE_TRAITEMENT_DETAIL : matricule=101 ; num_situation=0 ; periode_bareme=0 ; nj=31 ; "
                  "rub1=x ; rub2=y ; raison : UNIQUE constraint failed: bv_personne_traitement_detail.matricule, "
                  "bv_personne_traitement_detail.num_situation, bv_personne_traitement_detail.periode_bareme",
              }))
        << lines.join("\n").toStdString();
}

// A note typed with a decimal comma or blanks is read as the number typed; a blank note is
// none; a word keeps the column empty and is listed; a bonus reopens with its note.
TEST_F(ConvertTest, NotesTypedAsTextAreReadAsTheirNumbersAndAWordIsListedNeverKept)
{
    MakeOldDatabase(mFile, OldStructures()[0], {},
                    "delete from bv_personne_traitement;"
                    "insert into bv_personne_traitement values "
                    "(101, 3, 90, '01/01/2008', '31/03/2008', '12,5', 'prime'),"
                    "(102, 3, 90, '01/01/2008', '31/03/2008', ' 7 ', ''),"
                    "(103, 3, 90, '01/01/2008', '31/03/2008', 'bien', ''),"
                    "(101, 0, 30, '01/01/2008', '31/01/2008', '  ', ''),"
                    "(102, 0, 30, '01/01/2008', '31/01/2008', NULL, '')");
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath())) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_EQ(Rows("select matricule, num_situation, typeof(note), ifnull(note, '') from bv_personne_traitement "
                   "order by 1, 2"),
              (QStringList{"101|0|null|", "101|3|real|12.5", "102|0|null|", "102|3|real|7", "103|3|null|"}));

    // Only the word is listed, with its key and reason, in the message and the list.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    const QString told = mPrompts.prompter.entries[0].text;
    EXPECT_TRUE(told.contains("1 valeur n'est pas un nombre")) << told.toStdString();
    EXPECT_TRUE(told.contains("BV_PERSONNE_TRAITEMENT : 1 valeur (matricule=103, num_situation=3 : note=bien)"))
        << told.toStdString();
    const QString list = QString::fromUtf8(FileBytes(mFile + ".bak.1.lignes-ecartees.txt"));
    EXPECT_TRUE(list.contains("BV_PERSONNE_TRAITEMENT (ligne gardée, matricule=103, num_situation=3) : note=bien ; "
                              "raison : ce n'est pas un nombre, la colonne garde sa valeur par défaut"))
        << list.toStdString();
    EXPECT_FALSE(list.contains("matricule=101, num_situation=0)")) << list.toStdString();

    // The bonus whose note was "12,5" reopens with 12.5.
    fdb = &mModule;
    mPrompts.prompter.entries.clear();
    ASSERT_EQ(ConnectDatabase(&mModule, "DBVELMORA", mFile, DATABASE_VERSION, false, false, {}), CONNECT_OK)
        << mPrompts.prompter.Texts().join("\n").toStdString();
    TPayeInf model(mModule);
    auto prime = CreateTraitement(101, TypePayePrime);
    ASSERT_NE(prime, nullptr);
    EXPECT_FALSE(prime->IsNew);
    EXPECT_EQ(prime->Parametres->Data.note, 12.5);
}

// The grade table of 2008 had no "visible" column and the per-grade table no second amount:
// every grade stays visible and each row's later amount is its earlier one, so employees
// keep their grade and their per-grade items; the message says so.
TEST_F(ConvertTest, ColumnsTheOldGradeTablesLackedKeepTheOfficePayingAsBefore)
{
    MakeOldDatabase(mFile, OldStructures()[0], {},
                    "insert into bv_rub_grades values (407, 1101, 35), (407, 9001, 30)");
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath())) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_EQ(Rows("select code_grade, visible from bv_grades order by 1"), (QStringList{"1101|1", "9001|1"}));
    EXPECT_EQ(Rows("select code_rub, code_grade, valeur2007, valeur2008 from bv_rub_grades order by 1, 2"),
              (QStringList{"401|1101|1500|1500", "407|1101|35|35", "407|9001|30|30"}));

    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    const QString told = mPrompts.prompter.entries[0].text;
    for (const char* part : {"bv_grades : colonnes absentes, pour les 2 lignes : ", "visible (1)",
                             "bv_rub_grades : colonne valeur2008 absente, la valeur de valeur2007 de chaque ligne "
                             "pour les 3 lignes"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << "\n" << told.toStdString();
    const QString list = QString::fromUtf8(FileBytes(mFile + ".bak.1.lignes-ecartees.txt"));
    EXPECT_TRUE(list.contains("Colonnes absentes de l'ancien fichier :")) << list.toStdString();
    EXPECT_TRUE(list.contains("bv_rub_grades : colonne valeur2008 absente")) << list.toStdString();

    // Employee 101 keeps grade 1101 in the pay.
    fdb = &mModule;
    ASSERT_EQ(ConnectDatabase(&mModule, "DBVELMORA", mFile, DATABASE_VERSION, false, false, {}), CONNECT_OK);
    TPayeInf model(mModule);
    auto mois = CreateTraitement(101, TypePayeTraitement);
    ASSERT_NE(mois, nullptr);
    ASSERT_NE(mois->Situation1->GradeActuel, nullptr);
    EXPECT_EQ(mois->Situation1->GradeActuel->code_grade, 1101);
}

// Tables of the old file that the version does not carry are named with their rows: the
// situations of stored back pays say what it means, the others whether the converted file
// keeps a table of that name. The tables carried stay as they were; a refused operator's
// password is never written in the list.
TEST_F(ConvertTest, NoTableOfTheOldFileIsLeftBehindWithoutAWord)
{
    MakeOldDatabase(mFile, OldStructures()[0], {},
                    "create table notes_bureau (x integer); insert into notes_bureau values (1), (2);"
                    "create table vide_bureau (x integer);"
                    "create table UPDATESQLFILEHIST (filename varchar(100)); "
                    "insert into UPDATESQLFILEHIST values ('a.bv');"
                    "drop table USERS;"
                    "create table USERS (username char(30), password char(8), priorite char(1));"
                    "insert into USERS values ('ADMIN','SECRET','A'), ('admin','AUTRE8','C')");
    ASSERT_TRUE(UpgradeDatabase(mFile, TemplateDatabasePath())) << mPrompts.prompter.Texts().join("\n").toStdString();
    // The 2008-03-19 list does not carry the situations: the converted table is the template's.
    EXPECT_EQ(Value("select count(*) from bv_situations"), "0");
    {
        Database t;
        ASSERT_TRUE(t.Open(TemplateDatabasePath(), nullptr, true));
        EXPECT_EQ(Value("select count(*) from UPDATESQLFILEHIST"),
                  t.OpenQuery("select count(*) from UPDATESQLFILEHIST")->Value(0).toString());
    }

    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    const QString told = mPrompts.prompter.entries[0].text;
    EXPECT_EQ(mPrompts.prompter.entries[0].icon, MsgIcon::Warning);
    for (const char* part :
         {"la table bv_situations de l'ancien fichier (2 lignes) n'est pas reprise : les rappels enregistrés "
          "s'ouvriront sans leur ancienne situation",
          "la table bv_rubriques de l'ancien fichier (1 ligne) n'est pas reprise : la base convertie garde celle de "
          "la nouvelle version",
          "la table notes_bureau de l'ancien fichier (2 lignes) n'est pas reprise : la base convertie n'a pas de "
          "table de ce nom"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << "\n" << told.toStdString();
    for (const char* absent : {"vide_bureau", "UPDATESQLFILEHIST", "la table version"})
        EXPECT_FALSE(told.contains(QString::fromUtf8(absent), Qt::CaseInsensitive)) << absent;

    const QString list = QString::fromUtf8(FileBytes(mFile + ".bak.1.lignes-ecartees.txt"));
    EXPECT_TRUE(list.contains("la table notes_bureau de l'ancien fichier (2 lignes)")) << list.toStdString();
    EXPECT_TRUE(list.contains("USERS : username=admin ; priorite=C ; raison : ")) << list.toStdString();
    EXPECT_FALSE(list.contains("AUTRE8")) << list.toStdString();
    EXPECT_FALSE(list.contains("SECRET")) << list.toStdString();
}

TEST(ConvertUpgradeRecord, PeriodsOfDetailsAndNotesOfComputations)
{
    Query none({}, {});
    struct Case {
        const char* table;
        QStringList fields;
        QVariantList copied;
        QVariantList expected;
    };
    const Case cases[] = {
        {"BV_PERSONNE_TRAITEMENT_DETAIL", {"matricule", "periode_bareme"}, {101, 0}, {101, 7}},
        {"BV_PERSONNE_TRAITEMENT_DETAIL", {"matricule", "periode_bareme"}, {101, 3}, {101, 3}},
        {"BV_PERSONNE_TRAITEMENT_DETAIL", {"periode_bareme", "payeperiode_bareme"}, {3, 1}, {3, 7}},
        {"BV_PERSONNE_TRAITEMENT_DETAIL", {"periode_bareme"}, {QString("x")}, {QString("x")}},
        {"BV_PERSONNE_TRAITEMENT", {"note"}, {QString("12.5")}, {12.5}},
        {"BV_PERSONNE_TRAITEMENT", {"note"}, {QString("12,5")}, {12.5}},
        {"BV_PERSONNE_TRAITEMENT", {"note"}, {QString(" 12.5 ")}, {12.5}},
        {"BV_PERSONNE_TRAITEMENT", {"note"}, {QString(" 7 ")}, {7.0}},
        {"BV_PERSONNE_TRAITEMENT", {"note"}, {qint64(7)}, {7.0}},
        {"BV_PERSONNE_TRAITEMENT", {"note"}, {QString("bien")}, {QString("bien")}},
        {"BV_PERSONNE_TRAITEMENT", {"note"}, {QString("  ")}, {QVariant()}},
        {"BV_PERSONNE_TRAITEMENT", {"note"}, {QVariant()}, {QVariant()}},
        {"BV_GRADES", {"code_grade", "visible"}, {1101, 0}, {1101, 0}},  // the old table had it
        {"BV_PERSONNE", {"note", "periode_bareme"}, {QString("3"), 0}, {QString("3"), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.table, c.fields.join(',')).toStdString());
        TConvertRecord row(c.table, c.fields);
        for (int i = 0; i < c.fields.size(); ++i)
            row.SetValue(c.fields[i], c.copied[i]);
        UpgradeRecord(row, none, DATABASE_VERSION, c.fields, c.fields, "PAYE2008-03-19");
        for (int i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(row.Value(c.fields[i]), c.expected[i]) << c.fields[i].toStdString();
            EXPECT_EQ(row.Value(c.fields[i]).typeId(), c.expected[i].typeId()) << c.fields[i].toStdString();
        }
    }
}

} // namespace
