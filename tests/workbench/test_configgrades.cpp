// The grade configuration over a copy of the template database: a new grade's defaults,
// the corps and status choices, pay items given to a grade, typed amounts, each posted row
// written to the database at once, and the window's boxes.
#include "../core/test_udb_fixture.h"

#include "core/UPayeType.h"
#include "platform/db/KeyedTableModel.h"
#include "workbench/UFConfigGrades.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

class ConfigGradesTest : public TemplateDbTest {
protected:
    // The base fixture's SetUp runs first because the TPayeInf model is built over its mDb.
    void SetUp() override
    {
        TemplateDbTest::SetUp();
        mModel = std::make_unique<TPayeInf>(mDb);
    }
    void TearDown() override
    {
        // The model is released before the base fixture tears down, so it never outlives the
        // database it was built on.
        mModel.reset();
        TemplateDbTest::TearDown();
    }
    /// An office that has not entered any grade yet.
    void RemoveAllGrades()
    {
        // Both tables are emptied, the pay items of the grades before the grades, so no
        // bv_rub_grades row is left naming a grade that is gone.
        Exec(QStringLiteral("delete from bv_rub_grades"));
        Exec(QStringLiteral("delete from bv_grades"));
    }
    /// A value as another connection sees it: only what was committed.
    QString Committed(const QString& sql) const
    {
        // A second Database on the same file sees only what mDb has committed, which is how the
        // tests tell a posted row from one still pending; a failed open and an empty result each
        // return their own marker string, so neither can be mistaken for a stored value.
        Database other;
        if (!other.Open(mDb.Db().FileName(), nullptr, true))
            return QStringLiteral("<ne s'ouvre pas>");
        auto q = other.OpenQuery(sql);
        return q && !q->Eof() ? q->Value(0).toString() : QStringLiteral("<aucune>");
    }
    QString Amounts(int rub, int grade) const
    {
        // Joins both stored amounts of one pay item of one grade, so 150.5 and 150.5 read back as
        // "150.5/150.5".
        return TextOf(QStringLiteral("select valeur2007 || '/' || valeur2008 from bv_rub_grades "
                                     "where code_rub=%1 and code_grade=%2").arg(rub).arg(grade));
    }
    int ItemRow(TConfigGrades& s, int rub) const
    {
        // A linear scan of the pay item rows of the current grade for the CODE_RUB value; it
        // returns -1 when the grade has no such item.
        for (int r = 0; r < s.Rubriques.RecordCount(); ++r)
            if (s.Rubriques.ValueAt(r, s.Rubriques.FieldIndex(QStringLiteral("CODE_RUB"))).toInt() == rub)
                return r;
        return -1;
    }
    // The texts of every box the test prompter was asked to show, in the order they were shown.
    QStringList Messages() const { return mPrompts.prompter.Texts(); }

    // Rebuilt in SetUp, and again by a test after it changes bv_rubriques, so that the model is
    // made over the changed table.
    std::unique_ptr<TPayeInf> mModel;
};

TEST_F(ConfigGradesTest, NewGradeStartsActiveAndNeedsACode)
{
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    // AppendGrade puts Grades in Insert state with the defaults checked below; the row is not
    // written yet.
    ASSERT_TRUE(s.AppendGrade());
    // CODE_GRADE and both labels start empty, max_note_prime starts at 0, and the other numeric
    // columns start at 1.
    const std::pair<const char*, const char*> defaults[] = {
        {"corps", "1"},          {"libelle_fr", ""}, {"libelle_ar", ""},     {"num_folio", "1"}, {"categorie", "1"},
        {"categorie_2007", "1"}, {"section_2007", "1"}, {"max_note_prime", "0"}, {"visible", "1"}, {"CODE_GRADE", ""}};
    for (const auto& [column, value] : defaults)
        EXPECT_EQ(s.GradeText(QLatin1String(column)), QLatin1String(value)) << column;
    // Item 0 of each choice stands for corps 1 ("Corps communs") and for visible 1 ("Activé").
    EXPECT_EQ(s.CorpsItem(), 0);
    EXPECT_EQ(s.StatusItem(), 0);

    // No code: the grade is not saved, and no pay item can be given to it.
    EXPECT_FALSE(s.AddRubriques({QStringLiteral("407")}));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Le code du grade est obligatoire.")});
    EXPECT_EQ(s.Grades.GetState(), KeyedTable::State::Insert);

    // Code 0 is saved, but takes no pay item either.
    ASSERT_TRUE(s.SetGradeText(QStringLiteral("CODE_GRADE"), QStringLiteral("0")));
    EXPECT_TRUE(s.AddRubriques({QStringLiteral("407")}));
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades where code_grade=0")), 1);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_grade=0")), 0);
    // A non-integer for an integer column is refused at once by SetGradeText.
    EXPECT_FALSE(s.SetGradeText(QStringLiteral("categorie"), QStringLiteral("douze")));
}

TEST_F(ConfigGradesTest, CorpsAndStatusChoicesShowTheStoredValues)
{
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    // Inactive grades are shown too, so 1101 stays findable whatever is written into its visible
    // column.
    s.SetShowDisabled(true);
    struct Case {
        const char* corps;
        int corpsItem;
        const char* visible;
        std::optional<int> statusItem;
    };
    // Corps 1, null and text show "Corps communs", while 20 and 5 show "Education nationale".
    // Visible 1 gives status item 0, visible 2 gives no item, and 0, null and text give item 1.
    const Case cases[] = {{"1", 0, "1", 0},     {"20", 1, "0", 1},   {"5", 1, "2", std::nullopt},
                          {"null", 0, "null", 1}, {"'x'", 0, "'x'", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corps);
        // The row is rewritten behind the table's back, so Refresh and FindKey are needed before
        // the choices reflect it.
        Exec(QStringLiteral("update bv_grades set corps=%1, visible=%2 where code_grade=1101")
                 .arg(QLatin1String(c.corps), QLatin1String(c.visible)));
        s.Grades.Refresh();
        ASSERT_TRUE(s.Grades.FindKey({1101}));
        // The test compares the label that the index selects, not the index itself.
        EXPECT_EQ(TConfigGrades::CorpsItems.value(s.CorpsItem()),
                  c.corpsItem == 0 ? QStringLiteral("Corps communs") : QStringLiteral("Education nationale"));
        EXPECT_EQ(s.StatusItem(), c.statusItem);
    }
    // The choices store their codes.
    s.SetCorpsItem(1);
    s.SetStatusItem(0);
    ASSERT_TRUE(s.PostGrade());
    EXPECT_EQ(IntOf(QStringLiteral("select corps from bv_grades where code_grade=1101")), 20);
    EXPECT_EQ(IntOf(QStringLiteral("select visible from bv_grades where code_grade=1101")), 1);
    s.SetCorpsItem(0);
    ASSERT_TRUE(s.PostGrade());
    EXPECT_EQ(IntOf(QStringLiteral("select corps from bv_grades where code_grade=1101")), 1);

    // Each label is trimmed. When both are present they are joined as "fr/ar"; one alone stands by
    // itself; two blank labels give an empty string.
    const std::tuple<const char*, const char*, const char*> labels[] = {
        {"  Professeur ", " أستاذ ", "Professeur/أستاذ"}, {"Professeur", "", "Professeur"}, {"", "أستاذ", "أستاذ"}, {"", " ", ""}};
    for (const auto& [fr, ar, lib] : labels)
        EXPECT_EQ(TConfigGrades::GradeLib(QString::fromUtf8(fr), QString::fromUtf8(ar)), QString::fromUtf8(lib));
}

