/*
 * Builds, in the constructor, the page layouts of the reference reports held by TFPrn2: a staff
 * list bound to a data set, an income-tax table, an index grid, a grade grid, an IFC page of rich
 * text and an ICR scale. Each table is a grey or plain frame with column rules, and its cells are
 * labels or memos placed between column edges. Fixed-width tables are centred by shifting those
 * edges. The IRG, index-grid, grade-grid and ICR reports have no data set; their NeedData handlers
 * are wired here and fill the cell pointers kept on the form, one row or block per call.
 */
#include "reports/UFPrn2.h"

#include "platform/db/Database.h"
#include "reports/ScaleReportsKit.h"

#include <QFontMetricsF>

using namespace reportkit;

namespace
{

// Edges shifted right by `left` (tables narrower than the page are centred).
std::vector<int> EdgesFrom(int left, const std::vector<int>& widths)
{
    // Only the offset is added here. The staff list's four columns add up to 718, and each shifted
    // table leaves the same margin on both sides of that width: 159 + 200 + 200 + 159 = 718.
    std::vector<int> edges = ColumnEdges(widths);
    for (int& e : edges)
        e += left;
    return edges;
}

// A framed table body from `top`: one memo per column, `lines` lines high.
std::vector<TQRMemo*> AddTableBody(TQRBand& band, const std::vector<int>& edges, int top, int lines,
                                   const QFont& font, const std::vector<Qt::Alignment>& alignments)
{
    // Adds 4 units of padding above and below the text, which matches the memos placed at top + 4
    // with height - 8. For example, 12 lines at a spacing of 14.5 give ceil(174) + 8 = 182.
    const int height = qCeil(lines * QFontMetricsF(font).lineSpacing()) + 8;
    band.AddShape(edges.front(), top, edges.back() - edges.front(), height);
    AddColumnRules(band, edges, top, height);
    std::vector<TQRMemo*> memos;
    // n edges make n - 1 columns. Each memo is inset 6 units from both rules, hence the width
    // minus 12. `alignments` needs one entry per column.
    for (size_t c = 0; c + 1 < edges.size(); ++c) {
        TQRMemo* m = band.AddMemo(edges[c] + 6, top + 4, edges[c + 1] - edges[c] - 12, height - 8);
        m->Font = font;
        // AlignTop keeps the lines of neighbouring columns level, so line k of every memo belongs
        // to the same echelon. AlignAbsolute stops Qt from swapping left and right in a
        // right-to-left layout.
        m->Alignment = alignments[c] | Qt::AlignAbsolute | Qt::AlignTop;
        memos.push_back(m);
    }
    return memos;
}

// A one-line table row: a frame, the rules and one label per column.
std::vector<TQRLabel*> AddTableRow(TQRBand& band, const std::vector<int>& edges, int height,
                                   const QFont& font, const std::vector<Qt::Alignment>& alignments)
{
    // The frame is one unit taller than the row, the same as the staff list's detail frame.
    TQRShape* frame = band.AddShape(edges.front(), 0, edges.back() - edges.front(), height + 1);
    frame->PenColor = QColor(0x80, 0x80, 0x80);
    AddColumnRules(band, edges, 0, height);
    std::vector<TQRLabel*> cells;
    // The cells start empty; the report's NeedData handler writes each row's text into them before
    // the band prints.
    for (size_t c = 0; c + 1 < edges.size(); ++c)
        cells.push_back(AddCaption(band, edges[c] + 6, 0, QString(), font, edges[c + 1] - edges[c] - 12,
                                   height, alignments[c]));
    return cells;
}

// Returns an empty list when first > last. EchelonCaptions(1, 12) gives "1er", "2ème", …, "12ème".
QStringList EchelonCaptions(int first, int last)
{
    QStringList lines;
    for (int e = first; e <= last; ++e)
        lines << EchelonCaption(e);
    return lines;
}

constexpr Qt::Alignment kCentre = Qt::AlignHCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight;

} // namespace

// Values from 100 up use integer division: 300 and 350 both give "Hors Catégorie Subdivision 3".
// Anything below 100, including 0 or a negative value, is shown as a plain category number.
QString CategorieCaption(int categorie)
{
    if (categorie < 100)
        return QStringLiteral("CATEGORIE : ") + QString::number(categorie);
    return QStringLiteral("Hors Catégorie Subdivision ") + QString::number(categorie / 100);
}

// Only 1 takes "er"; every other value, 0 included, takes "ème". This is why the grade grid writes
// its first echelon as a literal "0".
QString EchelonCaption(int echelon)
{
    return QString::number(echelon) + (echelon == 1 ? QStringLiteral("er") : QStringLiteral("ème"));
}

