// The main data module: query helpers, new-row defaults, children numbering and counters,
// calculated display texts, pay flags and the save of an edited row.
#include "test_udb_fixture.h"

#include "core/UPayeType.h"
#include "core/Udb2.h"

#include <QVariantMap>

namespace {

// Fixture helpers write rows with plain SQL through Exec, bypassing the data sets, and read single
// values back with IntOf, so the tests open or reopen the data sets after such inserts.
class UdbTest : public TemplateDbTest {
protected:
    // Inserts an employee named 'AGENT <matricule>' with civil status sf and both child counters
    // at zero; the save tests compare against that name, e.g. AddEmployee(800) stores 'AGENT 800'.
    void AddEmployee(int matricule, int sf = 0)
    {
        Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, SITUATION_SF, SITUATION_NEA, "
                            "SITUATION_NE10) values(%1, 'AGENT %1', %2, 0, 0)")
                 .arg(matricule)
                 .arg(sf));
    }
    // Inserts by column position, so the values must follow the table's column order: employee,
    // child number, then the birth text as given, such as '01/01/2020'.
    void AddChild(int matricule, int num, const QString& birth)
    {
        Exec(QStringLiteral("insert into bv_enfants values(%1, %2, '%3')").arg(matricule).arg(num).arg(birth));
    }
    // Opens the employee table on `matricule` and the children table on its children.
    void OpenEmployee(int matricule)
    {
        // ASSERT_TRUE in a void helper ends only the helper, not the calling test, so a missing
        // employee is reported while the test carries on.
        mDb.db_bv_personne.Open();
        ASSERT_TRUE(mDb.db_bv_personne.FindKey({matricule}));
        // The filter is set before Open so the children data set holds only this employee's rows;
        // callers moving to another employee close both tables first.
        mDb.db_bv_enfants.SetFilter(QStringLiteral("matricule=%1").arg(matricule));
        mDb.db_bv_enfants.Open();
    }
    // Reads from the database rather than the data set, so it shows what was posted; gives IntOf's
    // default of -1 when the employee row is missing.
    int Field(int matricule, const char* column)
    {
        return IntOf(QStringLiteral("select %1 from bv_personne where matricule=%2")
                         .arg(QLatin1String(column))
                         .arg(matricule));
    }
};

// GetQuery returns nullptr without any message, both for SQL that fails to prepare and on a module
// never connected; FreeQuery takes the pointer by reference, leaves a null one null and resets a
// live one to nullptr.
TEST_F(UdbTest, GetQueryThatCannotOpenIsEmptyAndSilent)
{
    auto q = mDb.GetQuery(QStringLiteral("select no_such_column from bv_personne"));
    EXPECT_EQ(q, nullptr);
    Tfdb::FreeQuery(q);
    EXPECT_EQ(q, nullptr);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());

    auto ok = mDb.GetQuery(QStringLiteral("select count(*) as n from bv_grades"));
    ASSERT_NE(ok, nullptr);
    EXPECT_GT(ok->Int(QStringLiteral("n")), 0);
    Tfdb::FreeQuery(ok);
    EXPECT_EQ(ok, nullptr);

    Tfdb closed;
    EXPECT_EQ(closed.GetQuery(QStringLiteral("select 1")), nullptr);
}

// The module registers exactly four data sets in this order, and the children table is keyed on
// employee plus child number.
TEST_F(UdbTest, TablesAreRegisteredInOrder)
{
    const auto& sets = mDb.DataSets();
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0]->TableName(), QStringLiteral("bv_personne"));
    EXPECT_EQ(sets[1]->TableName(), QStringLiteral("bv_personne_traitement"));
    EXPECT_EQ(sets[2]->TableName(), QStringLiteral("bv_personne_traitement_detail"));
    EXPECT_EQ(sets[3]->TableName(), QStringLiteral("bv_enfants"));
    EXPECT_EQ(sets[3]->IndexFields(), QStringList({QStringLiteral("matricule"), QStringLiteral("num_enfant")}));
}

