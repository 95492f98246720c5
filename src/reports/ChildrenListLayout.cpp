/*
 * Builds the list's three bands on the report from fixed geometry. The page header holds the
 * institution lines, the title and an empty subtitle label. The column-header band holds the four
 * headings between two rules. The detail band's four fields show the running row number and the
 * query's matricule, nom_fr and nbr columns. The subtitle and age labels are left empty and kept
 * as members for a caller to fill.
 */
#include "reports/ChildrenListLayout.h"

#include "reports/PaySlipLayout.h"
#include "reports/ScaleReportsKit.h"

namespace
{

// Columns of the list, in pixels at 96 dpi on a band of 718 pixels.
constexpr int kBandWidth = 718;
struct TColumn {
    int Left;
    int Width;
    const char* Heading;
};
// Each column starts where the previous one ends (70, 180, 558) and the last ends at 558 + 160 =
// 718, the band width, so the columns tile the band exactly.
constexpr TColumn kColumns[4] = {
    {0, 70, "N°ORD"}, {70, 110, "MATRICULE"}, {180, 378, "NOMS & PRENOMS"}, {558, 160, "NOMBRE D'ENFANTS"}};
constexpr int kHeadingHeight = 40;
constexpr int kRowHeight = 20;

} // namespace

TChildrenListLayout::TChildrenListLayout(TQuickRep& report)
{
    TQRBand* header = report.AddBand(TQRBandType::rbPageHeader, 128);
    Entete = AddHeaderLines(*header);
    TQRLabel* titre =
        header->AddLabel(0, 66, QStringLiteral("Contrôle des données (Résultat)"), kBandWidth, 28);
    titre->Font = reportkit::PixelFont(20, true);
    titre->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    SousTitre = header->AddLabel(0, 98, QString(), kBandWidth, 20);
    SousTitre->Font = reportkit::PixelFont(14, true);
    SousTitre->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    // Column headings, framed above and below.
    TQRBand* columns = report.AddBand(TQRBandType::rbColumnHeader, kHeadingHeight + 6);
    columns->AddShape(0, 0, kBandWidth, 2, TQRShapeType::qrsHorLine);
    columns->AddShape(0, kHeadingHeight, kBandWidth, 2, TQRShapeType::qrsHorLine);
    for (const TColumn& c : kColumns) {
        // The last heading is on two lines: the number of children, then the age limit.
        const bool last = &c == &kColumns[3];
        TQRLabel* h = columns->AddLabel(c.Left, 2, QString::fromUtf8(c.Heading), c.Width,
                                        last ? kHeadingHeight / 2 : kHeadingHeight - 2);
        h->Font = reportkit::PixelFont(12, true);
        h->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    }
    // Placed at y 20 with height 19, so it ends at 39, under the last heading and just above the
    // lower rule at 40.
    Age = columns->AddLabel(kColumns[3].Left, kHeadingHeight / 2, QString(), kColumns[3].Width,
                            kHeadingHeight / 2 - 1);
    Age->Font = reportkit::PixelFont(11, true);
    Age->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    Detail = report.AddBand(TQRBandType::rbDetail, kRowHeight);
    auto place = [](TQRCustomText* t, const TColumn& c, Qt::Alignment horizontal) {
        // Each field is inset 6 pixels on both sides of its column: the name field spans 186 to
        // 552 inside 180 to 558.
        t->Left = c.Left + 6;
        t->Width = c.Width - 12;
        t->Height = kRowHeight;
        t->Font = reportkit::PixelFont(12);
        t->Alignment = horizontal | Qt::AlignAbsolute | Qt::AlignVCenter;
    };
    // The row number comes from the report, not the query, so it counts the printed detail rows.
    place(Detail->AddSysData(0, 0, TQRSysDataType::qrsDetailNo), kColumns[0], Qt::AlignHCenter);
    place(Detail->AddDBText(0, 0, QStringLiteral("matricule")), kColumns[1], Qt::AlignHCenter);
    place(Detail->AddDBText(0, 0, QStringLiteral("nom_fr")), kColumns[2], Qt::AlignLeft);
    place(Detail->AddDBText(0, 0, QStringLiteral("nbr")), kColumns[3], Qt::AlignHCenter);
}
