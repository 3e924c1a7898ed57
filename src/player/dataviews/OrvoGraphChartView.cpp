/*
 * Draws the speed chart as two shape layers, a background sheet and a speed line, each rebuilt by
 * `drawChart` on every `drawRect`. With many samples the line comes from the per-column extremes
 * cached in `orvoPacket`; with few it comes from the packets themselves. Without a model, all
 * sublayers are removed and only the sheet is drawn.
 */
#include "player/dataviews/OrvoGraphChartView.h"

#include "controls/ViewLayer.h"
#include "platform/ui/Assets.h"
#include "player/dataviews/ChartGeometry.h"

#include "platform/system/LogCategories.h"
#include <cstdio>

OrvoGraphChartView::OrvoGraphChartView(QWidget* parent) : ShapeLayerView(parent) {
    ViewLayer::setPaintsOwnLayer(this);
    ViewLayer::setWantsLayer(this, true);
}

void OrvoGraphChartView::drawSheet(const QRectF& rect) {
    applyLayer(ChartGeometry::sheetPath(rect), Assets::color(QString::fromLatin1(AssetName::kChartSheet)),
               QStringLiteral("Sheet"));
}

void OrvoGraphChartView::applyLayer(const QPainterPath& path, const QColor& color, const QString& kind) {
    // Any kind other than "Speed" is drawn into the sheet layer.
    ShapeLayer* layer = kind == QLatin1String("Speed") ? &speedLayer : &sheetLayer;
    layer->path = path;
    layer->strokeColor = color;
    layer->fillColor = color;
    layer->lineWidth = 1.0;
    addSublayer(layer);
}

void OrvoGraphChartView::drawChart(const QRectF& rect) {
    platform::logLine(platform::lcPlayer(), "OrvoGraphChartView::drawChart");
    if (orvoPacket) {
        drawSheet(rect);
        const QList<OrvoVideoPacket>& packets = orvoPacket->packet;
        // The pixel column count depends on the device pixel ratio, so a high-density screen gets
        // more columns from the same width.
        const int columns = ChartGeometry::columnCount(rect.width(), devicePixelRatioF());
        // More samples than pixels: the columns' extremes, reduced once per recording and width.
        const QPainterPath path =
            packets.size() > columns
                ? ChartGeometry::speedColumnPath(
                      orvoPacket.columnExtremes(ChartGeometry::kSpeedQuantities, columns)[0], rect)
                : ChartGeometry::speedPath(packets, rect, columns);
        applyLayer(path, Assets::color(QString::fromLatin1(AssetName::kGraphZ)), QStringLiteral("Speed"));
        return;
    }
    platform::logLine(platform::lcPlayer(), "nil speedmodel");
    platform::logLine(platform::lcPlayer(), "OrvoGraphChartView::deleteChart");
    // Removing the sublayers drops a speed line left from an earlier model before the lone sheet
    // is added again.
    removeAllSublayers();
    orvoPacket.reset();
    drawSheet(rect);
}

void OrvoGraphChartView::drawRect(const QRectF&) {
    // A background colour set on the layer would hide what lies behind the chart, so it is made
    // transparent before drawing.
    if (ViewLayer::backgroundColor(this).isValid())
        ViewLayer::setBackgroundColor(this, Qt::transparent, false);
    drawChart(QRectF(rect()));
}
