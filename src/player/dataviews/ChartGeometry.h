#pragma once

#include "metadata/OrvoVideoPacket.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <array>
#include <optional>
#include <vector>

// The paths of the data panel's charts, in a view's unflipped coordinates
// (y growing upwards). Computed in 32-bit floats.
namespace ChartGeometry {

// One quantity of the samples a chart draws (gsensor_x ... gps_speed).
using Quantity = std::optional<float> OrvoVideoPacket::*;

// A quantity reduced to pixel columns: for each column the least and the
// greatest finite value among the samples it covers (NaN for both when it
// covers none). A chart of many more samples than pixels draws these, so
// drawing costs the same for any number of samples and no peak is lost.
struct ColumnExtremes {
    std::vector<float> low;
    std::vector<float> high;
};

// The number of pixel columns of a chart `width` points wide shown at
// `devicePixelRatio` (at least 1).
int columnCount(double width, double devicePixelRatio = 1.0);

// The extremes of `quantity` over `columns` equal columns: column c covers the
// samples from n * c / columns up to n * (c + 1) / columns.
ColumnExtremes columnExtremes(const QList<OrvoVideoPacket>& packets, Quantity quantity, int columns);

// The grid: five horizontal lines over `rect` raised by half a point and one
// point lower (so 1-point lines fall on whole pixels): the bottom edge, the
// quarter lines and the top edge.
QPainterPath sheetPath(const QRectF& rect);

// One path per G-sensor axis (x, y, z). Sample i of n is a horizontal
// segment from rect.width / n * i to the next such x (starting at x = 0 of
// the view, not at rect's left edge), at rect.minY + (v + 2) * rect.height / 4:
// -2 g on the bottom edge, 0 on the middle line, +2 g on the top edge. Values
// outside that range are drawn outside the grid; an absent or non-finite value
// leaves a gap. With more samples than `columns` (0: one per point of the
// width) the paths are those of the samples' column extremes (below).
std::array<QPainterPath, 3> gsensorPaths(const QList<OrvoVideoPacket>& packets, const QRectF& rect,
                                         int columns = 0);
// The same from each axis' column extremes: a column whose samples all lie
// at one height is a horizontal segment across it, any other a vertical one
// in its middle from its least to its greatest value.
std::array<QPainterPath, 3> gsensorColumnPaths(const std::array<const ColumnExtremes*, 3>& axes,
                                               const QRectF& rect);

// The speed path: the same segments at rect.minY + rect.height / 200 * speed
// (0 to 200 km/h over the height; higher speeds above it), reduced to column
// extremes like the G-sensor paths.
QPainterPath speedPath(const QList<OrvoVideoPacket>& packets, const QRectF& rect, int columns = 0);
QPainterPath speedColumnPath(const ColumnExtremes& speeds, const QRectF& rect);

// The quantities of each chart, in the order of their paths.
inline constexpr std::array<Quantity, 3> kGsensorQuantities = {
    &OrvoVideoPacket::gsensor_x, &OrvoVideoPacket::gsensor_y, &OrvoVideoPacket::gsensor_z};
inline constexpr std::array<Quantity, 1> kSpeedQuantities = {&OrvoVideoPacket::gps_speed};

} // namespace ChartGeometry
