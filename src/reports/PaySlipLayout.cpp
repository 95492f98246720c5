/*
 * Builds a pay slip's elements on one report band and places them once their content is known.
 * TPaySlipLayout creates the header lines, title, identity block, a TPayLinesTable and a signature
 * block at fixed positions. The caller fills the captions, memos and amounts, then calls Arrange,
 * which stacks the four sections by their line counts, places the gross and net rows and the
 * frame, and sets the signature below the table. Arrange also gives the band the rows to repeat on
 * continuation pages and the spans that must not be split across a page.
 */
#include "reports/PaySlipLayout.h"

#include "reports/ScaleReportsKit.h"

#include <QFontMetricsF>

namespace
{

// Geometry of the slip, in pixels at 96 dpi on a band of 718 pixels.
constexpr int kBandWidth = 718;
constexpr int kIdentityTop = 134;
constexpr int kIdentityRow = 22;
// Five rows of 22 pixels plus 16 of margin: 126 pixels, so the block runs from 134 to 260.
constexpr int kIdentityHeight = 5 * kIdentityRow + 16;
// The table starts under the identity block, with kContinuationRoom left free for the continuation
// line: 134 + 126 + 18 = 278.
constexpr int kTableTop = kIdentityTop + kIdentityHeight + kContinuationRoom;
constexpr int kHeadingHeight = 24;
constexpr int kTitleHeight = 18;
constexpr int kTotalHeight = 26;
constexpr int kSignatureLeft = 360;

// Left edge of the amount columns: one wide column, or two narrower ones.
int ColumnsLeft(qsizetype columns)
{
    // One column gets 718 - 520 = 198 pixels; with two, the table constructor splits 718 - 430 =
    // 288 into two columns of 144.
    return columns <= 1 ? 520 : 430;
}

} // namespace

// Only the value label is returned. It starts 2 pixels past the caption width and 1 pixel above
// the caption, so its bold text sits on the line drawn at top + 13.
TQRLabel* AddDottedValue(TQRBand& band, int left, int top, const QString& caption, int captionWidth,
                         int valueWidth)
{
    TQRLabel* c = band.AddLabel(left, top, caption);
    c->Font = reportkit::PixelFont(11);
    // The dotted line the value is written on.
    TQRShape* line = band.AddShape(left + captionWidth, top + 13, valueWidth, 3, TQRShapeType::qrsHorLine);
    line->PenColor = QColor(0xa0, 0xa0, 0xa0);
    TQRLabel* v = band.AddLabel(left + captionWidth + 2, top - 1, QString(), valueWidth - 2, 15);
    v->Font = reportkit::PixelFont(11, true);
    // Right-to-left values (an address in Arabic) keep the left edge of the field.
    v->Alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    return v;
}

// Splits `text` into four labels at the first '.' and at ", Le ". Each label's left edge is the
// pixel advance of the untrimmed prefix in the normal font, so the pieces line up as if the line
// were one label.
TFaitLeFields AddFaitLeFields(TQRBand& band, int left, int top, const QString& text)
{
    const QFont normal = reportkit::PixelFont(11);
    const QFontMetricsF fm(normal);
    // Without a parent report, the date field runs to the default band width of 718.
    const int right = band.ParentReport() ? band.ParentReport()->BandWidth() : kBandWidth;
    // Maps a character index of `text` to its x position on the band.
    auto at = [&](qsizetype from) { return left + qRound(fm.horizontalAdvance(text.left(from))); };
    TFaitLeFields f;
    // "Fait a ", its dots, ", Le ", its dots: the place goes over the first dots, the date
    // over the second ones.
    const qsizetype dots = text.indexOf(QLatin1Char('.'));
    const qsizetype le = text.indexOf(QStringLiteral(", Le "));
    // Five is the length of ", Le ", so the date dots start right after it.
    const qsizetype dateDots = le + 5;
    for (const auto& [from, to] : {std::pair{qsizetype(0), dots}, {dots, le}, {le, dateDots},
                                   {dateDots, text.size()}}) {
        // Trimming drops the spaces around each piece, but its position still comes from the
        // untrimmed prefix, so the spacing is kept.
        TQRLabel* part = band.AddLabel(at(from), 0, text.mid(from, to - from).trimmed());
        part->Font = normal;
        f.Texte.push_back(part);
    }
    constexpr int kGap = 4;
    // The place runs from the first dot to 4 pixels short of ", Le ", so a long place cannot run
    // into it.
    f.FaitA = band.AddLabel(at(dots), 0, QString(), at(le) - at(dots) - kGap, 0);
    f.FaitA->Font = reportkit::PixelFont(11, true);
    f.FaitLe = band.AddLabel(at(dateDots), 0, QString(), right - at(dateDots), 0);
    f.FaitLe->Font = reportkit::PixelFont(11, true);
    // Every label is created at top 0; MoveTo gives the whole line its vertical position.
    f.MoveTo(top);
    return f;
}

