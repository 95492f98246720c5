#include "platform/report/QuickRep.h"

#include <QFile>
#include <QFontMetricsF>
#include <QTextDocument>

#include <exception>

namespace {

// Fonts are given in points at 96 dpi; the pages are drawn in pixels at 96 dpi, so every
// font is turned into its pixel size once, whatever device the pages are later played on.
QFont PixelFont(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font;
    QFont px(font);
    px.setPixelSize(qMax(1, qRound(font.pointSizeF() * 96.0 / 72.0)));
    return px;
}

Qt::LayoutDirection DirectionOf(TQRBiDiMode mode, const QString& text)
{
    switch (mode) {
    case TQRBiDiMode::LeftToRight:
        return Qt::LeftToRight;
    case TQRBiDiMode::RightToLeft:
        return Qt::RightToLeft;
    case TQRBiDiMode::Auto:
        break;
    }
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// One text to draw at a place of the page, kept whole so that it can also be drawn after
// the page is laid out (the page count is known only at the end).
struct TextJob {
    QRectF Box;
    int Flags = 0;
    QFont Font;
    QColor Color;
    Qt::LayoutDirection Direction = Qt::LeftToRight;
    QString Text;

    void Draw(TQRPageDrawing& page) const
    {
        TQRDrawStep step;
        step.Type = TQRDrawStep::Kind::Text;
        step.Box = Box;
        step.Flags = Flags;
        step.Font = Font;
        step.Pen = Color;
        step.Direction = Direction;
        step.Text = Text;
        page.Steps.push_back(std::move(step));
    }
};

// An element without width is as wide as its text from its left edge, one without height
// one line high (or as many as its text has): the text is drawn unclipped from the
// top-left corner, so it need not be measured.
constexpr qreal kUnbounded = 100000.0;

}  // namespace

// What an element needs while it prints.
struct TQRPrintContext {
    TQRPageDrawing& Page;
    const TQuickRep& Report;
    QPointF Origin;  // where the band's top-left corner lies on the page
    int PageIndex = 0;
    QDateTime When;
    std::vector<std::pair<int, TextJob>>* PageCounts = nullptr;  // drawn when the count is known
    // The part of the band that goes on this page (band pixels): a band cut over several
    // pages draws on each only the texts that start in its part, and its shapes cut to it.
    qreal From = -kUnbounded;
    qreal To = kUnbounded;
    // The part joins the part of the same band drawn just above it (the headings repeated
    // over a continuation) or just below it: a rectangle stays open there.
    bool JoinAbove = false;
    bool JoinBelow = false;

