/*
 * Draws a 26-pixel title band that paints its caption over a themed background. The hidden label
 * only carries the caption's text, font and placement for paintEvent.
 */
#include "workbench/UFrame_title.h"

#include "common/ui/BVLibUi.h"

#include <QLabel>
#include <QPainter>

TFrame_title::TFrame_title(const QString& caption, QWidget* parent) : QFrame(parent)
{
    setFixedHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    LCaption = new QLabel(caption, this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    font.setBold(true);
    LCaption->setFont(font);
    // The bar paints the caption itself, over its themed background.
    LCaption->hide();
}

void TFrame_title::SetCaption(const QString& caption)
{
    LCaption->setText(caption);
    update();
}

QString TFrame_title::Caption() const
{
    return LCaption->text();
}

void TFrame_title::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawThemedTitleBack(painter, this, rect());
    DrawThemedTitleText(painter, LCaption, isEnabled());
}

void TFrame_title::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Keeps the caption's area 3 pixels in from the top and bottom and 10 pixels from the right
    // edge, so the painted text follows the bar's size.
    LCaption->setGeometry(0, 3, width() - 10, height() - 6);
}
