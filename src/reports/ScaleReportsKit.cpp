/*
 * Builds the pieces that report layouts place on a TQRBand: pixel-sized fonts, aligned captions,
 * column edges and framed heading rows, plus the header lines and employee-table checks.
 * ColumnEdges turns widths into edges, and AddHeadingRow uses them for the shaded frame, the inner
 * rules from AddColumnRules and one centred memo per column. The employee helpers read the global
 * data module fdb and return false or empty rather than touching a missing or closed table.
 */
#include "reports/ScaleReportsKit.h"

#include "common/ui/BVLibUi.h"
#include "core/UDB.h"

#include <QFontMetricsF>

namespace reportkit
{

QFont PixelFont(int pixels, bool bold, bool underline)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

TQRLabel* AddCaption(TQRBand& band, int left, int top, const QString& caption, const QFont& font, int width,
                     int height, Qt::Alignment horizontal)
{
    TQRLabel* l = band.AddLabel(left, top, caption, width, height);
    l->Font = font;
    l->Alignment = horizontal | Qt::AlignAbsolute | Qt::AlignVCenter;
    return l;
}

TQRLabel* AddCentred(TQRBand& band, int top, const QString& caption, const QFont& font, int height)
{
    // Without a parent report the caption spans a fixed width of 718.
    const int width = band.ParentReport() ? band.ParentReport()->BandWidth() : 718;
    return AddCaption(band, 0, top, caption, font, width, height, Qt::AlignHCenter);
}

std::vector<int> ColumnEdges(const std::vector<int>& widths)
{
    // Each edge is the previous one plus a width, giving one more edge than widths: widths {50,
    // 30} give {0, 50, 80}.
    std::vector<int> edges{0};
    for (int w : widths)
        edges.push_back(edges.back() + w);
    return edges;
}

std::vector<TQRMemo*> AddHeadingRow(TQRBand& band, const std::vector<int>& edges, const QStringList& headings,
                                    int top, int height, const QFont& font)
{
    // With edges {0, 50, 80} the frame is 80 wide, and the loop below makes two memos inset 2 on
    // each side, 46 and 26 wide.
    TQRShape* frame = band.AddShape(edges.front(), top, edges.back() - edges.front(), height);
    frame->BrushColor = QColor(0xe4, 0xe4, 0xe4);
    AddColumnRules(band, edges, top, height);
    std::vector<TQRMemo*> memos;
    for (size_t c = 0; c + 1 < edges.size(); ++c) {
        TQRMemo* m = band.AddMemo(edges[c] + 2, top, edges[c + 1] - edges[c] - 4, height);
        m->Font = font;
        m->Alignment = Qt::AlignHCenter | Qt::AlignTop;
        // value() past the list's end gives an empty string, so a column without a heading gets an
        // empty memo.
        m->SetText(headings.value(qsizetype(c)));
        // Centred vertically: the lines start half the free height down.
        const int free = height - int(m->Lines.size()) * int(QFontMetricsF(font).lineSpacing());
        // qMax keeps the text at the frame's top when its lines need more than the row: height 40
        // with two 15-pixel lines leaves 10 free, so the text starts 5 down.
        m->Top = top + qMax(0, free / 2);
        memos.push_back(m);
    }
    return memos;
}

std::vector<TQRShape*> AddColumnRules(TQRBand& band, const std::vector<int>& edges, int top, int height)
{
    std::vector<TQRShape*> rules;
    // Only inner edges get a rule: edges {0, 50, 80} give one rule, 2 wide, starting at x 49.
    for (size_t c = 1; c + 1 < edges.size(); ++c)
        rules.push_back(band.AddShape(edges[c] - 1, top, 2, height, TQRShapeType::qrsVertLine));
    return rules;
}

QStringList WrapToWidth(const QString& text, const QFont& font, int width)
{
    return WrapTextToWidth(text, font, width);
}

void SetHeaderLines(TQRLabel* line1, TQRLabel* line2, TQRLabel* line3, const QString& language)
{
    const QStringList lines = ReportHeaderLines(language);
    TQRLabel* labels[3] = {line1, line2, line3};
    for (int k = 0; k < 3; ++k)
        if (labels[k])
            labels[k]->Caption = lines.value(k);
}

bool LocateEmployee(int matricule)
{
    if (!fdb)
        return false;
    KeyedTable& t = fdb->db_bv_personne;
    return t.IsOpen() && t.FindKey({matricule});
}

bool EmployeeTableEmpty()
{
    return !fdb || !fdb->db_bv_personne.IsOpen() || fdb->db_bv_personne.IsEmpty();
}

} // namespace reportkit
