/*
 * Previews prepared report pages in a dialog. TPrevForm shows them in a TQRPreview under a toolbar
 * for opening and saving page files, zooming, printing a page range, paging and opening a
 * calculator. ShowPreview prepares a report while keeping the UI painting between pages. It then
 * gives the pages to a form and either runs the form modally or hands it to a hook installed by
 * SetPreviewHook. The preview reports page changes through PageChanged to the page box and status
 * line. RepaintReport is the common last step after every zoom, page or size change. On first
 * show, a timer drives a short zoom settle.
 */
#include "reports/UQRPreview.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"
#include "platform/desktop/DesktopPrinters.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QuickRep.h"
#include "reports/UFDLGPrint.h"
#include "reports/UZoom.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kZoomStepPercent = 25;
constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 300;
// Filter used by both the open and the save dialogs.
const char* const kPageFileFilter = "Fichiers QuickRep (*.QRP *.qrp);;Tous les Fichiers (*)";

// The page list: "Page:1", "Page:2", ... made when shown, so that a document of many pages
// costs the list nothing per page.
class PageListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A model reset makes the combo box reread the row count.
    void SetCount(int count)
    {
        beginResetModel();
        mCount = count;
        endResetModel();
    }
    // A flat list: only the invisible root has rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : mCount; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows at or beyond the count, and roles other than display or edit, give an empty value.
        if (!index.isValid() || index.row() >= mCount || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return QStringLiteral("Page:%1").arg(index.row() + 1);
    }

private:
    int mCount = 0;
};

// A function-local static, so the hook exists at first use and lives until exit. It is empty until
// SetPreviewHook is called.
TPreviewHook& PreviewHook()
{
    static TPreviewHook hook;
    return hook;
}

}  // namespace

// A step that would leave 1..300 is refused and the zoom kept. For example, 275 + 25 = 300 is
// accepted, 300 + 25 stays at 300, and 25 - 25 = 0 stays at 25.
int ZoomStep(int zoom, int delta)
{
    const int next = zoom + delta;
    return next >= kMinZoom && next <= kMaxZoom ? next : zoom;
}

// Adds ".QRP" only when the chosen name has no suffix: "paie" becomes "paie.QRP", while "paie.dat"
// is kept as it is.
QString PageFileName(const QString& chosen)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".QRP") : chosen;
}

