/*
 * Fills a template workbook and saves the result as a new file, using one TMSExcel state.
 * ExcelOpenWorkbook checks that the template exists, drops any previous workbook and opens the new
 * one. ExcelSelectSheet then picks the sheet that the cell, row, page-break and print-area calls
 * work on, and these throw SheetError while no sheet is selected. ExcelShow saves a copy in the
 * "exports" folder under a name no file holds yet and hands it to the desktop; ExcelRelease clears
 * the state. Cell contents travel as TExcelValue, which holds text, a number, a date, a rounded
 * amount or a formula.
 */
#include "common/BVLibExcel.h"

#include "common/BVLibEnv.h"
#include "common/BVLibFormat.h"
#include "common/Clock.h"
#include "common/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TMSExcel MSExcel;

namespace {

// Events are processed only when an application object exists, so these functions also run without
// one.
void LetMessagesThrough()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

XlsxSheet& SelectedSheet(TMSExcel& excel)
{
    if (!excel.Workbook || !excel.Sheet)
        throw SheetError(QStringLiteral("Aucune feuille de classeur n'est sélectionnée."));
    return *excel.Sheet;
}

/// A file name made of `base` without the characters that file names cannot hold.
QString FileNameBase(const QString& base)
{
    QString out;
    for (QChar c : base)
        out += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QChar(u'_') : c;
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("Classeur") : out;
}

/// A path in `folder` that no file holds yet: "<base> <date time>.xlsx", then " (2)"...
QString NewFilePath(const QDir& folder, const QString& base)
{
    const QString stem = FileNameBase(base) + QLatin1Char(' ') + Now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString path = folder.filePath(stem + QStringLiteral(".xlsx"));
    // Two saves in the same second get "<stem> (2).xlsx", then "(3)", and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
    return path;
}

} // namespace

TExcelValue TExcelValue::Amount(double amount)
{
    // Amounts are rounded to two decimals here and written by WriteTo with the "#,##0.00" number
    // format.
    return TExcelValue(TAmount{Round2(amount)});
}

TExcelValue TExcelValue::Formula(const QString& formula)
{
    return TExcelValue(TFormula{formula});
}

void TExcelValue::WriteTo(XlsxSheet& sheet, int row, int column) const
{
    if (const QString* text = std::get_if<QString>(&mValue))
        sheet.SetText(row, column, *text);
    else if (const double* number = std::get_if<double>(&mValue))
        sheet.SetNumber(row, column, *number);
    else if (const QDate* date = std::get_if<QDate>(&mValue))
        sheet.SetDate(row, column, *date);
    else if (const TAmount* amount = std::get_if<TAmount>(&mValue))
        sheet.SetNumber(row, column, amount->value, QStringLiteral("#,##0.00"));
    else
        sheet.SetFormula(row, column, std::get<TFormula>(mValue).text);
}

// Accepts "12:15", "$12:$15" or a single row "8" (giving 8..8). Any part that is not a number sets
// both bounds to 0, which First() then rejects.
TExcelRows::TExcelRows(const QString& rows) : mText(rows)
{
    QString text = rows.trimmed();
    text.remove(QLatin1Char('$'));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool okFirst = false;
    bool okLast = false;
    mFirst = (colon < 0 ? text : text.left(colon)).toInt(&okFirst);
    mLast = colon < 0 ? mFirst : text.mid(colon + 1).toInt(&okLast);
    if (colon < 0)
        okLast = okFirst;
    if (!okFirst || !okLast) {
        mFirst = 0;
        mLast = 0;
    }
}

int TExcelRows::First() const
{
    // Validation happens on use, not on construction. The message quotes the original text, or the
    // number when the text was empty.
    if (mFirst < 1 || mLast < mFirst || mLast > MaxSheetRows)
        throw SheetError(QStringLiteral("Lignes invalides : « %1 ».").arg(mText.isEmpty() ? QString::number(mFirst) : mText));
    return mFirst;
}

int TExcelRows::Last() const
{
    // Calling First() here applies the same checks before the last row is returned.
    First();
    return mLast;
}

bool ExcelStart(TMSExcel& excel)
{
    // Any open workbook is dropped first, so a new open replaces it.
    ExcelRelease(excel);
    excel.Application = true;
    LetMessagesThrough();
    return true;
}

bool ExcelOpenWorkbook(TMSExcel& excel, const QString& path)
{
    // A missing template returns before ExcelStart, so the previously open workbook is kept.
    if (!QFileInfo(path).isFile()) {
        ShowMessage(QStringLiteral("Le modèle « %1 » est introuvable : le classeur n'est pas produit.").arg(path));
        return false;
    }
    if (!ExcelStart(excel))
        return false;
    excel.FileName = path;
    auto book = std::make_unique<XlsxWorkbook>();
    // When opening fails, Workbook stays empty (ExcelStart released it) while FileName already
    // holds the path.
    if (!book->Open(path)) {
        ShowMessage(book->ErrorString());
        return false;
    }
    excel.Workbook = std::move(book);
    LetMessagesThrough();
    return true;
}

