// The pay model and its reference lists, and the pay-item definitions with their
// per-grade and per-category amounts.
#include "test_udb_fixture.h"

#include "common/BVLib.h"
#include "core/UPayeType.h"

namespace {

// Fixture over the template database with two helpers: Rows turns a table into text lines so whole
// tables can be compared before and after a save, and AddDefinition inserts a pay-item definition
// row with fixed column values.
class PayeTypeTest : public TemplateDbTest {
protected:
    // Every row of a table, one text line per row, for before/after comparisons.
    QStringList Rows(const QString& table, const QString& order)
    {
        QStringList rows;
        // The table and order names are pasted into the SQL text unquoted, so callers pass literal
        // table and column names.
        auto q = mDb.GetQuery(QStringLiteral("select * from %1 order by %2").arg(table, order));
        // A failed query, for instance on a dropped table, gives a single marker line. An
        // expectation against real rows then fails visibly instead of matching an empty list.
        if (!q)
            return {QStringLiteral("<no table>")};
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList cells;
            // Cells are read by column position and turned into text, so a row such as 601,
            // 'Prime', 0.83 reads back as "601|Prime|0.83". Empty text columns show as nothing
            // between two separators.
            for (int c = 0; c < q->Columns().size(); ++c)
                cells << q->Value(c).toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
    void AddDefinition(const QString& table, int code, const QString& label, int attribution = 1)
    {
        // The twelve values are positional: code, label (passed through SQLQuote), an empty
        // column, abbreviation 'AB', another empty column, fixed flags, the attribution argument
        // in the tenth column, 2 in the eleventh and 100.00 last. The saved row of item 601 reads
        // back in this same column order.
        Exec(QStringLiteral("insert into %1 values(%2, %3, '', 'AB', '', 1, 0, 1, 1, %4, 2, 100.00)")
                 .arg(table)
                 .arg(code)
                 .arg(SQLQuote(label))
                 .arg(attribution));
    }
};

// Pay-item tests start from empty definition tables and add their own fixtures.
class DefinitionsTest : public PayeTypeTest {
protected:
    void SetUp() override
    {
        PayeTypeTest::SetUp();
        // Clearing both definition tables and both amount tables leaves only what each test
        // inserts. Item 414 is the exception: building a definition set writes it back into
        // bv_rubriques.
        for (const char* table : {"bv_rubriques", "bv_rubriques1", "bv_rub_grades", "bv_rub_Categories"})
            Exec(QStringLiteral("delete from ") + QLatin1String(table));
    }
};

// The model lives in an inner block so the last checks can see what its destructor does to the
// global PayeInf. Most list sizes are compared with a count query on the source table; the period
// count, MaxPeriode and the ICR size are fixed numbers.
TEST_F(PayeTypeTest, ModelBuildsFromTheTemplateDatabase)
{
    {
        TPayeInf model(mDb);
        // While a TPayeInf is alive, the global PayeInf points at it.
        EXPECT_EQ(PayeInf, &model);
        EXPECT_EQ(model.LimiteEnfants, 5);
        EXPECT_EQ(model.PlafondSalaireUnique, 7040.0);

        ASSERT_TRUE(model.Grades);
        // Only grades with visible=1 are loaded.
        EXPECT_EQ(model.Grades->Count(), IntOf(QStringLiteral("select count(*) from bv_grades where visible=1")));
        EXPECT_GT(model.Grades->Count(), 0);
        EXPECT_EQ(model.Grades->Corps().size(), IntOf(QStringLiteral("select count(*) from bv_corps")));
        // ordinal is the grade's position in the list. For example, the third loaded grade has
        // ordinal 2.
        for (int i = 0; i < model.Grades->Count(); ++i)
            EXPECT_EQ(model.Grades->GetItem(i)->ordinal, i);

        // Rubriques[0] is loaded from bv_rubriques and Rubriques[1] from bv_rubriques1. Kind
        // reports which of the two a set is.
        ASSERT_TRUE(model.Rubriques[0] && model.Rubriques[1]);
        EXPECT_EQ(model.Rubriques[0]->Kind(), 0);
        EXPECT_EQ(model.Rubriques[1]->Kind(), 1);
        EXPECT_EQ(model.Rubriques[0]->Count(), IntOf(QStringLiteral("select count(*) from bv_rubriques")));
        EXPECT_EQ(model.Rubriques[1]->Count(), IntOf(QStringLiteral("select count(*) from bv_rubriques1")));
        EXPECT_GT(model.Rubriques[1]->Count(), 0);
        EXPECT_NE(model.Rubriques[0]->FindByCode(414), nullptr) << "item 414 is always there";

        ASSERT_TRUE(model.Periodes && model.Bareme && model.BaremeICR);
        EXPECT_EQ(model.Periodes->Count(), 11);
        EXPECT_EQ(model.Bareme->MaxPeriode, 11);
        // The ICR grid is not read from the database: TBareme_ICR builds its 156 rows with no
        // database at all.
        EXPECT_EQ(model.BaremeICR->Count(), 156);
        // Every grade finds its base salary on the current grid.
        for (int i = 0; i < model.Grades->Count(); ++i) {
            const TGradeinfo* g = model.Grades->GetItem(i);
            SCOPED_TRACE(g->code_grade);
            // Every visible grade must find a positive base on section 0 of its own category for
            // periods 7 to 11. These are the grids TBareme derives from index rows rather than
            // reading stored amounts.
            for (int p : {7, 8, 9, 10, 11})
                EXPECT_GT(model.Bareme->GetTraitementBase(p, g->categorie, 0), 0.0);
        }

        EXPECT_EQ(model.Folios->Count(), IntOf(QStringLiteral("select count(*) from FOLIO")));
        EXPECT_EQ(model.Structures->Count(), IntOf(QStringLiteral("select count(*) from structures")));
        EXPECT_EQ(model.Chapitres->Count(), IntOf(QStringLiteral("select count(*) from chapitres")));
        // The chapter list is ordered by code_chap, so its first item matches the first code of
        // the ordered query.
        EXPECT_EQ(model.Chapitres->GetItem(0)->code_chap,
                  TextOf(QStringLiteral("select code_chap from chapitres order by code_chap")));
    }
    EXPECT_EQ(PayeInf, nullptr) << "freeing the model resets the global";
    // Loading must not raise any prompt; mPrompts records each message the code under test would
    // show.
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

// Replaces the grade table with four rows to check three things: how null and padded columns are
// read, which rows are hidden, and how grades are labelled in pick lists.
TEST_F(PayeTypeTest, GradeListReadsVisibleGradesWithPresets)
{
    Exec(QStringLiteral("delete from bv_grades"));
    // Grade 9001 has null columns and a padded French label. It loads with corps 1, category 0 and
    // the label trimmed to "Agent".
    Exec(QStringLiteral("insert into bv_grades values(9001, null, '  Agent ', null, 2, null, 3, 1, 40, 1)"));
    Exec(QStringLiteral("insert into bv_grades values(9002, 4, 'Agent', 'عون', 2, 6, 9, 2, 30, 1)"));
    // visible=0 in the last column keeps 9003 out of the list and out of FindByCode.
    Exec(QStringLiteral("insert into bv_grades values(9003, 4, 'Caché', 'مخفي', 2, 6, 9, 2, 30, 0)"));
    Exec(QStringLiteral("insert into bv_grades values(9004, 4, '', 'عربي فقط', 2, 6, 9, 2, 30, 1)"));
    TListGrades grades(mDb);

    ASSERT_EQ(grades.Count(), 3);
    const TGradeinfo* g = grades.FindByCode(9001);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->corps, 1) << "no corps stored reads as corps 1";
    EXPECT_EQ(g->categorie, 0);
    EXPECT_EQ(g->categorie_2007, 3);
    EXPECT_EQ(g->libelle_fr, QStringLiteral("Agent"));
    EXPECT_EQ(grades.FindByCode(9003), nullptr) << "hidden grade";
    EXPECT_EQ(grades.FindByCode(12345), nullptr);
    // GetItem returns nullptr for any index outside 0..Count()-1.
    EXPECT_EQ(grades.GetItem(-1), nullptr);
    EXPECT_EQ(grades.GetItem(grades.Count()), nullptr);
    EXPECT_EQ(grades.GetItem(1)->code_grade, 9002);

    // FillStrings replaces the list's contents, so the stale entry must disappear. Each grade
    // gives "code- French/Arabic"; when one label is empty, the slash and that side are dropped.
    QStringList lines{QStringLiteral("stale")};
    grades.FillStrings(lines);
    EXPECT_EQ(lines, QStringList({QStringLiteral("9001- Agent"), QStringLiteral("9002- Agent/عون"),
                                  QStringLiteral("9004- عربي فقط")}));
}

// Missing FOLIO and chapitres tables load as empty lists without a prompt. Structures still loads
// from the template, and its first code is 1.
TEST_F(PayeTypeTest, MissingReferenceTablesGiveEmptyListsSilently)
{
    Exec(QStringLiteral("drop table FOLIO"));
    Exec(QStringLiteral("drop table chapitres"));
    TPayeInf model(mDb);
    EXPECT_EQ(model.Folios->Count(), 0);
    EXPECT_EQ(model.Chapitres->Count(), 0);
    EXPECT_GT(model.Structures->Count(), 0);
    EXPECT_EQ(model.Structures->GetItem(0)->code_structure, 1);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

// Building either set writes item 414 into bv_rubriques, but only the kind-0 set lists it. An
// existing row is neither duplicated nor overwritten.
TEST_F(DefinitionsTest, Item414IsSeededOnceIntoTheFirstSet)
{
    TListGrades grades(mDb);
    // Building the kind-1 set already inserts the row into bv_rubriques, the other set's table.
    TRubriqueDefs set1(mDb, 1, grades);
    EXPECT_EQ(set1.Count(), 0) << "the bonus set does not get the item";
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rubriques1")), 0);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rubriques where code_rub=414")), 1);

