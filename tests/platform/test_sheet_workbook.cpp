/*
 * Exercises XlsxWorkbook and XlsxSheet end to end. SheetFixture::SetUp opens the fixture, and each
 * test then edits PAGE1 or PAGE2 through the cell setters, row copies and deletions, page breaks,
 * print areas and selection. Saved then writes a copy with SaveAs and reads it back through
 * SavedWorkbook to check values, styles, formulas, merges and defined names. FixtureWith builds
 * variants of the fixture by replacing one archive part, and a few tests open other templates from
 * BinDir. Edits must come before Saved, because the saved file reflects only what was done up to
 * that call.
 */
#include "platform/sheet/Workbook.h"
#include "platform/sheet/ZipParts.h"

#include "SavedWorkbook.h"
#include "TestSupport.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT inside SetUp ends the test before its body, so page1 and page2 are never null
// there.
struct SheetFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(SheetFixturePath()).isFile()) << SheetFixturePath().toStdString();
        ASSERT_TRUE(book.Open(SheetFixturePath())) << book.ErrorString().toStdString();
        page1 = book.Sheet(QStringLiteral("PAGE1"));
        page2 = book.Sheet(QStringLiteral("PAGE2"));
        ASSERT_NE(page1, nullptr);
        ASSERT_NE(page2, nullptr);
    }
    /// Saves the workbook and reads the file back.
    SavedWorkbook Saved()
    {
        const QString path = dir.filePath(QStringLiteral("saved.xlsx"));
        // EXPECT rather than ASSERT: a failed save is reported, and the reader then fails on the
        // missing file.
        EXPECT_TRUE(book.SaveAs(path)) << book.ErrorString().toStdString();
        SavedWorkbook saved(path);
        EXPECT_TRUE(saved.IsValid());
        return saved;
    }
    /// A copy of the fixture with one part replaced.
    QString FixtureWith(const QString& part, const QByteArray& data)
    {
        QFile f(SheetFixturePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        ZipParts parts;
        QString error;
        EXPECT_TRUE(parts.Read(f.readAll(), error));
        parts.SetPart(part, data);
        // Always the same name in the test's folder, so a second call overwrites the first copy.
        const QString path = dir.filePath(QStringLiteral("modele.xlt"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(parts.Write(error));
        return path;
    }

    QTemporaryDir dir;
    XlsxWorkbook book;
    XlsxSheet* page1 = nullptr;
    XlsxSheet* page2 = nullptr;
};

const QString P1 = QStringLiteral("PAGE1");
const QString P2 = QStringLiteral("PAGE2");

} // namespace

TEST_F(SheetFixture, CellsWrittenAsTextNumbersDatesAndFormulas)
{
    page1->SetText(5, 2, QStringLiteral("Kaddour Amina"));
    page1->SetText(5, 1, QStringLiteral("الأجر القاعدي"));
    page1->SetNumber(5, 3, 1234.5, QStringLiteral("#,##0.00"));
    // Read as a number: the blanks between thousands go, and the saved value is 1234567.05 with a
    // thousands format.
    page1->SetValue(5, 4, QStringLiteral("1 234 567.05"));  // an amount as documents print it
    page1->SetValue(5, 5, QStringLiteral("-12.50"));
    // A leading = makes a formula, which is saved without the =.
    page1->SetValue(5, 6, QStringLiteral("=C5+D5"));
    page1->SetValue(5, 7, QStringLiteral("123456789012"));  // an identity number stays text
    page1->SetValue(5, 8, QStringLiteral("29/02/2024"));    // a date given as text stays text
    // Saved as a day serial: 29 February 2024 is 45351 days after 30 December 1899.
    page1->SetDate(5, 9, QDate(2024, 2, 29));
    // An invalid date leaves the cell empty.
    page1->SetDate(5, 10, QDate());
    page1->SetText(2, 1, QStringLiteral("Autre libellé"));  // replaces a template text
    page1->SetText(2, 3, QString());                        // empties the amount, keeps its borders
    page1->SetNumber(3, 1, 7.0, QStringLiteral("0.00"));    // into a styled merged cell

    const SavedWorkbook saved = Saved();
    EXPECT_EQ(saved.Value(P1, "B5"), "Kaddour Amina");
    EXPECT_EQ(saved.Value(P1, "A5"), QStringLiteral("الأجر القاعدي"));
    EXPECT_EQ(saved.Value(P1, "C5"), "1234.5");
    EXPECT_EQ(saved.NumberFormat(P1, "C5"), "#,##0.00");
    EXPECT_FALSE(saved.IsText(P1, "D5"));
    EXPECT_EQ(saved.Value(P1, "D5"), "1234567.05");
    EXPECT_EQ(saved.NumberFormat(P1, "D5"), "#,##0.00");
    EXPECT_EQ(saved.Value(P1, "E5"), "-12.5");
    EXPECT_EQ(saved.Formula(P1, "F5"), "C5+D5");
    EXPECT_TRUE(saved.IsText(P1, "G5"));
    EXPECT_EQ(saved.Value(P1, "G5"), "123456789012");
    EXPECT_TRUE(saved.IsText(P1, "H5"));
    EXPECT_EQ(saved.Value(P1, "I5"), "45351");
    EXPECT_EQ(saved.NumberFormat(P1, "I5"), "dd/mm/yyyy");
    EXPECT_EQ(saved.Value(P1, "J5"), "");
    EXPECT_EQ(saved.Value(P1, "A2"), QStringLiteral("Autre libellé"));
    EXPECT_TRUE(saved.HasCell(P1, "C2"));
    EXPECT_EQ(saved.Value(P1, "C2"), "");
    EXPECT_EQ(saved.StyleAttribute(P1, "C2", "borderId"), 1);
    // The number format joins the cell's own style: the label's italic font stays.
    EXPECT_EQ(saved.Value(P1, "A3"), "7");
    EXPECT_EQ(saved.NumberFormat(P1, "A3"), "0.00");
    EXPECT_EQ(saved.StyleAttribute(P1, "A3", "fontId"), 2);
    // Template cells untouched; formulas keep no stale result and are recomputed on opening.
    EXPECT_EQ(saved.Value(P1, "A1"), "Titre du bloc");
    EXPECT_EQ(saved.Value(P1, "E2"), "5");
    EXPECT_EQ(saved.Formula(P1, "M2"), "C2+E2");
    EXPECT_EQ(saved.Value(P1, "M2"), "");
    EXPECT_TRUE(saved.FullCalcOnLoad());
    // Row 4 was never written, so it is absent.
    EXPECT_EQ(saved.RowNumbers(P1), (QList<int>{1, 2, 3, 5}));
}

TEST_F(SheetFixture, OffTheSheetRequestsAreRefused)
{
    // Row 0 lies above the first row, column 16385 is one past XFD, and NaN is no number a cell
    // can hold.
    EXPECT_THROW(page1->SetText(0, 1, QStringLiteral("x")), SheetError);
    EXPECT_THROW(page1->SetNumber(1, 16385, 1.0), SheetError);
    EXPECT_THROW(page1->SetNumber(1, 1, std::nan("")), SheetError);
    // Three rows copied to MaxSheetRows - 1 would end at MaxSheetRows + 1, past the last row.
    EXPECT_THROW(page1->CopyRows(1, 3, MaxSheetRows - 1), SheetError);
    // The first row comes after the last.
    EXPECT_THROW(page1->DeleteRows(3, 2), SheetError);
    EXPECT_THROW(page1->SetPrintArea(QStringLiteral("A1:")), SheetError);
    EXPECT_EQ(book.Sheet(QStringLiteral("PAGE9")), nullptr);
    // Sheet lookup ignores case.
    EXPECT_EQ(book.Sheet(QStringLiteral("page2")), page2);
}

TEST_F(SheetFixture, CopiedBlocksCarryValuesStylesHeightsMergesAndMovedFormulas)
{
    // The copy lands on rows 4 to 6, and the active cell moves to the first cell of the target.
    page1->CopyRows(1, 3, 4);
    EXPECT_EQ(page1->ActiveCell(), (CellAddress{4, 1}));
    page1->CopyRows(1, 3, 7);

    const SavedWorkbook saved = Saved();
    for (int block : {0, 3, 6}) {
        SCOPED_TRACE(block);
        // The template's column with the row moved by this block's offset: for block 3, C2 becomes
        // C5.
        const auto cell = [&](const char* column, int row) { return QString::fromLatin1(column) + QString::number(row + block); };
        EXPECT_EQ(saved.Value(P1, cell("A", 1)), "Titre du bloc");
        EXPECT_EQ(saved.Value(P1, cell("C", 2)), "10");
        EXPECT_EQ(saved.NumberFormat(P1, cell("C", 2)), "#,##0.00");
        EXPECT_EQ(saved.StyleAttribute(P1, cell("C", 2), "borderId"), 1);
        EXPECT_EQ(saved.Formula(P1, cell("M", 2)), QStringLiteral("C%1+E%1").arg(2 + block));
        // The relative C moves with the block, while the absolute $C$2 stays.
        EXPECT_EQ(saved.Formula(P1, cell("N", 2)), QStringLiteral("$C$2+C%1").arg(2 + block));
        EXPECT_EQ(saved.Formula(P1, cell("C", 3)), QStringLiteral("SUM(C%1:C%1)").arg(2 + block));
        EXPECT_DOUBLE_EQ(saved.RowHeight(P1, 1 + block), 30.0);
        EXPECT_DOUBLE_EQ(saved.RowHeight(P1, 3 + block), 20.0);
    }
    // Both template merges are repeated in each copied block.
    EXPECT_EQ(saved.Merges(P1), (QStringList{"A1:D1", "A3:B3", "A4:D4", "A6:B6", "A7:D7", "A9:B9"}));
    EXPECT_EQ(saved.RowNumbers(P1), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Page breaks are not copied; other sheets' formulas do not follow a copy.
    EXPECT_EQ(saved.PageBreakRows(P1), (QList<int>{3}));
    EXPECT_EQ(saved.Formula(P2, "A1"), "PAGE1!C2*2");
}

TEST_F(SheetFixture, CopyReplacesWhatTheTargetRowsHeld)
{
    page1->SetText(5, 14, QStringLiteral("à effacer"));
    page1->CopyRows(2, 3, 4);  // rows 4 and 5 become copies of rows 2 and 3
    // Source 1 to 3 onto 2 to 4: the copy reads the rows as they stood before it, so row 3 gets
    // the old row 2 (Libellé) and row 4 the old row 3 (Total).
    page1->CopyRows(1, 3, 2);  // overlapping the source
    const SavedWorkbook saved = Saved();
    // The text at N5 went when row 5 was replaced by a copy of row 3.
    EXPECT_FALSE(saved.HasCell(P1, "N5"));
    EXPECT_EQ(saved.Value(P1, "A2"), "Titre du bloc");
    EXPECT_EQ(saved.Value(P1, "A3"), "Libellé");
    EXPECT_EQ(saved.Formula(P1, "M3"), "C3+E3");
    EXPECT_EQ(saved.Value(P1, "A4"), "Total");
    EXPECT_EQ(saved.Value(P1, "A5"), "Total");
    // A2:D2 is A1:D1 moved down one row, A4:B4 is the moved A3:B3, and A5:B5 remains from the
    // first copy; the original A3:B3 lay in the target and was dropped.
    EXPECT_EQ(saved.Merges(P1), (QStringList{"A1:D1", "A2:D2", "A4:B4", "A5:B5"}));
}

TEST_F(SheetFixture, DeletedRowsMoveEverythingBelowUp)
{
    // Only row 2 goes, and the old row 3 becomes row 2.
    page1->DeleteRows(2, 2);
    EXPECT_EQ(page1->ActiveCell(), (CellAddress{2, 1}));
    EXPECT_EQ(page1->PrintArea(), "$A$1:$N$2");
    const SavedWorkbook saved = Saved();
    EXPECT_EQ(saved.Value(P1, "A2"), "Total");
    EXPECT_DOUBLE_EQ(saved.RowHeight(P1, 2), 20.0);
    // SUM over C2 alone named the deleted row, so it becomes #REF!, and so do PAGE2's references
    // to that row.
    EXPECT_EQ(saved.Formula(P1, "C2"), "SUM(#REF!)");
    EXPECT_EQ(saved.Merges(P1), (QStringList{"A1:D1", "A2:B2"}));
    // The break moves up with its row.
    EXPECT_EQ(saved.PageBreakRows(P1), (QList<int>{2}));
    EXPECT_EQ(saved.DefinedName(QStringLiteral("_xlnm.Print_Area"), 0), "PAGE1!$A$1:$N$2");
    EXPECT_EQ(saved.Formula(P2, "A1"), "PAGE1!#REF!*2");
    EXPECT_EQ(saved.Formula(P2, "A2"), "SUM(PAGE1!C2:C2)");
    EXPECT_EQ(saved.Formula(P2, "A3"), "PAGE1!#REF!");
    EXPECT_EQ(saved.RowNumbers(P1), (QList<int>{1, 2}));
}

TEST_F(SheetFixture, BlocksOfATemplateBlockThatIsThenDeleted)
{
    // As the statement exports do: one copied block per employee, each after a page break,
    // then the template block removed so the first employee starts on row 1.
    for (int k = 1; k <= 2; ++k) {
        // The copied blocks land on rows 4 to 6 and 7 to 9.
        const int offset = 3 * k;
        page1->SelectCell(offset + 1, 1);
        page1->AddPageBreak();
        page1->CopyRows(1, 3, offset + 1);
        page1->SetValue(offset + 2, 3, QStringLiteral("%1.00").arg(100 * k));
    }
    // Removing the template block moves the first copy to rows 1 to 3 and the second to rows 4 to
    // 6.
    page1->DeleteRows(1, 3);
    page1->SetPrintArea(QStringLiteral("$A$1:$N$6"));
    page1->Select();
    page1->SelectCell(1, 1);

    const SavedWorkbook saved = Saved();
    EXPECT_EQ(saved.Value(P1, "A1"), "Titre du bloc");
    EXPECT_EQ(saved.Value(P1, "C2"), "100");
    EXPECT_EQ(saved.Formula(P1, "M2"), "C2+E2");
    // $C$2 stayed absolute through the copy, so it still named template row 2, which this deletion
    // removed.
    EXPECT_EQ(saved.Formula(P1, "N2"), "#REF!+C2");  // its fixed part named a deleted row
    EXPECT_EQ(saved.Value(P1, "A4"), "Titre du bloc");
    EXPECT_EQ(saved.Value(P1, "C5"), "200");
    EXPECT_EQ(saved.Formula(P1, "M5"), "C5+E5");
    EXPECT_EQ(saved.Formula(P1, "C6"), "SUM(C5:C5)");
    EXPECT_EQ(saved.Merges(P1), (QStringList{"A1:D1", "A3:B3", "A4:D4", "A6:B6"}));
    // Only the break before the second block remains, now at row 4.
    EXPECT_EQ(saved.PageBreakRows(P1), (QList<int>{4}));
    EXPECT_EQ(saved.DefinedName(QStringLiteral("_xlnm.Print_Area"), 0), "PAGE1!$A$1:$N$6");
    EXPECT_EQ(saved.ActiveCell(P1), "A1");
}

TEST_F(SheetFixture, PrintAreaGoneWithItsRowsAndSetAgain)
{
    // Rows 1 to 3 hold the whole print area, so deleting them empties both the area and its
    // defined name.
    page1->DeleteRows(1, 3);
    EXPECT_EQ(page1->PrintArea(), "");
    // Corners in any order and case, given with the sheet prefix, are stored as an absolute range
    // without the prefix: b2:a1 becomes $A$1:$B$2.
    page2->SetPrintArea(QStringLiteral("PAGE2!b2:a1"));
    EXPECT_EQ(page2->PrintArea(), "$A$1:$B$2");
    const SavedWorkbook saved = Saved();
    EXPECT_EQ(saved.DefinedName(QStringLiteral("_xlnm.Print_Area"), 0), "");
    EXPECT_EQ(saved.DefinedName(QStringLiteral("_xlnm.Print_Area"), 1), "PAGE2!$A$1:$B$2");
}

TEST_F(SheetFixture, PageBreaksAboveTheActiveCell)
{
    page1->SelectCell(1, 1);
    page1->AddPageBreak();  // nothing above the first row
    page1->SelectCell(4, 2);
    page1->AddPageBreak();
    // A second break on the same row adds nothing.
    page1->AddPageBreak();
    // 3 is the fixture's own break, and 4 is the one added at the selected row.
    EXPECT_EQ(page1->PageBreaks(), (QList<int>{3, 4}));
    EXPECT_EQ(Saved().PageBreakRows(P1), (QList<int>{3, 4}));
}

TEST_F(SheetFixture, SelectedSheetAndCellAndCaptionAreSaved)
{
    EXPECT_EQ(book.ActiveSheet(), page1);
    page2->Select();
    // Row 2, column 3 is C2.
    page2->SelectCell(2, 3);
    book.SetCaption(QStringLiteral("Relevé de Paye Trimestriel"));
    EXPECT_EQ(book.ActiveSheet(), page2);
    const SavedWorkbook saved = Saved();
    // Tab index 1 is PAGE2, the second sheet.
    EXPECT_EQ(saved.ActiveTab(), 1);
    EXPECT_TRUE(saved.TabSelected(P2));
    EXPECT_FALSE(saved.TabSelected(P1));
    EXPECT_EQ(saved.ActiveCell(P2), "C2");
    EXPECT_EQ(saved.Title(), QStringLiteral("Relevé de Paye Trimestriel"));
}

TEST_F(SheetFixture, TheTemplateIsNeverWritten)
{
    const QByteArray before = FileFingerprint(SheetFixturePath());
    page1->SetText(1, 1, QStringLiteral("changé"));
    // Saving over the template is refused, with a message that names the template.
    EXPECT_FALSE(book.SaveAs(SheetFixturePath()));
    EXPECT_TRUE(book.ErrorString().contains(QStringLiteral("modèle"))) << book.ErrorString().toStdString();
    // A path through .. and . that leads to the same file is refused as well.
    EXPECT_FALSE(book.SaveAs(QDir(BinDir()).filePath(QStringLiteral("../tests/data/./sheet_fixture.xlsx"))));
    EXPECT_TRUE(book.SaveAs(dir.filePath(QStringLiteral("a.xlsx"))));
    EXPECT_EQ(FileFingerprint(SheetFixturePath()), before);
}

TEST_F(SheetFixture, AFailedSaveSaysWhyAndKeepsThePreviousFile)
{
    const QString missingFolder = dir.filePath(QStringLiteral("absent/classeur.xlsx"));
    // One folder of the path is missing: the save fails, names the path and creates nothing.
    EXPECT_FALSE(book.SaveAs(missingFolder));
    EXPECT_TRUE(book.ErrorString().contains(missingFolder)) << book.ErrorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    // A folder in the way: the save fails and the folder stays.
    const QString blocked = dir.filePath(QStringLiteral("bloque.xlsx"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bloque.xlsx")));
    EXPECT_FALSE(book.SaveAs(blocked));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(SheetWorkbook, TemplatesThatCannotBeReadSayWhy)
{
    QTemporaryDir dir;
    XlsxWorkbook book;
    const QString missing = dir.filePath(QStringLiteral("ATS_EMPL.XLT"));
    EXPECT_FALSE(book.Open(missing));
    // A failed open leaves the workbook closed, and a later SaveAs fails too.
    EXPECT_FALSE(book.IsOpen());
    EXPECT_TRUE(book.ErrorString().contains(QStringLiteral("introuvable")));
    EXPECT_TRUE(book.ErrorString().contains(missing));

    const QString notZip = dir.filePath(QStringLiteral("faux.xlt"));
    QFile f(notZip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ceci n'est pas un classeur");
    f.close();
    EXPECT_FALSE(book.Open(notZip));
    EXPECT_TRUE(book.ErrorString().contains(QStringLiteral("n'est pas un classeur lisible")));
    EXPECT_FALSE(book.SaveAs(dir.filePath(QStringLiteral("x.xlsx"))));
}

TEST_F(SheetFixture, ATrueTemplateGivesAnOrdinaryWorkbook)
{
    QFile f(SheetFixturePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ZipParts parts;
    QString error;
    ASSERT_TRUE(parts.Read(f.readAll(), error));
    QByteArray types = parts.Part(QStringLiteral("[Content_Types].xml"));
    // Makes the copy a template through its main part's content type.
    types.replace("spreadsheetml.sheet.main+xml", "spreadsheetml.template.main+xml");
    const QString path = FixtureWith(QStringLiteral("[Content_Types].xml"), types);

    XlsxWorkbook other;
    ASSERT_TRUE(other.Open(path)) << other.ErrorString().toStdString();
    const QString out = dir.filePath(QStringLiteral("depuis_modele.xlsx"));
    ASSERT_TRUE(other.SaveAs(out));
    // The saved file carries the ordinary workbook content type, not the template one.
    EXPECT_EQ(SavedWorkbook(out).WorkbookContentType(),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
}

TEST_F(SheetFixture, SharedFormulasAreWrittenOutInFull)
{
    // A shared-formula group: A1 holds the master text for A1:B3, and B1, A2 and B3 carry only
    // si=0. Each member gets the master moved by its offset from A1, so B1, one column right,
    // turns C2 into D2, and B3, one column and two rows away, turns it into D4.
    const QByteArray sheet2 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:B3\" si=\"0\">PAGE1!C2*2</f><v>20</v></c>"
        "<c r=\"B1\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
        "</sheetData></worksheet>";
    XlsxWorkbook other;
    ASSERT_TRUE(other.Open(FixtureWith(QStringLiteral("xl/worksheets/sheet2.xml"), sheet2)));
    // Copying rows 1 to 3 to row 11 moves B3 down ten rows, so D4 becomes D14.
    other.Sheet(P2)->CopyRows(1, 3, 11);
    const QString out = dir.filePath(QStringLiteral("partagees.xlsx"));
    ASSERT_TRUE(other.SaveAs(out)) << other.ErrorString().toStdString();
    const SavedWorkbook saved(out);
    EXPECT_EQ(saved.Formula(P2, "A1"), "PAGE1!C2*2");
    EXPECT_EQ(saved.Formula(P2, "B1"), "PAGE1!D2*2");
    EXPECT_EQ(saved.Formula(P2, "A2"), "PAGE1!C3*2");
    EXPECT_EQ(saved.Formula(P2, "B3"), "PAGE1!D4*2");
    EXPECT_EQ(saved.Formula(P2, "B13"), "PAGE1!D14*2");
    // The cached 20 is not kept, so A1 reads as empty.
    EXPECT_EQ(saved.Value(P2, "A1"), "");
}

TEST(SheetWorkbook, CopiedRowsKeepEveryMergedAreaOfTheirSourceAndDropThoseTheyCover)
{
    // The plain rule, area by area: an area wholly in the source rows is copied with them;
    // an area that reaches into the target rows goes.
    const auto rule = [](QList<CellRange> areas, int first, int last, int target) {
        // For the copy of 60 to 67, delta is 7 and targetLast is 67.
        const int delta = target - first;
        const int targetLast = target + last - first;
        QList<CellRange> copied;
        // Copied areas are taken from the list before anything is removed, and only areas lying
        // wholly in the source rows qualify.
        for (const CellRange& m : areas)
            if (m.top >= first && m.bottom <= last)
                copied.append(CellRange{m.top + delta, m.left, m.bottom + delta, m.right});
        // Any area that overlaps the target rows goes, even one that was just copied from.
        areas.removeIf([&](const CellRange& m) { return m.bottom >= target && m.top <= targetLast; });
        return areas + copied;
    };
    const auto names = [](const QList<CellRange>& areas) {
        QStringList out;
        for (const CellRange& m : areas)
            out << CellRangeName(m);
        // Sorted, so the comparison ignores the order in which areas are stored.
        out.sort();
        return out;
    };
    XlsxWorkbook book;
    ASSERT_TRUE(book.Open(QDir(BinDir()).filePath(QStringLiteral("ATS_2025.XLT")))) << book.ErrorString().toStdString();
    XlsxSheet* sheet = book.Sheet(QStringLiteral("PAGE1"));
    ASSERT_NE(sheet, nullptr);
    // The sheet's block (rows 1 to 111) holds an area of six rows, A65:AR70.
    ASSERT_TRUE(names(sheet->MergedRanges()).contains(QStringLiteral("A65:AR70")));
    const struct {
        int first, last, target;
    } copies[] = {
        {1, 111, 112},  // a whole block below
        {1, 111, 223},
        {60, 60, 67},   // one row onto the middle of the tall area: the area goes
        {66, 66, 300},  // part of a tall area: nothing of it is copied
        {112, 222, 150},  // over the lower half of a block and beyond it
        {5, 5, 5},
    };
    // The model starts from the sheet's real areas and is carried through every copy, so each step
    // checks the effect of all copies made so far.
    QList<CellRange> expected = sheet->MergedRanges();
    for (const auto& c : copies) {
        SCOPED_TRACE(QStringLiteral("%1:%2 -> %3").arg(c.first).arg(c.last).arg(c.target).toStdString());
        sheet->CopyRows(c.first, c.last, c.target);
        // Copying rows onto themselves changes no area, so the model is left as it is.
        if (c.target != c.first)
            expected = rule(expected, c.first, c.last, c.target);
        EXPECT_EQ(names(sheet->MergedRanges()), names(expected));
    }
}
