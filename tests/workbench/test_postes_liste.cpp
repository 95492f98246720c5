// Positions list rules: grade filter and count, the next matricule, adding (kept or taken
// back whole), deleting an employee with everything stored under its matricule.
#include "test_postes_fixture.h"

#include "core/ucalcul.h"
#include "workbench/PosteEdit.h"
#include "workbench/PosteListe.h"

namespace {

// Adds to the positions fixture the grade lookup that the list tests share.
class PosteListeTest : public PostesTest {
protected:
    int ItemOf(TPosteListe& list, int grade)
    {
        // Item 0 is the "~" entry, which has no grade, so the search starts at 1. It returns -1
        // when no item carries the grade, and callers assert the result is above 0.
        const QStringList items = list.GradeItems();
        for (int i = 1; i < items.size(); ++i)
            if (list.GradeCode(i) == grade)
                return i;
        return -1;
    }
};

TEST_F(PosteListeTest, GradeFilterAndCount)
{
    AddEmployee(10, 1101);
    AddEmployee(11, 1101);
    AddEmployee(12, 1102);
    OpenTables();
    TPosteListe list(mDb);
    const QStringList items = list.GradeItems();
    ASSERT_GT(items.size(), 2);
    EXPECT_EQ(items.first(), QStringLiteral("~"));
    EXPECT_FALSE(list.GradeCode(0).has_value());
    // One past the last item gives no grade, just like item 0.
    EXPECT_FALSE(list.GradeCode(int(items.size())).has_value());

    // Grade 1201 has no employee yet must still be found as an item, so the grade list does not
    // depend on who holds a grade.
    const struct { int grade; int count; } cases[] = {{1101, 2}, {1102, 1}, {1201, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        const int item = ItemOf(list, c.grade);
        ASSERT_GT(item, 0);
        EXPECT_TRUE(items[item].startsWith(QString::number(c.grade) + QStringLiteral("- ")));
        list.SetGradeFilter(item);
        // The filter is set on mDb's shared employee table itself, where later reads of that table
        // see it.
        EXPECT_EQ(mDb.db_bv_personne.Filter(), QStringLiteral("situation_grade_actuel=%1").arg(c.grade));
        EXPECT_EQ(list.Count(), c.count);
    }
    list.SetGradeFilter(0);  // "~": every employee
    EXPECT_TRUE(mDb.db_bv_personne.Filter().isEmpty());
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(PosteListeTest, NextMatriculeIsTheHighestPlusOne)
{
    TPosteListe list(mDb);
    EXPECT_EQ(list.NewMatricule(), 1);  // empty table
    AddEmployee(7, 1101);
    AddEmployee(3, 1101);
    // The highest matricule is 7, whatever order the rows were inserted in, so the next one is 7 +
    // 1 = 8.
    EXPECT_EQ(list.NewMatricule(), 8);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());

    // The highest matricule cannot be read: nothing is added, and the operator is told.
    Tfdb closed;
    // Built without opening anything, so reading the highest matricule fails. Exactly one box must
    // reach the operator.
    TPosteListe none(closed);
    EXPECT_FALSE(none.NewMatricule().has_value());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QStringLiteral("aucun poste")));

    // With bv_personne renamed away, Add must fail before it calls the editor, so editorRan stays
    // false.
    Exec(QStringLiteral("alter table bv_personne rename to bv_personne_old"));
    bool editorRan = false;
    EXPECT_FALSE(list.Add(0, [&](int) { return editorRan = true; }));
    EXPECT_FALSE(editorRan);
}

TEST_F(PosteListeTest, NewEmployeeUnderAGradeFilterGetsTheGradeAndTheDefaults)
{
    AddEmployee(41, 1102);
    OpenTables();
    TPosteListe list(mDb);
    const int item = ItemOf(list, 1102);
    list.SetGradeFilter(item);
    int seen = 0;
    // Add inserts the row with its defaults, then calls the editor with the new matricule. The
    // editor's return value becomes Add's result and decides whether the row is kept.
    const bool kept = list.Add(item, [&](int matricule) {
        seen = matricule;
        KeyedTable& t = mDb.db_bv_personne;
        EXPECT_EQ(t.Int(QStringLiteral("matricule")), matricule);
        const struct { const char* column; int value; } defaults[] = {
            {"situation_grade_origine", 1102}, {"situation_grade_actuel", 1102}, {"situation_grade_fonction", 1102},
            {"sexe", 1}, {"situation_icaf", 1}, {"situation_tauxmuna", 1}, {"etat", 0}, {"situation_sf", 0},
            {"situation_nea", 0}, {"code_structure", 0}, {"paye_trait", 0}};
        for (const auto& d : defaults)
            EXPECT_EQ(t.Int(QLatin1String(d.column), -1), d.value) << d.column;
        EXPECT_EQ(t.Str(QStringLiteral("nom_fr"), QStringLiteral("<null>")), QString());
        EXPECT_TRUE(t.Value(QStringLiteral("date_n")).isNull());
        return true;
    });
    EXPECT_TRUE(kept);
    // The highest existing matricule is 41, so the new one is 42.
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(list.Count(), 2);  // still listed under the filter
    EXPECT_EQ(Field(42, "situation_grade_actuel"), 1102);
    // Whatever Add did inside, no transaction may be left open once it returns.
    EXPECT_FALSE(mDb.Db().InTransaction());
}

