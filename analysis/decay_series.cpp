// Sums of decaying exponentials over the fit points, the models of the one-
// and two-exponential fits: what those fits spend nearly all their time on.
//
// The response loader puts its points on the sample grid: x_i - x0 is a whole
// number m_i of sample intervals h (the interval of the trace held,
// traceInterval), up to the float rounding d_i of x_i. Then
//     exp(-(x_i - x0) / tau) = f^m_i * exp(-d_i / tau),  f = exp(-h / tau),
// where f^m_i is carried from point to point by one multiplication with the
// power of f for that point's step (the steps take one or two values), and
// exp(-u) for the tiny u = d_i / tau is 1 - u + u^2/2 - u^3/6. The grid of the
// points (m_i, d_i and the steps) does not depend on tau: it is worked out
// once for each new set of points and reused by every evaluation of the fit.
//
// Accuracy: the series is exact to 4e-14 for |u| < 1e-3 and the carried
// product loses at most about 1e-16 per point (2e-12 after 17,000 points),
// far below the float precision of the stored model. Points off the grid, a
// time constant that is not a positive finite number, or points that go
// backwards fall back to one exp per point, with the exponent capped at 150.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "analysis/fit_models.h"

namespace ivale {

namespace {

constexpr double MAXEXPONENT = 150.0;
constexpr int MAXSTEPS = 16;          // distinct point spacings carried

inline double decayFactor(double dx, double tau) {
    double e = -dx / tau;
    if (!(e <= MAXEXPONENT)) e = MAXEXPONENT;
    return std::exp(e);
}

}  // namespace

// The grid of one set of fit points.
struct DecayGrid {
    std::vector<float> x;             // the points the grid was worked out for
    float h = 0.0f;                   // sample interval used
    bool usable = false;              // every point moves forward on the grid
    std::vector<std::uint8_t> stepOf;  // index into steps of the step to point i
    std::vector<double> offset;       // d_i; NaN for a point off the grid
    std::vector<long long> steps;     // distinct m_i - m_(i-1), m_(-1) = 0
};

namespace {

bool sameGrid(const DecayGrid& grid, const float* x, int n, float h) {
    return h == grid.h && static_cast<int>(grid.x.size()) == n &&
           std::memcmp(grid.x.data(), x, sizeof(float) * static_cast<std::size_t>(n)) == 0;
}

void buildGrid(DecayGrid& grid, const float* x, int n, float h) {
    grid.x.assign(x, x + n);
    grid.h = h;
    grid.stepOf.assign(static_cast<std::size_t>(n), 0);
    grid.offset.assign(static_cast<std::size_t>(n), 0.0);
    grid.steps.clear();
    grid.usable = h > 0.0f && std::isfinite(h);
    const double x0 = x[0];
    long long previous = 0;
    for (int i = 0; grid.usable && i < n; i++) {
        const double dx = x[i] - x0;
        const double steps = std::round(dx / h);
        if (!(std::fabs(steps) < 1e15)) {
            grid.usable = false;
            break;
        }
        const long long m = static_cast<long long>(steps);
        const long long delta = m - previous;
        if (delta < 0) {
            grid.usable = false;
            break;
        }
        previous = m;
        const double d = dx - steps * h;
        grid.offset[static_cast<std::size_t>(i)] =
            std::fabs(d) <= 0.01 * h ? d : std::numeric_limits<double>::quiet_NaN();
        // Point 0 takes the step 0, whose factor is 1.
        int index = 0;
        while (index < static_cast<int>(grid.steps.size()) && grid.steps[static_cast<std::size_t>(index)] != delta)
            index++;
        if (index == static_cast<int>(grid.steps.size())) {
            if (index == MAXSTEPS) {
                grid.usable = false;
                break;
            }
            grid.steps.push_back(delta);
        }
        grid.stepOf[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(index);
    }
}

}  // namespace

namespace {

// exp(-u) for |u| < 1e-3, exact to 4e-14.
inline double expSmall(double u) { return 1.0 - u * (1.0 - u * (0.5 - u * (1.0 / 6.0))); }

// The sum at every point in the carried form, then, only where some point
// has a correction too large for the series (off the grid, or a time
// constant of the order of the float rounding of x), that point again with
// exact factors. Keeping the exact form out of the first loop keeps its
// carried products in registers.
template <int TERMS>
void carriedSum(const DecayGrid& grid, const double* a, const double* tau, double c, int n, const float* x,
                double* __restrict values) {
    static_assert(TERMS == 1 || TERMS == 2);
    const double x0 = x[0];
    const double a1 = a[0], rate1 = 1.0 / tau[0];
    const double a2 = TERMS == 2 ? a[1] : 0.0, rate2 = TERMS == 2 ? 1.0 / tau[1] : 0.0;
    const double limit = 1e-3 * (TERMS == 2 ? std::min(tau[0], tau[1]) : tau[0]);
    double power1[MAXSTEPS], power2[MAXSTEPS];
    for (std::size_t j = 0; j < grid.steps.size(); j++) {
        const double span = static_cast<double>(grid.steps[j]) * grid.h;
        power1[j] = std::exp(-span * rate1);
        power2[j] = TERMS == 2 ? std::exp(-span * rate2) : 1.0;
    }
    const std::uint8_t* __restrict stepOf = grid.stepOf.data();
    const double* __restrict offset = grid.offset.data();
    double carried1 = 1.0, carried2 = 1.0;
    int outside = 0;
    for (int i = 0; i < n; i++) {
        const int s = stepOf[i];
        carried1 *= power1[s];
        if constexpr (TERMS == 2) carried2 *= power2[s];
        const double d = offset[i];
        outside |= !(std::fabs(d) < limit);
        double value = c + a1 * carried1 * expSmall(d * rate1);
        if constexpr (TERMS == 2) value += a2 * carried2 * expSmall(d * rate2);
        values[i] = value;
    }
    if (!outside) return;
    for (int i = 0; i < n; i++) {
        if (std::fabs(offset[i]) < limit) continue;
        const double dx = x[i] - x0;
        double value = c + a1 * decayFactor(dx, tau[0]);
        if constexpr (TERMS == 2) value += a2 * decayFactor(dx, tau[1]);
        values[i] = value;
    }
}

}  // namespace

std::shared_ptr<DecayGrid> newDecayGrid() { return std::make_shared<DecayGrid>(); }

void exponentialSum(int terms, const double* a, const double* tau, double c, CurveModel& m) {
    const int n = m.size();
    if (n <= 0) return;
    const float* x = m.x.data();
    double* values = m.values.data();
    bool carriedForm = terms >= 1 && terms <= 2;
    for (int k = 0; k < terms; k++) carriedForm = carriedForm && tau[k] > 0.0 && std::isfinite(tau[k]);
    if (carriedForm) {
        if (!m.decay) m.decay = std::make_shared<DecayGrid>();
        DecayGrid& grid = *m.decay;
        if (!sameGrid(grid, x, n, m.interval)) buildGrid(grid, x, n, m.interval);
        if (grid.usable) {
            if (terms == 1)
                carriedSum<1>(grid, a, tau, c, n, x, values);
            else
                carriedSum<2>(grid, a, tau, c, n, x, values);
            return;
        }
    }
    const double x0 = x[0];
    for (int i = 0; i < n; i++) {
        double value = c;
        for (int k = 0; k < terms; k++) value += a[k] * decayFactor(x[i] - x0, tau[k]);
        values[i] = value;
    }
}

}  // namespace ivale
