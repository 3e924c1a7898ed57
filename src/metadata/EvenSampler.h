#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Keeps at most `limit` samples of a track, spread evenly over all of it: those at 0, Stride(),
// 2 Stride(), ... of the run. The players place sample i of n at i / n of the recording, so a
// track with more samples than a recording keeps shows what happened at each moment, not its
// first minutes stretched over the whole.
//
// The run's length need not be known beforehand (SampleLimit::StrideFor is the stride for one
// that is): when the kept samples reach the limit, every second one is dropped and the stride
// doubles, so the kept ones always span what was offered and memory stays bounded.
template <typename T> class EvenSampler {
public:
    explicit EvenSampler(std::size_t limit) : m_limit(std::max<std::size_t>(limit, 1)) {}

    // Counts the next sample of the run; true when it is one to keep: hand it to Keep then.
    bool Next() { return m_seen++ % m_stride == 0; }

    // Keeps the sample Next() has just counted. Kept ones at the limit are halved first, which
    // may leave this one out.
    void Keep(T sample) {
        const uint64_t index = m_seen - 1;
        while (m_kept.size() >= m_limit) {
            Halve();
            if (index % m_stride != 0)
                return;
        }
        m_kept.push_back(std::move(sample));
    }

    // Drops every second kept sample and doubles the stride: for a caller that bounds more than
    // the count (the bytes the kept samples hold).
    void Halve() {
        std::size_t to = 0;
        for (std::size_t from = 0; from < m_kept.size(); from += 2, ++to) {
            if (to != from)
                m_kept[to] = std::move(m_kept[from]);
        }
        m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(to), m_kept.end());
        m_stride *= 2;
    }

    uint64_t Seen() const { return m_seen; }
    uint64_t Stride() const { return m_stride; }
    // The kept samples, in the order of the run; they may be changed, not added or removed.
    std::vector<T>& Kept() { return m_kept; }

private:
    std::size_t m_limit;
    std::vector<T> m_kept;
    uint64_t m_seen = 0;
    uint64_t m_stride = 1;
};