TPrevForm::TPrevForm(QWidget* parent) : QDialog(parent), mZoomTimer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Prévisualisation"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    FitToScreen(this, QSize(900, 700));

    auto* bar = new QToolBar;
    QStyle* st = style();
    // SP_CustomBase marks a text-only button. Every other pixmap becomes the action's icon.
    auto action = [&](const QString& text, const QString& hint, QStyle::StandardPixmap icon, auto slot) {
        QAction* a = icon == QStyle::SP_CustomBase ? bar->addAction(text) : bar->addAction(st->standardIcon(icon), text);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ActOpen = action(QStringLiteral("Ouvrir"), QStringLiteral("Ouvrir"), QStyle::SP_DialogOpenButton, &TPrevForm::OpenClick);
    ActSave = action(QStringLiteral("Enregistrer"), QStringLiteral("Enregistrer sous"), QStyle::SP_DialogSaveButton,
                     &TPrevForm::SaveClick);
    bar->addSeparator();
    ActZoomIn = action(QStringLiteral("+"), QStringLiteral("Zoom in "), QStyle::SP_CustomBase, &TPrevForm::ZoomIn);
    ActZoomOut = action(QStringLiteral("-"), QStringLiteral("Zoom out"), QStyle::SP_CustomBase, &TPrevForm::ZoomOut);
    ActZoom = action(QStringLiteral("Zoom"), QStringLiteral("Zoom"), QStyle::SP_CustomBase, &TPrevForm::ZoomClick);
    bar->addSeparator();
    ActPrint = action(QStringLiteral("Imprimer"), QStringLiteral("Imprimer"), QStyle::SP_CustomBase, &TPrevForm::PrintClick);
    bar->addSeparator();
    ActPrior = action(QStringLiteral("Page précédente"), QStringLiteral("Page précédente"), QStyle::SP_ArrowBack,
                      &TPrevForm::PriorPage);
    CBPages = new QComboBox;
    CBPages->setModel(new PageListModel(CBPages));
    CBPages->setMinimumContentsLength(9);
    // As wide as its longest entry may be, without measuring every page's entry.
    CBPages->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Uniform sizes let the dropdown size its rows without measuring each page entry.
    if (auto* list = qobject_cast<QListView*>(CBPages->view()))
        list->setUniformItemSizes(true);
    bar->addWidget(CBPages);
    ActNext = action(QStringLiteral("Page suivante"), QStringLiteral("Page suivante"), QStyle::SP_ArrowForward,
                     &TPrevForm::NextPage);
    bar->addSeparator();
    ActCalculator = action(QStringLiteral("Calculatrice"), QStringLiteral("Calculatrice"), QStyle::SP_CustomBase,
                           &TPrevForm::CalculatorClick);
    bar->addSeparator();
    BClose = new QPushButton(QStringLiteral("Fermer"));
    bar->addWidget(BClose);
    connect(BClose, &QPushButton::clicked, this, &QDialog::close);
    // The box is 0-based and pages are 1-based. activated fires only on the user's choice, not on
    // setCurrentIndex.
    connect(CBPages, &QComboBox::activated, this, [this](int index) { GotoPage(index + 1); });

    QRPreview = new TQRPreview;
    connect(QRPreview, &TQRPreview::PageChanged, this, &TPrevForm::PageChanged);

    // A transparent handle over the page: dragging it moves the page with the cursor.
    DragHandle = new QWidget(QRPreview->PageWidget());
    DragHandle->setCursor(Qt::OpenHandCursor);
    // Tracking delivers moves without a button pressed, which keep the drag origin current.
    DragHandle->setMouseTracking(true);
    DragHandle->installEventFilter(this);

    StatusBar = new QStatusBar;
    StatusBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel;
    QFont bold = StatusPanel->font();
    bold.setPointSize(10);
    bold.setBold(true);
    StatusPanel->setFont(bold);
    StatusBar->addWidget(StatusPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(QRPreview, 1);
    layout->addWidget(StatusBar);

    connect(mZoomTimer, &QTimer::timeout, this, &TPrevForm::ZoomTick);
    // The first call sizes the handle and shows a count of 0 before any pages are set.
    RepaintReport();
}

TPrevForm::~TPrevForm() = default;

// An existing printer's document name follows the title; a printer created later takes mTitle in
// Printer().
void TPrevForm::SetTitle(const QString& title)
{
    mTitle = title;
    setWindowTitle(QStringLiteral("Prévisualisation [%1]").arg(title));
    if (mPrinter)
        mPrinter->setDocName(title);
}

// The page box is rebuilt with signals blocked. It selects the first page, or nothing (-1) for an
// empty document.
void TPrevForm::SetPages(const TQRPages& pages)
{
    QRPreview->SetPages(pages);
    {
        const QSignalBlocker block(CBPages);
        static_cast<PageListModel*>(CBPages->model())->SetCount(pages.PageCount());
        CBPages->setCurrentIndex(pages.PageCount() > 0 ? 0 : -1);
    }
    RepaintReport();
}

const TQRPages& TPrevForm::Pages() const { return QRPreview->Pages(); }
int TPrevForm::PageCount() const { return QRPreview->PageCount(); }
int TPrevForm::PageNumber() const { return QRPreview->PageNumber(); }
int TPrevForm::Zoom() const { return QRPreview->Zoom(); }

QString TPrevForm::StatusText() const { return StatusPanel->text(); }

// Created on first use and kept, so the settings chosen in the print dialog carry over to later
// prints from the same form.
QPrinter& TPrevForm::Printer()
{
    if (!mPrinter) {
        mPrinter = std::make_unique<QPrinter>();
        mPrinter->setDocName(mTitle);
    }
    return *mPrinter;
}

void TPrevForm::RepaintReport()
{
    const QWidget* page = QRPreview->PageWidget();
    // The handle is inset 2 units from the top-left and is 6 smaller, so a 600×800 page gives a
    // 594×794 handle. The size is clamped at 0 for a smaller page widget.
    DragHandle->setGeometry(2, 2, qMax(0, page->width() - 6), qMax(0, page->height() - 6));
    StatusPanel->setText(QStringLiteral(" Nombre de page : %1").arg(PageCount()));
    QRPreview->PageWidget()->update();
}

void TPrevForm::ZoomIn()
{
    QRPreview->SetZoom(ZoomStep(Zoom(), kZoomStepPercent));
    RepaintReport();
}

void TPrevForm::ZoomOut()
{
    QRPreview->SetZoom(ZoomStep(Zoom(), -kZoomStepPercent));
    RepaintReport();
}

void TPrevForm::ApplyZoom(const TZoomResult& result)
{
    switch (result.Action) {
    case TZoomResult::SetPercent:
        QRPreview->SetZoom(result.Percent);
        break;
    case TZoomResult::FitWidth:
        QRPreview->ZoomToWidth();
        break;
    case TZoomResult::FitPage:
        QRPreview->ZoomToFit();
        break;
    // Keep changes nothing but still repaints.
    case TZoomResult::Keep:
        break;
    }
    RepaintReport();
}

void TPrevForm::PriorPage()
{
    // At page 1, PriorPage does nothing; at the last page, NextPage does nothing. The page box is
    // updated later by PageChanged.
    if (PageNumber() > 1)
        GotoPage(PageNumber() - 1);
}

void TPrevForm::NextPage()
{
    if (PageNumber() < PageCount())
        GotoPage(PageNumber() + 1);
}

// Only asks the preview; the combo box and status line follow when it emits PageChanged.
void TPrevForm::GotoPage(int page) { QRPreview->SetPageNumber(page); }

void TPrevForm::PageChanged(int page)
{
    RepaintReport();
    const QSignalBlocker block(CBPages);
    // Page n is box index n - 1. Signals are blocked so this sync is not taken for a new user
    // choice.
    CBPages->setCurrentIndex(page - 1);
}

bool TPrevForm::OpenPageFile(const QString& fileName)
{
    // A missing file returns false without a message. A file that fails to load shows the loader's
    // reason and leaves the shown pages unchanged.
    if (!QFileInfo::exists(fileName))
        return false;
    TQRPages pages;
    QString error;
    if (!LoadQRPages(fileName, pages, &error)) {
        ShowMessageBox(QStringLiteral("Ouvrir"), error, MsgIcon::Error);
        return false;
    }
    SetPages(pages);
    return true;
}

bool TPrevForm::SavePageFile(const QString& fileName)
{
    QString error;
    // The file is written under PageFileName, so a bare name gets ".QRP".
    if (!SaveQRPages(Pages(), PageFileName(fileName), &error)) {
        ShowMessageBox(QStringLiteral("Enregistrer"), error, MsgIcon::Error);
        return false;
    }
    return true;
}

bool TPrevForm::PrintPages(int first, int last, int copies)
{
    QPrinter& printer = Printer();
    const auto job = [&](QString* error) { return PrintQRPages(Pages(), printer, first, last, copies, error); };
    DesktopPrintResult result;
    // With an output file set, the job runs directly; otherwise PrintToPrinter checks the named
    // queue first. `first` and `last` are the 1-based range from the print dialog.
    if (!printer.outputFileName().isEmpty()) {
        result.Printed = job(&result.Error);  // a file: no queue to ask
    } else {
        // Without any printer Qt leaves the name empty: the queue check says why.
        result = PrintToPrinter(PrintSystem(), printer.printerName(), job);
    }
    if (!result.Printed) {
        ShowMessageBox(QStringLiteral("Impression"), result.Error, MsgIcon::Error);
        return false;
    }
    // A notice from the queue check is shown only after a successful print, as information.
    if (!result.Notice.isEmpty())
        ShowMessageBox(QStringLiteral("Impression"), result.Notice, MsgIcon::Information);
    return true;
}

void TPrevForm::OpenClick()
{
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir"), QString(),
                                                      QString::fromUtf8(kPageFileFilter));
    // The printer's document name becomes the opened file's name only when loading succeeded.
    if (!name.isEmpty() && OpenPageFile(name))
        Printer().setDocName(name);
    // Focus goes back to the preview so the keyboard keeps scrolling the pages.
    QRPreview->setFocus();
}

