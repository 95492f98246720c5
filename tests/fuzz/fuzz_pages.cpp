// Saved preview pages (.QRP), as the preview's "Ouvrir" opens them: a file that loads can be
// shown page by page and saved again, and the saved file loads to the same pages.
#include "FuzzInput.h"

#include "platform/report/QRPages.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Pages hold text: painting them needs the fonts of a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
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
    // A small image keeps each run short; the page is painted whole, scaled down.
    QImage image(100, 140, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < pages.PageCount() && i < 4; ++i) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(100.0 / qMax(1, pages.PageSize.width()), 140.0 / qMax(1, pages.PageSize.height()));
        PaintQRPage(painter, pages, i);
    }
    const QString saved = FuzzScratchPath(QStringLiteral("saved.QRP"));
    FUZZ_CHECK(SaveQRPages(pages, saved, &error));
    TQRPages again;
    FUZZ_CHECK(LoadQRPages(saved, again, &error));
    FUZZ_CHECK(again.PageCount() == pages.PageCount() && again.Title == pages.Title
               && again.PageSize == pages.PageSize);
    return 0;
}