TEST_F(PosteListeTest, NewEmployeeInheritsNothingFromAFormerHolderOfItsMatricule)
{
    AddEmployee(18, 1101);
    // Employee 19 was deleted by an older program, which removed only its employee row.
    Exec(QStringLiteral("insert into bv_enfants values(19, 1, '01/01/2015')"));
    Exec(QStringLiteral("insert into bv_situations (matricule, num_situation) values(19, 1)"));
    Exec(QStringLiteral("insert into bv_personne_traitement (matricule, num_situation, nj, nj_absence) "
                        "values(19, 0, 30, 4)"));
    Exec(QStringLiteral("insert into bv_personne_traitement_detail values(19, 0, 11, 30, 4, '', '')"));
    OpenTables();
    TPosteListe list(mDb);
    // The orphan rows under 19 do not count: the next number comes from bv_personne, 18 + 1 = 19.
    EXPECT_EQ(list.NewMatricule(), 19);  // still the highest plus one
    const bool kept = list.Add(0, [&](int matricule) {
        EXPECT_EQ(matricule, 19);
        TPosteEdit edit(mDb, matricule, true);
        EXPECT_TRUE(edit.Begin());
        // The child left behind under 19 must not appear in the new employee's children table.
        EXPECT_EQ(mDb.db_bv_enfants.RecordCount(), 0);
        EXPECT_TRUE(edit.SetText(QStringLiteral("nom_fr"), QStringLiteral("NOUVEAU")));
        return edit.Finish(true);
    });
    ASSERT_TRUE(kept);
    // Every table keyed by the reused matricule is empty afterwards, not just the children.
    for (const char* table : {"bv_enfants", "bv_situations", "bv_personne_traitement", "bv_personne_traitement_detail"})
        EXPECT_EQ(Rows(QLatin1String(table), 19), 0) << table;
    EXPECT_EQ(Field(19, "situation_nea"), 0);
    // The new employee's month opens fresh: no computation stored, no absence.
    const auto mois = CreateTraitement(19, TypePayeTraitement);
    ASSERT_NE(mois, nullptr);
    EXPECT_TRUE(mois->IsNew);
    EXPECT_EQ(mois->Parametres->Data.nj_absence, 0);
}

TEST_F(PosteListeTest, CancelledNewEmployeeLeavesNothingBehind)
{
    AddEmployee(5, 1101);
    // Employee 5 and its child are the control: nothing of theirs may change when the add is
    // cancelled.
    AddChild(5, 1, QStringLiteral("01/01/2015"));
    OpenTables();
    TPosteListe list(mDb);
    const bool kept = list.Add(0, [&](int matricule) {
        TPosteEdit edit(mDb, matricule, true);
        EXPECT_TRUE(edit.Begin());
        EXPECT_TRUE(edit.SetText(QStringLiteral("nom_fr"), QStringLiteral("ABANDON")));
        for (const char* birth : {"02/03/2012", "04/05/2020"}) {
            EXPECT_TRUE(edit.AppendChild());
            mDb.db_bv_enfants.SetValue(QStringLiteral("date_naissance"), QLatin1String(birth));
            EXPECT_TRUE(edit.PostChild());
        }
        // Each posted child raises situation_nea in the database, so two posts give 2 before the
        // cancel.
        EXPECT_EQ(Field(matricule, "situation_nea"), 2);
        // The editor moved the employee table elsewhere meanwhile: the other employee is safe.
        mDb.db_bv_personne.FindKey({5});
        // Returning Finish(false) makes Add return false. The checks below show the employee row,
        // both children and the counter all gone.
        return edit.Finish(false);
    });
    EXPECT_FALSE(kept);
    // The cancelled employee was 6, which is 5 + 1.
    EXPECT_EQ(Rows(QStringLiteral("bv_personne"), 6), 0);
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 6), 0);
    EXPECT_EQ(Rows(QStringLiteral("bv_personne"), 5), 1);
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 5), 1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(mDb.Db().InTransaction());
    // The children table lists every child again.
    EXPECT_TRUE(mDb.db_bv_enfants.Filter().isEmpty());
    EXPECT_EQ(mDb.db_bv_enfants.RecordCount(), 1);
}

