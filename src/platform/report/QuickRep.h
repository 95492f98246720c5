#pragma once
// Banded report engine: a report is a list of bands (title, page header, column header,
// detail with its child bands, summary, page footer) holding printable elements. Preparing
// a report lays its bands out on A4 pages kept as lists of drawing steps (TQRPages, QRPages.h), which the
// preview shows, the printer prints and the PDF writer writes.
//
// Positions and sizes are pixels at 96 dots per inch, relative to the band; bands are laid
// from the page's left margin. Font point sizes are taken at 96 dpi too.
//
//     TQuickRep rep;                                  // A4 portrait, 38-pixel margins
//     rep.ReportTitle = "FICHE DE PAIE";
//     TQRBand* slip = rep.AddBand(TQRBandType::rbDetail, 1043);
//     slip->ForceNewPage = true;                      // one page per row
//     TQRLabel* name = slip->AddLabel(120, 80, {});   // filled per row below
//     TQRMemo* amounts = slip->AddMemo(560, 300, 150, 200);
//     amounts->Alignment = Qt::AlignRight;
//     slip->AddDBText(120, 60, "matricule");          // field of the current row
//     slip->BeforePrint = [&](TQRBand& band, bool& print) {
//         name->Caption = query->Str("nom_fr");
//         amounts->Clear(); amounts->Add(FormatAmount(1234.5));
//     };
//     TQRQueryDataSource rows(*query);                // QRQuery.h; or NeedData without one
//     rep.SetDataSet(&rows);
//     ShowPreview(rep);                               // reports/UQRPreview.h; or WriteReportPdf
#include "platform/report/QRPages.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TQuickRep;
class TQRBand;
class TQRChildBand;
struct TQRPrintContext;

/// The rows a report walks: its query, or rows handed to it one by one.
class TQRDataSource {
public:
    virtual ~TQRDataSource() = default;
    virtual void First() = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    /// Value of the named field of the current row; an invalid QVariant when the field is
    /// missing or NULL.
    virtual QVariant FieldValue(const QString& name) const = 0;
};

/// Rows held in memory, added one by one (documents built from lists, tests).
class TQRRowsDataSource : public TQRDataSource {
public:
    explicit TQRRowsDataSource(QStringList columns = {}) : mColumns(std::move(columns)) {}
    /// Appends a row; values in the order of the columns (missing ones are NULL).
    void AddRow(const QVariantList& values) { mRows.push_back(values); }
    int RowCount() const { return int(mRows.size()); }
    void First() override { mPos = 0; }
    bool Eof() const override { return mPos >= mRows.size(); }
    void Next() override { if (mPos < mRows.size()) ++mPos; }
    QVariant FieldValue(const QString& name) const override;

private:
    QStringList mColumns;
    std::vector<QVariantList> mRows;
    size_t mPos = 0;
};

/// Reading direction of a text element. Auto follows the text's first strong character, so
/// Arabic captions run right to left and French ones left to right.
enum class TQRBiDiMode { Auto, LeftToRight, RightToLeft };

/// Base of everything placed on a band.
class TQRPrintable {
public:
    virtual ~TQRPrintable() = default;
    QString Name;
    int Left = 0;
    int Top = 0;
    /// 0 for a text element: as wide as its text (from Left, whatever the alignment).
    int Width = 0;
    /// 0 for a text element: one line of its font.
    int Height = 0;
    bool Enabled = true;
    /// Printed only with the part of its band that prints again at the top of the pages the
    /// band goes on to (RepeatFrom to RepeatTo): a line saying whose document goes on, never
    /// printed in the band's own course.
    bool ContinuationOnly = false;
    /// A free integer the document routines use to pass a value to band handlers.
    int Tag = 0;
    TQRBand* ParentBand() const { return mBand; }

protected:
    friend class TQRBand;
    friend class TQuickRepPrinter;
    virtual void Print(TQRPrintContext& ctx) const = 0;
    /// The rows of text of the element (top, bottom in band pixels), which a page break
    /// must not cut; none for shapes.
    virtual void AddTextRows(std::vector<std::pair<qreal, qreal>>& rows) const { Q_UNUSED(rows); }
    /// Bottom of what the element draws, in band pixels.
    virtual qreal Bottom() const { return Top + Height; }
    TQRBand* mBand = nullptr;
};

