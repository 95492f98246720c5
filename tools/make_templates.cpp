// Builds one spreadsheet template (.xlsx content, whatever its file name) from a plain text
// description: sheets, column widths, row heights, named cell styles, fixed texts, merged
// areas, formulas, print set-up.
//
//   make_templates <description.txt> <output file>
//
// Description lines (blank lines and lines starting with '#' are skipped; texts between
// double quotes, with \" and \\ inside):
//   title "text"                       workbook title
//   style NAME attr ...                bold italic underline wrap shrink rtl size=N font=NAME
//                                      align=left|center|right|justify|center_across
//                                      valign=top|center|bottom border=KIND top=KIND bottom=KIND
//                                      left=KIND right=KIND (KIND thin|medium|thick|dashed|
//                                      dotted|double|hair) fill=RRGGBB color=RRGGBB num="format"
//   sheet NAME                         starts a sheet; the lines below apply to it
//   rtl | portrait | landscape | paper a4 | scale N | margins L R T B | center
//   gridlines none|screen
//   cols A:C WIDTH [STYLE]             column widths (characters)
//   rows 1:39 HEIGHT                   row heights (points)
//   text CELL "value" [STYLE]          number CELL value [STYLE]
//   formula CELL "=A1+B1" [STYLE]      blank RANGE STYLE (styles every cell of the range)
//   merge RANGE "value" [STYLE]         rowmerge 10:38 C:D STYLE (columns C:D merged on each row)
//   print_area RANGE                   break ROW (a page starts at ROW)
//   select CELL                        activate (this sheet is shown first)
#include <xlsxwriter.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Thrown by every parser and builder step for bad input or a failed library call; main prints its
// message after the file name and the line number, then deletes the output file.
struct SourceError {
    std::string message;
};

struct Cell {
    lxw_row_t row = 0;
    lxw_col_t col = 0;
};

struct Range {
    Cell first;
    Cell last;
};

// Splits a line at spaces, tabs and carriage returns, so files with CRLF endings tokenize the
// same. A quoted part may sit inside a token and keeps its blanks: key="a b" yields key=a b.
// Inside quotes a backslash takes the next character literally, but a backslash that is the last
// character of the line is kept as is. A quote left open throws.
std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A token runs to the next blank; quoted parts may hold blanks (key="a b").
        std::string token;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] != '"') {
                token += line[i++];
                continue;
            }
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                token += line[i++];
            }
            if (i >= line.size())
                throw SourceError{"guillemet non fermé"};
            ++i;
        }
        out.push_back(token);
    }
    return out;
}

// Accepts only a string that strtol consumes completely in base 10; an empty string or trailing
// characters throw.
int ParseInt(const std::string& s)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0')
        throw SourceError{"nombre entier attendu : " + s};
    return int(v);
}

// Uses the classic locale so a '.' decimal point parses whatever the global locale is, and
// requires the stream to reach eof, so "1.5x" throws.
double ParseDouble(const std::string& s)
{
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (s.empty() || in.fail() || !in.eof())
        throw SourceError{"nombre attendu : " + s};
    return v;
}

/// "AB12" → row 11, column 27 (both from 0).
Cell ParseCell(const std::string& s)
{
    // Letters are read as a base-26 number with A=1: for "AB", A gives 1, then B gives 1*26+2=28,
    // minus 1 is column 27. Lower case is accepted. A missing letter part or digit part, or row 0,
    // throws.
    size_t i = 0;
    int col = 0;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])))
        col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i++])) - 'A' + 1);
    const std::string digits = s.substr(i);
    if (col == 0 || digits.empty())
        throw SourceError{"cellule attendue : " + s};
    const int row = ParseInt(digits);
    if (row < 1)
        throw SourceError{"cellule attendue : " + s};
    return Cell{lxw_row_t(row - 1), lxw_col_t(col - 1)};
}

