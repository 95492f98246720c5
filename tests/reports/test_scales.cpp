// Scale and list reports written to PDF and read back: the index grids against the published
// 2007 grid, the ICR scale band by band, the income-tax tables, the staff lists, the grade
// grid and the IFC text; and the documents this unit registers with the document menu.
#include "test_scales_fixture.h"

#include "common/BVLibEnv.h"
#include "core/UIRG.h"
#include "reports/DocumentInfo.h"
#include "reports/ScaleReports.h"
#include "reports/UFPrn2.h"

using fixture::DocumentTest;
using fixture::MatchingLines;
using fixture::TemplateTest;

namespace
{

// Escapes every character other than letters, digits and underscore, so a formatted amount such as
// "11 250.00" matches literally when it is spliced into a pattern and its dot no longer stands for
// any character.
QString Esc(const QString& s)
{
    return QRegularExpression::escape(s);
}

// Runs on the shipped template database, so the grids printed here come from its real tables and
// not from the hand-checked pay-slip data.
class ScaleTest : public TemplateTest
{
};

TEST_F(ScaleTest, IndexGridOfPeriodSevenIsThe2007Grid)
{
    const QStringList pages = PrintPages([] { PrintGrilleIndiciaire(7); });
    ASSERT_FALSE(pages.isEmpty());
    // The pages are joined with newlines so that captions and their rows can be found even when a
    // category runs across a page break.
    const QString text = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("GRILLE INDICIAIRE (01/01/2008)")));

    // Published minimum indices and echelon points (decree 07-304), 45 dinars a point.
    struct Row {
        const char* caption;
        int indice;
        int points1, points12;
    };
    const Row rows[] = {{"CATEGORIE : 1", 200, 10, 120},
                        {"CATEGORIE : 11", 498, 25, 299},
                        {"CATEGORIE : 17", 762, 38, 457},
                        {"Hors Catégorie Subdivision 1", 930, 47, 558},
                        {"Hors Catégorie Subdivision 7", 1480, 74, 888}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        // The trailing newline keeps "CATEGORIE : 1" from matching the start of "CATEGORIE : 11"
        // or "CATEGORIE : 17".
        const qsizetype at = text.indexOf(QString::fromUtf8(r.caption) + QLatin1Char('\n'));
        ASSERT_GE(at, 0) << text.toStdString();
        // Later checks look only at the 2000 characters after this category's caption, so a row
        // must be found near its own heading.
        const QString block = text.mid(at, 2000);
        // The main pay is the index times 45. For category 1 that is 200 × 45 = 9000, printed as
        // "9 000.00" in the REM. PRINC. field.
        const double base = r.indice * 45.0;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("INDICES MED\\. :\\s+") + QString::number(r.indice) +
                                       QStringLiteral("\\s+REM\\. PRINC\\. :\\s+") + Esc(FormatAmount(base)))
                        .match(block)
                        .hasMatch())
            << block.toStdString();
        // Only echelons 1 and 12 are checked. Each line holds the caption, the points, points ×
        // 45, and the base plus that amount. For category 1, echelon 1 has 10 points, giving
        // 450.00 and 9 450.00.
        for (const auto& [echelon, points] : {std::pair{1, r.points1}, {12, r.points12}}) {
            const QString line = Esc(EchelonCaption(echelon)) + QStringLiteral("\\s+") +
                                 QString::number(points) + QStringLiteral("\\s+") +
                                 Esc(FormatAmount(points * 45.0)) + QStringLiteral("\\s+") +
                                 Esc(FormatAmount(base + points * 45.0));
            // Requiring exactly one matching line makes a duplicated or misplaced echelon row fail
            // the test.
            EXPECT_EQ(MatchingLines(block, line).size(), 1) << line.toStdString() << "\n"
                                                            << block.toStdString();
        }
    }
    // Every category of the grid, in order: 17 categories and 7 out-of-category sections.
    EXPECT_EQ(MatchingLines(text, QStringLiteral("CATEGORIE : \\d+")).size(), 17);
    // There are 17 numbered categories and 7 subdivisions, 24 captions in all. The counts check
    // how many there are, not their order.
    EXPECT_EQ(MatchingLines(text, QStringLiteral("Hors Catégorie Subdivision \\d")).size(), 7);
}