TEST_F(ConfigGradesTest, ChooserListsTheItemsPaidByGrade)
{
    // Each line reads "code-label /status", and these four pay items are the ones the template's
    // definitions list for grades.
    const QStringList lines = TConfigGrades::ChooserLines(TConfigGrades::Definitions());
    EXPECT_EQ(lines, (QStringList{"407-Prime de rendement /Désactivé", "408-Prime de rendement (2) /Désactivé",
                                  "409-Prime de rendement (3) /Désactivé", "511-Indemnité de documentation /Activé(2008)"}));
    // A null list of definitions gives an empty list of lines.
    EXPECT_TRUE(TConfigGrades::ChooserLines(nullptr).isEmpty());

    TFChooseRubriques chooser(lines);
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Rubriques"));
    // Rows 3 and 0 are selected out of order. Chosen still returns the codes in list order, 407
    // before 511, and keeps only the part before "-".
    chooser.ListBox1->item(3)->setSelected(true);
    chooser.ListBox1->item(0)->setSelected(true);
    EXPECT_TRUE(chooser.Chosen().isEmpty());  // not accepted yet
    // A picture is saved only when a screenshot folder is given in the environment; otherwise the
    // chooser is never shown.
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
        chooser.show();
        EXPECT_TRUE(chooser.grab().save(QDir(folder).filePath(QStringLiteral("choose_rubriques.png"))));
    }
    chooser.BtnAccept->click();
    EXPECT_EQ(chooser.Chosen(), (QStringList{"407", "511"}));

    TFChooseRubriques cancelled(lines);
    cancelled.ListBox1->item(1)->setSelected(true);
    // Cancelling drops the selection, so Chosen stays empty.
    cancelled.BtnAnnuler->click();
    EXPECT_TRUE(cancelled.Chosen().isEmpty());
}

TEST_F(ConfigGradesTest, AddedItemsStartAtTheItemsValueAndKeepExistingAmounts)
{
    // The item's value is changed before the model is rebuilt, so 408 added below takes 150.5 for
    // both years.
    Exec(QStringLiteral("update bv_rubriques set valeur=150.5 where code_rub=408"));
    mModel = std::make_unique<TPayeInf>(mDb);
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(s.Grades.FindKey({1101}));
    ASSERT_EQ(s.Rubriques.RecordCount(), 2);  // 407 and 511
    // 511's 2007 amount is set first, so the test can show that adding an item a grade already has
    // leaves its amounts alone.
    ASSERT_TRUE(s.SetRubriqueAmount(ItemRow(s, 511), QStringLiteral("VALEUR2007"), QStringLiteral("1800")));

    // 511 is there already, 999 is no item, "abc" no code: only 408 is added.
    EXPECT_TRUE(s.AddRubriques({QStringLiteral("511"), QStringLiteral("408"), QStringLiteral("999"), QStringLiteral("abc")}));
    EXPECT_EQ(Amounts(408, 1101), QStringLiteral("150.5/150.5"));
    // 511 keeps the 1800 typed above and the template's 2000; 407 keeps its template value of 40.
    EXPECT_EQ(Amounts(511, 1101), QStringLiteral("1800.0/2000.0"));
    EXPECT_EQ(Amounts(407, 1101), QStringLiteral("40.0/40.0"));
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_grade=1101")), 3);
    ASSERT_EQ(s.Rubriques.RecordCount(), 3);
    const int row408 = ItemRow(s, 408);
    EXPECT_EQ(s.Rubriques.ValueAt(row408, s.Rubriques.FieldIndex(QStringLiteral("lib"))).toString(),
              QStringLiteral("Prime de rendement (2)"));
    EXPECT_EQ(s.Rubriques.ValueAt(row408, s.Rubriques.FieldIndex(QStringLiteral("status"))).toString(),
              QStringLiteral("Désactivé"));
    EXPECT_TRUE(Messages().isEmpty());

    // Typed amounts: "." decimal, 0 to 21 767 823.35; a refused one keeps the stored amount.
    for (const char* refused : {"abc", "1500,5", "-5", "21767823.36", ""}) {
        SCOPED_TRACE(refused);
        // The prompter is cleared for each text, so the size check counts only the message for
        // that text.
        mPrompts.prompter.entries.clear();
        EXPECT_FALSE(s.SetRubriqueAmount(row408, QStringLiteral("VALEUR2008"), QLatin1String(refused)));
        EXPECT_EQ(Messages().size(), 1);
    }
    EXPECT_EQ(Amounts(408, 1101), QStringLiteral("150.5/150.5"));
    // The upper bound itself is accepted, and only the 2008 amount changes.
    EXPECT_TRUE(s.SetRubriqueAmount(row408, QStringLiteral("VALEUR2008"), QStringLiteral("21767823.35")));
    EXPECT_EQ(Amounts(408, 1101), QStringLiteral("150.5/21767823.35"));

    // DeleteRubrique works on the current pay item row, so the cursor is moved to 408 first; the
    // queued Ok answers the question it asks.
    s.Rubriques.MoveTo(row408);
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    EXPECT_TRUE(s.DeleteRubrique());
    EXPECT_EQ(Amounts(408, 1101), QStringLiteral("<none>"));
    EXPECT_EQ(s.Rubriques.RecordCount(), 2);
}

