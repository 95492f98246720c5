// Banded report engine: band order, pagination, print-band and more-data flags, new pages,
// child bands, data-bound texts, right-to-left text, all read back from the written PDF.
#include "platform/report/QRQuery.h"
#include "platform/report/QuickRep.h"
#include "PageTextBoxes.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The text of a PDF as pdftotext lays it out, one string per page, with Arabic
// presentation forms folded back to letters and direction marks removed.
QStringList PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Words of a line, whatever the spaces between them.
QString Squeeze(const QString& s) { return s.simplified(); }

// A glyph (or a run of digits) of a PDF as pdftotext -bbox places it, in points.
struct GlyphBox {
    double XMin = 0;
    double XMax = 0;
    QString Text;
};

// The glyphs of a PDF's first page whose top lies above `maxTop` points, from right to left.
std::vector<GlyphBox> RightToLeftLine(const QString& pdf, double maxTop)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString boxes = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    static const QRegularExpression word(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\""
                                                        "[^>]*>([^<]+)</word>"));
    std::vector<GlyphBox> line;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2).toDouble() <= maxTop)
            line.push_back({m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(4)});
    }
    std::sort(line.begin(), line.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.XMin > b.XMin; });
    return line;
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mReport.ReportTitle = QStringLiteral("Essai");
        mReport.PrintDateTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
    }
    // Prepares the report, writes it to PDF and returns the text of its pages.
    QStringList Render()
    {
        const QString pdf = mDir.filePath(QStringLiteral("report.pdf"));
        QString error;
        EXPECT_TRUE(WriteReportPdf(mReport, pdf, &error)) << error.toStdString();
        const QStringList pages = PdfPages(pdf);
        EXPECT_EQ(pages.size(), mReport.Pages().PageCount());
        return pages;
    }
    QTemporaryDir mDir;
    TQuickRep mReport;
};

