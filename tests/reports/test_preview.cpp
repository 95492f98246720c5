// The preview window, offscreen: pages, paging, zoom steps, dragging, saving and reopening
// pages, printing, and ShowPreview's handling of a report that fails.
#include "reports/UQRPreview.h"

#include "common/Clock.h"
#include "platform/desktop/DesktopPrinters.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QuickRep.h"
#include "reports/UFDLGPrint.h"
#include "reports/UZoom.h"

#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Prepares a report of `pages` slips, one a page, through ShowPreview and hands its
// window to `check`.
void WithPreview(int pages, const std::function<void(TPrevForm&)>& check)
{
    // The data source has one column, and the detail band prints one row of it. With ForceNewPage
    // set below, each row starts its own page, so `pages` rows give `pages` pages.
    TQuickRep report;
    report.ReportTitle = QStringLiteral("Liste des Postes");
    TQRRowsDataSource rows({QStringLiteral("matricule")});
    // Matricules run from 101 up, so a five-page report holds 101 to 105 and page 1 shows "101".
    for (int i = 1; i <= pages; ++i)
        rows.AddRow({100 + i});
    report.SetDataSet(&rows);
    TQRBand* slip = report.AddBand(TQRBandType::rbDetail, 100);
    slip->ForceNewPage = true;
    slip->AddDBText(0, 0, QStringLiteral("matricule"));
    bool shown = false;
    // The hook is handed the form that ShowPreview prepares. `shown` proves the callback really
    // ran, so a check that never executes fails the test instead of passing with no assertions.
    ScopedPreviewHook hook([&](TPrevForm& form) {
        shown = true;
        check(form);
    });
    // ShowPreview returns true when the report prepares; the failing case is tested at the end of
    // this file.
    EXPECT_TRUE(ShowPreview(report));
    EXPECT_TRUE(shown);
}

// A desktop with no print service at all: no printer, nothing answers.
struct NoPrintService : DesktopPrintSystem {
    bool HasPrinters() const override { return false; }
    bool ServiceRunning() const override { return false; }
    // Every printer name asked about gets the NoPrintService state, with the second member left
    // empty.
    DesktopPrinterStatus Status(const QString&) const override { return {DesktopPrinterState::NoPrintService, {}}; }
    QString JobRefusal() const override { return {}; }
};

// Collects the page list's texts in order, so a whole list can be compared at once.
QStringList PageItems(const TPrevForm& form)
{
    QStringList items;
    for (int i = 0; i < form.CBPages->count(); ++i)
        items << form.CBPages->itemText(i);
    return items;
}

