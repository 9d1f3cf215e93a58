// The dwell-time fit's second look from the linear part of its likelihood
// (see dwell_start.h).
#include "singlechannel/dwell_start.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/simplex.h"
#include "fitlimits/fit_limit_tables.h"
#include "singlechannel/dwell_fit.h"
#include "singlechannel/sc_state.h"

namespace ivale {

namespace {

constexpr int BINS = 60;              // logarithmic bins of the fitted intervals
constexpr int MOST_SETS = 10000;      // time-constant sets tried at most
constexpr int TAUS_PER_DECADE = 10;   // grid density at most
constexpr int SHARE_STEPS = 20;       // EM steps on the shares of one set
constexpr double ONE_STANDARD_ERROR = 0.5;

using Counts = DwellGridCounts;

// The fitted intervals counted in bins (dwell_start.h), without the grid's range.
Counts countIntervals(const float* list, int count) {
    Counts c;
    const double lo = sc_xmin, hi = sc_xmax;
    const double first = lo > 0.0 ? lo : hi * 1e-6;
    if (!(hi > first)) return c;
    c.edges.resize(BINS + 1);
    for (int b = 0; b <= BINS; b++) c.edges[b] = first * std::pow(hi / first, static_cast<double>(b) / BINS);
    c.edges[0] = lo;
    c.n.assign(BINS, 0.0);
    const double scale = BINS / std::log(hi / first);
    for (int i = 0; i < count; i++) {
        const double t = list[i];
        if (!(lo <= t && t <= hi)) continue;
        const int b = t <= first ? 0 : std::min(BINS - 1, static_cast<int>(std::log(t / first) * scale));
        c.n[b] += 1.0;
        c.total += 1.0;
    }
    return c;
}

double insideRange(double tau) { return std::exp(-sc_xmin / tau) - std::exp(-sc_xmax / tau); }

// The probability of each bin for an exponential of time constant tau
// truncated to the range (empty when the range holds none of it).
std::vector<double> binProbabilities(const Counts& c, double tau) {
    const double P = insideRange(tau);
    if (!(P > 1e-300)) return {};
    std::vector<double> q(BINS);
    for (int b = 0; b < BINS; b++) q[b] = (std::exp(-c.edges[b] / tau) - std::exp(-c.edges[b + 1] / tau)) / P;
    return q;
}

// Binned log-likelihood of components with bin probabilities q[k] and
// shares v; with `steps`, EM first moves the shares to their best values.
double bestShares(const Counts& c, const std::vector<const std::vector<double>*>& q, std::vector<double>& v,
                  int steps) {
    const std::size_t k = q.size();
    std::vector<double> s(BINS);
    auto mixture = [&] {
        for (int b = 0; b < BINS; b++) {
            double sum = 0.0;
            for (std::size_t j = 0; j < k; j++) sum += v[j] * (*q[j])[b];
            s[b] = std::max(sum, 1e-300);
        }
    };
    for (int step = 0; step < steps; step++) {
        mixture();
        for (int b = 0; b < BINS; b++) s[b] = c.n[b] / s[b];
        for (std::size_t j = 0; j < k; j++) {
            double sum = 0.0;
            for (int b = 0; b < BINS; b++) sum += s[b] * (*q[j])[b];
            v[j] *= sum / c.total;
        }
    }
    mixture();
    double L = 0.0;
    for (int b = 0; b < BINS; b++)
        if (c.n[b] > 0.0) L += c.n[b] * std::log(s[b]);
    return L;
}

// The limits of component i's time constant (none: 0 to infinity).
void tauLimits(int i, double& lo, double& hi) {
    const int row = 2 * i - 1;
    lo = 0.0;
    hi = HUGE_VAL;
    if (FITLIMITS && sc_hiloparameter[row][0] < sc_hiloparameter[row][1]) {
        lo = sc_hiloparameter[row][0];
        hi = sc_hiloparameter[row][1];
    }
}

// The range of time constants the grid covers: a tenth of the range's start
// to ten times its end, within what the limits in force allow any
// component (limits set on one component leave the others their range).
bool tauRange(int k, double& lo, double& hi) {
    double lowest = HUGE_VAL, highest = 0.0;
    for (int i = 1; i <= k; i++) {
        double a = 0.0, b = 0.0;
        tauLimits(i, a, b);
        lowest = std::min(lowest, a);
        highest = std::max(highest, b);
    }
    lo = std::max((sc_xmin > 0.0 ? sc_xmin : sc_xmax * 1e-6) / 10.0, lowest);
    hi = std::min(10.0 * sc_xmax, highest);
    return lo > 0.0 && hi > lo;
}

// Component `away.component`'s limits lo to hi, first narrowed to the
// grid's own range (first to last: a limit typed as 0 or left open becomes
// the grid's end, so the range always has two finite, positive ends), then
// to the part away from its limit (the lower when `away.fromLower`): from
// the geometric middle of the range on, or twice (half) the limit where
// that is nearer; with `away.alone`, the last step of the grid (ratio
// `step`) before the other limit.
void awayFromLimit(const DwellGridAway& away, double first, double last, double step, double& lo, double& hi) {
    lo = std::max(lo, first);
    hi = std::min(hi, last);
    if (away.alone) {
        if (away.fromLower)
            lo = std::max(lo, hi / step);
        else
            hi = std::min(hi, lo * step);
        return;
    }
    if (away.fromLower)
        lo = std::min(2.0 * lo, std::sqrt(lo * hi));
    else
        hi = std::max(0.5 * hi, std::sqrt(lo * hi));
}

// The components that take the time constants taus (ascending) within their
// limits: component[j] takes taus[j]; false where no assignment keeps every
// one within its limits. Each time constant in turn goes to the component,
// of those whose range it lies in and that have none yet, whose range ends
// first (the first in order among equals): that finds an assignment
// wherever one exists, and with the same limits for all it is the order of
// the time constants. `grid`: the grid's time constants (ascending), whose
// ends bound the range of the component kept away from a limit.
bool assignWithinLimits(const std::vector<double>& taus, std::vector<int>& component, const DwellGridAway* away,
                        const std::vector<double>& grid, double step) {
    const int k = static_cast<int>(taus.size());
    std::vector<char> taken(k + 1, 0);
    component.assign(k, 0);
    for (int j = 0; j < k; j++) {
        int chosen = 0;
        double end = HUGE_VAL;
        for (int i = 1; i <= k; i++) {
            double lo = 0.0, hi = 0.0;
            tauLimits(i, lo, hi);
            if (away && away->component == i) awayFromLimit(*away, grid.front(), grid.back(), step, lo, hi);
            if (taken[i] || taus[j] < lo || taus[j] > hi) continue;
            if (!chosen || hi < end) {
                chosen = i;
                end = hi;
            }
        }
        if (!chosen) return false;
        taken[chosen] = 1;
        component[j] = chosen;
    }
    if (away && away->alone)
        for (int j = 0; j < k; j++)
            if (component[j] == away->component)
                for (int i = 0; i < k; i++)
                    if (i != j && taus[i] < 2.0 * taus[j] && taus[j] < 2.0 * taus[i]) return false;
    return true;
}

double choose(int n, int k) {
    double c = 1.0;
    for (int i = 1; i <= k; i++) c = c * (n - k + i) / i;
    return c;
}

bool anyFixed(int k) {
    if (!FIXED) return false;
    for (int v = 1; v <= 2 * k - 1 && v < FIT_LIMIT_ROWS; v++)
        if (fixedvar[v]) return true;
    return false;
}

}  // namespace

DwellGridCounts dwellGridCounts() {
    const int k = scNumComponents();
    int count = 0;
    const float* list = fittedDwells(count);
    double lo = 0.0, hi = 0.0;
    if (!list || anyFixed(k) || !tauRange(k, lo, hi)) return {};
    Counts c = countIntervals(list, count);
    c.lo = lo;
    c.hi = hi;
    c.ready = c.total >= 10.0 * k;
    return c;
}

namespace {

// The grid set of k time constants, each within its component's limits,
// whose best shares give the highest binned log-likelihood above `above`:
// its time constants and areas (percent of the whole distribution) by
// component, from 1. False where no set lies above.
bool bestGridSet(const Counts& c, int k, double above, std::vector<double>& tausOut, std::vector<double>& areasOut,
                 const DwellGridAway* away = nullptr) {
    const double lo = c.lo, hi = c.hi;
    // The grid: as many time constants as keep the sets within MOST_SETS.
    int n = std::max(k, static_cast<int>(std::ceil(std::log10(hi / lo) * TAUS_PER_DECADE)) + 1);
    while (n > k && choose(n, k) > MOST_SETS) n--;
    std::vector<double> grid;
    std::vector<std::vector<double>> gridQ;
    for (int g = 0; g < n; g++) {
        const double tau = n > 1 ? lo * std::pow(hi / lo, static_cast<double>(g) / (n - 1)) : lo;
        std::vector<double> probabilities = binProbabilities(c, tau);
        if (probabilities.empty()) continue;
        grid.push_back(tau);
        gridQ.push_back(std::move(probabilities));
    }
    const int m = static_cast<int>(grid.size());
    if (m < k) return false;
    const double step = n > 1 ? 1.01 * std::pow(hi / lo, 1.0 / (n - 1)) : 2.0;   // one grid step, with room for rounding

    double best = above;
    std::vector<const std::vector<double>*> q(k);
    std::vector<int> bestSet, set(k), components, bestComponents;
    std::vector<double> v(k), bestV, taus(k);
    for (int i = 0; i < k; i++) set[i] = i;
    for (;;) {
        for (int i = 0; i < k; i++) taus[i] = grid[set[i]];
        if (assignWithinLimits(taus, components, away, grid, step)) {
            for (int i = 0; i < k; i++) q[i] = &gridQ[set[i]];
            std::fill(v.begin(), v.end(), 1.0 / k);
            const double L = bestShares(c, q, v, SHARE_STEPS);
            // A set that leaves a component almost nothing is one of fewer components.
            if (L > best && *std::min_element(v.begin(), v.end()) > 1e-3) {
                best = L;
                bestSet = set;
                bestV = v;
                bestComponents = components;
            }
        }
        int i = k - 1;   // the next set of k indices in increasing order
        while (i >= 0 && set[i] == m - k + i) i--;
        if (i < 0) break;
        set[i]++;
        for (int j = i + 1; j < k; j++) set[j] = set[j - 1] + 1;
    }
    if (bestSet.empty()) return false;

    // Shares of the fitted intervals back to areas of the whole distribution,
    // each time constant to the component the limits allow it.
    tausOut.assign(k + 1, 0.0);
    areasOut.assign(k + 1, 0.0);
    double total = 0.0;
    for (int j = 0; j < k; j++) total += bestV[j] / insideRange(grid[bestSet[j]]);
    for (int j = 0; j < k; j++) {
        const int i = bestComponents[j];
        tausOut[i] = grid[bestSet[j]];
        areasOut[i] = 100.0 * bestV[j] / insideRange(grid[bestSet[j]]) / total;
    }
    return true;
}

}  // namespace

bool betterDwellStart() {
    const int k = scNumComponents();
    const Counts c = dwellGridCounts();
    if (!c.ready) return false;

    // The panel's components: time constants and shares of the fitted intervals.
    std::vector<std::vector<double>> claimedQ(k);
    std::vector<const std::vector<double>*> q(k);
    std::vector<double> v(k);
    double others = 0.0;
    for (int i = 1; i <= k; i++) {
        const double tau = *sc_taus[i];
        const double area = i < k ? *sc_areas[i] : 100.0 - others;
        others += i < k ? area : 0.0;
        claimedQ[i - 1] = binProbabilities(c, tau);
        if (claimedQ[i - 1].empty() || !(area >= 0.0)) return false;
        q[i - 1] = &claimedQ[i - 1];
        v[i - 1] = area * insideRange(tau);
    }
    double shares = 0.0;
    for (double x : v) shares += x;
    if (!(shares > 0.0)) return false;
    for (double& x : v) x /= shares;
    const double claimed = bestShares(c, q, v, 0);

    std::vector<double> taus, areas;
    if (!bestGridSet(c, k, claimed + ONE_STANDARD_ERROR, taus, areas)) return false;
    others = 0.0;
    for (int i = 1; i <= k; i++) {
        *sc_taus[i] = static_cast<float>(taus[i]);
        if (i < k) others += (*sc_areas[i] = static_cast<float>(areas[i]));
    }
    *sc_areas[k] = 100.0f - static_cast<float>(others);
    return true;
}

bool dwellGridStart(const DwellGridCounts& counts, std::vector<double>& point, const DwellGridAway* away) {
    const int k = scNumComponents();
    std::vector<double> taus, areas;
    if (!counts.ready || !bestGridSet(counts, k, -HUGE_VAL, taus, areas, away)) return false;
    point.assign(1, taus[1]);
    for (int i = 2; i <= k; i++) {
        point.push_back(areas[i - 1]);
        point.push_back(taus[i]);
    }
    return true;
}

bool dwellGridStart(std::vector<double>& point, const DwellGridAway* away) {
    return dwellGridStart(dwellGridCounts(), point, away);
}

}  // namespace ivale