/// A text element: font, colour, alignment inside its rectangle, direction.
class TQRCustomText : public TQRPrintable {
public:
    TQRCustomText();
    QFont Font;
    QColor Color = Qt::black;
    /// Horizontal (left, right, centre) and vertical alignment inside the element's
    /// rectangle. Left and right are absolute, also for right-to-left text.
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    TQRBiDiMode BiDiMode = TQRBiDiMode::Auto;
    /// The smallest size in pixels that a text takes to fit its element, which needs a
    /// width for that (0: the text is never fitted). A line wider than the element prints in
    /// a smaller font, down to this size (or its own size when smaller), and what still does
    /// not fit is cut with an ellipsis; a figure (an amount, an account, a date, a matricule:
    /// digits, blanks and signs only) is never cut and takes the size it needs to print
    /// whole. A text of several lines takes one size for all of them, small enough for its
    /// lines to fit the element's height too; the lines still left over are dropped, the
    /// last one kept ending in an ellipsis. The text never runs over what lies beside or
    /// below it.
    int FitMinPixelSize = 8;
    /// The text is broken at blanks into lines no wider than the element.
    bool WordWrap = false;

protected:
    void PrintText(TQRPrintContext& ctx, const QString& text) const;
    void AddTextRows(std::vector<std::pair<qreal, qreal>>& rows) const override;
    qreal Bottom() const override;
    /// Height of the element's text box: its height, or its lines when it has none.
    qreal BoxHeight(int lines) const;
    virtual int LineCount() const { return 1; }
};

/// A fixed caption.
class TQRLabel : public TQRCustomText {
public:
    QString Caption;

protected:
    void Print(TQRPrintContext& ctx) const override;
    int LineCount() const override { return int(Caption.count(QLatin1Char('\n'))) + 1; }
};

/// Several lines, one under the other at the font's line spacing, each aligned on its own.
class TQRMemo : public TQRCustomText {
public:
    QStringList Lines;
    void Clear() { Lines.clear(); }
    void Add(const QString& line) { Lines.append(line); }
    /// Replaces the lines with the text split at its line breaks.
    void SetText(const QString& text);
    QString Text() const { return Lines.join(QLatin1Char('\n')); }

protected:
    void Print(TQRPrintContext& ctx) const override;
    void AddTextRows(std::vector<std::pair<qreal, qreal>>& rows) const override;
    qreal Bottom() const override;
};

/// The named field of the current row of the report's data set. A NULL or missing value,
/// and a null date, print empty; dates print as dd/mm/yyyy.
class TQRDBText : public TQRCustomText {
public:
    QString DataField;
    /// Optional formatting of the value (amounts, codes); the default prints it as text.
    std::function<QString(const QVariant&)> Format;
    /// The text this element prints for a value.
    QString DisplayText(const QVariant& value) const;

protected:
    void Print(TQRPrintContext& ctx) const override;
};

/// What a system-data element prints.
enum class TQRSysDataType {
    qrsDetailNo,    ///< number of the detail being printed, from 1
    qrsPageNumber,  ///< page number, from 1
    qrsPageCount,   ///< number of pages of the report
    qrsDate,        ///< print date, dd/mm/yyyy
    qrsTime,        ///< print time, hh:mm:ss
    qrsReportTitle  ///< the report's title
};

/// Data of the report itself, after an optional prefix text.
class TQRSysData : public TQRCustomText {
public:
    TQRSysDataType Data = TQRSysDataType::qrsPageNumber;
    /// Printed before the value ("Page : ").
    QString Text;

protected:
    void Print(TQRPrintContext& ctx) const override;
};

