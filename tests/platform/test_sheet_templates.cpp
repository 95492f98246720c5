// The spreadsheet templates laid beside the program: each has the sheets the exports
// select, and every cell the exports write is visible (a plain cell or the first cell of a
// merged area, never a cell hidden under another's merge) and inside its block of rows.
#include "platform/sheet/Workbook.h"

#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct TemplateCells {
    const char* file;
    const char* sheet;
    int blockRows;  // rows of the block copied per employee (0: no block)
    QStringList cells;
};

/// The cells written into the yearly blocks of the pension dossier's pay grid.
QStringList PensionGridCells()
{
    QStringList cells;
    for (int block = 0; block < 5; ++block) {
        const int top = 10 + 20 * block;
        for (int column = 3; column <= 14; ++column)
            for (int row = top; row <= top + 16; ++row)
                cells << CellName(row, column);
        for (int row = top + 2; row <= top + 16; ++row)
            cells << CellName(row, 1);
        cells << CellName(top + 17, 12);  // signature line in column L
    }
    return cells;
}

/// Item rows of the quarterly statement: caption, five amounts and their sum.
QStringList QuarterlyItemCells()
{
    QStringList cells;
    for (int row = 10; row <= 39; ++row)
        for (const char* column : {"A", "C", "E", "G", "I", "K", "M"})
            cells << QString::fromLatin1(column) + QString::number(row);
    return cells;
}

const std::vector<TemplateCells>& Templates()
{
    static const std::vector<TemplateCells> all = {
        {"ATS_EMPL.XLT", "PAGE1", 0, {"G2", "A8", "A9", "AF8", "G13", "G14", "O14", "AF14", "S17", "X14", "G19"}},
        {"ATS_EMPL.XLT", "PAGE2", 0, QStringList{"A2", "C6", "H7", "K8", "C7", "K6"} + PensionGridCells()},
        {"ATS_EMPL.XLT", "PAGE3", 0, {"K22"}},
        {"ATS_EMPL.XLT", "PAGE4", 0, {"H2", "M10", "J27", "B10", "AG27", "M12", "I29", "AE14", "I31", "M14", "T31",
                                      "B14", "AG29", "T16", "O33", "B18", "G35"}},
        {"ATS_2025.XLT", "PAGE1", 111, {"N16", "AA19", "N22", "J25", "H37", "AM37", "AA40", "I44", "V44", "J47",
                                        "K50", "AF59"}},
        {"ATS_2025.XLT", "PAGE2", 68, {"CC39", "BI38", "C12", "U12", "BF12", "BY12"}},
        {"ATS_CNR.XLT", "PAGE1", 0, {"H2", "K9", "B11", "F13", "F15", "O15", "AA15", "R17", "R25"}},
        {"ATS_NP_AF.XLT", "PAGE1", 0, {"A4", "A5", "G12", "M26", "G16", "D17", "L17", "E18", "H19"}},
        {"releve_paye_trimestriel.xlt", "PAGE1", 39,
         QStringList{"K1", "E1", "E2", "B5", "I5", "B6", "I6", "I7", "B7", "K6", "N7", "N6"} + QuarterlyItemCells()},
    };
    return all;
}

} // namespace

TEST(SheetTemplates, EveryWrittenCellIsVisibleOnItsSheet)
{
    for (const TemplateCells& t : Templates()) {
        SCOPED_TRACE(std::string(t.file) + " " + t.sheet);
        XlsxWorkbook book;
        ASSERT_TRUE(book.Open(QDir(BinDir()).filePath(QString::fromLatin1(t.file)))) << book.ErrorString().toStdString();
        XlsxSheet* sheet = book.Sheet(QString::fromLatin1(t.sheet));
        ASSERT_NE(sheet, nullptr);
        const QList<CellRange> merges = sheet->MergedRanges();
        for (const QString& name : t.cells) {
            const CellAddress cell = ParseCellName(name);
            ASSERT_TRUE(cell.IsValid()) << name.toStdString();
            for (const CellRange& m : merges) {
                const bool inside = cell.row >= m.top && cell.row <= m.bottom && cell.column >= m.left
                                    && cell.column <= m.right;
                const bool first = cell.row == m.top && cell.column == m.left;
                EXPECT_TRUE(!inside || first) << name.toStdString() << " is hidden under " << CellRangeName(m).toStdString();
            }
            if (t.blockRows > 0) {
                EXPECT_LE(cell.row, t.blockRows) << name.toStdString();
            }
        }
        for (const CellRange& m : merges)
            if (t.blockRows > 0) {
                EXPECT_LE(m.bottom, t.blockRows) << CellRangeName(m).toStdString() << " leaves the block";
            }
    }
}

TEST(SheetTemplates, TheQuarterlyStatementPrintsItsBlock)
{
    XlsxWorkbook book;
    ASSERT_TRUE(book.Open(QDir(BinDir()).filePath(QStringLiteral("releve_paye_trimestriel.xlt"))));
    EXPECT_EQ(book.Sheet(QStringLiteral("PAGE1"))->PrintArea(), "$A$1:$N$39");
    EXPECT_EQ(book.Caption(), QStringLiteral("Relevé de Paye Trimestriel"));
}