TEST_F(PosteListeTest, DeleteAsksThenRemovesEveryRowOfTheEmployee)
{
    AddEmployee(19, 1101);
    AddEmployee(20, 1101, QStringLiteral("BENALI"));
    for (int m : {19, 20}) {
        AddChild(m, 1, QStringLiteral("01/01/2015"));
        Exec(QStringLiteral("insert into bv_situations (matricule, num_situation) values(%1, 0)").arg(m));
        Exec(QStringLiteral("insert into bv_personne_traitement (matricule, num_situation) values(%1, 0)").arg(m));
        Exec(QStringLiteral("insert into bv_personne_traitement_detail (matricule, num_situation, periode_bareme) "
                            "values(%1, 0, 1)")
                 .arg(m));
    }
    OpenTables();
    TPosteListe list(mDb);
    // DeleteQuestion and DeleteCurrent act on the employee table's current row, so the cursor is
    // put on 20 first.
    ASSERT_TRUE(mDb.db_bv_personne.FindKey({20}));
    EXPECT_EQ(list.DeleteQuestion(),
              QStringLiteral(" Voulez-vous  Confirmer la Suppression du Poste    ? \r\n Matricule  20 BENALI عامل"));

    // The prompter answers Cancel, so nothing is deleted and the question is recorded once, titled
    // Confirmation with OK and Cancel.
    mPrompts.prompter.Answer(MsgAnswer::Cancel);
    EXPECT_FALSE(list.DeleteCurrent());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].title, QStringLiteral("Confirmation"));
    EXPECT_EQ(mPrompts.prompter.entries[0].buttons, MsgButtons::OkCancel);
    for (const QString& table : TPosteListe::PosteTables)
        EXPECT_EQ(Rows(table, 20), 1) << table.toStdString();

    // The same question answered OK deletes every PosteTables row of 20.
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    EXPECT_TRUE(list.DeleteCurrent());
    for (const QString& table : TPosteListe::PosteTables) {
        EXPECT_EQ(Rows(table, 20), 0) << table.toStdString();
        // Employee 19 has the same kinds of rows and must keep each one.
        EXPECT_EQ(Rows(table, 19), 1) << table.toStdString();
    }
    EXPECT_EQ(list.Count(), 1);

    // The highest matricule is free again: the next employee takes it and inherits nothing.
    EXPECT_TRUE(list.Add(0, [&](int m) {
        EXPECT_EQ(m, 20);
        return true;
    }));
    // Add wrote only the employee row: no child, situation or pay row of the deleted 20 comes
    // back.
    for (const QString& table : TPosteListe::PosteTables)
        EXPECT_EQ(Rows(table, 20), table == QLatin1String("bv_personne") ? 1 : 0) << table.toStdString();
}

TEST_F(PosteListeTest, DeletingAnEmployeeRereadsOnlyItsRowsInTheOpenDataSets)
{
    for (int m : {19, 20, 21}) {
        AddEmployee(m, 1101);
        AddChild(m, 1, QStringLiteral("01/01/2015"));
        Exec(QStringLiteral("insert into bv_personne_traitement (matricule, num_situation) values(%1, 0)").arg(m));
        Exec(QStringLiteral("insert into bv_personne_traitement_detail (matricule, num_situation, periode_bareme) "
                            "values(%1, 0, 1)")
                 .arg(m));
    }
    // Every data set is opened, not just the two that OpenTables opens, so the check covers all
    // rows each set holds.
    for (KeyedTable* t : mDb.DataSets())
        t->Open();
    // Every row of every data set as text, those of employee 20 apart.
    auto rows = [this](bool of20) {
        QStringList out;
        for (KeyedTable* t : mDb.DataSets()) {
            const int matricule = t->FieldIndex(QStringLiteral("matricule"));
            for (int r = 0; r < t->RecordCount(); ++r) {
                // Keeps the rows of 20 when of20 is true, and every other row otherwise.
                if ((t->ValueAt(r, matricule).toInt() == 20) != of20)
                    continue;
                QStringList row{t->TableName()};
                for (int c = 0; c < t->ColumnCount(); ++c)
                    row << t->ValueAt(r, c).toString();
                out << row.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n')).toStdString();
    };
    const std::string others = rows(false);
    // Employee 20 really has rows in the sets, so an empty result after the delete means
    // something.
    ASSERT_FALSE(rows(true).empty());
    // Written behind the data sets: the rows of the other employees are not read again.
    Exec(QStringLiteral("update bv_personne set obs='ailleurs' where matricule<>20"));
    Exec(QStringLiteral("update bv_personne_traitement set nj=12 where matricule<>20"));

    TPosteListe list(mDb);
    EXPECT_TRUE(list.DeletePoste(20));
    EXPECT_EQ(rows(true), "");
    // Had the other rows been read again, the obs and nj values written behind the sets would show
    // here and differ from the snapshot.
    EXPECT_EQ(rows(false), others);
}

TEST_F(PosteListeTest, FailedDeleteKeepsEverything)
{
    AddEmployee(30, 1101);
    AddChild(30, 1, QStringLiteral("01/01/2015"));
    // The last statement fails: the children deleted before it come back.
    Exec(QStringLiteral("create trigger refuse before delete on bv_personne begin select raise(abort, 'refusé'); end"));
    OpenTables();
    TPosteListe list(mDb);
    // The children of 30 are deleted before the employee row fails. They are back afterwards, so
    // all the statements were undone together.
    EXPECT_FALSE(list.DeletePoste(30));
    EXPECT_EQ(Rows(QStringLiteral("bv_personne"), 30), 1);
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 30), 1);
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(
        QStringLiteral("Le poste 30 n'a pas pu être supprimé. Rien n'a été modifié dans la base de données.")))
        << mPrompts.prompter.entries[0].text.toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QStringLiteral("refusé")));
}

} // namespace
