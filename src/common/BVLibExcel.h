#pragma once
// Spreadsheet automation of the workbook exports (pension dossier, certificates, quarterly
// statement): one record opened on a template beside the executable, written cell by cell,
// rows copied, deleted and separated by page breaks, then shown to the operator.
//
// The workbook is built in memory (platform/sheet); "showing" it saves it as a new file in
// the folder exports/ beside the executable, never over the template, and opens it in the
// desktop's spreadsheet program, or tells the operator where it is when there is none.
//
//   if (!ExcelOpenWorkbook(MSExcel, ExeDir + "/ATS_CNR.XLT"))
//       return;                                  // the operator was told why
//   ExcelSetCaption(MSExcel, "Attestation du Travail CNR");
//   ExcelSelectSheet(MSExcel, "PAGE1");
//   ExcelSetCell(MSExcel, "K9", Profile->ReadString("EMPLOYEUR_NOM"));
//   ExcelSetCell(MSExcel, "F15", birthDate);     // a QDate: a date value
//   ExcelSelectCell(MSExcel, 1, 1);
//   ExcelShow(MSExcel);
//   ExcelRelease(MSExcel);
//
// ExcelSetCell never fails (a cell that cannot be written stays as in the template); the
// other operations on rows, sheets and cells throw SheetError, whose message the caller
// shows.
#include "platform/sheet/Workbook.h"

#include <QDate>
#include <QString>

#include <memory>
#include <variant>

/// The spreadsheet record of an export.
struct TMSExcel {
    /// The template last opened.
    QString FileName;
    /// True once started (the workbook engine is part of the program).
    bool Application = false;
    /// The new workbook made from the template; empty when none.
    std::unique_ptr<XlsxWorkbook> Workbook;
    /// The selected worksheet (owned by Workbook); nullptr when none.
    XlsxSheet* Sheet = nullptr;
    /// Where ExcelShow last saved the workbook.
    QString SavedPath;
};

/// The record the exports share.
extern TMSExcel MSExcel;

/// A value for a cell: a text (always a text cell, whatever it reads like: a name "=1+2"
/// or an identity number "12.50" from the database is never taken for a formula or an
/// amount), a number, a date, an amount or a formula (made by Amount and Formula).
class TExcelValue {
public:
    TExcelValue(const QString& text) : mValue(text) {}
    TExcelValue(const char* text) : mValue(QString::fromUtf8(text)) {}
    TExcelValue(double number) : mValue(number) {}
    TExcelValue(int number) : mValue(double(number)) {}
    TExcelValue(const QDate& date) : mValue(date) {}
    /// An amount in dinars: a number rounded to the centime, shown with two decimals and
    /// grouped thousands, so that formulas over it work.
    static TExcelValue Amount(double amount);
    /// A formula, with or without its leading "=" ("=C10+E10").
    static TExcelValue Formula(const QString& formula);
    /// Writes the value into a cell of `sheet`; throws SheetError.
    void WriteTo(XlsxSheet& sheet, int row, int column) const;

private:
    struct TAmount {
        double value;
    };
    struct TFormula {
        QString text;
    };
    TExcelValue(TAmount amount) : mValue(amount) {}
    TExcelValue(TFormula formula) : mValue(std::move(formula)) {}
    std::variant<QString, double, QDate, TAmount, TFormula> mValue;
};

/// Rows as the exports name them: "1:39", "40", or a row number.
class TExcelRows {
public:
    TExcelRows(const QString& rows);
    TExcelRows(const char* rows) : TExcelRows(QString::fromLatin1(rows)) {}
    TExcelRows(int row) : mFirst(row), mLast(row) {}
    /// First and last row; throws SheetError for a text that names no rows.
    int First() const;
    int Last() const;

private:
    QString mText;
    int mFirst = 0;
    int mLast = 0;
};

/// Releases the record and starts afresh; true (the engine is always there). Lets pending
/// window messages through.
bool ExcelStart(TMSExcel& excel);
/// A new workbook on the template at `path`: false, with the reason told to the operator,
/// when the template is missing or cannot be read (nothing is started for a missing one).
bool ExcelOpenWorkbook(TMSExcel& excel, const QString& path);
/// Saves the workbook as a new file in exports/ beside the executable (named after the
/// caption, or the template, and the time) and opens it in the desktop's spreadsheet
/// program; without one, tells the operator where the file is. A failed save is told with
/// its reason; false then, or when there is no workbook.
bool ExcelShow(TMSExcel& excel);
/// Drops the workbook and the selected sheet (a workbook not shown is lost).
void ExcelRelease(TMSExcel& excel);
/// Selects the worksheet `name` ("PAGE1"...) and shows it first.
void ExcelSelectSheet(TMSExcel& excel, const QString& name);
/// A page break above the active cell of the selected sheet.
void ExcelPageBreak(TMSExcel& excel);
/// Copies the rows `source` over the rows from the first of `target` on.
void ExcelCopyRows(TMSExcel& excel, const TExcelRows& source, const TExcelRows& target);
/// Deletes `rows`; what lies below moves up.
void ExcelDeleteRows(TMSExcel& excel, const TExcelRows& rows);
/// The spreadsheet window's title, also the saved file's name.
void ExcelSetCaption(TMSExcel& excel, const QString& text);
/// Writes `value` into the cell named `reference` (trimmed, without case: "b10", "AF8",
/// "A04"), `rowOffset` rows further down, on the selected sheet. Errors are swallowed: the
/// cell stays as in the template.
void ExcelSetCell(TMSExcel& excel, const QString& reference, const TExcelValue& value, int rowOffset = 0);
/// Row and column of a cell name as ExcelSetCell reads it: letters make the column
/// (A = 1, AA = 27), digits the row, other characters are skipped ("b10" → 10, 2).
CellAddress ExcelCellAddress(const QString& reference);

/// Writes `value` into the cell at (row, column) of the selected sheet; throws SheetError.
void ExcelSetCells(TMSExcel& excel, int row, int column, const TExcelValue& value);
/// Makes (row, column) the active cell of the selected sheet.
void ExcelSelectCell(TMSExcel& excel, int row, int column);
/// The print area of the selected sheet ("$A$1:$N$78").
void ExcelSetPrintArea(TMSExcel& excel, const QString& area);
