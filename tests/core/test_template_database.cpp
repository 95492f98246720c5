// The template database DBModele.new that every new payroll database is copied from.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// A plain connection on one database file, closed with the object.
class Db {
public:
    // Opens an existing file only: neither flag set includes SQLITE_OPEN_CREATE, so a wrong path
    // fails here instead of silently creating an empty database. A failure is recorded without
    // stopping the test, and later queries then fail on their own.
    explicit Db(const QString& file, bool readOnly = true)
    {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &mDb, flags, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << sqlite3_errmsg(mDb);
    }
    // sqlite3_close accepts a null handle, so this is also harmless when the open failed before a
    // handle was made.
    ~Db() { sqlite3_close(mDb); }

    // Runs one statement; false (with the engine's message) when it is refused.
    bool Exec(const QString& sql, QString* error = nullptr)
    {
        // sqlite3_exec runs every statement in the string in turn and, on a refusal, allocates its
        // message into err; it stays null on success.
        char* err = nullptr;
        const bool ok = sqlite3_exec(mDb, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK;
        // The caller's string is overwritten on every call, success included, so one QString can
        // be reused across statements and always holds the message of the last call only.
        if (error)
            *error = QString::fromUtf8(err ? err : "");
        // sqlite3_free on a null pointer does nothing, so this needs no check.
        sqlite3_free(err);
        return ok;
    }

    // Every row of a query, each value as text (NULL as a null QString).
    std::vector<QStringList> Rows(const QString& sql)
    {
        std::vector<QStringList> rows;
        sqlite3_stmt* stmt = nullptr;
        // Only the first statement of the text is prepared; anything after it is ignored. An
        // unprepared query records a failure and yields no rows, which the callers' size checks
        // then also report.
        if (sqlite3_prepare_v2(mDb, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(mDb);
            return rows;
        }
        // The loop ends on the first result that is not a row, whether the query is done or has
        // failed.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row << (text ? QString::fromUtf8(text) : QString());
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    QString Scalar(const QString& sql)
    {
        const auto rows = Rows(sql);
        // The first column of the first row, or a null string when the query returns nothing;
        // counts therefore come back as text such as "0".
        return rows.empty() || rows.front().isEmpty() ? QString() : rows.front().front();
    }

    QStringList Column(const QString& sql)
    {
        QStringList out;
        // value(0) gives an empty string for a row without columns instead of reading past its
        // end.
        for (const auto& row : Rows(sql))
            out << row.value(0);
        return out;
    }

private:
    sqlite3* mDb = nullptr;
};

// Takes its list by value and returns the lowered copy, so SQLite's case-insensitive identifiers
// can be compared as plain text.
QStringList Lower(QStringList list)
{
    for (QString& s : list)
        s = s.toLower();
    return list;
}

QString Joined(const QStringList& list) { return list.join(QLatin1Char(',')); }

// The 2007 grid's minimum indices, categories 1 to 17 then the seven out-of-category
// sections (categories 100 to 700).
const std::vector<int> kMinIndex2007 = {200, 219, 240, 263, 288, 315, 348, 379, 418, 453, 498, 537,
                                        578, 621, 666, 713, 762, 930, 990, 1055, 1125, 1200, 1280, 1480};
// Parallel to kMinIndex2007: entry k of both lists describes the k-th section-0 index row in
// categorie order, 24 entries each.
const std::vector<int> kCategories = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                      100, 200, 300, 400, 500, 600, 700};

} // namespace

TEST(TemplateDatabase, HoldsEveryTableWithItsColumnsInOrder)
{
    // Rows are inserted positionally elsewhere, so the order of the columns is part of the
    // contract, not only their names.
    const std::map<QString, QString> expected = {
        {"bv_personne",
         "MATRICULE,code_structure,nom_fr,sexe,nom_ar,nom_jf_fr,nom_jf_ar,date_n,lieu_n,adresse,"
         "c_postal,ville,telephone,fax,NSS,NUM_MGEN,num_situation,DATE_ARRET,DATE_RECRU,DATE_PV_IN,"
         "DATE_SORTI,obs,Etat,RIB_BANQUE,RIB_AGENCE,RIB_COMPTE,RIB_CLE,SITUATION_QUALIFICATION,"
         "SITUATION_SF,SITUATION_CT,SITUATION_NEA,SITUATION_NE10,SITUATION_NESCOL,SITUATION_ICAF,"
         "SITUATION_IPSU7000,SITUATION_TAUXIEPAS,SITUATION_TAUXMUNA,SITUATION_TAUX_ISP,"
         "SITUATION_TAUXEXONIRG,SITUATION_GRADE_ORIGINE,SITUATION_GRADE_ACTUEL,"
         "SITUATION_GRADE_FONCTION,SITUATION_ECHELON,SITUATION_NPBONI,matricule_cp,paye_trait,"
         "paye_rappel,paye_prime,paye_hs"},
        {"bv_enfants", "matricule,num_enfant,date_naissance"},
        {"bv_situations",
         "matricule,num_situation,situation_qualification,situation_sf,situation_ct,situation_nea,"
         "situation_ne10,situation_nescol,situation_icaf,situation_ipsu7000,situation_tauxiepas,"
         "situation_tauxmuna,situation_taux_isp,situation_taux_exonirg,situation_grade_origine,"
         "situation_grade_actuel,situation_grade_fonction,situation_echelon,situation_npboni,Etat"},
        {"bv_personne_traitement",
         "matricule,num_situation,nj,nj_absence,periode_du,periode_au,automatic,note,obs"},
        {"bv_personne_traitement_detail", "matricule,num_situation,periode_bareme,nj,nj_absence,rub1,rub2"},
        {"bv_corps", "corps,libelle_fr"},
        {"bv_grades",
         "code_grade,corps,libelle_fr,libelle_ar,num_folio,categorie,categorie_2007,section_2007,"
         "max_note_prime,visible"},
        {"bv_rubriques",
         "code_rub,libelle_fr,libelle_ar,abrev_fr,abrev_ar,status,bareme,mode_calcul,soumis_ss,"
         "attribution,valeur_type,valeur"},
        {"bv_rubriques1",
         "code_rub,libelle_fr,libelle_ar,abrev_fr,abrev_ar,status,bareme,mode_calcul,soumis_ss,"
         "attribution,valeur_type,valeur"},
        {"bv_rub_grades", "code_rub,code_grade,valeur2007,valeur2008"},
        {"bv_rub_Categories", "code_rub,Categorie,valeur"},
        {"tauxfixe", "NTAUX,libelle_fr,taux"},
        {"bv_bareme_rp",
         "bareme,periode_bareme,categorie,section,TB,IEP1,IEP2,IEP3,IEP4,IEP5,IEP6,IEP7,IEP8,IEP9,"
         "IEP10,IEP11,IEP12"},
        {"bv_bareme_indice",
         "bareme,categorie,section,INDICE,PI1,PI2,PI3,PI4,PI5,PI6,PI7,PI8,PI9,PI10,PI11,PI12"},
        {"bv_periode_bareme", "periode_bareme,ddebut,dfin"},
        {"FOLIO", "num_folio,libelle_fr,libelle_ar"},
        {"structures", "code_structure,libelle_fr,libelle_ar"},
        {"chapitres", "code_chap,libelle_fr,libelle_ar"},
        {"users", "username,password,priorite"},
        {"version", "version"},
        {"UPDATESQLFILEHIST", "sqlfile,date_maj"},
    };

    // Checked first because a missing file would otherwise only add a non-fatal failure in Db and
    // then make every comparison below fail with less useful messages.
    ASSERT_TRUE(QFile::exists(TemplateDatabasePath()));
    Db db(TemplateDatabasePath());
    QStringList wanted;
    for (const auto& [table, columns] : expected) {
        SCOPED_TRACE(table.toStdString());
        wanted << table.toLower();
        const QStringList actual = db.Column(QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(table));
        // Both sides are lowered, so only the spelling of a name's case may differ; order and the
        // exact set of columns must match.
        EXPECT_EQ(Joined(Lower(actual)).toStdString(), columns.toLower().toStdString());
    }
    // Nothing else: a stray table would be copied into every new database.
    QStringList tables = Lower(db.Column("select name from sqlite_master where type='table' and name not like 'sqlite_%'"));
    // Both lists are sorted because sqlite_master returns tables in creation order, while wanted
    // follows the map's case-sensitive key order.
    tables.sort();
    wanted.sort();
    EXPECT_EQ(Joined(tables).toStdString(), Joined(wanted).toStdString());
}

TEST(TemplateDatabase, DeclaredSizesAndTypes)
{
    // Edits refuse a text longer than its column, so the declared sizes are what the operator
    // may type; amounts must keep their decimals.
    struct Case { const char* table; const char* column; const char* type; };
    // Types are the declared text, compared after lower(), so "VARCHAR(50)" in the schema matches
    // "varchar(50)" here.
    const Case cases[] = {
        {"bv_personne", "nom_fr", "varchar(50)"},     {"bv_personne", "nom_jf_ar", "varchar(30)"},
        {"bv_personne", "adresse", "varchar(70)"},    {"bv_personne", "ville", "varchar(13)"},
        {"bv_personne", "RIB_COMPTE", "varchar(10)"}, {"bv_personne", "RIB_CLE", "varchar(2)"},
        {"bv_personne", "date_n", "date"},            {"bv_personne", "SITUATION_TAUXMUNA", "double"},
        {"bv_personne", "code_structure", "smallint"},{"bv_personne_traitement", "obs", "varchar(50)"},
        {"bv_grades", "libelle_ar", "varchar(180)"},  {"bv_bareme_rp", "IEP12", "double"},
        {"bv_bareme_indice", "PI12", "integer"},      {"users", "username", "char(30)"},
        {"users", "password", "char(8)"},             {"users", "priorite", "char(1)"},
        {"UPDATESQLFILEHIST", "sqlfile", "char(45)"}, {"UPDATESQLFILEHIST", "date_maj", "date"},
    };
    Db db(TemplateDatabasePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // A column that does not exist gives no row and so an empty string, which fails the
        // comparison and is reported under the trace of that table and column.
        EXPECT_EQ(db.Scalar(QStringLiteral("select lower(type) from pragma_table_info('%1') where name='%2'")
                                .arg(c.table, c.column)).toStdString(),
                  c.type);
    }
}

TEST(TemplateDatabase, RowIdentitiesRefuseDuplicates)
{
    struct Case {
        const char* what;
        const char* first;
        const char* duplicate;   // must be refused after `first`
        const char* distinct;    // differs in one key part only: must be accepted
    };
    // Where distinct is null, the identity has a single key part and there is nothing to vary. The
    // user, update file and chapter cases change only the letter case of the key, so a refusal
    // shows that these keys are unique regardless of case.
    const Case cases[] = {
        {"grade code", "insert into bv_grades (code_grade, visible) values (9001, 1)",
         "insert into bv_grades (code_grade, visible) values (9001, 0)", nullptr},
        {"pay item, set 0", "insert into bv_rubriques (code_rub) values (499)",
         "insert into bv_rubriques (code_rub) values (499)", nullptr},
        {"pay item, set 1", "insert into bv_rubriques1 (code_rub) values (499)",
         "insert into bv_rubriques1 (code_rub) values (499)", nullptr},
        {"user name, other case", "insert into users values ('Admin', 'x', 'A')",
         "insert into users values ('ADMIN', 'y', 'B')", nullptr},
        {"applied update file, other case",
         "insert into UPDATESQLFILEHIST values ('UPDATEVELMORABV.2010.02.27.BV', '27/02/2010')",
         "insert into UPDATESQLFILEHIST values ('updatevelmorabv.2010.02.27.bv', '28/02/2010')", nullptr},
        {"budget chapter, other case", "insert into chapitres (code_chap) values ('ab-1')",
         "insert into chapitres (code_chap) values ('AB-1')", nullptr},
        {"employee", "insert into bv_personne (MATRICULE) values (77)",
         "insert into bv_personne (MATRICULE) values (77)", nullptr},
        {"child", "insert into bv_enfants values (77, 1, '01/01/2010')",
         "insert into bv_enfants values (77, 1, '02/02/2012')",
         "insert into bv_enfants values (77, 2, '02/02/2012')"},
        {"situation", "insert into bv_situations (matricule, num_situation) values (77, 1)",
         "insert into bv_situations (matricule, num_situation) values (77, 1)",
         "insert into bv_situations (matricule, num_situation) values (77, 2)"},
        {"stored computation", "insert into bv_personne_traitement (matricule, num_situation) values (77, 0)",
         "insert into bv_personne_traitement (matricule, num_situation) values (77, 0)",
         "insert into bv_personne_traitement (matricule, num_situation) values (78, 0)"},
        {"computation detail", "insert into bv_personne_traitement_detail values (77, 1, 7, 30, 0, '', '')",
         "insert into bv_personne_traitement_detail values (77, 1, 7, 30, 0, '', '')",
         "insert into bv_personne_traitement_detail values (77, 1, 8, 30, 0, '', '')"},
        {"grade amount", "insert into bv_rub_grades values (414, 1101, 1.0, 2.0)",
         "insert into bv_rub_grades values (414, 1101, 3.0, 4.0)",
         "insert into bv_rub_grades values (414, 1102, 3.0, 4.0)"},
        {"category amount", "insert into bv_rub_Categories values (414, 11, 1.0)",
         "insert into bv_rub_Categories values (414, 11, 2.0)",
         "insert into bv_rub_Categories values (415, 11, 2.0)"},
        {"grid amount", "insert into bv_bareme_rp (bareme, periode_bareme, categorie, section) values (9, 7, 1, 0)",
         "insert into bv_bareme_rp (bareme, periode_bareme, categorie, section) values (9, 7, 1, 0)",
         "insert into bv_bareme_rp (bareme, periode_bareme, categorie, section) values (9, 6, 1, 0)"},
        {"grid index", "insert into bv_bareme_indice (bareme, categorie, section) values (9, 1, 0)",
         "insert into bv_bareme_indice (bareme, categorie, section) values (9, 1, 0)",
         "insert into bv_bareme_indice (bareme, categorie, section) values (9, 1, 1)"},
        {"period", "insert into bv_periode_bareme values (99, '01/01/2030', null)",
         "insert into bv_periode_bareme values (99, '01/01/2031', null)", nullptr},
    };
    // The cases insert rows, so they run on a temporary copy and the template itself stays
    // untouched.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = CopyTemplateDatabase(dir);
    ASSERT_FALSE(file.isEmpty());
    // Every case uses this one connection, so its rows stay in place for the cases after it; their
    // keys do not collide across tables.
    Db db(file, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // A refused first insert stops the test, because every later check of that case would be
        // meaningless.
        ASSERT_TRUE(db.Exec(c.first, &error)) << error.toStdString();
        EXPECT_FALSE(db.Exec(c.duplicate, &error));
        // The message must name a UNIQUE constraint, so a duplicate refused for another reason,
        // such as a NOT NULL column or a bad statement, does not pass.
        EXPECT_TRUE(error.contains("UNIQUE")) << error.toStdString();
        if (c.distinct) {
            EXPECT_TRUE(db.Exec(c.distinct, &error)) << error.toStdString();
        }
    }
}

TEST(TemplateDatabase, CarriesTheSchemaVersion)
{
    Db db(TemplateDatabasePath());
    // Exactly one row with this value: a second version row would also fail the comparison.
    EXPECT_EQ(db.Column("select version from version"), QStringList{"PAYE2010-02-27"});
}

TEST(TemplateDatabase, PayScalePeriodsOneToElevenInDateOrder)
{
    Db db(TemplateDatabasePath());
    const auto rows = db.Rows("select periode_bareme, ddebut from bv_periode_bareme order by periode_bareme");
    // Period numbers must run 1 to 11 with no gap, and each start date must be later than the one
    // before.
    ASSERT_EQ(rows.size(), 11u);
    std::vector<QDate> starts;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0].toInt(), int(i) + 1);
        // Dates are stored as dd/MM/yyyy text; one that does not parse stops the test before the
        // ordering check uses it.
        starts.push_back(QDate::fromString(rows[i][1], "dd/MM/yyyy"));
        ASSERT_TRUE(starts.back().isValid()) << rows[i][1].toStdString();
        if (i > 0) {
            EXPECT_LT(starts[i - 1], starts[i]) << "period " << i + 1;
        }
    }
    // The 2007 grid and its three revaluations.
    EXPECT_EQ(rows[6][1], "01/01/2008");
    EXPECT_EQ(rows[7][1], "01/03/2022");
    EXPECT_EQ(rows[8][1], "01/01/2023");
    EXPECT_EQ(rows[9][1], "01/01/2024");
    // The former grid covers the dates the pay screens accept, and has a period boundary
    // where the ICR bands change.
    EXPECT_LE(starts.front(), QDate(1994, 1, 1));
    // One of the period starts must fall exactly on 1 July 2006.
    EXPECT_NE(std::find(starts.begin(), starts.end(), QDate(2006, 7, 1)), starts.end());
}

