#pragma once
// The texts a report page really draws, each with the box its glyphs take: the page's
// picture is played on a device that records every run of text instead of drawing it.
#include "platform/report/QRPages.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>

#include <vector>

struct PageTextBox {
    QString Text;
    QRectF Box; ///< pixels at 96 dpi on the page: advance width, ascent to descent
    qreal PixelSize = 0;
};

namespace pagetext_detail
{

class RecordingEngine : public QPaintEngine
{
  public:
    std::vector<PageTextBox> Boxes;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            mTransform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QFontMetricsF fm(item.font());
        const QRectF box(p.x(), p.y() - fm.ascent(), item.width(), fm.ascent() + fm.descent());
        Boxes.push_back({item.text(), mTransform.mapRect(box), item.font().pixelSize() > 0
                                                                   ? qreal(item.font().pixelSize())
                                                                   : item.font().pointSizeF() * 96.0 / 72.0});
    }
    Type type() const override { return QPaintEngine::User; }

  private:
    QTransform mTransform;
};

class RecordingDevice : public QPaintDevice
{
  public:
    explicit RecordingDevice(QSize size) : mSize(size) {}
    QPaintEngine* paintEngine() const override { return &mEngine; }
    RecordingEngine& Engine() { return mEngine; }

  protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return mSize.width();
        case PdmHeight:
            return mSize.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

  private:
    QSize mSize;
    mutable RecordingEngine mEngine;
};

} // namespace pagetext_detail

/// The runs of text drawn on page `index` (from 0), in drawing order.
inline std::vector<PageTextBox> PageTextBoxes(const TQRPages& pages, int index)
{
    pagetext_detail::RecordingDevice device(pages.PageSize);
    {
        QPainter painter(&device);
        PaintQRPage(painter, pages, index);
    }
    return device.Engine().Boxes;
}