// Numbers of the "Ligne n" details found in a text, in the order they appear.
std::vector<int> LinesIn(const QString& text)
{
    std::vector<int> out;
    static const QRegularExpression re(QStringLiteral("Ligne (\\d+)\\b"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        out.push_back(it.next().captured(1).toInt());
    return out;
}

TEST_F(ReportTest, LongListRepeatsHeadersOnEveryPageAndNumbersThePages)
{
    const int rows = 130;
    TQRRowsDataSource data({QStringLiteral("num"), QStringLiteral("nom")});
    for (int i = 1; i <= rows; ++i)
        data.AddRow({i, QStringLiteral("Ligne %1").arg(i)});
    mReport.SetDataSet(&data);

    mReport.AddBand(TQRBandType::rbTitle, 30)->AddLabel(0, 0, QStringLiteral("TITRE DU RAPPORT"));
    TQRBand* header = mReport.AddBand(TQRBandType::rbPageHeader, 20);
    header->AddSysData(0, 0, TQRSysDataType::qrsPageNumber, QStringLiteral("Page : "));
    header->AddSysData(200, 0, TQRSysDataType::qrsPageCount, QStringLiteral("sur "));
    header->AddSysData(500, 0, TQRSysDataType::qrsDate, QStringLiteral("Le "));
    mReport.AddBand(TQRBandType::rbColumnHeader, 20)->AddLabel(0, 0, QStringLiteral("N°ORD   NOMS"));
    TQRBand* detail = mReport.AddBand(TQRBandType::rbDetail, 20);
    detail->AddSysData(0, 0, TQRSysDataType::qrsDetailNo);
    detail->AddDBText(100, 0, QStringLiteral("NOM"));  // field names ignore case
    mReport.AddBand(TQRBandType::rbSummary, 20)->AddLabel(0, 0, QStringLiteral("FIN DE LISTE"));
    mReport.AddBand(TQRBandType::rbPageFooter, 20)->AddLabel(0, 0, QStringLiteral("PIED DE PAGE"));

    const QStringList pages = Render();
    // 1123 - 2 x 38 margins - 20 footer = 1027 pixels of bands: page 1 holds the title, the
    // two headers and 47 rows, page 2 the headers and 49 rows, page 3 the last 34 rows.
    ASSERT_EQ(pages.size(), 3);
    std::vector<int> all;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString& text = pages[p];
        EXPECT_TRUE(Squeeze(text).contains(QStringLiteral("Page : %1 sur 3").arg(p + 1)));
        EXPECT_TRUE(text.contains(QStringLiteral("Le 05/03/2024")));
        EXPECT_EQ(text.count(QStringLiteral("N°ORD")), 1);
        EXPECT_EQ(text.count(QStringLiteral("PIED DE PAGE")), 1);
        EXPECT_EQ(text.contains(QStringLiteral("TITRE DU RAPPORT")), p == 0);
        EXPECT_EQ(text.contains(QStringLiteral("FIN DE LISTE")), p == 2);
        // Order on the page: title, page header, column header, details, summary, footer.
        EXPECT_LT(text.indexOf(QStringLiteral("Page :")), text.indexOf(QStringLiteral("N°ORD")));
        EXPECT_LT(text.indexOf(QStringLiteral("Ligne")), text.indexOf(QStringLiteral("PIED DE PAGE")));
        const std::vector<int> here = LinesIn(text);
        EXPECT_EQ(int(here.size()), p == 0 ? 47 : p == 1 ? 49 : 34);
        all.insert(all.end(), here.begin(), here.end());
    }
    EXPECT_LT(pages[0].indexOf(QStringLiteral("TITRE DU RAPPORT")), pages[0].indexOf(QStringLiteral("Page :")));
    EXPECT_LT(pages[2].indexOf(QStringLiteral("Ligne 130")), pages[2].indexOf(QStringLiteral("FIN DE LISTE")));
    ASSERT_EQ(int(all.size()), rows);
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(all[i], i + 1);
    // The running detail number matches the row.
    EXPECT_TRUE(Squeeze(pages[2]).contains(QStringLiteral("130 Ligne 130")));
}

TEST_F(ReportTest, BeforePrintSkipsTheBandAndItsChildren)
{
    TQRRowsDataSource data({QStringLiteral("matricule")});
    for (int i = 1; i <= 6; ++i)
        data.AddRow({i * 10});
    mReport.SetDataSet(&data);
    TQRBand* detail = mReport.AddBand(TQRBandType::rbDetail, 20);
    TQRLabel* label = detail->AddLabel(0, 0, QString());
    detail->AddSysData(300, 0, TQRSysDataType::qrsDetailNo, QStringLiteral("ORD "));
    detail->AddChildBand(20)->AddDBText(0, 0, QStringLiteral("matricule"))->Format = [](const QVariant& v) {
        return QStringLiteral("Enfant %1").arg(v.toInt());
    };
    std::vector<int> seen;
    detail->BeforePrint = [&](TQRBand& band, bool& print) {
        const int matricule = band.ParentReport()->FieldValue(QStringLiteral("matricule")).toInt();
        seen.push_back(matricule);
        print = matricule != 20 && matricule != 50;
        label->Caption = QStringLiteral("Ligne %1").arg(matricule);
    };
    const QStringList pages = Render();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60}));  // called once per row
    EXPECT_EQ(LinesIn(pages[0]), (std::vector<int>{10, 30, 40, 60}));
    const QString text = Squeeze(pages[0]);
    EXPECT_FALSE(text.contains(QStringLiteral("Enfant 20")));
    EXPECT_FALSE(text.contains(QStringLiteral("Enfant 50")));
    // Printed details are numbered without gaps, each child right under its parent.
    EXPECT_TRUE(text.contains(QStringLiteral("Ligne 10 ORD 1 Enfant 10 Ligne 30 ORD 2 Enfant 30 Ligne 40 ORD 3 "
                                             "Enfant 40 Ligne 60 ORD 4 Enfant 60")))
        << text.toStdString();
}

