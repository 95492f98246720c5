#include "reports/AmendmentLayout.h"

#include "reports/ScaleReportsKit.h"

namespace
{

// Geometry of the sheet, in pixels at 96 dpi on a band of 718 pixels.
constexpr int kBandWidth = 718;
constexpr int kIdentityTop = 142;
constexpr int kIdentityRow = 22;
constexpr int kSituationTop = 256;
constexpr int kSituationHeading = 30;
constexpr int kSituationRow = 28; // two lines of a long grade designation, and the rules
constexpr int kTableTop = kSituationTop + kSituationHeading + 2 * kSituationRow + kContinuationRoom;
constexpr int kHeadingHeight = 32;
constexpr int kSignatureLeft = 360;
// Left edge of the amount columns: new, former, difference.
constexpr int kAmountsLeft = 370;

// The situation table's columns, left to right, after the row caption.
struct TSituationColumnDef {
    int Width;
    const char* Heading;
};
constexpr int kPositionWidth = 76;
constexpr TSituationColumnDef kSituationColumns[scColumnCount] = {
    {222, "Grade Actuel"},  {44, "G.O\nCAT"}, {40, "ECH"},         {44, "G.A\nCAT"}, {44, "G.F\nCAT"},
    {64, "INDICE\nMEDIAN"}, {44, "PI"},       {96, "S.Familiale"}, {44, "C.T"},
};

TQRLabel* AddHeading(TQRBand& band, int left, int top, int width, int height, const QString& text)
{
    return reportkit::AddCaption(band, left, top, text, reportkit::PixelFont(10, true), width, height,
                                 Qt::AlignHCenter);
}

} // namespace

TAmendmentLayout::TAmendmentLayout(TQRBand& band)
    : mBand(band), mDesignHeight(band.Height), mTable(band, kTableTop, kHeadingHeight, QStringLiteral("Eléments du Salaire"), kAmountsLeft,
             {QStringLiteral("Nouveau"), QStringLiteral("Ancien"), QStringLiteral("Différence\nMensuelle")})
{
    Entete = AddHeaderLines(band);
    int top = 58;
    for (const char* title : {"FICHE MODIFICATIVE", "DE TRAITEMENT"}) {
        TQRLabel* l = band.AddLabel(0, top, QString::fromUtf8(title), kBandWidth, 30);
        l->Font = reportkit::PixelFont(24, true);
        l->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        top += 28;
    }
    Mois = band.AddLabel(0, 116, QString(), kBandWidth, 20);
    Mois->Font = reportkit::PixelFont(14, true);
    Mois->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    // Identity block: four rows, the pay-centre code on the right of the first one.
    band.AddShape(0, kIdentityTop, kBandWidth, 4 * kIdentityRow + 14);
    const int row0 = kIdentityTop + 8;
    Matricule = AddDottedValue(band, 10, row0, QStringLiteral("Matricule....................:"), 142, 300);
    Nom = AddDottedValue(band, 10, row0 + kIdentityRow, QStringLiteral("Nom et Prénoms.......:"), 142, 300);
    Rib = AddDottedValue(band, 10, row0 + 2 * kIdentityRow, QStringLiteral("Mode Paiement(RIB).:"), 142, 300);
    Adresse = AddDottedValue(band, 10, row0 + 3 * kIdentityRow,
                             QStringLiteral("Adresse.....................:"), 142, kBandWidth - 162);
    CodeCP = AddDottedValue(band, 466, row0, QStringLiteral("Code C.Paye:"), 100, 142);

    // Situation table: headings, then the new and the former situation.
    TQRShape* heading = band.AddShape(0, kSituationTop, kBandWidth, kSituationHeading);
    heading->BrushColor = QColor(0xe4, 0xe4, 0xe4);
    band.AddShape(0, kSituationTop, kBandWidth, kSituationHeading + 2 * kSituationRow);
    AddHeading(band, 0, kSituationTop, kPositionWidth, kSituationHeading, QStringLiteral("Position"));
    band.AddShape(0, kSituationTop + kSituationHeading + kSituationRow - 1, kBandWidth, 2,
                  TQRShapeType::qrsHorLine);
    static const char* const kRows[2] = {"NOUVELLE", "ANCIENNE"};
    for (int r = 0; r < 2; ++r) {
        TQRLabel* caption = band.AddLabel(4, kSituationTop + kSituationHeading + r * kSituationRow,
                                          QString::fromUtf8(kRows[r]), kPositionWidth - 4, kSituationRow);
        caption->Font = reportkit::PixelFont(10, true);
        caption->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    int left = kPositionWidth;
    for (int c = 0; c < scColumnCount; ++c) {
        const TSituationColumnDef& def = kSituationColumns[c];
        band.AddShape(left - 1, kSituationTop, 2, kSituationHeading + 2 * kSituationRow,
                      TQRShapeType::qrsVertLine);
        AddHeading(band, left, kSituationTop, def.Width, kSituationHeading, QString::fromUtf8(def.Heading));
        for (int r = 0; r < 2; ++r) {
            // Inside the cell's rules: room for two lines of the designation.
            TQRLabel* v = band.AddLabel(left + 3, kSituationTop + kSituationHeading + r * kSituationRow + 2,
                                        QString(), def.Width - 6, kSituationRow - 4);
            v->Font = reportkit::PixelFont(10);
            // A long grade designation goes on the two lines of its cell.
            v->WordWrap = c == scGrade;
            // The grade designation reads from the left, the short values are centred.
            v->Alignment =
                (c == scGrade ? Qt::AlignLeft | Qt::AlignAbsolute : Qt::AlignHCenter) | Qt::AlignVCenter;
            Situations[size_t(r)][size_t(c)] = v;
        }
        left += def.Width;
    }

    Sections = mTable.Sections;
    Brut = mTable.Brut;
    Net = mTable.Net;

    mSignature = AddSignatureBlock(band, kSignatureLeft);
    FaitA = mSignature.Fait.FaitA;
    FaitLe = mSignature.Fait.FaitLe;
    Comptable = mSignature.Comptable;
}

void TAmendmentLayout::ClearIdentity()
{
    for (TQRLabel* l : {Matricule, Nom, Adresse, Rib, CodeCP})
        l->Caption.clear();
    for (auto& row : Situations)
        for (TQRLabel* l : row) {
            l->Caption.clear();
            l->Font.setBold(false);
        }
}

void TAmendmentLayout::Arrange()
{
    mTable.NameOnContinuation(Matricule->Caption, Nom->Caption);
    ArrangeBelowTable(mBand, mDesignHeight, mTable, mSignature, 30);
}