TFPrn2::TFPrn2()
{
    const QFont body = PixelFont(11);
    const QFont bold = PixelFont(11, true);

    // ---- staff list
    {
        TQuickRep& r = QRep_Liste_poste_01;
        r.ReportTitle = QStringLiteral("Liste des Postes");
        TQRBand* header = r.AddBand(TQRBandType::rbPageHeader, 150);
        AddCentred(*header, 0, QStringLiteral("REPUBLIQUE ALGERIENNE DEMOCRATIQUE ET POPULAIRE"),
                   PixelFont(13, true), 18);
        // Three empty full-width header lines at 26, 43 and 60, filled in before the list is
        // shown.
        for (int k = 0; k < 3; ++k)
            ListeEntete[size_t(k)] =
                AddCaption(*header, 0, 26 + k * 17, QString(), PixelFont(12, true), r.BandWidth(), 17);
        AddCentred(*header, 86, QStringLiteral("Liste des Postes"), PixelFont(22, true), 28);
        ListeSousTitre = AddCentred(*header, 118, QString(), PixelFont(14, true), 20);

        const std::vector<int> edges = ColumnEdges({60, 100, 320, 238});
        TQRBand* columns = r.AddBand(TQRBandType::rbColumnHeader, 26);
        const std::vector<TQRMemo*> headings =
            AddHeadingRow(*columns, edges,
                          {QStringLiteral("N°ORD"), QStringLiteral("MATRICULE"),
                           QStringLiteral("NOMS & PRENOMS"), QString()},
                          0, 26, bold);
        // The last heading is the chosen column's heading; it stays empty until that column is
        // picked.
        ListeTitreColonne = headings.back();

        constexpr int kRow = 24; // room for a signature
        TQRBand* detail = r.AddBand(TQRBandType::rbDetail, kRow);
        TQRShape* frame = detail->AddShape(0, 0, edges.back(), kRow + 1);
        frame->PenColor = QColor(0x80, 0x80, 0x80);
        AddColumnRules(*detail, edges, 0, kRow);
        // qrsDetailNo numbers the printed rows, giving the running number of the first column.
        TQRSysData* number = detail->AddSysData(edges[0] + 4, 0, TQRSysDataType::qrsDetailNo, QString(),
                                                edges[1] - edges[0] - 8, kRow);
        number->Font = body;
        number->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        // Binds a text to a field of the data set, inset 6 units from the column rules. Column 3
        // gets an empty field name, so it prints blank until ListeChamp is given one.
        auto field = [&](size_t column, const QString& name) {
            TQRDBText* t =
                detail->AddDBText(edges[column] + 6, 0, name, edges[column + 1] - edges[column] - 12, kRow);
            t->Font = body;
            t->Alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
            return t;
        };
        field(1, QStringLiteral("matricule"));
        field(2, QStringLiteral("nom_fr"));
        ListeChamp = field(3, QString());
    }

    // ---- income-tax table
    {
        TQuickRep& r = QRep_Bareme_IRG;
        r.ReportTitle = QStringLiteral("BAREME IRG");
        TQRBand* header = r.AddBand(TQRBandType::rbPageHeader, 64);
        IRGTitre = AddCentred(*header, 0, QString(), PixelFont(20, true), 28);
        TQRSysData* page =
            header->AddSysData(558, 38, TQRSysDataType::qrsPageNumber, QStringLiteral("Page : "), 160, 18);
        page->Font = body;
        page->Alignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

        const std::vector<int> edges = EdgesFrom(159, {200, 200});
        TQRBand* columns = r.AddBand(TQRBandType::rbColumnHeader, 24);
        AddHeadingRow(*columns, edges, {QStringLiteral("Mensuel Soumis"), QStringLiteral("IRG")}, 0, 24,
                      bold);
        TQRBand* detail = r.AddBand(TQRBandType::rbDetail, 16);
        const std::vector<TQRLabel*> cells = AddTableRow(*detail, edges, 16, body, {kRight, kRight});
        IRGSoumis = cells[0];
        IRGMontant = cells[1];
        // With no data set, the report keeps printing detail bands while this handler sets `more`
        // to true.
        r.NeedData = [this](TQuickRep& report, bool& more) { QRep_Bareme_IRGNeedData(report, more); };
    }

    // ---- index grid
    {
        TQuickRep& r = QRep_bareme_RP2008;
        r.ReportTitle = QStringLiteral("GRILLE INDICIAIRE");
        TQRBand* header = r.AddBand(TQRBandType::rbPageHeader, 48);
        GrilleTitre = AddCentred(*header, 0, QString(), PixelFont(20, true), 28);

        // The detail height starts at 0 and is set once the table body has been placed.
        TQRBand* detail = r.AddBand(TQRBandType::rbDetail, 0);
        GrilleCategorie = AddCaption(*detail, 60, 4, QString(), PixelFont(14, true, true), 0, 20);
        AddCaption(*detail, 60, 30, QStringLiteral("INDICES MED. :"), body, 0, 18);
        GrilleIndice = AddCaption(*detail, 170, 30, QString(), bold, 100, 18);
        AddCaption(*detail, 330, 30, QStringLiteral("REM. PRINC. :"), body, 0, 18);
        GrilleBase = AddCaption(*detail, 430, 30, QString(), bold, 120, 18);

        // 60 + 120 + 120 + 160 + 198 + 60 = 718, so the block sits centred.
        const std::vector<int> edges = EdgesFrom(60, {120, 120, 160, 198});
        AddHeadingRow(*detail, edges,
                      {QStringLiteral("ECHELONS"), QStringLiteral("P.I"), QStringLiteral("I.E.P"),
                       QStringLiteral("REM. PRINC. + I.E.P")},
                      56, 24, bold);
        // The body starts at 80, just below the 24-unit heading row at 56. It has 12 lines, one
        // per echelon.
        const std::vector<TQRMemo*> memos =
            AddTableBody(*detail, edges, 80, 12, body, {kCentre, kRight, kRight, kRight});
        // The echelon column is fixed; only the three value memos are refilled for each category.
        memos[0]->Lines = EchelonCaptions(1, 12);
        GrillePoints = memos[1];
        GrilleIEP = memos[2];
        GrilleRemuneration = memos[3];
        // The band ends 28 units below the table, which spaces one category block from the next.
        detail->Height = memos[0]->Top + memos[0]->Height + 28;
        r.NeedData = [this](TQuickRep& report, bool& more) { QRep_bareme_RP2008NeedData(report, more); };
    }

    // ---- grade grid
    {
        TQuickRep& r = QRep_Grille_grades;
        r.ReportTitle = QStringLiteral("GRILLE DES GRADES");
        TQRBand* header = r.AddBand(TQRBandType::rbPageHeader, 48);
        AddCentred(*header, 0, QStringLiteral("GRILLE DES GRADES (01/01/2008)"), PixelFont(20, true), 28);

        TQRBand* detail = r.AddBand(TQRBandType::rbDetail, 0);
        GradeLibelle = AddCaption(*detail, 60, 4, QString(), PixelFont(13, true), 598, 20);
        AddCaption(*detail, 60, 28, QStringLiteral("Catégorie :"), body, 0, 18);
        GradeCategorie = AddCaption(*detail, 140, 28, QString(), bold, 100, 18);
        // 160 + 170 + 228 + 160 = 718, centred like the other tables.
        const std::vector<int> edges = EdgesFrom(160, {170, 228});
        AddHeadingRow(*detail, edges, {QStringLiteral("ECHELONS"), QStringLiteral("NET A PAYER")}, 52, 24,
                      bold);
        // 13 lines cover echelons 0 to 12.
        const std::vector<TQRMemo*> memos = AddTableBody(*detail, edges, 76, 13, body, {kCentre, kRight});
        memos[0]->Lines = QStringList{QStringLiteral("0")} + EchelonCaptions(1, 12);
        GradeNets = memos[1];
        detail->Height = memos[0]->Top + memos[0]->Height + 28;
        r.NeedData = [this](TQuickRep& report, bool& more) { QRep_Grille_gradesNeedData(report, more); };
    }

    // ---- IFC scale
    {
        TQuickRep& r = QRep_IFC;
        r.ReportTitle = QStringLiteral("BAREME IFC");
        // One detail band fills the printable height minus 4, so the rich text occupies a single
        // page.
        TQRBand* page =
            r.AddBand(TQRBandType::rbDetail, r.Page.Height - r.Page.TopMargin - r.Page.BottomMargin - 4);
        IFCTexte = page->AddRichText(0, 0, r.BandWidth(), page->Height);
    }

    // ---- ICR scale
    {
        TQuickRep& r = QRep_bareme_ICR;
        r.ReportTitle = QStringLiteral("BAREME ICR");
        TQRBand* header = r.AddBand(TQRBandType::rbPageHeader, 56);
        AddCentred(*header, 0, QStringLiteral("INDEMNITE COMPLEMENTAIRE DE REVENU (ICR)"),
                   PixelFont(18, true), 26);
        // Same 400-unit width and 159 margin as the IRG table.
        const std::vector<int> edges = EdgesFrom(159, {120, 120, 160});
        TQRBand* columns = r.AddBand(TQRBandType::rbColumnHeader, 24);
        AddHeadingRow(
            *columns, edges,
            {QStringLiteral("Catégorie"), QStringLiteral("Section"), QStringLiteral("Montant en DA")}, 0, 24,
            bold);
        TQRBand* detail = r.AddBand(TQRBandType::rbDetail, 18);
        const std::vector<TQRLabel*> cells =
            AddTableRow(*detail, edges, 18, body, {kCentre, kCentre, kRight});
        ICRCategorie = cells[0];
        ICRSection = cells[1];
        ICRMontant = cells[2];
        r.NeedData = [this](TQuickRep& report, bool& more) { QRep_bareme_ICRNeedData(report, more); };
    }
}

TFPrn2::~TFPrn2()
{
    // Members are destroyed in reverse order, so QPrintDataSet would be freed before this report.
    // Unbinding here, before any member is destroyed, means the report never points at a freed
    // data set.
    QRep_Liste_poste_01.SetDataSet(nullptr);
}
