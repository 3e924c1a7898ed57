#pragma once

#include <cstdint>
#include <optional>

// How many metadata samples (GPS fixes with their G-sensor samples, data-track samples, data
// packets) one recording keeps, and how many of them are looked at. The parsers read and allocate
// no more than this, so that a damaged or hostile file (a box that claims gigabytes, the zeros a
// power cut leaves in a preallocated file) costs a few megabytes, never more than tens, and plays
// without the rest. A dense track, of more samples than are kept, keeps samples spread evenly over
// the whole recording (EvenSampler).
class SampleLimit {
public:
    // Samples per second of recording kept: cameras write 1 to 30; a sample per frame at 60 fps stays below.
    static constexpr int kPerSecond = 100;
    // Whatever the recording claims: 20 minutes at kPerSecond, hours at the cameras' usual rates.
    static constexpr int kMaxSamples = 120000;
    // Samples per second of recording looked at: a dense track writes a sample a millisecond.
    static constexpr int kReadPerSecond = 1000;
    // Samples looked at whatever the recording claims: two hours at kReadPerSecond.
    static constexpr int kMaxRead = 7200000;

    // The samples kept of a recording of `seconds`; none, or not a positive finite number, means
    // unknown and gives kMaxSamples.
    static int ForDuration(std::optional<double> seconds);
    // The samples looked at in a recording of `seconds`, the rest are not read; unknown gives
    // kMaxSamples.
    static int ReadForDuration(std::optional<double> seconds);

    // The stride that keeps at most `limit` of a track of `count` samples: samples 0, stride,
    // 2 stride, ... are kept, spread evenly over the track.
    static uint64_t StrideFor(uint64_t count, uint64_t limit) {
        return limit == 0 || count <= limit ? 1 : (count + limit - 1) / limit;
    }
    // How many of a track of `count` samples are kept at `stride` (at least 1).
    static uint64_t KeptAt(uint64_t count, uint64_t stride) { return (count + stride - 1) / stride; }
};
