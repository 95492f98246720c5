#pragma once
// The program's preview window for every banded report: one page at a time, paging,
// zoom, dragging the page, saving and reopening the pages, printing a range of pages.
#include "platform/report/QRPages.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QStatusBar;
class QTimer;
class TQRPreview;
class TQuickRep;
struct TZoomResult;

/// Zoom after a +25 or -25 step: the step applies when the result stays within 1 to 300 %.
int ZoomStep(int zoom, int delta);
/// Name under which pages are saved: ".QRP" is appended when the name has no extension.
QString PageFileName(const QString& chosen);

/// The preview window (caption "Prévisualisation [title]").
class TPrevForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrevForm(QWidget* parent = nullptr);
    ~TPrevForm() override;

    /// Caption and printer job name.
    void SetTitle(const QString& title);
    /// Shows pages: fills the page list (Page:1, Page:2...), goes to page 1, repaints.
    void SetPages(const TQRPages& pages);
    const TQRPages& Pages() const;
    int PageCount() const;
    int PageNumber() const;
    int Zoom() const;
    /// Text of the status bar's first panel.
    QString StatusText() const;
    /// The printer the pages go to (created on first use).
    QPrinter& Printer();

    /// Re-centres the page, lays the drag handle over it and updates the status bar.
    void RepaintReport();
    void ZoomIn();
    void ZoomOut();
    void ApplyZoom(const TZoomResult& result);
    void PriorPage();
    void NextPage();
    void GotoPage(int page);
    /// Loads a page file and shows it. A missing file is ignored (false); a file that is
    /// not a page file is reported to the operator (false).
    bool OpenPageFile(const QString& fileName);
    /// Saves the pages under PageFileName(fileName); a failure is reported (false).
    bool SavePageFile(const QString& fileName);
    /// Prints pages `first` to `last`, `copies` times. The chosen printer's queue is asked
    /// before and after the job: no printer, a missing one, a stopped print service, a queue
    /// that refuses or did not take the job are reported (false); a stopped printer that
    /// holds the job is told.
    bool PrintPages(int first, int last, int copies);

    TQRPreview* QRPreview;
    QComboBox* CBPages;
    QStatusBar* StatusBar;
    QLabel* StatusPanel;
    QWidget* DragHandle;
    QAction* ActOpen;
    QAction* ActSave;
    QAction* ActZoomIn;
    QAction* ActZoomOut;
    QAction* ActZoom;
    QAction* ActPrint;
    QAction* ActPrior;
    QAction* ActNext;
    QAction* ActCalculator;
    QPushButton* BClose;

public slots:
    void OpenClick();
    void SaveClick();
    void ZoomClick();
    void PrintClick();
    void CalculatorClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ZoomTick();
    void PageChanged(int page);
    std::unique_ptr<QPrinter> mPrinter;
    QString mTitle;
    QTimer* mZoomTimer;
    int mZoomStep = 0;
    bool mIntroDone = false;
    QPoint mDragPoint;
};

/// What ShowPreview does with the ready window instead of showing it modally (tests,
/// batch output). Empty: the window is shown modally.
using TPreviewHook = std::function<void(TPrevForm& form)>;
void SetPreviewHook(TPreviewHook hook);

/// Installs a preview hook for the lifetime of the guard.
class ScopedPreviewHook {
public:
    explicit ScopedPreviewHook(TPreviewHook hook) { SetPreviewHook(std::move(hook)); }
    ~ScopedPreviewHook() { SetPreviewHook({}); }
    ScopedPreviewHook(const ScopedPreviewHook&) = delete;
    ScopedPreviewHook& operator=(const ScopedPreviewHook&) = delete;
};

/// Prepares the report (letting window messages run), then shows its pages in the preview
/// window, modally, and frees the window when it closes. A report that cannot be prepared
/// is reported to the operator and shows nothing (false).
bool ShowPreview(TQuickRep& report);
