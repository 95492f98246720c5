/*
 * Shows one page of a report in a scroll area whose only widget is a TQRPageView sized to the page
 * times the zoom. The view paints the current page, scaled from 96-dpi pixels to its own size.
 * SetPages, SetZoom and the zoom-to helpers call Relayout to resize the view, while SetPageNumber
 * only repaints it.
 */
#include "platform/report/QRPreview.h"

#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kViewMargin = 8;  // room around the page when fitting it to the area
}

/// The page image, as large as the page at the preview's zoom.
class TQRPageView : public QWidget {
public:
    explicit TQRPageView(TQRPreview* preview) : QWidget(nullptr), mPreview(preview)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const TQRPages& pages = mPreview->Pages();
        // With no page shown or an empty page size the view stays white, and the scale below never
        // divides by zero.
        if (mPreview->PageNumber() < 1 || pages.PageSize.isEmpty())
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // For example, a 794-pixel-wide page at zoom 150 gives a 1191-pixel view, so the factor is
        // 1.5.
        painter.scale(qreal(width()) / pages.PageSize.width(), qreal(height()) / pages.PageSize.height());
        PaintQRPage(painter, pages, mPreview->PageNumber() - 1);
    }

private:
    TQRPreview* mPreview;
};

TQRPreview::TQRPreview(QWidget* parent) : QScrollArea(parent), mView(new TQRPageView(this))
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(mView);
    Relayout();
}

QWidget* TQRPreview::PageWidget() const { return mView; }

void TQRPreview::SetPages(TQRPages pages)
{
    mPages = std::move(pages);
    // Resetting to 0 makes SetPageNumber(1) differ from the current page, so PageChanged is
    // emitted even if page 1 was shown before.
    mPageNumber = 0;
    Relayout();
    SetPageNumber(1);
}

void TQRPreview::SetPageNumber(int page)
{
    // With 5 pages, 9 becomes 5 and 0 becomes 1; with no pages the number is 0.
    page = PageCount() == 0 ? 0 : qBound(1, page, PageCount());
    if (page == mPageNumber)
        return;
    mPageNumber = page;
    mView->update();
    emit PageChanged(page);
}

void TQRPreview::SetZoom(int percent)
{
    percent = qMax(1, percent);
    if (percent == mZoom)
        return;
    mZoom = percent;
    Relayout();
    emit ZoomChanged(percent);
}

void TQRPreview::ZoomToWidth()
{
    // The vertical scroll bar's width is set aside, since a tall page shows that bar. A room of
    // 820 − 16 − 8 = 796 gives 796 × 100 / 794 = 100 %.
    const int room = maximumViewportSize().width() - verticalScrollBar()->sizeHint().width() - kViewMargin;
    SetZoom(room * 100 / qMax(1, mPages.PageSize.width()));
}

void TQRPreview::ZoomToFit()
{
    const QSize room = maximumViewportSize() - QSize(kViewMargin, kViewMargin);
    SetZoom(qMin(room.width() * 100 / qMax(1, mPages.PageSize.width()),
                 room.height() * 100 / qMax(1, mPages.PageSize.height())));
}

void TQRPreview::Relayout()
{
    // Integer division rounds down, and qMax keeps the view at least 1×1.
    mView->resize(qMax(1, mPages.PageSize.width() * mZoom / 100), qMax(1, mPages.PageSize.height() * mZoom / 100));
    mView->update();
}