void TFaitLeFields::MoveTo(int top)
{
    // The words and dots share one top, and both values sit 5 pixels higher.
    for (TQRLabel* part : Texte)
        part->Top = top;
    // Written just above the dots, as on a form filled in by hand.
    FaitA->Top = top - 5;
    FaitLe->Top = top - 5;
}

// Both parts are created at top 0 and the officer's memo has no height until MoveTo sizes it from
// its lines.
TSignatureBlock AddSignatureBlock(TQRBand& band, int left)
{
    TSignatureBlock b;
    b.Fait = AddFaitLeFields(band, left, 0,
                             QStringLiteral("Fait a .............................. , Le ....................."));
    b.Comptable = band.AddMemo(left, 0, kBandWidth - left, 0);
    b.Comptable->Font = reportkit::PixelFont(12, true);
    b.Comptable->Alignment = Qt::AlignHCenter | Qt::AlignTop;
    return b;
}

void TSignatureBlock::MoveTo(int top)
{
    Fait.MoveTo(top);
    Comptable->Top = top + 30;
    // At least one line is counted, so an empty memo still takes one line. For example, 3 lines
    // with a spacing of 16.4 give ceil(49.2) = 50 pixels.
    Comptable->Height =
        qCeil(qMax<qsizetype>(1, Comptable->Lines.size()) * QFontMetricsF(Comptable->Font).lineSpacing());
}

void ArrangeBelowTable(TQRBand& band, int designHeight, TPayLinesTable& table, TSignatureBlock& signature,
                       int gap)
{
    // The table goes first: Arrange clears the band's KeepTogether list and fixes NetTop, and the
    // entry added below depends on both.
    const int bottom = table.Arrange();
    signature.MoveTo(bottom + gap);
    const int end = signature.Comptable->Top + signature.Comptable->Height;
    // The net and the signature are printed together, on the last page of the document.
    band.KeepTogether.emplace_back(table.NetTop(), end);
    // The band never shrinks below its design height; otherwise it ends 10 pixels under the
    // officer's text.
    band.Height = qMax(designHeight, end + 10);
}

std::array<TQRLabel*, 3> AddHeaderLines(TQRBand& band)
{
    std::array<TQRLabel*, 3> lines{};
    for (int k = 0; k < 3; ++k) {
        // Rows at y 0, 19 and 38, across the full band, with empty captions for the caller to
        // fill. The font size here is in points, unlike the PixelFont sizes used elsewhere.
        lines[size_t(k)] = band.AddLabel(0, k * 19, QString(), kBandWidth);
        QFont f(QStringLiteral("DejaVu Sans"), 12);
        f.setBold(true);
        lines[size_t(k)]->Font = f;
    }
    return lines;
}

