// The simplex engine from many random starts: every start of a fit ends at
// the least-squares minimum of its points, computed here independently (the
// variance parabola is linear in i, 1/N and the baseline; the Lorentzian and
// the exponential are linear in their amplitudes for a fixed corner frequency
// or time constant, so a dense grid over that one parameter, refined by
// golden sections, finds their minimum).
#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "tests/analysis/fit_fixture.h"

namespace ivale {
namespace {

using fittest::resetFitState;
using fittest::runFit;

class SimplexStarts : public ::testing::Test {
protected:
    void SetUp() override { resetFitState(); }
    void TearDown() override {
        resetFitState();
        BASEVARFIT = 0;
        TWOCOMPONENTLORENTZIAN = 0;
    }
};

// Fifty seed triples of the random generator, each a different start simplex.
std::vector<std::array<double, 3>> seedTriples() {
    std::vector<std::array<double, 3>> seeds;
    std::mt19937 generator(20261215u);
    std::uniform_int_distribution<int> pick(1, 30000);
    for (int k = 0; k < 50; ++k)
        seeds.push_back({static_cast<double>(pick(generator)), static_cast<double>(pick(generator)),
                         static_cast<double>(pick(generator))});
    return seeds;
}

void useSeeds(const std::array<double, 3>& s) {
    seed1 = s[0];
    seed2 = s[1];
    seed3 = s[2];
}

void loadPoints(const std::vector<double>& x, const std::vector<double>& y) {
    numfitpts = static_cast<int>(x.size());
    for (int i = 0; i < numfitpts; ++i) {
        fitarray[0][i] = static_cast<float>(x[i]);
        fitarray[1][i] = static_cast<float>(y[i]);
    }
}

// Sum of squares of model(x) - y over the loaded points, in double.
double squaresOf(const std::function<double(double)>& model) {
    double s = 0.0;
    for (int i = 0; i < numfitpts; ++i) {
        const double r = model(fitarray[0][i]) - fitarray[1][i];
        s += r * r;
    }
    return s;
}

// Least squares of the loaded data on the given basis functions (normal
// equations); returns the coefficients and their sum of squares.
Eigen::VectorXd linearLeastSquares(const std::vector<std::function<double(double)>>& basis, double& squares) {
    const int m = static_cast<int>(basis.size());
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(m, m);
    Eigen::VectorXd b = Eigen::VectorXd::Zero(m);
    for (int i = 0; i < numfitpts; ++i) {
        const double x = fitarray[0][i], y = fitarray[1][i];
        for (int j = 0; j < m; ++j) {
            b(j) += basis[j](x) * y;
            for (int k = 0; k < m; ++k) A(j, k) += basis[j](x) * basis[k](x);
        }
    }
    const Eigen::VectorXd c = A.ldlt().solve(b);
    squares = squaresOf([&](double x) {
        double v = 0.0;
        for (int j = 0; j < m; ++j) v += c(j) * basis[j](x);
        return v;
    });
    return c;
}

// Minimum over one nonlinear parameter q in [lo, hi] (log-spaced grid, then
// golden sections around the best grid point) of the linear least squares
// that the basis of q gives.
double profileMinimum(double lo, double hi,
                      const std::function<std::vector<std::function<double(double)>>(double)>& basisOf,
                      double& bestSquares) {
    auto squaresAt = [&](double q) {
        double s = 0.0;
        linearLeastSquares(basisOf(q), s);
        return s;
    };
    const int grid = 2000;
    double bestQ = lo, best = squaresAt(lo);
    for (int k = 1; k <= grid; ++k) {
        const double q = lo * std::pow(hi / lo, static_cast<double>(k) / grid);
        const double s = squaresAt(q);
        if (s < best) best = s, bestQ = q;
    }
    const double ratio = std::pow(hi / lo, 1.0 / grid);
    double a = bestQ / ratio, b = bestQ * ratio;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int k = 0; k < 200; ++k) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (squaresAt(c) < squaresAt(d)) b = d; else a = c;
    }
    bestQ = 0.5 * (a + b);
    bestSquares = squaresAt(bestQ);
    return bestQ;
}

// Current-variance points of 40 fractions of a response that rises to 46 pA
// and falls again: i = 1 pA, N = 50 channels, a little noise.
void loadVarianceParabola() {
    std::mt19937 generator(5);
    std::normal_distribution<double> noise(0.0, 0.6);
    std::vector<double> x, y;
    for (int k = 0; k < 40; ++k) {
        const double s = std::sin(3.14159 * (k + 0.5) / 40.0);
        const double current = 46.0 * s * s + 1.5;
        x.push_back(current);
        y.push_back(current - current * current / 50.0 + noise(generator));
    }
    loadPoints(x, y);
}