TEST_F(ReportTest, NeedDataDrivesAnUnboundReport)
{
    struct Case {
        const char* name;
        int rows;           // rows NeedData announces; -1: no NeedData handler
        int expectedLines;  // details printed
    };
    const Case cases[] = {{"no handler prints the detail once", -1, 1},
                          {"no data prints no detail", 0, 0},
                          {"three rows", 3, 3},
                          {"many rows run over pages", 120, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuickRep report;
        report.AddBand(TQRBandType::rbTitle, 20)->AddLabel(0, 0, QStringLiteral("BAREME"));
        TQRBand* detail = report.AddBand(TQRBandType::rbDetail, 20);
        TQRLabel* label = detail->AddLabel(0, 0, QStringLiteral("Ligne 1"));
        report.AddBand(TQRBandType::rbSummary, 20)->AddLabel(0, 0, QStringLiteral("FIN"));
        if (c.rows >= 0) {
            report.Tag = 0;  // the report's tag serves as the row cursor
            report.NeedData = [&](TQuickRep& r, bool& more) {
                more = r.Tag < c.rows;
                if (more)
                    label->Caption = QStringLiteral("Ligne %1").arg(++r.Tag);
            };
        }
        const QString pdf = mDir.filePath(QStringLiteral("needdata.pdf"));
        ASSERT_TRUE(WriteReportPdf(report, pdf));
        const QString text = PdfPages(pdf).join(QLatin1Char('\n'));
        std::vector<int> expected;
        for (int i = 1; i <= c.expectedLines; ++i)
            expected.push_back(i);
        EXPECT_EQ(LinesIn(text), expected);
        EXPECT_TRUE(text.contains(QStringLiteral("BAREME")));
        EXPECT_TRUE(text.contains(QStringLiteral("FIN")));
    }
}

TEST_F(ReportTest, ForceNewPageStartsEachRowOnItsOwnPage)
{
    TQRRowsDataSource data({QStringLiteral("matricule")});
    for (int m : {12, 15, 21})
        data.AddRow({m});
    mReport.SetDataSet(&data);
    mReport.AddBand(TQRBandType::rbPageHeader, 20)->AddSysData(0, 0, TQRSysDataType::qrsPageNumber, QStringLiteral("Page "));
    TQRBand* slip = mReport.AddBand(TQRBandType::rbDetail, 300);
    slip->ForceNewPage = true;
    slip->AddDBText(0, 0, QStringLiteral("matricule"))->Format = [](const QVariant& v) {
        return QStringLiteral("Ligne %1").arg(v.toString());
    };
    TQRBand* child = slip->AddChildBand(20);
    child->AddLabel(0, 0, QStringLiteral("Suite"));
    const QStringList pages = Render();
    ASSERT_EQ(pages.size(), 3);  // no empty page before the first slip
    const int expected[] = {12, 15, 21};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(LinesIn(pages[p]), (std::vector<int>{expected[p]}));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1").arg(p + 1)));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Suite")));
    }
}

TEST_F(ReportTest, ChildBandsFollowTheirParentInOrder)
{
    TQRBand* detail = mReport.AddBand(TQRBandType::rbDetail, 20);
    detail->AddLabel(0, 0, QStringLiteral("PARENT"));
    TQRChildBand* first = detail->AddChildBand(20);
    first->AddLabel(0, 0, QStringLiteral("ENFANT-UN"));
    first->AddChildBand(20)->AddLabel(0, 0, QStringLiteral("PETIT-ENFANT"));
    TQRChildBand* second = detail->AddChildBand(20);
    second->AddLabel(0, 0, QStringLiteral("ENFANT-DEUX"));
    TQRChildBand* hidden = detail->AddChildBand(20);
    hidden->AddLabel(0, 0, QStringLiteral("CACHE"));
    hidden->BeforePrint = [](TQRBand&, bool& print) { print = false; };
    mReport.AddBand(TQRBandType::rbSummary, 20)->AddLabel(0, 0, QStringLiteral("RESUME"));
    EXPECT_EQ(first->ParentBand(), detail);

    const QStringList pages = Render();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(Squeeze(pages[0]), QStringLiteral("PARENT ENFANT-UN PETIT-ENFANT ENFANT-DEUX RESUME"));
}

