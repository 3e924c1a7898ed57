#pragma once

#include <optional>

// How many metadata samples (GPS fixes with their G-sensor samples, data-track samples, data
// packets) one recording can hold. The parsers read and allocate no more than this, so that a
// damaged or hostile file (a box that claims gigabytes, the zeros a power cut leaves in a
// preallocated file) costs a few megabytes, never more than tens, and plays without the rest.
class SampleLimit {
public:
    // Samples per second of recording: cameras write 1 to 30; a sample per frame at 60 fps stays below.
    static constexpr int kPerSecond = 100;
    // Whatever the recording claims: 20 minutes at kPerSecond, hours at the cameras' usual rates.
    static constexpr int kMaxSamples = 120000;

    // The limit for a recording of `seconds`; none, or not a positive finite number, means
    // unknown and gives kMaxSamples.
    static int ForDuration(std::optional<double> seconds);
};
