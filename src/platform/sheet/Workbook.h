#pragma once
// Spreadsheet workbooks (.xlsx) filled directly from a template, without a spreadsheet
// program: cells, rows copied and deleted, page breaks, print area, active sheet and cell.
//
//   XlsxWorkbook book;
//   if (!book.Open(exeDir + "/releve_paye_trimestriel.xlt")) ... book.ErrorString();
//   XlsxSheet* page = book.Sheet("PAGE1");
//   page->Select();
//   page->CopyRows(1, 39, 40);             // a second block, formulas moved down 39 rows
//   page->SelectCell(40, 1);
//   page->AddPageBreak();                  // the block starts a printed page
//   page->SetValue(44, 2, "1 234.50");     // typed: an amount becomes a number
//   page->DeleteRows(1, 39);               // the template block goes, the rest moves up
//   page->SetPrintArea("$A$1:$N$39");
//   book.SaveAs(path);                     // never over the template, atomically
//
// Operations on a sheet throw SheetError for impossible requests (rows off the sheet,
// a malformed print area). Formulas are saved without their computed values and the
// workbook asks to be recalculated when opened.
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetRefs.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class XlsxWorkbook;
struct XlsxSheetData;
struct XlsxWorkbookData;

/// One worksheet of an XlsxWorkbook (owned by it). Rows and columns count from 1.
class XlsxSheet {
public:
    QString Name() const;

    /// Text (kept as text even when it reads as a number); empty text empties the cell's
    /// value and keeps its style.
    void SetText(int row, int column, const QString& text);
    /// A number; a non-empty `numberFormat` ("#,##0.00", "dd/mm/yyyy") replaces the number
    /// format of the cell's style, its font, borders and alignment kept.
    void SetNumber(int row, int column, double value, const QString& numberFormat = QString());
    /// A formula, with or without its leading "=".
    void SetFormula(int row, int column, const QString& formula);
    /// A date value shown with `numberFormat`; a null date empties the cell.
    void SetDate(int row, int column, const QDate& date, const QString& numberFormat = QStringLiteral("dd/mm/yyyy"));
    /// A value typed as an operator types it: "=..." is a formula; an amount written with
    /// two decimals and "." ("1 234.50", "-12.00", digits grouped by blanks or not) becomes
    /// a number shown with two decimals, so that formulas over it work; anything else is
    /// text (identity numbers and dates stay as written).
    void SetValue(int row, int column, const QString& typed);

    /// Makes this sheet the one shown when the workbook opens.
    void Select();
    /// Makes (row, column) the active cell of this sheet.
    void SelectCell(int row, int column);
    CellAddress ActiveCell() const;

    /// Copies rows `first`..`last` over the rows from `target` on, as a paste of whole rows:
    /// values, styles, heights and the merged areas inside the rows; formulas move by the
    /// distance (their "$" parts stay). What the target rows held is replaced. The first
    /// target row becomes the active cell's row.
    void CopyRows(int first, int last, int target);
    /// Deletes rows `first`..`last`; everything below moves up: cells, heights, merged
    /// areas, page breaks, the print area and the formulas of every sheet that point here
    /// (a reference into the deleted rows becomes #REF!).
    void DeleteRows(int first, int last);
    /// A page break above the active cell's row (nothing above the first row).
    void AddPageBreak();
    /// Rows that start a printed page by a page break, in order.
    QList<int> PageBreaks() const;
    /// Merged areas, by their first row.
    QList<CellRange> MergedRanges() const;

    /// Print area such as "$A$1:$N$78" (with or without "$", with or without the sheet's
    /// name); an empty text removes it.
    void SetPrintArea(const QString& area);
    /// The print area as "$A$1:$N$78", empty when none.
    QString PrintArea() const;

    XlsxSheet(XlsxWorkbook* book, XlsxSheetData* data);
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

private:
    XlsxWorkbook* mBook;
    XlsxSheetData* mData;
};

class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    /// A new workbook on the template at `templatePath` (an .xlsx file, whatever its name);
    /// the template itself is never written. False with ErrorString() set when it cannot be
    /// read.
    bool Open(const QString& templatePath);
    bool IsOpen() const;
    QString TemplatePath() const;
    /// French explanation of the last failure of Open or SaveAs.
    QString ErrorString() const;

    QStringList SheetNames() const;
    /// The worksheet named `name` (compared without case), nullptr when there is none.
    XlsxSheet* Sheet(const QString& name);
    /// The sheet shown when the workbook opens.
    XlsxSheet* ActiveSheet();

    /// The title shown for the workbook (its document title).
    void SetCaption(const QString& caption);
    QString Caption() const;

    /// Writes the workbook to `path` atomically (a failed save leaves any previous file
    /// whole). Refuses the template's own path. False with ErrorString() set on failure.
    bool SaveAs(const QString& path);

private:
    friend class XlsxSheet;
    std::unique_ptr<XlsxWorkbookData> d;
};
