/*
 * Holds the chart's optional packet model and a cache of its column extremes. A new model, or a
 * reset of a present one, drops the cache and asks the chart to redraw.
 */
#include "player/dataviews/ChartPacket.h"

#include <algorithm>

// Even assigning an empty optional clears the cache and repaints, unlike reset, which does nothing
// when there is no model.
ChartPacket& ChartPacket::operator=(std::optional<orvoPacketModel> model) {
    m_model = std::move(model);
    m_reduced.clear();
    m_reducedColumns = 0;
    repaint();
    return *this;
}

void ChartPacket::reset() {
    if (!m_model)
        return;
    m_model.reset();
    m_reduced.clear();
    m_reducedColumns = 0;
    repaint();
}

// The cache is keyed on `columns` and the exact ordered list of quantities; only a change in
// either recomputes. The reference stays valid until the next call, assignment or reset.
const std::vector<ChartGeometry::ColumnExtremes>&
ChartPacket::columnExtremes(std::span<const ChartGeometry::Quantity> quantities, int columns) const {
    if (!m_model) {
        m_reduced.clear();
        m_reducedColumns = 0;
        return m_reduced;
    }
    const bool same =
        m_reducedColumns == columns && std::equal(quantities.begin(), quantities.end(),
                                                  m_reducedQuantities.begin(), m_reducedQuantities.end());
    if (!same) {
        m_reduced.clear();
        for (const ChartGeometry::Quantity quantity : quantities)
            m_reduced.push_back(ChartGeometry::columnExtremes(m_model->packet, quantity, columns));
        m_reducedQuantities.assign(quantities.begin(), quantities.end());
        m_reducedColumns = columns;
    }
    return m_reduced;
}

// Without a chart, nothing is scheduled, but the model change still stands.
void ChartPacket::repaint() {
    // A draw empties an unusable model itself: update() only schedules, so no draw nests in another.
    if (m_chart)
        m_chart->update();
}
