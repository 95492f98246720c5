// The pay configuration written as a script: its format, value by value, and a database
// that runs the script ending with the same configuration tables.
#include "test_exportconfig_fixture.h"
#include "test_udb_fixture.h"
#include "LockedDatabase.h"

#include "common/BVLibFiles.h"
#include "common/BVLibFormat.h"
#include "common/ScriptRunner.h"

#include <QFile>

namespace {

class ExportConfigTest : public TemplateDbTest {
protected:
    QString ScriptPath() const { return mDir.filePath(QStringLiteral("export.conf")); }

    /// An export made before, which a refused export leaves whole.
    void WritePreviousExport()
    {
        QFile previous(ScriptPath());
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("MESSAGE=ancienne\r\n");
    }

    QStringList Export(const QString& message = QString())
    {
        QString error;
        EXPECT_TRUE(mDb.ExportConfig(ScriptPath(), message, &error)) << error.toStdString();
        return ReadCp1256Lines(ScriptPath());
    }
};

TEST_F(ExportConfigTest, ScriptRestoresTheConfigurationOfAnotherDatabase)
{
    // A configuration unlike the template's: an apostrophe and Arabic in a label, amounts
    // with and without centimes, a new grade hidden, a rate row gone.
    Exec(QStringLiteral("insert into bv_grades values(1701, 20, 'Agent d''entretien', 'عون صيانة', 2, 7, 9, 2, 35, 0)"));
    Exec(QStringLiteral("update bv_rub_grades set valeur2008=1500, valeur2007=0.5 where code_rub=511 and code_grade=1101"));
    Exec(QStringLiteral("insert into bv_rub_grades values(407, 1701, 12.25, 0)"));
    Exec(QStringLiteral("update bv_rubriques1 set libelle_fr='Prime d''été', valeur=7.5 where code_rub=408"));
    Exec(QStringLiteral("delete from tauxfixe where NTAUX=2"));
    const QStringList lines = Export();

    QTemporaryDir otherDir;
    Database other;
    ASSERT_TRUE(other.Open(CopyTemplateDatabase(otherDir)));
    // What the target held before is replaced, not merged.
    other.Execute(QStringLiteral("insert into bv_rub_categories values(999, 1, 3)"));
    other.Execute(QStringLiteral("update bv_grades set libelle_fr='X' where code_grade=1102"));
    ASSERT_TRUE(RunSQLScript(other, ScriptPath()));

    EXPECT_EQ(ConfigDump(other), ConfigDump(mDb.Db()));
    EXPECT_TRUE(lines.contains(QStringLiteral("insert into bv_rub_grades values(511,1101,0.50,1500.00);")));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "insert into bv_grades values(1701,20,'Agent d''entretien','عون صيانة',2,7,9,2,35,0);")));
}

TEST_F(ExportConfigTest, ScriptLayoutAndEmptyTables)
{
    Exec(QStringLiteral("delete from tauxfixe"));
    const QStringList lines = Export();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"MESSAGE=", "VERSION=", "<SQL>"}));

    // Each table is emptied then refilled, tables in their fixed order, rows in key order.
    QStringList deletes;
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("delete from ")))
            deletes << line;
    EXPECT_EQ(deletes, (QStringList{"delete from bv_rubriques;", "delete from bv_rubriques1;", "delete from bv_grades;",
                                    "delete from bv_rub_grades;", "delete from bv_rub_categories;",
                                    "delete from tauxfixe;"}));
    EXPECT_EQ(lines.last(), QStringLiteral("delete from tauxfixe;"));
    const int firstGrade = int(lines.indexOf(QStringLiteral("delete from bv_grades;"))) + 1;
    EXPECT_TRUE(lines[firstGrade].startsWith(QLatin1String("insert into bv_grades values(1101,")));
    EXPECT_EQ(lines.filter(QStringLiteral("insert into bv_rub_categories")).first(),
              QStringLiteral("insert into bv_rub_categories values(528,11,10.00);"));

    // A message given by the caller heads the file, which is code page 1256 on disk.
    Export(QStringLiteral("Configuration utilisateur sauvegarder le 15/06/2024."));
    QFile file(ScriptPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("MESSAGE=Configuration utilisateur sauvegarder le 15/06/2024.\r\nVERSION=\r\n<SQL>\r\n"));
    EXPECT_TRUE(bytes.contains("'\xe3\xe4\xcd\xc9 \xc7\xe1\xe3\xd1\xcf\xe6\xcf\xed\xc9'"))  // منحة المردودية
        << "Arabic labels are written in code page 1256";
}

