/*
 * Drives KeyedTable, a cursor over one database table kept in the order of a key of one or more
 * columns (written "a;b"), against the fixture's database. Tests cover opening, moving with
 * FindKey, First, Next, Last and MoveTo, the Browse, Edit and Insert states that Edit, Append,
 * Post, Cancel and Delete pass through, column length limits, event handlers and calculated
 * fields. Much of it writes rows behind the table's back with SQL and checks what Refresh,
 * RefreshRecord and RefreshRange then hold, against the stored rows or a freshly opened table.
 * Read-on-demand cases check that rows are read at the first access rather than at Open.
 */
#include "DbTestFixture.h"

#include "platform/db/KeyedTable.h"

namespace {

class KeyedTableTest : public DbTestFixture {
protected:
    void SetUp() override
    {
        // The fixture's setup runs first, before the script uses mDb; personne rows go in as 20,
        // 10, 30 so index order can be told from insertion order, and enfants has a two-column key
        // and one null date.
        DbTestFixture::SetUp();
        mDb.ExecuteScript(QStringLiteral(
            "create table personne (matricule integer primary key, nom_fr varchar(50), code char(8),"
            " obs text(30), note text, date_n date, sexe smallint default 1,"
            " modifie text);"
            "insert into personne (matricule, nom_fr, obs) values (20, 'Bilal', 'b'), (10, 'Amine', 'a'),"
            " (30, 'Chafia', 'c');"
            "create table enfants (matricule integer, num_enfant smallint, date_naissance date,"
            " primary key (matricule, num_enfant));"
            "insert into enfants values (10, 1, '01/02/2010'), (10, 2, null), (20, 1, '03/04/2015');"));
    }
    QString Column(const QString& column, int matricule)
    {
        // Pastes the column name and matricule straight into the SQL; the tests pass only fixed
        // names and numbers.
        return Text(QStringLiteral("select %1 from personne where matricule = %2").arg(column).arg(matricule));
    }
};

TEST_F(KeyedTableTest, PostWritesOnlyTheModifiedColumnsAndReadsTheRowBack)
{
    // The key is named in capitals and OBS is read the same way below: names are matched whatever
    // their case.
    KeyedTable t(mDb, QStringLiteral("personne"), QStringLiteral("MATRICULE"));
    t.Open();
    ASSERT_TRUE(t.FindKey({20}));
    t.Edit();
    t.SetValue(QStringLiteral("nom_fr"), QStringLiteral("Bilal Nouveau"));

    // Meanwhile another connection writes the other columns of the same row.
    Database other;
    ASSERT_TRUE(other.Open(mPath));
    other.Execute(QStringLiteral("update personne set obs = 'ailleurs', modifie = 'oui' where matricule = 20"));

    // The second connection changed obs and modifie while nom_fr waited in the edit buffer; after
    // Post the database still holds 'ailleurs', so only nom_fr was written, and the table shows
    // 'ailleurs' too, so the row was read back.
    t.Post();
    EXPECT_EQ(t.GetState(), KeyedTable::State::Browse);
    EXPECT_EQ(Column(QStringLiteral("nom_fr"), 20), QStringLiteral("Bilal Nouveau"));
    EXPECT_EQ(Column(QStringLiteral("obs"), 20), QStringLiteral("ailleurs"));
    EXPECT_EQ(t.Str(QStringLiteral("OBS")), QStringLiteral("ailleurs"));  // read back after the post
    EXPECT_EQ(t.Int(QStringLiteral("matricule")), 20);
}

TEST_F(KeyedTableTest, OverlongTextIsRefusedAndNothingWritten)
{
    KeyedTable t(mDb, QStringLiteral("personne"), QStringLiteral("matricule"));
    t.Open();
    struct Case { const char* column; int size; };
    // Sizes come from declared lengths: varchar, char and text(n) give n, plain text and integer
    // give 0, and the column name is matched whatever its case.
    const Case sizes[] = {{"nom_fr", 50}, {"CODE", 8}, {"obs", 30}, {"note", 0}, {"matricule", 0}};
    for (const auto& c : sizes)
        EXPECT_EQ(t.ColumnSize(QString::fromLatin1(c.column)), c.size) << c.column;

    t.Edit();
    // The limit counts characters, so these 50 two-byte characters fit nom_fr's 50.
    const QString arabic(50, QChar(0x0645));  // 50 characters, 100 bytes in the file
    t.SetValue(QStringLiteral("nom_fr"), arabic);
    try {
        // One character over throws with the column and limit in the message, and the value
        // accepted before stays in the buffer, as the later read shows.
        t.SetValue(QStringLiteral("nom_fr"), QString(51, QLatin1Char('x')));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Texte trop long pour la colonne nom_fr (50 caractères au plus)"));
    }
    EXPECT_THROW(t.SetValue(QStringLiteral("code"), QStringLiteral("123456789")), DbError);
    t.SetValue(QStringLiteral("note"), QString(500, QLatin1Char('n')));  // plain text: no limit
    EXPECT_EQ(t.Str(QStringLiteral("nom_fr")), arabic);
    t.Post();
    // Open placed the table on its first row in key order, matricule 10, so that row takes the
    // write; code was refused and stays empty.
    EXPECT_EQ(Column(QStringLiteral("nom_fr"), 10), arabic);
    EXPECT_EQ(Column(QStringLiteral("code"), 10), QString());

    // An insert holding an over-long value writes nothing at all.
    t.Append();
    t.SetValue(QStringLiteral("matricule"), 40);
    // An over-long value and an unknown column each throw; Cancel then drops the insert, and the
    // row count stays at 3.
    EXPECT_THROW(t.SetValue(QStringLiteral("obs"), QString(31, QLatin1Char('o'))), DbError);
    EXPECT_THROW(t.SetValue(QStringLiteral("inconnue"), 1), DbError);
    t.Cancel();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from personne")), 3);
}

TEST_F(KeyedTableTest, AppendRunsTheNewRecordHandlerAndKeepsIndexOrder)
{
    KeyedTable t(mDb, QStringLiteral("personne"), QStringLiteral("matricule"));
    QStringList events;
    // Append runs this handler in Insert state with an empty buffer; events records the order in
    // which the handlers fire.
    t.OnNewRecord = [&](KeyedTable& table) {
        EXPECT_FALSE(table.Value(QStringLiteral("nom_fr")).isValid());  // the buffer is empty
        EXPECT_EQ(table.GetState(), KeyedTable::State::Insert);
        table.SetValue(QStringLiteral("obs"), QString());
        events << QStringLiteral("new");
    };
    t.OnAfterPost = [&](KeyedTable&) { events << QStringLiteral("post"); };
    // The delete handler sees the row count after the delete.
    t.OnAfterDelete = [&](KeyedTable& table) { events << QStringLiteral("delete %1").arg(table.RecordCount()); };
    t.Open();
    EXPECT_EQ(t.Int(QStringLiteral("matricule")), 10);  // index order, not insertion order

    t.Append();
    t.SetValue(QStringLiteral("matricule"), 15);
    t.SetValue(QStringLiteral("date_n"), QDate(1980, 7, 1));
    t.Post();
    // Post places matricule 15 between 10 and 20, at row 1, and the table stays on it.
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.RecordCount(), 4);
    // sexe was never set; its value comes from reading the row back after Post.
    EXPECT_EQ(t.Int(QStringLiteral("sexe")), 1);  // the column default, read back
    // Str returns the empty obs the handler set rather than the fallback "x".
    EXPECT_EQ(t.Str(QStringLiteral("obs"), QStringLiteral("x")), QString());
    // The date is stored as dd/MM/yyyy text and read back as a QDate.
    EXPECT_EQ(Column(QStringLiteral("date_n"), 15), QStringLiteral("01/07/1980"));
    EXPECT_EQ(t.Date(QStringLiteral("date_n")), QDate(1980, 7, 1));