    bool Shows(qreal top) const { return top >= From && top < To; }
};

// ---------------------------------------------------------------------------------------
// Data sources

QVariant TQRRowsDataSource::FieldValue(const QString& name) const
{
    if (mPos >= mRows.size())
        return {};
    for (int c = 0; c < mColumns.size(); ++c)
        if (mColumns[c].compare(name, Qt::CaseInsensitive) == 0)
            return mRows[mPos].value(c);
    return {};
}

// ---------------------------------------------------------------------------------------
// Elements

TQRCustomText::TQRCustomText() : Font(QStringLiteral("DejaVu Sans"), 10) {}

// A text made only of digits, blanks and the signs of amounts, dates and codes: an amount,
// an account, a date, a matricule (or a rule of dashes). It is never cut.
static bool IsFigure(const QString& text)
{
    static const QString kSigns = QStringLiteral(".,/-+:?*%()'");
    for (const QChar c : text)
        if (!c.isDigit() && !c.isSpace() && !kSigns.contains(c))
            return false;
    return !text.trimmed().isEmpty();
}

// A line wider than `width` takes a smaller font: a text down to `minPixelSize` (or its
// own size when smaller), then it loses its end to an ellipsis; a figure as small as it
// must to print whole.
static void FitToWidth(QString& text, QFont& font, qreal width, int minPixelSize)
{
    const bool figure = IsFigure(text);
    const int floor = figure ? 1 : qMin(minPixelSize, font.pixelSize());
    for (;;) {
        const QFontMetricsF fm(font);
        if (fm.horizontalAdvance(text) <= width)
            return;
        if (font.pixelSize() <= floor) {
            if (!figure)
                text = fm.elidedText(text, Qt::ElideRight, width);
            return;
        }
        font.setPixelSize(font.pixelSize() - 1);
    }
}

// Fits a job's line to `width`; a line drawn from the top of its box keeps its baseline
// when its font gets smaller, level with the texts beside it.
static void FitJob(TextJob& job, qreal width, int minPixelSize)
{
    const qreal ascent = QFontMetricsF(job.Font).ascent();
    FitToWidth(job.Text, job.Font, width, minPixelSize);
    if (!(job.Flags & (Qt::AlignVCenter | Qt::AlignBottom)))
        job.Box.translate(0, ascent - QFontMetricsF(job.Font).ascent());
}

static TextJob MakeTextJob(const TQRCustomText& e, const TQRPrintContext& ctx, const QString& text)
{
    TextJob job;
    Qt::Alignment horizontal = e.Alignment & Qt::AlignHorizontal_Mask;
    Qt::Alignment vertical = e.Alignment & Qt::AlignVertical_Mask;
    qreal width = e.Width;
    qreal height = e.Height;
    if (width <= 0) {
        width = kUnbounded;
        horizontal = Qt::AlignLeft;
    }
    if (height <= 0) {
        height = kUnbounded;
        vertical = Qt::AlignTop;
    }
    job.Box = QRectF(ctx.Origin.x() + e.Left, ctx.Origin.y() + e.Top, width, height);
    // Left and right are absolute: a right-aligned Arabic caption stays at its right edge.
    job.Flags = int(horizontal | vertical) | Qt::AlignAbsolute | Qt::TextDontClip;
    job.Font = PixelFont(e.Font);
    job.Color = e.Color;
    job.Direction = DirectionOf(e.BiDiMode, text);
    job.Text = text;
    return job;
}

QStringList WrapTextToWidth(const QString& text, const QFont& font, qreal width)
{
    const QFontMetricsF fm(font);
    QStringList out;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& paragraph : t.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                out.append(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        out.append(line);
    }
    return out;
}

// The lines of a text of several lines (at its line breaks, and at blanks when it wraps),
// in one font small enough for the lines to fit the element's width and height, down to
// the floor; lines that still do not fit the height are dropped, the last one kept ending
// in an ellipsis.
static QStringList FitLines(const TQRCustomText& e, const QString& text, QFont& font)
{
    auto linesAt = [&e, &text](const QFont& f) {
        return e.WordWrap ? WrapTextToWidth(text, f, e.Width) : text.split(QLatin1Char('\n'));
    };
    auto fits = [&e](const QStringList& lines, const QFont& f) {
        const QFontMetricsF fm(f);
        if (e.Height > 0 && lines.size() * fm.lineSpacing() > e.Height + 0.5)
            return false;
        for (const QString& line : lines)
            if (fm.horizontalAdvance(line) > e.Width)
                return false;
        return true;
    };
    const int floor = qMin(e.FitMinPixelSize, font.pixelSize());
    QStringList lines = linesAt(font);
    while (!fits(lines, font) && font.pixelSize() > floor) {
        font.setPixelSize(font.pixelSize() - 1);
        lines = linesAt(font);
    }
    const qreal step = QFontMetricsF(font).lineSpacing();
    const qsizetype room = e.Height > 0 ? qMax<qsizetype>(1, qsizetype((e.Height + 0.5) / step)) : lines.size();
    if (lines.size() > room) {
        QString last = lines.mid(room - 1).join(QLatin1Char(' '));
        // Cut before the end, so that the ellipsis shows that the text goes on.
        const QFontMetricsF fm(font);
        const QString cut = fm.elidedText(last, Qt::ElideRight, e.Width);
        lines = lines.mid(0, room - 1);
        lines.append(cut != last ? cut : fm.elidedText(last + QChar(0x2026), Qt::ElideRight, e.Width));
    }
    return lines;
}

void TQRCustomText::PrintText(TQRPrintContext& ctx, const QString& text) const
{
    if (text.isEmpty() || !ctx.Shows(Top))
        return;
    TextJob job = MakeTextJob(*this, ctx, text);
    const bool fitted = FitMinPixelSize > 0 && Width > 0;
    if (!fitted || (!WordWrap && !text.contains(QLatin1Char('\n')))) {
        if (fitted)
            FitJob(job, Width, FitMinPixelSize);
        job.Draw(ctx.Page);
        return;
    }
    // One line after the other, the block aligned in the element as one text would be.
    const QStringList lines = FitLines(*this, text, job.Font);
    const qreal step = QFontMetricsF(job.Font).lineSpacing();
    const qreal block = lines.size() * step;
    qreal top = job.Box.top();
    if (Height > 0 && (Alignment & Qt::AlignVCenter))
        top += (Height - block) / 2;
    else if (Height > 0 && (Alignment & Qt::AlignBottom))
        top += Height - block;
    job.Flags = (job.Flags & ~int(Qt::AlignVertical_Mask)) | Qt::AlignTop;
    for (const QString& line : lines) {
        job.Box = QRectF(job.Box.left(), top, Width, step);
        job.Text = line;
        job.Direction = DirectionOf(BiDiMode, line);
        TextJob lineJob = job;
        FitJob(lineJob, Width, FitMinPixelSize);
        lineJob.Draw(ctx.Page);
        top += step;
    }
}

qreal TQRCustomText::BoxHeight(int lines) const
{
    return Height > 0 ? Height : lines * QFontMetricsF(PixelFont(Font)).lineSpacing();
}

void TQRCustomText::AddTextRows(std::vector<std::pair<qreal, qreal>>& rows) const
{
    rows.emplace_back(Top, Top + BoxHeight(LineCount()));
}

qreal TQRCustomText::Bottom() const { return Top + BoxHeight(LineCount()); }

void TQRLabel::Print(TQRPrintContext& ctx) const { PrintText(ctx, Caption); }

void TQRMemo::SetText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Lines = t.split(QLatin1Char('\n'));
}