// Appending with only MATRICULE set and posting must fill every listed column: numbers take the
// values in the table, text columns read back empty and date_n stays NULL.
TEST_F(UdbTest, NewEmployeeRowCarriesDefaults)
{
    mDb.db_bv_personne.Open();
    mDb.db_bv_personne.Append();
    mDb.db_bv_personne.SetValue(QStringLiteral("MATRICULE"), 4711);
    mDb.db_bv_personne.Post();

    // sexe, SITUATION_ICAF and SITUATION_TAUXMUNA are the only listed columns that default to 1.
    const struct { const char* column; int value; } numbers[] = {
        {"code_structure", 0},         {"sexe", 1},                     {"num_situation", 0},
        {"SITUATION_QUALIFICATION", 0}, {"SITUATION_SF", 0},             {"SITUATION_CT", 0},
        {"SITUATION_NEA", 0},           {"SITUATION_NE10", 0},           {"SITUATION_NESCOL", 0},
        {"SITUATION_ICAF", 1},          {"SITUATION_IPSU7000", 0},       {"SITUATION_TAUXIEPAS", 0},
        {"SITUATION_TAUXMUNA", 1},      {"SITUATION_TAUX_ISP", 0},       {"SITUATION_TAUXEXONIRG", 0},
        {"SITUATION_GRADE_ORIGINE", 0}, {"SITUATION_GRADE_ACTUEL", 0},   {"SITUATION_GRADE_FONCTION", 0},
        {"SITUATION_ECHELON", 0},       {"SITUATION_NPBONI", 0},         {"Etat", 0},
        {"paye_trait", 0},              {"paye_rappel", 0},              {"paye_prime", 0},
        {"paye_hs", 0},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.column);
        EXPECT_EQ(Field(4711, n.column), n.value);
    }
    for (const char* text : {"matricule_cp", "nom_fr", "nom_ar", "nom_jf_fr", "nom_jf_ar", "lieu_n", "adresse",
                             "c_postal", "ville", "telephone", "fax", "NSS", "NUM_MGEN", "RIB_BANQUE",
                             "RIB_AGENCE", "RIB_COMPTE", "RIB_CLE", "obs"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextOf(QStringLiteral("select %1 from bv_personne where matricule=4711").arg(QLatin1String(text))),
                  QString());
    }
    // The dates stay empty until typed.
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_personne where matricule=4711 and date_n is null")), 1);
}

// A new child's number is the highest number of the same employee plus one, and gaps are not
// reused: none gives 1, {1, 2, 5} gives 6.
TEST_F(UdbTest, NewChildTakesTheNextNumberOfItsEmployee)
{
    const struct { int matricule; std::vector<int> existing; int expected; } cases[] = {
        {100, {}, 1},
        {200, {1, 2, 5}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matricule);
        AddEmployee(c.matricule);
        for (int n : c.existing)
            AddChild(c.matricule, n, QStringLiteral("01/01/2020"));
    }
    // If children of every employee were counted, employee 100 would get 10 instead of 1.
    AddChild(300, 9, QStringLiteral("01/01/2020"));  // another employee's children do not count
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matricule);
        mDb.db_bv_personne.Close();
        mDb.db_bv_enfants.Close();
        OpenEmployee(c.matricule);
        // Append alone fills num_enfant and matricule from the current employee; Cancel drops the
        // row, so nothing is written.
        mDb.db_bv_enfants.Append();
        EXPECT_EQ(mDb.db_bv_enfants.Int(QStringLiteral("num_enfant")), c.expected);
        EXPECT_EQ(mDb.db_bv_enfants.Int(QStringLiteral("matricule")), c.matricule);
        mDb.db_bv_enfants.Cancel();
    }
}

