#include "platform/report/QRPages.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr quint32 kPageFileMagic = 0x56515250;  // "VQRP"
// Version 1 kept each page as a QPicture; version 2 keeps the drawing steps.
constexpr quint16 kPictureVersion = 1;
constexpr quint16 kPageFileVersion = 2;
// Sound bounds of what a page file holds: coordinates and sizes far beyond any page, or
// fonts of absurd size, are a damaged file.
constexpr qreal kMaxCoordinate = 1.0e6;
constexpr int kMaxFontPixels = 2000;
constexpr int kTextFlags = int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::AlignAbsolute |
                               Qt::TextDontClip);
// The pages are drawn in pixels at 96 dpi and played at that resolution: text replayed
// from a QPicture (the pages of the older files) onto a PDF device of another resolution is
// misplaced by Qt 6.4, while the PDF itself stays vector (glyph positions use the fonts'
// design metrics).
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

// Why `fileName` cannot be created or written (a missing folder, a place that takes no
// file); empty when it can. An existing file is left as it is.
QString FileCreationProblem(const QString& fileName)
{
    const bool existed = QFileInfo::exists(fileName);
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
        return probe.errorString();
    probe.close();
    if (!existed)
        probe.remove();
    return {};
}

// Page size in points for the PDF, matched to a standard size when it is one (A4).
QPageSize PageSizeOf(const TQRPages& pages)
{
    const QSizeF points(pages.PageSize.width() * 72.0 / 96.0, pages.PageSize.height() * 72.0 / 96.0);
    return QPageSize(points.toSize(), QString(), QPageSize::FuzzyMatch);
}

}  // namespace

QVariant TQRTextDocument::loadResource(int type, const QUrl& name)
{
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return QTextDocument::loadResource(type, name);
    if (type != QTextDocument::ImageResource)
        return {};
    // An empty picture, or Qt's text layout would load the file itself.
    QImage nothing(1, 1, QImage::Format_ARGB32_Premultiplied);
    nothing.fill(Qt::transparent);
    return nothing;
}

void LayOutQRRichText(TQRTextDocument& doc, const QFont& font, const QString& text, qreal width)
{
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    if (Qt::mightBeRichText(text))
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    doc.setTextWidth(width);
}

void TQRPageDrawing::Paint(QPainter& painter) const
{
    if (!Picture.isEmpty()) {
        QPicture picture;
        picture.setData(Picture.constData(), uint(Picture.size()));
        painter.drawPicture(0, 0, picture);
    }
    for (const TQRDrawStep& step : Steps) {
        switch (step.Type) {
        case TQRDrawStep::Kind::Text:
            // Most texts of a page share their font, colour and direction.
            if (painter.font() != step.Font)
                painter.setFont(step.Font);
            if (painter.pen().color() != step.Pen || painter.pen().style() != Qt::SolidLine)
                painter.setPen(step.Pen);
            if (painter.layoutDirection() != step.Direction)
                painter.setLayoutDirection(step.Direction);
            painter.drawText(step.Box, step.Flags, step.Text);
            break;
        case TQRDrawStep::Kind::Line:
            painter.setPen(QPen(step.Pen, step.PenWidth));
            painter.drawLine(step.Box.topLeft(), step.Box.bottomRight());
            break;
        case TQRDrawStep::Kind::Rect:
            painter.setPen(step.PenWidth > 0 ? QPen(step.Pen, step.PenWidth) : QPen(Qt::NoPen));
            painter.setBrush(step.Brush.alpha() ? QBrush(step.Brush) : QBrush(Qt::NoBrush));
            painter.drawRect(step.Box);
            painter.setBrush(Qt::NoBrush);
            break;
        case TQRDrawStep::Kind::RichText: {
            TQRTextDocument doc;
            LayOutQRRichText(doc, step.Font, step.Text, step.Box.width());
            painter.save();
            painter.translate(step.Box.topLeft());
            painter.setLayoutDirection(Qt::LeftToRight);
            doc.drawContents(&painter, QRectF(QPointF(0, 0), step.Box.size()));
            painter.restore();
            break;
        }
        }
    }
}

namespace {

// What a page's font is made of: its family, size in pixels and style. (Qt's own font
// record would make a damaged file ask for any amount of memory.)
void WriteFont(QDataStream& out, const QFont& f)
{
    const int pixels = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96.0 / 72.0);
    out << f.family() << qint32(pixels) << qint32(f.weight()) << f.italic() << f.underline()
        << f.strikeOut();
}

bool ReadFont(QDataStream& in, QFont& f)
{
    QString family;
    qint32 pixels = 0;
    qint32 weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    in >> family >> pixels >> weight >> italic >> underline >> strikeOut;
    if (in.status() != QDataStream::Ok || pixels < 1 || pixels > kMaxFontPixels || weight < 1 || weight > 1000)
        return false;
    // One family, as written: QFont's constructor would cut the name at its commas and
    // trim it, and the page would draw with another font once saved again.
    f = QFont();
    f.setFamilies({family});
    f.setPixelSize(pixels);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return true;
}

