/*
 * Checks the spreadsheet export layer against a template workbook: cells written by name or by row
 * and column, row blocks copied below page breaks, and the file that showing the workbook saves
 * and hands to the desktop. The fixture opens the template into the shared MSExcel before each
 * test and releases it afterwards. It moves the program folder into a temporary folder so every
 * export lands in its exports subfolder, fixes the clock so file names are predictable, and uses a
 * desktop stub that records what it opens. Each test writes through the Excel functions, calls
 * ExcelShow, then reopens MSExcel.SavedPath with SavedWorkbook to check what was stored.
 */
#include "common/BVLibEnv.h"
#include "common/BVLibExcel.h"
#include "common/Clock.h"

#include "../platform/SavedWorkbook.h"
#include "OpeningDesktop.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// The exports' record on the test workbook, with the program's folder in a temporary
/// folder, a fixed clock and a desktop that records what it opens.
struct ExcelFixture : ::testing::Test {
    void SetUp() override
    {
        // ExeDir is global: it is kept here so TearDown can put it back for later tests, and
        // replaced so that exports are written under dir.
        savedExeDir = ExeDir;
        ExeDir = dir.path();
        // The stub has to be in place before any ExcelShow, which opens the saved file through the
        // desktop services.
        SetDesktopServices(&desktop);
        ASSERT_TRUE(ExcelOpenWorkbook(MSExcel, SheetFixturePath()));
    }
    void TearDown() override
    {
        // The workbook is released first, while the test's desktop and program folder are still in
        // place.
        ExcelRelease(MSExcel);
        SetDesktopServices(nullptr);
        ExeDir = savedExeDir;
    }
    QStringList Exports() const { return QDir(dir.filePath(QStringLiteral("exports"))).entryList(QDir::Files); }

    QTemporaryDir dir;
    QString savedExeDir;
    OpeningDesktop desktop;
    // Every message shown to the operator lands in prompts.prompter.entries, which the tests count
    // and search.
    PrompterGuard prompts;
    FixedClock clock{QDateTime(QDate(2025, 3, 31), QTime(14, 5, 9))};
    // Declared after clock, so it is built after it and destroyed before it; every export
    // timestamp reads the fixed instant above.
    ScopedClock clockScope{clock};
};

} // namespace

TEST(ExcelCellReference, LettersMakeTheColumnAndDigitsTheRow)
{
    struct Case {
        const char* reference;
        int row;
        int column;
    };
    // Letters are a base-26 column count: "AF" is 1×26+6 = 32, "BY" 2×26+25 = 77, "CC" 3×26+3 =
    // 81. Case, surrounding blanks, leading zeros in the row and "$" markers make no difference,
    // and an empty reference gives row 0, column 0.
    const Case cases[] = {
        {"b10", 10, 2}, {"AF8", 8, 32}, {" A04 ", 4, 1}, {"BY12", 12, 77}, {"CC39", 39, 81}, {"$A$1", 1, 1}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(ExcelCellAddress(QString::fromLatin1(c.reference)), (CellAddress{c.row, c.column}));
    }
}