TEST_F(UdbTest, ChildrenCountersFollowPostsAndDeletes)
{
    // Today is 15/06/2024: a child born 15/06/2014 is ten today, one born a day later is not.
    AddEmployee(500, /*sf*/ 0);
    OpenEmployee(500);

    // Only the birth date is set; number and employee come from Append, so each post also
    // exercises the numbering.
    auto addChild = [&](const QDate& birth) {
        mDb.db_bv_enfants.Append();
        mDb.db_bv_enfants.SetValue(QStringLiteral("date_naissance"), birth);
        mDb.db_bv_enfants.Post();
    };
    addChild(QDate(2014, 6, 15));
    EXPECT_EQ(mDb.db_bv_enfants.Str(QStringLiteral("age")), QStringLiteral("10 Ans 0 Mois 0 Jr"));
    // One post updates the stored employee row: the ten-year-old counts toward both SITUATION_NEA
    // and SITUATION_NE10, and the status moves from 0 to 1.
    EXPECT_EQ(Field(500, "SITUATION_NEA"), 1);
    EXPECT_EQ(Field(500, "SITUATION_NE10"), 1);
    EXPECT_EQ(Field(500, "SITUATION_SF"), 1) << "an employee with a child counts as married";

    // This child is nine, so only SITUATION_NEA rises, to 2.
    addChild(QDate(2014, 6, 16));
    EXPECT_EQ(Field(500, "SITUATION_NEA"), 2);
    EXPECT_EQ(Field(500, "SITUATION_NE10"), 1);
    EXPECT_EQ(IntOf(QStringLiteral("select max(num_enfant) from bv_enfants where matricule=500")), 2);

    // First lands on the ten-year-old, as SITUATION_NE10 dropping to 0 shows; each delete recounts
    // both counters.
    mDb.db_bv_enfants.First();
    mDb.db_bv_enfants.Delete();
    EXPECT_EQ(Field(500, "SITUATION_NEA"), 1);
    EXPECT_EQ(Field(500, "SITUATION_NE10"), 0);
    // The status is changed behind the data set to show that deleting the last child leaves
    // SITUATION_SF alone.
    Exec(QStringLiteral("update bv_personne set SITUATION_SF=2 where matricule=500"));
    mDb.db_bv_enfants.First();
    mDb.db_bv_enfants.Delete();
    EXPECT_EQ(Field(500, "SITUATION_NEA"), 0);
    EXPECT_EQ(Field(500, "SITUATION_NE10"), 0);
    EXPECT_EQ(Field(500, "SITUATION_SF"), 2) << "without children the civil status is left as it was";
}

// Runs without a fixture, so with no database and no pay model. Worked cases: 'sf' maps 0, 1, 2, 3
// to C, M, D, V followed by the two counters, where missing counters show 0, an unknown status
// gives an empty letter and a missing status empties the whole text; 'blocage' maps 3 and 7 alike
// to 'Bloqué'; 'paye_type' joins the set flags with '-' in the order Trait, Rappel, Prime, HS.
TEST(UdbDisplayText, CalculatedColumnsOfTheEmployeeTable)
{
    ASSERT_EQ(PayeInf, nullptr);
    const struct {
        const char* field;
        QVariantMap row;
        QString expected;
    } cases[] = {
        {"lnom_fr", {{"nom_fr", "BENALI Karim"}, {"nom_ar", "بن علي كريم"}}, QStringLiteral("BENALI Karim  بن علي كريم")},
        {"lnom_fr", {{"nom_fr", "SEUL"}}, QStringLiteral("SEUL  ")},
        {"RIB",
         {{"rib_banque", "001"}, {"rib_agence", "00123"}, {"rib_compte", "0123456789"}, {"rib_cle", "45"}},
         QStringLiteral("001-00123-0123456789-45")},
        {"blocage", {{"etat", 0}}, QStringLiteral(".")},
        {"blocage", {{"etat", 1}}, QStringLiteral("Bloqué Sauf PF")},
        {"blocage", {{"etat", 2}}, QStringLiteral("Maternité")},
        {"blocage", {{"etat", 3}}, QStringLiteral("Bloqué")},
        {"blocage", {{"etat", 7}}, QStringLiteral("Bloqué")},
        {"sf", {{"situation_sf", 1}, {"situation_nea", 2}, {"situation_ne10", 1}}, QStringLiteral("M/2/1")},
        {"sf", {{"situation_sf", 0}, {"situation_nea", 0}, {"situation_ne10", 0}}, QStringLiteral("C/0/0")},
        {"sf", {{"situation_sf", 3}}, QStringLiteral("V/0/0")},
        {"sf", {{"situation_sf", 2}, {"situation_nea", 1}, {"situation_ne10", 0}}, QStringLiteral("D/1/0")},
        {"sf", {{"situation_sf", 9}, {"situation_nea", 1}}, QStringLiteral("/1/0")},
        {"sf", {{"situation_nea", 1}}, QString()},
        {"paye_type", {{"paye_trait", 1}, {"paye_prime", 1}}, QStringLiteral("Trait-Prime")},
        {"paye_type",
         {{"paye_trait", 1}, {"paye_rappel", 1}, {"paye_prime", 1}, {"paye_hs", 1}},
         QStringLiteral("Trait-Rappel-Prime-HS")},
        {"paye_type", {{"paye_rappel", 1}, {"paye_trait", 0}}, QStringLiteral("Rappel")},
        {"paye_type", {{"paye_trait", 0}}, QString()},
        // Without a pay model (not connected) the grade columns show nothing.
        {"gradeactuel", {{"situation_grade_actuel", 1101}}, QString()},
        {"categorie", {{"situation_grade_actuel", 1101}}, QString()},
        {"no_such_field", {{"nom_fr", "X"}}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.expected.toStdString());
        // Looks a column up case-insensitively; an absent column yields an invalid QVariant, which
        // drives the empty and zero cases.
        auto value = [&c](const QString& column) {
            for (auto it = c.row.begin(); it != c.row.end(); ++it)
                if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                    return it.value();
            return QVariant();
        };
        EXPECT_EQ(Tfdb::PersonneDisplayText(QLatin1String(c.field), value), c.expected);
    }
}