    // A null date writes NULL.
    t.Edit();
    t.SetValue(QStringLiteral("date_n"), QDate());
    t.Post();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from personne where date_n is null and matricule = 15")), 1);

    // Deleting 15 moves the table to the next row, 20, and the count is back to 3.
    t.Delete();
    EXPECT_EQ(t.Int(QStringLiteral("matricule")), 20);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from personne")), 3);
    // The first post comes from the Append, the second from the null-date edit, and the delete
    // handler saw 3 rows.
    EXPECT_EQ(events, (QStringList{"new", "post", "post", "delete 3"}));

    // A failing new-record handler leaves the table browsing and reaches the caller.
    t.OnNewRecord = [](KeyedTable& table) { table.SetValue(QStringLiteral("absente"), 0); };
    // The handler's error reaches the caller and Append leaves the table in Browse, not Insert.
    EXPECT_THROW(t.Append(), DbError);
    EXPECT_EQ(t.GetState(), KeyedTable::State::Browse);
}

TEST_F(KeyedTableTest, KeysFiltersAndRefresh)
{
    KeyedTable e(mDb, QStringLiteral("enfants"), QStringLiteral("matricule;num_enfant"));
    e.Open();
    // (10, 2) is row 1 in key order: (10,1), (10,2), (20,1).
    EXPECT_TRUE(e.FindKey({10, 2}));
    EXPECT_EQ(e.RecNo(), 1);
    // The text "20" matches the integer key.
    EXPECT_TRUE(e.FindKey({QStringLiteral("20")}));  // leading key only
    EXPECT_EQ(e.RecNo(), 2);
    EXPECT_FALSE(e.FindKey({10, 3}));
    EXPECT_EQ(e.RecNo(), 2);  // not moved

    // A row added by SQL before the current one: Refresh stays on the same key.
    mDb.Execute(QStringLiteral("insert into enfants values (10, 3, null)"));
    // Refresh rereads all rows and finds the old key again: (20,1) moves from row 2 to row 3, and
    // CurrentKey gives the values as qint64.
    e.Refresh();
    EXPECT_EQ(e.RecNo(), 3);
    EXPECT_EQ(e.CurrentKey(), (QVariantList{qint64(20), qint64(1)}));

    // The filter is an SQL condition; with it only the three rows of matricule 10 are held.
    e.SetFilter(QStringLiteral("matricule=10"));
    EXPECT_EQ(e.RecordCount(), 3);
    QList<int> numbers;
    for (e.First(); !e.Eof(); e.Next())
        numbers << e.Int(QStringLiteral("num_enfant"));
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    EXPECT_EQ(e.Int(QStringLiteral("num_enfant")), 3);  // Eof stays on the last row

    // Changing a key column moves the row; moving away posts the edit.
    e.First();
    e.Edit();
    // num_enfant is part of the key; Last posts the change without a Post call, and the row then
    // sits under key (10, 5).
    e.SetValue(QStringLiteral("num_enfant"), 5);
    e.Last();
    EXPECT_EQ(e.GetState(), KeyedTable::State::Browse);
    EXPECT_EQ(e.CurrentKey(), (QVariantList{qint64(10), qint64(5)}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from enfants where matricule=10 and num_enfant=5")), 1);

    // A failing filter is an error, not an empty table.
    EXPECT_THROW(e.SetFilter(QStringLiteral("no_such_column = 1")), DbError);
    // A table that doesn't exist fails at Open rather than opening empty.
    KeyedTable missing(mDb, QStringLiteral("absente"), QStringLiteral("id"));
    EXPECT_THROW(missing.Open(), DbError);
}

TEST_F(KeyedTableTest, UpdateOfARowDeletedMeanwhileFails)
{
    KeyedTable t(mDb, QStringLiteral("personne"), QStringLiteral("matricule"));
    t.Open();
    t.Edit();
    t.SetValue(QStringLiteral("obs"), QStringLiteral("z"));
    // The row being edited is deleted by SQL before Post.
    mDb.Execute(QStringLiteral("delete from personne where matricule = 10"));
    EXPECT_THROW(t.Post(), DbError);
    // A failed Post leaves the edit pending, so Cancel comes before Refresh shows the two
    // remaining rows.
    EXPECT_EQ(t.GetState(), KeyedTable::State::Edit);
    t.Cancel();
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(KeyedTableTest, CalculatedFieldsReadAnyRow)
{
    KeyedTable t(mDb, QStringLiteral("personne"), QStringLiteral("matricule"));
    // The calculated value is a function of whatever row is handed to it, not only the current
    // one.
    t.AddCalculatedField(QStringLiteral("lnom_fr"), [](const KeyedTable& row) {
        return QVariant(row.Str(QStringLiteral("nom_fr")) + QStringLiteral("  ") + row.Str(QStringLiteral("obs")));
    });
    t.Open();
    // FieldIndex matches the name whatever its case.
    const int field = t.FieldIndex(QStringLiteral("LNOM_FR"));
    ASSERT_GE(field, 0);
    // Row 2 in key order is matricule 30.
    EXPECT_EQ(t.ValueAt(2, field).toString(), QStringLiteral("Chafia  c"));
    EXPECT_EQ(t.Str(QStringLiteral("lnom_fr")), QStringLiteral("Amine  a"));
    t.Edit();
    t.SetValue(QStringLiteral("obs"), QStringLiteral("édité"));
    // For the row being edited, the calculated field reads the edit buffer: obs shows as 'édité'
    // before any Post.
    EXPECT_EQ(t.ValueAt(0, field).toString(), QStringLiteral("Amine  édité"));
    // A calculated field cannot be written.
    EXPECT_THROW(t.SetValue(QStringLiteral("lnom_fr"), QStringLiteral("x")), DbError);
}

} // namespace

TEST_F(KeyedTableTest, RefreshRecordRereadsOneRowAndFallsBackToAFullRefresh)
{
    KeyedTable t(mDb, QStringLiteral("personne"), QStringLiteral("matricule"));
    t.Open();
    const int rows = t.RecordCount();
    ASSERT_TRUE(t.FindKey({20}));

    mDb.Execute(QStringLiteral("update personne set obs = 'vu' where matricule = 20"));
    // Only row 20 is reread, and it shows the new obs while the table stays on it.
    t.RefreshRecord({20});
    EXPECT_EQ(t.Str(QStringLiteral("obs")), QStringLiteral("vu"));
    EXPECT_EQ(t.Int(QStringLiteral("matricule")), 20);

    // A row that vanished leaves the row set.
    mDb.Execute(QStringLiteral("delete from personne where matricule = 20"));
    // Rereading a key whose row is gone drops that row, one fewer in all, and FindKey no longer
    // finds it.
    t.RefreshRecord({20});
    EXPECT_EQ(t.RecordCount(), rows - 1);
    EXPECT_FALSE(t.FindKey({20}));
}

namespace {

// Rows of the table as "matricule/num=valeur" in table order, the current row in brackets.
QString Contents(KeyedTable& t)
{
    QStringList rows;
    for (int r = 0; r < t.RecordCount(); ++r) {
        const QString row = QStringLiteral("%1/%2=%3")
                                .arg(t.ValueAt(r, t.FieldIndex(QStringLiteral("matricule"))).toString(),
                                     t.ValueAt(r, t.FieldIndex(QStringLiteral("num"))).toString(),
                                     t.ValueAt(r, t.FieldIndex(QStringLiteral("valeur"))).toString());
        rows << (r == t.RecNo() ? QStringLiteral("[%1]").arg(row) : row);
    }
    return rows.join(QLatin1Char(' '));
}

} // namespace

// Each case rebuilds lignes, stands on a key, writes behind the table, then rereads one key prefix
// and checks the rows held and the current one.
TEST_F(KeyedTableTest, RefreshRangeRereadsTheRowsOfOneKeyAndNoOthers)
{
    struct Case {
        const char* what;
        const char* filter;
        QVariantList current;  // key of the current row before
        const char* sql;       // written behind the table's back
        QVariantList range;
        const char* expected;
    };
    // Every case also changes a row of employee 20 behind the table's back: it is not re-read.
    const Case cases[] = {
        {"a row added before the current one", "", {30, 1}, "insert into lignes values (10, 3, 'n')", {10},
         "10/1=a 10/2=b 10/3=n 20/1=c 20/2=d [30/1=e]"},
        {"values changed, the current row among them", "", {10, 2},
         "update lignes set valeur = valeur || '!' where matricule = 10", {10}, "10/1=a! [10/2=b!] 20/1=c 20/2=d 30/1=e"},
        {"the current row removed: the next one becomes current", "", {10, 2},
         "delete from lignes where matricule = 10 and num = 2", {10}, "10/1=a [20/1=c] 20/2=d 30/1=e"},
        {"the whole range removed", "", {10, 1}, "delete from lignes where matricule = 10", {10},
         "[20/1=c] 20/2=d 30/1=e"},
        {"the last rows removed", "", {30, 1}, "delete from lignes where matricule = 30", {30},
         "10/1=a 10/2=b 20/1=c [20/2=d]"},
        {"a range that appears", "", {20, 1}, "insert into lignes values (15, 1, 'q'), (15, 2, 'r')", {15},
         "10/1=a 10/2=b 15/1=q 15/2=r [20/1=c] 20/2=d 30/1=e"},
        {"one full key", "", {10, 1}, "update lignes set valeur = 'x' where matricule = 10", {10, 2},
         "[10/1=a] 10/2=x 20/1=c 20/2=d 30/1=e"},
        {"a key given as text", "", {10, 1}, "insert into lignes values (10, 3, 'n')", {QStringLiteral("10")},
         "[10/1=a] 10/2=b 10/3=n 20/1=c 20/2=d 30/1=e"},
        {"the whole range removed, its key given as text", "", {10, 2}, "delete from lignes where matricule = 10",
         {QStringLiteral("10")}, "[20/1=c] 20/2=d 30/1=e"},
        {"the filter still applies", "num < 3", {10, 1}, "insert into lignes values (10, 3, 'n'), (10, 0, 'z')",
         {10}, "10/0=z [10/1=a] 10/2=b 20/1=c 20/2=d 30/1=e"},
        {"a table holding nothing of that key", "matricule <> 10", {30, 1}, "insert into lignes values (10, 3, 'n')",
         {10}, "20/1=c 20/2=d [30/1=e]"},
    };
    // From the expected strings: a prefix rereads every row under it and no other, so the full key
    // (10, 2) picks up x only on its own row; a removed current row gives way to the next one, or
    // to the previous one when none follows; and the filter still applies to reread rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // lignes is rebuilt for each case so no case sees another's writes.
        mDb.ExecuteScript(QStringLiteral(
            "drop table if exists lignes;"
            "create table lignes (matricule integer, num integer, valeur text, primary key (matricule, num));"
            "insert into lignes values (10, 1, 'a'), (10, 2, 'b'), (20, 1, 'c'), (20, 2, 'd'), (30, 1, 'e');"));
        KeyedTable t(mDb, QStringLiteral("lignes"), QStringLiteral("matricule;num"));
        t.SetFilter(QLatin1String(c.filter));
        t.Open();
        ASSERT_TRUE(t.FindKey(c.current));
        const QString before = Contents(t);
        int notices = 0;
        // The listener is added after the snapshot, so it counts only notices from the reread.
        t.AddListener([&notices](KeyedTable&, KeyedTable::Change) { ++notices; });
        // Every case also changes matricule 20; no expected string shows 'changé', so a reread of
        // another key leaves those rows as they were held.
        mDb.Execute(QStringLiteral("update lignes set valeur = 'changé' where matricule = 20"));
        mDb.Execute(QLatin1String(c.sql));
        t.RefreshRange(c.range);
        EXPECT_EQ(Contents(t).toStdString(), c.expected);
        // Eof stays false even when the current row or the last rows were removed.
        EXPECT_FALSE(t.Eof());
        // A notice must come exactly when the held rows or the current row changed.
        EXPECT_EQ(notices > 0, Contents(t) != before);  // grids redraw when something changed
    }
}

TEST_F(KeyedTableTest, TextKeysReadAgainInPlaceWhateverTheirCollation)
{
    // Key texts whose order differs by code unit, by byte and by the column's collation:
    // beyond U+FFFF ("😀") against U+FF21 ("Ａ"), upper against lower case, accents.
    const QString keys = QStringLiteral("('B'), ('a'), ('Ａ'), ('😀'), ('alice'), ('Bob'), ('carol'), ('Émile'),"
                                        " ('eve'), ('Zoé'), ('zack')");
    struct Case {
        const char* collation;
        const char* changed;  // key of the row written behind the table's back
    };
    // An empty collation means the column's default; each case rewrites one key whose place
    // depends on the ordering in use.
    const Case cases[] = {
        {"", "😀"}, {"", "Ａ"}, {"nocase", "Bob"}, {"nocase", "alice"}, {"FRANCAIS", "Émile"}, {"FRANCAIS", "zack"},
    };
    auto contents = [](KeyedTable& t) {
        QStringList rows;
        for (int r = 0; r < t.RecordCount(); ++r)
            rows << t.ValueAt(r, 0).toString() + QLatin1Char('=') + t.ValueAt(r, 1).toString();
        return rows.join(QLatin1Char(' ')).toStdString();
    };
    for (const Case& c : cases) {
        const QString changed = QString::fromUtf8(c.changed);
        SCOPED_TRACE(std::string(c.collation) + " " + c.changed);
        // An empty collation leaves out the collate clause.
        mDb.ExecuteScript(QStringLiteral("drop table if exists cles;"
                                         "create table cles (cle text %1 primary key, valeur text);"
                                         "insert into cles (cle) values %2;")
                              .arg(*c.collation ? QStringLiteral("collate ") + QLatin1String(c.collation) : QString(),
                                   keys));
        KeyedTable t(mDb, QStringLiteral("cles"), QStringLiteral("cle"));
        t.Open();
        mDb.Execute(QStringLiteral("update cles set valeur = 'vu' where cle = ?1"), {changed});
        // RefreshRange must put the reread row back at the place the table's ordering gives it.
        t.RefreshRange({changed});

        KeyedTable fresh(mDb, QStringLiteral("cles"), QStringLiteral("cle"));
        fresh.Open();
        EXPECT_EQ(contents(t), contents(fresh));  // no row twice, none stale
        for (int r = 0; r < fresh.RecordCount(); ++r) {
            const QVariant key = fresh.ValueAt(r, 0);
            // Every key of the fresh table must be found by FindKey at the same row number.
            EXPECT_TRUE(t.FindKey({key}) && t.RecNo() == r) << key.toString().toStdString();
        }
    }
}

TEST_F(KeyedTableTest, RowsOfAKeyStoredAsTextLeaveWhenTheKeyIsGivenAsANumber)
{
    struct Case {
        const char* sql;  // written behind the table's back
        const char* expected;
    };
    // The column holds texts; the caller names the key as a number, as the engine compares it.
    const Case cases[] = {
        {"delete from codes where code = '10'", "20=b"},
        {"update codes set valeur = 'x' where code = '10'", "10=x 20=b"},
        {"delete from codes where code = '10'; insert into codes values ('10', 'n')", "10=n 20=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        mDb.ExecuteScript(QStringLiteral("drop table if exists codes;"
                                         "create table codes (code text primary key, valeur text);"
                                         "insert into codes values ('10', 'a'), ('20', 'b');"));
        KeyedTable t(mDb, QStringLiteral("codes"), QStringLiteral("code"));
        t.Open();
        mDb.ExecuteScript(QLatin1String(c.sql));
        // The key 10 is given as an integer while the column holds '10' as text; in each case the
        // reread drops, updates or replaces that row.
        t.RefreshRange({10});
        QStringList rows;
        for (int r = 0; r < t.RecordCount(); ++r)
            rows << t.ValueAt(r, 0).toString() + QLatin1Char('=') + t.ValueAt(r, 1).toString();
        EXPECT_EQ(rows.join(QLatin1Char(' ')).toStdString(), c.expected);
    }
}

