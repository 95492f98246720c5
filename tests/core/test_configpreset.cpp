// Configuration presets loaded into a copy of the template database holding a few
// employees: what a preset may write, and the grades its employees hold kept known.
#include "test_exportconfig_fixture.h"
#include "test_udb_fixture.h"

#include "common/BVLibFiles.h"
#include "core/UConfigPreset.h"

#include <QFile>
#include <QRegularExpression>

namespace {

/// Every row of every table of the database, to see that a refused preset changed nothing.
QStringList WholeDump(const Database& db)
{
    QStringList rows;
    auto tables = db.OpenQuery(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    for (tables->First(); !tables->Eof(); tables->Next()) {
        const QString table = tables->Str(QStringLiteral("name"));
        // rowid order gives each table's rows in the same order in both dumps; the name is
        // double-quoted as it comes from sqlite_master.
        auto q = db.OpenQuery(QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        // A table that cannot be queried this way is noted by name, so it still counts in the
        // comparison.
        if (!q) {
            rows << table + QStringLiteral(": unreadable");
            continue;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList values;
            for (int c = 0; c < q->Columns().size(); ++c)
                values << q->Value(c).toString();
            rows << table + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    // Schema entries of every kind, tables, indexes, triggers and views, are added, so a preset
    // that created or dropped one would change the dump.
    auto schema = db.OpenQuery(QStringLiteral("select type, name, sql from sqlite_master order by name"));
    for (schema->First(); !schema->Eof(); schema->Next())
        rows << QStringLiteral("schema|") + schema->Str(QStringLiteral("name")) + QLatin1Char('|') + schema->Str(QStringLiteral("sql"));
    return rows;
}

class ConfigPresetTest : public TemplateDbTest {
protected:
    void SetUp() override
    {
        TemplateDbTest::SetUp();
        // Employee 1 holds 1102; employee 2 is new (grade 0); employee 3 holds a grade
        // deactivated here, employee 4 a grade of an older database that has no row.
        Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, SITUATION_GRADE_ORIGINE, "
                            "SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION) values(1, 'BENALI', 1101, 1102, 0)"));
        Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, SITUATION_GRADE_ORIGINE, "
                            "SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION) values(2, 'SAIDI', 0, 0, 0)"));
        Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, SITUATION_GRADE_ACTUEL) values(3, 'HAMDI', 1602)"));
        Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, SITUATION_GRADE_ACTUEL) values(4, 'KACI', 907)"));
        // Grade 1602 becomes inactive while employee 3 still holds it.
        Exec(QStringLiteral("update bv_grades set visible=0 where code_grade=1602"));
        // A back-pay situation of employee 5 holds 1303.
        Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, SITUATION_GRADE_ACTUEL) values(5, 'ZIANI', 1301)"));
        Exec(QStringLiteral("insert into bv_situations (matricule, num_situation, situation_grade_actuel) values(5, 1, 1303)"));
        // A stored pay row for employee 1, so a delete from this table would show in WholeDump.
        Exec(QStringLiteral("insert into bv_personne_traitement_detail (matricule, num_situation, periode_bareme, rub1) "
                            "values(1, 0, 11, '101:1000.00')"));
    }

    QString PresetPath() const { return mDir.filePath(QStringLiteral("essai.conf")); }
    void WritePreset(const QStringList& body) const
    {
        QFile f(PresetPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("MESSAGE=Essai\r\nVERSION=\r\n<SQL>\r\n") + body.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }
    /// The database's own configuration as its body lines.
    QStringList OwnExport()
    {
        QString error;
        const QString path = mDir.filePath(QStringLiteral("export.conf"));
        EXPECT_TRUE(mDb.ExportConfig(path, QString(), &error)) << error.toStdString();
        // mid(3) drops the export's first three lines, leaving the body that WritePreset puts back
        // under its own header.
        return ReadCp1256Lines(path).mid(3);
    }
};