TEST(ExcelWorkbook, AMissingTemplateStartsNothingAndSaysSo)
{
    PrompterGuard prompts;
    TMSExcel excel;
    QTemporaryDir dir;
    // A fresh empty folder, so the template path can never exist.
    const QString path = dir.filePath(QStringLiteral("ATS_CNR.XLT"));
    EXPECT_FALSE(ExcelOpenWorkbook(excel, path));
    EXPECT_FALSE(excel.Application);
    EXPECT_FALSE(excel.Workbook);
    // Exactly one prompt, and it names the missing path; ExcelShow then refuses because no
    // workbook was opened.
    ASSERT_EQ(prompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(prompts.prompter.entries[0].text.contains(path));
    EXPECT_FALSE(ExcelShow(excel));
}

TEST_F(ExcelFixture, CellsByNameWithARowOffsetAndOnlyTheSelectedSheet)
{
    // With no sheet selected the write is dropped, so A5 is still absent at the end.
    ExcelSetCell(MSExcel, QStringLiteral("A5"), QStringLiteral("sans feuille"));  // no sheet selected: nothing
    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
    // The last argument shifts the row: b10 with an offset of 39 lands in B49.
    ExcelSetCell(MSExcel, QStringLiteral("b10"), QStringLiteral("Nom"), 39);
    // A text that reads like a number keeps its leading zero.
    ExcelSetCell(MSExcel, QStringLiteral("AF8"), QStringLiteral("0123456"));
    // An amount is stored rounded to the centime (1234.499 is read back as 1234.5) and carries the
    // grouped two-decimal number format.
    ExcelSetCell(MSExcel, QStringLiteral("C10"), TExcelValue::Amount(1234.499));
    // The saved formula text has no leading "=" (it reads "C10+E10").
    ExcelSetCell(MSExcel, QStringLiteral("M10"), TExcelValue::Formula(QStringLiteral("=C10+E10")));
    // A text is a text, whatever it reads like.
    ExcelSetCell(MSExcel, QStringLiteral("A20"), QStringLiteral("=1+2"));
    ExcelSetCell(MSExcel, QStringLiteral("A21"), QStringLiteral("12.50"));
    ExcelSetCell(MSExcel, QStringLiteral("A22"), QStringLiteral("1 234.50"));
    ExcelSetCell(MSExcel, QStringLiteral("D10"), 12.5);
    // A date is stored as a number, not as text.
    ExcelSetCell(MSExcel, QStringLiteral("E10"), QDate(2025, 3, 31));
    // XFE lies past the last column a sheet can have. Named writes that fall outside the sheet are
    // dropped without an error, as is the offset one below (row 1 − 5 = −4).
    ExcelSetCell(MSExcel, QStringLiteral("XFE1"), QStringLiteral("hors feuille"));  // swallowed
    ExcelSetCell(MSExcel, QStringLiteral("A1"), QStringLiteral("décalé"), -5);     // swallowed
    // Row 11, column 3 is C11.
    ExcelSetCells(MSExcel, 11, 3, QStringLiteral("2025"));
    // Unlike the named form, the row-and-column form throws SheetError for row 0, and an unknown
    // sheet name throws too.
    EXPECT_THROW(ExcelSetCells(MSExcel, 0, 3, 1.0), SheetError);
    EXPECT_THROW(ExcelSelectSheet(MSExcel, QStringLiteral("PAGE7")), SheetError);
    ASSERT_TRUE(ExcelShow(MSExcel));

    const SavedWorkbook saved(MSExcel.SavedPath);
    const QString p1 = QStringLiteral("PAGE1");
    EXPECT_EQ(saved.Value(p1, "B49"), "Nom");
    EXPECT_EQ(saved.Value(p1, "AF8"), "0123456");
    EXPECT_EQ(saved.Value(p1, "C10"), "1234.5");
    EXPECT_EQ(saved.NumberFormat(p1, "C10"), "#,##0.00");
    EXPECT_EQ(saved.Formula(p1, "M10"), "C10+E10");
    for (const char* cell : {"A20", "A21", "A22"}) {
        SCOPED_TRACE(cell);
        EXPECT_TRUE(saved.IsText(p1, QString::fromLatin1(cell)));
        EXPECT_TRUE(saved.Formula(p1, QString::fromLatin1(cell)).isEmpty());
    }
    EXPECT_EQ(saved.Value(p1, "A20"), "=1+2");
    EXPECT_EQ(saved.Value(p1, "A21"), "12.50");
    EXPECT_EQ(saved.Value(p1, "A22"), "1 234.50");
    EXPECT_EQ(saved.Value(p1, "D10"), "12.5");
    EXPECT_EQ(saved.Value(p1, "E10"), "45747");
    EXPECT_EQ(saved.Value(p1, "C11"), "2025");
    // A1 keeps the template's own text because the offset write was dropped.
    EXPECT_EQ(saved.Value(p1, "A1"), "Titre du bloc");
    EXPECT_FALSE(saved.HasCell(p1, "A5"));
}

TEST_F(ExcelFixture, BlocksPerEmployeeAfterPageBreaksThenTheTemplateBlockDeleted)
{
    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
    ExcelSetCaption(MSExcel, QStringLiteral("Relevé de Paye Trimestriel"));
    const int height = 3;
    for (int k = 1; k <= 2; ++k) {
        // With a height of 3, k = 1 gives offset 3: a break before row 4, template rows 1–3 copied
        // to rows 4–6, and C2 + 3 = C5 set to 100. k = 2 fills rows 7–9 and sets C8 to 200.
        const int offset = height * k;
        ExcelSelectCell(MSExcel, offset + 1, 1);
        ExcelPageBreak(MSExcel);
        ExcelCopyRows(MSExcel, QStringLiteral("1:%1").arg(height), offset + 1);
        ExcelSetCell(MSExcel, QStringLiteral("C2"), TExcelValue::Amount(k * 100), offset);
    }
    // Deleting rows 1–3 moves everything up by three. C5 becomes C2 (100) and C8 becomes C5 (200).
    // The breaks before rows 4 and 7 become breaks before rows 1 and 4, and only 4 is saved.
    ExcelDeleteRows(MSExcel, QStringLiteral("1:%1").arg(height));
    // Two blocks of three rows, so the print area ends at row 6.
    ExcelSetPrintArea(MSExcel, QStringLiteral("$A$1:$N$%1").arg(height * 2));
    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
    ExcelSelectCell(MSExcel, 1, 1);
    // A malformed row range throws instead of copying.
    EXPECT_THROW(ExcelCopyRows(MSExcel, QStringLiteral("1:x"), 4), SheetError);
    ASSERT_TRUE(ExcelShow(MSExcel));

    const SavedWorkbook saved(MSExcel.SavedPath);
    const QString p1 = QStringLiteral("PAGE1");
    EXPECT_EQ(saved.Value(p1, "C2"), "100");
    EXPECT_EQ(saved.Value(p1, "C5"), "200");
    // A formula copied with the block has its references moved along with its rows.
    EXPECT_EQ(saved.Formula(p1, "M5"), "C5+E5");
    EXPECT_EQ(saved.PageBreakRows(p1), (QList<int>{4}));
    EXPECT_EQ(saved.DefinedName(QStringLiteral("_xlnm.Print_Area"), 0), "PAGE1!$A$1:$N$6");
    EXPECT_EQ(saved.Title(), QStringLiteral("Relevé de Paye Trimestriel"));
    // The file name is the caption followed by the clock's date and time, with hyphens in the
    // time.
    EXPECT_EQ(QFileInfo(MSExcel.SavedPath).fileName(), QStringLiteral("Relevé de Paye Trimestriel 2025-03-31 14-05-09.xlsx"));
}

TEST_F(ExcelFixture, ShowingSavesANewFileBesideTheProgramAndOpensIt)
{
    // Taken before any write, to check later that the template file itself is never changed.
    const QByteArray before = FileFingerprint(SheetFixturePath());
    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
    ExcelSetCell(MSExcel, QStringLiteral("A1"), QStringLiteral("Rempli"));
    EXPECT_EQ(MSExcel.Workbook->Caption(), QStringLiteral("Classeur d'essai"));  // the template's title
    // With an empty caption the file is named after the template file's base name.
    ExcelSetCaption(MSExcel, QString());  // without a title, the file is named after the template
    ASSERT_TRUE(ExcelShow(MSExcel));
    const QString first = MSExcel.SavedPath;
    // The file is saved in exports under the program folder and opened once through the desktop,
    // with no prompt.
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(dir.filePath(QStringLiteral("exports"))).absolutePath());
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("sheet_fixture 2025-03-31 14-05-09.xlsx"));
    EXPECT_EQ(desktop.opened, QStringList{first});
    EXPECT_TRUE(prompts.prompter.entries.empty());

    // Shown again in the same second: another file, the first one kept.
    ASSERT_TRUE(ExcelShow(MSExcel));
    EXPECT_EQ(QFileInfo(MSExcel.SavedPath).fileName(), QStringLiteral("sheet_fixture 2025-03-31 14-05-09 (2).xlsx"));
    EXPECT_EQ(Exports().size(), 2);
    EXPECT_EQ(FileFingerprint(SheetFixturePath()), before);
    EXPECT_EQ(SavedWorkbook(first).Value(QStringLiteral("PAGE1"), "A1"), "Rempli");

    ExcelRelease(MSExcel);
    // Release clears both the workbook and the sheet, so showing has nothing left to save.
    EXPECT_FALSE(MSExcel.Workbook);
    EXPECT_EQ(MSExcel.Sheet, nullptr);
    EXPECT_FALSE(ExcelShow(MSExcel));
}