bool ExcelShow(TMSExcel& excel)
{
    if (!excel.Workbook)
        return false;
    // The library may not have been initialised, in which case ExeDir is empty and the folder is
    // computed afresh.
    const QDir folder(QDir(ExeDir.isEmpty() ? AppDir() : ExeDir).filePath(QStringLiteral("exports")));
    if (!folder.mkpath(QStringLiteral("."))) {
        ShowMessage(QStringLiteral("Le dossier « %1 » ne peut pas être créé : le classeur n'est pas enregistré.")
                        .arg(folder.path()));
        return false;
    }
    const QString caption = excel.Workbook->Caption();
    // A caption set by ExcelSetCaption names the file; otherwise the template's base name does.
    const QString base = caption.isEmpty() ? QFileInfo(excel.FileName).completeBaseName() : caption;
    const QString path = NewFilePath(folder, base);
    if (!excel.Workbook->SaveAs(path)) {
        ShowMessage(excel.Workbook->ErrorString());
        return false;
    }
    excel.SavedPath = path;
    LetMessagesThrough();
    // The workbook is already saved at this point, so failing to open it only shows its path and
    // still returns true.
    if (!OpenDocumentOnDesktop(path))
        ShowMessage(QStringLiteral("Aucun tableur n'est installé pour ouvrir le classeur.\nIl est enregistré dans :\n%1")
                        .arg(QDir::toNativeSeparators(path)));
    LetMessagesThrough();
    return true;
}

void ExcelRelease(TMSExcel& excel)
{
    excel.Sheet = nullptr;
    excel.Workbook.reset();
    excel.Application = false;
}

void ExcelSelectSheet(TMSExcel& excel, const QString& name)
{
    if (!excel.Workbook)
        throw SheetError(QStringLiteral("Aucun classeur n'est ouvert."));
    XlsxSheet* sheet = excel.Workbook->Sheet(name);
    if (!sheet)
        throw SheetError(QStringLiteral("Le modèle « %1 » n'a pas de feuille « %2 ».")
                             .arg(QFileInfo(excel.FileName).fileName(), name));
    excel.Sheet = sheet;
    sheet->Select();
}

void ExcelPageBreak(TMSExcel& excel)
{
    SelectedSheet(excel).AddPageBreak();
}

void ExcelCopyRows(TMSExcel& excel, const TExcelRows& source, const TExcelRows& target)
{
    SelectedSheet(excel).CopyRows(source.First(), source.Last(), target.First());
}

void ExcelDeleteRows(TMSExcel& excel, const TExcelRows& rows)
{
    SelectedSheet(excel).DeleteRows(rows.First(), rows.Last());
}

void ExcelSetCaption(TMSExcel& excel, const QString& text)
{
    if (!excel.Workbook)
        throw SheetError(QStringLiteral("Aucun classeur n'est ouvert."));
    excel.Workbook->SetCaption(text);
}

CellAddress ExcelCellAddress(const QString& reference)
{
    int row = 0;
    int column = 0;
    // Letters build the column in base 26 and digits build the row, while "$" and other characters
    // are ignored. For "AB12", the column is 1*26+2=28 and the row is 12. Each value is capped at
    // one past its maximum, so long references cannot overflow.
    for (QChar c : reference.trimmed().toUpper()) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            column = qMin(column * 26 + (u - 'A' + 1), MaxSheetColumns + 1);
        else if (u >= '0' && u <= '9')
            row = qMin(row * 10 + (u - '0'), MaxSheetRows + 1);
    }
    return CellAddress{row, column};
}

void ExcelSetCell(TMSExcel& excel, const QString& reference, const TExcelValue& value, int rowOffset)
{
    CellAddress cell = ExcelCellAddress(reference);
    // The offset moves the row only: "B3" with an offset of 10 writes row 13, column 2.
    cell.row += rowOffset;
    // When no workbook or sheet is selected, SelectedSheet throws SheetError, and that error is
    // swallowed here.
    try {
        ExcelSetCells(excel, cell.row, cell.column, value);
    } catch (const SheetError&) {
        // The cell stays as in the template.
    }
}

void ExcelSetCells(TMSExcel& excel, int row, int column, const TExcelValue& value)
{
    // Unlike ExcelSetCell, this lets SheetError reach the caller.
    value.WriteTo(SelectedSheet(excel), row, column);
}

void ExcelSelectCell(TMSExcel& excel, int row, int column)
{
    SelectedSheet(excel).SelectCell(row, column);
}

void ExcelSetPrintArea(TMSExcel& excel, const QString& area)
{
    SelectedSheet(excel).SetPrintArea(area);
}