TEST_F(ReportTest, BandsTooLongForThePageMoveToTheNextOne)
{
    // A band that does not fit moves whole to the next page; one taller than a page
    // prints where it starts instead of pushing blank pages ahead of it.
    TQRBand* small = mReport.AddBand(TQRBandType::rbTitle, 600);
    small->AddLabel(0, 0, QStringLiteral("HAUT"));
    TQRBand* big = mReport.AddBand(TQRBandType::rbDetail, 600);
    big->AddLabel(0, 0, QStringLiteral("GRAND"));
    TQRBand* huge = mReport.AddBand(TQRBandType::rbSummary, 2000);
    huge->AddLabel(0, 0, QStringLiteral("ENORME"));
    const QStringList pages = Render();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(Squeeze(pages[0]), QStringLiteral("HAUT"));
    EXPECT_EQ(Squeeze(pages[1]), QStringLiteral("GRAND"));
    EXPECT_EQ(Squeeze(pages[2]), QStringLiteral("ENORME"));
}

// Page, from 0, of each text drawn on the report's pages; -1 when it is not drawn.
int PageOf(const TQuickRep& report, const QString& text)
{
    for (int p = 0; p < report.Pages().PageCount(); ++p)
        for (const PageTextBox& b : PageTextBoxes(report.Pages(), p))
            if (b.Text == text)
                return p;
    return -1;
}

TEST_F(ReportTest, ABandTallerThanThePageContinuesBetweenLinesWithItsHeadingsRepeated)
{
    // One unbound detail: an identity line, the table's headings, 150 lines, a total; then
    // a summary. The lines cannot fit one page: the band goes on over the next pages, cut
    // between lines, each page starting with the headings again under a line that only
    // these pages print.
    const int lines = 150;
    mReport.AddBand(TQRBandType::rbPageHeader, 20)
        ->AddSysData(0, 0, TQRSysDataType::qrsPageNumber, QStringLiteral("Page "));
    TQRBand* band = mReport.AddBand(TQRBandType::rbDetail, 100);
    band->AddLabel(0, 0, QStringLiteral("IDENTITE"));
    band->AddShape(0, 40, 700, 20)->BrushColor = Qt::lightGray;
    band->AddLabel(10, 40, QStringLiteral("DESIGNATION"), 300, 20);
    band->AddLabel(500, 40, QStringLiteral("MONTANT"), 200, 20);
    // Over the repeated headings only: whose table goes on.
    band->AddLabel(0, 20, QStringLiteral("IDENTITE (suite)"))->ContinuationOnly = true;
    band->RepeatFrom = 20;
    band->RepeatTo = 60;
    TQRMemo* memo = band->AddMemo(10, 64, 600, 0);
    for (int i = 1; i <= lines; ++i)
        memo->Add(QStringLiteral("Ligne %1").arg(i));
    TQRLabel* total = band->AddLabel(10, 0, QStringLiteral("TOTAL"));
    band->Height = 2600;
    total->Top = band->Height - 40;
    band->AddShape(0, 40, 700, band->Height - 40); // the table's frame
    mReport.AddBand(TQRBandType::rbSummary, 20)->AddLabel(0, 0, QStringLiteral("FIN"));

    const QStringList pages = Render();
    ASSERT_GE(pages.size(), 3);
    std::vector<int> all;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1").arg(p + 1)));
        EXPECT_EQ(pages[p].count(QStringLiteral("DESIGNATION")), 1);
        EXPECT_EQ(pages[p].count(QStringLiteral("IDENTITE")), 1);
        EXPECT_EQ(pages[p].contains(QStringLiteral("(suite)")), p > 0);
        const std::vector<int> here = LinesIn(pages[p]);
        all.insert(all.end(), here.begin(), here.end());
        // Nothing is drawn past the page's margins: no line is cut or lost at the foot.
        for (const PageTextBox& b : PageTextBoxes(mReport.Pages(), p)) {
            EXPECT_GE(b.Box.top(), mReport.Page.TopMargin) << b.Text.toStdString();
            EXPECT_LE(b.Box.bottom(), mReport.Page.Height - mReport.Page.BottomMargin) << b.Text.toStdString();
        }
    }
    ASSERT_EQ(int(all.size()), lines);
    for (int i = 0; i < lines; ++i)
        EXPECT_EQ(all[size_t(i)], i + 1);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("FIN")));
    EXPECT_LT(pages.last().indexOf(QStringLiteral("TOTAL")), pages.last().indexOf(QStringLiteral("FIN")));
}