// While a TPayeInf built on this module exists, gradeactuel and categorie resolve the stored grade
// through it: 1402 gives a grade name and category 8, and the unknown 99999 gives two empty texts.
TEST_F(UdbTest, GradeColumnsComeFromThePayModel)
{
    AddEmployee(600);
    Exec(QStringLiteral("update bv_personne set SITUATION_GRADE_ACTUEL=1402 where matricule=600"));
    AddEmployee(601);
    Exec(QStringLiteral("update bv_personne set SITUATION_GRADE_ACTUEL=99999 where matricule=601"));
    mDb.db_bv_personne.Open();
    {
        // The model lives only in this block; leaving it resets the global PayeInf to null, as
        // checked after.
        TPayeInf model(mDb);
        ASSERT_TRUE(mDb.db_bv_personne.FindKey({600}));
        EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("gradeactuel")), QStringLiteral("Adjoint de l'éducation"));
        EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("categorie")), QStringLiteral("8"));
        ASSERT_TRUE(mDb.db_bv_personne.FindKey({601}));
        EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("gradeactuel")), QString());
        EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("categorie")), QString());
    }
    // The model is gone: the display copes instead of reading freed memory.
    EXPECT_EQ(PayeInf, nullptr);
    ASSERT_TRUE(mDb.db_bv_personne.FindKey({600}));
    EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("gradeactuel")), QString());
}

// Age counts whole years, then months, then days up to the clock's today: 10/03/2014 to 15/06/2024
// is 10 years, 3 months and 5 days; an invalid date gives an empty text.
TEST(UdbAgeText, YearsMonthsDaysToToday)
{
    FixedClock clock(QDate(2024, 6, 15));
    ScopedClock scope(clock);
    EXPECT_EQ(Tfdb::AgeText(QDate(2014, 3, 10)), QStringLiteral("10 Ans 3 Mois 5 Jr"));
    EXPECT_EQ(Tfdb::AgeText(QDate(2024, 6, 15)), QStringLiteral("0 Ans 0 Mois 0 Jr"));
    EXPECT_EQ(Tfdb::AgeText(QDate()), QString());
}