void TPrevForm::SaveClick()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer"), QString(),
                                                      QString::fromUtf8(kPageFileFilter));
    if (!name.isEmpty())
        SavePageFile(name);
    QRPreview->setFocus();
}

void TPrevForm::ZoomClick()
{
    TZoomResult result;
    if (ZoomDialog(Zoom(), result))
        ApplyZoom(result);
    QRPreview->setFocus();
}

void TPrevForm::PrintClick()
{
    // The defaults are all pages and one copy; the dialog may change them and also receives the
    // current page.
    int first = 1;
    int last = PageCount();
    int copies = 1;
    if (PrintRangeDialog(PageNumber(), first, last, copies, &Printer()))
        PrintPages(first, last, copies);
    QRPreview->setFocus();
}

void TPrevForm::CalculatorClick()
{
    ShowCalculator();
    QRPreview->setFocus();
}

void TPrevForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // mIntroDone limits the settle to the first show; later shows after a hide skip it.
    if (mIntroDone)
        return;
    // The page arrives with a short zoom settle: 110, 105, then 100 %.
    mIntroDone = true;
    QRPreview->SetZoom(100);
    mZoomStep = 0;
    mZoomTimer->setInterval(100);
    mZoomTimer->start();
    RepaintReport();
}

void TPrevForm::ZoomTick()
{
    static const int kIntervals[] = {10, 5, 0};
    static const int kZooms[] = {110, 105, 100};
    // Step 0 sets 110 and waits 10 ms, step 1 sets 105 and waits 5 ms, and step 2 sets 100 and
    // stops. So the sequence is 100 at show, 110 after 100 ms, then 105 and 100. The last interval
    // entry is never used.
    const int step = mZoomStep++;
    if (step >= 2)
        mZoomTimer->stop();
    else
        mZoomTimer->setInterval(kIntervals[step]);
    QRPreview->SetZoom(kZooms[step]);
    RepaintReport();
}

void TPrevForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    RepaintReport();
}

bool TPrevForm::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects get the dialog's normal filtering.
    if (watched != DragHandle)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Records where the drag starts, in handle coordinates. Every case below consumes the
        // event.
        mDragPoint = static_cast<QMouseEvent*>(event)->position().toPoint();
        DragHandle->setCursor(Qt::ClosedHandCursor);
        return true;
    case QEvent::MouseButtonRelease:
        DragHandle->setCursor(Qt::OpenHandCursor);
        return true;
    case QEvent::MouseMove: {
        const auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        // Moves without the left button only refresh the drag origin.
        if (!(me->buttons() & Qt::LeftButton)) {
            mDragPoint = pos;
            return true;
        }
        // The handle moves with the page, so the cursor comes back over the recorded
        // point once the page has followed it.
        if (pos != mDragPoint) {
            QScrollBar* h = QRPreview->horizontalScrollBar();
            QScrollBar* v = QRPreview->verticalScrollBar();
            // Scroll values move opposite to the cursor. A cursor 30 units right of the origin
            // lowers the horizontal value by 30, so the page moves right with it.
            h->setValue(h->value() - (pos.x() - mDragPoint.x()));
            v->setValue(v->value() - (pos.y() - mDragPoint.y()));
        }
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// An empty hook brings back the modal exec in ShowPreview.
void SetPreviewHook(TPreviewHook hook) { PreviewHook() = std::move(hook); }

bool ShowPreview(TQuickRep& report)
{
    // A print date already set on the report is kept; otherwise the report is stamped with the
    // current time.
    if (!report.PrintDateTime.isValid())
        report.PrintDateTime = Now();
    const auto previous = report.OnPage;
    // During Prepare, each page also flushes pending events except user input, so windows repaint
    // but no clicks arrive mid-preparation. `previous` is captured by reference; this holds
    // because OnPage is restored right after Prepare, inside this scope.
    report.OnPage = [&previous](int page) {
        if (previous)
            previous(page);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QString error;
    const bool prepared = report.Prepare(&error);
    report.OnPage = previous;
    // A failed Prepare shows its reason and returns false; this is the only false result.
    if (!prepared) {
        ShowMessageBox(QStringLiteral("Prévisualisation"), error, MsgIcon::Error);
        return false;
    }
    TPrevForm form(QApplication::activeWindow());
    form.SetTitle(report.ReportTitle);
    form.SetPages(report.Pages());
    // A hook receives the ready form instead of a modal run; the form is destroyed on return
    // either way.
    if (PreviewHook())
        PreviewHook()(form);
    else
        form.exec();
    // Flushes events left over from the closed dialog before returning to the caller.
    QCoreApplication::processEvents();
    return true;
}