    // Changing the stored amount before building the kind-0 set shows whether seeding rewrites a
    // row that already exists.
    Exec(QStringLiteral("update bv_rubriques set valeur=12.5 where code_rub=414"));
    TRubriqueDefs set0(mDb, 0, grades);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rubriques where code_rub=414")), 1);
    const TRubrique_Def* d = set0.FindByCode(414);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->libelle_fr, QStringLiteral("Bonification (Fils de Chahid)"));
    EXPECT_EQ(d->abrev_fr, QStringLiteral("BONI"));
    EXPECT_EQ(d->status, 2);
    EXPECT_EQ(d->bareme, 1);
    EXPECT_EQ(d->mode_calcul, 255);
    EXPECT_EQ(d->soumis_ss, 1);
    EXPECT_EQ(d->attribution, 0);
    EXPECT_EQ(d->valeur_type, 2);
    EXPECT_EQ(d->valeur, 12.5) << "an existing item 414 is kept as it is";
}

// Sets and their category lists come out sorted whatever the insertion order. On load, amount rows
// are dropped when they pay nothing, have a zero category amount, or name a grade that is hidden
// or unknown.
TEST_F(DefinitionsTest, DefinitionsLoadWithTheirGradeAndCategoryAmounts)
{
    AddDefinition(QStringLiteral("bv_rubriques"), 502, QStringLiteral("Prime B"));
    AddDefinition(QStringLiteral("bv_rubriques"), 501, QStringLiteral("Prime A"));
    Exec(QStringLiteral("update bv_grades set visible=0 where code_grade=1102"));
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 1101, 10.5, 20.25)"));
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 1102, 30, 40)"));  // hidden grade
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 1201, 0, 0)"));    // nothing to pay
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 77777, 5, 5)"));   // unknown grade
    // One non-zero amount is enough: 1301 with 0 and 7 is kept, while 1201 with 0 and 0 is
    // dropped.
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 1301, 0, 7)"));
    // The category-0 row is not loaded, leaving two rows. They are ordered 11 then 12, although 12
    // was inserted first.
    Exec(QStringLiteral("insert into bv_rub_Categories values(501, 0, 99)"));
    Exec(QStringLiteral("insert into bv_rub_Categories values(501, 12, 150)"));
    Exec(QStringLiteral("insert into bv_rub_Categories values(501, 11, 125)"));

    TListGrades grades(mDb);
    TRubriqueDefs set0(mDb, 0, grades);
    // Item 414, seeded by the constructor, comes first. Then 501 comes before 502, although 502
    // was inserted first.
    EXPECT_EQ(set0.GetItem(0)->code_rub, 414);
    EXPECT_EQ(set0.GetItem(1)->code_rub, 501);
    EXPECT_EQ(set0.GetItem(2)->code_rub, 502);
    EXPECT_EQ(set0.GetItem(3), nullptr);

    const TRubrique_Def* d = set0.FindByCode(501);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->libelle_fr, QStringLiteral("Prime A"));
    EXPECT_EQ(d->valeur, 100.0);
    ASSERT_EQ(d->GradeBenef->Count(), 2);
    // PGrade points at the very grade object held by the TListGrades passed to the set's
    // constructor.
    EXPECT_EQ(d->GradeBenef->GetItem(0)->PGrade, grades.FindByCode(1101));
    EXPECT_EQ(d->GradeBenef->GetItem(0)->valeur2007, 10.5);
    EXPECT_EQ(d->GradeBenef->GetItem(0)->valeur2008, 20.25);
    EXPECT_EQ(d->GradeBenef->FindByGrade(1301)->valeur2008, 7.0);
    EXPECT_EQ(d->GradeBenef->FindByGrade(1102), nullptr);
    EXPECT_EQ(d->GradeBenef->FindByGrade(1201), nullptr);
    ASSERT_EQ(d->CategorieBenef->Count(), 2);
    EXPECT_EQ(d->CategorieBenef->GetItem(0)->Categorie, 11);
    EXPECT_EQ(d->CategorieBenef->FindByCategorie(12)->valeur, 150.0);
    EXPECT_EQ(d->CategorieBenef->FindByCategorie(0), nullptr);

    // Remove ignores an item that belongs to no list, and ignores nullptr, so the count stays 2.
    // Removing a held item drops it and moves the next one to index 0.
    TGradeBenefItem foreign;
    d->GradeBenef->Remove(&foreign);
    d->GradeBenef->Remove(nullptr);
    EXPECT_EQ(d->GradeBenef->Count(), 2);
    d->GradeBenef->Remove(d->GradeBenef->GetItem(0));
    EXPECT_EQ(d->GradeBenef->Count(), 1);
    EXPECT_EQ(d->GradeBenef->GetItem(0)->PGrade->code_grade, 1301);
}