// The variance parabola var = i I - I^2 / N (context -7) from fifty starts,
// with the limits off and on, and with a baseline term: every start ends at
// the least-squares minimum.
// Without the mend, some starts ran N through 0 to about -2e6, where the
// objective no longer depends on N, and reported that point converged.
TEST_F(SimplexStarts, VarianceParabolaReachesTheLinearLeastSquaresMinimumFromEveryStart) {
    loadVarianceParabola();
    double leastWithout = 0.0;
    const Eigen::VectorXd c =
        linearLeastSquares({[](double x) { return x; }, [](double x) { return x * x; }}, leastWithout);
    ASSERT_NEAR(c(0), 1.0, 0.1);
    ASSERT_NEAR(-1.0 / c(1), 50.0, 10.0);
    double leastWithBase = 0.0;
    const Eigen::VectorXd cb = linearLeastSquares(
        {[](double x) { return x; }, [](double x) { return x * x; }, [](double) { return 1.0; }}, leastWithBase);
    struct Case {
        int limits, base;
    };
    for (const Case k : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
        const double exactCurrent = k.base ? cb(0) : c(0), exactNumber = -1.0 / (k.base ? cb(1) : c(1));
        const double least = k.base ? leastWithBase : leastWithout;
        int seedIndex = 0;
        for (const auto& seeds : seedTriples()) {
            SCOPED_TRACE(testing::Message() << "limits " << k.limits << ", baseline " << k.base << ", seeds "
                                            << seedIndex++ << ": " << seeds[0] << " " << seeds[1] << " " << seeds[2]);
            resetFitState();
            loadVarianceParabola();
            expmodel = -7;
            BASEVARFIT = k.base;
            const int limits = k.limits;
            FITLIMITS = limits;
            hiloparameter[1][0] = -10.0, hiloparameter[1][1] = 10.0;
            hiloparameter[2][0] = 0.0, hiloparameter[2][1] = 5000.0;
            hiloparameter[3][0] = 0.0, hiloparameter[3][1] = 10.0;
            fractolerance = 1e-5;
            var_current = 1.0f;
            var_number = 100.0f;
            var_baseline = 0.0f;
            useSeeds(seeds);
            CurveFit fit;
            takeFitPoints(fit, expmodel);
            firstvertex(fit, 1);
            const int result = runFit(fit, 3);
            EXPECT_EQ(result, 1);
            EXPECT_LT(fitsumofsquares, least * (1.0 + 1e-4));
            EXPECT_NEAR(var_current, exactCurrent, 2e-3 * std::fabs(exactCurrent));
            EXPECT_NEAR(var_number, exactNumber, 1e-2 * exactNumber);
        }
    }
}

// A power spectrum of one Lorentzian (corner 0.2 kHz, G(0) 3e-3) with 5 %
// noise, fitted (context -8, one component) from fifty starts; the minimum
// comes from a dense grid over the corner frequency.
TEST_F(SimplexStarts, LorentzianReachesTheGridMinimumFromEveryStart) {
    std::mt19937 generator(9);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<double> x, y;
    for (int k = 0; k < 60; ++k) {
        const double f = 0.01 * std::pow(1.1, k);
        x.push_back(f);
        y.push_back(3e-3 / (1.0 + f * f / 0.04) * (1.0 + noise(generator)));
    }
    loadPoints(x, y);
    double least = 0.0;
    auto basisOf = [](double fc) {
        return std::vector<std::function<double(double)>>{[fc](double f) { return 1.0 / (1.0 + f * f / (fc * fc)); }};
    };
    const double corner = profileMinimum(1e-3, 1e2, basisOf, least);
    double unused = 0.0;
    const double gzero = linearLeastSquares(basisOf(corner), unused)(0);
    ASSERT_NEAR(corner, 0.2, 0.03);
    int seedIndex = 0;
    for (const auto& seeds : seedTriples()) {
        SCOPED_TRACE(testing::Message() << "seeds " << seedIndex++ << ": " << seeds[0] << " " << seeds[1] << " "
                                        << seeds[2]);
        resetFitState();
        loadPoints(x, y);
        expmodel = -8;
        TWOCOMPONENTLORENTZIAN = 0;
        fractolerance = 1e-5;
        const float corners[] = {0.02f, 1.0f, 5.0f, 20.0f};
        f_cutoff1 = corners[seedIndex % 4];
        f_gzero1 = 0.1f;
        useSeeds(seeds);
        CurveFit fit;
        takeFitPoints(fit, expmodel);
        firstvertex(fit, 1);
        const int result = runFit(fit, 3);
        EXPECT_EQ(result, 1);
        EXPECT_LT(fitsumofsquares, least * (1.0 + 1e-3));
        EXPECT_NEAR(f_cutoff1, corner, 1e-2 * corner);
        EXPECT_NEAR(f_gzero1, gzero, 1e-2 * gzero);
    }
}

