// The Hill fit's start from its own points (see hill_start.h).
#include "analysis/hill_start.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analysis/fit_problem.h"
#include "analysis/fit_settings.h"

namespace ivale {

// Nothing is written to start until every check has passed, so on false the caller keeps its own
// seeds.
bool hillDataStart(int code, const FitPoints& points, const FitSettings& settings, std::span<double> start) {
    if (code != 6 || start.size() < 4) return false;
    for (int p = 1; p <= 4; ++p)
        if (settings.held(p)) return false;
    std::vector<std::pair<double, double>> byConcentration;
    for (int i = 0; i < points.size(); ++i)
        if (points.x[i] > 0.0f && std::isfinite(points.y[i])) byConcentration.emplace_back(points.x[i], points.y[i]);
    std::sort(byConcentration.begin(), byConcentration.end());
    // After sorting, the lowest and highest concentrations sit first and last; if they are equal,
    // there is no scale to place EC50 on.
    if (byConcentration.size() < 2 || byConcentration.front().first == byConcentration.back().first) return false;
    const double bottom = byConcentration.front().second, top = byConcentration.back().second;
    const double half = 0.5 * (bottom + top);
    // Where the responses first cross half-way, by the logarithm of the
    // concentration; the middle of the concentrations where none does.
    double ec50 = std::sqrt(byConcentration.front().first * byConcentration.back().first);
    for (std::size_t i = 1; i < byConcentration.size(); ++i) {
        const auto [x0, y0] = byConcentration[i - 1];
        const auto [x1, y1] = byConcentration[i];
        // A pair is used only if its responses lie on both sides of half or touch it; equal
        // responses or concentrations would divide by zero. For example, from (1, 0) to (100, 10)
        // with half 5: f = 0.5 and EC50 = exp(ln 100 / 2) = 10.
        if ((y0 - half) * (y1 - half) > 0.0 || y0 == y1 || x0 == x1) continue;
        const double f = (half - y0) / (y1 - y0);
        ec50 = std::exp(std::log(x0) + f * (std::log(x1) - std::log(x0)));
        break;
    }
    const double x[4] = {ec50, 1.0, top, bottom};
    for (int p = 1; p <= 4; ++p) {
        double lo = 0.0, hi = 0.0;
        // A row is clamped only while limits are on and its range is valid; otherwise the raw
        // start is kept.
        start[p - 1] = settings.limitsOn && settings.range(p, lo, hi) ? std::clamp(x[p - 1], lo, hi) : x[p - 1];
    }
    return true;
}

}  // namespace ivale