// A kind-1 save writes the item to bv_rubriques1 only, and rewrites its grade and category rows
// from the edited lists.
TEST_F(DefinitionsTest, SavingAnItemWritesItsRowAndAmounts)
{
    AddDefinition(QStringLiteral("bv_rubriques1"), 601, QStringLiteral("Prime"));
    Exec(QStringLiteral("insert into bv_rub_grades values(601, 1101, 10, 20)"));
    Exec(QStringLiteral("insert into bv_rub_Categories values(601, 11, 125)"));
    TListGrades grades(mDb);
    TRubriqueDefs set1(mDb, 1, grades);
    TRubrique_Def* d = set1.FindByCode(601);
    ASSERT_NE(d, nullptr);

    d->libelle_fr = QStringLiteral("Prime de l'indemnité");
    d->libelle_ar = QStringLiteral("منحة");
    d->abrev_fr = QStringLiteral("P'I");
    d->status = 2;
    d->mode_calcul = 255;
    // 2.5 / 3 is 0.8333..., but the stored row shows 0.83, so the amount is kept to two decimals.
    d->valeur = 2.5 / 3;
    d->GradeBenef->FindByGrade(1101)->valeur2007 = 0;
    // A grade row whose two amounts are both zero is deleted on save instead of being stored as
    // zeros.
    d->GradeBenef->FindByGrade(1101)->valeur2008 = 0;  // both zero: the row goes
    auto added = std::make_unique<TGradeBenefItem>();
    added->PGrade = grades.FindByCode(1201);
    // valeur2007 keeps its default and reads back as 0 in the stored row 601|1201|0|1234.5.
    added->valeur2008 = 1234.5;
    d->GradeBenef->Add(std::move(added));
    // A category amount of 0 likewise deletes its row. The new 99.999 is stored as 100, rounded to
    // two decimals.
    d->CategorieBenef->FindByCategorie(11)->valeur = 0;
    auto cat = std::make_unique<TCategorieBenefItem>();
    cat->Categorie = 13;
    cat->valeur = 99.999;
    d->CategorieBenef->Add(std::move(cat));

    ASSERT_TRUE(set1.UpdateRubrique(d));
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
    // The labels with apostrophes come back unchanged, so the save quotes its text values.
    EXPECT_EQ(Rows(QStringLiteral("bv_rubriques1"), QStringLiteral("code_rub")),
              QStringList({QStringLiteral("601|Prime de l'indemnité|منحة|P'I||2|0|255|1|1|2|0.83")}));
    // The kind-0 table gains no row for 601.
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rubriques where code_rub=601")), 0);
    EXPECT_EQ(Rows(QStringLiteral("bv_rub_grades"), QStringLiteral("code_rub, code_grade")),
              QStringList({QStringLiteral("601|1201|0|1234.5")}));
    EXPECT_EQ(Rows(QStringLiteral("bv_rub_Categories"), QStringLiteral("code_rub, Categorie")),
              QStringList({QStringLiteral("601|13|100")}));
}

