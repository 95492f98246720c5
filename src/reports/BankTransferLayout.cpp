/*
 * Builds two report layouts on a given TQuickRep: the transfer statement, whose page header,
 * column headings and single fixed-height detail band the report repeats for its rows, and the
 * one-page declaration of resumption or non-resumption of work, drawn on one tall detail band at
 * fixed pixel positions. Both constructors keep in members the labels that callers fill before
 * printing. The statement's row cells are bound to query fields except the net; every declaration
 * value is a plain label that Clear empties. The two anonymous helpers draw a run of dots with a
 * value label just above it, the second after a measured caption.
 */
#include "reports/BankTransferLayout.h"

#include "reports/ScaleReportsKit.h"

#include <QFontMetricsF>

using namespace reportkit;

namespace
{

// Columns of the statement: matricule, name, bank account, net. The account's 20 digits
// take a fixed width; the name takes the rest, so that a name of 50 characters prints whole.
const std::vector<int> kWidths = {80, 315, 195, 128};
// Height of each statement row; the row frame, the column rules and every cell share it.
constexpr int kRowHeight = 20;

// A value written just above a dotted line that starts at `left` and runs to `right`.
TQRLabel* AddDottedField(TQRBand& band, int left, int right, int top, const QFont& font)
{
    const QFontMetricsF fm(font);
    const qreal dot = fm.horizontalAdvance(QLatin1Char('.'));
    // Fills the span with as many whole dots as fit: a 200-pixel span with a 3.5-pixel dot gets
    // 57. A font whose dot measures zero gets no dots rather than a division by zero.
    const int dots = dot > 0 ? int((right - left) / dot) : 0;
    AddCaption(band, left, top, QString(dots, QLatin1Char('.')), font, 0, 18);
    // The value is set 6 pixels in and 6 pixels up, so it reads above the dots in bold 13-pixel
    // text; it starts empty, and the returned label is the one callers fill.
    return AddCaption(band, left + 6, top - 6, QString(), PixelFont(13, true), right - left - 6, 18);
}

// A caption followed by its dotted field up to `right`.
TQRLabel* AddLabelledField(TQRBand& band, int left, int right, int top, const QString& caption,
                           const QFont& font)
{
    AddCaption(band, left, top, caption, font, 0, 18);
    // The dots begin 6 pixels past the caption's measured width, rounded up, so a longer caption
    // pushes its field right instead of overlapping it.
    const int after = left + qCeil(QFontMetricsF(font).horizontalAdvance(caption)) + 6;
    return AddDottedField(band, after, right, top, font);
}

} // namespace

