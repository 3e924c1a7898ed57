/*
 * Draws the G-sensor chart as four shape layers: a background sheet and x, y and z lines, rebuilt
 * by `drawChart` on every `drawRect`. When the packets outnumber the pixel columns, the three
 * lines come from the per-column extremes cached in `orvoPacket`. Otherwise each sample is drawn
 * directly. Without a model, the sublayers are removed and only the sheet is drawn.
 */
#include "player/dataviews/OrvoLineChartView.h"

#include "controls/ViewLayer.h"
#include "platform/ui/Assets.h"
#include "player/dataviews/ChartGeometry.h"

#include "platform/system/LogCategories.h"
#include <cstdio>

OrvoLineChartView::OrvoLineChartView(QWidget* parent) : ShapeLayerView(parent) {
    ViewLayer::setPaintsOwnLayer(this);
    ViewLayer::setWantsLayer(this, true);
}

void OrvoLineChartView::drawSheet(const QRectF& rect) {
    // Kind 3 selects the sheet layer in `applyLayer`.
    applyLayer(ChartGeometry::sheetPath(rect), Assets::color(QString::fromLatin1(AssetName::kChartSheet)), 3);
}

void OrvoLineChartView::applyLayer(const QPainterPath& path, const QColor& color, int kind) {
    ShapeLayer* layer = nullptr;
    // Kinds 0 to 2 are the x, y and z lines and 3 is the sheet; any other kind draws nothing.
    switch (kind) {
    case 0:
        layer = &xLayer;
        break;
    case 1:
        layer = &yLayer;
        break;
    case 2:
        layer = &zLayer;
        break;
    case 3:
        layer = &sheetLayer;
        break;
    default:
        return;
    }
    layer->path = path;
    layer->strokeColor = color;
    layer->fillColor = color;
    layer->lineWidth = 1.0;
    addSublayer(layer);
}

void OrvoLineChartView::drawChart(const QRectF& rect) {
    if (orvoPacket) {
        drawSheet(rect);
        const QList<OrvoVideoPacket>& packets = orvoPacket->packet;
        // The pixel column count depends on the device pixel ratio, so the same width can switch
        // between the reduced and the direct path on different screens.
        const int columns = ChartGeometry::columnCount(rect.width(), devicePixelRatioF());
        std::array<QPainterPath, 3> paths;
        if (packets.size() > columns) {
            // More samples than pixels: the columns' extremes, reduced once per recording and width.
            const auto& axes = orvoPacket.columnExtremes(ChartGeometry::kGsensorQuantities, columns);
            // The three entries of `kGsensorQuantities`, in order, feed the x, y and z paths; the
            // cached result is reused while the model and column count stay the same.
            paths = ChartGeometry::gsensorColumnPaths({&axes[0], &axes[1], &axes[2]}, rect);
        } else {
            paths = ChartGeometry::gsensorPaths(packets, rect, columns);
        }
        applyLayer(paths[0], Assets::color(QString::fromLatin1(AssetName::kGraphX)), 0);
        applyLayer(paths[1], Assets::color(QString::fromLatin1(AssetName::kGraphY)), 1);
        applyLayer(paths[2], Assets::color(QString::fromLatin1(AssetName::kGraphZ)), 2);
        return;
    }
    platform::logLine(platform::lcPlayer(), "OrvoLineChartView::deleteChart");
    // Removing the sublayers drops the x, y and z lines of an earlier model so only the sheet
    // remains.
    removeAllSublayers();
    orvoPacket.reset();
    drawSheet(rect);
}

void OrvoLineChartView::drawRect(const QRectF&) {
    // A valid layer background colour is cleared to transparent before each draw so it does not
    // cover what lies behind the chart.
    if (ViewLayer::backgroundColor(this).isValid())
        ViewLayer::setBackgroundColor(this, Qt::transparent, false);
    drawChart(QRectF(rect()));
}