// Fonts are written once per file, each step naming its font by number.
void WriteSteps(QDataStream& out, const TQRPages& pages)
{
    std::map<QString, quint32> numbers;  // QFont::key() -> number
    QList<QFont> fonts;
    for (const TQRPageDrawing& page : pages.Pages)
        for (const TQRDrawStep& step : page.Steps)
            if (numbers.emplace(step.Font.key(), quint32(fonts.size())).second)
                fonts.append(step.Font);
    out << quint32(fonts.size());
    for (const QFont& f : fonts)
        WriteFont(out, f);
    for (const TQRPageDrawing& page : pages.Pages) {
        out << quint32(page.Steps.size());
        for (const TQRDrawStep& step : page.Steps)
            out << quint8(step.Type) << step.Box << step.Pen << double(step.PenWidth) << step.Brush
                << qint32(step.Flags) << numbers.at(step.Font.key()) << quint8(step.Direction == Qt::RightToLeft)
                << step.Text;
    }
}

bool SoundRect(const QRectF& r)
{
    for (qreal v : {r.x(), r.y(), r.width(), r.height()})
        if (!std::isfinite(v) || std::abs(v) > kMaxCoordinate)
            return false;
    return true;
}

// The fewest bytes a page file gives to each thing it counts, so that a count the rest of the
// file cannot hold is known as damage before anything is made for it: a page of drawing
// steps (its step count), a step (type, box, pen, pen width, brush, flags, font number,
// direction, text length), a font (name length, size, weight, three styles), a page of the
// first format (its picture's length).
constexpr qint64 kLeastPageBytes = 4;
constexpr qint64 kLeastStepBytes = 1 + 4 * 8 + 11 + 8 + 11 + 4 + 4 + 1 + 4;
constexpr qint64 kLeastFontBytes = 4 + 4 + 4 + 3;
constexpr qint64 kLeastPictureBytes = 4;

// Reads the pages of a page file from a device, the header first. Each count the file gives
// is checked against the bytes left before anything is allocated for it.
class PageFileReader {
public:
    enum class Outcome { Read, NotPageFile, Damaged, TooManyPages };

    explicit PageFileReader(QIODevice& device) : mDevice(device), mIn(&device)
    {
        mIn.setVersion(QDataStream::Qt_6_4);
    }

    Outcome Read(TQRPages& pages)
    {
        quint32 magic = 0;
        quint16 version = 0;
        mIn >> magic >> version;
        if (mIn.status() != QDataStream::Ok || magic != kPageFileMagic ||
            (version != kPictureVersion && version != kPageFileVersion))
            return Outcome::NotPageFile;
        TQRPages loaded;
        mIn >> loaded.Title >> loaded.PageSize >> mCount;
        if (mIn.status() != QDataStream::Ok || loaded.PageSize.isEmpty() ||
            loaded.PageSize.width() > kLargestPageSide || loaded.PageSize.height() > kLargestPageSide)
            return Outcome::NotPageFile;
        if (mCount < 0 || !Backed(mCount, version == kPictureVersion ? kLeastPictureBytes : kLeastPageBytes))
            return Outcome::Damaged;
        if (mCount > kMostQRPages)
            return Outcome::TooManyPages;
        loaded.Pages.reserve(mCount);
        const bool read = version == kPictureVersion ? ReadPictures(loaded.Pages) : ReadSteps(loaded.Pages);
        if (!read || !mDevice.atEnd())
            return Outcome::Damaged;
        pages = std::move(loaded);
        return Outcome::Read;
    }

    qint32 Count() const { return mCount; }

private:
    // Whether the bytes left can hold `count` things of at least `least` bytes each.
    bool Backed(qint64 count, qint64 least) const
    {
        return count >= 0 && count <= (mDevice.size() - mDevice.pos()) / least;
    }