// Amounts of a grade hidden at load time never reach the model. A save must leave those rows, and
// rows of other items, in place.
TEST_F(DefinitionsTest, SavingAnItemKeepsTheAmountsOfHiddenGrades)
{
    AddDefinition(QStringLiteral("bv_rubriques"), 501, QStringLiteral("Prime"));
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 1101, 10, 20)"));
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 1102, 30, 40)"));
    Exec(QStringLiteral("insert into bv_rub_grades values(502, 1101, 1, 1)"));  // another item

    // Hide grade 1102, change the item, save.
    Exec(QStringLiteral("update bv_grades set visible=0 where code_grade=1102"));
    {
        // This model is destroyed before the second one is built, since each TPayeInf sets the
        // global PayeInf to itself.
        TPayeInf model(mDb);
        TRubrique_Def* d = model.Rubriques[0]->FindByCode(501);
        ASSERT_NE(d, nullptr);
        // Only 1101 is loaded, so 1102's row is out of reach of the edit.
        ASSERT_EQ(d->GradeBenef->Count(), 1);
        d->GradeBenef->GetItem(0)->valeur2008 = 25;
        ASSERT_TRUE(model.Rubriques[0]->UpdateRubrique(d));
    }
    // Show it again: its amounts are still there.
    Exec(QStringLiteral("update bv_grades set visible=1 where code_grade=1102"));
    TPayeInf model(mDb);
    const TRubrique_Def* d = model.Rubriques[0]->FindByCode(501);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GradeBenef->Count(), 2);
    EXPECT_EQ(d->GradeBenef->FindByGrade(1101)->valeur2008, 25.0);
    EXPECT_EQ(d->GradeBenef->FindByGrade(1102)->valeur2007, 30.0);
    EXPECT_EQ(d->GradeBenef->FindByGrade(1102)->valeur2008, 40.0);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_rub=502")), 1);
}

