#pragma once

#include "metadata/orvoPacketModel.h"
#include "player/dataviews/ChartGeometry.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <span>
#include <vector>

// The packet model a chart draws (its `orvoPacket`): an optional
// orvoPacketModel that asks its chart to repaint whenever a model is set or
// the model is emptied, so the chart never keeps showing the previous
// recording, or nothing, until something else repaints it.
class ChartPacket {
public:
    explicit ChartPacket(QWidget* chart) : m_chart(chart) {}
    ChartPacket(const ChartPacket&) = delete;
    ChartPacket& operator=(const ChartPacket&) = delete;

    // Sets the model (none empties it) and schedules a repaint of the chart.
    ChartPacket& operator=(std::optional<orvoPacketModel> model);
    // Empties the model; repaints only when there was one.
    void reset();

    bool has_value() const { return m_model.has_value(); }
    explicit operator bool() const { return m_model.has_value(); }
    const orvoPacketModel& operator*() const { return *m_model; }
    const orvoPacketModel* operator->() const { return &*m_model; }
    const std::optional<orvoPacketModel>& model() const { return m_model; }

    // The model's `quantities` reduced to `columns` pixel columns, one entry
    // per quantity (ChartGeometry::columnExtremes). Made once per model and
    // column count and kept: a chart repaints ten times a second while the
    // position marker moves over it. Empty without a model.
    const std::vector<ChartGeometry::ColumnExtremes>&
    columnExtremes(std::span<const ChartGeometry::Quantity> quantities, int columns) const;

private:
    void repaint();

    QPointer<QWidget> m_chart;
    std::optional<orvoPacketModel> m_model;
    mutable std::vector<ChartGeometry::Quantity> m_reducedQuantities;
    mutable int m_reducedColumns = 0;
    mutable std::vector<ChartGeometry::ColumnExtremes> m_reduced;
};