TEST_F(ConfigGradesTest, EachPostedRowReachesTheDatabaseAtOnce)
{
    // What another connection sees after each step: a power cut during a long session loses
    // at most the row being typed.
    const QString amount = QStringLiteral("select valeur2008 from bv_rub_grades where code_rub=511 and code_grade=1101");
    const QString label = QStringLiteral("select libelle_fr from bv_grades where code_grade=1101");
    const QString items1701 = QStringLiteral("select count(*) from bv_rub_grades where code_grade=1701");
    const QString grade1701 = QStringLiteral("select count(*) from bv_grades where code_grade=1701");
    {
        TConfigGrades s(mDb);
        ASSERT_TRUE(s.Open());
        // The session opens on grade 1101, which is the grade the first two steps change.
        ASSERT_EQ(s.Grades.CurrentKey(), QVariantList{1101});
        struct Step {
            const char* what;
            std::function<bool()> run;
            QString query;
            const char* committed;
        };
        // After each step, the committed value must already show the change: a typed amount, a
        // posted label, a new grade 1701, its two added items, and one of them removed.
        const Step steps[] = {
            {"montant", [&] { return s.SetRubriqueAmount(ItemRow(s, 511), QStringLiteral("VALEUR2008"), QStringLiteral("2750")); },
             amount, "2750"},
            {"libellé validé",
             [&] { return s.SetGradeText(QStringLiteral("libelle_fr"), QStringLiteral("Maître")) && s.PostGrade(); },
             label, "Maître"},
            {"nouveau grade",
             [&] { return s.AppendGrade() && s.SetGradeText(QStringLiteral("CODE_GRADE"), QStringLiteral("1701")) && s.PostGrade(); },
             grade1701, "1"},
            {"rubriques ajoutées", [&] { return s.AddRubriques({QStringLiteral("407"), QStringLiteral("511")}); }, items1701, "2"},
            {"rubrique retirée",
             [&] {
                 // The first item of 1701 is removed, whichever it is; the test checks the count,
                 // not the code.
                 s.Rubriques.First();
                 mPrompts.prompter.Answer(MsgAnswer::Ok);
                 return s.DeleteRubrique();
             },
             items1701, "1"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            ASSERT_TRUE(step.run());
            EXPECT_EQ(Committed(step.query).toStdString(), step.committed);
        }
        // Adding items is one step: one refused, none is added.
        Exec(QStringLiteral("create trigger refus before insert on bv_rub_grades when new.code_rub=409 "
                            "begin select raise(abort, 'refusé'); end"));
        EXPECT_FALSE(s.AddRubriques({QStringLiteral("408"), QStringLiteral("409")}));
        EXPECT_EQ(Committed(items1701), QStringLiteral("1"));
        Exec(QStringLiteral("drop trigger refus"));

        // The grade deleted with its items.
        mPrompts.prompter.Answer(MsgAnswer::Ok);
        // 1701 is still the current grade, and deleting it also removes its remaining item; the
        // second connection sees neither.
        ASSERT_TRUE(s.DeleteGrade());
        EXPECT_EQ(Committed(grade1701), QStringLiteral("0"));
        EXPECT_EQ(Committed(items1701), QStringLiteral("0"));

        // A label typed but never posted is all that a session left unfinished loses.
        ASSERT_TRUE(s.Grades.FindKey({1101}));
        ASSERT_TRUE(s.SetGradeText(QStringLiteral("libelle_fr"), QStringLiteral("Perdu")));
    }
    // The posted label and amount survive the end of the session; "Perdu" never reached the
    // database.
    EXPECT_EQ(Committed(label), QStringLiteral("Maître"));
    EXPECT_EQ(Committed(amount), QStringLiteral("2750"));

    // A grade that cannot be saved keeps the window open; what was posted stays.
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    mPrompts.prompter.entries.clear();
    ASSERT_TRUE(s.AppendGrade());
    // 1102 exists in the template, so Finish refuses the new grade with the duplicate-code message
    // and the session goes on.
    ASSERT_TRUE(s.SetGradeText(QStringLiteral("CODE_GRADE"), QStringLiteral("1102")));
    EXPECT_FALSE(s.Finish());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0], QStringLiteral("Le code 1102 existe déjà : donnez au nouveau grade un autre code."));
    // Once the unsaved grade is dropped, Finish succeeds, and the label posted earlier is still
    // committed.
    s.CancelGrade();
    EXPECT_TRUE(s.Finish());
    EXPECT_EQ(Committed(label), QStringLiteral("Maître"));
}

TEST_F(ConfigGradesTest, TypedCodeOnAnEmptyListShowsTheNewGradeReadyToFill)
{
    RemoveAllGrades();
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    form.show();
    // setText alone does not emit textEdited, so the lambda emits it by hand, as a user's typing
    // would.
    auto type = [](QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
    };
    // On an empty list, typing a code starts a new grade, and the other fields show its defaults.
    type(form.EditCode, QStringLiteral("1501"));
    EXPECT_EQ(form.EditCode->text(), QStringLiteral("1501"));
    const std::pair<QLineEdit*, const char*> shown[] = {{form.EditCategorie, "1"},   {form.EditCategorie2007, "1"},
                                                        {form.EditSection2007, "1"}, {form.EditLibelleFr, ""},
                                                        {form.EditLibelleAr, ""}};
    for (const auto& [edit, text] : shown)
        EXPECT_EQ(edit->text(), QLatin1String(text)) << s.GradeText(QStringLiteral("categorie")).toStdString();
    EXPECT_EQ(form.CBStatus->currentText(), QStringLiteral("Activé"));
    // An active grade's status is drawn in black; an inactive one is drawn in red, as checked in a
    // later test.
    EXPECT_EQ(form.CBStatus->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(form.CBCorps->currentText(), QStringLiteral("Corps communs"));
    // All of the new grade's fields, its pay item grid and its item buttons are open to input.
    for (QWidget* w : std::initializer_list<QWidget*>{form.CBCorps, form.EditCategorie, form.EditCategorie2007,
                                                      form.EditSection2007, form.EditLibelleFr, form.EditLibelleAr,
                                                      form.DBGrid2, form.BtnAjouter, form.BtnSupprimer})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();

    // What is typed next belongs to the grade.
    type(form.EditLibelleFr, QStringLiteral("Intendant"));
    type(form.EditCategorie, QStringLiteral("12"));
    // Posting with no message writes the typed label and category, together with the defaults
    // visible 1 and corps 1.
    form.NavPost->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Committed(QStringLiteral("select libelle_fr || '/' || visible || '/' || categorie || '/' || corps "
                                       "from bv_grades where code_grade=1501")),
              QStringLiteral("Intendant/1/12/1"));
}

