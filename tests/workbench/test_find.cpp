// Employee search: the summary line and its placeholders, the words of a search text, the
// scan (either word, every employee, stop), the results file in code page 1256 and the
// dialog that reopens on it, and the move of the employee table to the chosen employee.
#include "test_postes_fixture.h"

#include "platform/db/Database.h"
#include "platform/db/KeyedTableModel.h"
#include "workbench/PosteHooks.h"
#include "workbench/UFPoste_Liste.h"
#include "workbench/UFind.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QStringDecoder>
#include <QTimer>

namespace {

// Address given to employee 11. Its letters lie outside Latin-1, so it checks that the summary
// line, the code page 1256 results file and the reopened dialog all carry them through unchanged.
const QString kArabicAddress = QStringLiteral("حي النصر تيزي وزو");

// Four employees in two grades, with addresses and bank pieces chosen so that every form of a
// summary line appears once. The results file is pointed into the test's own folder.
class FindTest : public PostesTest {
protected:
    void SetUp() override
    {
        PostesTest::SetUp();
        // Employees are added out of name order, and one name is stored in lower case. The
        // expected order of the lines therefore proves that the scan sorts by name, not by
        // insertion or by matricule.
        AddEmployee(12, 1101, QStringLiteral("KACI OMAR"));
        AddEmployee(10, 1101, QStringLiteral("benali ahmed"));
        AddEmployee(11, 1102, QStringLiteral("SAIDI FATIMA"));
        AddEmployee(13, 1102, QStringLiteral("ZERROUK ALI"));
        // Employee 10 has a padded address, which shows trimmed and upper-cased in its line, and
        // all four bank pieces. 001 + 00101 + 1234567890 + 45 fill the 3, 5, 10 and 2 places of
        // the 20-character RIB.
        Exec(QStringLiteral("update bv_personne set adresse=' rue des oliviers ', RIB_BANQUE='001', "
                            "RIB_AGENCE='00101', RIB_COMPTE='1234567890', RIB_CLE='45' where matricule=10"));
        Exec(QStringLiteral("update bv_personne set adresse='%1', RIB_BANQUE='7', RIB_COMPTE='123' "
                            "where matricule=11").arg(kArabicAddress));
        // Employee 12 has an address but no bank piece, giving 20 '?'. Employee 13 keeps no
        // address, which leaves nothing between its two stars.
        Exec(QStringLiteral("update bv_personne set adresse='CITE 20 AOUT' where matricule=12"));
        // FindResFileName is the file every dialog saves to and loads from. Pointing it into mDir
        // keeps each test's results apart, and TearDown clears it.
        FindResFileName = mDir.filePath(QStringLiteral("FindRes.fr"));
        // Opened here so that tests can position the employee table with FindKey and read back its
        // current matricule.
        mDb.db_bv_personne.Open();
    }
    void TearDown() override
    {
        FindResFileName.clear();
        // ShowModal is a static hook. Left set, it would drive a later test's dialog with a lambda
        // that captures this test's locals.
        TFFind::ShowModal = nullptr;
        PostesTest::TearDown();
    }