TEST_F(ReportTest, APartKeptTogetherGoesWholeToTheNextPage)
{
    // The page holds 1047 pixels of band: "C" (from 1040) cannot end on it.
    struct Case {
        const char* name;
        bool keep;
        int pageOfB;
    };
    for (const Case& c : {Case{"cut anywhere between texts", false, 0}, Case{"B kept with C", true, 1}}) {
        SCOPED_TRACE(c.name);
        TQuickRep report;
        TQRBand* band = report.AddBand(TQRBandType::rbDetail, 1200);
        band->AddLabel(0, 0, QStringLiteral("A"));
        band->AddLabel(0, 990, QStringLiteral("B"));
        band->AddLabel(0, 1040, QStringLiteral("C"));
        if (c.keep)
            band->KeepTogether = {{990, 1060}};
        ASSERT_TRUE(report.Prepare());
        ASSERT_EQ(report.Pages().PageCount(), 2);
        EXPECT_EQ(PageOf(report, QStringLiteral("A")), 0);
        EXPECT_EQ(PageOf(report, QStringLiteral("B")), c.pageOfB);
        EXPECT_EQ(PageOf(report, QStringLiteral("C")), 1);
    }
}

TEST_F(ReportTest, AFrameGoingPastThePageAfterTheLastTextStartsNoPageOfItsOwn)
{
    // The page holds 1047 pixels of band. Every text ends on it; only the frame around the
    // table, a little below its last line, would go further: it closes at the foot of the
    // page, with no page holding nothing but the end of the frame (and, where the band
    // repeats its headings, the headings over an empty table).
    for (const bool repeats : {false, true}) {
        SCOPED_TRACE(repeats ? "headings named for repeating" : "no headings repeated");
        TQuickRep report;
        TQRBand* band = report.AddBand(TQRBandType::rbDetail, 1070);
        band->AddLabel(0, 0, QStringLiteral("A"));
        band->AddLabel(10, 40, QStringLiteral("DESIGNATION"), 300, 20);
        band->AddLabel(10, 1020, QStringLiteral("TOTAL"));
        band->AddShape(0, 40, 700, 1030); // the table's frame, down to 1070
        if (repeats) {
            band->RepeatFrom = 40;
            band->RepeatTo = 60;
        }
        report.AddBand(TQRBandType::rbSummary, 20)->AddLabel(0, 0, QStringLiteral("FIN"));
        ASSERT_TRUE(report.Prepare());
        EXPECT_EQ(PageOf(report, QStringLiteral("TOTAL")), 0);
        EXPECT_EQ(PageOf(report, QStringLiteral("FIN")), 1);
        EXPECT_EQ(report.Pages().PageCount(), 2);
        if (report.Pages().PageCount() > 1) {
            QStringList second;
            for (const PageTextBox& b : PageTextBoxes(report.Pages(), 1))
                second << b.Text;
            EXPECT_EQ(second, QStringList{QStringLiteral("FIN")});
        }
    }
}