/// A formatted text (HTML, or plain text) laid out at the element's width; without
/// height, as tall as the text.
class TQRRichText : public TQRPrintable {
public:
    TQRRichText();
    /// Base font of the text.
    QFont Font;
    /// HTML text ("<p>...</p>"); plain text when it does not look like HTML.
    QString Text;
    /// Takes the text of a file (UTF-8). False, leaving the text as it was, when the file
    /// cannot be read.
    bool LoadFromFile(const QString& fileName);

protected:
    void Print(TQRPrintContext& ctx) const override;
    void AddTextRows(std::vector<std::pair<qreal, qreal>>& rows) const override;
    qreal Bottom() const override;
};

enum class TQRShapeType { qrsRectangle, qrsHorLine, qrsVertLine };

/// A rectangle or a line; a horizontal line runs through the middle of the element's
/// height, a vertical one through the middle of its width.
class TQRShape : public TQRPrintable {
public:
    TQRShapeType Shape = TQRShapeType::qrsRectangle;
    int PenWidth = 1;
    QColor PenColor = Qt::black;
    /// Fill of a rectangle; transparent by default.
    QColor BrushColor = Qt::transparent;

protected:
    void Print(TQRPrintContext& ctx) const override;
};

enum class TQRBandType { rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbChild, rbSummary, rbPageFooter };

/// One band of a report. Its elements are owned by the band.
class TQRBand {
public:
    TQRBand(TQuickRep* report, TQRBandType type, int height);
    virtual ~TQRBand();
    TQRBand(const TQRBand&) = delete;
    TQRBand& operator=(const TQRBand&) = delete;

    TQRBandType BandType() const { return mType; }
    TQuickRep* ParentReport() const { return mReport; }
    QString Name;
    int Height;
    /// Start this band on a new page (unless nothing but the page's headers is printed yet).
    bool ForceNewPage = false;
    /// A title, detail, child or summary band taller than the room left on its page is cut
    /// between lines of text and goes on over the next pages. The part of the band from
    /// RepeatFrom to RepeatTo (a table's headings) prints again at the top of each page it
    /// goes on to, when the cut lies below that part, with the part's continuation-only
    /// elements (TQRPrintable::ContinuationOnly); nothing repeats when they are equal.
    int RepeatFrom = 0;
    int RepeatTo = 0;
    /// Parts of the band (from, to) that a page break never cuts: they go whole to the
    /// next page (a section title with its first line, a total with its last lines).
    std::vector<std::pair<int, int>> KeepTogether;
    bool Enabled = true;
    int Tag = 0;
    /// Called before each printing of the band; setting `printBand` to false skips that
    /// printing (and that of the band's children). The handler may change the band's
    /// elements and height.
    std::function<void(TQRBand& band, bool& printBand)> BeforePrint;

    TQRLabel* AddLabel(int left, int top, const QString& caption, int width = 0, int height = 0);
    TQRMemo* AddMemo(int left, int top, int width, int height);
    TQRDBText* AddDBText(int left, int top, const QString& dataField, int width = 0, int height = 0);
    TQRSysData* AddSysData(int left, int top, TQRSysDataType data, const QString& text = {}, int width = 0,
                           int height = 0);
    TQRShape* AddShape(int left, int top, int width, int height, TQRShapeType shape = TQRShapeType::qrsRectangle);
    TQRRichText* AddRichText(int left, int top, int width, int height = 0);
    /// Adds any element (takes ownership).
    template <class T> T* Add(std::unique_ptr<T> item)
    {
        T* raw = item.get();
        AddItem(std::move(item));
        return raw;
    }