// Actualise_paye rewrites each employee's flags from the stored situations: 0 sets paye_trait, 1
// or 2 set paye_rappel, 3 sets paye_prime, and paye_hs ends at 0; a flag with no matching row
// becomes 0 whether it was 1, 0 or NULL.
TEST_F(UdbTest, ActualisePayeSetsAFlagPerStoredKindOfComputation)
{
    const struct { int matricule; std::vector<int> situations; int trait, rappel, prime; const char* before; } cases[] = {
        {700, {0, 1, 2}, 1, 1, 0, "1"},
        {701, {3}, 0, 0, 1, "1"},  // a stored bonus keeps its flag
        {702, {0, 3}, 1, 0, 1, "1"},
        {703, {}, 0, 0, 0, "1"},   // stale flags are cleared
        {704, {1, 2}, 0, 1, 0, "NULL"},
        {705, {}, 0, 0, 0, "NULL"},
        {706, {0}, 1, 0, 0, "0"},
    };
    for (const auto& c : cases) {
        AddEmployee(c.matricule);
        // All four flags start at the same value, with NULL written as SQL text so that unset
        // flags are covered.
        Exec(QStringLiteral("update bv_personne set paye_trait=%2,paye_rappel=%2,paye_prime=%2,paye_hs=%2 "
                            "where matricule=%1")
                 .arg(c.matricule)
                 .arg(QLatin1String(c.before)));
        for (int s : c.situations)
            Exec(QStringLiteral("insert into bv_personne_traitement (matricule, num_situation) values(%1, %2)")
                     .arg(c.matricule)
                     .arg(s));
    }
    // The data set is open before the call, and its calculated paye_type shows the new flags
    // afterwards.
    mDb.db_bv_personne.Open();
    mDb.Actualise_paye();
    // The positions list shows the flags through the calculated column.
    ASSERT_TRUE(mDb.db_bv_personne.FindKey({702}));
    EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("paye_type")), QStringLiteral("Trait-Prime"));
    ASSERT_TRUE(mDb.db_bv_personne.FindKey({701}));
    EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("paye_type")), QStringLiteral("Prime"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matricule);
        EXPECT_EQ(Field(c.matricule, "paye_trait"), c.trait);
        EXPECT_EQ(Field(c.matricule, "paye_rappel"), c.rappel);
        EXPECT_EQ(Field(c.matricule, "paye_prime"), c.prime);
        EXPECT_EQ(Field(c.matricule, "paye_hs"), 0);
    }
}

// With false, SaveDataSet cancels and returns false; with true it posts and returns true without a
// message; a post the database refuses returns false, leaves Browse, keeps the stored row and
// shows one message that starts with the fixed French text and carries the database's error text.
TEST_F(UdbTest, SaveDataSetPostsOrCancelsAndReportsAFailedPost)
{
    AddEmployee(800);
    KeyedTable& t = mDb.db_bv_personne;
    t.Open();
    ASSERT_TRUE(t.FindKey({800}));

    t.Edit();
    t.SetValue(QStringLiteral("nom_fr"), QStringLiteral("ANNULE"));
    EXPECT_FALSE(mDb.SaveDataSet(t, false));
    EXPECT_EQ(t.GetState(), KeyedTable::State::Browse);
    EXPECT_EQ(TextOf(QStringLiteral("select nom_fr from bv_personne where matricule=800")), QStringLiteral("AGENT 800"));

    t.Edit();
    t.SetValue(QStringLiteral("nom_fr"), QStringLiteral("ENREGISTRE"));
    EXPECT_TRUE(mDb.SaveDataSet(t, true));
    EXPECT_EQ(TextOf(QStringLiteral("select nom_fr from bv_personne where matricule=800")), QStringLiteral("ENREGISTRE"));
    EXPECT_TRUE(mPrompts.prompter.entries.empty());

    // An SQLite trigger that aborts every update of bv_personne makes the next post fail with the
    // text 'refusé'.
    Exec(QStringLiteral("create trigger refus before update on bv_personne begin select raise(abort, 'refusé'); end"));
    t.Edit();
    t.SetValue(QStringLiteral("nom_fr"), QStringLiteral("REFUSE"));
    EXPECT_FALSE(mDb.SaveDataSet(t, true));
    EXPECT_EQ(t.GetState(), KeyedTable::State::Browse);
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(
        QStringLiteral("Les modifications n'ont pas pu être enregistrées. Rien n'a été modifié dans la base de données.")))
        << mPrompts.prompter.entries[0].text.toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QStringLiteral("refusé")));
    EXPECT_EQ(TextOf(QStringLiteral("select nom_fr from bv_personne where matricule=800")), QStringLiteral("ENREGISTRE"));
}