void TQRMemo::Print(TQRPrintContext& ctx) const
{
    if (Lines.isEmpty())
        return;
    TextJob job = MakeTextJob(*this, ctx, QString());
    const qreal step = QFontMetricsF(job.Font).lineSpacing();
    job.Flags = (job.Flags & ~int(Qt::AlignVertical_Mask)) | Qt::AlignTop;
    job.Box.setHeight(step);
    qreal top = Top;
    for (const QString& line : Lines) {
        const bool shown = ctx.Shows(top);
        top += step;
        if (shown && !line.isEmpty()) {
            TextJob lineJob = job;
            lineJob.Text = line;
            lineJob.Direction = DirectionOf(BiDiMode, line);
            if (FitMinPixelSize > 0 && Width > 0)
                FitJob(lineJob, Width, FitMinPixelSize);
            lineJob.Draw(ctx.Page);
        }
        job.Box.translate(0, step);
    }
}

void TQRMemo::AddTextRows(std::vector<std::pair<qreal, qreal>>& rows) const
{
    const qreal step = QFontMetricsF(PixelFont(Font)).lineSpacing();
    for (qsizetype k = 0; k < Lines.size(); ++k)
        rows.emplace_back(Top + k * step, Top + (k + 1) * step);
}

qreal TQRMemo::Bottom() const
{
    return Top + qMax<qreal>(Height, Lines.size() * QFontMetricsF(PixelFont(Font)).lineSpacing());
}

