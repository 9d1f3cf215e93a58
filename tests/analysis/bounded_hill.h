// An independent reference for Hill fits under limits (tests and
// benchmarks): the least sum of squares of the Hill curve over (x, y) with
// EC50 within [lo, hi] and the slope within [0.1, 5], found apart from the
// simplex engine by a grid over ln EC50 and the slope, narrowed three times
// around its best node, with Min and the span (Max - Min) solved exactly at
// each node (the curve is linear in them). Max and Min of the result must lie
// within their own limits for it to be the least within all the limits;
// leastHillWithinAllLimits keeps them there too (the curve Min + |Max - Min|
// g, a small quadratic programme in Min and the span at each node, solved by
// trying every set of limits that may bind).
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

// The least of |Min + span g - y|^2 over Min and span >= 0 with Min in [minLo,
// minHi] and Max = Min + sign span in [maxLo, maxHi] (sign +1 or -1): every
// point where at most two of the limits bind, the feasible lowest.
struct HillLinearPart {
    double squares = HUGE_VAL, minimum = 0.0, maximum = 0.0;
};

inline HillLinearPart leastLinearHill(const std::vector<double>& g, const std::vector<double>& y, double sign,
                                      const double limits[5][2]) {
    const int n = static_cast<int>(y.size());
    double sg = 0.0, sgg = 0.0, sy = 0.0, sgy = 0.0;
    for (int i = 0; i < n; ++i) {
        sg += g[i];
        sgg += g[i] * g[i];
        sy += y[i];
        sgy += g[i] * y[i];
    }
    // Variables z = (m, s); constraints a.z <= b.
    struct Line {
        double a0, a1, b;
    };
    const Line lines[] = {{-1, 0, -limits[4][0]},      {1, 0, limits[4][1]},          {0, -1, 0.0},
                          {-1, -sign, -limits[3][0]}, {1, sign, limits[3][1]}};
    auto squares = [&](double m, double s) {
        double r = 0.0;
        for (int i = 0; i < n; ++i) r += (m + s * g[i] - y[i]) * (m + s * g[i] - y[i]);
        return r;
    };
    auto feasible = [&](double m, double s) {
        for (const Line& l : lines)
            if (l.a0 * m + l.a1 * s > l.b + 1e-9 * (1.0 + std::fabs(l.b))) return false;
        return true;
    };
    HillLinearPart best;
    auto consider = [&](double m, double s) {
        if (!std::isfinite(m) || !std::isfinite(s) || !feasible(m, s)) return;
        const double r = squares(m, s);
        if (r < best.squares) best = {r, m, m + sign * s};
    };
    // None binds: the normal equations.
    const double det = n * sgg - sg * sg;
    if (det > 0.0) consider((sy * sgg - sg * sgy) / det, (n * sgy - sg * sy) / det);
    // One binds: the least along its line m = p0 + t q0, s = p1 + t q1.
    for (const Line& l : lines) {
        const double norm = l.a0 * l.a0 + l.a1 * l.a1;
        const double p0 = l.a0 * l.b / norm, p1 = l.a1 * l.b / norm, q0 = -l.a1, q1 = l.a0;
        double num = 0.0, den = 0.0;
        for (int i = 0; i < n; ++i) {
            const double base = p0 + p1 * g[i] - y[i], dir = q0 + q1 * g[i];
            num += base * dir;
            den += dir * dir;
        }
        if (den > 0.0) consider(p0 - num / den * q0, p1 - num / den * q1);
    }
    // Two bind: their corner.
    for (const Line& l : lines)
        for (const Line& k : lines) {
            const double d = l.a0 * k.a1 - l.a1 * k.a0;
            if (&l < &k && std::fabs(d) > 1e-300) consider((l.b * k.a1 - l.a1 * k.b) / d, (l.a0 * k.b - l.b * k.a0) / d);
        }
    return best;
}

// The least within every limit of the table (rows EC50, slope, Max, Min).
inline BoundedHill leastHillWithinAllLimits(const std::vector<double>& x, const std::vector<double>& y,
                                            const double limits[5][2], int nodes = 120) {
    BoundedHill best;
    const int n = static_cast<int>(x.size());
    std::vector<double> g(n);
    auto node = [&](double ec50, double slope) {
        for (int i = 0; i < n; ++i) g[i] = 1.0 / (1.0 + std::pow(ec50 / x[i], slope));
        for (double sign : {1.0, -1.0}) {
            const HillLinearPart part = leastLinearHill(g, y, sign, limits);
            if (part.squares < best.squares) best = {part.squares, ec50, slope, part.maximum, part.minimum};
        }
    };
    const double lo = std::log(limits[1][0]), hi = std::log(limits[1][1]);
    double a0 = lo, a1 = hi, s0 = limits[2][0], s1 = limits[2][1];
    for (int zoom = 0; zoom < 5; ++zoom) {
        for (int i = 0; i <= nodes; ++i)
            for (int j = 0; j <= nodes; ++j) node(std::exp(a0 + (a1 - a0) * i / nodes), s0 + (s1 - s0) * j / nodes);
        const double da = 4.0 * (a1 - a0) / nodes, ds = 4.0 * (s1 - s0) / nodes, a = std::log(best.ec50);
        a0 = std::max(lo, a - da);
        a1 = std::min(hi, a + da);
        s0 = std::max(limits[2][0], best.slope - ds);
        s1 = std::min(limits[2][1], best.slope + ds);
    }
    return best;
}

}  // namespace ivale::fittest