// A string without ':' is a one-cell range; no order between the two corners is checked here.
Range ParseRange(const std::string& s)
{
    const size_t colon = s.find(':');
    if (colon == std::string::npos) {
        const Cell c = ParseCell(s);
        return Range{c, c};
    }
    return Range{ParseCell(s.substr(0, colon)), ParseCell(s.substr(colon + 1))};
}

/// "A:C" → columns 0..2.
std::pair<lxw_col_t, lxw_col_t> ParseColumns(const std::string& s)
{
    // Appends row "1" so ParseCell can read bare column letters. A single name such as "B" gives
    // the same column twice.
    const size_t colon = s.find(':');
    const std::string a = colon == std::string::npos ? s : s.substr(0, colon);
    const std::string b = colon == std::string::npos ? s : s.substr(colon + 1);
    return {ParseCell(a + "1").col, ParseCell(b + "1").col};
}

/// "1:39" → rows 0..38.
std::pair<lxw_row_t, lxw_row_t> ParseRows(const std::string& s)
{
    // A single number such as "5" gives rows 4..4. A start below 1 or an end before the start
    // throws.
    const size_t colon = s.find(':');
    const int a = ParseInt(colon == std::string::npos ? s : s.substr(0, colon));
    const int b = ParseInt(colon == std::string::npos ? s : s.substr(colon + 1));
    if (a < 1 || b < a)
        throw SourceError{"lignes attendues : " + s};
    return {lxw_row_t(a - 1), lxw_row_t(b - 1)};
}

// Maps the border words, plus "none", to libxlsxwriter constants; any other word throws.
uint8_t BorderKind(const std::string& s)
{
    static const std::map<std::string, uint8_t> kinds = {
        {"none", LXW_BORDER_NONE},     {"thin", LXW_BORDER_THIN},     {"medium", LXW_BORDER_MEDIUM},
        {"thick", LXW_BORDER_THICK},   {"dashed", LXW_BORDER_DASHED}, {"dotted", LXW_BORDER_DOTTED},
        {"double", LXW_BORDER_DOUBLE}, {"hair", LXW_BORDER_HAIR},
    };
    const auto it = kinds.find(s);
    if (it == kinds.end())
        throw SourceError{"bordure inconnue : " + s};
    return it->second;
}

// Needs exactly six characters, all of them hex digits consumed by strtoul, giving 0xRRGGBB.
lxw_color_t Colour(const std::string& s)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (s.size() != 6 || *end != '\0')
        throw SourceError{"couleur RRGGBB attendue : " + s};
    return lxw_color_t(v);
}

// Turns tokenized description lines into libxlsxwriter calls on one workbook. Workbook-wide
// commands (title, style, sheet) may appear anywhere; every other command acts on the sheet most
// recently started.
class TemplateBuilder {
public:
    // The workbook is created at once, so an unwritable output path fails before any line is read.
    explicit TemplateBuilder(const std::string& output) : mBook(workbook_new(output.c_str()))
    {
        if (!mBook)
            throw SourceError{"impossible de créer " + output};
    }
    // Frees the workbook only when Close was not reached, for example after an exception.
    ~TemplateBuilder()
    {
        if (mBook)
            lxw_workbook_free(mBook);
    }

    // The caller guarantees t is non-empty. Any command that is not workbook-wide goes to the
    // current sheet.
    void Line(const std::vector<std::string>& t)
    {
        const std::string& cmd = t[0];
        if (cmd == "title")
            Title(Arg(t, 1));
        else if (cmd == "style")
            Style(t);
        else if (cmd == "sheet")
            Sheet(Arg(t, 1));
        else
            SheetLine(t);
    }

    // workbook_close writes the file and releases the workbook whether or not it succeeds, so
    // mBook is cleared before the error check to keep the destructor from freeing it again.
    void Close(const std::string& output)
    {
        const lxw_error err = workbook_close(mBook);
        mBook = nullptr;
        if (err != LXW_NO_ERROR)
            throw SourceError{"écriture de " + output + " : " + lxw_strerror(err)};
    }

private:
    // Returns the argument at position i or throws, naming the command that lacks it.
    static const std::string& Arg(const std::vector<std::string>& t, size_t i)
    {
        if (i >= t.size())
            throw SourceError{"argument manquant après « " + t[0] + " »"};
        return t[i];
    }