    // The drawing steps of the pages; fonts are written once per file, each step naming its
    // font by number.
    bool ReadSteps(QList<TQRPageDrawing>& pages)
    {
        quint32 fontCount = 0;
        mIn >> fontCount;
        if (mIn.status() != QDataStream::Ok || !Backed(fontCount, kLeastFontBytes))
            return false;
        std::vector<QFont> fonts;
        fonts.reserve(fontCount);
        for (quint32 i = 0; i < fontCount; ++i) {
            QFont f;
            if (!ReadFont(mIn, f))
                return false;
            fonts.push_back(f);
        }
        for (qint32 p = 0; p < mCount; ++p) {
            TQRPageDrawing page;
            quint32 steps = 0;
            mIn >> steps;
            if (mIn.status() != QDataStream::Ok || !Backed(steps, kLeastStepBytes))
                return false;
            page.Steps.reserve(steps);
            for (quint32 i = 0; i < steps; ++i) {
                TQRDrawStep step;
                quint8 type = 0;
                double penWidth = 0;
                qint32 flags = 0;
                quint32 font = 0;
                quint8 rightToLeft = 0;
                mIn >> type >> step.Box >> step.Pen >> penWidth >> step.Brush >> flags >> font >> rightToLeft >>
                    step.Text;
                if (mIn.status() != QDataStream::Ok || type < quint8(TQRDrawStep::Kind::Text) ||
                    type > quint8(TQRDrawStep::Kind::RichText) || font >= fonts.size() || rightToLeft > 1 ||
                    !SoundRect(step.Box) || !std::isfinite(penWidth) || penWidth < 0 || penWidth > 100)
                    return false;
                step.Type = TQRDrawStep::Kind(type);
                step.PenWidth = penWidth;
                step.Flags = step.Type == TQRDrawStep::Kind::Text ? flags & kTextFlags : flags;
                step.Font = fonts[font];
                step.Direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
                page.Steps.push_back(std::move(step));
            }
            pages.append(std::move(page));
        }
        return mIn.status() == QDataStream::Ok;
    }

    // Pages of the first format: each one a picture.
    bool ReadPictures(QList<TQRPageDrawing>& pages)
    {
        for (qint32 i = 0; i < mCount; ++i) {
            QByteArray data;
            mIn >> data;
            if (mIn.status() != QDataStream::Ok)
                return false;
            // Checked whole here (Qt's check of its picture format), played when painted.
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            if (QPicture picture; !picture.load(&buffer))
                return false;
            buffer.close();
            TQRPageDrawing page;
            page.Picture = std::move(data);
            pages.append(std::move(page));
        }
        return true;
    }

    QIODevice& mDevice;
    QDataStream mIn;
    qint32 mCount = 0;
};

}  // namespace

namespace {

bool HoldsPictures(const TQRPages& pages)
{
    return std::any_of(pages.Pages.begin(), pages.Pages.end(),
                       [](const TQRPageDrawing& page) { return page.HoldsPicture(); });
}

// Pages opened from a file of the first format are saved in it again, each as the picture it
// was; a page of drawing steps among them is recorded as a picture.
void WritePictures(QDataStream& out, const TQRPages& pages)
{
    for (const TQRPageDrawing& page : pages.Pages) {
        if (page.Steps.empty() && page.HoldsPicture()) {
            out << page.Picture;
            continue;
        }
        QPicture picture;
        QPainter painter(&picture);
        page.Paint(painter);
        painter.end();
        out << QByteArray(picture.data(), qsizetype(picture.size()));
    }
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
    const bool pictures = HoldsPictures(pages);
    out << kPageFileMagic << (pictures ? kPictureVersion : kPageFileVersion) << pages.Title << pages.PageSize
        << qint32(pages.PageCount());
    if (pictures)
        WritePictures(out, pages);
    else
        WriteSteps(out, pages);
    if (out.status() != QDataStream::Ok || !file.commit()) {
        SetError(error, QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

bool ReadQRPages(const QByteArray& bytes, TQRPages& pages)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return PageFileReader(buffer).Read(pages) == PageFileReader::Outcome::Read;
}

bool LoadQRPages(const QString& fileName, TQRPages& pages, QString* error)
{
    const QString notPageFile = QStringLiteral("Le fichier « %1 » n'est pas un fichier de pages.").arg(fileName);
    // A device or a folder is no page file, and may never end: it is not read.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        SetError(error, notPageFile);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(fileName, file.errorString()));
        return false;
    }
    if (file.isSequential() || file.size() > kLargestQRPageFile) {
        SetError(error, notPageFile);
        return false;
    }
    PageFileReader reader(file);
    switch (reader.Read(pages)) {
    case PageFileReader::Outcome::Read:
        return true;
    case PageFileReader::Outcome::NotPageFile:
        SetError(error, notPageFile);
        break;
    case PageFileReader::Outcome::Damaged:
        SetError(error, QStringLiteral("Le fichier de pages « %1 » est endommagé : ses pages ne peuvent pas être "
                                       "lues.")
                            .arg(fileName));
        break;
    case PageFileReader::Outcome::TooManyPages:
        SetError(error, QStringLiteral("Le fichier de pages « %1 » est endommagé : il annonce %2 pages, plus "
                                       "qu'aucun document imprimé par le programme (%3 pages au plus).")
                            .arg(fileName, QString::number(reader.Count()), QString::number(kMostQRPages)));
        break;
    }
    return false;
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
    pages.Pages[index].Paint(painter);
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
        const QString file = printer.outputFileName();
        const QString reason = file.isEmpty() ? QString() : FileCreationProblem(file);
        SetError(error, QStringLiteral("L'impression sur « %1 » n'a pas pu commencer%2.")
                            .arg(file.isEmpty() ? printer.printerName() : file,
                                 reason.isEmpty() ? QString() : QStringLiteral(" : ") + reason));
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