// A decay (amplitude -50 pA, tau 5 ms, offset 2 pA, noise 1 pA) fitted with
// one exponential (context 1) from fifty starts; the minimum comes from a
// dense grid over the time constant.
TEST_F(SimplexStarts, ExponentialReachesTheGridMinimumFromEveryStart) {
    std::mt19937 generator(3);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x, y;
    for (int k = 0; k < 200; ++k) {
        const double t = 0.1 * k + 0.5;
        x.push_back(t);
        y.push_back(-50.0 * std::exp(-t / 5.0) + 2.0 + noise(generator));
    }
    loadPoints(x, y);
    double least = 0.0;
    auto basisOf = [](double tau) {
        return std::vector<std::function<double(double)>>{[tau](double t) { return std::exp(-t / tau); },
                                                          [](double) { return 1.0; }};
    };
    const double tau = profileMinimum(1e-2, 1e3, basisOf, least);
    ASSERT_NEAR(tau, 5.0, 0.5);
    int seedIndex = 0;
    for (const auto& seeds : seedTriples()) {
        SCOPED_TRACE(testing::Message() << "seeds " << seedIndex++ << ": " << seeds[0] << " " << seeds[1] << " "
                                        << seeds[2]);
        resetFitState();
        loadPoints(x, y);
        expmodel = 1;
        fractolerance = 1e-5;
        const double taus[] = {0.05, 1.0, 20.0, 100.0};
        amplitude1 = -20.0;
        tau1 = taus[seedIndex % 4];
        offset = 1.0;
        useSeeds(seeds);
        CurveFit fit;
        takeFitPoints(fit, expmodel);
        firstvertex(fit, 1);
        const int result = runFit(fit, 3);
        EXPECT_EQ(result, 1);
        EXPECT_LT(fitsumofsquares, least * (1.0 + 1e-3));
        EXPECT_NEAR(tau1, tau, 1e-2 * tau);
    }
}

// Hill curves (context 6; EC50 10 uM, slope 1.3, floor 0.1, height 1) from
// fifty starts with EC50 seeds across the data, the limits off and on: every
// start ends at the minimum Levenberg-Marquardt finds from the true curve.
// Without the mend, a start whose search ended with maximum and minimum
// swapped (the same curve, outside the limit table) ran out of iterations
// short of the minimum.
TEST_F(SimplexStarts, HillCurveReachesTheLeastSquaresMinimumFromEveryStart) {
    std::mt19937 generator(11);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> x, y;
    for (int k = 0; k < 20; ++k) {
        const double conc = 1e-7 * std::pow(10.0, k * 0.2);
        x.push_back(conc);
        y.push_back(0.1 + 1.0 / (1.0 + std::pow(1e-5 / conc, 1.3)) + noise(generator));
    }
    auto hill = [](const Eigen::VectorXd& p, double conc) {
        return p(3) + std::fabs(p(2) - p(3)) / (1.0 + std::pow(p(0) / conc, p(1)));
    };
    Eigen::VectorXd truth(4);
    truth << 1e-5, 1.3, 1.1, 0.1;
    const Eigen::VectorXd best = fittest::referenceLeastSquares(x, y, truth, hill);
    double least = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) least += (hill(best, x[i]) - y[i]) * (hill(best, x[i]) - y[i]);
    ASSERT_NEAR(least / (20 * 0.01 * 0.01), 1.0, 0.6);
    const double limits[5][2] = {{0.0, 0.0}, {1e-12, 0.01}, {0.1, 5.0}, {0.0, 2.0}, {0.0, 1.0}};
    const double startEC50[] = {1e-6, 3e-6, 3e-5, 1e-4};
    for (int useLimits : {0, 1}) {
        int seedIndex = 0;
        for (const auto& seeds : seedTriples()) {
            SCOPED_TRACE(testing::Message() << "limits " << useLimits << ", seeds " << seedIndex << ": " << seeds[0]
                                            << " " << seeds[1] << " " << seeds[2]);
            resetFitState();
            loadPoints(x, y);
            for (int p = 1; p <= 4; ++p) {
                hiloparameter[p][0] = limits[p][0];
                hiloparameter[p][1] = limits[p][1];
            }
            FITLIMITS = useLimits;
            expmodel = 6;
            fractolerance = 1e-5;
            DR_EC50 = startEC50[seedIndex++ % 4];
            DR_Hill_Slope = 1.0;
            DR_Maximum = 1.0;
            DR_Minimum = 0.0;
            useSeeds(seeds);
            CurveFit fit;
            takeFitPoints(fit, expmodel);
            firstvertex(fit, 1);
            const int result = runFit(fit, 3);
            EXPECT_EQ(result, 1);
            EXPECT_LT(fitsumofsquares, least * (1.0 + 1e-3));
            EXPECT_NEAR(DR_EC50, best(0), 1e-2 * best(0));
            EXPECT_NEAR(DR_Hill_Slope, best(1), 1e-2 * best(1));
        }
    }
}

}  // namespace
}  // namespace ivale