// Number of pages of a PDF file, as pdfinfo reads it (-1 when it cannot).
int PdfPageCount(const QString& pdf)
{
    // Returns -1 both when pdfinfo does not finish within 30 seconds and when its output has no
    // page-count line.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return -1;
    // The static pattern is compiled once. MultilineOption lets ^ match at the start of any line,
    // since the "Pages:" line is not the first one pdfinfo prints.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Spins the event loop for `ms` milliseconds, at most 10 ms per call. Timers and deferred layout
// then run without a nested exec().
void RunEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The cases show that a step leaving 1..300 leaves the zoom as it is rather than clamping it.
// 275+25 gives 300, but 290+25 would give 315, so 290 stays. 26-25 gives 1, but 25-25 would give
// 0, so 25 stays.
TEST(Preview, ZoomStepsStayWithinOneToThreeHundredPercent)
{
    const struct {
        int zoom, delta, expected;
    } cases[] = {{100, 25, 125}, {275, 25, 300}, {290, 25, 290}, {300, 25, 300},
                 {100, -25, 75}, {26, -25, 1},   {25, -25, 25},  {1, -25, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ZoomStep(c.zoom, c.delta), c.expected) << c.zoom << " " << c.delta;
    // PageFileName adds ".QRP" only when the name has no extension. An existing ".qrp" of any case
    // is kept, and a dot in a folder name (v1.2) does not count as an extension.
    EXPECT_EQ(PageFileName(QStringLiteral("/tmp/liste")), QStringLiteral("/tmp/liste.QRP"));
    EXPECT_EQ(PageFileName(QStringLiteral("/tmp/liste.qrp")), QStringLiteral("/tmp/liste.qrp"));
    EXPECT_EQ(PageFileName(QStringLiteral("/tmp/v1.2/liste")), QStringLiteral("/tmp/v1.2/liste.QRP"));
}

// The preview of the largest document holds its pages and little more: its page list makes
// nothing per page until an entry is shown.
TEST(Preview, TheLargestDocumentsPagesCostThePreviewLittleMore)
{
    // kMostQRPages default pages. SetPages must not build anything per page up front, which the
    // memory bound below checks.
    TQRPages pages;
    pages.Pages.resize(kMostQRPages);
    TPrevForm form;
    const qint64 growth = PeakMemoryGrowth([&] { form.SetPages(pages); });
    // The peak growth while setting the pages must stay under 4 << 20 = 4194304.
    EXPECT_LT(growth, 4 << 20) << growth;
    EXPECT_EQ(form.CBPages->count(), kMostQRPages);
    // The last entry's text still reads "Page:N" although entries are only made when shown.
    EXPECT_EQ(form.CBPages->itemText(kMostQRPages - 1), QStringLiteral("Page:%1").arg(kMostQRPages));
    form.GotoPage(kMostQRPages);
    EXPECT_EQ(form.CBPages->currentText(), QStringLiteral("Page:%1").arg(kMostQRPages));
}

TEST(Preview, PagingZoomAndStatus)
{
    WithPreview(5, [](TPrevForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Prévisualisation [Liste des Postes]"));
        EXPECT_EQ(form.StatusText(), QStringLiteral(" Nombre de page : 5"));
        EXPECT_EQ(PageItems(form), (QStringList{"Page:1", "Page:2", "Page:3", "Page:4", "Page:5"}));
        EXPECT_EQ(form.PageNumber(), 1);

        // PriorPage on page 1 is a no-op, and six NextPage calls from page 1 stop at page 5
        // instead of reaching 7.
        form.PriorPage();  // nothing before page 1
        EXPECT_EQ(form.PageNumber(), 1);
        for (int i = 0; i < 6; ++i)
            form.NextPage();
        EXPECT_EQ(form.PageNumber(), 5);
        EXPECT_EQ(form.CBPages->currentText(), QStringLiteral("Page:5"));
        form.PriorPage();
        EXPECT_EQ(form.PageNumber(), 4);
        // The combo index is zero-based and pages are one-based, so index 1 selects page 2.
        emit form.CBPages->activated(1);  // the page list selects a page directly
        EXPECT_EQ(form.PageNumber(), 2);
        EXPECT_EQ(form.CBPages->currentIndex(), 1);

        EXPECT_EQ(form.Zoom(), 100);
        form.ZoomIn();
        EXPECT_EQ(form.Zoom(), 125);
        const QSize page = form.QRPreview->PageWidget()->size();
        // At 125 % the page widget is 794*125/100 = 992 by 1123*125/100 = 1403 pixels, in integer
        // division. The drag handle below is then (2, 2, 986, 1397).
        EXPECT_EQ(page, QSize(794 * 125 / 100, 1123 * 125 / 100));
        // The drag handle lies 2 pixels inside the page and 6 pixels smaller.
        EXPECT_EQ(form.DragHandle->geometry(), QRect(2, 2, page.width() - 6, page.height() - 6));
        // ZoomIn and ZoomOut follow ZoomStep's rule. From 290 the step to 315 is refused and from
        // 25 the step to 0 is refused, so both stay put.
        form.ApplyZoom({TZoomResult::SetPercent, 290});
        form.ZoomIn();
        EXPECT_EQ(form.Zoom(), 290);
        form.ApplyZoom({TZoomResult::SetPercent, 25});
        form.ZoomOut();
        EXPECT_EQ(form.Zoom(), 25);
        form.ApplyZoom({TZoomResult::Keep, 0});
        EXPECT_EQ(form.Zoom(), 25);
        // The resize gives the viewport a known size before the fit modes are measured against it.
        form.resize(900, 700);
        form.ApplyZoom({TZoomResult::FitPage, 0});
        EXPECT_LE(form.QRPreview->PageWidget()->height(), form.QRPreview->viewport()->height());
        form.ApplyZoom({TZoomResult::FitWidth, 0});
        EXPECT_LE(form.QRPreview->PageWidget()->width(), form.QRPreview->viewport()->width());
        // At 900 pixels wide, fitting the width must give more than half size.
        EXPECT_GT(form.Zoom(), 50);
    });
}

TEST(Preview, PageIsDrawnInBlackOnTheWhitePage)
{
    // The preview area has a dark background whose text colour is white: the page must
    // still be drawn in its own colours.
    WithPreview(1, [](TPrevForm& form) {
        // The grab renders the page widget as it would appear on screen.
        const QImage image = form.QRPreview->PageWidget()->grab().toImage();
        int dark = 0;
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(image.pixel(x, y));
                // Pixels with a grey level under 100 count as dark and over 250 as white. At least
                // 21 dark pixels and over 90 % white mean black text on a white page.
                dark += g < 100;
                white += g > 250;
            }
        EXPECT_GT(dark, 20);  // "101"
        EXPECT_GT(white, image.width() * image.height() * 9 / 10);
    });
}

TEST(Preview, OnePageReport)
{
    WithPreview(1, [](TPrevForm& form) {
        EXPECT_EQ(PageItems(form), QStringList{"Page:1"});
        // With one page, NextPage stays on page 1.
        form.NextPage();
        EXPECT_EQ(form.PageNumber(), 1);
        EXPECT_EQ(form.StatusText(), QStringLiteral(" Nombre de page : 1"));
    });
}

TEST(Preview, ShownWindowSettlesItsZoomAndDragsThePage)
{
    WithPreview(2, [](TPrevForm& form) {
        std::vector<int> zooms;
        // Connected before show() so that every zoom change the shown window makes is recorded.
        QObject::connect(form.QRPreview, &TQRPreview::ZoomChanged, [&](int z) { zooms.push_back(z); });
        form.resize(600, 500);
        form.show();
        RunEventsFor(400);
        // Shown at 600 by 500, the window emits exactly three zoom changes in this order, ending
        // at 100 %.
        EXPECT_EQ(zooms, (std::vector<int>{110, 105, 100}));
        EXPECT_EQ(form.Zoom(), 100);

        form.ApplyZoom({TZoomResult::SetPercent, 200});
        // Processing events lets layout give the scroll bars their 200 % ranges before they are
        // set to 100.
        QApplication::processEvents();
        QScrollBar* h = form.QRPreview->horizontalScrollBar();
        QScrollBar* v = form.QRPreview->verticalScrollBar();
        h->setValue(100);
        v->setValue(100);
        // Move events carry no button as the event's own button, while press and release carry the
        // left one. `buttons` is the held state, so a release passes NoButton.
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at), form.DragHandle->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(form.DragHandle, &e);
        };
        send(QEvent::MouseMove, {200, 200}, Qt::NoButton);
        send(QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
        EXPECT_EQ(form.DragHandle->cursor().shape(), Qt::ClosedHandCursor);
        // The cursor moves by (-10, -30) and the scroll values rise by 10 and 30, from 100 to 110
        // and 130. Scrolling against the cursor's motion keeps the grabbed point under it.
        send(QEvent::MouseMove, {190, 170}, Qt::LeftButton);  // the page follows the cursor
        EXPECT_EQ(h->value(), 110);
        EXPECT_EQ(v->value(), 130);
        send(QEvent::MouseButtonRelease, {190, 170}, Qt::NoButton);
        EXPECT_EQ(form.DragHandle->cursor().shape(), Qt::OpenHandCursor);
        // After release, a move of (-40, -50) with no button held leaves the horizontal value at
        // 110.
        send(QEvent::MouseMove, {150, 150}, Qt::NoButton);  // no button: no drag
        EXPECT_EQ(h->value(), 110);
        form.close();
    });
}