TEST_F(ExportConfigTest, UnreadableValueWritesNothing)
{
    // A previous export stays whole when a number cannot be written.
    WritePreviousExport();

    Exec(QStringLiteral("update bv_grades set categorie=null where code_grade=1203"));
    QString error;
    EXPECT_FALSE(mDb.ExportConfig(ScriptPath(), QString(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("categorie"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("bv_grades"))) << error.toStdString();
    EXPECT_EQ(ReadCp1256Lines(ScriptPath()), QStringList{QStringLiteral("MESSAGE=ancienne")});

    // A missing label is written empty; a column of no known kind is left blank and told.
    Exec(QStringLiteral("update bv_grades set categorie=1, libelle_ar=null where code_grade=1203"));
    Exec(QStringLiteral("alter table tauxfixe add column image blob"));
    mPrompts.prompter.entries.clear();
    const QStringList lines = Export();
    EXPECT_TRUE(lines.filter(QStringLiteral("values(1203,")).first().contains(QLatin1String("'Professeur")));
    EXPECT_TRUE(lines.filter(QStringLiteral("values(1203,")).first().contains(QLatin1String("','',")));
    EXPECT_EQ(lines.filter(QStringLiteral("insert into tauxfixe")).first(),
              QStringLiteral("insert into tauxfixe values(1,'Retenue de sécurité sociale (part salariale)',9.00,);"));
    EXPECT_EQ(mPrompts.prompter.Texts(),
              QStringList(3, QStringLiteral("Qr.Fields[i].DataType Error of image")));
}

// Labels are written as the other code-page 1256 files write them: a letter the code page
// lacks as its plain letter, an Arabic presentation form as its letter; the script puts the
// plain labels back.
TEST_F(ExportConfigTest, LabelsAreFoldedToTheCodePageAsEveryWriterFoldsThem)
{
    const struct {
        const char* what;
        const char* table;
        const char* column;
        const char* key;
        QString stored;
        QString written;
    } cases[] = {
        {"an accented capital", "bv_rubriques1", "libelle_fr", "code_rub=408", QStringLiteral("INDEMNITÉ DE ZONE"),
         QStringLiteral("INDEMNITE DE ZONE")},
        {"Arabic presentation forms", "bv_grades", "libelle_ar", "code_grade=1102",
         QStringLiteral("\uFEE3\uFEE8\uFEA4\uFE94"), QStringLiteral("منحة")},
        {"a fullwidth apostrophe, folded before it is quoted", "bv_grades", "libelle_fr", "code_grade=1101",
         QStringLiteral("Agent d\uFF07entretien"), QStringLiteral("Agent d'entretien")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("update %1 set %2=%3 where %4")
                 .arg(QLatin1String(c.table), QLatin1String(c.column), SQLQuote(c.stored), QLatin1String(c.key)));
        Export();
        QTemporaryDir otherDir;
        Database other;
        ASSERT_TRUE(other.Open(CopyTemplateDatabase(otherDir)));
        ASSERT_TRUE(RunSQLScript(other, ScriptPath()));
        auto q = other.OpenQuery(
            QStringLiteral("select %1 from %2 where %3").arg(QLatin1String(c.column), QLatin1String(c.table), QLatin1String(c.key)));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->Str(QLatin1String(c.column)), c.written);
    }
}

// A character with no form in the code page is named with where it lies, and nothing is
// written: the previous file stays whole.
TEST_F(ExportConfigTest, ACharacterWithNoFormIsNamedWithItsTableItemAndLabel)
{
    WritePreviousExport();
    Exec(QStringLiteral("update bv_rubriques set libelle_fr='PRIME \u4E2D' where code_rub=511"));
    QString error;
    EXPECT_FALSE(mDb.ExportConfig(ScriptPath(), QString(), &error));
    for (const QString& part : {QStringLiteral("« \u4E2D » (U+4E2D)"), QStringLiteral("« PRIME \u4E2D »"),
                                QStringLiteral("colonne libelle_fr"), QStringLiteral("élément 511"),
                                QStringLiteral("table bv_rubriques ")})
        EXPECT_TRUE(error.contains(part)) << part.toStdString() << " in " << error.toStdString();
    EXPECT_EQ(ReadCp1256Lines(ScriptPath()), QStringList{QStringLiteral("MESSAGE=ancienne")});
}

TEST_F(ExportConfigTest, TableThatCannotBeReadWritesNothing)
{
    // Its delete line alone would empty the table of whoever loads the preset: a database
    // held by another workbench longer than the engine waits, a table gone.
    for (const bool tenue : {true, false}) {
        SCOPED_TRACE(tenue);
        QFile previous(ScriptPath());
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("MESSAGE=ancienne\r\n");
        previous.close();
        QString error;
        if (tenue) {
            fixture::LockedByAnother lock(mDb.Db());
            EXPECT_FALSE(mDb.ExportConfig(ScriptPath(), QString(), &error));
        } else {
            Exec(QStringLiteral("alter table tauxfixe rename to tauxfixe_x"));
            EXPECT_FALSE(mDb.ExportConfig(ScriptPath(), QString(), &error));
            Exec(QStringLiteral("alter table tauxfixe_x rename to tauxfixe"));
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("Impossible de lire "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral(" dans la base de données : "))) << error.toStdString();
        EXPECT_EQ(ReadCp1256Lines(ScriptPath()), QStringList{QStringLiteral("MESSAGE=ancienne")});
    }
}

TEST_F(ExportConfigTest, FileThatCannotBeWrittenIsReported)
{
    QString error;
    EXPECT_FALSE(mDb.ExportConfig(mDir.filePath(QStringLiteral("absent/config.user.conf")), QString(), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Impossible d'écrire le fichier"))) << error.toStdString();
}

} // namespace
