/*
 * Tests the spreadsheet reference helpers: converting column letters to numbers and back, parsing
 * and naming cells and ranges, moving the relative parts of formulas copied by a row or column
 * offset, rewriting formulas after rows of a named sheet are deleted, and quoting sheet names.
 * Each case table is checked entry by entry under SCOPED_TRACE, so a failure names the input that
 * broke.
 */
#include "platform/sheet/SheetRefs.h"

#include <gtest/gtest.h>

TEST(SheetRefs, ColumnLettersBothWays)
{
    // Letters count in base 26 with A as 1 and no zero digit: "AF" is 1×26+6 = 32, and "XFD" is
    // 24×676+6×26+4 = 16384, the last column accepted.
    const std::pair<const char*, int> cases[] = {
        {"A", 1}, {"Z", 26}, {"AA", 27}, {"AF", 32}, {"AZ", 52}, {"BA", 53}, {"BY", 77}, {"CC", 81},
        {"ZZ", 702}, {"AAA", 703}, {"XFD", 16384},
    };
    for (const auto& [letters, column] : cases) {
        SCOPED_TRACE(letters);
        EXPECT_EQ(ColumnNumber(QString::fromLatin1(letters)), column);
        EXPECT_EQ(ColumnLetters(column), QString::fromLatin1(letters));
    }
    EXPECT_EQ(ColumnNumber(u"af"), 32);
    // Zero means refused: one column past XFD, digits, four letters and a non-ASCII letter all
    // give it.
    for (const char* bad : {"", "XFE", "A1", "ABCD", "É"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ColumnNumber(QString::fromUtf8(bad)), 0);
    }
    EXPECT_TRUE(ColumnLetters(0).isEmpty());
    EXPECT_TRUE(ColumnLetters(16385).isEmpty());
}

TEST(SheetRefs, CellNamesAndRanges)
{
    // CellAddress lists the row before the column, so B10 is {10, 2}; "$" markers are accepted and
    // dropped.
    EXPECT_EQ(ParseCellName(u"B10"), (CellAddress{10, 2}));
    EXPECT_EQ(ParseCellName(u"$AF$8"), (CellAddress{8, 32}));
    EXPECT_EQ(ParseCellName(u"xfd1048576"), (CellAddress{1048576, 16384}));
    // "PAGE1" fails because four letters cannot name a column, so sheet names are never taken as
    // cells.
    for (const char* bad : {"", "A0", "A1048577", "10", "B", "B10C", "PAGE1", "B 10"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseCellName(QString::fromLatin1(bad)).IsValid());
    }
    EXPECT_EQ(CellName(49, 2), "B49");
    // Ranges are stored as first row, first column, last row, last column, reordered so that D4:B2
    // becomes {2, 2, 4, 4}.
    EXPECT_EQ(ParseCellRange(u"$A$1:$N$78"), (CellRange{1, 1, 78, 14}));
    EXPECT_EQ(ParseCellRange(u"D4:B2"), (CellRange{2, 2, 4, 4}));
    EXPECT_EQ(ParseCellRange(u"C3"), (CellRange{3, 3, 3, 3}));
    EXPECT_FALSE(ParseCellRange(u"A1:"));
    EXPECT_EQ(CellRangeName(CellRange{1, 1, 78, 14}, true), "$A$1:$N$78");
    EXPECT_EQ(CellRangeName(CellRange{3, 3, 3, 3}), "C3");
}