TEST_F(ExcelFixture, WithoutASpreadsheetProgramTheOperatorLearnsWhereTheFileIs)
{
    // The desktop reports no spreadsheet program. The file is still saved, and the operator gets
    // one prompt with the path in native separators.
    desktop.hasSpreadsheetProgram = false;
    ASSERT_TRUE(ExcelShow(MSExcel));
    ASSERT_EQ(prompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(prompts.prompter.entries[0].text.contains(QDir::toNativeSeparators(MSExcel.SavedPath)));
    EXPECT_TRUE(QFileInfo(MSExcel.SavedPath).isFile());

    // With no desktop services at all, the same prompt is given, which makes the second entry.
    SetDesktopServices(nullptr);  // no desktop at all
    ASSERT_TRUE(ExcelShow(MSExcel));
    EXPECT_EQ(prompts.prompter.entries.size(), 2u);
}

TEST_F(ExcelFixture, AFailedSaveIsToldWithItsReason)
{
    // A file where the exports folder should be.
    QFile blocker(dir.filePath(QStringLiteral("exports")));
    // A plain file named exports stops the folder from being created, so the save cannot succeed.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A failed save returns false, gives one prompt naming the folder and opens nothing.
    EXPECT_FALSE(ExcelShow(MSExcel));
    ASSERT_EQ(prompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(prompts.prompter.entries[0].text.contains(QStringLiteral("exports")));
    EXPECT_TRUE(desktop.opened.isEmpty());
}
