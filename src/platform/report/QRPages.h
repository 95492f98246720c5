#pragma once
// The generated pages of a report, in pixels at 96 dpi: each page is the list of what the
// report engine drew on it (texts with their boxes, lines, rectangles, formatted texts),
// played again with QPainter on the screen, a PDF or a printer, so that every text is laid
// out there exactly as the engine asked (an Arabic text keeps the blanks around its
// numbers). With their output to a page file (.QRP), to PDF and to a printer.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTextDocument>

#include <vector>

class QPainter;
class QPrinter;

/// One drawing step of a page.
struct TQRDrawStep {
    enum class Kind : quint8 {
        Text = 1,  ///< Text in Box with the alignment Flags, Font, Pen colour and Direction
        Line,      ///< a line from Box's top-left to its bottom-right corner
        Rect,      ///< Box outlined with the pen (none when PenWidth is 0), filled with Brush
        RichText   ///< HTML, or plain text, laid out at Box's width and drawn inside Box
    };
    Kind Type = Kind::Text;
    QRectF Box;
    QColor Pen = Qt::black;
    qreal PenWidth = 1;
    QColor Brush = Qt::transparent;
    int Flags = 0;
    QFont Font;
    Qt::LayoutDirection Direction = Qt::LeftToRight;
    QString Text;
};

/// What one page draws.
struct TQRPageDrawing {
    std::vector<TQRDrawStep> Steps;
    /// A page read from a page file of the first format, which kept pages as pictures: the
    /// picture's data (Qt's picture format), played when the page is painted; empty for the
    /// pages of this format. Kept as data, so that a page costs little more than its bytes.
    QByteArray Picture;

    bool HoldsPicture() const { return !Picture.isEmpty(); }
    /// Plays the page on `painter` (coordinates in pixels at 96 dpi).
    void Paint(QPainter& painter) const;
};

/// A formatted text of a page. It draws what it holds: what it names outside itself (a
/// picture file, a style sheet) is not read, so that a page file cannot make a drawing read
/// any file or device (/dev/zero never ends); a picture carried in the text ("data:" URL) is
/// drawn.
class TQRTextDocument : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

/// Lays a formatted text (HTML, or plain text when it does not look like HTML) out at
/// `width` in `font`, as the engine measures it and the pages draw it.
void LayOutQRRichText(TQRTextDocument& doc, const QFont& font, const QString& text, qreal width);

/// Pages of a prepared report.
struct TQRPages {
    /// Size of every page in pixels at 96 dpi (A4 portrait by default).
    QSize PageSize{794, 1123};
    QList<TQRPageDrawing> Pages;
    /// Title of the document (PDF title, printer job name).
    QString Title;

    int PageCount() const { return int(Pages.size()); }
};

/// The most pages a page file holds: the largest document the program prints, the pay slips
/// of the largest payroll it serves (100 000 employees, a slip running to 2 pages at most).
/// A file announcing more is damaged.
inline constexpr qint32 kMostQRPages = 200000;
/// The largest page file: far above what the most pages, each full of text, take. A larger
/// file is refused before it is read.
inline constexpr qint64 kLargestQRPageFile = qint64(kMostQRPages) * 256 * 1024;

/// Page files: a small header and the pages' drawing steps (pages opened from a file of the
/// first format, which hold pictures, are written in that format). Written atomically.
bool SaveQRPages(const TQRPages& pages, const QString& fileName, QString* error = nullptr);
/// Loads a page file, of this format or of the first one (pages kept as pictures); false
/// (and `pages` untouched) when it is missing or not a page file, or damaged, with the
/// reason in French. The header is read and checked first: a file that is not a page file
/// (a device, a file larger than kLargestQRPageFile, another header) is refused before the
/// rest is read, and a page file whose page or step counts its size cannot hold, or which
/// announces more than kMostQRPages pages, is refused as damaged before anything is kept of
/// it. What the pages take in memory stays within a small multiple of what they hold.
bool LoadQRPages(const QString& fileName, TQRPages& pages, QString* error = nullptr);
/// The pages held in the bytes of a page file; false, with `pages` untouched, when they are
/// not a whole and sound page file.
bool ReadQRPages(const QByteArray& bytes, TQRPages& pages);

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