// A shape that begins below the last text still goes on to the next page: only the part of
// a shape begun above the cut is closed at the foot.
TEST_F(ReportTest, AShapeBegunBelowTheCutStillPrints)
{
    TQuickRep report;
    TQRBand* band = report.AddBand(TQRBandType::rbDetail, 1200);
    band->AddLabel(0, 0, QStringLiteral("A"));
    band->AddLabel(0, 1000, QStringLiteral("B"));
    band->AddShape(0, 1100, 300, 60); // a box to sign in
    ASSERT_TRUE(report.Prepare());
    EXPECT_EQ(report.Pages().PageCount(), 2);
}

TEST_F(ReportTest, DataBoundTextsPrintNullsAndNullDatesEmpty)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.Create(dir.filePath(QStringLiteral("r.db"))));
    db.ExecuteScript(QStringLiteral("create table p (matricule integer, nom text, date_n text, taux real);"
                                    "insert into p values (7, 'BENALI', '05/03/1980', 12.5);"
                                    "insert into p values (3, null, null, null);"));
    auto query = db.OpenQuery(QStringLiteral("select * from p order by matricule"));
    ASSERT_TRUE(query);
    TQRQueryDataSource source(*query);
    mReport.SetDataSet(&source);
    TQRBand* detail = mReport.AddBand(TQRBandType::rbDetail, 20);
    detail->AddLabel(0, 0, QStringLiteral("["));
    detail->AddDBText(20, 0, QStringLiteral("matricule"));
    detail->AddDBText(60, 0, QStringLiteral("nom"));
    detail->AddDBText(200, 0, QStringLiteral("date_n"));
    detail->AddDBText(320, 0, QStringLiteral("taux"));
    detail->AddDBText(400, 0, QStringLiteral("absente"));
    detail->AddLabel(500, 0, QStringLiteral("]"));
    const QStringList pages = Render();
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Squeeze(lines[0]), QStringLiteral("[ 3 ]"));
    EXPECT_EQ(Squeeze(lines[1]), QStringLiteral("[ 7 BENALI 05/03/1980 12.5 ]"));

    TQRDBText text;
    const struct {
        QVariant value;
        const char* shown;
    } cases[] = {{QVariant(), ""},
                 {QVariant(QDate()), ""},
                 {QVariant(QDateTime()), ""},
                 {QVariant(QDate(2023, 1, 9)), "09/01/2023"},
                 {QVariant(QDateTime(QDate(2023, 1, 9), QTime(0, 0))), "09/01/2023"},
                 {QVariant(1234.5), "1234.5"},
                 {QVariant(QStringLiteral("30/12/1899")), "30/12/1899"}};
    for (const auto& c : cases)
        EXPECT_EQ(text.DisplayText(c.value), QString::fromUtf8(c.shown)) << c.value.toString().toStdString();
}

TEST_F(ReportTest, ArabicTextIsShapedRightToLeftAndStaysAtItsRightEdge)
{
    const QString republic = QStringLiteral("الجمهورية الجزائرية الديمقراطية الشعبية");
    const QString mixed = QStringLiteral("الراتب الشهري 2024");
    TQRBand* header = mReport.AddBand(TQRBandType::rbPageHeader, 60);
    TQRLabel* right = header->AddLabel(0, 0, republic, mReport.BandWidth());
    right->Alignment = Qt::AlignRight;
    TQRMemo* memo = header->AddMemo(0, 20, 300, 40);
    memo->SetText(mixed + QStringLiteral("\r\nFICHE DE PAIE"));
    memo->Alignment = Qt::AlignRight;

    const QStringList pages = Render();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(republic)) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("الراتب الشهري"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("2024")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("FICHE DE PAIE")));

    // Glyph boxes of the caption's line: read from right to left they spell the caption
    // (letters in reading order, so shaped and laid right to left), and the last letter
    // ends at the band's right edge (38 + 718 pixels at 96 dpi = 567 points).
    const std::vector<GlyphBox> firstLine = RightToLeftLine(mDir.filePath(QStringLiteral("report.pdf")), 40);
    ASSERT_FALSE(firstLine.empty());
    QString read;
    for (const GlyphBox& g : firstLine)
        read += g.Text;
    EXPECT_EQ(read, QString(republic).remove(QLatin1Char(' ')));
    EXPECT_NEAR(firstLine.front().XMax, 567.0, 1.0);
}