TBankTransferLayout::TBankTransferLayout(TQuickRep& report)
{
    report.ReportTitle = QStringLiteral("ETAT DE VIREMENT");
    // edges[k] is the left of column k; the last entry is used as the width of the row frame.
    const std::vector<int> edges = ColumnEdges(kWidths);

    TQRBand* header = report.AddBand(TQRBandType::rbPageHeader, 112);
    TQRLabel** lines[3] = {&QRLabel207, &QRLabel208, &QRLabel209};
    for (int k = 0; k < 3; ++k)
        *lines[k] = AddCaption(*header, 0, k * 17, QString(), PixelFont(13, true), report.BandWidth(), 17);
    // The title sits at 66, below the header lines, in a 20-pixel font; its caption is left empty
    // here for the caller to set.
    QRLabel210 = AddCentred(*header, 66, QString(), PixelFont(20, true, true), 30);

    TQRBand* columns = report.AddBand(TQRBandType::rbColumnHeader, 28);
    AddHeadingRow(*columns, edges,
                  {QStringLiteral("Matricule"), QStringLiteral("Noms et Prénoms"),
                   QStringLiteral("Relevé d'identité\nbancaire/postal"), QStringLiteral("Net à Payer")},
                  0, 28, PixelFont(11, true));

    // The only detail band: the report prints it once per record, so every cell below must fit in
    // kRowHeight.
    DetailBand4 = report.AddBand(TQRBandType::rbDetail, kRowHeight);
    DetailBand4->Name = QStringLiteral("DetailBand4");
    TQRShape* frame = DetailBand4->AddShape(0, 0, edges.back(), kRowHeight + 1);
    frame->PenColor = QColor(0x80, 0x80, 0x80);
    AddColumnRules(*DetailBand4, edges, 0, kRowHeight);
    const QFont normal = PixelFont(11);
    // Every bound cell is left-aligned and vertically centred; AlignAbsolute keeps "left" on the
    // left even under a right-to-left layout direction.
    auto field = [&](int left, const char* name, int width, const QFont& font) {
        TQRDBText* t = DetailBand4->AddDBText(left, 0, QString::fromLatin1(name), width, kRowHeight);
        t->Font = font;
        t->Alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
        return t;
    };
    // Cells start 6 pixels into their column and are 10 pixels narrower than it, which leaves a
    // 4-pixel right margin.
    field(edges[0] + 6, "MATRICULE", kWidths[0] - 10, normal);
    field(edges[1] + 6, "nom_fr", kWidths[1] - 10, normal);
    // The account in its four parts, in a fixed-width font so that the parts line up.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(12);
    const qreal digit = QFontMetricsF(mono).horizontalAdvance(QLatin1Char('0'));
    int left = edges[2] + 10;
    for (const auto& [name, digits] :
         {std::pair{"RIB_BANQUE", 3}, {"RIB_AGENCE", 5}, {"RIB_COMPTE", 10}, {"RIB_CLE", 2}}) {
        // Each part is as wide as its digits plus 2 pixels, and one digit's advance separates it
        // from the next. With a 7.2-pixel digit, the widths are 24, 38, 74 and 17, and the last
        // part ends 187 pixels past edges[2], inside the 195-pixel column.
        const int width = qCeil(digits * digit) + 2;
        field(left, name, width, mono);
        left += width + qCeil(digit);
    }
    // The net is a plain label, not a bound field, so its caption has to be set for each row
    // before the band prints; it ends 8 pixels short of the column's right edge.
    QRLabel277 = AddCaption(*DetailBand4, edges[3] + 4, 0, QString(), PixelFont(11, true), kWidths[3] - 12,
                            kRowHeight, Qt::AlignRight);
}