TEST_F(ConfigGradesTest, EveryBoxCarriesTheWindowsTitleAndTheDeleteQuestionNamesTheGrade)
{
    // Makes employee 1 hold 1102, so the "grade tenu" case below is refused.
    Exec(QStringLiteral("insert into bv_personne (MATRICULE, SITUATION_GRADE_ACTUEL) values(1, 1102)"));
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    form.show();
    ASSERT_TRUE(s.Grades.FindKey({1103}));
    // Cancel declines the deletion. The one question asked names the code and the French label,
    // offers Ok and Cancel, and the grade stays.
    mPrompts.prompter.Answer(MsgAnswer::Cancel);
    form.NavDelete->click();
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].text,
              QStringLiteral("Supprimer le grade 1103 (Professeur formateur de l'enseignement primaire) et ses "
                             "rubriques ?"));
    EXPECT_EQ(mPrompts.prompter.entries[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades where code_grade=1103")), 1);

    // Every kind of box the window shows: questions, refusals, the engine's failures.
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"grade tenu", [&] {
             // Deleting 1102 is refused because an employee holds it; from here on the current
             // grade is 1102.
             ASSERT_TRUE(s.Grades.FindKey({1102}));
             form.NavDelete->click();
         }},
        {"entier", [&] {
             // The old value is restored afterwards, so the following cases run on a valid grade.
             const QString before = s.GradeText(QStringLiteral("categorie"));
             s.SetGradeText(QStringLiteral("categorie"), QStringLiteral("douze"));
             s.LeaveGradeField(QStringLiteral("categorie"));  // the refusal is told on leaving
             s.SetGradeText(QStringLiteral("categorie"), before);
         }},
        {"montant", [&] { s.SetRubriqueAmount(0, QStringLiteral("VALEUR2008"), QStringLiteral("abc")); }},
        {"retrait", [&] {
             mPrompts.prompter.Answer(MsgAnswer::Cancel);
             form.BtnSupprimer->click();
         }},
        {"moteur", [&] {
             // The trigger makes the amount's update fail, so the engine's error is shown; it is
             // dropped at once so that later cases are not affected.
             Exec(QStringLiteral("create trigger r1 before update on bv_rub_grades begin select raise(abort, 'refusé'); end"));
             s.SetRubriqueAmount(0, QStringLiteral("VALEUR2008"), QStringLiteral("12"));
             Exec(QStringLiteral("drop trigger r1"));
         }},
        {"sans code", [&] {
             // A new grade with a label but no code: closing first reports the missing code, then
             // asks, and "No" keeps the window open.
             form.NavInsert->click();
             s.SetGradeText(QStringLiteral("libelle_fr"), QStringLiteral("Sans code"));
             mPrompts.prompter.Answer(MsgAnswer::No);
             form.reject();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPrompts.prompter.entries.clear();
        c.run();
        // Each case shows at least one box, and every box carries the window's title.
        ASSERT_FALSE(mPrompts.prompter.entries.empty());
        for (const auto& e : mPrompts.prompter.entries)
            EXPECT_EQ(e.title, QStringLiteral("Configuration des Postes")) << e.text.toStdString();
    }
    // Drops the new grade without a code left by the last case.
    s.CancelGrade();
}

TEST_F(ConfigGradesTest, WindowShowsTheGradeAndLocksAnInactiveOne)
{
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configuration des Postes"));
    auto headers = [](const KeyedTableModel* m) {
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    // The grade grid shows two columns and the pay item grid five, in this order.
    EXPECT_EQ(headers(form.GradesModel()), (QStringList{"Code Grade", "Libellé"}));
    EXPECT_EQ(headers(form.RubriquesModel()),
              (QStringList{"Rub", "Désignation du Rubrique", "Status", "Valeur", "Valeur(Old)"}));
    // The 18 grades of the template are shown; the label column joins the French and Arabic labels
    // as "fr/ar".
    EXPECT_EQ(form.GradesModel()->rowCount(), 18);
    EXPECT_EQ(form.GradesModel()->index(0, 1).data().toString(),
              QStringLiteral("Professeur de l'enseignement primaire/أستاذ التعليم الابتدائي"));
    EXPECT_EQ(form.EditCode->text(), QStringLiteral("1101"));
    EXPECT_EQ(form.CBCorps->currentText(), QStringLiteral("Corps communs"));
    EXPECT_EQ(form.CBStatus->currentText(), QStringLiteral("Activé"));
    const KeyedTableModel* items = form.RubriquesModel();
    ASSERT_EQ(items->rowCount(), 2);
    auto rowText = [items](int r) {
        QStringList row;
        for (int c = 0; c < items->columnCount(); ++c)
            row << items->index(r, c).data().toString();
        return row;
    };
    // Displayed amounts have two decimals and a space between thousands; the old amount is shown
    // as stored.
    EXPECT_EQ(rowText(0), (QStringList{"407", "Prime de rendement", "Désactivé", "40.00", "40"}));
    EXPECT_EQ(rowText(1), (QStringList{"511", "Indemnité de documentation", "Activé(2008)", "2 000.00", "2000"}));
    // The edit role has no thousands space, so an edit starts from text that parses as a number.
    EXPECT_EQ(items->index(1, 3).data(Qt::EditRole).toString(), QStringLiteral("2000.00"));

    // An amount typed into the grid, then a pay item added and one removed.
    ASSERT_TRUE(form.RubriquesModel()->setData(items->index(1, 3), QStringLiteral("1234.5")));
    EXPECT_EQ(items->index(1, 3).data().toString(), QStringLiteral("1 234.50"));
    // "12a" is refused for the old amount, and the shown value stays at 2000.
    EXPECT_FALSE(form.RubriquesModel()->setData(items->index(1, 4), QStringLiteral("12a")));
    EXPECT_EQ(items->index(1, 4).data().toString(), QStringLiteral("2000"));
    // The chooser is replaced so that no dialog opens; 408 appears as row 1, between 407 and 511.
    form.Chooser = [] { return QStringList{QStringLiteral("408")}; };
    form.BtnAjouter->click();
    ASSERT_EQ(items->rowCount(), 3);
    EXPECT_EQ(items->index(1, 0).data().toString(), QStringLiteral("408"));
    // Selecting row 1 in the grid makes 408 the item that BtnSupprimer removes once Ok is queued.
    form.DBGrid2->setCurrentIndex(items->index(1, 0));
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    form.BtnSupprimer->click();
    EXPECT_EQ(items->rowCount(), 2);
    EXPECT_EQ(items->index(1, 0).data().toString(), QStringLiteral("511"));
    form.Chooser = [] { return QStringList(); };  // nothing chosen: nothing happens
    form.BtnAjouter->click();
    EXPECT_EQ(items->rowCount(), 2);

    // Another corps shows "Education nationale".
    form.DBGrid1->setCurrentIndex(form.GradesModel()->index(3, 0));
    EXPECT_EQ(form.EditCode->text(), QStringLiteral("1201"));
    EXPECT_EQ(form.CBCorps->currentText(), QStringLiteral("Education nationale"));

    // Made inactive: only the code and the status stay open, the status in red.
    form.CBStatus->setCurrentIndex(1);
    emit form.CBStatus->activated(1);
    EXPECT_EQ(s.Grades.GetState(), KeyedTable::State::Edit);
    for (QWidget* w : std::initializer_list<QWidget*>{form.CBCorps, form.EditCategorie, form.EditCategorie2007,
                                                      form.EditSection2007, form.EditLibelleFr, form.EditLibelleAr,
                                                      form.DBGrid2, form.BtnAjouter, form.BtnSupprimer})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(form.EditCode->isEnabled());
    EXPECT_TRUE(form.CBStatus->isEnabled());
    // While the grade is inactive its status is drawn in red.
    EXPECT_EQ(form.CBStatus->palette().color(QPalette::ButtonText), QColor(0xD2, 0, 0));

    // Saved by the move to the next grade: it leaves the list until inactive grades are shown.
    form.NavNext->click();
    EXPECT_EQ(form.GradesModel()->rowCount(), 17);
    form.CBShowDisabled->setChecked(true);
    EXPECT_EQ(form.GradesModel()->rowCount(), 18);
    ASSERT_TRUE(s.Grades.FindKey({1201}));
    EXPECT_EQ(form.CBStatus->currentText(), QStringLiteral("Désactivé"));
    EXPECT_FALSE(form.EditLibelleFr->isEnabled());

    // A typed label goes into the grade.
    ASSERT_TRUE(s.Grades.FindKey({1101}));
    // Typing a label into 1101 puts the grade in Edit.
    form.EditLibelleFr->setText(QStringLiteral("Professeur d'école"));
    emit form.EditLibelleFr->textEdited(form.EditLibelleFr->text());
    EXPECT_EQ(s.Grades.GetState(), KeyedTable::State::Edit);

    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(form.grab().save(QDir(folder).filePath(QStringLiteral("config_grades.png"))));
    }

    // Escape finishes the session like "Terminer".
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(s.IsFinished());
    EXPECT_EQ(Committed(QStringLiteral("select libelle_fr from bv_grades where code_grade=1101")),
              QStringLiteral("Professeur d'école"));
    EXPECT_EQ(Committed(QStringLiteral("select visible from bv_grades where code_grade=1201")), QStringLiteral("0"));
    EXPECT_EQ(Committed(QStringLiteral("select valeur2008 from bv_rub_grades where code_rub=511 and code_grade=1101")),
              QStringLiteral("1234.5"));
    // The refused "12a" and the question before the pay item was removed.
    EXPECT_TRUE(Messages().size() == 2) << Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConfigGradesTest, SavedGradeKeepsItsCode)
{
    // Pay items and employees point at a grade by its code: once saved it cannot be retyped.
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    ASSERT_TRUE(s.Grades.FindKey({1101}));
    // A saved grade's code field is read-only, and SetGradeText refuses a new code, keeping 1101.
    EXPECT_TRUE(form.EditCode->isReadOnly());
    EXPECT_FALSE(s.SetGradeText(QStringLiteral("CODE_GRADE"), QStringLiteral("1199")));
    EXPECT_EQ(s.GradeText(QStringLiteral("CODE_GRADE")), QStringLiteral("1101"));
    // Finishing writes nothing under the refused code, and 1101 keeps its two pay items.
    ASSERT_TRUE(s.Finish());
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades where code_grade=1199")), 0);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_grade=1101")), 2);

    // A new grade takes its code until it is saved.
    TConfigGrades n(mDb);
    ASSERT_TRUE(n.Open());
    TFConfig_Grades newForm(n);
    // A new grade's code stays editable until PostGrade saves it; after that, the field is
    // read-only and a change is refused.
    ASSERT_TRUE(n.AppendGrade());
    EXPECT_FALSE(newForm.EditCode->isReadOnly());
    ASSERT_TRUE(n.SetGradeText(QStringLiteral("CODE_GRADE"), QStringLiteral("1701")));
    ASSERT_TRUE(n.PostGrade());
    EXPECT_TRUE(newForm.EditCode->isReadOnly());
    EXPECT_FALSE(n.SetGradeText(QStringLiteral("CODE_GRADE"), QStringLiteral("1702")));
}

