/*
 * Draws an image button whose image fills its whole frame. While the button has a text, it also
 * draws that text in white inside a rounded, translucent black box centred three quarters of the
 * way down. showPreparing sets the text and keeps a busy cursor for as long as the text is
 * non-empty.
 */
#include "controls/DefaultImgBtnCell.h"

#include "platform/ui/BusyCursor.h"

#include <QPainter>
#include <QPainterPath>

DefaultImgBtnCell::DefaultImgBtnCell(QWidget* parent) : ImageButtonCell(parent) {}

DefaultImgBtnCell::~DefaultImgBtnCell() = default;

// A second non-empty text keeps the cursor that was already made rather than stacking another; an
// empty text destroys it.
void DefaultImgBtnCell::showPreparing(const QString& text) {
    setText(text);
    if (text.isEmpty())
        m_busyCursor.reset();
    else if (!m_busyCursor)
        m_busyCursor = std::make_unique<BusyCursor>(Qt::BusyCursor);
}

QRectF DefaultImgBtnCell::imageRect(const QRectF& frame) const {
    return frame;
}

void DefaultImgBtnCell::paintEvent(QPaintEvent* event) {
    ImageButtonCell::paintEvent(event);
    if (text().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    // The box is the text's advance plus one line height on each side, and two line heights tall:
    // a 100-pixel text with 16-pixel lines gives a box of 132 by 32.
    const QSizeF size(metrics.horizontalAdvance(text()) + 2.0 * metrics.height(), 2.0 * metrics.height());
    const QRectF box(QPointF((width() - size.width()) / 2.0, height() * 0.75 - size.height() / 2.0), size);
    QPainterPath backdrop;
    backdrop.addRoundedRect(box, size.height() / 4.0, size.height() / 4.0);
    painter.fillPath(backdrop, QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text());
}