TEST(TemplateDatabase, TwentyFourSectionZeroIndexRowsFormThe2007Grid)
{
    // Periods 8 to 11 are built from these rows by position, so there must be exactly 24
    // of them, in categorie order, and nothing else in section 0.
    Db db(TemplateDatabasePath());
    // Values are read by position, following the bv_bareme_indice column order checked above: 1 is
    // categorie, 3 is INDICE and 3+e is PIe. Ordering by categorie is numeric, so 100 to 700 come
    // after 17, as in kCategories.
    const auto rows = db.Rows("select i.* from bv_bareme_indice i where i.section=0 order by i.categorie,i.section");
    ASSERT_EQ(rows.size(), 24u);
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k + 1));
        const QStringList& r = rows[k];
        EXPECT_EQ(r[1].toInt(), kCategories[k]);
        const int base = r[3].toInt();
        EXPECT_EQ(base, kMinIndex2007[k]);
        // Echelon e: 5 % of the minimum index per echelon, rounded half up.
        for (int e = 1; e <= 12; ++e)
            EXPECT_EQ(r[3 + e].toInt(), (base * 5 * e + 50) / 100) << "echelon " << e;
    }
}

TEST(TemplateDatabase, EveryGradeFindsItsGridRows)
{
    Db db(TemplateDatabasePath());
    // Only grades with visible=1 must find their rows; hidden grades are not checked.
    const auto grades = db.Rows("select code_grade, categorie, categorie_2007, section_2007 from bv_grades where visible=1");
    ASSERT_FALSE(grades.empty());
    // The same join the pay model loads the grids with: a grid row without its index row is lost.
    const QString joined = QStringLiteral(
        "select b.TB, i.INDICE from bv_bareme_rp b, bv_bareme_indice i where b.bareme=i.bareme "
        "and b.categorie=i.categorie and b.section=i.section and b.periode_bareme=%1 "
        "and b.categorie=%2 and b.section=%3");
    for (const QStringList& g : grades) {
        SCOPED_TRACE("grade " + g[0].toStdString());
        // Current grid: the grade's categorie, section 0; base salary = index x 45.
        const auto current = db.Rows(joined.arg(7).arg(g[1]).arg(0));
        ASSERT_EQ(current.size(), 1u);
        // Compared exactly as doubles. Index 698, for instance, must carry a base of exactly
        // 31410.
        EXPECT_EQ(current[0][0].toDouble(), current[0][1].toInt() * 45.0);
        // Former grid: every period 1 to 6 has the grade's category and section.
        for (int p = 1; p <= 6; ++p)
            EXPECT_EQ(db.Rows(joined.arg(p).arg(g[2]).arg(g[3])).size(), 1u) << "period " << p;
    }
    // Corps and folio of every grade are listed.
    EXPECT_EQ(db.Scalar("select count(*) from bv_grades g where not exists (select 1 from bv_corps c where c.corps=g.corps) "
                        "or not exists (select 1 from FOLIO f where f.num_folio=g.num_folio)"),
              "0");
    // No grid amount row lacks its index row.
    EXPECT_EQ(db.Scalar("select count(*) from bv_bareme_rp b where not exists (select 1 from bv_bareme_indice i "
                        "where b.bareme=i.bareme and b.categorie=i.categorie and b.section=i.section)"),
              "0");
}