TEST_F(ConfigPresetTest, OnlyLinesThatConfigureAreLoaded)
{
    QStringList ownExport = OwnExport();
    const qsizetype grade1102 = ownExport.indexOf(QRegularExpression(QStringLiteral("^insert into bv_grades values\\(1102,.*")));
    ASSERT_GE(grade1102, 0);
    QStringList without1102 = ownExport;
    without1102.removeAt(grade1102);
    QStringList deactivated1102 = ownExport;
    // Replacing the closing ,1); by ,0); gives the deactivated case; the check below makes sure
    // the line held that ending.
    deactivated1102[grade1102].replace(QStringLiteral(",1);"), QStringLiteral(",0);"));
    ASSERT_NE(deactivated1102[grade1102], ownExport[grade1102]);
    QStringList bothGone = without1102;
    // bothGone also lacks 1303, a grade held only in employee 5's back-pay situation.
    bothGone.removeAt(bothGone.indexOf(QRegularExpression(QStringLiteral("^insert into bv_grades values\\(1303,.*"))));

    struct Case {
        const char* name;
        QStringList body;
        QString refusal;  ///< what the reason holds; empty: loaded
    };
    // The ending of refusals that name a table of employees, their pay, users or the version.
    const QString people = QStringLiteral(" : une configuration ne modifie ni les postes, ni leur paie, ni les "
                                          "utilisateurs ; rien n'a été chargé.");
    const QString notAWrite = QStringLiteral("n'est ni une insertion, ni une mise à jour, ni une suppression");
    const Case cases[] = {
        {"own export", ownExport, {}},
        {"reference data", {
             QStringLiteral("update bv_grades set num_folio=3, max_note_prime=30 where code_grade=1101;"),
             QStringLiteral("UPDATE BV_GRADES SET categorie_2007=9 WHERE code_grade=1102"),
             QStringLiteral("insert into bv_corps values(30, 'Corps techniques');"),
             QStringLiteral("INSERT INTO FOLIO (num_folio, libelle_fr, libelle_ar) VALUES (5, 'Formation', 'تكوين')"),
             QStringLiteral("insert into structures (code_structure, libelle_fr) values(5, 'Lycée technique');"),
             QStringLiteral("insert into chapitres values('31-13', 'Rentes', '');"),
             QStringLiteral("update bv_periode_bareme set ddebut='01/03/2025' where periode_bareme=11;"),
             QStringLiteral("delete from bv_bareme_rp where periode_bareme=1 and categorie=17"),
             QStringLiteral(""),
             QStringLiteral("   "),
         }, {}},
        {"employee renamed", {QStringLiteral("delete from tauxfixe where NTAUX=3;"),
                              QStringLiteral("update bv_personne set nom_fr='X' where matricule=2;")},
         QStringLiteral("la ligne 5 modifie la table bv_personne") + people},
        {"employee, capitals", {QStringLiteral("DELETE FROM BV_PERSONNE")}, QStringLiteral("la ligne 4 modifie la table bv_personne") + people},
        {"stored computation", {QStringLiteral("delete from bv_personne_traitement_detail where matricule=1;")},
         QStringLiteral("la ligne 4 modifie la table bv_personne_traitement_detail") + people},
        {"children", {QStringLiteral("insert into bv_enfants values(1, 1, '01/01/2020')")}, QStringLiteral("la table bv_enfants")},
        {"situation", {QStringLiteral("update bv_situations set situation_echelon=9")}, QStringLiteral("la table bv_situations")},
        {"users", {QStringLiteral("insert into users values('intrus', 'x', 'A');")}, QStringLiteral("la ligne 4 modifie la table users") + people},
        {"users replaced", {QStringLiteral("replace into users values('ADMIN', '', 'A')")}, QStringLiteral("la table users")},
        {"version", {QStringLiteral("update version set version='9.9';")}, QStringLiteral("la ligne 4 modifie la table version") + people},
        {"update history", {QStringLiteral("delete from UPDATESQLFILEHIST")}, QStringLiteral("la table UPDATESQLFILEHIST")},
        {"drop table", {QStringLiteral("drop table tauxfixe;")}, QStringLiteral("la ligne 4 ") + notAWrite},
        {"create table", {QStringLiteral("create table t(a)")}, notAWrite},
        {"alter table", {QStringLiteral("alter table bv_grades add column x")}, notAWrite},
        {"attach", {QStringLiteral("attach database ':memory:' as autre")}, notAWrite},
        {"pragma", {QStringLiteral("pragma foreign_keys=on;")}, notAWrite},
        {"select", {QStringLiteral("select * from bv_personne;")}, notAWrite},
        {"insert then delete employees", {
             QStringLiteral("insert into tauxfixe values(9, 'Essai', 1.00); delete from bv_personne;")},
         QStringLiteral("la ligne 4 modifie la table bv_personne") + people},
        {"two configuration statements", {
             QStringLiteral("insert into tauxfixe values(9, 'Essai', 1.00);delete from tauxfixe where NTAUX=9")},
         QStringLiteral("la ligne 4 contient plus d'une instruction")},
        {"own export without a grade in use", without1102,
         QStringLiteral("La configuration retire ou désactive un grade attribué à des postes : le grade 1102 (attribué "
                        "à 1 poste). Le calcul de leur paie ne les connaîtrait plus. Changez d'abord le grade de ces "
                        "postes ; rien n'a été chargé.")},
        {"own export with the grade deactivated", deactivated1102, QStringLiteral("le grade 1102 (attribué à 1 poste)")},
        {"two grades gone", bothGone,
         QStringLiteral("des grades attribués à des postes : le grade 1102 (attribué à 1 poste), le grade 1303 "
                        "(attribué à 1 poste)")},
    };
    // The cases run in turn on the same database, so what a loaded case wrote stays for the next;
    // each refused case must leave every row and schema entry as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePreset(c.body);
        const QStringList before = WholeDump(mDb.Db());
        QString error;
        const bool loaded = LoadConfigPreset(mDb.Db(), PresetPath(), &error);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(loaded) << error.toStdString();
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(error.contains(c.refusal)) << error.toStdString();
            EXPECT_EQ(WholeDump(mDb.Db()), before);
        }
    }
    // The reference data took.
    EXPECT_EQ(IntOf(QStringLiteral("select max_note_prime from bv_grades where code_grade=1101")), 30);
    EXPECT_EQ(TextOf(QStringLiteral("select ddebut from bv_periode_bareme where periode_bareme=11")),
              QStringLiteral("01/03/2025"));
    EXPECT_EQ(TextOf(QStringLiteral("select libelle_fr from FOLIO where num_folio=5")), QStringLiteral("Formation"));
    EXPECT_EQ(TextOf(QStringLiteral("select nom_fr from bv_personne where matricule=2")), QStringLiteral("SAIDI"));
}

