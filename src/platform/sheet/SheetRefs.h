#pragma once
// Cell names, ranges and the references inside formulas, as a spreadsheet writes them
// ("B10", "$AF$8", "A1:N39", "PAGE1!$A$1:$N$78", "'Feuille 2'!C3", "1:39").
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

/// Rows and columns of a worksheet, from 1.
constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;

/// Column number of column letters, compared upper-cased: "A" → 1, "Z" → 26, "AA" → 27,
/// "AF" → 32; 0 when `letters` is empty, holds anything but letters or lies past XFD.
int ColumnNumber(QStringView letters);
/// Letters of a column number (1 → "A", 27 → "AA"); empty outside 1..16384.
QString ColumnLetters(int column);

/// One cell, row and column from 1; both 0 when not a cell.
struct CellAddress {
    int row = 0;
    int column = 0;
    bool IsValid() const { return row >= 1 && row <= MaxSheetRows && column >= 1 && column <= MaxSheetColumns; }
    bool operator==(const CellAddress&) const = default;
};

/// "B10" → row 10, column 2; "$AF$8" → row 8, column 32. Invalid for anything else.
CellAddress ParseCellName(QStringView name);
/// "B10" for row 10, column 2.
QString CellName(int row, int column);

/// A rectangle of cells, both ends included.
struct CellRange {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool operator==(const CellRange&) const = default;
};

/// "A1:D1", "$A$1:$N$78" or a single cell "B2"; the ends are put in order. Nothing for
/// any other text.
std::optional<CellRange> ParseCellRange(QStringView text);
/// "A1:D1", or "B2" for a single cell; with `absolute` every part gets its "$".
QString CellRangeName(const CellRange& range, bool absolute = false);

/// The new place of a block of rows once rows `first`..`last` are deleted (rows below move
/// up): nothing when the whole block was deleted, else the block shrunk and moved.
std::optional<std::pair<int, int>> RowsAfterDeletion(int top, int bottom, int first, int last);

/// One reference inside a formula.
struct FormulaRef {
    enum Kind { Cell, Area, Rows, Columns };
    Kind kind = Cell;
    /// The sheet named before "!", unquoted; empty when the reference is not qualified.
    QString sheet;
    int row1 = 0, column1 = 0, row2 = 0, column2 = 0;  // unused parts are 0 (Rows: no columns)
    bool absRow1 = false, absColumn1 = false, absRow2 = false, absColumn2 = false;
};

/// A reference editor: returns the reference changed, or nothing for a reference that no
/// longer exists (written "#REF!", after its sheet when it had one).
using FormulaRefEditor = std::function<std::optional<FormulaRef>(const FormulaRef&)>;

/// `formula` (without its "=") with every reference passed through `edit`; text between
/// double quotes, function names and defined names are left alone.
QString RewriteFormulaRefs(const QString& formula, const FormulaRefEditor& edit);

/// A formula copied `rows` rows down and `columns` columns right: its relative parts move,
/// its "$" parts stay; a reference moved off the sheet becomes "#REF!".
QString ShiftFormula(const QString& formula, int rows, int columns = 0);

/// A formula after rows `first`..`last` of sheet `sheetName` were deleted. References to
/// that sheet (by name, or unqualified when `onThatSheet`) below the rows move up, ranges
/// across them shrink, and references inside them become "#REF!".
QString FormulaAfterRowsDeleted(const QString& formula, const QString& sheetName, bool onThatSheet, int first,
                                int last);

/// A sheet name as formulas write it before "!": quoted ('Feuille 2') unless it is a plain
/// name of letters, digits and underscores that does not start with a digit.
QString QuotedSheetName(const QString& name);