namespace {

/// The matricules the table holds, in its order, and those stored, in key order.
QString HeldMatricules(const KeyedTable& t)
{
    QStringList out;
    for (int r = 0; r < t.RecordCount(); ++r)
        out << t.ValueAt(r, 0).toString();
    return out.join(QLatin1Char(','));
}

} // namespace

TEST_F(KeyedTableTest, RowsReadOnDemandAreReadAsTheyStandByTheFirstReader)
{
    // Each reader is the first access after Open on a read-on-demand table; its result and the
    // held rows must include matricule 15, inserted after Open.
    const struct {
        const char* what;
        std::function<QString(KeyedTable&)> read;
        const char* result;
        const char* held;  // afterwards
    } readers[] = {
        {"count", [](KeyedTable& t) { return QString::number(t.RecordCount()); }, "4", "10,15,20,30"},
        {"end of table", [](KeyedTable& t) { return QString::number(t.Eof()); }, "0", "10,15,20,30"},
        {"current key", [](KeyedTable& t) { return t.CurrentKey().value(0).toString(); }, "10", "10,15,20,30"},
        {"column of the current row", [](KeyedTable& t) { return t.Str(QStringLiteral("nom_fr")); }, "Amine",
         "10,15,20,30"},
        {"any row for a grid", [](KeyedTable& t) { return t.ValueAt(1, 1).toString(); }, "Djamel", "10,15,20,30"},
        {"find",
         [](KeyedTable& t) {
             const bool found = t.FindKey({15});
             return QString::number(found) + t.Str(QStringLiteral("nom_fr"));
         },
         "1Djamel", "10,15,20,30"},
        {"next", [](KeyedTable& t) { t.Next(); return t.Str(QStringLiteral("matricule")); }, "15", "10,15,20,30"},
        {"last", [](KeyedTable& t) { t.Last(); return t.Str(QStringLiteral("matricule")); }, "30", "10,15,20,30"},
        {"edit and post",
         [](KeyedTable& t) {
             t.Edit();
             t.SetValue(QStringLiteral("obs"), QStringLiteral("x"));
             t.Post();
             return t.Str(QStringLiteral("obs"));
         },
         "x", "10,15,20,30"},
        {"append and post: the new row once",
         [](KeyedTable& t) {
             t.Append();
             t.SetValue(QStringLiteral("matricule"), 25);
             t.Post();
             return QString::number(t.RecNo());
         },
         "3", "10,15,20,25,30"},
        {"delete", [](KeyedTable& t) { t.Delete(); return t.Str(QStringLiteral("matricule")); }, "15", "15,20,30"},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.what);
        // Readers that add 25 or delete 10 would change the next round, so personne goes back to
        // 10, 20, 30.
        mDb.ExecuteScript(QStringLiteral("delete from personne where matricule not in (10, 20, 30)"));
        KeyedTable t(mDb, QStringLiteral("personne"), QStringLiteral("matricule"));
        t.SetReadOnDemand(true);
        t.Open();
        EXPECT_TRUE(t.IsOpen());
        // Neither a re-read of a key nor a refresh reads the rows.
        t.RefreshRange({10});
        t.Refresh();
        EXPECT_FALSE(t.RowsRead());
        // Inserted after Open, so seeing 15 shows the rows are read at the first access, not at
        // Open.
        mDb.Execute(QStringLiteral("insert into personne (matricule, nom_fr) values (15, 'Djamel')"));

        EXPECT_EQ(r.read(t).toStdString(), r.result);
        EXPECT_TRUE(t.RowsRead());
        EXPECT_EQ(HeldMatricules(t).toStdString(), r.held);
        // The held order must equal the stored matricules sorted by key.
        EXPECT_EQ(HeldMatricules(t),
                  Text(QStringLiteral("select group_concat(matricule) from (select matricule from personne order by 1)")));
        t.Close();
        // Close drops the rows that were read.
        EXPECT_FALSE(t.RowsRead());
    }

    // What cannot be read is still an error at Open, and a wrong filter when it is set.
    const struct { const char* table; const char* index; const char* filter; } refused[] = {
        {"absente", "id", ""},
        {"personne", "inconnu", ""},
        {"personne", "matricule", "no_such_column = 1"},
    };
    // Even with reading deferred, Open throws for a missing table, an unknown key column, or a bad
    // filter set before it.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.table + std::string(" ") + c.index + " " + c.filter);
        KeyedTable t(mDb, QLatin1String(c.table), QLatin1String(c.index));
        t.SetReadOnDemand(true);
        t.SetFilter(QLatin1String(c.filter));
        EXPECT_THROW(t.Open(), DbError);
    }
    KeyedTable t(mDb, QStringLiteral("personne"), QStringLiteral("matricule"));
    t.SetReadOnDemand(true);
    t.Open();
    // On an open table, setting a bad filter throws at once.
    EXPECT_THROW(t.SetFilter(QStringLiteral("no_such_column = 1")), DbError);
}