TEST_F(ReportTest, ArabicTextWithDigitsKeepsItsBlanksOnTheScreenAndInThePdf)
{
    // Digits inside Arabic make separate runs of text: the blanks between the runs must
    // stay, on the preview as in the PDF.
    const QString address = QStringLiteral("حي 1200 مسكن عمارة ب شقة 17 باب الزوار");
    TQRBand* band = mReport.AddBand(TQRBandType::rbDetail, 40);
    TQRLabel* label = band->AddLabel(0, 0, address, mReport.BandWidth(), 20);
    label->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    ASSERT_EQ(Render().size(), 1);
    // Read from right to left, the glyphs make the address's words, a blank apart (a gap
    // of more than a point between them).
    QStringList words{QString()};
    double left = 0;
    for (const GlyphBox& g : RightToLeftLine(mDir.filePath(QStringLiteral("report.pdf")), 60)) {
        if (!words.last().isEmpty() && left - g.XMax > 1.0)
            words.append(QString());
        words.last() += g.Text;
        left = g.XMin;
    }
    EXPECT_EQ(words, address.split(QLatin1Char(' ')));

    // The page as the preview paints it is the caption drawn straight on the screen.
    auto blank = [this] {
        QImage image(mReport.Page.Width, mReport.Page.Height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    };
    QImage page = blank();
    {
        QPainter painter(&page);
        PaintQRPage(painter, mReport.Pages(), 0);
    }
    QImage straight = blank();
    {
        QPainter painter(&straight);
        QFont font = label->Font;
        font.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
        painter.setFont(font);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.drawText(QRectF(mReport.Page.LeftMargin, mReport.Page.TopMargin, mReport.BandWidth(), 20),
                         int(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute | Qt::TextDontClip), address);
    }
    EXPECT_TRUE(page == straight);
}

TEST_F(ReportTest, TextsTooLongForTheirElementsShrinkThenLoseTheirEndWhileFiguresPrintWhole)
{
    const QString designation =
        QStringLiteral("Professeur principal de l'enseignement secondaire charge de la coordination pedagogique "
                       "et de l'encadrement des enseignants stagiaires");
    struct Case {
        const char* name;
        QString text;
        int width, height;
        bool wrap;
        int floor;          // FitMinPixelSize
        int lines;          // lines drawn
        bool whole;         // the text is drawn whole (else it ends with an ellipsis)
        int minPx, maxPx;   // size of the drawn text, in pixels (10 points = 13 pixels)
    };
    const Case cases[] = {
        {"short text", QStringLiteral("ORAN"), 200, 0, false, 8, 1, true, 13, 13},
        {"a little too long: smaller", QStringLiteral("OUM EL BOUAGHI"), 110, 0, false, 8, 1, true, 9, 12},
        {"much too long: smallest, then cut", QStringLiteral("BOUABDELLAH-BENKHALED MOHAMED EL AMINE"), 150, 0,
         false, 8, 1, false, 8, 8},
        {"an amount: as small as it must", QStringLiteral("1 234 567 890.00"), 50, 0, false, 8, 1, true, 1, 7},
        {"an account: as small as it must", QStringLiteral("00100101000000000112"), 60, 0, false, 8, 1, true, 1, 7},
        {"a date", QStringLiteral("10/03/2025"), 30, 0, false, 8, 1, true, 1, 7},
        {"fitting turned off", QStringLiteral("BOUABDELLAH-BENKHALED"), 50, 0, false, 0, 1, true, 13, 13},
        {"two lines of a cell", designation.left(49), 216, 24, true, 8, 2, true, 10, 13},
        {"more than two lines of a cell", designation, 216, 24, true, 8, 2, false, 8, 8},
        {"lines of a caption", QStringLiteral("G.O\nCATEGORIE DU GRADE D'ORIGINE"), 60, 30, false, 8, 2, false, 8,
         13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuickRep report;
        TQRBand* band = report.AddBand(TQRBandType::rbDetail, 100);
        TQRLabel* label = band->AddLabel(100, 20, c.text, c.width, c.height);
        label->WordWrap = c.wrap;
        label->FitMinPixelSize = c.floor;
        band->AddLabel(0, 20, QStringLiteral("AVANT"), 96);
        band->AddLabel(100 + c.width + 2, 20, QStringLiteral("APRES"));
        ASSERT_TRUE(report.Prepare());
        std::vector<PageTextBox> drawn;
        for (const PageTextBox& b : PageTextBoxes(report.Pages(), 0))
            if (b.Text != QLatin1String("AVANT") && b.Text != QLatin1String("APRES"))
                drawn.push_back(b);
        ASSERT_EQ(int(drawn.size()), c.lines);
        QStringList texts;
        for (const PageTextBox& b : drawn) {
            texts << b.Text;
            EXPECT_GE(b.PixelSize, c.minPx) << b.Text.toStdString();
            EXPECT_LE(b.PixelSize, c.maxPx) << b.Text.toStdString();
            if (c.floor > 0) {
                // Inside the element: nothing drawn over the texts beside it or below it.
                EXPECT_GE(b.Box.left(), 38 + 100 - 0.5) << b.Text.toStdString();
                EXPECT_LE(b.Box.right(), 38 + 100 + c.width + 0.5) << b.Text.toStdString();
                if (c.height > 0) {
                    EXPECT_LE(b.Box.bottom(), 38 + 20 + c.height + 0.5) << b.Text.toStdString();
                }
            }
        }
        const QString joined = texts.join(c.wrap ? QLatin1Char(' ') : QLatin1Char('\n'));
        if (c.whole)
            EXPECT_EQ(joined, c.text);
        else
            EXPECT_TRUE(joined.endsWith(QChar(0x2026))) << joined.toStdString();
    }
}

TEST_F(ReportTest, RichTextKeepsItsFormattingAndTableLayout)
{
    const QString file = mDir.filePath(QStringLiteral("ifc.qinf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<h2>BAREME IFC</h2><table border=\"1\"><tr><td>Cat\xc3\xa9gorie</td><td>Montant</td></tr>"
              "<tr><td>7</td><td>1 500.00</td></tr></table>");
    out.close();
    TQRBand* band = mReport.AddBand(TQRBandType::rbDetail, 300);
    TQRRichText* text = band->AddRichText(0, 0, mReport.BandWidth());
    EXPECT_FALSE(text->LoadFromFile(mDir.filePath(QStringLiteral("absent.qinf"))));
    ASSERT_TRUE(text->LoadFromFile(file));
    band->AddLabel(0, 280, QStringLiteral("APRES"));
    const QStringList pages = Render();
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(Squeeze(lines[0]), QStringLiteral("BAREME IFC"));
    EXPECT_EQ(Squeeze(lines[1]), QStringLiteral("Catégorie Montant"));
    EXPECT_EQ(Squeeze(lines[2]), QStringLiteral("7 1 500.00"));
    EXPECT_EQ(Squeeze(lines.last()), QStringLiteral("APRES"));
}

TEST_F(ReportTest, HandlerFailureIsReportedAndLeavesNoPages)
{
    TQRBand* detail = mReport.AddBand(TQRBandType::rbDetail, 20);
    detail->AddLabel(0, 0, QStringLiteral("x"));
    detail->BeforePrint = [](TQRBand&, bool&) { throw std::runtime_error("table bv_personne introuvable"); };
    QString error;
    EXPECT_FALSE(mReport.Prepare(&error));
    EXPECT_EQ(mReport.Pages().PageCount(), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("Essai")));
    EXPECT_TRUE(error.contains(QStringLiteral("table bv_personne introuvable")));
    EXPECT_FALSE(WriteReportPdf(mReport, mDir.filePath(QStringLiteral("x.pdf")), &error));
}

}  // namespace