TWorkDeclarationLayout::TWorkDeclarationLayout(TQuickRep& report)
{
    report.ReportTitle = QStringLiteral("DECLARATION DE REPRISE OU DE NON REPRISE DE TRAVAIL");
    const int width = report.BandWidth();
    // The whole declaration is one 1040-pixel detail band, so it prints once and every element
    // below is placed by its absolute top.
    TQRBand* page = report.AddBand(TQRBandType::rbDetail, 1040);
    const QFont normal = PixelFont(12);
    const QFont bold = PixelFont(12, true);

    AddCaption(*page, 0, 0, QStringLiteral("SECURITE SOCIALE"), PixelFont(15, true), 0, 22);
    // Both employer fields stop at x 330, leaving the right half of the top free.
    QRLabel369 = AddLabelledField(*page, 0, 330, 34, QStringLiteral("Agence :"), normal);
    QRLabel372 = AddLabelledField(*page, 0, 330, 60, QStringLiteral("Centre de Paiement:"), normal);

    TQRShape* box = page->AddShape(20, 112, width - 40, 46);
    box->PenWidth = 2;
    // The framed title: a 2-pixel box inset 20 pixels on each side, with the title centred across
    // the same rectangle.
    AddCaption(*page, 20, 112, QStringLiteral("DECLARATION DE REPRISE OU DE NON REPRISE DE TRAVAIL"),
               PixelFont(17, true), width - 40, 46, Qt::AlignHCenter);

    AddCaption(*page, 0, 186, QStringLiteral("L'employeur soussigné, déclare que l'assuré:"), bold, 0, 18);
    // Identity rows are 32 pixels apart (222, 254, 286); birth date and birth place share the row
    // at 254, split at 330 and 340.
    QRLabel352 = AddLabelledField(*page, 20, width, 222, QStringLiteral("Nom et Prénoms  :"), normal);
    QRLabel353 = AddLabelledField(*page, 20, 330, 254, QStringLiteral("Né (e) le  :"), normal);
    QRLabel365 = AddLabelledField(*page, 340, width, 254, QStringLiteral("à"), normal);
    QRLabel363 = AddLabelledField(*page, 20, 480, 286, QStringLiteral("N° d'immatriculation"), normal);

    // The three situations; the one that does not apply is struck out by hand.
    const QString kSituations[3] = {QStringLiteral("- ayant cessé le travail le"),
                                    QStringLiteral("- a repris le travail le"),
                                    QStringLiteral("- n'a pas repris son travail à ce jour")};
    TQRLabel** dates[3] = {&QRLabel355, &QRLabel356, &QRLabel359};
    for (int k = 0; k < 3; ++k) {
        // Rows at 326, 358 and 390; each field stops at 560 so that the "(1)" mark at 566 points
        // to the footnote at 980.
        const int top = 326 + k * 32;
        *dates[k] = AddLabelledField(*page, 20, 560, top, kSituations[k], normal);
        AddCaption(*page, 566, top, QStringLiteral("(1)"), normal, 0, 18);
    }

    // Employer's stamp on the left, signatory on the right.
    page->AddShape(0, 440, 330, 150);
    // The stamp box is 330 by 150 from 440, and its heading is centred over the box's width.
    AddCaption(*page, 0, 446, QStringLiteral("Raison sociale et cachet de l'employeur"), bold, 330, 18,
               Qt::AlignHCenter);
    AddCaption(*page, 370, 446, QStringLiteral("Nom et qualité du signataire,"), normal, 0, 18);
    // Place and date of signature start at 370, right of the stamp box, and run to the band's
    // width.
    QRLabel358 = AddLabelledField(*page, 370, width, 480, QStringLiteral("Fait a"), normal);
    QRLabel360 = AddLabelledField(*page, 370, width, 512, QStringLiteral("Le"), normal);
    AddCaption(*page, 370, 556, QStringLiteral("SIGNATURE"), bold, width - 370, 18, Qt::AlignHCenter);

    // A full-width rule at 620 separates the employer's part from the sworn statement filled by
    // the insured.
    page->AddShape(0, 620, width, 2, TQRShapeType::qrsHorLine);
    AddCentred(*page, 640, QStringLiteral("Déclaration sur l'honneur"), PixelFont(15, true, true), 22);
    QFont note = PixelFont(11);
    note.setItalic(true);
    AddCentred(
        *page, 666,
        QStringLiteral("(à remplir par l'assuré lorsqu'il n'a pas repris son travail ou qu'il n'exerce "
                       "aucune activité professionnelle)."),
        note, 18);
    // The returned label is not kept, so nothing fills this field and Clear does not touch it.
    AddLabelledField(*page, 20, width, 706, QStringLiteral("Je soussigné,"), normal);
    AddCaption(*page, 20, 742, QStringLiteral("Certifie sur l'honneur:"), bold, 0, 18);
    AddCaption(*page, 40, 772,
               QStringLiteral(
                   "Qu'en arrêt de travail depuis le ……………….. , je n'ai pas repris mon travail à ce jour."),
               normal, 0, 18);
    AddCaption(*page, 40, 800, QStringLiteral("Que je n'exerce aucune activité professionnelle."), normal, 0,
               18);

    AddCaption(*page, 0, 980, QStringLiteral("(1)  Rayer les mentions inutiles."), PixelFont(11), 0, 18);
    AddCaption(*page, 0, 1002,
               QStringLiteral("La loi punit quiconque se rend coupable de fraude ou de fausse déclaration."),
               PixelFont(11, true), 0, 18);
}

void TWorkDeclarationLayout::Clear()
{
    // Only the eleven labels kept as members are emptied; every other label holds fixed text or is
    // never filled.
    for (TQRLabel* l : {QRLabel369, QRLabel372, QRLabel352, QRLabel353, QRLabel365, QRLabel363, QRLabel355,
                        QRLabel356, QRLabel359, QRLabel358, QRLabel360})
        l->Caption.clear();
}