TPayLinesTable::TPayLinesTable(TQRBand& band, int top, int headingHeight, const QString& designation,
                               int amountsLeft, const QStringList& columns)
    : mBand(band), mTop(top), mHeadingHeight(headingHeight), mAmountsLeft(amountsLeft),
      mColumnWidth(int((kBandWidth - amountsLeft) / qMax<qsizetype>(1, columns.size())))
{
    const QFont normal = reportkit::PixelFont(11);
    // Arrange sizes every caption and amount memo from this step.
    mLineStep = QFontMetricsF(normal).lineSpacing();
    const int captionsWidth = amountsLeft - 20;

    TQRShape* heading = band.AddShape(0, top, kBandWidth, headingHeight);
    heading->BrushColor = QColor(0xe4, 0xe4, 0xe4);
    TQRLabel* designations = band.AddLabel(10, top, designation, captionsWidth, headingHeight);
    designations->Font = reportkit::PixelFont(12, true);
    designations->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        TQRLabel* h =
            band.AddLabel(amountsLeft + int(c) * mColumnWidth, top, columns[c], mColumnWidth, headingHeight);
        h->Font = reportkit::PixelFont(12, true);
        h->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    }

    // The titles follow the Sections index: earnings sections at 0 to 2, deductions at 3.
    static const char* const kTitres[4] = {"REMUNERATION PRINCIPALE", "INDEMNITES", "PRESTATIONS FAMILIALES",
                                           "RETENUES"};
    for (size_t s = 0; s < Sections.size(); ++s) {
        TPaySlipSection& section = Sections[s];
        section.Titre = band.AddLabel(10, 0, QString::fromUtf8(kTitres[s]));
        section.Titre->Font = reportkit::PixelFont(12, true, true);
        section.Libelles = band.AddMemo(14, 0, captionsWidth, 0);
        section.Libelles->Font = normal;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // Amount memos are inset 4 pixels from the column rule and 12 pixels narrower.
            // AlignAbsolute keeps them right-aligned even under a right-to-left layout.
            TQRMemo* m = band.AddMemo(amountsLeft + int(c) * mColumnWidth + 4, 0, mColumnWidth - 12, 0);
            m->Font = normal;
            m->Alignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop;
            section.Montants.push_back(m);
        }
    }

    mBrutLine = band.AddShape(0, 0, kBandWidth, kTotalHeight);
    mBrutLine->BrushColor = QColor(0xf0, 0xf0, 0xf0);
    mBrutTitre = band.AddLabel(10, 0, QStringLiteral("TOTAL BRUT MENSUEL"), captionsWidth, kTotalHeight);
    mBrutTitre->Font = reportkit::PixelFont(12, true, true);
    mBrutTitre->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The net box is 4 pixels taller than the gross row and has a 2-pixel pen.
    mNetBox = band.AddShape(0, 0, kBandWidth, kTotalHeight + 4);
    mNetBox->PenWidth = 2;
    mNetBox->BrushColor = QColor(0xe4, 0xe4, 0xe4);
    mNetTitre = band.AddLabel(10, 0, QStringLiteral("NET A PAYER"), captionsWidth, kTotalHeight + 4);
    mNetTitre->Font = reportkit::PixelFont(13, true, true);
    mNetTitre->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // Each column gets one gross label and one net label, placed by Arrange.
        Brut.push_back(AddAmount(int(c), kTotalHeight));
        Net.push_back(AddAmount(int(c), kTotalHeight + 4));
    }
    // Over the headings on the pages the table goes on to, in the room left above them.
    mSuite = band.AddLabel(10, top - kContinuationRoom + 1, QString(), kBandWidth - 20, kContinuationRoom - 4);
    mSuite->Font = reportkit::PixelFont(11, true);
    mSuite->Alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    mSuite->ContinuationOnly = true;
    // Drawn last, over the shaded rows.
    mFrame = band.AddShape(0, top, kBandWidth, 0);
    for (qsizetype c = 0; c < columns.size(); ++c)
        mColumnLines.push_back(
            band.AddShape(amountsLeft + int(c) * mColumnWidth - 1, top, 2, 0, TQRShapeType::qrsVertLine));
}

void TPayLinesTable::NameOnContinuation(const QString& matricule, const QString& nom)
{
    mSuite->Caption = QStringLiteral("Matricule....................: ") + matricule +
                      QStringLiteral("    Nom et Prénoms.......: ") + nom + QStringLiteral("    (suite)");
}

TQRLabel* TPayLinesTable::AddAmount(int column, int height)
{
    // Same inset as the amount memos, so the totals line up under the amounts.
    TQRLabel* l = mBand.AddLabel(mAmountsLeft + column * mColumnWidth + 4, 0, QString(), mColumnWidth - 12, height);
    l->Font = reportkit::PixelFont(12, true);
    l->Alignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    return l;
}

int TPayLinesTable::Arrange()
{
    // Lines that do not fit the page go on to the next one under the headings again; a
    // section's title stays with its first line, a total with the last line above it.
    mBand.RepeatFrom = mTop - kContinuationRoom; // with the line naming the employee
    mBand.RepeatTo = mTop + mHeadingHeight + 4; // with a little room under them
    mBand.KeepTogether.clear();
    qreal y = mTop + mHeadingHeight + 8;
    for (size_t s = 0; s < Sections.size(); ++s) {
        // The gross row goes after the first three sections, 26 + 8 pixels before the deductions
        // title.
        if (s == 3) {
            // The gross row closes the three sections of earnings, before the deductions.
            mBrutLine->Top = int(y);
            mBrutTitre->Top = int(y);
            for (TQRLabel* l : Brut)
                l->Top = int(y);
            y += kTotalHeight + 8;
        }
        TPaySlipSection& section = Sections[s];
        section.Titre->Top = int(y);
        y += kTitleHeight;
        const int lines = int(section.Libelles->Lines.size());
        const int height = qCeil(lines * mLineStep);
        // The first entry keeps a title with its first line. The second keeps the last three lines
        // together. For example, 5 lines with a step of 14 keep y+28 to y+70 together. With 0
        // lines both spans collapse onto y.
        mBand.KeepTogether.emplace_back(section.Titre->Top, qCeil(y + qMin(lines, 1) * mLineStep));
        mBand.KeepTogether.emplace_back(int(y + qMax(0, lines - 3) * mLineStep), qCeil(y + height));
        section.Libelles->Top = int(y);
        section.Libelles->Height = height;
        for (TQRMemo* m : section.Montants) {
            m->Top = int(y);
            m->Height = height;
        }
        y += height + 8;
    }
    mNetBox->Top = int(y);
    mNetTitre->Top = int(y);
    for (TQRLabel* l : Net)
        l->Top = int(y);
    y += kTotalHeight + 4;

    // The frame and the column rules cover the table from the headings through the net row.
    mFrame->Height = int(y) - mTop;
    for (TQRShape* line : mColumnLines)
        line->Height = int(y) - mTop;
    return int(y);
}

