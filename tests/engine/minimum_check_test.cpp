// The independent check of a claimed minimum: Levenberg-Marquardt on
// residuals and a damped Newton step on an objective, from points a simplex
// stalls at (a curved valley), at true minima (where it holds at once), with
// bounds and held parameters, single-precision models, and the parameters it
// finds undetermined (equal time constants, collinear columns, a rate whose
// effect is below the samples).
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/minimum_check.h"

namespace ivale {
namespace {

// A least-squares problem from a residual function of x.
MinimumCheckProblem leastSquares(int m, std::function<std::vector<double>(const std::vector<double>&)> residuals) {
    MinimumCheckProblem p;
    p.parameters = m;
    p.leastSquares = true;
    p.evaluate = [residuals](std::vector<double>& x, std::vector<double>* r, std::vector<double>* model) {
        const std::vector<double> v = residuals(x);
        double s = 0.0;
        for (double e : v) s += e * e;
        if (r) *r = v;
        if (model) model->assign(v.size(), 1.0);
        return s;
    };
    return p;
}

// An objective-only problem.
MinimumCheckProblem newton(int m, std::function<double(const std::vector<double>&)> f) {
    MinimumCheckProblem p;
    p.parameters = m;
    p.leastSquares = false;
    p.evaluate = [f](std::vector<double>& x, std::vector<double>*, std::vector<double>*) { return f(x); };
    return p;
}

// Rosenbrock's valley as residuals: (10 (y - x^2), 1 - x), minimum 0 at (1, 1).
std::vector<double> rosenbrock(const std::vector<double>& x) { return {10.0 * (x[1] - x[0] * x[0]), 1.0 - x[0]}; }
double rosenbrockSum(const std::vector<double>& x) {
    const std::vector<double> r = rosenbrock(x);
    return r[0] * r[0] + r[1] * r[1];
}

// A point on the floor of the curved valley, far from the minimum, is what a
// simplex flattened along it claims: the check refutes it and polishes to
// the minimum, where it holds; a point at the minimum holds at once after
// one Jacobian (parameters + 1 evaluations, no trial step).
TEST(MinimumCheck, RefutesAClaimInACurvedValleyAndHoldsAtTheMinimum) {
    MinimumCheckProblem p = leastSquares(2, rosenbrock);
    p.tolerance = 1e-10;
    const std::vector<double> valley = {-0.8, 0.64};
    MinimumCheckResult c = checkMinimum(p, valley, rosenbrockSum(valley));
    EXPECT_TRUE(c.moved);
    EXPECT_TRUE(c.holds);
    EXPECT_NEAR(c.x[0], 1.0, 1e-6);
    EXPECT_NEAR(c.x[1], 1.0, 1e-6);
    EXPECT_LT(c.objective, 1e-12);
    EXPECT_TRUE(c.undetermined.empty());

    const std::vector<double> minimum = {1.0, 1.0};
    c = checkMinimum(p, minimum, 0.0);
    EXPECT_TRUE(c.holds);
    EXPECT_FALSE(c.moved);
    EXPECT_EQ(c.evaluations, 3);
}

// Within the tolerance a lower point proves nothing: a claim 1e-9 above a
// minimum of 1 holds under a tolerance of 1e-6 and is refuted under 1e-12.
TEST(MinimumCheck, ALowerPointWithinTheToleranceLeavesTheClaimStanding) {
    auto residuals = [](const std::vector<double>& x) { return std::vector<double>{x[0] - 2.0, 1.0}; };
    MinimumCheckProblem p = leastSquares(1, residuals);
    const std::vector<double> claim = {2.0 + std::sqrt(1e-9)};
    p.tolerance = 1e-6;
    MinimumCheckResult c = checkMinimum(p, claim, 1.0 + 1e-9);
    EXPECT_TRUE(c.holds);
    EXPECT_FALSE(c.moved);
    p.tolerance = 1e-12;
    c = checkMinimum(p, claim, 1.0 + 1e-9);
    EXPECT_TRUE(c.holds);
    EXPECT_TRUE(c.moved);
    EXPECT_LT(c.objective, 1.0 + 1e-11);
}

// Bounds are kept (the minimum beyond the upper bound of x ends at it, the
// other parameter at its own minimum) and a held parameter never moves.
TEST(MinimumCheck, KeepsBoundsAndHeldParameters) {
    auto residuals = [](const std::vector<double>& x) { return std::vector<double>{x[0] - 5.0, x[1] + 1.0, x[0] * x[1]}; };
    MinimumCheckProblem p = leastSquares(2, residuals);
    p.lower = {-10.0, -10.0};
    p.upper = {3.0, 10.0};
    p.tolerance = 1e-12;
    std::vector<double> start = {0.0, 0.0};
    std::vector<double> probe = start;
    MinimumCheckResult c = checkMinimum(p, start, p.evaluate(probe, nullptr, nullptr));
    EXPECT_TRUE(c.holds);
    EXPECT_DOUBLE_EQ(c.x[0], 3.0);
    EXPECT_NEAR(c.x[1], -0.1, 1e-6);   // (y + 1) + 3 (3 y) = 0
    p.held = {1, 0};
    c = checkMinimum(p, start, p.evaluate(probe, nullptr, nullptr));
    EXPECT_EQ(c.x[0], 0.0);
    EXPECT_NEAR(c.x[1], -1.0, 1e-6);
}

// A step cut at a bound: the least-squares minimum (5, 5) lies beyond the
// upper bound 1 of x, and every step less damped than the check starts
// with, cut there, rises (from (0.5, 0) the undamped one reaches (1, 5), a
// sum of 160 above 92.5). The check damps the step more, until it promises a
// fall, and polishes to the minimum within the bounds, x at 1 and y at 1.8
// (sum 57.6). Without the more damped steps the check held at its start.
TEST(MinimumCheck, AStepCutAtABoundIsDampedMoreUntilItFalls) {
    auto residuals = [](const std::vector<double>& x) { return std::vector<double>{x[0] + x[1] - 10.0, 3.0 * (x[0] - x[1])}; };
    MinimumCheckProblem p = leastSquares(2, residuals);
    p.lower = {0.0, -100.0};
    p.upper = {1.0, 100.0};
    p.tolerance = 1e-10;
    p.iterations = 50;
    std::vector<double> start = {0.5, 0.0};
    std::vector<double> probe = start;
    const MinimumCheckResult c = checkMinimum(p, start, p.evaluate(probe, nullptr, nullptr));
    EXPECT_TRUE(c.moved);
    EXPECT_TRUE(c.holds);
    EXPECT_DOUBLE_EQ(c.x[0], 1.0);
    EXPECT_NEAR(c.x[1], 1.8, 1e-5);
    EXPECT_NEAR(c.objective, 57.6, 1e-8);
}

// A model stored in single precision: at its minimum (found on the same
// model in double) the check's steps find only the rounding of the sum of
// squares, which refutes nothing, even under a tolerance far below it.
TEST(MinimumCheck, RoundingOfASinglePrecisionModelRefutesNothing) {
    std::vector<double> t(400), y(400);
    std::mt19937 generator(3);
    std::normal_distribution<double> noise(0.0, 1e-3);
    for (int i = 0; i < 400; ++i) {
        t[i] = i * 0.01;
        y[i] = std::exp(-t[i] / 0.7) + noise(generator);
    }
    auto problem = [&](bool single) {
        MinimumCheckProblem p;
        p.parameters = 2;
        p.precision = single ? FLT_EPSILON : DBL_EPSILON;
        p.tolerance = 1e-14;
        p.evaluate = [&t, &y, single](std::vector<double>& x, std::vector<double>* r, std::vector<double>* model) {
            double s = 0.0;
            if (r) r->resize(t.size());
            if (model) model->resize(t.size());
            for (std::size_t i = 0; i < t.size(); ++i) {
                double m = x[0] * std::exp(-t[i] / x[1]);
                if (single) m = static_cast<float>(m);
                if (r) (*r)[i] = m - y[i];
                if (model) (*model)[i] = m;
                s += (m - y[i]) * (m - y[i]);
            }
            return s;
        };
        return p;
    };
    const MinimumCheckProblem exact = problem(false);
    std::vector<double> start = {1.0, 0.7};
    const MinimumCheckResult minimum = checkMinimum(exact, start, exact.evaluate(start, nullptr, nullptr));
    ASSERT_TRUE(minimum.holds);
    const MinimumCheckProblem single = problem(true);
    std::vector<double> at = minimum.x;
    const MinimumCheckResult c = checkMinimum(single, minimum.x, single.evaluate(at, nullptr, nullptr));
    EXPECT_TRUE(c.holds);
    EXPECT_FALSE(c.moved);
    EXPECT_TRUE(c.undetermined.empty());
}

// Two decaying exponentials with equal time constants and large amplitudes
// of opposite sign, on noisy points of two components 10 times apart (a
// point a two-exponential fit stalls at): the amplitudes, which can trade
// one for the other, are undetermined; at the least-squares minimum every
// parameter is determined.
TEST(MinimumCheck, EqualTimeConstantsWithOppositeAmplitudesAreUndetermined) {
    std::vector<double> t(200), y(200);
    std::mt19937 generator(5);
    std::normal_distribution<double> noise(0.0, 0.5);
    for (int i = 0; i < 200; ++i) {
        t[i] = 0.2 * i;
        y[i] = -30.0 * std::exp(-t[i] / 3.0) - 20.0 * std::exp(-t[i] / 30.0) - 50.0 + noise(generator);
    }
    auto residuals = [&](const std::vector<double>& x) {
        std::vector<double> r(200);
        for (int i = 0; i < 200; ++i)
            r[i] = x[0] * std::exp(-t[i] / x[1]) + x[2] * std::exp(-t[i] / x[3]) + x[4] - y[i];
        return r;
    };
    MinimumCheckProblem p = leastSquares(5, residuals);
    p.scale = {0, 1, 0, 1, 0};
    for (const double a : {-600.0, -6000.0}) {
        SCOPED_TRACE(a);
        const std::vector<double> equal = {a, 6.6, -a - 40.0, 6.6, -57.0};
        std::vector<double> probe = equal;
        const MinimumCheckResult c = checkMinimum(p, equal, p.evaluate(probe, nullptr, nullptr));
        EXPECT_TRUE(c.holds);
        EXPECT_NEAR(c.x[1] / c.x[3], 1.0, 0.01);
        ASSERT_GE(c.undetermined.size(), 2u);
        EXPECT_EQ(c.undetermined[0], 0);
        EXPECT_NE(std::find(c.undetermined.begin(), c.undetermined.end(), 2), c.undetermined.end());
    }
    const std::vector<double> truth = {-30.0, 3.0, -20.0, 30.0, -50.0};
    std::vector<double> probe = truth;
    const MinimumCheckResult c = checkMinimum(p, truth, p.evaluate(probe, nullptr, nullptr));
    EXPECT_TRUE(c.holds);
    EXPECT_TRUE(c.undetermined.empty());
}

// Noisy data from one exponential with a time constant far below the
// spacing of its points (0.01 against 1): the points see only the amplitude
// at t = 0, so the time constant is undetermined while amplitude and offset
// are; with a time constant of 3 every parameter is determined.
TEST(MinimumCheck, ATimeConstantBelowTheSpacingOfThePointsIsUndetermined) {
    for (const double tau : {0.01, 3.0}) {
        SCOPED_TRACE(tau);
        std::vector<double> t(50), y(50);
        std::mt19937 generator(7);
        std::normal_distribution<double> noise(0.0, 0.1);
        for (int i = 0; i < 50; ++i) {
            t[i] = i;
            y[i] = 10.0 * std::exp(-t[i] / tau) + 1.0 + noise(generator);
        }
        auto residuals = [&](const std::vector<double>& x) {
            std::vector<double> r(50);
            for (int i = 0; i < 50; ++i) r[i] = x[0] * std::exp(-t[i] / x[1]) + x[2] - y[i];
            return r;
        };
        MinimumCheckProblem p = leastSquares(3, residuals);
        p.scale = {0, 1, 0};
        p.lower = {-HUGE_VAL, 0.0, -HUGE_VAL};
        p.upper = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        const std::vector<double> start = {10.0, tau, 1.0};
        std::vector<double> probe = start;
        const MinimumCheckResult c = checkMinimum(p, start, p.evaluate(probe, nullptr, nullptr));
        EXPECT_TRUE(c.holds);
        if (tau < 1.0)
            EXPECT_EQ(c.undetermined, std::vector<int>{1});
        else
            EXPECT_TRUE(c.undetermined.empty());
    }
}

// 2000 exponential dwell times of mean 2.5 drawn with `seed`, their sample
// mean (the maximum-likelihood time constant), and minus their
// log-likelihood as a function of x[0], the time constant.
struct ExponentialTimes {
    std::vector<double> times;
    double mean = 0.0;
    explicit ExponentialTimes(unsigned seed) : times(2000) {
        std::mt19937 generator(seed);
        std::exponential_distribution<double> dwell(1.0 / 2.5);
        for (double& d : times) mean += (d = dwell(generator));
        mean /= times.size();
    }
    double minusLogLikelihood(const std::vector<double>& x) const {
        const double tau = x[0];
        if (!(tau > 0.0)) return HUGE_VAL;
        double s = 0.0;
        for (double d : times) s += std::log(tau) + d / tau;
        return s;
    }
};

// The Newton check on an objective without residuals: minus the
// log-likelihood of exponential dwell times, from a point 30 % off the
// maximum, polishes to the maximum (the mean of the times); with a second,
// unused parameter the likelihood does not depend on, that parameter is
// named undetermined.
TEST(MinimumCheck, NewtonStepReachesTheMaximumLikelihood) {
    const ExponentialTimes dwells(11);
    const double mean = dwells.mean;
    auto minusLogLikelihood = [&dwells](const std::vector<double>& x) { return dwells.minusLogLikelihood(x); };
    MinimumCheckProblem p = newton(2, minusLogLikelihood);
    p.scale = {1, 1};
    p.oneStandardError = 0.5;
    p.tolerance = 1e-12;
    const std::vector<double> off = {1.3 * mean, 4.0};
    MinimumCheckResult c = checkMinimum(p, off, minusLogLikelihood(off));
    EXPECT_TRUE(c.moved);
    EXPECT_TRUE(c.holds);
    EXPECT_NEAR(c.x[0], mean, 1e-6 * mean);
    EXPECT_EQ(c.undetermined, std::vector<int>{1});
}

// The Newton check with the maximum of the likelihood beyond a bound of the
// time constant (above it, then below it): the check ends at the bound and
// holds there, and the bound, not the data, is what holds the time constant:
// it is not named undetermined, whether the claim stands at the bound or
// inside it.
TEST(MinimumCheck, NewtonEndsAtABoundThatHoldsAParameterWithoutNamingIt) {
    const ExponentialTimes dwells(13);
    const double mean = dwells.mean;
    auto minusLogLikelihood = [&dwells](const std::vector<double>& x) { return dwells.minusLogLikelihood(x); };
    MinimumCheckProblem p = newton(1, minusLogLikelihood);
    p.scale = {1};
    p.oneStandardError = 0.5;
    p.tolerance = 1e-12;
    struct Case {
        const char* what;
        double lower, upper, claim;
    };
    const Case cases[] = {
        {"lower bound at the claim", 1.5 * mean, HUGE_VAL, 1.5 * mean},
        {"lower bound below the claim", 1.5 * mean, HUGE_VAL, 1.6 * mean},
        {"upper bound at the claim", 0.0, 0.7 * mean, 0.7 * mean},
        {"upper bound above the claim", 0.0, 0.7 * mean, 0.6 * mean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.lower = {c.lower};
        p.upper = {c.upper};
        const std::vector<double> claim = {c.claim};
        const MinimumCheckResult r = checkMinimum(p, claim, minusLogLikelihood(claim));
        EXPECT_TRUE(r.holds);
        EXPECT_DOUBLE_EQ(r.x[0], c.lower > 0.0 ? c.lower : c.upper);
        EXPECT_TRUE(r.undetermined.empty());
    }
}

// Parameters at a bound. (1) An objective whose curvature along x1 is
// negative where its lower bound 2 holds it (the descent leads below 2),
// x1 claimed a hair above it: with x1 in the Hessian the Hessian is
// indefinite, without it x2 has a standard error of ln x2 of 0.1. The bound
// holds x1 and x2 is determined; before, the negative eigenvalue named both.
// (2) A Hill curve (slope 5) whose EC50 sits on its lower bound 1e-12, far
// below every concentration: the curve is a flat line and EC50 has no effect
// there, but further in the sum of squares falls to 0 (the data are exact).
// The check leaves the plateau for the lower point it finds further in and
// polishes on; before, it held on the flat line, naming EC50 held by the
// bound.
TEST(MinimumCheck, ARowABoundHoldsLeavesTheOthersAndAFlatLineOnABoundIsLeft) {
    {
        SCOPED_TRACE("held row with negative curvature");
        auto f = [](const std::vector<double>& x) {
            const double d = x[1] - 0.5 * x[0];
            return -5.0 * x[0] * x[0] + 21.0 * x[0] + 50.0 * d * d;
        };
        MinimumCheckProblem p = newton(2, f);
        p.scale = {1, 1};
        p.oneStandardError = 0.5;
        p.tolerance = 1e-4;
        p.lower = {2.0, 0.0};
        p.upper = {HUGE_VAL, HUGE_VAL};
        const std::vector<double> claim = {2.0001, 1.00005};
        const MinimumCheckResult r = checkMinimum(p, claim, f(claim));
        EXPECT_TRUE(r.holds);
        EXPECT_EQ(r.bound, std::vector<int>{0});
        EXPECT_TRUE(r.undetermined.empty());
    }
    {
        SCOPED_TRACE("flat line on a bound");
        std::vector<double> conc, y;
        for (int i = 0; i < 12; ++i) {
            conc.push_back(1e-7 * std::pow(1e3, i / 11.0));
            y.push_back(20.0 + 280.0 / (1.0 + std::pow(1e-5 / conc.back(), 5.0)));
        }
        auto residuals = [conc, y](const std::vector<double>& x) {
            std::vector<double> r;
            for (std::size_t i = 0; i < conc.size(); ++i)
                r.push_back(x[1] + x[2] / (1.0 + std::pow(x[0] / conc[i], 5.0)) - y[i]);
            return r;
        };
        MinimumCheckProblem p = leastSquares(3, residuals);
        p.scale = {1, 0, 0};
        p.tolerance = 1e-6;
        p.iterations = 100;
        p.lower = {1e-12, -HUGE_VAL, -HUGE_VAL};
        p.upper = {0.01, HUGE_VAL, HUGE_VAL};
        double mean = 0.0;
        for (double v : y) mean += v / y.size();
        const std::vector<double> flat = {1e-12, 0.0, mean};
        double squares = 0.0;
        for (double e : residuals(flat)) squares += e * e;
        const MinimumCheckResult r = checkMinimum(p, flat, squares);
        EXPECT_TRUE(r.moved);
        EXPECT_LT(r.objective, 1e-6 * squares);
        EXPECT_NEAR(r.x[0], 1e-5, 1e-3 * 1e-5);
        EXPECT_TRUE(r.bound.empty());
    }
}

// A response riding on a plateau of 1, simulated in single precision and
// stored as floats (as a waveform fit's), over 4 s at 0.01 s, from k1 = 0.6
// and k2 = 1.4: 1 + 0.05 exp(-k t) + delta exp(-k2 t), with k the product
// k1 k2 or the sum k1 + k2. Moving k1 and k2 together along the direction
// that keeps k changes it only through the small term, by about 0.02 delta
// a sample for a tenth: a straight line in ln k1 and ln k2 for the product,
// a curved valley for the sum.
struct PlateauResponse {
    static constexpr double K1 = 0.6, K2 = 1.4;
    bool product = true;
    double delta = 0.0;
    std::vector<double> t, data;
    PlateauResponse(bool p, double d) : product(p), delta(d) {
        for (int i = 0; i < 400; ++i) t.push_back(0.01 * i);
        for (double ti : t) data.push_back(model(K1, K2, ti));
    }
    double model(double k1, double k2, double ti) const {
        const double k = product ? k1 * k2 : k1 + k2;
        return static_cast<float>(1.0 + 0.05 * std::exp(-k * ti) + delta * std::exp(-k2 * ti));
    }
    // Both rates scale parameters; the objective's zero is the rounding of
    // the stored data.
    MinimumCheckProblem problem() const {
        MinimumCheckProblem p;
        p.parameters = 2;
        p.precision = FLT_EPSILON;
        p.scale = {1, 1};
        p.tolerance = 1e-10;
        for (double d : data) p.floor += FLT_EPSILON * FLT_EPSILON * d * d;
        p.evaluate = [this](std::vector<double>& x, std::vector<double>* r, std::vector<double>* m) {
            double s = 0.0;
            if (r) r->resize(t.size());
            if (m) m->resize(t.size());
            for (std::size_t i = 0; i < t.size(); ++i) {
                const double v = model(x[0], x[1], t[i]);
                if (r) (*r)[i] = v - data[i];
                if (m) (*m)[i] = v;
                s += (v - data[i]) * (v - data[i]);
            }
            return s;
        };
        return p;
    }
};

// Exact single-precision data of the product at the rates that made them:
// with delta 1e-6 a tenth along ln k1 - ln k2 changes the response by about
// 2e-8 a sample, below the rounding of its samples (1.2e-7): the data do not
// see that direction, and both rates are undetermined, though the residuals
// are 0 (no scatter to give a standard error) and the Jacobian on unit
// columns is far from singular (a condition number near 1e4). With delta
// 1e-3 the same direction changes it by 2e-5 a sample: both are determined.
TEST(MinimumCheck, ADirectionTheDataDoNotSeeAtTheirPrecisionLeavesItsRatesUndetermined) {
    for (const double delta : {1e-6, 1e-3}) {
        SCOPED_TRACE(delta);
        const PlateauResponse response(true, delta);
        const MinimumCheckProblem p = response.problem();
        std::vector<double> truth = {PlateauResponse::K1, PlateauResponse::K2};
        const MinimumCheckResult c = checkMinimum(p, truth, p.evaluate(truth, nullptr, nullptr));
        EXPECT_TRUE(c.holds);
        EXPECT_FALSE(c.moved);
        if (delta < 1e-5)
            EXPECT_EQ(c.undetermined, (std::vector<int>{0, 1}));
        else
            EXPECT_TRUE(c.undetermined.empty());
    }
}

// The sum with delta 5e-5: a tenth along the valley changes the response by
// about 1e-6 a sample, eight times the rounding of its samples, which the
// data see, while a tangent over the check's step (a thousandth) measures
// only the rounding along it. A minimum claimed 30 % off along the valley
// (k1 0.78, k2 1.22, their sum kept) is refuted: the check walks the valley
// to the rates that made the data, where it holds with both determined.
TEST(MinimumCheck, AClaimOffTheMinimumAlongADirectionTheTangentCannotResolveIsRefuted) {
    const PlateauResponse response(false, 5e-5);
    const MinimumCheckProblem p = response.problem();
    std::vector<double> off = {1.3 * PlateauResponse::K1, PlateauResponse::K2 - 0.3 * PlateauResponse::K1};
    const double f0 = p.evaluate(off, nullptr, nullptr);
    const MinimumCheckResult c = checkMinimum(p, off, f0);
    EXPECT_TRUE(c.holds);
    EXPECT_TRUE(c.moved);
    EXPECT_LT(c.objective, 0.01 * f0);
    EXPECT_NEAR(c.x[0], PlateauResponse::K1, 0.03 * PlateauResponse::K1);
    EXPECT_NEAR(c.x[1], PlateauResponse::K2, 0.03 * PlateauResponse::K2);
    EXPECT_TRUE(c.undetermined.empty());
}

// A stop asked during the check ends it at once, neither holding nor moved
// beyond the point it stood at.
TEST(MinimumCheck, StopEndsTheCheck) {
    MinimumCheckProblem p = leastSquares(2, rosenbrock);
    p.stop = [] { return true; };
    const std::vector<double> valley = {-0.8, 0.64};
    const MinimumCheckResult c = checkMinimum(p, valley, rosenbrockSum(valley));
    EXPECT_TRUE(c.stopped);
    EXPECT_FALSE(c.holds);
    EXPECT_EQ(c.x, valley);
}

}  // namespace
}  // namespace ivale
