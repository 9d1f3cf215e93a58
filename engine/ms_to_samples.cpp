#include "engine/ms_to_samples.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace ivale {

namespace {

// A value that is exactly a float is read as the shortest decimal that names
// that float (0.3f -> 0.3); any other double is already its own decimal.
double decimalValue(double v) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(v) || static_cast<double>(f) != v) return v;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, f);
    double d = v;
    std::from_chars(text, written.ptr, d);
    return d;
}

constexpr double kSampleTolerance = 1e-6;

}  // namespace

int msToSamples(double timeMs, double intervalMs) {
    if (std::isnan(timeMs) || !std::isfinite(intervalMs) || intervalMs <= 0.0) return 0;
    const double q = decimalValue(timeMs) / decimalValue(intervalMs);
    const double n = std::floor(std::fabs(q) + kSampleTolerance);
    if (n >= 2147483647.0) return q > 0 ? INT_MAX : INT_MIN;
    const int i = static_cast<int>(n);
    return q < 0 ? -i : i;
}

}  // namespace ivale