QString TQRDBText::DisplayText(const QVariant& value) const
{
    if (Format)
        return Format(value);
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return {};
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

void TQRDBText::Print(TQRPrintContext& ctx) const { PrintText(ctx, DisplayText(ctx.Report.FieldValue(DataField))); }

void TQRSysData::Print(TQRPrintContext& ctx) const
{
    QString value;
    switch (Data) {
    case TQRSysDataType::qrsDetailNo:
        value = QString::number(ctx.Report.DetailNumber());
        break;
    case TQRSysDataType::qrsPageNumber:
        value = QString::number(ctx.Report.PageNumber());
        break;
    case TQRSysDataType::qrsPageCount:
        if (ctx.Shows(Top))
            ctx.PageCounts->emplace_back(ctx.PageIndex, MakeTextJob(*this, ctx, Text));
        return;
    case TQRSysDataType::qrsDate:
        value = ctx.When.date().toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case TQRSysDataType::qrsTime:
        value = ctx.When.time().toString(QStringLiteral("HH:mm:ss"));
        break;
    case TQRSysDataType::qrsReportTitle:
        value = ctx.Report.ReportTitle;
        break;
    }
    PrintText(ctx, Text + value);
}

void TQRShape::Print(TQRPrintContext& ctx) const
{
    // On a band cut over pages, a rectangle closes at each cut and a line stops at it.
    // A rectangle closed at the foot of a page closes a little below the last line there.
    constexpr qreal kFootRoom = 3;
    const qreal top = qMax<qreal>(Top, ctx.From);
    const qreal bottom = qMin<qreal>(Top + Height, ctx.To < kUnbounded && !ctx.JoinBelow ? ctx.To + kFootRoom : ctx.To);
    if (bottom <= top && !(Height == 0 && ctx.Shows(Top)))
        return;
    if (Shape == TQRShapeType::qrsHorLine && !ctx.Shows(Top + Height / 2.0))
        return;
    const QRectF r(ctx.Origin.x() + Left, ctx.Origin.y() + top, Width, Height == 0 ? 0 : bottom - top);
    auto line = [&ctx, this](QPointF from, QPointF to) {
        TQRDrawStep step;
        step.Type = TQRDrawStep::Kind::Line;
        step.Box = QRectF(from, to);
        step.Pen = PenColor;
        step.PenWidth = PenWidth;
        ctx.Page.Steps.push_back(std::move(step));
    };
    auto rect = [&ctx](const QRectF& box, const QColor& pen, qreal penWidth, const QColor& brush) {
        TQRDrawStep step;
        step.Type = TQRDrawStep::Kind::Rect;
        step.Box = box;
        step.Pen = pen;
        step.PenWidth = penWidth;
        step.Brush = brush;
        ctx.Page.Steps.push_back(std::move(step));
    };
    switch (Shape) {
    case TQRShapeType::qrsRectangle: {
        const qreal half = PenWidth / 2.0;
        const QRectF edges = r.adjusted(half, half, -half, -half);
        const bool openTop = ctx.JoinAbove && Top < ctx.From;
        const bool openBottom = ctx.JoinBelow && Top + Height > ctx.To;
        if (!openTop && !openBottom) {
            rect(edges, PenColor, PenWidth, BrushColor);
            break;
        }
        if (BrushColor.alpha())
            rect(r, Qt::transparent, 0, BrushColor);
        line(edges.topLeft(), edges.bottomLeft());
        line(edges.topRight(), edges.bottomRight());
        if (!openTop)
            line(edges.topLeft(), edges.topRight());
        if (!openBottom)
            line(edges.bottomLeft(), edges.bottomRight());
        break;
    }
    case TQRShapeType::qrsHorLine: {
        const qreal y = ctx.Origin.y() + Top + Height / 2.0;
        line(QPointF(r.left(), y), QPointF(r.right(), y));
        break;
    }
    case TQRShapeType::qrsVertLine:
        line(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    }
}

TQRRichText::TQRRichText() : Font(QStringLiteral("DejaVu Sans"), 10) {}

bool TQRRichText::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Text = QString::fromUtf8(file.readAll());
    return true;
}

// The text laid out at the element's width.
static void LayOut(const TQRRichText& e, TQRTextDocument& doc)
{
    LayOutQRRichText(doc, PixelFont(e.Font), e.Text, e.Width > 0 ? e.Width : kUnbounded);
}

void TQRRichText::AddTextRows(std::vector<std::pair<qreal, qreal>>& rows) const
{
    if (!Text.isEmpty())
        rows.emplace_back(Top, Bottom());
}

qreal TQRRichText::Bottom() const
{
    if (Height > 0 || Text.isEmpty())
        return Top + Height;
    TQRTextDocument doc;
    LayOut(*this, doc);
    return Top + doc.size().height();
}

void TQRRichText::Print(TQRPrintContext& ctx) const
{
    if (Text.isEmpty() || !ctx.Shows(Top))
        return;
    TQRTextDocument doc;
    LayOut(*this, doc);
    TQRDrawStep step;
    step.Type = TQRDrawStep::Kind::RichText;
    step.Box = QRectF(ctx.Origin.x() + Left, ctx.Origin.y() + Top, doc.textWidth(),
                      Height > 0 ? Height : doc.size().height());
    step.Font = PixelFont(Font);
    step.Text = Text;
    ctx.Page.Steps.push_back(std::move(step));
}

// ---------------------------------------------------------------------------------------
// Bands

TQRBand::TQRBand(TQuickRep* report, TQRBandType type, int height) : Height(height), mReport(report), mType(type) {}

TQRBand::~TQRBand() = default;

void TQRBand::AddItem(std::unique_ptr<TQRPrintable> item)
{
    item->mBand = this;
    mItems.push_back(std::move(item));
}

template <class T> static T* Place(TQRBand& band, int left, int top, int width, int height)
{
    auto item = std::make_unique<T>();
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->Height = height;
    return band.Add(std::move(item));
}

TQRLabel* TQRBand::AddLabel(int left, int top, const QString& caption, int width, int height)
{
    TQRLabel* l = Place<TQRLabel>(*this, left, top, width, height);
    l->Caption = caption;
    return l;
}

TQRMemo* TQRBand::AddMemo(int left, int top, int width, int height)
{
    return Place<TQRMemo>(*this, left, top, width, height);
}

TQRDBText* TQRBand::AddDBText(int left, int top, const QString& dataField, int width, int height)
{
    TQRDBText* t = Place<TQRDBText>(*this, left, top, width, height);
    t->DataField = dataField;
    return t;
}

TQRSysData* TQRBand::AddSysData(int left, int top, TQRSysDataType data, const QString& text, int width, int height)
{
    TQRSysData* s = Place<TQRSysData>(*this, left, top, width, height);
    s->Data = data;
    s->Text = text;
    return s;
}

TQRShape* TQRBand::AddShape(int left, int top, int width, int height, TQRShapeType shape)
{
    TQRShape* s = Place<TQRShape>(*this, left, top, width, height);
    s->Shape = shape;
    return s;
}

TQRRichText* TQRBand::AddRichText(int left, int top, int width, int height)
{
    return Place<TQRRichText>(*this, left, top, width, height);
}

TQRChildBand* TQRBand::AddChildBand(int height)
{
    auto child = std::make_unique<TQRChildBand>(mReport, this, height);
    TQRChildBand* raw = child.get();
    mReport->mBands.push_back(std::move(child));
    mChildren.push_back(raw);
    return raw;
}

TQRChildBand::TQRChildBand(TQuickRep* report, TQRBand* parent, int height)
    : TQRBand(report, TQRBandType::rbChild, height), mParent(parent)
{
}

// ---------------------------------------------------------------------------------------
// Laying the bands out on pages

class TQuickRepPrinter {
public:
    explicit TQuickRepPrinter(TQuickRep& report) : mRep(report) {}
    void Run();

private:
    std::vector<TQRBand*> BandsOf(TQRBandType type) const;
    int FooterHeight() const;
    void StartPage();
    void EndPage();
    // Prints a band and its children where the layout has got to. Body bands (title,
    // detail, summary) move to a new page when they must; headers and footers never do.
    bool PrintBand(TQRBand& band, bool body);
    void PrintDetailRow(const std::vector<TQRBand*>& details);
    // Bottom of the room for body bands on the page.
    int Limit() const;
    // Draws the part [from, to) of a band at the layout's position; `repeated` when it is
    // the band's repeated part over a continuation, with its continuation-only elements.
    void Draw(TQRBand& band, qreal from = -kUnbounded, qreal to = kUnbounded, bool joinAbove = false,
              bool joinBelow = false, bool repeated = false);
    // Draws a band taller than the room left, over as many pages as it needs.
    void DrawOverPages(TQRBand& band);
    void DrawPageCounts();

    TQuickRep& mRep;
    TQRPages mPages;
    TQRPageDrawing mPage;
    int mY = 0;
    int mFooterHeight = 0;
    bool mBodyOnPage = false;
    int mDetailsPrinted = 0;
    QDateTime mWhen;
    std::vector<std::pair<int, TextJob>> mPageCounts;
};

std::vector<TQRBand*> TQuickRepPrinter::BandsOf(TQRBandType type) const
{
    std::vector<TQRBand*> out;
    for (const auto& b : mRep.mBands)
        if (b->BandType() == type && b->Enabled)
            out.push_back(b.get());
    return out;
}

static int HeightWithChildren(const TQRBand& band)
{
    int h = band.Height;
    for (const TQRChildBand* c : band.ChildBands())
        if (c->Enabled)
            h += HeightWithChildren(*c);
    return h;
}

int TQuickRepPrinter::FooterHeight() const
{
    int h = 0;
    for (TQRBand* b : BandsOf(TQRBandType::rbPageFooter))
        h += HeightWithChildren(*b);
    return h;
}

void TQuickRepPrinter::Run()
{
    mRep.mPages = TQRPages();
    mRep.mPageNumber = 0;
    mRep.mDetailNumber = 0;
    mWhen = mRep.PrintDateTime.isValid() ? mRep.PrintDateTime : QDateTime::currentDateTime();
    mPages.PageSize = QSize(mRep.Page.Width, mRep.Page.Height);
    mPages.Title = mRep.ReportTitle;
    mFooterHeight = FooterHeight();

    StartPage();
    const std::vector<TQRBand*> details = BandsOf(TQRBandType::rbDetail);
    if (TQRDataSource* ds = mRep.mDataSet) {
        for (ds->First(); !ds->Eof(); ds->Next())
            PrintDetailRow(details);
    } else if (mRep.NeedData) {
        for (;;) {
            bool more = false;
            mRep.NeedData(mRep, more);
            if (!more)
                break;
            PrintDetailRow(details);
        }
    } else {
        PrintDetailRow(details);
    }
    mRep.mDetailNumber = mDetailsPrinted;
    for (TQRBand* b : BandsOf(TQRBandType::rbSummary))
        PrintBand(*b, true);
    EndPage();
    DrawPageCounts();
    mRep.mPages = std::move(mPages);
}

void TQuickRepPrinter::PrintDetailRow(const std::vector<TQRBand*>& details)
{
    mRep.mDetailNumber = mDetailsPrinted + 1;
    bool printed = false;
    for (TQRBand* b : details)
        printed = PrintBand(*b, true) || printed;
    if (printed)
        ++mDetailsPrinted;
}

void TQuickRepPrinter::StartPage()
{
    const bool first = mRep.mPageNumber == 0;
    ++mRep.mPageNumber;
    mPage = TQRPageDrawing();
    mY = mRep.Page.TopMargin;
    mBodyOnPage = false;
    if (first)
        for (TQRBand* b : BandsOf(TQRBandType::rbTitle))
            PrintBand(*b, true);
    for (TQRBand* b : BandsOf(TQRBandType::rbPageHeader))
        PrintBand(*b, false);
    for (TQRBand* b : BandsOf(TQRBandType::rbColumnHeader))
        PrintBand(*b, false);
}

void TQuickRepPrinter::EndPage()
{
    mY = mRep.Page.Height - mRep.Page.BottomMargin - mFooterHeight;
    for (TQRBand* b : BandsOf(TQRBandType::rbPageFooter))
        PrintBand(*b, false);
    mPages.Pages.append(std::move(mPage));
    mPage = TQRPageDrawing();
    if (mRep.OnPage)
        mRep.OnPage(mRep.mPageNumber);
}

bool TQuickRepPrinter::PrintBand(TQRBand& band, bool body)
{
    if (!band.Enabled)
        return false;
    bool print = true;
    if (band.BeforePrint)
        band.BeforePrint(band, print);
    if (!print)
        return false;
    if (body && mBodyOnPage && (band.ForceNewPage || mY + band.Height > Limit())) {
        EndPage();
        StartPage();
    }
    // A band still too tall for the room starts where it is and goes on over the next pages.
    if (body && mY + band.Height > Limit()) {
        DrawOverPages(band);
    } else {
        Draw(band);
        mY += band.Height;
    }
    if (body)
        mBodyOnPage = true;
    for (TQRChildBand* child : band.ChildBands())
        PrintBand(*child, body);
    return true;
}

int TQuickRepPrinter::Limit() const { return mRep.Page.Height - mRep.Page.BottomMargin - mFooterHeight; }

void TQuickRepPrinter::Draw(TQRBand& band, qreal from, qreal to, bool joinAbove, bool joinBelow, bool repeated)
{
    const qreal top = from > -kUnbounded ? mY - from : mY;
    TQRPrintContext ctx{mPage, mRep, QPointF(mRep.Page.LeftMargin, top), mRep.mPageNumber - 1, mWhen,
                        &mPageCounts, from, to, joinAbove, joinBelow};
    for (const auto& item : band.Items())
        if (item->Enabled && (repeated || !item->ContinuationOnly))
            item->Print(ctx);
}

namespace {

// Where to cut a band between `from` and at most `limit`: the lowest place that cuts no row
// of text and no part kept together; `limit` itself when there is none (a text taller than
// a page).
qreal CutBetween(const std::vector<std::pair<qreal, qreal>>& rows, qreal from, qreal limit)
{
    auto cuts = [&rows](qreal y) {
        for (const auto& [top, bottom] : rows)
            if (top < y && y < bottom)
                return true;
        return false;
    };
    qreal best = cuts(limit) ? from : limit;
    for (const auto& [top, bottom] : rows)
        if (top > best && top <= limit && !cuts(top))
            best = top;
    return best > from ? best : limit;
}

}  // namespace

void TQuickRepPrinter::DrawOverPages(TQRBand& band)
{
    std::vector<std::pair<qreal, qreal>> rows;
    // Where the band's content ends: the foot of its last text, or the top of its lowest
    // shape. A shape begun above a cut (a table's frame) closes at the foot of the page; its
    // tail alone never makes a page.
    qreal bottom = 0;
    for (const auto& item : band.Items()) {
        if (!item->Enabled || item->ContinuationOnly)
            continue;
        const size_t before = rows.size();
        item->AddTextRows(rows);
        bottom = qMax(bottom, rows.size() > before ? item->Bottom() : qreal(item->Top));
    }
    for (const auto& [top, end] : band.KeepTogether) {
        rows.emplace_back(top, end);
        bottom = qMax<qreal>(bottom, end);
    }
    const bool repeats = band.RepeatTo > band.RepeatFrom;

    qreal from = 0;
    bool joined = false;  // the part drawn last on the page is the repeated headings
    for (;;) {
        // At least one pixel of the band per page, so that the layout always moves on.
        const qreal limit = from + qMax(1, Limit() - mY);
        const qreal to = CutBetween(rows, from, limit);
        if (bottom <= to) {
            // What is left of the band ends on this page; a frame going further closes at its foot.
            Draw(band, from, band.Height > limit ? limit : kUnbounded, joined);
            mY += qMax(0, qCeil(band.Height - from));
            return;
        }
        Draw(band, from, to, joined);
        EndPage();
        StartPage();
        joined = repeats && to >= band.RepeatTo;
        if (joined) {
            Draw(band, band.RepeatFrom, band.RepeatTo, false, true, true);
            mY += band.RepeatTo - band.RepeatFrom;
        }
        from = to;
    }
}

void TQuickRepPrinter::DrawPageCounts()
{
    if (mPageCounts.empty())
        return;
    const QString count = QString::number(mPages.PageCount());
    for (auto& [page, job] : mPageCounts) {
        job.Text += count;
        job.Direction = job.Text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        job.Draw(mPages.Pages[page]);
    }
}

// ---------------------------------------------------------------------------------------
// Report

TQuickRep::TQuickRep() = default;
TQuickRep::~TQuickRep() = default;

TQRBand* TQuickRep::AddBand(TQRBandType type, int height)
{
    mBands.push_back(std::make_unique<TQRBand>(this, type, height));
    return mBands.back().get();
}

std::vector<TQRBand*> TQuickRep::Bands() const
{
    std::vector<TQRBand*> out;
    for (const auto& b : mBands)
        out.push_back(b.get());
    return out;
}

QVariant TQuickRep::FieldValue(const QString& name) const
{
    if (!mDataSet || mDataSet->Eof())
        return {};
    return mDataSet->FieldValue(name);
}

bool TQuickRep::Prepare(QString* error)
{
    try {
        TQuickRepPrinter(*this).Run();
        return true;
    } catch (const std::exception& e) {
        mPages = TQRPages();
        if (error)
            *error = QStringLiteral("La préparation du rapport « %1 » a échoué : %2")
                         .arg(ReportTitle, QString::fromUtf8(e.what()));
        return false;
    }
}

bool WriteReportPdf(TQuickRep& report, const QString& fileName, QString* error, bool prepare)
{
    if (prepare && !report.Prepare(error))
        return false;
    return WriteQRPagesPdf(report.Pages(), fileName, error);
}