TEST_F(KeyedTableTest, RowsStayInKeyOrderThroughDeletesInsertsAndRereadKeys)
{
    // Six leading keys of 700 rows each: several blocks of held rows.
    {
        // Six keys of 700 rows make 4200 rows, written in one transaction.
        Transaction tr(mDb);
        mDb.Execute(QStringLiteral("create table lignes (a integer, b integer, v text, primary key (a, b))"));
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 700; ++b)
                mDb.Execute(QStringLiteral("insert into lignes values (?1, ?2, 'v')"), {a, b});
        tr.Commit();
    }
    KeyedTable t(mDb, QStringLiteral("lignes"), QStringLiteral("a;b"));
    t.Open();
    auto held = [&t] {
        QStringList out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.ValueAt(r, 0).toString() + u'.' + t.ValueAt(r, 1).toString();
        return out;
    };
    auto stored = [this] {
        QStringList out;
        auto q = mDb.OpenQuery(QStringLiteral("select a, b from lignes order by a, b"));
        for (; q && !q->Eof(); q->Next())
            out << q->Str(QStringLiteral("a")) + u'.' + q->Str(QStringLiteral("b"));
        return out;
    };
    // MoveTo then Delete, after which the row following the deleted one becomes current.
    auto deleteAt = [&t](int row) {
        t.MoveTo(row);
        t.Delete();
    };
    auto add = [&t](int a, int b) {
        t.Append();
        t.SetValue(QStringLiteral("a"), a);
        t.SetValue(QStringLiteral("b"), b);
        t.Post();
    };
    // The script runs in a transaction, and then only the rows with leading key a are reread.
    auto sqlThenReread = [this, &t](const QString& sql, int a) {
        Transaction tr(mDb);
        mDb.ExecuteScript(sql);
        tr.Commit();
        t.RefreshRange({a});
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char* current;  // key of the current row afterwards
    } steps[] = {
        {"first row deleted", [&] { deleteAt(0); }, "0.1"},
        {"rows at block edges deleted", [&] { deleteAt(510); deleteAt(510); deleteAt(1020); }, "1.324"},
        {"last row deleted", [&] { deleteAt(t.RecordCount() - 1); }, "5.698"},
        {"the 700 rows of a key gone behind the table",
         [&] { sqlThenReread(QStringLiteral("delete from lignes where a = 2"), 2); }, "5.698"},
        {"1500 rows of a key come behind the table",
         [&] {
             QStringList sql;
             for (int b = 0; b < 1500; ++b)
                 sql << QStringLiteral("insert into lignes values (2, %1, 'n')").arg(b);
             sqlThenReread(sql.join(u';'), 2);
         },
         "5.698"},
        {"rows added first, inside and last", [&] { add(0, -1); add(2, 5000); add(9, 0); }, "9.0"},
        {"a key changed: the row moves",
         [&] {
             // Moving to 1.5 and rewriting both key columns sends the row among key 4's rows, and
             // the table follows it to 4.10000.
             t.FindKey({1, 5});
             t.Edit();
             t.SetValue(QStringLiteral("a"), 4);
             t.SetValue(QStringLiteral("b"), 10000);
             t.Post();
         },
         "4.10000"},
    };
    // Trace of the second step: after 0.0 goes, 0.x sits at row x-1, so 510 and 510 delete 0.511
    // and 0.512, leaving 697 rows of key 0; row 1020 is then 1.323, and the row after it, 1.324,
    // becomes current.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const QStringList rows = held();
        ASSERT_EQ(rows.size(), stored().size());
        EXPECT_EQ(rows, stored());
        EXPECT_EQ(rows.value(t.RecNo()).toStdString(), s.current);
        // 2.1499 exists only once the 1500 rows of key 2 have come in, so each probe runs only
        // while its key is held.
        for (const char* key : {"0.1", "2.1499", "5.0"}) {
            const QStringList ab = QString::fromLatin1(key).split(u'.');
            if (rows.contains(QLatin1String(key))) {
                EXPECT_TRUE(t.FindKey({ab[0].toInt(), ab[1].toInt()}) && rows[t.RecNo()] == QLatin1String(key)) << key;
            }
        }
        // Returning to 5.698 puts each step after a known row, whatever the probes found.
        t.FindKey({5, 698});
    }
}