TEST(Preview, SavesReopensAndPrintsPages)
{
    // The temporary folder and everything written in it are removed when the test ends.
    QTemporaryDir dir;
    // The guard records messages instead of showing them, so tests can count and read them.
    PrompterGuard guard;
    WithPreview(5, [&](TPrevForm& form) {
        // The name has no extension, so the file is written as liste.QRP, following PageFileName.
        ASSERT_TRUE(form.SavePageFile(dir.filePath(QStringLiteral("liste"))));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("liste.QRP"))));

        // Printing pages 2 to 5, twice.
        form.Printer().setOutputFormat(QPrinter::PdfFormat);
        form.Printer().setOutputFileName(dir.filePath(QStringLiteral("print.pdf")));
        // Pages 2 to 5 are 4 pages; two copies give 8 pages in the PDF.
        ASSERT_TRUE(form.PrintPages(2, 5, 2));
        EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("print.pdf"))), 8);
        // The print job is named after the report title.
        EXPECT_EQ(form.Printer().docName(), QStringLiteral("Liste des Postes"));

        // A printer that cannot start is reported, not silently skipped.
        form.Printer().setOutputFileName(dir.filePath(QStringLiteral("absent/print.pdf")));
        // The folder "absent" does not exist, so the PDF printer cannot start. The single message
        // must name the path.
        EXPECT_FALSE(form.PrintPages(1, 5, 1));
        ASSERT_EQ(guard.prompter.entries.size(), 1u);
        EXPECT_TRUE(guard.prompter.entries[0].text.contains(QStringLiteral("absent/print.pdf")));
    });
    // Cleared so that the message counts below start from zero.
    guard.prompter.entries.clear();

    TPrevForm other;
    EXPECT_FALSE(other.OpenPageFile(dir.filePath(QStringLiteral("absent.QRP"))));  // ignored
    EXPECT_TRUE(guard.prompter.entries.empty());
    // Reopening the saved file restores all 5 pages and shows page 1 with its status and page
    // list.
    ASSERT_TRUE(other.OpenPageFile(dir.filePath(QStringLiteral("liste.QRP"))));
    EXPECT_EQ(other.PageCount(), 5);
    EXPECT_EQ(other.PageNumber(), 1);
    EXPECT_EQ(other.StatusText(), QStringLiteral(" Nombre de page : 5"));
    EXPECT_EQ(PageItems(other).size(), 5);
    // A file that is not a page file fails with one message and leaves the 5 loaded pages as they
    // were.
    EXPECT_FALSE(other.OpenPageFile(dir.filePath(QStringLiteral("print.pdf"))));  // not a page file
    ASSERT_EQ(guard.prompter.entries.size(), 1u);
    EXPECT_EQ(other.PageCount(), 5);
    // Saving into a missing folder fails with a second message.
    EXPECT_FALSE(other.SavePageFile(dir.filePath(QStringLiteral("absent/liste"))));
    EXPECT_EQ(guard.prompter.entries.size(), 2u);
}

