/*
 * Turns a list of samples into QPainterPaths for the charts. When there are no more samples than
 * columns, each sample gets its own horizontal segment. With more, columnExtremes reduces each
 * quantity to a least and greatest value per column, and columnPath draws each column as a
 * vertical stroke, or as a segment when both values are equal. gsensorPaths and speedPath choose
 * between the two through reducedColumns. The ColumnPath functions take extremes already computed,
 * so a caller can reuse them. Every height passes through heldInReach, and non-finite values leave
 * gaps.
 */
#include "player/dataviews/ChartGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ChartGeometry {

namespace {

// Values far outside the chart still draw outside it; beyond this distance
// they are held at it, which looks the same and keeps the painter's
// coordinates in a range it handles.
constexpr float kFarOutside = 100000.0f;

// The most columns a chart is reduced to (a wider one draws no finer).
constexpr int kMaxColumns = 1 << 16;

// Example: with rect.y 0 and height 100, heights are held to [-100000, 100100], so a height of 1e9
// is drawn at 100100.
float heldInReach(float y, const QRectF& rect) {
    const float low = static_cast<float>(rect.y()) - kFarOutside;
    const float high = static_cast<float>(rect.y() + rect.height()) + kFarOutside;
    return std::clamp(y, low, high);
}

// Appends one sample's horizontal segment at height y.
void addSegment(QPainterPath& path, float x, float width, float y, const QRectF& rect) {
    // Checked before clamping; otherwise an infinity would land on the reach limit instead of
    // leaving a gap. The NaN of an empty column also leaves a gap here.
    if (!std::isfinite(y))
        return;
    y = heldInReach(y, rect);
    path.moveTo(x, y);
    path.lineTo(x + width, y);
}

// One column's mark: its extremes' heights `low` and `high` (y of the least
// and of the greatest value).
void addColumn(QPainterPath& path, float x, float width, float low, float high, const QRectF& rect) {
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    // When both extremes are equal, the column is drawn across its full width rather than as a
    // vertical stroke of no length.
    if (low == high) {
        addSegment(path, x, width, low, rect);
        return;
    }
    const float middle = x + width * 0.5f;
    path.moveTo(middle, heldInReach(low, rect));
    path.lineTo(middle, heldInReach(high, rect));
}

// The path of one quantity's column extremes, `toY` giving the height of a value.
template <typename ToY> QPainterPath columnPath(const ColumnExtremes& extremes, const QRectF& rect, ToY toY) {
    QPainterPath path;
    const std::size_t columns = extremes.low.size();
    // Extremes whose two vectors differ in size give an empty path.
    if (columns == 0 || extremes.high.size() != columns)
        return path;
    // Example: a 100-point-wide rect with 400 columns gives columns 0.25 wide. x starts at 0, not
    // at rect.x().
    const float width = static_cast<float>(rect.width()) / static_cast<float>(columns);
    for (std::size_t c = 0; c < columns; ++c)
        addColumn(path, width * static_cast<float>(c), width, toY(extremes.low[c]), toY(extremes.high[c]),
                  rect);
    return path;
}

// The columns to draw `count` samples in: none when every sample gets a segment of its own.
int reducedColumns(qsizetype count, const QRectF& rect, int columns) {
    // A non-positive `columns` means one per point of the width at ratio 1. Example: 300 samples
    // in a 200-point width give 200 columns, while 150 samples give 0, so each sample is drawn
    // alone.
    if (columns <= 0)
        columns = columnCount(rect.width());
    return count > columns ? columns : 0;
}

} // namespace

// Example: a width of 100.4 at ratio 2 gives ceil(200.8) = 201 columns. A NaN, zero or negative
// width fails the `>= 1` test and gives 1. A huge width is capped at 65536.
int columnCount(double width, double devicePixelRatio) {
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    const double pixels = std::ceil(width * ratio);
    if (!(pixels >= 1.0))
        return 1;
    return pixels >= kMaxColumns ? kMaxColumns : static_cast<int>(pixels);
}

