#pragma once
// Preview area of the report engine: shows one generated page at a time, zoomed, centred
// in a scrolling area when smaller than it.
#include "platform/report/QRPages.h"

#include <QScrollArea>

class TQRPageView;

/// One page of a report on screen. Zoom is in percent (100: pixels at 96 dpi on screen).
class TQRPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit TQRPreview(QWidget* parent = nullptr);

    /// Replaces the pages shown and goes to page 1.
    void SetPages(TQRPages pages);
    const TQRPages& Pages() const { return mPages; }
    int PageCount() const { return mPages.PageCount(); }

    /// Page shown, from 1 (0 when there is none).
    int PageNumber() const { return mPageNumber; }
    /// Shows a page; a number outside 1..PageCount() is brought inside it.
    void SetPageNumber(int page);

    int Zoom() const { return mZoom; }
    /// Sets the zoom (at least 1 %).
    void SetZoom(int percent);
    /// Zooms so that the page's width fills the area.
    void ZoomToWidth();
    /// Zooms so that the whole page fits in the area.
    void ZoomToFit();

    /// The widget that shows the page (for what lies over the page).
    QWidget* PageWidget() const;

signals:
    void PageChanged(int page);
    void ZoomChanged(int percent);

private:
    void Relayout();
    TQRPageView* mView;
    TQRPages mPages;
    int mPageNumber = 0;
    int mZoom = 100;
};
