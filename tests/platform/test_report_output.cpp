// Output of generated pages: page files, PDF page ranges, printing ranges and copies.
#include "platform/report/QuickRep.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// A report of `count` pages, each showing "Page n".
void BuildPages(TQuickRep& report, int count)
{
    report.ReportTitle = QStringLiteral("Liste des Postes");
    TQRBand* detail = report.AddBand(TQRBandType::rbDetail, 100);
    detail->ForceNewPage = true;
    detail->AddSysData(0, 0, TQRSysDataType::qrsPageNumber, QStringLiteral("Feuille "));
    report.NeedData = [count](TQuickRep& r, bool& more) { more = r.Tag++ < count; };
}

QStringList PdfPageTexts(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    pages.removeLast();
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

class PagesOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        BuildPages(mReport, 5);
        ASSERT_TRUE(mReport.Prepare());
        ASSERT_EQ(mReport.Pages().PageCount(), 5);
    }
    QString Path(const char* name) const { return mDir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir mDir;
    TQuickRep mReport;
};

TEST_F(PagesOutputTest, PageFileRoundTrip)
{
    QString error;
    ASSERT_TRUE(SaveQRPages(mReport.Pages(), Path("liste.QRP"), &error)) << error.toStdString();
    TQRPages loaded;
    ASSERT_TRUE(LoadQRPages(Path("liste.QRP"), loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded.PageCount(), 5);
    EXPECT_EQ(loaded.Title, QStringLiteral("Liste des Postes"));
    EXPECT_EQ(loaded.PageSize, QSize(794, 1123));
    ASSERT_TRUE(WriteQRPagesPdf(loaded, Path("reloaded.pdf"), &error)) << error.toStdString();
    EXPECT_EQ(PdfPageTexts(Path("reloaded.pdf")),
              (QStringList{"Feuille 1", "Feuille 2", "Feuille 3", "Feuille 4", "Feuille 5"}));

    // Missing, foreign and truncated files are refused and leave the pages as they were.
    QFile foreign(Path("autre.QRP"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("pas un fichier de pages");
    foreign.close();
    QFile whole(Path("liste.QRP"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(Path("coupe.QRP"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    for (const char* name : {"absent.QRP", "autre.QRP", "coupe.QRP"}) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(LoadQRPages(Path(name), loaded, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(loaded.PageCount(), 5);
    }
    EXPECT_FALSE(SaveQRPages(mReport.Pages(), Path("absent/liste.QRP"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("absent/liste.QRP")));
}

// A page file as the preview saved it before pages were kept as drawing steps: a header
// and one recorded QPicture per page.
QByteArray PicturePageFile(const QStringList& texts)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(0x56515250) << quint16(1) << QStringLiteral("Ancienne liste") << QSize(794, 1123)
        << qint32(texts.size());
    for (const QString& text : texts) {
        QPicture picture;
        QPainter painter(&picture);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        painter.setFont(font);
        painter.drawText(QPointF(38, 60), text);
        painter.end();
        out << QByteArray(picture.data(), qsizetype(picture.size()));
    }
    return bytes;
}

// A page's fonts come back from its file as they were saved, whatever their family's name
// holds (a family is one name: a comma in it separates nothing).
TEST_F(PagesOutputTest, FontFamiliesComeBackFromThePageFileAsSaved)
{
    for (const char* name : {"DejaVu Sans", "Sans Seri,", "Serif, Sans", " Mono "}) {
        SCOPED_TRACE(name);
        TQRDrawStep step;
        step.Box = QRectF(10, 10, 200, 20);
        step.Font.setFamilies({QString::fromUtf8(name)});
        step.Font.setPixelSize(13);
        step.Text = QStringLiteral("Bar\u00e8me");
        TQRPages pages;
        TQRPageDrawing page;
        page.Steps.push_back(step);
        pages.Pages.append(page);
        QString error;
        ASSERT_TRUE(SaveQRPages(pages, Path("police.QRP"), &error)) << error.toStdString();
        TQRPages loaded;
        ASSERT_TRUE(LoadQRPages(Path("police.QRP"), loaded, &error)) << error.toStdString();
        ASSERT_EQ(loaded.PageCount(), 1);
        EXPECT_EQ(loaded.Pages[0].Steps.at(0).Font.family(), QString::fromUtf8(name));
        EXPECT_EQ(loaded.Pages[0].Steps.at(0).Font.families(), QStringList{QString::fromUtf8(name)});
    }
}

TEST_F(PagesOutputTest, PageFilesSavedAsPicturesStillOpen)
{
    QFile old(Path("ancien.QRP"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(PicturePageFile({QStringLiteral("Feuille A"), QStringLiteral("Feuille B")}));
    old.close();
    TQRPages loaded;
    QString error;
    ASSERT_TRUE(LoadQRPages(Path("ancien.QRP"), loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded.PageCount(), 2);
    EXPECT_EQ(loaded.Title, QStringLiteral("Ancienne liste"));
    ASSERT_TRUE(WriteQRPagesPdf(loaded, Path("ancien.pdf"), &error)) << error.toStdString();
    EXPECT_EQ(PdfPageTexts(Path("ancien.pdf")), (QStringList{"Feuille A", "Feuille B"}));
}

// Pages opened from a file of the first format and saved again keep what they draw; so does
// a page of drawing steps saved beside them.
TEST_F(PagesOutputTest, PagesOfTheFirstFormatSavedAgainKeepWhatTheyDraw)
{
    TQRPages old;
    ASSERT_TRUE(ReadQRPages(PicturePageFile({QStringLiteral("Feuille A"), QStringLiteral("Feuille B")}), old));
    TQRPages mixed = old;
    mixed.Pages.insert(1, mReport.Pages().Pages[2]);
    const struct {
        const char* name;
        const TQRPages& pages;
        QStringList texts;
    } cases[] = {
        {"pictures", old, {"Feuille A", "Feuille B"}},
        {"pictures and drawing steps", mixed, {"Feuille A", "Feuille 3", "Feuille B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ASSERT_TRUE(SaveQRPages(c.pages, Path("encore.QRP"), &error)) << error.toStdString();
        TQRPages loaded;
        ASSERT_TRUE(LoadQRPages(Path("encore.QRP"), loaded, &error)) << error.toStdString();
        EXPECT_EQ(loaded.Title, QStringLiteral("Ancienne liste"));
        ASSERT_TRUE(WriteQRPagesPdf(loaded, Path("encore.pdf"), &error)) << error.toStdString();
        EXPECT_EQ(PdfPageTexts(Path("encore.pdf")), c.texts);
    }
}

// A formatted text draws what it holds: a picture it names in a file (or a device such as
// /dev/zero, which would be read without end) is not read, while a picture the text carries
// in itself is drawn.
TEST_F(PagesOutputTest, AFormattedTextDrawsNothingFromOutsideIt)
{
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(Path("rouge.png")));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    const struct {
        const char* name;
        QString html;
        bool drawn;
    } cases[] = {
        {"a file", QStringLiteral("<p><img src=\"%1\"></p>").arg(Path("rouge.png")), false},
        {"a file named as a URL",
         QStringLiteral("<p><img src=\"%1\"></p>").arg(QUrl::fromLocalFile(Path("rouge.png")).toString()), false},
        {"a picture carried in the text",
         QStringLiteral("<p><img src=\"data:image/png;base64,%1\"></p>").arg(QString::fromLatin1(png.toBase64())),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQRPages pages;
        pages.PageSize = QSize(100, 100);
        TQRDrawStep step;
        step.Type = TQRDrawStep::Kind::RichText;
        step.Box = QRectF(0, 0, 100, 100);
        step.Text = c.html;
        TQRPageDrawing page;
        page.Steps.push_back(step);
        pages.Pages.append(page);
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintQRPage(painter, pages, 0);
        painter.end();
        int redPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                redPixels += image.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_EQ(redPixels > 0, c.drawn) << redPixels;
    }
}

TEST_F(PagesOutputTest, DamagedPageBytesAreRefusedWithoutTouchingThePages)
{
    QByteArray current;
    {
        ASSERT_TRUE(SaveQRPages(mReport.Pages(), Path("liste.QRP")));
        QFile f(Path("liste.QRP"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        current = f.readAll();
    }
    const QByteArray pictures = PicturePageFile({QStringLiteral("Feuille A")});
    // Header: magic (4 bytes), version (2), title ("Liste des Postes": 4 + 32), size (8),
    // page count (4); then the font count (4) and the first font's name, at 58.
    ASSERT_EQ(current.mid(58, 4), QByteArray("\0\0\0\x16", 4));  // "DejaVu Sans": 22 bytes
    auto patched = [](QByteArray bytes, qsizetype at, const QByteArray& with) {
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"magic only", current.left(4)},
        {"unknown version", patched(current, 4, QByteArray("\x00\x07", 2))},
        {"steps cut short", current.left(current.size() - 3)},
        {"a font name longer than the file", patched(current, 58, QByteArray("\x7f\xff\xff\xfe", 4))},
        {"a font of no size", patched(current, 58 + 4 + 2 * 11, QByteArray(4, '\0'))},
        {"bytes after the pages", current + QByteArray("xx")},
        {"picture cut short", pictures.left(pictures.size() - 10)},
        {"picture damaged", patched(pictures, pictures.size() - 20, QByteArray(8, '\xff'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQRPages pages = mReport.Pages();
        EXPECT_FALSE(ReadQRPages(c.bytes, pages));
        EXPECT_EQ(pages.PageCount(), 5);
    }
    TQRPages pages;
    EXPECT_TRUE(ReadQRPages(current, pages));
    EXPECT_EQ(pages.PageCount(), 5);
}

// A page is at most 200 inches a side (19 200 pixels at 96 dpi), the largest page a PDF can
// hold: a page file claiming more is damaged, and is refused before the preview lays it out.
TEST_F(PagesOutputTest, PageFileWithAPageSizeNoPageCanHaveIsRefused)
{
    const struct {
        QSize size;
        bool loads;
    } cases[] = {
        {{1123, 794}, true},          {{19200, 19200}, true},  {{19201, 1123}, false},
        {{794, 19201}, false},        {{7209075, 1123}, false}, {{794, 2147483647}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        TQRPages pages = mReport.Pages();
        pages.PageSize = c.size;
        QString error;
        ASSERT_TRUE(SaveQRPages(pages, Path("taille.QRP"), &error)) << error.toStdString();
        TQRPages loaded;
        EXPECT_EQ(LoadQRPages(Path("taille.QRP"), loaded, &error), c.loads) << error.toStdString();
        EXPECT_EQ(loaded.PageCount(), c.loads ? 5 : 0);
        if (!c.loads) {
            EXPECT_TRUE(error.contains(QStringLiteral("n'est pas un fichier de pages"))) << error.toStdString();
        }
    }
}

// The memory the tests below measure: what a step takes shows, where it can be measured.
TEST(PeakMemory, WhatAStepTakesShows)
{
    const qint64 growth = PeakMemoryGrowth([] {
        QByteArray block(64 << 20, 'x');
        EXPECT_EQ(block.count('x'), 64 << 20);
    });
    if (growth < 0)
        GTEST_SKIP() << "the peak memory is not measured here (a sanitizer, or no /proc/self/clear_refs)";
    EXPECT_GE(growth, 60 << 20);
    EXPECT_LT(growth, 72 << 20);
}

// A page file of the current format holding `written` empty pages and announcing `count`.
QByteArray EmptyPagesFile(qint32 count, qint32 written)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(0x56515250) << quint16(2) << QStringLiteral("Pages vides") << QSize(794, 1123) << count
        << quint32(0);  // no font
    for (qint32 p = 0; p < written; ++p)
        out << quint32(0);  // no step
    return bytes;
}

void WriteWhole(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The most pages a page file may hold are those of the largest document printed, the slips
// of 100 000 employees; a count beyond them, or one the file's size cannot hold, is a
// damaged file, refused before anything is made for the pages it announces.
TEST_F(PagesOutputTest, APageCountBeyondTheLargestDocumentOrTheFileIsRefusedAsDamaged)
{
    QByteArray oneStep = EmptyPagesFile(1, 0);
    {
        // A page announcing a billion steps, with the bytes of one.
        QDataStream out(&oneStep, QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_4);
        out << quint32(1000000000) << quint8(1) << QRectF(0, 0, 10, 10) << QColor(Qt::black) << double(1)
            << QColor(Qt::transparent) << qint32(0) << quint32(0) << quint8(0) << QString();
    }
    QByteArray manyFonts = EmptyPagesFile(0, 0);
    manyFonts.replace(manyFonts.size() - 4, 4, QByteArray("\x7f\xff\xff\xff", 4));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"a million empty pages", EmptyPagesFile(1000000, 1000000), "annonce 1000000 pages"},
        {"one page more than the largest document", EmptyPagesFile(200001, 200001), "annonce 200001 pages"},
        {"more pages than the file holds", EmptyPagesFile(150000, 10), "ses pages ne peuvent pas être lues"},
        {"a negative page count", EmptyPagesFile(-1, 0), "ses pages ne peuvent pas être lues"},
        {"more steps than the file holds", oneStep, "ses pages ne peuvent pas être lues"},
        {"more fonts than the file holds", manyFonts, "ses pages ne peuvent pas être lues"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWhole(Path("forge.QRP"), c.bytes);
        TQRPages pages = mReport.Pages();
        QString error;
        const qint64 growth = PeakMemoryGrowth([&] { EXPECT_FALSE(LoadQRPages(Path("forge.QRP"), pages, &error)); });
        EXPECT_TRUE(error.contains(QStringLiteral("Le fichier de pages « %1 » est endommagé").arg(Path("forge.QRP"))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_EQ(pages.PageCount(), 5);
        EXPECT_LT(growth, 8 << 20);
    }
}

// A page file of the first format holding `count` pictures that draw nothing.
QByteArray EmptyPicturesFile(qint32 count)
{
    QPicture picture;
    QPainter painter(&picture);
    painter.end();
    const QByteArray empty(picture.data(), qsizetype(picture.size()));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(0x56515250) << quint16(1) << QStringLiteral("Pages vides") << QSize(794, 1123) << count;
    for (qint32 p = 0; p < count; ++p)
        out << empty;
    return bytes;
}

// The largest document's count of pages opens, its memory within a small multiple of the
// file's bytes even when the pages are empty (each page then a few bytes of the file).
TEST_F(PagesOutputTest, TheMostPagesOpenWithinASmallMultipleOfTheirFile)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"drawing steps", EmptyPagesFile(kMostQRPages, kMostQRPages)},
        {"pictures, the first format", EmptyPicturesFile(kMostQRPages)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWhole(Path("vides.QRP"), c.bytes);
        TQRPages pages;
        QString error;
        const qint64 growth = PeakMemoryGrowth([&] { EXPECT_TRUE(LoadQRPages(Path("vides.QRP"), pages, &error)); });
        EXPECT_EQ(pages.PageCount(), kMostQRPages) << error.toStdString();
        EXPECT_LT(growth, 16 * c.bytes.size()) << growth << " bytes for a file of " << c.bytes.size();
    }
}

// A file that is not a page file is refused from its size, its kind or its first bytes,
// before the rest is read: its size does not come into memory.
TEST_F(PagesOutputTest, AFileThatIsNotAPageFileIsRefusedBeforeItIsRead)
{
    const qint64 large = qint64(1) << 30;
    {
        QFile zeros(Path("gros.QRP"));  // sparse: takes no room on the disk
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zeros.resize(large));
        QFile header(Path("immense.QRP"));
        ASSERT_TRUE(header.open(QIODevice::WriteOnly));
        header.write(EmptyPagesFile(1, 1));
        ASSERT_TRUE(header.resize(kLargestQRPageFile + 1));
    }
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"a large file of another kind", Path("gros.QRP")},
        {"a page file's header on a file larger than any page file", Path("immense.QRP")},
        {"a device that never ends", QStringLiteral("/dev/zero")},
        {"a folder", mDir.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQRPages pages = mReport.Pages();
        QString error;
        const qint64 growth = PeakMemoryGrowth([&] { EXPECT_FALSE(LoadQRPages(c.path, pages, &error)); });
        EXPECT_EQ(error, QStringLiteral("Le fichier « %1 » n'est pas un fichier de pages.").arg(c.path));
        EXPECT_EQ(pages.PageCount(), 5);
        EXPECT_LT(growth, 8 << 20);
    }
}

TEST_F(PagesOutputTest, PrintsTheRangeOnceForEachCopy)
{
    const struct {
        int first, last, copies;
        QStringList pages;  // pages printed, in order; empty: refused
    } cases[] = {
        {1, 5, 1, {"Feuille 1", "Feuille 2", "Feuille 3", "Feuille 4", "Feuille 5"}},
        {2, 99, 1, {"Feuille 2", "Feuille 3", "Feuille 4", "Feuille 5"}},
        {3, 4, 2, {"Feuille 3", "Feuille 4", "Feuille 3", "Feuille 4"}},
        {4, 4, 3, {"Feuille 4", "Feuille 4", "Feuille 4"}},
        {4, 2, 1, {}},
        {6, 9, 1, {}},
        {1, 5, 0, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "-" << c.last << " x" << c.copies);
        const QString file = mDir.filePath(QStringLiteral("print%1.pdf").arg(++n));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QString error;
        const bool ok = PrintQRPages(mReport.Pages(), printer, c.first, c.last, c.copies, &error);
        EXPECT_EQ(ok, !c.pages.isEmpty()) << error.toStdString();
        if (ok)
            EXPECT_EQ(PdfPageTexts(file), c.pages);
        else
            EXPECT_EQ(error, QStringLiteral("Aucune page à imprimer."));
    }
}

// A PDF printed to a place that takes no file is told with the reason, as a page file is.
TEST_F(PagesOutputTest, APdfThatCannotBeCreatedIsToldWithItsReason)
{
    ASSERT_TRUE(QDir(mDir.path()).mkdir(QStringLiteral("ferme")));
    ScopedImmutable closed(Path("ferme"));
    const struct {
        const char* what;
        QString file;
        bool runs;
    } cases[] = {
        {"a missing folder", Path("absent/liste.pdf"), true},
        {"a folder that takes no file", Path("ferme/liste.pdf"), closed.IsSet()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.runs)
            continue;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.file);
        QString error;
        EXPECT_FALSE(PrintQRPages(mReport.Pages(), printer, 1, 5, 1, &error));
        QFile probe(c.file);
        EXPECT_FALSE(probe.open(QIODevice::WriteOnly));
        EXPECT_EQ(error, QStringLiteral("L'impression sur « %1 » n'a pas pu commencer : %2.").arg(c.file, probe.errorString()));
        EXPECT_FALSE(QFile::exists(c.file));
    }
    if (!closed.IsSet())
        SKIP_UNLESS_UNDER_CI("the folder cannot be made unmodifiable here");
}

TEST_F(PagesOutputTest, CopiesAskedOfThePrinterDoNotMultiplyTheCopiesPrinted)
{
    // 2 copies in the printer's properties and 2 in the range: the job holds each page twice
    // and asks the printer for one copy of it.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("copies.pdf"));
    printer.setCopyCount(2);
    QString error;
    ASSERT_TRUE(PrintQRPages(mReport.Pages(), printer, 3, 4, 2, &error)) << error.toStdString();
    EXPECT_EQ(printer.copyCount(), 1);
    EXPECT_EQ(PdfPageTexts(Path("copies.pdf")),
              (QStringList{"Feuille 3", "Feuille 4", "Feuille 3", "Feuille 4"}));
}

TEST_F(PagesOutputTest, PdfRangeAndWriteFailure)
{
    QString error;
    ASSERT_TRUE(WriteQRPagesPdf(mReport.Pages(), Path("range.pdf"), &error, 2, 3));
    EXPECT_EQ(PdfPageTexts(Path("range.pdf")), (QStringList{"Feuille 2", "Feuille 3"}));
    EXPECT_FALSE(WriteQRPagesPdf(mReport.Pages(), Path("absent/x.pdf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("absent/x.pdf"))) << error.toStdString();
    EXPECT_FALSE(WriteQRPagesPdf(TQRPages(), Path("vide.pdf"), &error));
    EXPECT_FALSE(QFile::exists(Path("vide.pdf")));
}

}  // namespace
