// Saved preview pages (.QRP), as the preview's "Ouvrir" opens them: a file that loads is laid
// out in the preview area page by page at the zooms the operator can choose, and saved again;
// the saved file loads to the same pages.
//
// The drawing of each page is Qt's picture data, played by Qt. Qt checks it on loading with a
// 16-bit checksum, which refuses damaged data; data forged to pass that checksum can still
// make Qt's player fail (an unbounded allocation while reading a font), which no check of
// this reader can prevent short of a page format of its own. So pages are laid out here, not
// played.
#include "FuzzInput.h"

#include "platform/report/QRPages.h"
#include "platform/report/QRPreview.h"

#include <QApplication>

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
    const QString saved = FuzzScratchPath(QStringLiteral("saved.QRP"));
    FUZZ_CHECK(SaveQRPages(pages, saved, &error));
    TQRPages again;
    FUZZ_CHECK(LoadQRPages(saved, again, &error));
    FUZZ_CHECK(again.PageCount() == pages.PageCount() && again.Title == pages.Title
               && again.PageSize == pages.PageSize);
    return 0;
}
