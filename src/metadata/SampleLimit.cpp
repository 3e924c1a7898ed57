#include "metadata/SampleLimit.h"

#include <cmath>

namespace {

int perSecond(std::optional<double> seconds, int rate, int ceiling, int unknown) {
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return unknown;
    if (*seconds >= double(ceiling))
        return ceiling;
    // A second of slack for samples written at the very end.
    const double limit = (std::ceil(*seconds) + 1) * rate;
    return limit < double(ceiling) ? int(limit) : ceiling;
}

} // namespace

int SampleLimit::ForDuration(std::optional<double> seconds) {
    return perSecond(seconds, kPerSecond, kMaxSamples, kMaxSamples);
}

int SampleLimit::ReadForDuration(std::optional<double> seconds) {
    // Without a length a dense track cannot be told from a box of zeros: no more than are kept.
    return perSecond(seconds, kReadPerSecond, kMaxRead, kMaxSamples);
}
