// An independent reference for Hill fits under limits (tests and
// benchmarks): the least sum of squares of the Hill curve over (x, y) with
// EC50 within [lo, hi] and the slope within [0.1, 5], found apart from the
// simplex engine by a grid over ln EC50 and the slope, narrowed three times
// around its best node, with Min and the span (Max - Min) solved exactly at
// each node (the curve is linear in them). Max and Min of the result must lie
// within their own limits for it to be the least within all the limits.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace ivale::fittest {

struct BoundedHill {
    double squares = HUGE_VAL;
    double ec50 = 0.0, slope = 0.0, maximum = 0.0, minimum = 0.0;
};

// `nodes` + 1 grid values along each axis at each narrowing.
inline BoundedHill leastHillWithinLimits(const std::vector<double>& x, const std::vector<double>& y, double lo,
                                         double hi, int nodes = 200) {
    BoundedHill best;
    const int n = static_cast<int>(x.size());
    std::vector<double> g(n);
    auto node = [&](double ec50, double slope) {
        double sg = 0.0, sgg = 0.0, sy = 0.0, sgy = 0.0;
        for (int i = 0; i < n; ++i) {
            g[i] = 1.0 / (1.0 + std::pow(ec50 / x[i], slope));
            sg += g[i];
            sgg += g[i] * g[i];
            sy += y[i];
            sgy += g[i] * y[i];
        }
        const double det = n * sgg - sg * sg;
        if (!(det > 0.0)) return;
        const double span = (n * sgy - sg * sy) / det, minimum = (sy - span * sg) / n;
        double squares = 0.0;
        for (int i = 0; i < n; ++i) squares += (minimum + span * g[i] - y[i]) * (minimum + span * g[i] - y[i]);
        if (span >= 0.0 && squares < best.squares) best = {squares, ec50, slope, minimum + span, minimum};
    };
    double a0 = std::log(lo), a1 = std::log(hi), s0 = 0.1, s1 = 5.0;
    for (int zoom = 0; zoom < 4; ++zoom) {
        for (int i = 0; i <= nodes; ++i)
            for (int j = 0; j <= nodes; ++j) node(std::exp(a0 + (a1 - a0) * i / nodes), s0 + (s1 - s0) * j / nodes);
        const double da = 4.0 * (a1 - a0) / nodes, ds = 4.0 * (s1 - s0) / nodes, a = std::log(best.ec50);
        a0 = std::max(std::log(lo), a - da);
        a1 = std::min(std::log(hi), a + da);
        s0 = std::max(0.1, best.slope - ds);
        s1 = std::min(5.0, best.slope + ds);
    }
    return best;
}

}  // namespace ivale::fittest