TEST_F(ConfigGradesTest, AnEmptyGradeListTakesACodeFirst)
{
    // No grade shown, none saved: the code is the first thing typed, and starts the grade.
    RemoveAllGrades();
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    // With no grade in the list, the code field is open at once, and typing a code starts a grade
    // in Insert.
    EXPECT_FALSE(form.EditCode->isReadOnly());
    ASSERT_TRUE(s.SetGradeText(QStringLiteral("CODE_GRADE"), QStringLiteral("1501")));
    EXPECT_EQ(s.Grades.GetState(), KeyedTable::State::Insert);
    ASSERT_TRUE(s.SetGradeText(QStringLiteral("libelle_fr"), QStringLiteral("Intendant")));
    ASSERT_TRUE(s.PostGrade());
    EXPECT_TRUE(form.EditCode->isReadOnly());
    ASSERT_TRUE(s.Finish());
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades where code_grade=1501")), 1);
}

TEST_F(ConfigGradesTest, DeletingAGradeRefusedWhileHeldAndTakesItsItemsAlong)
{
    // 1101 is held by two employees (one as former grade only), 1102 by a stored back-pay situation.
    Exec(QStringLiteral("insert into bv_personne (MATRICULE, SITUATION_GRADE_ACTUEL) values(1, 1101)"));
    Exec(QStringLiteral("insert into bv_personne (MATRICULE, SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL) "
                        "values(2, 1101, 1201)"));
    Exec(QStringLiteral("insert into bv_situations (matricule, num_situation, situation_grade_actuel) values(3, 2, 1102)"));
    struct Case {
        int grade;
        const char* refusal;  // empty: deleted
    };
    // An empty refusal means the grade is deleted; the count is singular, "1 poste", for one
    // holder.
    const Case cases[] = {{1101, "Le grade 1101 est attribué à 2 postes"},
                          {1102, "Le grade 1102 est attribué à 1 poste"},
                          {1103, ""}};
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        mPrompts.prompter.entries.clear();
        ASSERT_TRUE(s.Grades.FindKey({c.grade}));
        const bool refused = *c.refusal != 0;
        // Ok is queued only when a question is expected; a held grade gets an Ok-only box before
        // any question.
        if (!refused)
            mPrompts.prompter.Answer(MsgAnswer::Ok);
        EXPECT_EQ(s.DeleteGrade(), !refused);
        ASSERT_FALSE(Messages().isEmpty());
        if (refused) {
            EXPECT_TRUE(Messages()[0].startsWith(QString::fromUtf8(c.refusal))) << Messages()[0].toStdString();
            EXPECT_EQ(mPrompts.prompter.entries[0].buttons, MsgButtons::Ok);  // refused before any question
            if (c.grade == 1102) {
                EXPECT_EQ(Messages()[0], QStringLiteral("Le grade 1102 est attribué à 1 poste : il ne peut pas être "
                                                        "supprimé. Changez d'abord le grade de ces postes ; désactivé, "
                                                        "il ne serait plus connu du calcul de leur paie."));
            }
        }
        // The refused flag doubles as the expected count of grade rows; each of these grades has
        // two pay items in the template, and a deleted one has none left.
        EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades where code_grade=%1").arg(c.grade)), refused);
        EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_grade=%1").arg(c.grade)),
                  refused ? 2 : 0);
    }
    EXPECT_FALSE(s.Grades.FindKey({1103}));

    // Cancelled: nothing goes.
    ASSERT_TRUE(s.Grades.FindKey({1202}));
    // With Cancel, the grade and its two items stay.
    mPrompts.prompter.Answer(MsgAnswer::Cancel);
    EXPECT_FALSE(s.DeleteGrade());
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_grade=1202")), 2);

    // The grade and its items go together or not at all.
    Exec(QStringLiteral("create trigger refus before delete on bv_grades begin select raise(abort, 'refusé'); end"));
    mPrompts.prompter.entries.clear();
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    EXPECT_FALSE(s.DeleteGrade());
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades where code_grade=1202")), 1);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_grade=1202")), 2);
    // The question is the first message and the failure the second; the failure is a French
    // sentence followed by the engine's words.
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_TRUE(Messages()[1].startsWith(QStringLiteral("Le grade 1202 n'a pas pu être supprimé. Rien n'a été modifié")))
        << Messages()[1].toStdString();
    EXPECT_TRUE(Messages()[1].contains(QStringLiteral("refusé")));
    Exec(QStringLiteral("drop trigger refus"));

    // After Finish, the second connection confirms that 1103's items are gone and that the refused
    // 1101 remains.
    ASSERT_TRUE(s.Finish());
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from bv_rub_grades where code_grade=1103")), QStringLiteral("0"));
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from bv_grades where code_grade=1101")), QStringLiteral("1"));
}

