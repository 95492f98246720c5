#pragma once
// The generated pages of a report: one QPicture per page, in pixels at 96 dpi, with their
// output to a page file (.QRP), to PDF and to a printer.
#include <QList>
#include <QPicture>
#include <QSize>
#include <QString>

class QPainter;
class QPrinter;

/// Pages of a prepared report.
struct TQRPages {
    /// Size of every page in pixels at 96 dpi (A4 portrait by default).
    QSize PageSize{794, 1123};
    QList<QPicture> Pages;
    /// Title of the document (PDF title, printer job name).
    QString Title;

    int PageCount() const { return int(Pages.size()); }
};

/// Page files: a small header and the pages' picture data. Written atomically.
bool SaveQRPages(const TQRPages& pages, const QString& fileName, QString* error = nullptr);
/// Loads a page file; false (and `pages` untouched) when it is missing or not a page file.
bool LoadQRPages(const QString& fileName, TQRPages& pages, QString* error = nullptr);

/// Paints page `index` (from 0) on `painter`, whose coordinates are pixels at 96 dpi.
void PaintQRPage(QPainter& painter, const TQRPages& pages, int index);

/// Writes pages `firstPage` to `lastPage` (from 1; 0 for the last page) to a PDF file.
bool WriteQRPagesPdf(const TQRPages& pages, const QString& fileName, QString* error = nullptr, int firstPage = 1,
                     int lastPage = 0);

/// Prints pages `firstPage` to `lastPage` (from 1), `copies` times, in one job of one copy
/// (whatever copy count the printer was given). The page
/// range is clamped to the pages there are. False, with the reason, when the printer
/// cannot be opened or the range holds no page.
bool PrintQRPages(const TQRPages& pages, QPrinter& printer, int firstPage, int lastPage, int copies,
                  QString* error = nullptr);