    // A missing argument means no format (null). A name that is given must have been defined by an
    // earlier style line, otherwise it throws.
    lxw_format* OptionalStyle(const std::vector<std::string>& t, size_t i)
    {
        if (i >= t.size())
            return nullptr;
        const auto it = mStyles.find(t[i]);
        if (it == mStyles.end())
            throw SourceError{"style inconnu : " + t[i]};
        return it->second;
    }

    // Every per-sheet command goes through here, so using one before the first sheet line throws.
    lxw_worksheet* Current()
    {
        if (!mSheet)
            throw SourceError{"aucune feuille (« sheet » d'abord)"};
        return mSheet;
    }

    // Converts a library error code into a SourceError carrying the library's own message.
    static void Check(lxw_error err)
    {
        if (err != LXW_NO_ERROR)
            throw SourceError{lxw_strerror(err)};
    }

    void Title(const std::string& title)
    {
        // The title is stored in the member before its buffer is passed in the properties struct.
        mTitle = title;
        lxw_doc_properties props = {};
        props.title = mTitle.data();
        Check(workbook_set_properties(mBook, &props));
    }

    void Style(const std::vector<std::string>& t)
    {
        // The format is registered under its name before the attributes are parsed. A later style
        // line with the same name replaces the map entry, so only lines after it use the new
        // format.
        lxw_format* f = workbook_add_format(mBook);
        mStyles[Arg(t, 1)] = f;
        for (size_t i = 2; i < t.size(); ++i) {
            // Each attribute is split at its first '='. Only the key selects the action, so a flag
            // such as bold ignores any value. Keys that need a value get an empty string when
            // there is no '=', which then fails in the value parser.
            const std::string& a = t[i];
            const size_t eq = a.find('=');
            const std::string key = a.substr(0, eq);
            const std::string value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
            if (key == "bold")
                format_set_bold(f);
            else if (key == "italic")
                format_set_italic(f);
            else if (key == "underline")
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            else if (key == "wrap")
                format_set_text_wrap(f);
            else if (key == "shrink")
                format_set_shrink(f);
            else if (key == "rtl")
                format_set_reading_order(f, 2);
            else if (key == "size")
                format_set_font_size(f, ParseDouble(value));
            else if (key == "font")
                format_set_font_name(f, Keep(value));
            else if (key == "color")
                format_set_font_color(f, Colour(value));
            else if (key == "fill") {
                // A background colour shows only with a fill pattern, so the solid pattern is set
                // first.
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, Colour(value));
            } else if (key == "num")
                format_set_num_format(f, Keep(value));
            else if (key == "border")
                format_set_border(f, BorderKind(value));
            else if (key == "top")
                format_set_top(f, BorderKind(value));
            else if (key == "bottom")
                format_set_bottom(f, BorderKind(value));
            else if (key == "left")
                format_set_left(f, BorderKind(value));
            else if (key == "right")
                format_set_right(f, BorderKind(value));
            else if (key == "align")
                format_set_align(f, Alignment(value));
            else if (key == "valign")
                format_set_align(f, value == "top"      ? LXW_ALIGN_VERTICAL_TOP
                                    : value == "bottom" ? LXW_ALIGN_VERTICAL_BOTTOM
                                                        : LXW_ALIGN_VERTICAL_CENTER);
            else
                throw SourceError{"attribut de style inconnu : " + a};
        }
    }

    // Horizontal alignment words only. An unknown word throws, whereas an unknown valign value
    // falls back to center.
    static uint8_t Alignment(const std::string& s)
    {
        if (s == "left")
            return LXW_ALIGN_LEFT;
        if (s == "center")
            return LXW_ALIGN_CENTER;
        if (s == "right")
            return LXW_ALIGN_RIGHT;
        if (s == "justify")
            return LXW_ALIGN_JUSTIFY;
        if (s == "center_across")
            return LXW_ALIGN_CENTER_ACROSS;
        throw SourceError{"alignement inconnu : " + s};
    }

    /// libxlsxwriter keeps some strings by pointer until the workbook is closed.
    const char* Keep(const std::string& s)
    {
        // Copies the text into mKept and returns a pointer to that copy, not to the caller's
        // temporary string.
        mKept.push_back(s);
        return mKept.back().c_str();
    }

    void Sheet(const std::string& name)
    {
        // Makes the new sheet current, so later sheet commands go to it. The library rejects
        // invalid or duplicate names with null.
        mSheet = workbook_add_worksheet(mBook, name.c_str());
        if (!mSheet)
            throw SourceError{"feuille refusée : " + name};
        // Page breaks are kept per sheet, so the list from the previous sheet is dropped.
        mBreaks.clear();
        // Each sheet starts on A4; a later paper line overrides it.
        worksheet_set_paper(mSheet, 9);  // A4
    }

    void SheetLine(const std::vector<std::string>& t)
    {
        // Commands compare by exact word; an unknown one throws at the end of the chain.
        lxw_worksheet* ws = Current();
        const std::string& cmd = t[0];
        if (cmd == "rtl")
            worksheet_right_to_left(ws);
        else if (cmd == "portrait")
            worksheet_set_portrait(ws);
        else if (cmd == "landscape")
            worksheet_set_landscape(ws);
        else if (cmd == "paper")
            worksheet_set_paper(ws, Arg(t, 1) == "a4" ? 9 : uint8_t(ParseInt(Arg(t, 1))));
        else if (cmd == "scale")
            worksheet_set_print_scale(ws, uint16_t(ParseInt(Arg(t, 1))));
        else if (cmd == "margins")
            worksheet_set_margins(ws, ParseDouble(Arg(t, 1)), ParseDouble(Arg(t, 2)), ParseDouble(Arg(t, 3)),
                                  ParseDouble(Arg(t, 4)));
        else if (cmd == "center")
            worksheet_center_horizontally(ws);
        else if (cmd == "gridlines")
            worksheet_gridlines(ws, Arg(t, 1) == "none" ? LXW_HIDE_ALL_GRIDLINES : LXW_SHOW_SCREEN_GRIDLINES);
        else if (cmd == "cols") {
            // Applies width and optional format to columns a through b. For example, "cols A:C 12
            // S" sets columns 0..2 to 12 characters.
            const auto [a, b] = ParseColumns(Arg(t, 1));
            Check(worksheet_set_column(ws, a, b, ParseDouble(Arg(t, 2)), OptionalStyle(t, 3)));
        } else if (cmd == "rows") {
            // Heights are set row by row without a format. "rows 1:39 15" covers rows 0..38.
            const auto [a, b] = ParseRows(Arg(t, 1));
            const double height = ParseDouble(Arg(t, 2));
            for (lxw_row_t r = a; r <= b; ++r)
                Check(worksheet_set_row(ws, r, height, nullptr));
        } else if (cmd == "text") {
            const Cell c = ParseCell(Arg(t, 1));
            Check(worksheet_write_string(ws, c.row, c.col, Arg(t, 2).c_str(), OptionalStyle(t, 3)));
        } else if (cmd == "number") {
            const Cell c = ParseCell(Arg(t, 1));
            Check(worksheet_write_number(ws, c.row, c.col, ParseDouble(Arg(t, 2)), OptionalStyle(t, 3)));
        } else if (cmd == "formula") {
            const Cell c = ParseCell(Arg(t, 1));
            Check(worksheet_write_formula(ws, c.row, c.col, Arg(t, 2).c_str(), OptionalStyle(t, 3)));
        } else if (cmd == "blank") {
            // Writes a blank cell at every cell of the rectangle, row by row, so the style's
            // borders and fill show on empty cells.
            const Range r = ParseRange(Arg(t, 1));
            lxw_format* f = OptionalStyle(t, 2);
            for (lxw_row_t row = r.first.row; row <= r.last.row; ++row)
                for (lxw_col_t col = r.first.col; col <= r.last.col; ++col)
                    Check(worksheet_write_blank(ws, row, col, f));
        } else if (cmd == "merge") {
            // The value goes into the merged area and the format covers all of it.
            const Range r = ParseRange(Arg(t, 1));
            Check(worksheet_merge_range(ws, r.first.row, r.first.col, r.last.row, r.last.col, Arg(t, 2).c_str(),
                                        OptionalStyle(t, 3)));
        } else if (cmd == "rowmerge") {
            // Makes one merge per row, each with empty text. "rowmerge 10:38 C:D S" makes 29
            // merges of columns 2..3, on rows 9 through 37.
            const auto [first, last] = ParseRows(Arg(t, 1));
            const auto [left, right] = ParseColumns(Arg(t, 2));
            for (lxw_row_t row = first; row <= last; ++row)
                Check(worksheet_merge_range(ws, row, left, row, right, "", OptionalStyle(t, 3)));
        } else if (cmd == "print_area") {
            // Both corners come from ParseRange, so a single cell is also a valid print area.
            const Range r = ParseRange(Arg(t, 1));
            Check(worksheet_print_area(ws, r.first.row, r.first.col, r.last.row, r.last.col));
        } else if (cmd == "break") {
            // The list ends with a 0; a page starts at the given row (from 1).
            if (!mBreaks.empty())
                mBreaks.pop_back();
            // The terminator is removed, the new row appended and a fresh 0 added, then the whole
            // list is sent again. For example, "break 40" then "break 80" send {39,0}, then
            // {39,79,0}.
            mBreaks.push_back(lxw_row_t(ParseInt(Arg(t, 1)) - 1));
            mBreaks.push_back(0);
            Check(worksheet_set_h_pagebreaks(ws, mBreaks.data()));
        } else if (cmd == "select") {
            // The selection is a single cell, with the same corner given twice.
            const Cell c = ParseCell(Arg(t, 1));
            worksheet_set_selection(ws, c.row, c.col, c.row, c.col);
        } else if (cmd == "activate")
            worksheet_activate(ws);
        else
            throw SourceError{"instruction inconnue : " + cmd};
    }

    // Owned by this object until Close hands it to workbook_close.
    lxw_workbook* mBook = nullptr;
    // The sheet that per-sheet commands act on; null until the first sheet line.
    lxw_worksheet* mSheet = nullptr;
    // Style names mapped to formats that belong to the workbook.
    std::map<std::string, lxw_format*> mStyles;
    // Holds the texts passed to the library through Keep.
    std::vector<std::string> mKept;
    // Row indexes of the current sheet's page breaks, always ending with the 0 terminator once one
    // break exists.
    std::vector<lxw_row_t> mBreaks;
    std::string mTitle;
};

} // namespace

// Exits with 2 on wrong usage, 1 on a read error or description error, and 0 after a successful
// write.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage : make_templates <description.txt> <modèle>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s : lecture impossible\n", argv[1]);
        return 1;
    }
    // Error messages report this line number. It stays 0 for constructor failures and is reset to
    // 0 before the final write, since those errors belong to no line.
    int lineNo = 0;
    try {
        TemplateBuilder builder(argv[2]);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo;
            const std::vector<std::string> t = Tokens(line);
            // A comment is any line whose first token starts with '#'. An empty quoted first token
            // has a null first character and is passed on as a command.
            if (t.empty() || t[0][0] == '#')
                continue;
            builder.Line(t);
        }
        lineNo = 0;
        builder.Close(argv[2]);
    } catch (const SourceError& e) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], lineNo, e.message.c_str());
        // The partial or unwritten output file is deleted; if there is nothing to delete, the
        // failure is ignored.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