TEST_F(ConfigGradesTest, DeactivatingAGradeHeldByEmployeesAsksFirst)
{
    // 1102 is held by one employee, 1101 by two (one in a back-pay situation), 1103 by none.
    Exec(QStringLiteral("insert into bv_personne (MATRICULE, SITUATION_GRADE_ACTUEL) values(1, 1102)"));
    Exec(QStringLiteral("insert into bv_personne (MATRICULE, SITUATION_GRADE_FONCTION) values(2, 1101)"));
    Exec(QStringLiteral("insert into bv_situations (matricule, num_situation, situation_grade_origine) values(3, 1, 1101)"));
    struct Case {
        int grade;
        MsgAnswer answer;
        const char* question;  // empty: none asked
        int visible;           // stored once the grade is saved
    };
    // Cancel leaves 1102 active and SetStatusItem returns false; Ok stores visible 0. 1103 has no
    // holder, so it is deactivated without a question.
    const Case cases[] = {
        {1102, MsgAnswer::Cancel,
         "Le grade 1102 est attribué à 1 poste : désactivé, il ne sera plus connu du calcul de leur paie.\n"
         "Voulez-vous désactiver le grade 1102 ?", 1},
        {1102, MsgAnswer::Ok, "Le grade 1102 est attribué à 1 poste", 0},
        {1101, MsgAnswer::Ok, "Le grade 1101 est attribué à 2 postes", 0},
        {1103, MsgAnswer::Ok, "", 0},
    };
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    // Inactive grades stay shown, so each grade can still be found after it is deactivated.
    ASSERT_TRUE(s.SetShowDisabled(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        mPrompts.prompter.entries.clear();
        ASSERT_TRUE(s.Grades.FindKey({c.grade}));
        if (*c.question)
            mPrompts.prompter.Answer(c.answer);
        // SetStatusItem returns true exactly when the grade is made inactive.
        EXPECT_EQ(s.SetStatusItem(1), c.visible == 0);
        if (*c.question) {
            ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
            EXPECT_EQ(mPrompts.prompter.entries[0].buttons, MsgButtons::OkCancel);
            EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(QString::fromUtf8(c.question)))
                << mPrompts.prompter.entries[0].text.toStdString();
        } else {
            EXPECT_TRUE(mPrompts.prompter.entries.empty());
        }
        ASSERT_TRUE(s.PostGrade());
        EXPECT_EQ(IntOf(QStringLiteral("select visible from bv_grades where code_grade=%1").arg(c.grade)), c.visible);
    }
    // Made active again, an inactive grade is not asked about.
    mPrompts.prompter.entries.clear();
    ASSERT_TRUE(s.Grades.FindKey({1102}));
    // Making an inactive grade active again asks nothing.
    EXPECT_TRUE(s.SetStatusItem(0));
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
    ASSERT_TRUE(s.PostGrade());

    // In the window, declining puts the choice back on "Activé".
    TFConfig_Grades form(s);
    ASSERT_TRUE(s.Grades.FindKey({1102}));
    // The choice is set and its signal emitted by hand; Cancel puts the box back on "Activé" and
    // keeps the fields open.
    form.CBStatus->setCurrentIndex(1);
    mPrompts.prompter.Answer(MsgAnswer::Cancel);
    emit form.CBStatus->activated(1);
    EXPECT_EQ(form.CBStatus->currentText(), QStringLiteral("Activé"));
    EXPECT_TRUE(form.EditLibelleFr->isEnabled());
    ASSERT_TRUE(s.Finish());
    EXPECT_EQ(IntOf(QStringLiteral("select visible from bv_grades where code_grade=1102")), 1);
}