TEST(TemplateDatabase, FailedBuildKeepsThePreviousFile)
{
    // The tool is found relative to the test binary's directory and must already be built.
    const QString tool = QDir(BinDir()).filePath("../tools/make_template_db");
    ASSERT_TRUE(QFile::exists(tool));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("sql");
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath("sql/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    auto run = [&](QString* errors) {
        QProcess p;
        // The tool takes the folder of SQL files and the output path. It is given at most 30
        // seconds to finish.
        p.start(tool, {dir.filePath("sql"), dir.filePath("out.db")});
        EXPECT_TRUE(p.waitForFinished(30000));
        *errors = QString::fromUtf8(p.readAllStandardError());
        // A crash or timeout maps to -1, so it can never be mistaken for the exit codes 0 and 1
        // checked below.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };

    // Files run in name order: the second creates a row in the table of the first.
    write("10_b.sql", "insert into t values (1);\n");
    // Written after 10_b.sql but named to sort first: the build succeeds only if the files run in
    // name order and not in the order they were created.
    write("02_a.sql", "-- a table\ncreate table t (x integer);\n");
    QString errors;
    ASSERT_EQ(run(&errors), 0) << errors.toStdString();
    // The bytes of the good build are kept so that the failed run below can be compared with them
    // byte for byte.
    const QByteArray built = [&] { QFile f(dir.filePath("out.db")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ASSERT_FALSE(built.isEmpty());

    // A bad statement: the error names the file, its line and the engine's reason; the
    // previous output stays as it was and no working file is left behind.
    write("20_c.sql", "insert into t values (2);\n\n-- wrong table\ninsert into missing values (3);\n");
    // The first insert of 20_c.sql succeeds before the second fails, yet out.db must stay
    // identical, so a run may replace the output only when every file succeeds.
    EXPECT_EQ(run(&errors), 1);
    EXPECT_TRUE(errors.contains("20_c.sql:4")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("no such table: missing")) << errors.toStdString();
    QFile out(dir.filePath("out.db"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), built);
    // QDir::Files leaves out the sql folder, so any other file here is a leftover of the failed
    // run.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.db"});
}
