#include "platform/report/QRPages.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {

constexpr quint32 kPageFileMagic = 0x56515250;  // "VQRP"
constexpr quint16 kPageFileVersion = 1;
// The pages are drawn in pixels at 96 dpi and played at that resolution: text replayed
// from a QPicture onto a PDF device of another resolution is misplaced by Qt 6.4, while
// the PDF itself stays vector (glyph positions use the fonts' design metrics).
constexpr int kPageResolution = 96;
// The largest page a PDF can hold, 200 inches a side, in those pixels: a page file claiming
// more is damaged (and its size would overflow the preview's zoomed layout).
constexpr int kLargestPageSide = 200 * kPageResolution;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Clamps a 1-based range to the pages there are; false when nothing is left.
bool ClampRange(const TQRPages& pages, int& first, int& last)
{
    if (last <= 0 || last > pages.PageCount())
        last = pages.PageCount();
    first = qMax(first, 1);
    return first <= last;
}

// Page size in points for the PDF, matched to a standard size when it is one (A4).
QPageSize PageSizeOf(const TQRPages& pages)
{
    const QSizeF points(pages.PageSize.width() * 72.0 / 96.0, pages.PageSize.height() * 72.0 / 96.0);
    return QPageSize(points.toSize(), QString(), QPageSize::FuzzyMatch);
}

}  // namespace

bool SaveQRPages(const TQRPages& pages, const QString& fileName, QString* error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(fileName, file.errorString()));
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << kPageFileMagic << kPageFileVersion << pages.Title << pages.PageSize << qint32(pages.PageCount());
    for (const QPicture& page : pages.Pages)
        out << QByteArray(page.data(), qsizetype(page.size()));
    if (out.status() != QDataStream::Ok || !file.commit()) {
        SetError(error, QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

bool LoadQRPages(const QString& fileName, TQRPages& pages, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(fileName, file.errorString()));
        return false;
    }
    const QString notPages = QStringLiteral("Le fichier « %1 » n'est pas un fichier de pages.").arg(fileName);
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    TQRPages loaded;
    qint32 count = 0;
    in >> magic >> version;
    if (magic != kPageFileMagic || version != kPageFileVersion) {
        SetError(error, notPages);
        return false;
    }
    in >> loaded.Title >> loaded.PageSize >> count;
    if (in.status() != QDataStream::Ok || count < 0 || loaded.PageSize.isEmpty()
        || loaded.PageSize.width() > kLargestPageSide || loaded.PageSize.height() > kLargestPageSide) {
        SetError(error, notPages);
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        QByteArray data;
        in >> data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QPicture page;
        if (in.status() != QDataStream::Ok || !page.load(&buffer)) {
            SetError(error, notPages);
            return false;
        }
        loaded.Pages.append(page);
    }
    pages = std::move(loaded);
    return true;
}

void PaintQRPage(QPainter& painter, const TQRPages& pages, int index)
{
    if (index < 0 || index >= pages.PageCount())
        return;
    // A page records only the state it changes: it is played from a plain black pen on a
    // transparent background, whatever the device's own defaults (a widget's text colour).
    painter.save();
    painter.setPen(QPen(Qt::black));
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawPicture(0, 0, pages.Pages[index]);
    painter.restore();
}

bool WriteQRPagesPdf(const TQRPages& pages, const QString& fileName, QString* error, int firstPage, int lastPage)
{
    if (!ClampRange(pages, firstPage, lastPage)) {
        SetError(error, QStringLiteral("Aucune page à écrire dans « %1 ».").arg(fileName));
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(fileName, file.errorString()));
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageSize(PageSizeOf(pages));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(kPageResolution);
        writer.setTitle(pages.Title);
        writer.setCreator(QStringLiteral("Velmora"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            SetError(error, QStringLiteral("Impossible d'écrire le fichier PDF « %1 ».").arg(fileName));
            return false;
        }
        for (int p = firstPage; p <= lastPage; ++p) {
            if (p > firstPage)
                writer.newPage();
            PaintQRPage(painter, pages, p - 1);
        }
        painter.end();
    }
    if (!file.commit()) {
        SetError(error, QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

bool PrintQRPages(const TQRPages& pages, QPrinter& printer, int firstPage, int lastPage, int copies, QString* error)
{
    if (copies < 1 || firstPage > pages.PageCount() || !ClampRange(pages, firstPage, lastPage)) {
        SetError(error, QStringLiteral("Aucune page à imprimer."));
        return false;
    }
    if (printer.docName().isEmpty())
        printer.setDocName(pages.Title);
    // The copies are the pages printed again below: the printer makes one of each, or the
    // copies asked in its own properties would multiply them.
    printer.setCopyCount(1);
    printer.setFullPage(true);
    printer.setPageSize(PageSizeOf(pages));
    printer.setResolution(kPageResolution);
    QPainter painter;
    if (!painter.begin(&printer)) {
        SetError(error, QStringLiteral("L'impression sur « %1 » n'a pas pu commencer.")
                            .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
        return false;
    }
    painter.scale(painter.device()->logicalDpiX() / qreal(kPageResolution),
                  painter.device()->logicalDpiY() / qreal(kPageResolution));
    bool firstSheet = true;
    for (int c = 0; c < copies; ++c) {
        for (int p = firstPage; p <= lastPage; ++p) {
            if (!firstSheet && !printer.newPage()) {
                painter.end();
                SetError(error, QStringLiteral("L'impression a été interrompue à la page %1.").arg(p));
                return false;
            }
            firstSheet = false;
            PaintQRPage(painter, pages, p - 1);
        }
    }
    painter.end();
    if (printer.printerState() == QPrinter::Error) {
        SetError(error, QStringLiteral("L'impression a échoué."));
        return false;
    }
    return true;
}