// Both sets hold their own TRubrique_Def for 407, but both read the same amount rows. The save
// compares the edited lists with copies taken before editing, writes only the differences, then
// reloads the other set's copy.
TEST_F(DefinitionsTest, SavingAnItemWritesOnlyTheAmountsEditedAndRefreshesTheOtherSet)
{
    // Item 407 is in both sets, which share its per-grade and per-category rows.
    AddDefinition(QStringLiteral("bv_rubriques"), 407, QStringLiteral("Prime"));
    AddDefinition(QStringLiteral("bv_rubriques1"), 407, QStringLiteral("Prime"));
    for (const char* row : {"407, 1101, 40, 40", "407, 1102, 40, 40", "407, 1201, 35, 35", "407, 1301, 30, 30"})
        Exec(QStringLiteral("insert into bv_rub_grades values(%1)").arg(QLatin1String(row)));
    Exec(QStringLiteral("insert into bv_rub_Categories values(407, 11, 125)"));
    Exec(QStringLiteral("insert into bv_rub_Categories values(407, 12, 150)"));
    TPayeInf model(mDb);
    TRubrique_Def* prime = model.Rubriques[1]->FindByCode(407);
    TRubrique_Def* mensuel = model.Rubriques[0]->FindByCode(407);
    ASSERT_TRUE(prime && mensuel);
    // Changed behind the model's back since it was loaded: a save that does not edit them
    // must leave these rows alone.
    Exec(QStringLiteral("update bv_rub_grades set valeur2008=33 where code_rub=407 and code_grade=1201"));
    Exec(QStringLiteral("update bv_rub_Categories set valeur=160 where code_rub=407 and Categorie=12"));

    // The bonus side lowers grade 1101 to 30, drops 1102 (both amounts 0), removes 1301,
    // adds 1401, lowers category 11 and adds category 13.
    const std::unique_ptr<TGradeBenef> gradesAvant = prime->GradeBenef->Copie();
    // Both copies are taken before any edit. The label-only save below shows that lists equal to
    // their copies write no amount.
    const std::unique_ptr<TCategorieBenef> categoriesAvant = prime->CategorieBenef->Copie();
    prime->GradeBenef->FindByGrade(1101)->valeur2008 = 30;
    prime->GradeBenef->FindByGrade(1102)->valeur2007 = 0;
    prime->GradeBenef->FindByGrade(1102)->valeur2008 = 0;
    // Removing 1301 must delete its row even though none of its amounts was edited.
    prime->GradeBenef->Remove(prime->GradeBenef->FindByGrade(1301));
    auto ajout = std::make_unique<TGradeBenefItem>();
    ajout->PGrade = model.Grades->FindByCode(1401);
    ASSERT_TRUE(ajout->PGrade);
    ajout->valeur2008 = 20;
    prime->GradeBenef->Add(std::move(ajout));
    prime->CategorieBenef->FindByCategorie(11)->valeur = 100;
    auto categorie = std::make_unique<TCategorieBenefItem>();
    categorie->Categorie = 13;
    categorie->valeur = 90;
    prime->CategorieBenef->Add(std::move(categorie));
    // Expected grade rows: 1101 keeps valeur2007 40 and takes 30; 1102 and 1301 are gone; 1201
    // keeps the outside value 33 because the bonus side left it untouched; 1401 is inserted as 0
    // and 20.
    ASSERT_TRUE(model.UpdateRubrique(1, prime, gradesAvant.get(), categoriesAvant.get()));

    EXPECT_EQ(Rows(QStringLiteral("bv_rub_grades"), QStringLiteral("code_rub, code_grade")).join(u' ').toStdString(),
              "407|1101|40|30 407|1201|35|33 407|1401|0|20");
    // Category 12 keeps the outside value 160, 11 becomes 100, and 13 is inserted at 90.
    EXPECT_EQ(Rows(QStringLiteral("bv_rub_Categories"), QStringLiteral("code_rub, Categorie")).join(u' ').toStdString(),
              "407|11|100 407|12|160 407|13|90");
    // The monthly set's copy now holds what is stored.
    EXPECT_EQ(mensuel->GradeBenef->Count(), 3);
    // The monthly copy was reloaded from the tables, so 1201 shows 33, a value the bonus side
    // never wrote.
    EXPECT_EQ(mensuel->GradeBenef->FindByGrade(1101)->valeur2008, 30.0);
    EXPECT_EQ(mensuel->GradeBenef->FindByGrade(1201)->valeur2008, 33.0);
    EXPECT_EQ(mensuel->GradeBenef->FindByGrade(1102), nullptr);
    EXPECT_EQ(mensuel->CategorieBenef->FindByCategorie(13)->valeur, 90.0);

    // A label-only save from the monthly side writes no amount back.
    mensuel->libelle_fr = QStringLiteral("Prime mensuelle");
    const std::unique_ptr<TGradeBenef> inchanges = mensuel->GradeBenef->Copie();
    const std::unique_ptr<TCategorieBenef> categoriesInchangees = mensuel->CategorieBenef->Copie();
    // This outside change to 1101 must survive the save because the monthly side edited only its
    // label. The bonus set, refreshed afterwards, reads 31.
    Exec(QStringLiteral("update bv_rub_grades set valeur2008=31 where code_rub=407 and code_grade=1101"));
    ASSERT_TRUE(model.UpdateRubrique(0, mensuel, inchanges.get(), categoriesInchangees.get()));
    EXPECT_EQ(TextOf(QStringLiteral("select libelle_fr from bv_rubriques where code_rub=407")),
              QStringLiteral("Prime mensuelle"));
    EXPECT_EQ(IntOf(QStringLiteral("select valeur2008 from bv_rub_grades where code_rub=407 and code_grade=1101")),
              31);
    EXPECT_EQ(prime->GradeBenef->FindByGrade(1101)->valeur2008, 31.0);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

// A failure in the last write must undo the earlier writes. All three tables must stay identical,
// no transaction may remain open, and one prompt must name the item code and the database error.
TEST_F(DefinitionsTest, AFailedSaveLeavesTheDatabaseAsItWas)
{
    AddDefinition(QStringLiteral("bv_rubriques"), 501, QStringLiteral("Prime"));
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 1101, 10, 20)"));
    Exec(QStringLiteral("insert into bv_rub_Categories values(501, 11, 125)"));
    TListGrades grades(mDb);
    TRubriqueDefs set0(mDb, 0, grades);
    TRubrique_Def* d = set0.FindByCode(501);
    ASSERT_NE(d, nullptr);

    const QStringList before = Rows(QStringLiteral("bv_rubriques"), QStringLiteral("code_rub")) +
                               Rows(QStringLiteral("bv_rub_grades"), QStringLiteral("code_rub, code_grade")) +
                               Rows(QStringLiteral("bv_rub_Categories"), QStringLiteral("code_rub, Categorie"));

    // The last step of the save (the category amounts) fails.
    Exec(QStringLiteral("create trigger refus before insert on bv_rub_Categories "
                        "begin select raise(abort, 'catégorie refusée'); end"));
    // The edits touch all three tables, so a partial commit would change at least one snapshot.
    d->libelle_fr = QStringLiteral("Modifiée");
    d->GradeBenef->GetItem(0)->valeur2008 = 99;
    d->CategorieBenef->GetItem(0)->valeur = 150;

    EXPECT_FALSE(set0.UpdateRubrique(d));
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QStringLiteral("501")));
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QStringLiteral("catégorie refusée")));
    EXPECT_EQ(Rows(QStringLiteral("bv_rubriques"), QStringLiteral("code_rub")) +
                  Rows(QStringLiteral("bv_rub_grades"), QStringLiteral("code_rub, code_grade")) +
                  Rows(QStringLiteral("bv_rub_Categories"), QStringLiteral("code_rub, Categorie")),
              before);
    // InTransaction being false shows the failed save ended its transaction instead of leaving it
    // open.
    EXPECT_FALSE(mDb.Db().InTransaction());
}

// ReloadGradesAndRubriques rereads grades and definitions in place. The hidden grade disappears
// and the new amount row appears, with its PGrade pointing into the reloaded grade list. PayeInf
// still points at the same model.
TEST_F(DefinitionsTest, ReloadingGradesAndDefinitionsPicksUpConfigurationChanges)
{
    AddDefinition(QStringLiteral("bv_rubriques"), 501, QStringLiteral("Prime"));
    TPayeInf model(mDb);
    const int grades = model.Grades->Count();
    Exec(QStringLiteral("update bv_grades set visible=0 where code_grade=1101"));
    Exec(QStringLiteral("insert into bv_rub_grades values(501, 1102, 5, 6)"));
    model.ReloadGradesAndRubriques();
    EXPECT_EQ(model.Grades->Count(), grades - 1);
    EXPECT_EQ(model.Rubriques[0]->FindByCode(501)->GradeBenef->FindByGrade(1102)->PGrade,
              model.Grades->FindByCode(1102));
    EXPECT_EQ(PayeInf, &model);
}

} // namespace