TEST_F(ConfigGradesTest, WindowAlwaysCloses)
{
    // An empty grade list: choosing "Status" starts a new grade, which closing drops.
    RemoveAllGrades();
    {
        TConfigGrades s(mDb);
        ASSERT_TRUE(s.Open());
        TFConfig_Grades form(s);
        form.show();
        // Choosing a status on an empty list starts a new grade in Insert; closing drops it
        // without a box and writes no row.
        emit form.CBStatus->activated(0);
        ASSERT_EQ(s.Grades.GetState(), KeyedTable::State::Insert);
        form.reject();
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(s.IsFinished());
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades")), 0);

    // A new grade with a label but no code: closing asks, and "No" keeps the window open.
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    form.show();
    // A new grade with a label only: closing reports the missing code, then asks Yes/No. "No"
    // keeps the window, and "Yes" drops the grade and ends the session.
    form.NavInsert->click();
    ASSERT_TRUE(s.SetGradeText(QStringLiteral("libelle_fr"), QStringLiteral("Intendant")));
    mPrompts.prompter.Answer(MsgAnswer::No);
    form.reject();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_EQ(Messages()[0], QStringLiteral("Le code du grade est obligatoire."));
    EXPECT_EQ(mPrompts.prompter.entries[1].buttons, MsgButtons::YesNo);
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(s.IsFinished());
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades")), 0);
}

TEST_F(ConfigGradesTest, RemovingAPayItemAsksFirst)
{
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    ASSERT_TRUE(s.Grades.FindKey({1101}));
    // Row 1 of grade 1101 is 511. Cancel, then Ok, each get the same question, and only 511 is
    // removed.
    form.DBGrid2->setCurrentIndex(form.RubriquesModel()->index(1, 0));
    for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
        mPrompts.prompter.Answer(answer);
        form.BtnSupprimer->click();
    }
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    for (const auto& e : mPrompts.prompter.entries) {
        EXPECT_EQ(e.buttons, MsgButtons::OkCancel);
        EXPECT_EQ(e.text, QStringLiteral("Retirer la rubrique 511 (Indemnité de documentation) du grade 1101 ?"));
    }
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_grade=1101 and code_rub=511")), 0);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades where code_grade=1101 and code_rub=407")), 1);
}

TEST_F(ConfigGradesTest, TypedNumbersAreKeptAsTypedAndRefusedWithTheirReason)
{
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    ASSERT_TRUE(ShowActive(&form));
    ASSERT_TRUE(s.Grades.FindKey({1101}));
    // The stored category is kept so that the last check can prove a change.
    const QString categorie = s.GradeText(QStringLiteral("categorie"));
    // Each case names the field through a pointer to a TFConfig_Grades member, together with its
    // column, the text typed and the expected reason.
    const struct {
        QLineEdit* TFConfig_Grades::* champ;
        const char* colonne;
        const char* texte;
        const char* raison;
    } cas[] = {
        {&TFConfig_Grades::EditCategorie, "categorie", "1,5", "Catégorie : « 1,5 » n'est pas un nombre entier."},
        {&TFConfig_Grades::EditCategorie2007, "categorie_2007", "-3",
         "Ancienne catégorie : -3 est au-dessous du minimum de 0 : un nombre négatif n'est pas admis."},
        {&TFConfig_Grades::EditSection2007, "section_2007", "2.5", "Ancienne Section : « 2.5 » n'est pas un nombre entier."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        QLineEdit* e = form.*c.champ;
        const QString colonne = QString::fromLatin1(c.colonne);
        const QString avant = s.GradeText(colonne);
        mPrompts.prompter.entries.clear();
        // The whole text is selected, so the first key press replaces it.
        e->setFocus();
        e->selectAll();
        // Typed key by key: no key is dropped, so the field never shows another number.
        for (const QChar ch : QString::fromUtf8(c.texte)) {
            // Keys are sent one at a time. The field shows the typed text even when it is invalid,
            // while the grade keeps its value and no box is shown yet.
            QKeyEvent touche(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &touche);
        }
        EXPECT_EQ(e->text(), QString::fromUtf8(c.texte));
        EXPECT_EQ(s.GradeText(colonne), avant);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
        if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty())
            form.grab().save(QDir(folder).filePath(QStringLiteral("config_grades_%1.png").arg(colonne)));
        // Leaving the field tells why; saving the grade, "Terminer" and moving on are refused.
        emit e->editingFinished();
        form.NavPost->click();
        form.BtnTerminer->click();
        form.NavNext->click();
        ASSERT_EQ(Messages().size(), 4) << Messages().join(QLatin1Char('\n')).toStdString();
        for (const QString& m : Messages())
            EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.raison))) << m.toStdString();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(s.IsFinished());
        EXPECT_EQ(s.GradeText(QStringLiteral("CODE_GRADE")), QStringLiteral("1101"));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.texte));
        EXPECT_EQ(s.GradeText(colonne), avant);
        // Corrected, it is taken.
        e->setText(avant);
        emit e->textEdited(avant);
        emit e->editingFinished();
    }
    mPrompts.prompter.entries.clear();
    // A valid number is taken at once, on textEdited.
    form.EditCategorie->setText(QStringLiteral("12"));
    emit form.EditCategorie->textEdited(QStringLiteral("12"));
    EXPECT_EQ(s.GradeText(QStringLiteral("categorie")), QStringLiteral("12"));
    EXPECT_NE(categorie, QStringLiteral("12"));

    // Amounts with more decimals than are stored are refused, not rounded.
    const KeyedTableModel* items = form.RubriquesModel();
    ASSERT_EQ(items->index(1, 0).data().toString(), QStringLiteral("511"));
    // Three decimals, a comma and a negative amount are each refused with one message, and the
    // shown amount stays unchanged; the last message is the one for "-3".
    for (const char* texte : {"1500.255", "1500,25", "-3"}) {
        SCOPED_TRACE(texte);
        mPrompts.prompter.entries.clear();
        EXPECT_FALSE(form.RubriquesModel()->setData(items->index(1, 3), QString::fromLatin1(texte)));
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_EQ(items->index(1, 3).data().toString(), QStringLiteral("2 000.00"));
    }
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("un nombre négatif n'est pas admis")));
    // Two decimals are accepted and shown with the thousands space.
    EXPECT_TRUE(form.RubriquesModel()->setData(items->index(1, 3), QStringLiteral("1500.25")));
    EXPECT_EQ(items->index(1, 3).data().toString(), QStringLiteral("1 500.25"));

    // A code that a grade has already, shown or not, is told in French.
    Exec(QStringLiteral("update bv_grades set visible=0 where code_grade=1102"));
    for (const char* code : {"1101", "1102"}) {
        SCOPED_TRACE(code);
        mPrompts.prompter.entries.clear();
        // For each code, a grade is appended, the post is refused and the grade is cancelled, so
        // no DOUBLON row is ever saved.
        ASSERT_TRUE(s.AppendGrade());
        ASSERT_TRUE(s.SetGradeText(QStringLiteral("CODE_GRADE"), QString::fromLatin1(code)));
        ASSERT_TRUE(s.SetGradeText(QStringLiteral("libelle_fr"), QStringLiteral("DOUBLON")));
        form.NavPost->click();
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_EQ(Messages()[0], QStringLiteral("Le code %1 existe déjà : donnez au nouveau grade un autre code.").arg(QLatin1String(code)));
        EXPECT_EQ(s.Grades.GetState(), KeyedTable::State::Insert);
        s.CancelGrade();
    }
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_grades where libelle_fr='DOUBLON'")), 0);
}