TEST_F(ScaleTest, LaterGridsKeepTheCategoriesOfThe2007Grid)
{
    // 2022: fifty more points on every base index.
    const QStringList pages = PrintPages([] { PrintGrilleIndiciaire(8); });
    const QString text = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("GRILLE INDICIAIRE (01/03/2022)")));
    // Category 1 now starts at index 250, which is 200 + 50, and pays 250 × 45 = 11 250.00. The
    // point value is still the one used in the 2007 grid.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("CATEGORIE : 1\\n\\s*INDICES MED\\. :\\s+250\\s+REM\\. PRINC\\. :\\s+11 250\\.00"))
            .match(text)
            .hasMatch())
        << text.toStdString();
    // The same 24 captions as in period 7 (17 + 7), matched by either caption form.
    EXPECT_EQ(MatchingLines(text, QStringLiteral("(CATEGORIE : \\d+|Hors Catégorie Subdivision \\d)")).size(),
              24);

    // A category without a cell in the period prints zeros, without any message.
    mDb.Db().Execute(QStringLiteral("insert into bv_bareme_rp (bareme, periode_bareme, categorie, section) "
                                     "values (1, 7, 1600, 0)"));
    // In the period 9 print, the added row shows as subdivision 16 with a zero index, zero main
    // pay and zero echelon amounts.
    const QString more = PrintPages([] { PrintGrilleIndiciaire(9); }).join(QLatin1Char('\n'));
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(
                "Hors Catégorie Subdivision 16\\n\\s*INDICES MED\\. :\\s+0\\s+REM\\. PRINC\\. :\\s+0\\.00"))
            .match(more)
            .hasMatch())
        << more.toStdString();
    // Exactly one all-zero 12th-echelon line, so only the added subdivision lacks its cells.
    EXPECT_EQ(MatchingLines(more, QStringLiteral("12ème\\s+0\\s+0\\.00\\s+0\\.00")).size(), 1);
    // No prompt is raised for the missing cells. The zeros are printed silently.
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

TEST_F(ScaleTest, IcrScaleStopsAtTheEndOfItsBand)
{
    struct Case {
        int band;
        const char* first;
        const char* last;
        const char* foreign; // an amount of the other band only
    };
    // In each case, first and last are patterns for the band's first and last rows (category,
    // section, amount). The foreign value is a plain amount that appears only in the other band.
    const Case cases[] = {{1, "1\\s+1\\s+1 350\\.00", "20\\s+5\\s+500\\.00", "3 850.00"},
                          {2, "1\\s+1\\s+3 850\\.00", "20\\s+5\\s+6 000\\.00", "1 350.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        const QString text = PrintPages([&] { PrintBaremeICR(c.band); }).join(QLatin1Char('\n'));
        // A scale row is a number, a one-digit section and an amount with two decimals.
        const QStringList rows = MatchingLines(text, QStringLiteral("\\d+\\s+\\d\\s+[0-9 ]+\\.\\d\\d"));
        // 9 categories of 3 sections, 4 of 4 and 7 of 5.
        ASSERT_EQ(rows.size(), 78) << text.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\s*") + QString::fromUtf8(c.first))
                        .match(rows.first())
                        .hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\s*") + QString::fromUtf8(c.last))
                        .match(rows.last())
                        .hasMatch());
        // The absence of the other band's amount shows that the print stops at the end of its own
        // band.
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.foreign)));
        EXPECT_TRUE(text.contains(QStringLiteral("INDEMNITE COMPLEMENTAIRE DE REVENU (ICR)")));
    }
}

TEST_F(ScaleTest, TaxTablesEveryTenDinars)
{
    struct Case {
        int year;
        int rows;
        const char* last;
    };
    // Rows run every 10 dinars from 30 000 inclusive. For 2022 that gives (500000 − 30000)/10 + 1
    // = 47001 rows; for 2020 it gives (120000 − 30000)/10 + 1 = 9001 rows.
    for (const Case& c : {Case{2022, 47001, "500 000.00"}, Case{2020, 9001, "120 000.00"}}) {
        SCOPED_TRACE(c.year);
        const QStringList pages = PrintPages([&] { PrintBaremeIRG(c.year); });
        const QString text = pages.join(QLatin1Char('\n'));
        // A tax row is a whole taxable amount followed by a tax with two decimals.
        const QStringList rows = MatchingLines(text, QStringLiteral("[0-9 ]+\\.00\\s+[0-9 ]+\\.\\d\\d"));
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.first().simplified(), QStringLiteral("30 000.00 0.00"));
        const double last = c.year == 2022 ? 500000.0 : 120000.0;
        // The last row's tax must equal ComputeIRG on the top amount, with its first two arguments
        // set to zero, so the table and the pay calculation agree.
        EXPECT_EQ(rows.last().simplified(), QString::fromUtf8(c.last) + QLatin1Char(' ') +
                                                FormatAmount(ComputeIRG(0, 0, c.year, last)));
        EXPECT_TRUE(pages.first().contains(QStringLiteral("BAREME IRG ") + QString::number(c.year)));
        // The last page's footer number equals the page count, so footers number the pages as they
        // are printed.
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Page : ") + QString::number(pages.size())));
        // The published amounts are checked for 2022 only.
        if (c.year != 2022)
            continue;
        // Published 2022 amounts (monthly taxable, tax), and the smoothed amounts just above
        // the exempt threshold, as the pay lines withhold them on those taxable amounts.
        for (const auto& [taxable, tax] :
             {std::pair{"40 000.00", "3 100.00"}, {"80 000.00", "13 900.00"}, {"150 000.00", "34 900.00"},
              {"30 010.00", "7.71"}, {"30 140.00", "88.03"}})
            EXPECT_EQ(
                rows.filter(QRegularExpression(QStringLiteral("^\\s*") + Esc(QString::fromUtf8(taxable)) +
                                               QStringLiteral("\\s+") + Esc(QString::fromUtf8(tax)) +
                                               QStringLiteral("$")))
                    .size(),
                1)
                << taxable;
    }
}