TEST(SheetRefs, FormulasCopiedDownMoveTheirRelativeParts)
{
    struct Case {
        const char* formula;
        int rows;
        const char* expected;
    };
    // Only unmarked rows move: "$C$2+C2" shifted by 39 keeps $C$2 and turns C2 into C41; text
    // inside quotes, function names such as LOG10 and whole-column ranges stay as they are; a row
    // pushed below 1 becomes #REF!.
    const Case cases[] = {
        {"C10+E10+G10+I10+K10", 39, "C49+E49+G49+I49+K49"},
        {"$C$2+C2", 39, "$C$2+C41"},
        {"C$2+$C2", 10, "C$2+$C12"},
        {"SUM(C2:C10)", 5, "SUM(C7:C15)"},
        {"SUM($C$2:C10)", 5, "SUM($C$2:C15)"},
        {"PAGE1!C2*2", 1, "PAGE1!C3*2"},
        {"'Feuille 2'!A1+'l''an'!B2", 1, "'Feuille 2'!A2+'l''an'!B3"},
        {"IF(A1=\"B2 et C3\",LOG10(A1),0)", 1, "IF(A2=\"B2 et C3\",LOG10(A2),0)"},
        {"SUM(1:3)+SUM($5:$6)", 2, "SUM(3:5)+SUM($5:$6)"},
        {"SUM(A:A)", 5, "SUM(A:A)"},
        {"A1*1.5E3+2", 1, "A2*1.5E3+2"},
        {"_xlfn.CONCAT(A1,TRUE)", 1, "_xlfn.CONCAT(A2,TRUE)"},
        {"A2", -2, "#REF!"},
        {"PAGE1!A2+B9", -5, "PAGE1!#REF!+B4"},
        {"A3", -2, "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(ShiftFormula(QString::fromUtf8(c.formula), c.rows), QString::fromUtf8(c.expected));
    }
    // The third argument moves columns: B2 shifted by one row and two columns becomes D3.
    EXPECT_EQ(ShiftFormula(QStringLiteral("B2+$B$2"), 1, 2), "D3+$B$2");
}

TEST(SheetRefs, FormulasAfterRowsDeleted)
{
    struct Case {
        const char* formula;
        bool onThatSheet;
        int first;
        int last;
        const char* expected;
    };
    // With rows 1 to 39 deleted, C41 becomes C2; a cell inside the deleted rows becomes #REF!, and
    // a range loses only its deleted part, so C10:C50 becomes C1:C11.
    const Case cases[] = {
        {"C41+E41", true, 1, 39, "C2+E2"},
        {"$C$45*2", true, 1, 39, "$C$6*2"},
        {"C10", true, 1, 39, "#REF!"},
        {"SUM(C1:C39)", true, 1, 39, "SUM(#REF!)"},
        {"SUM(C10:C50)", true, 1, 39, "SUM(C1:C11)"},   // shrinks from the top
        {"SUM(C2:C45)", true, 10, 20, "SUM(C2:C34)"},   // deleted rows inside the range
        {"SUM(C2:C15)", true, 10, 20, "SUM(C2:C9)"},    // shrinks from the bottom
        {"SUM(40:78)", true, 1, 39, "SUM(1:39)"},
        {"SUM(A:A)", true, 1, 39, "SUM(A:A)"},
        {"C5", true, 10, 12, "C5"},                    // above the deleted rows
        {"C45", false, 1, 39, "C45"},                  // unqualified on another sheet
        {"PAGE1!C45", false, 1, 39, "PAGE1!C6"},
        {"page1!C45", false, 1, 39, "page1!C6"},       // sheet names compare without case
        {"PAGE2!C45+C45", true, 1, 39, "PAGE2!C45+C6"},
        {"PAGE1!$A$1:$N$117", false, 1, 39, "PAGE1!$A$1:$N$78"},
        {"PAGE1!C20", false, 1, 39, "PAGE1!#REF!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // Unqualified references change only when the formula is on PAGE1 itself; references
        // qualified with PAGE1 change wherever the formula is.
        EXPECT_EQ(FormulaAfterRowsDeleted(QString::fromUtf8(c.formula), QStringLiteral("PAGE1"), c.onThatSheet,
                                          c.first, c.last),
                  QString::fromUtf8(c.expected));
    }
}

TEST(SheetRefs, SheetNamesQuotedWhenNeeded)
{
    // A name is quoted when it could be read as a cell or column, is all digits, or holds a space
    // or an apostrophe, which is then doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"PAGE1", "PAGE1"},   {"Feuille 2", "'Feuille 2'"}, {"A1", "'A1'"},
        {"2024", "'2024'"},   {"l'année", "'l''année'"},    {"AB", "'AB'"},
    };
    for (const auto& [name, quoted] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(QuotedSheetName(QString::fromUtf8(name)), QString::fromUtf8(quoted));
    }
}