TEST_F(ConfigGradesTest, RefusedStepsSayWhatFailedInFrench)
{
    // Each step refused by the engine is told by a French sentence first, the engine's words after.
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    ASSERT_TRUE(s.Grades.FindKey({1101}));
    // Each trigger aborts one kind of write with its own text, so the test can check which engine
    // message reached which box.
    Exec(QStringLiteral("create trigger r1 before update on bv_rub_grades begin select raise(abort, 'montant refusé'); end"));
    Exec(QStringLiteral("create trigger r2 before insert on bv_rub_grades begin select raise(abort, 'ajout refusé'); end"));
    Exec(QStringLiteral("create trigger r3 before update on bv_grades begin select raise(abort, 'grade refusé'); end"));
    struct Case {
        const char* step;
        std::function<void()> run;
        const char* sentence;
        const char* engine;
    };
    const Case cases[] = {
        {"montant", [&] { form.RubriquesModel()->setData(form.RubriquesModel()->index(1, 3), QStringLiteral("12")); },
         "Le montant de la rubrique n'a pas pu être enregistré.", "montant refusé"},
        {"ajout", [&] { s.AddRubriques({QStringLiteral("408")}); }, "Les rubriques n'ont pas pu être ajoutées au grade.",
         "ajout refusé"},
        {"grade", [&] {
             s.SetGradeText(QStringLiteral("libelle_fr"), QStringLiteral("X"));
             form.NavPost->click();
         },
         "Le grade n'a pas pu être enregistré.", "grade refusé"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        mPrompts.prompter.entries.clear();
        c.run();
        ASSERT_EQ(Messages().size(), 1);
        // The expected box opens with the step's French sentence and the fixed "nothing changed"
        // sentence, and contains the engine's text somewhere after.
        const QString expected = QString::fromUtf8(c.sentence) + QStringLiteral(" Rien n'a été modifié dans la base de données.");
        EXPECT_TRUE(Messages()[0].startsWith(expected)) << Messages()[0].toStdString();
        EXPECT_TRUE(Messages()[0].contains(QString::fromUtf8(c.engine)));
    }
    // Drops the label edit that the refused post left pending.
    s.CancelGrade();
}

} // namespace

TEST_F(ConfigGradesTest, ANewGradeShowsNoPayItemsAndNoActionReachesAnotherGradesRows)
{
    // A snapshot of 1101's pay items, sorted by code, to compare after each action.
    const QString rows1101 = QStringLiteral("select group_concat(code_rub || ':' || valeur2007 || '/' || valeur2008, ' ') "
                                            "from (select * from bv_rub_grades where code_grade=1101 order by code_rub)");
    const QString before = TextOf(rows1101);
    ASSERT_FALSE(before.isEmpty());
    const QString duplicate = QStringLiteral("Le code 1101 existe déjà : donnez au nouveau grade un autre code.");
    struct Case {
        const char* what;
        std::function<bool(TConfigGrades&)> action;
    };
    // Each action is run on a new grade typed with the taken code 1101. It must fail with the
    // duplicate-code message only, leave 1101's rows as they were, and keep the new grade in
    // Insert.
    const Case cases[] = {
        {"Supprimer", [](TConfigGrades& s) { return s.DeleteRubrique(); }},
        {"montant", [](TConfigGrades& s) { return s.SetRubriqueAmount(0, QStringLiteral("VALEUR2008"), QStringLiteral("5")); }},
        {"Ajouter des Rubriques", [](TConfigGrades& s) { return s.AddRubriques({QStringLiteral("408")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPrompts.prompter.entries.clear();
        TConfigGrades s(mDb);
        ASSERT_TRUE(s.Open());
        ASSERT_TRUE(s.Grades.FindKey({1101}));
        ASSERT_EQ(s.Rubriques.RecordCount(), 2);
        ASSERT_TRUE(s.AppendGrade());
        EXPECT_EQ(s.Rubriques.RecordCount(), 0);  // a grade not posted has no pay item
        ASSERT_TRUE(s.SetGradeText(QStringLiteral("CODE_GRADE"), QStringLiteral("1101")));
        EXPECT_EQ(s.Rubriques.RecordCount(), 0);  // not those of the grade whose code is typed
        mPrompts.prompter.Answer(MsgAnswer::Ok);  // were a removal asked, it would be agreed
        EXPECT_FALSE(c.action(s));
        EXPECT_EQ(Messages(), QStringList{duplicate});
        EXPECT_EQ(TextOf(rows1101), before);
        EXPECT_EQ(s.Grades.GetState(), KeyedTable::State::Insert);
    }
}

TEST_F(ConfigGradesTest, RemovingAPayItemOfANewGradeWithATakenCodeLeavesThatGradeAlone)
{
    const QString count1101 = QStringLiteral("select count(*) from bv_rub_grades where code_grade=1101");
    const int before = IntOf(count1101);
    ASSERT_GT(before, 0);
    TConfigGrades s(mDb);
    ASSERT_TRUE(s.Open());
    TFConfig_Grades form(s);
    ASSERT_TRUE(ShowActive(&form));
    form.NavInsert->click();
    // processEvents lets any pending events run before the code is typed by real key clicks.
    QApplication::processEvents();
    form.EditCode->setFocus();
    QTest::keyClicks(form.EditCode, QStringLiteral("1101"));
    EXPECT_EQ(form.RubriquesModel()->rowCount(), 0);
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    // With Ok queued, the remove button still shows only the duplicate-code message, and 1101
    // keeps all of its items.
    form.BtnSupprimer->click();
    QApplication::processEvents();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Le code 1101 existe déjà : donnez au nouveau grade un autre code.")});
    EXPECT_EQ(IntOf(count1101), before);
}