// A second module opens the same file read-only; SaveDataSet then returns false and leaves the
// table in Edit, neither posting nor cancelling.
TEST_F(UdbTest, SaveDataSetOnAReadOnlyConnectionTouchesNothing)
{
    AddEmployee(900);
    const QString path = mDb.Db().FileName();
    Tfdb readOnly;
    ASSERT_TRUE(readOnly.Db().Open(path, nullptr, /*readOnly*/ true));
    readOnly.db_bv_personne.Open();
    ASSERT_TRUE(readOnly.db_bv_personne.FindKey({900}));
    readOnly.db_bv_personne.Edit();
    EXPECT_FALSE(readOnly.SaveDataSet(readOnly.db_bv_personne, true));
    EXPECT_EQ(readOnly.db_bv_personne.GetState(), KeyedTable::State::Edit);
}

// Tfdb2 answers queries only once connected; the template holds 11 rows in bv_periode_bareme, and
// an unknown table yields nullptr.
TEST_F(UdbTest, TemplateModuleQueriesItsOwnDatabase)
{
    Tfdb2 model;
    EXPECT_EQ(model.GetQuery(QStringLiteral("select 1 as n")), nullptr) << "not connected";
    ASSERT_TRUE(model.Db().Open(TemplateDatabasePath(), nullptr, true));
    auto q = model.GetQuery(QStringLiteral("select count(*) as n from bv_periode_bareme"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Int(QStringLiteral("n")), 11);
    EXPECT_EQ(model.GetQuery(QStringLiteral("select * from no_such_table")), nullptr);
}

} // namespace

// Each case changes employee 500 through the module after 400 and 600 were updated behind the data
// set; the cached row of 500 must then equal the stored one, while 400 and 600 must still equal
// their earlier snapshots.
TEST_F(UdbTest, AChangeToOneEmployeeRereadsOnlyThatEmployeesRow)
{
    // The employee table holds every employee: after a change to one of them only its row
    // is read again (another employee's row changed behind the data set stays as read).
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"child added",
         [this] {
             mDb.db_bv_enfants.Append();
             mDb.db_bv_enfants.SetValue(QStringLiteral("date_naissance"), QDate(2014, 6, 15));
             mDb.db_bv_enfants.Post();
         }},
        {"child deleted",
         [this] {
             mDb.db_bv_enfants.First();
             mDb.db_bv_enfants.Delete();
         }},
        {"employee saved",
         [this] {
             mDb.db_bv_personne.Edit();
             mDb.db_bv_personne.SetValue(QStringLiteral("nom_fr"), QStringLiteral("ENREGISTRE"));
             ASSERT_TRUE(mDb.SaveDataSet(mDb.db_bv_personne, true));
         }},
    };
    // Only 500 gets a stored child, and the cases run in order, so 'child deleted' always finds a
    // child to remove.
    for (int m : {400, 500, 600})
        AddEmployee(m);
    AddChild(500, 1, QStringLiteral("01/01/2020"));
    OpenEmployee(500);
    KeyedTable& p = mDb.db_bv_personne;
    // Reads every cached column of employee m, then moves back to the saved record so the cursor
    // stays on 500, which the change lambdas and the matricule check rely on.
    auto row = [&p](int m) {
        const int saved = p.RecNo();
        QStringList values;
        if (p.FindKey({m}))
            for (int c = 0; c < p.ColumnCount(); ++c)
                values << p.ValueAt(p.RecNo(), c).toString();
        p.MoveTo(saved);
        return values.join(QLatin1Char('|')).toStdString();
    };
    // Reads the same row from the database; a failed query gives an empty string.
    auto stored = [this](int m) {
        auto q = mDb.GetQuery(QStringLiteral("select * from bv_personne where matricule=%1").arg(m));
        QStringList values;
        for (int c = 0; q && c < q->Columns().size(); ++c)
            values << q->Value(c).toString();
        return values.join(QLatin1Char('|')).toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The snapshot is taken before the SQL update, so equality afterwards shows the data set
        // did not read those rows again.
        const std::string others[] = {row(400), row(600)};
        // obs gets the case name, different on each pass, so every pass really changes the stored
        // rows of 400 and 600.
        Exec(QStringLiteral("update bv_personne set obs='%1' where matricule in (400, 600)").arg(QLatin1String(c.what)));
        c.change();
        EXPECT_EQ(p.Int(QStringLiteral("matricule")), 500);
        EXPECT_EQ(row(500), stored(500));
        EXPECT_EQ(row(400), others[0]);
        EXPECT_EQ(row(600), others[1]);
    }
}