TEST_F(ConfigPresetTest, ALabelWithLineBreaksComesBackWhole)
{
    // The labels of rubric 531 get CR LF, a lone LF and a lone CR inside them.
    Exec(QStringLiteral("update bv_rubriques set libelle_fr='Indemnité'||char(13,10)||'de zone'||char(10)||'sud', "
                        "libelle_ar='منحة'||char(13)||'الجنوب' where code_rub=531"));
    const QStringList body = OwnExport();
    // Each statement stays on its line.
    EXPECT_EQ(body.filter(QStringLiteral("insert into bv_rubriques values(531,")).size(), 1);
    const QStringList wanted = ConfigDump(mDb.Db());

    QTemporaryDir otherDir;
    Database other;
    // A fresh copy of the template, without the fixture's employees, takes the export.
    ASSERT_TRUE(other.Open(CopyTemplateDatabase(otherDir)));
    QString error;
    ASSERT_TRUE(LoadConfigPreset(other, mDir.filePath(QStringLiteral("export.conf")), &error)) << error.toStdString();
    EXPECT_EQ(ConfigDump(other), wanted);
    auto q = other.OpenQuery(QStringLiteral("select libelle_fr from bv_rubriques where code_rub=531"));
    ASSERT_TRUE(q && !q->Eof());
    // The French label comes back with its CR LF and its lone LF where they were.
    EXPECT_EQ(q->Str(QStringLiteral("libelle_fr")), QStringLiteral("Indemnité\r\nde zone\nsud"));
}

TEST_F(ConfigPresetTest, GradeHoldersCountEachEmployeeOnce)
{
    // Employee 1 holds 1101 as grade of origin and 1102 as current grade; 1301 and 1303 are
    // held by the same employee, one in its row, the other in a back-pay situation.
    Exec(QStringLiteral("insert into bv_situations (matricule, num_situation, situation_grade_actuel, "
                        "situation_grade_origine) values(1, 2, 1102, 1102)"));
    // GradeHolders maps each grade to the number of distinct employees holding it in any grade
    // column of bv_personne or bv_situations: employee 1 holds 1102 three times, in its row and
    // twice in situation 2, yet counts once.
    const QMap<int, int> holders = GradeHolders(mDb.Db());
    EXPECT_EQ(holders.value(1102), 1);
    EXPECT_EQ(holders.value(1101), 1);
    // Grade 0 counts employee 1, through its function grade, and employee 2; employees 3 to 5,
    // whose other grade columns were not set, add nothing.
    EXPECT_EQ(holders.value(0), 2);
    // 1303 counts through the situation alone.
    EXPECT_EQ(holders.value(1303), 1);
    // 907 has no grade row, yet employee 4 is counted; 1203 is held by nobody.
    EXPECT_EQ(GradeHolderCount(mDb.Db(), 907), 1);
    EXPECT_EQ(GradeHolderCount(mDb.Db(), 1203), 0);
    std::vector<int> active;
    for (const HeldGrade& g : ActiveHeldGrades(mDb.Db()))
        active.push_back(g.Code);
    // ActiveHeldGrades gives the held grades that are active, in code order: 1602, which is
    // deactivated, 907, which has no row, and 0 are left out.
    EXPECT_EQ(active, (std::vector<int>{1101, 1102, 1301, 1303}));
}

} // namespace
