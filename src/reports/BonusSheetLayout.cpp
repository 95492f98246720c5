/*
 * Builds the bonus sheet's bands on a report in two stages. The constructor places every fixed
 * element and gives the detail band, its frame, its column rules and the closing child band zero
 * height. Arrange, called once the memos and the amount in words are filled, sets those heights
 * and moves the signature block under the wrapped text. The nine column memos share one detail
 * band, so a single print of that band shows the whole table, and the totals in the summary band
 * line up on the same edges kept in mEdges.
 */
#include "reports/BonusSheetLayout.h"

#include "reports/ScaleReportsKit.h"

#include <QFontMetricsF>

using namespace reportkit;

namespace
{

// Column widths of the table (they fill the 718 pixels of the band).
const std::vector<int> kWidths = {34, 88, 44, 216, 70, 66, 66, 66, 68};
constexpr int kFormula = 3; // the formula column
constexpr int kHeadingHeight = 58;
constexpr int kTotalHeight = 26;
// Pixel size of the table's body text; Arrange also takes the table's line spacing from it.
constexpr int kBodyPixels = 10;
// Left edge of the signature block (place, date and paying officer), about half of the 718-pixel
// width.
constexpr int kSignatureLeft = 360;

} // namespace

TBonusSheetLayout::TBonusSheetLayout(TQuickRep& report) : mReport(report), mEdges(ColumnEdges(kWidths))
{
    report.ReportTitle = QStringLiteral("FICHE DE DECOMPTE");
    const int width = report.BandWidth();

    PageHeader = report.AddBand(TQRBandType::rbPageHeader, 122);
    TQRLabel** lines[3] = {&QRLabel246, &QRLabel247, &QRLabel248};
    for (int k = 0; k < 3; ++k)
        *lines[k] = AddCaption(*PageHeader, 0, k * 17, QString(), PixelFont(13, true), width, 17);
    AddCentred(*PageHeader, 58, QStringLiteral("FICHE DE DECOMPTE"), PixelFont(26, true), 32);
    AddCentred(*PageHeader, 92, QStringLiteral("I.A.P.P  -  I.A.P.G  -  PRIME DE RENDEMENT"),
               PixelFont(14, true), 20);

    // Identity, framed: captions in the normal font, values in bold.
    TQRChildBand* identity = PageHeader->AddChildBand(88);
    identity->AddShape(0, 4, width, 76);
    const QFont normal = PixelFont(11);
    const QFont bold = PixelFont(11, true);
    auto row = [&](int left, int top, const QString& caption, int valueWidth) {
        AddCaption(*identity, left, top, caption, normal, 0, 18);
        // Each value starts 6 pixels past its caption's measured width, so a longer caption shifts
        // its value rather than overlapping it.
        const int valueLeft = left + qCeil(QFontMetricsF(normal).horizontalAdvance(caption)) + 6;
        return AddCaption(*identity, valueLeft, top, QString(), bold, valueWidth, 18);
    };
    QRLabel212 = row(10, 10, QStringLiteral("Matricule :"), 120);
    QRLabel213 = row(220, 10, QStringLiteral("Nom et Prénoms :"), 380);
    QRLabel214 = row(10, 32, QStringLiteral("Fonction :"), 620);
    QRLabel215 = row(10, 54, QStringLiteral("Période du :"), 100);
    QRLabel216 = row(220, 54, QStringLiteral("au :"), 100);

    TQRBand* columns = report.AddBand(TQRBandType::rbColumnHeader, kHeadingHeight);
    const std::vector<TQRMemo*> headings =
        AddHeadingRow(*columns, mEdges,
                      {QStringLiteral("N°\nPRD"), QStringLiteral("Durée\ndu...au"), QStringLiteral("NOTE"),
                       QStringLiteral("DECOMPTE"), QStringLiteral("Total\nBrut"),
                       QStringLiteral("Retenue\nSS (9%)"), QStringLiteral("Retenue\nIRG (10%)"),
                       QStringLiteral("TOTAL\nRETENUES"), QStringLiteral("NET A\nPAYER")},
                      0, kHeadingHeight, PixelFont(10, true));
    // The formula's legend under its heading.
    headings[kFormula]->Top = 10;
    // The formula heading's memo is moved up to 10 and this legend set under it at 32, centred in
    // the formula column.
    AddCaption(*columns, mEdges[kFormula], 32, QStringLiteral("(<Salaire de Base+iep>*(NOTE/100)*(NJ/30)"),
               PixelFont(9), kWidths[kFormula], 16, Qt::AlignHCenter);

    // Height 0 here: the band, its frame and its rules get their height from Arrange, by the
    // number of lines.
    Detail = report.AddBand(TQRBandType::rbDetail, 0);
    mDetailFrame = Detail->AddShape(0, 0, width, 0);
    mDetailRules = AddColumnRules(*Detail, mEdges, 0, 0);
    static const Qt::Alignment kAlign[9] = {Qt::AlignHCenter, Qt::AlignLeft,  Qt::AlignHCenter,
                                            Qt::AlignLeft,    Qt::AlignRight, Qt::AlignRight,
                                            Qt::AlignRight,   Qt::AlignRight, Qt::AlignRight};
    for (size_t c = 0; c < QRMPrime.size(); ++c) {
        // Each memo is inset 4 pixels on both sides of its column and starts 6 pixels down.
        TQRMemo* m = Detail->AddMemo(mEdges[c] + 4, 6, mEdges[c + 1] - mEdges[c] - 8, 0);
        m->Font = PixelFont(kBodyPixels);
        m->Alignment = kAlign[c] | Qt::AlignAbsolute | Qt::AlignTop;
        QRMPrime[c] = m;
    }

    TQRBand* summary = report.AddBand(TQRBandType::rbSummary, kTotalHeight);
    TQRShape* box = summary->AddShape(0, 0, width, kTotalHeight);
    box->BrushColor = QColor(0xf0, 0xf0, 0xf0);
    box->PenWidth = 2;
    // TOTAUX spans the first four columns, up to where the gross column begins.
    AddCaption(*summary, 0, 0, QStringLiteral("TOTAUX"), PixelFont(12, true), mEdges[4], kTotalHeight,
               Qt::AlignHCenter);
    AddColumnRules(*summary, std::vector<int>(mEdges.begin() + 3, mEdges.end()), 0, kTotalHeight);
    for (size_t k = 0; k < QRMPrimeT.size(); ++k) {
        const size_t c = k + 4;
        // Total k goes in column k + 4, gross to net, 2 pixels in and 4 short of the column's
        // right edge.
        QRMPrimeT[k] = AddCaption(*summary, mEdges[c] + 2, 0, QString(), PixelFont(kBodyPixels, true),
                                  mEdges[c + 1] - mEdges[c] - 6, kTotalHeight, Qt::AlignRight);
    }

    // The closing child band also starts at height 0, and Arrange sizes it to its content.
    mClosing = summary->AddChildBand(0);
    AddCaption(*mClosing, 0, 16, QStringLiteral("Arrêté le présent état à la somme de :"),
               PixelFont(12, true, true), 0, 18);
    QRMemo1 = mClosing->AddMemo(0, 40, width, 0);
    QRMemo1->Font = PixelFont(12, true);
    QRMemo1->Alignment = Qt::AlignHCenter | Qt::AlignTop;

    // Placed at top 0 for now; Arrange moves it below the amount in words.
    mFait = AddFaitLeFields(*mClosing, kSignatureLeft, 0,
                            QStringLiteral("Fait a .............................. , Le ............................."));
    QRLabel205 = mFait.FaitA;
    QRLabel204 = mFait.FaitLe;
    QRMemo5 = mClosing->AddMemo(kSignatureLeft, 0, width - kSignatureLeft, 0);
    QRMemo5->Font = PixelFont(12, true);
    QRMemo5->Alignment = Qt::AlignHCenter | Qt::AlignTop;
}

