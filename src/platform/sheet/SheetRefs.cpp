/*
 * Reads and writes A1-style cell names, ranges and the references inside formula text, and
 * rewrites those references through a caller's editor. ReadPart recognises one end of a reference,
 * ReadRef joins two ends around ":", and RefText turns the result back into text.
 * RewriteFormulaRefs walks a formula, skips quoted text and passes each reference, with its sheet
 * prefix, to an editor. ShiftFormula and FormulaAfterRowsDeleted are two such editors, one for
 * copying a formula and one for deleting rows. QuotedSheetName produces the sheet prefix that
 * these references expect.
 */
#include "platform/sheet/SheetRefs.h"

namespace {

// Only A to Z and a to z count, so accented letters never start a column name even though
// IsWordChar accepts them.
bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

/// Characters of names and references in formulas (sheet names, defined names, cells).
bool IsWordChar(QChar c)
{
    // A reference must not be followed by any of these characters, and a run of them followed by
    // "!" is taken as a sheet name.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$')
           || c == QLatin1Char('\\');
}

/// One end of a reference: a cell, a column alone or a row alone.
struct RefPart {
    // None marks a failed read; every failed path in ReadPart returns a default RefPart, which has
    // this kind.
    enum Kind { None, Cell, Column, Row };
    Kind kind = None;
    int row = 0;
    int column = 0;
    bool absRow = false;
    bool absColumn = false;
    // Index just past the part in the formula, where the caller continues or looks for ":".
    qsizetype end = 0;
};

/// Reads "$A$1", "A", "$12" at `pos`.
RefPart ReadPart(const QString& f, qsizetype pos)
{
    RefPart part;
    qsizetype i = pos;
    bool dollarCol = false;
    if (i < f.size() && f.at(i) == QLatin1Char('$')) {
        dollarCol = true;
        ++i;
    }
    const qsizetype lettersStart = i;
    // At most four letters are taken. ColumnNumber refuses more than three, so a word like "SHEET"
    // is never read as a column.
    while (i < f.size() && IsAsciiLetter(f.at(i)) && i - lettersStart < 4)
        ++i;
    const qsizetype letters = i - lettersStart;
    bool dollarRow = false;
    // A "$" after the letters belongs to the row. With no letters, the first "$" was already
    // consumed as the column's.
    if (letters > 0 && i < f.size() && f.at(i) == QLatin1Char('$')) {
        dollarRow = true;
        ++i;
    }
    const qsizetype digitsStart = i;
    // At most eight digits are taken, which keeps toInt within an int. A ninth digit then counts
    // as a word character and rejects the part.
    while (i < f.size() && IsAsciiDigit(f.at(i)) && i - digitsStart < 8)
        ++i;
    const qsizetype digits = i - digitsStart;
    if (letters > 0) {
        // For "LOG10(" the letters give column 8509 and the digits give row 10, but the "(" that
        // follows rejects the part below.
        part.column = ColumnNumber(QStringView(f).mid(lettersStart, letters));
        if (part.column == 0)
            return {};
        part.absColumn = dollarCol;
        if (digits > 0) {
            part.kind = RefPart::Cell;
            part.row = f.mid(digitsStart, digits).toInt();
            part.absRow = dollarRow;
            if (part.row < 1 || part.row > MaxSheetRows)
                return {};
        } else {
            // "A$" with no row digits is neither a column nor a cell.
            if (dollarRow)
                return {};
            part.kind = RefPart::Column;
        }
    } else if (digits > 0) {
        // "$12" or "12": a row alone; the "$" read as the column's belongs to the row.
        part.kind = RefPart::Row;
        part.row = f.mid(digitsStart, digits).toInt();
        // For "$12", dollarCol was set by the leading "$", so it becomes the row's absolute flag.
        part.absRow = dollarCol;
        if (part.row < 1 || part.row > MaxSheetRows)
            return {};
    } else {
        return {};
    }
    // The part must end the word: "A1B" or "LOG10(" are names, not references.
    if (i < f.size() && (IsWordChar(f.at(i)) || f.at(i) == QLatin1Char('(')))
        return {};
    // Example: for "$A$1+B2" read at 0, part.end is 4, which points at "+".
    part.end = i;
    return part;
}

/// Reads a reference (one cell, or two parts of the same kind around ":") at `pos`.
std::optional<FormulaRef> ReadRef(const QString& f, qsizetype pos, qsizetype& end)
{
    // Single columns or rows ("A", "12") are only accepted as one end of a range; a lone one
    // returns nothing below.
    const RefPart a = ReadPart(f, pos);
    if (a.kind == RefPart::None)
        return std::nullopt;
    FormulaRef ref;
    ref.row1 = a.row;
    ref.column1 = a.column;
    ref.absRow1 = a.absRow;
    ref.absColumn1 = a.absColumn;
    if (a.end < f.size() && f.at(a.end) == QLatin1Char(':')) {
        const RefPart b = ReadPart(f, a.end + 1);
        // Both ends must be of the same kind: "A1:B" falls back to the single cell "A1" and leaves
        // ":B" to the caller, while "A:B" becomes Columns and "1:3" becomes Rows.
        if (b.kind == a.kind) {
            ref.kind = a.kind == RefPart::Cell ? FormulaRef::Area : a.kind == RefPart::Row ? FormulaRef::Rows
                                                                                          : FormulaRef::Columns;
            ref.row2 = b.row;
            ref.column2 = b.column;
            ref.absRow2 = b.absRow;
            ref.absColumn2 = b.absColumn;
            end = b.end;
            return ref;
        }
    }
    // A lone column or row, such as the name "A" or the number "12", is not a reference.
    if (a.kind != RefPart::Cell)
        return std::nullopt;
    ref.kind = FormulaRef::Cell;
    end = a.end;
    return ref;
}

QString PartText(int row, int column, bool absRow, bool absColumn)
{
    QString out;
    // A zero row or column is left out, which is how RefText writes Rows ("1:3") and Columns
    // ("A:C").
    if (column > 0)
        out += (absColumn ? QStringLiteral("$") : QString()) + ColumnLetters(column);
    if (row > 0)
        out += (absRow ? QStringLiteral("$") : QString()) + QString::number(row);
    return out;
}

QString RefText(const FormulaRef& r)
{
    // The switch covers every Kind; the final return only satisfies the compiler.
    switch (r.kind) {
    case FormulaRef::Cell:
        return PartText(r.row1, r.column1, r.absRow1, r.absColumn1);
    case FormulaRef::Area:
        return PartText(r.row1, r.column1, r.absRow1, r.absColumn1) + QLatin1Char(':')
               + PartText(r.row2, r.column2, r.absRow2, r.absColumn2);
    case FormulaRef::Rows:
        return PartText(r.row1, 0, r.absRow1, false) + QLatin1Char(':') + PartText(r.row2, 0, r.absRow2, false);
    case FormulaRef::Columns:
        return PartText(0, r.column1, false, r.absColumn1) + QLatin1Char(':')
               + PartText(0, r.column2, false, r.absColumn2);
    }
    return {};
}

/// Index just past the closing `quote` of a quoted text starting at `pos` (doubled quotes
/// inside); the text's end when unclosed.
qsizetype SkipQuoted(const QString& f, qsizetype pos, QChar quote)
{
    // pos is the opening quote. Example: for 'O''Brien'!A1 starting at 0, the doubled quote is
    // skipped and 10 is returned, the index of "!".
    qsizetype i = pos + 1;
    while (i < f.size()) {
        if (f.at(i) == quote) {
            if (i + 1 < f.size() && f.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote runs to the end of the text, so the rest of the formula is copied
    // unchanged.
    return i;
}

} // namespace

int ColumnNumber(QStringView letters)
{
    // Up to three letters are accepted; "XFD" is 24*676+6*26+4 = 16384, the last column.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int column = 0;
    for (QChar c : letters) {
        if (!IsAsciiLetter(c))
            return 0;
        // Base-26 digits without a zero: "AF" is 1*26+6 = 32.
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column <= MaxSheetColumns ? column : 0;
}

QString ColumnLetters(int column)
{
    if (column < 1 || column > MaxSheetColumns)
        return {};
    QString out;
    while (column > 0) {
        // Bijective base 26: 28 gives rem 1 ("B"), then column 1 gives rem 0 ("A"), so the result
        // is "AB".
        const int rem = (column - 1) % 26;
        out.prepend(QChar(char16_t('A' + rem)));
        column = (column - 1) / 26;
    }
    return out;
}

CellAddress ParseCellName(QStringView name)
{
    const QString text = name.toString();
    const RefPart part = ReadPart(text, 0);
    // The whole text must be one cell; "B10x", "A:B" and "" are all refused.
    if (part.kind != RefPart::Cell || part.end != text.size())
        return {};
    return CellAddress{part.row, part.column};
}

QString CellName(int row, int column)
{
    // Out-of-range columns give no letters, so a bad column produces just the row number.
    return ColumnLetters(column) + QString::number(row);
}

std::optional<CellRange> ParseCellRange(QStringView text)
{
    // Only the first ":" splits the text; a second one makes the right side fail to parse.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const CellAddress a = ParseCellName(colon < 0 ? text : text.left(colon));
    const CellAddress b = colon < 0 ? a : ParseCellName(text.mid(colon + 1));
    if (!a.IsValid() || !b.IsValid())
        return std::nullopt;
    // The ends are ordered per axis: "D4:B2" gives top 2, left 2, bottom 4, right 4.
    return CellRange{qMin(a.row, b.row), qMin(a.column, b.column), qMax(a.row, b.row), qMax(a.column, b.column)};
}

QString CellRangeName(const CellRange& range, bool absolute)
{
    const QString first = PartText(range.top, range.left, absolute, absolute);
    // A single cell is written alone only when relative; absolute B2 gives "$B$2:$B$2".
    if (range.top == range.bottom && range.left == range.right && !absolute)
        return first;
    return first + QLatin1Char(':') + PartText(range.bottom, range.right, absolute, absolute);
}

std::optional<std::pair<int, int>> RowsAfterDeletion(int top, int bottom, int first, int last)
{
    // Example: deleting rows 8..10 gives count 3. The block 5..20 becomes 5..17, 9..20 becomes
    // 8..17, 3..9 becomes 3..7, and 8..10 is gone.
    const int count = last - first + 1;
    if (top >= first && bottom <= last)
        return std::nullopt;
    const auto place = [&](int row, bool isBottom) {
        if (row > last)
            return row - count;
        // A top inside the deleted rows lands on the first surviving row below; a bottom inside
        // them lands on the last surviving row above.
        if (row >= first)  // inside the deleted rows: the block's end moves to their edge
            return isBottom ? first - 1 : first;
        return row;
    };
    return std::make_pair(place(top, false), place(bottom, true));
}

QString RewriteFormulaRefs(const QString& formula, const FormulaRefEditor& edit)
{
    QString out;
    // The extra room allows for "#REF!" replacing a shorter reference.
    out.reserve(formula.size() + 8);
    qsizetype i = 0;
    // The text of a "[…]" just before a sheet name, prepended to the sheet the editor sees. A
    // reference into another workbook therefore carries the bracket text in its sheet.
    QString bracket;  // "[1]" of a reference into another workbook, kept with its sheet
    // Reads a reference at refPos. If there is none, nothing is written and false is returned so
    // the caller copies the text. Otherwise it writes the prefix as it stood and then the edited
    // text, or "#REF!" when the editor drops the reference, and moves i past the reference.
    const auto takeRef = [&](const QString& prefix, const QString& sheet, qsizetype refPos) -> bool {
        qsizetype end = 0;
        std::optional<FormulaRef> ref = ReadRef(formula, refPos, end);
        if (!ref)
            return false;
        ref->sheet = sheet;
        const std::optional<FormulaRef> changed = edit(*ref);
        out += prefix;
        out += changed ? RefText(*changed) : QStringLiteral("#REF!");
        i = end;
        return true;
    };
    while (i < formula.size()) {
        const QChar c = formula.at(i);
        // Double-quoted text in a formula is a string constant and is copied untouched, doubled
        // quotes included.
        if (c == QLatin1Char('"')) {
            const qsizetype end = SkipQuoted(formula, i, c);
            out += formula.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = formula.indexOf(QLatin1Char(']'), i);
            const qsizetype end = close < 0 ? formula.size() : close + 1;
            bracket = formula.mid(i, end - i);
            out += bracket;
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            const qsizetype end = SkipQuoted(formula, i, c);
            // A quoted text followed by "!" is a sheet prefix. Any other single-quoted text is
            // copied as it is.
            if (end < formula.size() && formula.at(end) == QLatin1Char('!')) {
                // The sheet name without its two surrounding quotes, before doubled quotes are
                // collapsed: 'Feuille 2'! gives "Feuille 2".
                QString sheet = formula.mid(i + 1, end - i - 2);
                sheet.replace(QLatin1String("''"), QLatin1String("'"));
                const QString prefix = formula.mid(i, end + 1 - i);
                // When no reference follows the prefix, only "Sheet!" is consumed, so what follows
                // (for example a defined name) is copied word by word in the next iterations.
                if (!takeRef(prefix, bracket + sheet, end + 1)) {
                    out += prefix;
                    i = end + 1;
                }
            } else {
                out += formula.mid(i, end - i);
                i = end;
            }
            // The bracket applies only to the sheet word right after it.
            bracket.clear();
            continue;
        }
        if (IsWordChar(c)) {
            qsizetype end = i;
            while (end < formula.size() && IsWordChar(formula.at(end)))
                ++end;
            // A word followed by "!" is an unquoted sheet name, such as PAGE1!$A$1.
            if (end < formula.size() && formula.at(end) == QLatin1Char('!')) {
                const QString sheet = formula.mid(i, end - i);
                const QString prefix = formula.mid(i, end + 1 - i);
                if (!takeRef(prefix, bracket + sheet, end + 1)) {
                    out += prefix;
                    i = end + 1;
                }
            } else if (!takeRef(QString(), QString(), i)) {
                out += formula.mid(i, end - i);
                i = end;
            }
            bracket.clear();
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString ShiftFormula(const QString& formula, int rows, int columns)
{
    // A zero shift returns the text unchanged, even text that the rewriter would otherwise
    // normalise.
    if (rows == 0 && columns == 0)
        return formula;
    return RewriteFormulaRefs(formula, [&](const FormulaRef& ref) -> std::optional<FormulaRef> {
        FormulaRef r = ref;
        // Zero parts (the columns of Rows, the rows of Columns) and "$" parts stay where they are.
        // For example, A1:$B$2 moved 2 rows down becomes A3:$B$2.
        const auto moveRow = [&](int& row, bool abs) { if (row > 0 && !abs) row += rows; };
        const auto moveColumn = [&](int& column, bool abs) { if (column > 0 && !abs) column += columns; };
        moveRow(r.row1, r.absRow1);
        moveRow(r.row2, r.absRow2);
        moveColumn(r.column1, r.absColumn1);
        moveColumn(r.column2, r.absColumn2);
        // Only the parts that the kind uses are range-checked. A1 moved up one row has row 0 and
        // becomes "#REF!".
        const bool rowsUsed = r.kind != FormulaRef::Columns;
        const bool columnsUsed = r.kind != FormulaRef::Rows;
        const bool secondUsed = r.kind != FormulaRef::Cell;
        const auto rowOk = [](int row) { return row >= 1 && row <= MaxSheetRows; };
        const auto columnOk = [](int column) { return column >= 1 && column <= MaxSheetColumns; };
        if (rowsUsed && (!rowOk(r.row1) || (secondUsed && !rowOk(r.row2))))
            return std::nullopt;
        if (columnsUsed && (!columnOk(r.column1) || (secondUsed && !columnOk(r.column2))))
            return std::nullopt;
        return r;
    });
}

QString FormulaAfterRowsDeleted(const QString& formula, const QString& sheetName, bool onThatSheet, int first,
                                int last)
{
    return RewriteFormulaRefs(formula, [&](const FormulaRef& ref) -> std::optional<FormulaRef> {
        // An unqualified reference targets the sheet only when the formula lives on it; sheet
        // names compare case-insensitively.
        const bool target = ref.sheet.isEmpty() ? onThatSheet : ref.sheet.compare(sheetName, Qt::CaseInsensitive) == 0;
        if (!target || ref.kind == FormulaRef::Columns)
            return ref;
        FormulaRef r = ref;
        // The second row is used only for areas and row ranges; for a single cell both ends are
        // row1.
        const int bottom = r.kind == FormulaRef::Cell ? r.row1 : r.row2;
        // Reversed ranges such as A9:A3 are passed in order, then put back in their written order
        // below.
        const auto rows = RowsAfterDeletion(qMin(r.row1, bottom), qMax(r.row1, bottom), first, last);
        if (!rows)
            return std::nullopt;
        if (r.kind == FormulaRef::Cell) {
            // A single cell inside the deleted rows is gone, even though RowsAfterDeletion would
            // also have reported it.
            if (r.row1 >= first && r.row1 <= last)
                return std::nullopt;
            r.row1 = rows->first;
        } else if (r.row1 <= r.row2) {
            r.row1 = rows->first;
            r.row2 = rows->second;
        } else {
            r.row1 = rows->second;
            r.row2 = rows->first;
        }
        return r;
    });
}

QString QuotedSheetName(const QString& name)
{
    // A name is plain only if it is non-empty, starts with something other than a digit and holds
    // only ASCII letters, digits and underscores; "Feuille 2" fails on the space.
    bool plain = !name.isEmpty() && !IsAsciiDigit(name.at(0));
    for (QChar c : name)
        plain = plain && (IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('_'));
    // A name that reads as a cell or a column ("A1", "AB") must be quoted too.
    if (plain && (ParseCellName(name).IsValid() || ColumnNumber(name) != 0))
        plain = false;
    // "Sheet1" stays plain: its first four letters make no column, and digits make ColumnNumber
    // return 0. "A1", "AB" and "ab" are quoted.
    if (plain)
        return name;
    QString inner = name;
    // Quotes inside the name are doubled: O'Brien becomes 'O''Brien'.
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}
