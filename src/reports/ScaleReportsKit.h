#pragma once
// Small building blocks shared by the layouts of the bonus sheet, the transfer statement,
// the work declaration and the scale reports: fonts in pixels, captions, framed column
// headings and the institution header lines.
#include "platform/report/QuickRep.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

namespace reportkit
{

/// DejaVu Sans (it carries Arabic too) at a size in pixels.
QFont PixelFont(int pixels, bool bold = false, bool underline = false);

/// A caption in `font`, aligned inside its rectangle (vertically centred).
TQRLabel* AddCaption(TQRBand& band, int left, int top, const QString& caption, const QFont& font,
                     int width = 0, int height = 0, Qt::Alignment horizontal = Qt::AlignLeft);

/// A caption that spans the whole band, centred.
TQRLabel* AddCentred(TQRBand& band, int top, const QString& caption, const QFont& font, int height);

/// Column edges from widths: {0, w0, w0 + w1, ...} (one more edge than widths).
std::vector<int> ColumnEdges(const std::vector<int>& widths);

/// A framed row of headings, one per column between consecutive `edges`, each centred and
/// split over lines at "\n"; the frame is shaded. Returns the heading memos.
std::vector<TQRMemo*> AddHeadingRow(TQRBand& band, const std::vector<int>& edges, const QStringList& headings,
                                    int top, int height, const QFont& font);

/// The vertical rules between columns (not the outer ones) from `top`, `height` high.
std::vector<TQRShape*> AddColumnRules(TQRBand& band, const std::vector<int>& edges, int top, int height);

/// The text's lines, each split at blanks into lines no wider than `width` in `font` (a
/// word wider than that stays whole on its own line).
QStringList WrapToWidth(const QString& text, const QFont& font, int width);

/// The institution header lines of `language` on up to three labels.
void SetHeaderLines(TQRLabel* line1, TQRLabel* line2, TQRLabel* line3, const QString& language);

/// The employee table positioned on `matricule`; false when it is not there (or there is
/// no data module).
bool LocateEmployee(int matricule);
/// No data module, or an employee table that is closed or empty.
bool EmployeeTableEmpty();

} // namespace reportkit