    /// A child band, printed right after this band (after the children added before it).
    TQRChildBand* AddChildBand(int height);
    const std::vector<TQRChildBand*>& ChildBands() const { return mChildren; }
    const std::vector<std::unique_ptr<TQRPrintable>>& Items() const { return mItems; }

private:
    void AddItem(std::unique_ptr<TQRPrintable> item);
    TQuickRep* mReport;
    TQRBandType mType;
    std::vector<std::unique_ptr<TQRPrintable>> mItems;
    std::vector<TQRChildBand*> mChildren;  // owned by the report
};

/// A band printed right after its parent band.
class TQRChildBand : public TQRBand {
public:
    TQRChildBand(TQuickRep* report, TQRBand* parent, int height);
    TQRBand* ParentBand() const { return mParent; }

private:
    TQRBand* mParent;
};

/// Page of a report, in pixels at 96 dpi: A4 portrait by default.
struct TQRPage {
    int Width = 794;
    int Height = 1123;
    int LeftMargin = 38;
    int RightMargin = 38;
    int TopMargin = 38;
    int BottomMargin = 38;
};

/// A banded report. The detail bands print once per row of the data set, in its order;
/// without a data set they print once, or, when NeedData is set, while NeedData says there
/// is more data. Bands print in the order title, page header, column header, detail (each
/// followed by its child bands), summary; page headers and column headers repeat at the top
/// of every page, page footers at the bottom.
class TQuickRep {
public:
    TQuickRep();
    ~TQuickRep();
    TQuickRep(const TQuickRep&) = delete;
    TQuickRep& operator=(const TQuickRep&) = delete;

    QString ReportTitle;
    TQRPage Page;
    int Tag = 0;
    /// Date and time printed by system data; when null, the moment the report is prepared.
    QDateTime PrintDateTime;
    /// For a report without data set: called before each detail; the detail prints while
    /// the handler sets `moreData` to true.
    std::function<void(TQuickRep& report, bool& moreData)> NeedData;
    /// Called after each page is laid out (1, 2, ...), e.g. to let window messages run.
    std::function<void(int pageNumber)> OnPage;

    /// Adds a band of the given type (not a child band: see TQRBand::AddChildBand).
    TQRBand* AddBand(TQRBandType type, int height);
    std::vector<TQRBand*> Bands() const;

    /// The data set walked by the detail bands (not owned); nullptr for an unbound report.
    void SetDataSet(TQRDataSource* dataSet) { mDataSet = dataSet; }
    TQRDataSource* DataSet() const { return mDataSet; }
    /// Value of a field of the data set's current row (invalid without data set or at end).
    QVariant FieldValue(const QString& name) const;

    /// Lays the report out into pages. False, with the reason in `error`, when a handler
    /// failed (an exception); the pages are then empty.
    bool Prepare(QString* error = nullptr);
    /// The pages of the last Prepare.
    const TQRPages& Pages() const { return mPages; }
    /// While preparing: the page being laid out (from 1) and the details printed so far.
    int PageNumber() const { return mPageNumber; }
    int DetailNumber() const { return mDetailNumber; }

    /// Width of the bands: the page less its side margins.
    int BandWidth() const { return Page.Width - Page.LeftMargin - Page.RightMargin; }

private:
    friend class TQuickRepPrinter;
    friend class TQRBand;
    std::vector<std::unique_ptr<TQRBand>> mBands;  // top-level and child bands, in creation order
    TQRDataSource* mDataSet = nullptr;
    TQRPages mPages;
    int mPageNumber = 0;
    int mDetailNumber = 0;
};

/// The text's lines (at its line breaks), each split at blanks into lines no wider than
/// `width` in `font` (a word wider than that stays whole on its own line).
QStringList WrapTextToWidth(const QString& text, const QFont& font, qreal width);

/// Prepares the report (when `prepare`) and writes its pages to a PDF file, without any
/// window. False, with the reason in `error`, when preparing or writing failed.
bool WriteReportPdf(TQuickRep& report, const QString& fileName, QString* error = nullptr, bool prepare = true);
