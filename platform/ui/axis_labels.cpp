#include "platform/ui/axis_labels.h"
#include "fileio/point_numbers.h"
#include "fileio/text_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace ivale::ui {

namespace {

constexpr int MAX_DIGITS = 15;

// Exponent, a multiple of 3, that brings |v| into [1, 1000).
int engineeringExponent(double v) {
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    return (e >= 0 ? e / 3 : (e - 2) / 3) * 3;
}

std::string label(double v, int digits, bool engineering, int exponent) {
    char buf[64];
    if (v == 0.0) v = 0.0;   // never "-0"
    if (!engineering) pointSnprintf(buf, sizeof buf, "%.*f", digits, v);
    else if (v == 0.0) return "0";
    else pointSnprintf(buf, sizeof buf, "%.*fe%d", digits, v / std::pow(10.0, exponent), exponent);
    return buf;
}

}  // namespace

std::vector<std::string> axisTickLabels(const std::vector<double>& ticks) {
    double maxAbs = 0.0, step = 0.0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        if (!std::isfinite(ticks[i])) continue;
        maxAbs = std::max(maxAbs, std::fabs(ticks[i]));
        if (i > 0 && std::isfinite(ticks[i - 1])) {
            const double gap = std::fabs(ticks[i] - ticks[i - 1]);
            if (gap > 0 && (step == 0.0 || gap < step)) step = gap;
        }
    }
    if (step == 0.0) step = maxAbs;
    // Ticks are sums of steps: a zero tick may come out as 1e-17.
    std::vector<double> values(ticks);
    for (double& v : values)
        if (std::isfinite(v) && std::fabs(v) < step * 1e-9) v = 0.0;

    double minAbs = 0.0;   // the smallest tick that is not zero
    for (double v : values)
        if (std::isfinite(v) && v != 0.0 && (minAbs == 0.0 || std::fabs(v) < minAbs)) minAbs = std::fabs(v);
    bool engineering = maxAbs > 0 && (maxAbs < 1e-3 || maxAbs >= 1e6);
    const int exponent = engineering ? engineeringExponent(minAbs > 0.0 ? minAbs : maxAbs) : 0;
    if (engineering && (exponent == 0 || exponent == 3) && maxAbs < 1e7) engineering = false;
    const int shift = engineering ? exponent : 0;
    const double scaledStep = step / std::pow(10.0, shift);
    int digits = scaledStep > 0 ? static_cast<int>(std::ceil(-std::log10(scaledStep) - 1e-9)) : 0;
    digits = std::clamp(digits, 0, MAX_DIGITS);

    // A label must read back as its tick, not merely differ from its
    // neighbours: ticks 2.5 apart need a second digit ("0.25e6", not "0.2e6").
    const double tolerance = step / 10.0;
    std::vector<std::string> out;
    for (;; ++digits) {
        out.clear();
        std::set<std::string> seen;
        bool good = true;
        for (double v : values) {
            out.push_back(std::isfinite(v) ? label(v, digits, engineering, shift) : std::string());
            if (!std::isfinite(v)) continue;
            if (!seen.insert(out.back()).second) good = false;
            double shown = 0.0;
            leadingDouble(out.back().c_str(), shown);
            if (std::fabs(shown - v) > tolerance) good = false;
        }
        if (good || digits >= MAX_DIGITS) return out;
    }
}

}  // namespace ivale::ui
