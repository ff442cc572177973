/*
 * Rounds first, then checks the range, so the rounded value decides overflow.
 */
#include "base/Failure.h"
#include "platform/Locale.h"

#include <cmath>

namespace platform {
namespace {
double RoundHalfEven(double value) {
    // NaN would pass the callers' range checks and reach the cast.
    if (std::isnan(value)) base::Raise(base::kOverflow);
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5) return floor + 1;
    if (diff < 0.5) return floor;
    // 2.5 gives 2; -2.5 has floor -3, which is odd, so it gives -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}
}  // namespace

std::int32_t RoundToInt32(double value) {
    const double r = RoundHalfEven(value);
    if (r < -2147483648.0 || r > 2147483647.0) base::Raise(base::kOverflow);
    return static_cast<std::int32_t>(r);
}

std::int16_t RoundToInt16(double value) {
    const double r = RoundHalfEven(value);
    // 32767.5 becomes 32768 and raises; -32768.5 becomes -32768 and fits.
    if (r < -32768.0 || r > 32767.0) base::Raise(base::kOverflow);
    return static_cast<std::int16_t>(r);
}

}  // namespace platform
