/*
 * Renders the combo box through the style into an offscreen premultiplied image at the widget's
 * pixel ratio. It then turns every pixel grey by its luminance and paints the result. A
 * highlight-coloured outline is added because the greying removes the style's own focus colour.
 */
#include "controls/OrvoPopupBtnCell.h"

#include "controls/AssetColor.h"

#include "platform/ui/Assets.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

OrvoPopupBtnCell::OrvoPopupBtnCell(QWidget* parent) : QComboBox(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void OrvoPopupBtnCell::fillItems(const QStringList& titles, int selected) {
    clear();
    addItems(titles);
    setCurrentIndex(selected);
    setProperty("contentTintColor", assetColor(QLatin1String(AssetName::kMenuTint)));
}

void OrvoPopupBtnCell::applyFalseColor(QImage& image) {
    // The conversion comes first so that each scan line can be read as 32-bit QRgb values in one
    // known layout.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A premultiplied pixel (200, 100, 0) with alpha 200 gives l = round(42.52 + 71.52 +
            // 0) = 114, so it becomes (114, 114, 114, 200).
            const QRgb p = line[x];
            // Rec. 709 luminance; premultiplied grey stays premultiplied.
            const int l =
                qBound(0, qRound(0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p)), qAlpha(p));
            line[x] = qRgba(l, l, l, qAlpha(p));
        }
    }
}

void OrvoPopupBtnCell::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels with the ratio set on it, so the style draws at full
    // resolution and drawImage at (0, 0) maps it back to the logical size.
    QImage content((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    content.setDevicePixelRatio(ratio);
    content.fill(Qt::transparent);
    {
        QStylePainter painter(&content, this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
    applyFalseColor(content);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), content);
    // The greyed picture loses the style's coloured focus frame: the focus is drawn over it.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.0));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel line on pixel centres just inside the widget's
        // edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
    }
}