TPaySlipLayout::TPaySlipLayout(TQRBand& band, const QStringList& columns)
    : mBand(band), mDesignHeight(band.Height), mTable(band, kTableTop, kHeadingHeight, QStringLiteral("Désignations des Rubriques"),
                          ColumnsLeft(columns.size()), columns)
{
    Entete = AddHeaderLines(band);
    Titre = band.AddLabel(0, 64, QStringLiteral("FICHE DE PAIE"), kBandWidth, 36);
    Titre->Font = reportkit::PixelFont(27, true);
    Titre->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    AvecPrime = band.AddLabel(kBandWidth - 170, 74, QString(), 170, 18);
    AvecPrime->Font = reportkit::PixelFont(13, true);
    AvecPrime->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    SousTitre = band.AddLabel(0, 104, QString(), kBandWidth, 20);
    SousTitre->Font = reportkit::PixelFont(14, true);
    SousTitre->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    // Identity block: four rows of two columns, then the address across the whole width.
    band.AddShape(0, kIdentityTop, kBandWidth, kIdentityHeight);
    // Left rows at 142, 164, 186, 208 and 230. The address, 556 pixels wide, ends at 10 + 142 +
    // 556 = 708.
    const int row0 = kIdentityTop + 8;
    Matricule = AddIdentityRow(10, row0, QStringLiteral("Matricule....................:"), 142, 300);
    Nom = AddIdentityRow(10, row0 + kIdentityRow, QStringLiteral("Nom et Prénoms.......:"), 142, 300);
    Fonction = AddIdentityRow(10, row0 + 2 * kIdentityRow, QStringLiteral("Fonction........:"), 142, 300);
    Rib = AddIdentityRow(10, row0 + 3 * kIdentityRow, QStringLiteral("Mode Paiement(RIB).:"), 142, 300);
    Adresse = AddIdentityRow(10, row0 + 4 * kIdentityRow, QStringLiteral("Adresse.....................:"),
                             142, kBandWidth - 162);
    // The right column starts at 466 and also ends at 708 (466 + 100 + 142).
    Categorie = AddIdentityRow(466, row0, QStringLiteral("Catégorie......:"), 100, 142);
    Echelon = AddIdentityRow(466, row0 + kIdentityRow, QStringLiteral("Echelon.........:"), 100, 142);
    SitFamiliale = AddIdentityRow(466, row0 + 2 * kIdentityRow, QStringLiteral("Sit.Familiale..:"), 100, 142);
    CodeCP = AddIdentityRow(466, row0 + 3 * kIdentityRow, QStringLiteral("Code C.Paye:"), 100, 142);

    // These arrays copy the table's element pointers, so whatever is filled through them is what
    // the table's Arrange measures.
    Sections = mTable.Sections;
    Brut = mTable.Brut;
    Net = mTable.Net;

    // Place and date of signature: the values are written over the dotted parts of the text.
    mSignature = AddSignatureBlock(band, kSignatureLeft);
    FaitA = mSignature.Fait.FaitA;
    FaitLe = mSignature.Fait.FaitLe;
    Comptable = mSignature.Comptable;
}

TQRLabel* TPaySlipLayout::AddIdentityRow(int left, int top, const QString& caption, int captionWidth,
                                         int valueWidth)
{
    return AddDottedValue(mBand, left, top, caption, captionWidth, valueWidth);
}

void TPaySlipLayout::ClearIdentity()
{
    // Only the nine values are emptied; the captions, amounts and signature are left as they are.
    for (TQRLabel* l : {Matricule, Nom, Adresse, Rib, Fonction, Categorie, Echelon, SitFamiliale, CodeCP})
        l->Caption.clear();
}

void TPaySlipLayout::Arrange()
{
    // The continuation line takes the names now in the identity block, so it must be set before
    // arranging.
    mTable.NameOnContinuation(Matricule->Caption, Nom->Caption);
    ArrangeBelowTable(mBand, mDesignHeight, mTable, mSignature, 34);
}