ColumnExtremes columnExtremes(const QList<OrvoVideoPacket>& packets, Quantity quantity, int columns) {
    // The clamp keeps the divisions below from dividing by zero and bounds the allocation.
    columns = std::clamp(columns, 1, kMaxColumns);
    const float none = std::numeric_limits<float>::quiet_NaN();
    ColumnExtremes extremes;
    extremes.low.assign(static_cast<std::size_t>(columns), none);
    extremes.high.assign(static_cast<std::size_t>(columns), none);
    const qint64 count = packets.size();
    for (int c = 0; c < columns; ++c) {
        // Integer split: 10 samples over 4 columns cover [0,2), [2,5), [5,7) and [7,10). With
        // fewer samples than columns, some columns cover none and stay NaN.
        const qint64 from = count * c / columns;
        const qint64 to = count * (c + 1) / columns;
        float low = std::numeric_limits<float>::infinity();
        float high = -low;
        for (qint64 i = from; i < to; ++i) {
            const std::optional<float>& value = packets[i].*quantity;
            if (!value || !std::isfinite(*value))
                continue;
            low = std::min(low, *value);
            high = std::max(high, *value);
        }
        // This is false only when no finite sample was seen (infinity > -infinity), which leaves
        // both values NaN.
        if (low <= high) {
            extremes.low[static_cast<std::size_t>(c)] = low;
            extremes.high[static_cast<std::size_t>(c)] = high;
        }
    }
    return extremes;
}

QPainterPath sheetPath(const QRectF& rect) {
    const float minX = static_cast<float>(rect.x());
    const float width = static_cast<float>(rect.width());
    const float minY = static_cast<float>(rect.y()) + 0.5f;
    const float height = static_cast<float>(rect.height()) - 1.0f;
    QPainterPath path;
    for (int k = 0; k <= 4; ++k) {
        const float y = minY + height * 0.25f * static_cast<float>(k);
        path.moveTo(minX, y);
        path.lineTo(minX + width, y);
    }
    return path;
}

std::array<QPainterPath, 3> gsensorPaths(const QList<OrvoVideoPacket>& packets, const QRectF& rect,
                                         int columns) {
    std::array<QPainterPath, 3> paths;
    if (packets.isEmpty())
        return paths;
    if (const int reduced = reducedColumns(packets.size(), rect, columns)) {
        std::array<ColumnExtremes, 3> axes;
        for (std::size_t axis = 0; axis < 3; ++axis)
            axes[axis] = columnExtremes(packets, kGsensorQuantities[axis], reduced);
        // The pointers refer to the local `axes`, which gsensorColumnPaths finishes with before
        // this return.
        return gsensorColumnPaths({&axes[0], &axes[1], &axes[2]}, rect);
    }
    const float step = static_cast<float>(rect.width()) / static_cast<float>(packets.size());
    const float minY = static_cast<float>(rect.y());
    const float height = static_cast<float>(rect.height());
    for (qsizetype i = 0; i < packets.size(); ++i) {
        const OrvoVideoPacket& packet = packets[i];
        const float x = step * static_cast<float>(i);
        const std::optional<float> values[3] = {packet.gsensor_x, packet.gsensor_y, packet.gsensor_z};
        for (int axis = 0; axis < 3; ++axis) {
            if (values[axis])
                addSegment(paths[axis], x, step, minY + (*values[axis] + 2.0f) * height * 0.25f, rect);
        }
    }
    return paths;
}

std::array<QPainterPath, 3> gsensorColumnPaths(const std::array<const ColumnExtremes*, 3>& axes,
                                               const QRectF& rect) {
    const float minY = static_cast<float>(rect.y());
    const float height = static_cast<float>(rect.height());
    // The same formula as the per-sample path, so reduced and unreduced charts line up. Example:
    // with height 80, v = 1 gives minY + 60.
    const auto toY = [minY, height](float v) { return minY + (v + 2.0f) * height * 0.25f; };
    std::array<QPainterPath, 3> paths;
    for (std::size_t axis = 0; axis < 3; ++axis)
        if (axes[axis])
            paths[axis] = columnPath(*axes[axis], rect, toY);
    return paths;
}

QPainterPath speedPath(const QList<OrvoVideoPacket>& packets, const QRectF& rect, int columns) {
    QPainterPath path;
    if (packets.isEmpty())
        return path;
    // kSpeedQuantities[0] is gps_speed.
    if (const int reduced = reducedColumns(packets.size(), rect, columns))
        return speedColumnPath(columnExtremes(packets, kSpeedQuantities[0], reduced), rect);
    const float step = static_cast<float>(rect.width()) / static_cast<float>(packets.size());
    const float minY = static_cast<float>(rect.y());
    const float height = static_cast<float>(rect.height());
    for (qsizetype i = 0; i < packets.size(); ++i) {
        if (const std::optional<float> speed = packets[i].gps_speed)
            addSegment(path, step * static_cast<float>(i), step, minY + height / 200.0f * *speed, rect);
    }
    return path;
}

QPainterPath speedColumnPath(const ColumnExtremes& speeds, const QRectF& rect) {
    const float minY = static_cast<float>(rect.y());
    const float height = static_cast<float>(rect.height());
    return columnPath(speeds, rect, [minY, height](float s) { return minY + height / 200.0f * s; });
}

} // namespace ChartGeometry