void TBonusSheetLayout::Arrange()
{
    // The formula column keeps its width: a long formula gets a smaller font instead.
    TQRMemo* formula = QRMPrime[kFormula];
    const int room = formula->Width;
    // The font shrinks one pixel at a time from 10 to 7 until the widest line fits the memo's
    // width; if none fits, 7 pixels is kept. With the memo 208 pixels wide, a line of 230 pixels
    // at size 10 is measured again at 9, 8 and 7.
    for (int pixels = kBodyPixels; pixels >= 7; --pixels) {
        formula->Font = PixelFont(pixels);
        const QFontMetricsF fm(formula->Font);
        qreal widest = 0;
        for (const QString& line : formula->Lines)
            widest = qMax(widest, fm.horizontalAdvance(line));
        if (widest <= room)
            break;
    }

    qsizetype lines = 0;
    for (const TQRMemo* m : QRMPrime)
        lines = qMax(lines, m->Lines.size());
    const qreal step = QFontMetricsF(PixelFont(kBodyPixels)).lineSpacing();
    // The height comes from the tallest memo at the 10-pixel line spacing, with at least three
    // lines, plus 12 for the 6-pixel margins above and below. Two periods give six lines: with a
    // 12-pixel spacing, 72 + 12 = 84, and each memo gets 72.
    const int tableHeight = qCeil(qMax<qsizetype>(3, lines) * step) + 12;
    for (TQRMemo* m : QRMPrime)
        m->Height = tableHeight - 12;
    Detail->Height = tableHeight;
    mDetailFrame->Height = tableHeight;
    for (TQRShape* rule : mDetailRules)
        rule->Height = tableHeight;

    const int width = mReport.BandWidth();
    // The amount in words is wrapped 20 pixels short of the band's width, and the memo is as tall
    // as its wrapped lines.
    QRMemo1->Lines = WrapToWidth(QRMemo1->Text(), QRMemo1->Font, width - 20);
    const qreal wordStep = QFontMetricsF(QRMemo1->Font).lineSpacing();
    QRMemo1->Height = qCeil(QRMemo1->Lines.size() * wordStep);
    // Each block sits 30 pixels below the one before. With the words memo at 40 and two 17-pixel
    // lines, place and date go to 104, the paying officer to 134 and, on one line, the closing
    // band is 161 tall.
    int y = QRMemo1->Top + QRMemo1->Height + 30;
    mFait.MoveTo(y);
    QRMemo5->Top = y + 30;
    // QRMemo5's lines are read as they stand, so they must be loaded before Arrange runs; an empty
    // memo still takes one line.
    QRMemo5->Height =
        qCeil(qMax<qsizetype>(1, QRMemo5->Lines.size()) * QFontMetricsF(QRMemo5->Font).lineSpacing());
    mClosing->Height = QRMemo5->Top + QRMemo5->Height + 10;
}