TEST(Preview, PrintingWithoutAnyPrinterSaysSoInsteadOfNamingAnEmptyPrinter)
{
    // The print service does not answer: Qt leaves the printer without a name.
    NoPrintService system;
    SetPrintSystem(&system);
    PrompterGuard guard;
    WithPreview(2, [&](TPrevForm& form) {
        // An empty printer name matches what Qt leaves when no print service answers.
        form.Printer().setPrinterName(QString());
        EXPECT_FALSE(form.PrintPages(1, 2, 1));
    });
    SetPrintSystem(nullptr);
    ASSERT_EQ(guard.prompter.entries.size(), 1u);
    EXPECT_EQ(guard.prompter.entries[0].text,
              QStringLiteral("Le service d'impression ne répond pas : aucune imprimante n'est disponible. "
                             "Le document n'a pas été imprimé."));
}

TEST(Preview, WithNoPrinterAndNoPrintServiceThePrintIsWrittenToAPdfFile)
{
    // No print service at all, so no printer: the print dialog's choice is a PDF file, named
    // after the document in the user's folder, and accepting it as it stands writes it.
    NoPrintService system;
    // HOME points to an empty temporary folder, so the default PDF name lands there; it is
    // restored after the preview.
    SetPrintSystem(&system);
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    PrompterGuard guard;
    WithPreview(3, [&](TPrevForm& form) {
        // Opened on the current page, with pages 1 to PageCount and one copy, the dialog writes
        // its choice into the form's printer.
        TFDLGPrint dialog(form.PageNumber(), 1, form.PageCount(), 1, &form.Printer());
        // Screenshots of the dialog are only taken when the screenshot folder variable is set.
        if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
            dialog.show();
            EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("print-to-pdf.png"))));
        }
        // Ok is clicked with the dialog as it opened. Without a print service the PDF choice is
        // ticked, so all 3 pages go to the default file.
        dialog.OkClick();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(form.PrintPages(dialog.Result().FirstPage, dialog.Result().LastPage, dialog.Result().Copies));
    });
    qputenv("HOME", savedHome);
    SetPrintSystem(nullptr);
    // The streamed text is only built when the expectation fails, that is when at least one entry
    // exists.
    EXPECT_TRUE(guard.prompter.entries.empty()) << guard.prompter.entries[0].text.toStdString();
    // The fresh HOME has no Documents folder, so the file sits directly in it, named after the
    // report title.
    EXPECT_EQ(PdfPageCount(home.filePath(QStringLiteral("Liste des Postes.pdf"))), 3);
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty())
        QFile::copy(home.filePath(QStringLiteral("Liste des Postes.pdf")), QDir(folder).filePath(QStringLiteral("print-to-pdf.pdf")));
}

TEST(Preview, ReportThatCannotBePreparedIsReported)
{
    PrompterGuard guard;
    // The fixed clock stands in for the program's clock for the rest of the test, so the report's
    // print date is known exactly.
    FixedClock clock(QDateTime(QDate(2024, 6, 30), QTime(10, 0)));
    ScopedClock useClock(clock);
    TQuickRep report;
    report.ReportTitle = QStringLiteral("FICHE DE PAIE");
    // Every detail band print throws, so preparing the report fails before any preview exists.
    report.AddBand(TQRBandType::rbDetail, 20)->BeforePrint = [](TQRBand&, bool&) {
        throw std::runtime_error("colonne matricule absente");
    };
    bool shown = false;
    ScopedPreviewHook hook([&](TPrevForm&) { shown = true; });
    // The failure makes ShowPreview return false without calling the hook. It leaves one error
    // message that carries the exception's text.
    EXPECT_FALSE(ShowPreview(report));
    EXPECT_FALSE(shown);
    ASSERT_EQ(guard.prompter.entries.size(), 1u);
    EXPECT_EQ(guard.prompter.entries[0].icon, MsgIcon::Error);
    EXPECT_TRUE(guard.prompter.entries[0].text.contains(QStringLiteral("colonne matricule absente")));
    EXPECT_EQ(report.PrintDateTime, clock.Now());  // system data prints the program's date
}

}  // namespace