// Runs on the pay-slip fixture, whose employees 12, 15 and 100 appear in every list.
class ListesTest : public DocumentTest
{
};

TEST_F(ListesTest, StaffListsInMatriculeOrderWithTheChosenColumn)
{
    // Gives employee 15 a value for each optional column, so each list kind can be told apart by
    // his row.
    mDb->Db().Execute(QStringLiteral("update bv_personne set NSS = '80123', NUM_MGEN = 'M-15', date_n = "
                                     "'15/03/1980' where matricule = 15"));
    struct Case {
        int kind;
        const char* heading;
        const char* value15; // the column's value for employee 15; empty: blank
    };
    // Kind 0 is the signature list, whose column stays blank for employee 15.
    const Case cases[] = {{0, "EMARGEMENT", ""},
                          {1, "Numéro Sécurite Sociale", "80123"},
                          {2, "Numéro M.G.E.N.", "M-15"},
                          {3, "Dates Naissances", "15/03/1980"},
                          {4, "Echelon", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QStringList pages = PrintPages([&] { PrintDiversListes(c.kind); });
        ASSERT_EQ(pages.size(), 1);
        const QString& p = pages[0];
        const QString heading = QString::fromUtf8(c.heading);
        EXPECT_TRUE(p.contains(QStringLiteral("( ") + heading + QStringLiteral(" )"))) << p.toStdString();
        EXPECT_EQ(MatchingLines(p, QStringLiteral("N°ORD\\s+MATRICULE\\s+NOMS & PRENOMS\\s+") + Esc(heading))
                      .size(),
                  1);
        const QString value = QString::fromUtf8(c.value15);
        // MatchingLines anchors the whole line. Employee 12's column must therefore be blank,
        // except in the echelon list, where it shows 5.
        EXPECT_EQ(MatchingLines(p, QStringLiteral("1\\s+12\\s+DOUZE EMPLOYE") +
                                       (c.kind == 4 ? QStringLiteral("\\s+5") : QString()))
                      .size(),
                  1)
            << p.toStdString();
        // The order numbers 1, 2 and 3 follow the matricules 12, 15 and 100. Employee 15's row
        // ends with his column value, or with his name when the column is blank.
        EXPECT_EQ(MatchingLines(p, QStringLiteral("2\\s+15\\s+QUINZE EMPLOYE") +
                                       (value.isEmpty() ? QString() : QStringLiteral("\\s+") + Esc(value)))
                      .size(),
                  1)
            << p.toStdString();
        // The trailing .* accepts whatever employee 100's column holds.
        EXPECT_EQ(MatchingLines(p, QStringLiteral("3\\s+100\\s+EMPLOYE TEST.*")).size(), 1);
        EXPECT_TRUE(p.contains(QStringLiteral("REPUBLIQUE ALGERIENNE DEMOCRATIQUE ET POPULAIRE")));
        EXPECT_TRUE(p.contains(QStringLiteral("LYCEE DE TEST")));
    }
    // Kinds 5 and −1 lie outside 0 to 4, and each is expected to write no document.
    PrintPages([] { PrintDiversListes(5); }, 0);
    PrintPages([] { PrintDiversListes(-1); }, 0);
}

TEST_F(ListesTest, GradeGridPutsTheCurrentEmployeeOnEveryGrade)
{
    // The employee table stands on employee 12, on grade 9001 at echelon 5: his own net shows
    // at echelon 5 of that grade.
    ASSERT_TRUE(mDb->db_bv_personne.FindKey({12}));
    // The expected figure is the total of employee 12's treatment calculation, so the grid and the
    // pay calculation must agree.
    const double net = Total(*Calcul(TypePayeTraitement, 12), 1);
    const QString text = PrintPages([] { PrintGrilleGrades(); }).join(QLatin1Char('\n'));
    const qsizetype at = text.indexOf(QStringLiteral("GRADE : Agent de test"));
    ASSERT_GE(at, 0) << text.toStdString();
    // The block runs up to the next grade's heading, so the counts below cover this grade only.
    const QString block = text.mid(at, text.indexOf(QStringLiteral("GRADE : Second grade")) - at);
    EXPECT_EQ(MatchingLines(block, QStringLiteral("5ème\\s+") + Esc(FormatAmount(net))).size(), 1)
        << block.toStdString();
    // 13 echelon lines: 0, 1er, then 2ème through 12ème.
    EXPECT_EQ(MatchingLines(block, QStringLiteral("(0|\\d+er|\\d+ème)\\s+[0-9 ]+\\.\\d\\d")).size(), 13);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Catégorie :\\s+10")).match(block).hasMatch());
    EXPECT_TRUE(text.contains(QStringLiteral("GRADE : Second grade")));
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

TEST_F(ListesTest, IfcScaleShowsItsInstalledTextOrSaysItIsMissing)
{
    // ExeDir is pointed at the test's own directory, where the IFC text is not installed, and is
    // restored at the end.
    const QString savedExeDir = ExeDir;
    ExeDir = mDir.path();
    PrintPages([] { PrintBaremeIFC(); }, 0);
    // With the file absent, no document is written, and a single error prompt names ifc.qinf.
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(QStringLiteral("ifc.qinf")));
    EXPECT_EQ(mPrompter.prompter.entries[0].icon, MsgIcon::Error);

    // Writing the file at BaremeIFCPath makes the next print render its text, whose paragraph then
    // appears on the single page.
    QFile f(BaremeIFCPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<h1>BAREME IFC</h1><p>Catégorie 1 à 9 : 1 000,00 DA</p>");
    f.close();
    const QStringList pages = PrintPages([] { PrintBaremeIFC(); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Catégorie 1 à 9 : 1 000,00 DA")));
    ExeDir = savedExeDir;
}

TEST_F(ListesTest, RegisteredDocuments)
{
    // The routine table is saved here and put back at the end, because registrations outlive this
    // test.
    const std::map<int, TDocumentRoutine> saved = DocumentRoutines();
    const QString savedExeDir = ExeDir;
    ExeDir = mDir.path();
    const std::vector<int> numbers = {7, 8, 9, 10, 11, 12, 13, 14, 16, 22, 23, 24};
    // Each number first gets a null routine, so the checks after the call show what
    // RegisterScaleAndStatementDocuments itself installs.
    for (int n : numbers)
        RegisterDocumentRoutine(n, nullptr);
    // Number 15 is cleared too, so its registration depends only on whether the IFC file is
    // present.
    RegisterDocumentRoutine(15, nullptr);

    RegisterScaleAndStatementDocuments();
    for (int n : numbers)
        EXPECT_TRUE(HasDocumentRoutine(n)) << n;
    // The IFC text is not installed here.
    EXPECT_FALSE(HasDocumentRoutine(15));

    // The menu's list choice reaches the staff list; the typed matricule the declaration.
    TDocumentExtras extras;
    // ListIndex 1 selects the same column as PrintDiversListes(1), the social-security number.
    extras.ListIndex = 1;
    {
        // The output collects each document written while it is in scope, so its count rises with
        // each routine run.
        TDocumentPdfOutput out(mPdf);
        RunDocumentRoutine(8, extras);
        EXPECT_EQ(out.Count(), 1);
        EXPECT_TRUE(PdfText(mPdf).contains(QStringLiteral("( Numéro Sécurite Sociale )")));
        // Document 24 takes its employee from DocumentInfo.Matricule and its date from Date1, and
        // both show in the text.
        DocumentInfo.Matricule = 15;
        extras.Date1 = QStringLiteral("07/07/2024");
        RunDocumentRoutine(24, extras);
        EXPECT_EQ(out.Count(), 2);
        const QString text = PdfText(mPdf);
        EXPECT_TRUE(text.contains(QStringLiteral("QUINZE EMPLOYE")));
        EXPECT_TRUE(text.contains(QStringLiteral("07/07/2024")));
    }

    // An empty file is enough to register 15. The registration checks only that the file is
    // present, not what it contains.
    QFile f(BaremeIFCPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    RegisterScaleAndStatementDocuments();
    EXPECT_TRUE(HasDocumentRoutine(15));

    // Restores the saved routine table and ExeDir for the tests that follow.
    DocumentRoutines() = saved;
    ExeDir = savedExeDir;
}

} // namespace
