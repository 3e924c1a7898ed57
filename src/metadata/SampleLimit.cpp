#include "metadata/SampleLimit.h"

#include <cmath>

int SampleLimit::ForDuration(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds >= double(kMaxSamples))
        return kMaxSamples;
    // A second of slack for samples written at the very end.
    const double limit = (std::ceil(*seconds) + 1) * kPerSecond;
    return limit < double(kMaxSamples) ? int(limit) : kMaxSamples;
}
