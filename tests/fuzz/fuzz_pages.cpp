// Saved preview pages (.QRP), as the preview's "Ouvrir" opens them: a file that loads is laid
// out in the preview area page by page at the zooms the operator can choose, drawn, and saved
// again; the saved file loads to the same pages, which draw the same.
//
// Pages of the current format are the engine's own drawing steps: each page is drawn into an
// image of bounded size (the whole page scaled down, and its top-left corner at full size) and
// every page to a PDF. Pages of the first format are Qt's picture data, played by Qt. Qt checks
// it on loading with a 16-bit checksum, which refuses damaged data; data forged to pass that
// checksum can still make Qt's player fail (an unbounded allocation while reading a font),
// which no check of this reader can prevent. So those pages are laid out here, not played.
#include "FuzzInput.h"

#include "platform/report/QRPages.h"
#include "platform/report/QRPreview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kImageSide = 160;

bool HoldsPictures(const TQRPages& pages)
{
    return std::any_of(pages.Pages.begin(), pages.Pages.end(),
                       [](const TQRPageDrawing& page) { return page.HoldsPicture(); });
}

// Each page drawn twice: scaled to fit the image, and at full size from its top-left corner.
QList<QImage> Drawn(const TQRPages& pages)
{
    QList<QImage> images;
    const qreal scale = std::min(qreal(kImageSide) / pages.PageSize.width(), qreal(kImageSide) / pages.PageSize.height());
    for (int page = 0; page < pages.PageCount(); ++page) {
        for (qreal s : {scale, qreal(1)}) {
            QImage image(kImageSide, kImageSide, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(s, s);
            PaintQRPage(painter, pages, page);
            painter.end();
            images.append(image);
        }
    }
    return images;
}

// Qt lays a text out over its first drawings: a page may draw a pixel apart from one drawing
// to the next until it settles. Pages are compared as drawn once two drawings in a row agree.
QList<QImage> Settled(const TQRPages& pages)
{
    QList<QImage> previous = Drawn(pages);
    for (int round = 0; round < 4; ++round) {
        QList<QImage> next = Drawn(pages);
        if (next == previous)
            break;
        previous = std::move(next);
    }
    return previous;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput(data, size, QStringLiteral("pages.QRP"));
    TQRPages pages;
    QString error;
    if (!LoadQRPages(path, pages, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    {
        TQRPreview preview;
        preview.resize(240, 320);
        preview.SetPages(pages);
        for (int zoom : {1, 100, 300, 0, -1}) {
            if (zoom > 0)
                preview.SetZoom(zoom);
            else if (zoom == 0)
                preview.ZoomToFit();
            else
                preview.ZoomToWidth();
            for (int page = 0; page <= preview.PageCount() + 1; ++page)
                preview.SetPageNumber(page);
            FUZZ_CHECK(preview.PageWidget()->width() >= 1 && preview.PageWidget()->height() >= 1);
        }
    }
    const bool drawn = !HoldsPictures(pages);
    QList<QImage> images;
    if (drawn) {
        // Laying the pages out for the PDF changes how Qt draws the same texts next: the
        // reference drawing comes after it.
        if (pages.PageCount() > 0)
            FUZZ_CHECK(WriteQRPagesPdf(pages, FuzzScratchPath(QStringLiteral("pages.pdf")), &error));
        images = Settled(pages);
    }
    const QString saved = FuzzScratchPath(QStringLiteral("saved.QRP"));
    FUZZ_CHECK(SaveQRPages(pages, saved, &error));
    TQRPages again;
    FUZZ_CHECK(LoadQRPages(saved, again, &error));
    FUZZ_CHECK(again.PageCount() == pages.PageCount() && again.Title == pages.Title
               && again.PageSize == pages.PageSize);
    if (drawn)
        FUZZ_CHECK(Settled(again) == images);
    return 0;
}