    // Checks that Listed() equals the number of lines handed to the callback, so the counter and
    // the lines delivered cannot drift apart.
    QStringList Scan(const QString& text)
    {
        TFindSearch search(mDb);
        QStringList lines;
        EXPECT_TRUE(search.Run(text, [&](const QString& line) { lines << line; }));
        EXPECT_EQ(search.Listed(), lines.size());
        return lines;
    }
    // The first ten characters of a line are the zero-padded matricule, for example "0000000010".
    // Comparing only these keeps the assertion off the rest of the line.
    static QStringList Matricules(const QStringList& lines)
    {
        QStringList out;
        for (const QString& line : lines)
            out << line.left(10);
        return out;
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

TEST_F(FindTest, SummaryLinesShowEveryPieceOrItsPlaceholder)
{
    // An empty search text lists every employee.
    const auto lines = Scan(QString());
    ASSERT_EQ(lines.size(), 4);
    // Ordered by name as a French reader expects: the name stored in lower case comes in
    // its place, not after Z.
    EXPECT_EQ(lines.at(0), QStringLiteral("0000000010 * BENALI AHMED * RUE DES OLIVIERS * RIB=00100101123456789045"));
    EXPECT_EQ(lines.at(1), QStringLiteral("0000000012 * KACI OMAR * CITE 20 AOUT * RIB=") + QString(20, u'?'));
    EXPECT_EQ(lines.at(2), QStringLiteral("0000000011 * SAIDI FATIMA * ") + kArabicAddress +
                               QStringLiteral(" * RIB=??7????????????123??"));
    EXPECT_EQ(lines.at(3), QStringLiteral("0000000013 * ZERROUK ALI *  * RIB=") + QString(20, u'?'));
}

// Words are cut at '+', trimmed and upper-cased, and empty words are dropped. A space inside a
// word is kept, so "a b" stays one word, "A B".
TEST_F(FindTest, WordsAreCutAtPlusTrimmedAndUpperCased)
{
    const struct {
        const char* text;
        QStringList words;
    } cases[] = {
        {"", {}},
        {" + + ", {}},
        {"kaci", {"KACI"}},
        {" kaci + 00101 +", {"KACI", "00101"}},
        {"a b+c", {"A B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindWords(QString::fromUtf8(c.text)), c.words);
    }
}

// Matched pieces include the name, the address, the matricule and the bank agency. Lines still
// come in name order: with "kaci+benali", BENALI's 10 comes before KACI's 12.
TEST_F(FindTest, AnEmployeeIsListedOnceWhenAnyWordMatchesAnyPiece)
{
    const struct {
        const char* text;
        QStringList matricules;
    } cases[] = {
        {"kaci+benali", {"0000000010", "0000000012"}},
        {"oliviers", {"0000000010"}},        // address, compared upper-cased
        {"0000000013", {"0000000013"}},      // matricule
        {"00101", {"0000000010"}},           // bank agency
        {"ali+ahmed", {"0000000010", "0000000013"}},  // two words in one line: listed once
        {"nobody", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Matricules(Scan(QString::fromUtf8(c.text))), c.matricules);
    }
    // An Arabic word is found inside the address; upper-casing leaves these letters as they are.
    EXPECT_EQ(Scan(QStringLiteral("تيزي")).size(), 1);

    TFindSearch search(mDb);
    // An empty callback is accepted when only the counters are wanted.
    ASSERT_TRUE(search.Run(QStringLiteral("kaci+benali"), {}));
    // CountText is built on the lines listed (2), and TotalText on every employee (4).
    EXPECT_EQ(search.CountText(), QStringLiteral("Nombre = 2 enregistrements listés."));
    EXPECT_EQ(search.TotalText(), QStringLiteral("Total = 4"));
}

TEST_F(FindTest, CapitalsMissingFromTheCodePageAreReadBackAsShown)
{
    // Code page 1256 holds é, è and ü but not É, È and Ü: the upper-cased line shows the plain
    // letter, the search still finds the accented name, and the results file gives it back.
    AddEmployee(14, 1101, QStringLiteral("zoé élève"));
    // The doubled quote is SQL's escape for the apostrophe in "l'église".
    Exec(QStringLiteral("update bv_personne set adresse='place de l''église, Müller' where matricule=14"));
    const QStringList lines = Scan(QStringLiteral("élève"));
    ASSERT_EQ(lines.size(), 1);
    // Both the upper-cased name and the upper-cased address lose their accents, since code page
    // 1256 has no É, È or Ü.
    EXPECT_EQ(lines.at(0), QStringLiteral("0000000014 * ZOE ELEVE * PLACE DE L'EGLISE, MULLER * RIB=") + QString(20, u'?'));
    // A capital É in the search text still finds the lower-case "église" stored in the address.
    EXPECT_EQ(Scan(QStringLiteral("ÉGLISE")).size(), 1);

    TFindResults results;
    results.Total = QStringLiteral("Total = 5");
    results.Count = QStringLiteral("Nombre = 1 enregistrements listés.");
    results.Text = QStringLiteral("élève");
    // The extra line mixes capitals missing from the code page, Œ, which it holds, and a
    // single-character Arabic ligature.
    results.Lines = lines + QStringList{QStringLiteral("ÉLÈVE Ü Œ ﻻ")};
    ASSERT_TRUE(results.Save(FindResultsFile()));
    TFindResults back;
    ASSERT_TRUE(back.Load(FindResultsFile()));
    EXPECT_EQ(back.Text, QStringLiteral("élève"));
    // É, È and Ü come back as plain letters, Œ comes back unchanged, and the ligature comes back
    // as its two separate letters.
    EXPECT_EQ(back.Lines, (QStringList{lines.at(0), QStringLiteral("ELEVE U Œ لا")}));
}

TEST_F(FindTest, StopKeepsWhatWasListedAndAnUnreadableTableKeepsTheCounters)
{
    TFindSearch search(mDb);
    QStringList lines;
    // The third argument is called while rows are scanned; calling Stop() from it ends the scan
    // after the first line listed.
    ASSERT_TRUE(search.Run(QString(), [&](const QString& l) { lines << l; }, [&] { search.Stop(); }));
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(search.Listed(), 1);
    // Total stays at 4 although only one row was listed, so it does not count only the rows read
    // before the stop.
    EXPECT_EQ(search.Total(), 4);
    // The next search starts afresh.
    ASSERT_TRUE(search.Run(QString(), {}));
    EXPECT_EQ(search.Listed(), 4);

    // With the table renamed, Run fails, and Listed keeps the value of the last search that
    // succeeded.
    Exec(QStringLiteral("alter table bv_personne rename to bv_personne_old"));
    EXPECT_FALSE(search.Run(QString(), {}));
    EXPECT_EQ(search.Listed(), 4);
    // The name is restored so that TearDown and the following tests find the table.
    Exec(QStringLiteral("alter table bv_personne_old rename to bv_personne"));
}

TEST_F(FindTest, DialogSearchesStopsAndSavesItsResultsInCodePage1256)
{
    {
        TFFind form(mDb);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Cherche"));
        EXPECT_TRUE(form.LBFind->count() == 0 && form.EFind->text().isEmpty());
        EXPECT_TRUE(form.BtnChercher->isEnabled());
        EXPECT_FALSE(form.BtnArrete->isEnabled());

        // "Arrêté" pressed while the first row is scanned.
        bool stopEnabled = false;
        // A zero-delay timer fires only when the scan lets events run. At that moment it records
        // that the buttons have swapped, then presses "Arrêté".
        QTimer::singleShot(0, &form, [&] {
            stopEnabled = form.BtnArrete->isEnabled() && !form.BtnChercher->isEnabled();
            form.BtnArrete->click();
        });
        // The click returns only once the scan has ended, here by the stop.
        form.BtnChercher->click();
        EXPECT_TRUE(stopEnabled);
        EXPECT_EQ(form.LBFind->count(), 1);
        EXPECT_EQ(form.Panel0->text(), QStringLiteral("Nombre = 1 enregistrements listés."));
        EXPECT_EQ(form.Panel1->text(), QStringLiteral("Total = 4"));
        EXPECT_TRUE(form.BtnChercher->isEnabled());
        EXPECT_FALSE(form.BtnArrete->isEnabled());

        form.EFind->setText(QStringLiteral("saidi+zerrouk"));
        form.BtnChercher->click();
        EXPECT_EQ(Matricules(Items(form.LBFind)), (QStringList{"0000000011", "0000000013"}));
        form.LBFind->setCurrentRow(1);
        // Leaving rejects the dialog, yet the results, including the selected row 1, are still
        // saved to the file read below.
        form.BtnExit->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }

    QFile file(FindResultsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringDecoder cp1256("windows-1256");
    const QString text = cp1256.decode(bytes);
    EXPECT_FALSE(cp1256.hasError());
    // The address must be stored in code page 1256, not in UTF-8.
    EXPECT_FALSE(bytes.contains(kArabicAddress.toUtf8()));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 6);
    // The file holds, one per line: the total, the count, the selected row, the search text, and
    // then the result lines.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Total = 4", "Nombre = 2 enregistrements listés.", "1", "saidi+zerrouk"}));
    EXPECT_TRUE(lines.at(4).contains(kArabicAddress));

    // Reopened: the same text, lines, counters and selection.
    TFFind again(mDb);
    EXPECT_EQ(again.EFind->text(), QStringLiteral("saidi+zerrouk"));
    EXPECT_EQ(Matricules(Items(again.LBFind)), (QStringList{"0000000011", "0000000013"}));
    EXPECT_TRUE(again.LBFind->item(0)->text().contains(kArabicAddress));
    EXPECT_EQ(again.LBFind->currentRow(), 1);
    EXPECT_EQ(again.Panel0->text(), QStringLiteral("Nombre = 2 enregistrements listés."));
    EXPECT_EQ(again.Panel1->text(), QStringLiteral("Total = 4"));
}

TEST_F(FindTest, ClosingDuringAScanSavesTheCountersOfTheLinesSaved)
{
    TFFind form(mDb);
    // Rejecting during the scan saves what was listed so far, with a count that matches the one
    // line saved.
    QTimer::singleShot(0, &form, [&] { form.reject(); });
    form.BtnChercher->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    TFindResults saved;
    ASSERT_TRUE(saved.Load(FindResultsFile()));
    EXPECT_EQ(saved.Lines.size(), 1);
    EXPECT_EQ(saved.Count, QStringLiteral("Nombre = 1 enregistrements listés."));
    // -1 records that no line was selected.
    EXPECT_EQ(saved.Selected, -1);
}

TEST_F(FindTest, ResultsFilesThatAreShortUnreadableOrUnwritable)
{
    TFindResults results;
    QFile shortFile(FindResultsFile());
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // With only the two counter lines, Load fails, and the dialog opens with an empty list and
    // empty panels.
    shortFile.write("Total = 3\nNombre = 1\n");
    shortFile.close();
    EXPECT_FALSE(results.Load(FindResultsFile()));
    TFFind opened(mDb);
    EXPECT_EQ(opened.LBFind->count(), 0);
    EXPECT_TRUE(opened.Panel1->text().isEmpty());

    QFile odd(FindResultsFile());
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    // CRLF line ends are read as plain ones. The last line ending adds no empty line.
    odd.write("Total = 3\r\nNombre = 1\r\nx\r\nabc\r\nline\r\n");
    odd.close();
    ASSERT_TRUE(results.Load(FindResultsFile()));
    // A selected-row line that is not a number is read as 0.
    EXPECT_EQ(results.Selected, 0);
    EXPECT_EQ(results.Text, QStringLiteral("abc"));
    EXPECT_EQ(results.Lines, QStringList{"line"});

    // A results file that cannot be written is told, and the former file is kept.
    FindResFileName = mDir.filePath(QStringLiteral("missing/FindRes.fr"));
    {
        TFFind form(mDb);
        form.reject();
    }
    ASSERT_FALSE(mPrompts.prompter.entries.empty());
    EXPECT_TRUE(mPrompts.prompter.Texts().last().startsWith(
        QStringLiteral("Impossible d'enregistrer les résultats de la recherche")));
}

TEST_F(FindTest, ChoosingALineMovesTheEmployeeTableClosingDoesNot)
{
    // The table starts on 10, so moving to 12 proves the choice moved it.
    mDb.db_bv_personne.FindKey({10});
    TFFind::ShowModal = [](TFFind& form) {
        form.EFind->setText(QStringLiteral("kaci"));
        form.BtnChercher->click();
        // A null item is ignored: no choice is made and Chosen() stays empty.
        form.ChooseLine(nullptr);  // no line: nothing happens
        EXPECT_TRUE(form.Chosen().isEmpty());
        form.LBFind->itemDoubleClicked(form.LBFind->item(0));
    };
    QString text = QStringLiteral("old");
    FindPersonne(text);
    // The text given in is replaced by the chosen line's matricule.
    EXPECT_EQ(text, QStringLiteral("0000000012"));
    EXPECT_EQ(mDb.db_bv_personne.Int(QStringLiteral("matricule")), 12);
    TFindResults saved;
    ASSERT_TRUE(saved.Load(FindResultsFile()));
    // Choosing by double-click also saves the chosen row as the selection.
    EXPECT_EQ(saved.Selected, 0);

    TFFind::ShowModal = [](TFFind& form) { form.BtnExit->click(); };
    FindPersonne(text);
    // Leaving without a choice empties the text and leaves the table on 12.
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(mDb.db_bv_personne.Int(QStringLiteral("matricule")), 12);

    // The positions list's hook.
    RegisterFindWindows();
    ASSERT_TRUE(bool(PosteHooks.FindPersonne));
    ASSERT_TRUE(bool(PosteHooks.EditRIB));
    TFFind::ShowModal = [](TFFind& form) {
        form.EFind->setText(QStringLiteral("zerrouk"));
        form.BtnChercher->click();
        form.LBFind->itemDoubleClicked(form.LBFind->item(0));
    };
    PosteHooks.FindPersonne();
    EXPECT_EQ(mDb.db_bv_personne.Int(QStringLiteral("matricule")), 13);
}

TEST_F(FindTest, TheListFilteredByAGradeReachesTheEmployeeChosen)
{
    RegisterFindWindows();
    TFPoste_Liste form(mDb);
    form.show();
    QList<int> opened;
    // Records which matricule the treatment action is opened for.
    PosteHooks.ShowPosteTraitement = [&](int m) { opened << m; };
    form.UpdateActions();
    auto grade = [&](const char* code) {
        // Selects the grade entry that begins with "code-".
        form.CB_Grade_actuel->setCurrentIndex(
            form.CB_Grade_actuel->findText(QString::fromLatin1(code) + QLatin1Char('-'), Qt::MatchStartsWith));
    };
    auto choose = [](const char* name) {
        // Searches the given name and double-clicks its single line. The test stops if the name
        // does not give exactly one line.
        TFFind::ShowModal = [name](TFFind& f) {
            f.EFind->setText(QString::fromLatin1(name));
            f.BtnChercher->click();
            ASSERT_EQ(f.LBFind->count(), 1);
            f.LBFind->itemDoubleClicked(f.LBFind->item(0));
        };
    };
    // Column 1 of the grid's current row holds the matricule, read as an int.
    auto current = [&] { return form.Model()->index(form.DBGrid1->currentIndex().row(), 1).data().toInt(); };

    // Inside the grade shown: the filter stays, the employee is selected.
    grade("1101");
    mDb.db_bv_personne.FindKey({10});
    choose("kaci");
    form.Action_cherche->trigger();
    EXPECT_TRUE(form.CB_Grade_actuel->currentText().startsWith(QStringLiteral("1101-")));
    // Grade 1101 holds employees 10 and 12.
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("2"));
    EXPECT_EQ(current(), 12);

    // Another grade: every grade is shown and the employee chosen is the one acted on.
    choose("zerrouk");
    form.Action_cherche->trigger();
    // ZERROUK is in grade 1102, so the filter changes to "~", which shows all 4 employees.
    EXPECT_EQ(form.CB_Grade_actuel->currentText(), QStringLiteral("~"));
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("4"));
    EXPECT_EQ(mDb.db_bv_personne.Int(QStringLiteral("matricule")), 13);
    EXPECT_EQ(current(), 13);
    form.Action_traitement->trigger();
    // The treatment action opens on the chosen employee 13, and no message is shown.
    EXPECT_EQ(opened, QList<int>{13});
    EXPECT_TRUE(mPrompts.prompter.entries.empty());

    // Nothing chosen: the list stays as it is.
    grade("1102");
    TFFind::ShowModal = [](TFFind& f) { f.BtnExit->click(); };
    form.Action_cherche->trigger();
    EXPECT_TRUE(form.CB_Grade_actuel->currentText().startsWith(QStringLiteral("1102-")));
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("2"));
    // The hooks are reset because ShowPosteTraitement captures `opened`, which dies with this
    // test.
    PosteHooks = TPosteHooks{};
}

} // namespace
