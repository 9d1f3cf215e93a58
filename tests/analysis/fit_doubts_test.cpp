// Doubts on an engine fit: a parameter held at or next to a limit (against a
// quadratic objective whose minimum along that parameter is known), and a
// time constant run beyond what the fitted points determine.
#include <cmath>
#include <string>
#include <vector>

#include "analysis/fit_doubts.h"
#include "fitlimits/fit_contexts.h"
#include "tests/analysis/fit_fixture.h"

namespace ivale {
namespace {

using fittest::resetFitState;

class FitDoubtsTest : public ::testing::Test {
protected:
    void SetUp() override { resetFitState(); }
    void TearDown() override { resetFitState(); }
};

// 1 + (x1 - m1)^2 + (x2 - 3)^2: along parameter 1 the minimum lies at m1.
double quadratic(std::span<const double> x, double minimumAlongFirst) {
    const double d1 = x[0] - minimumAlongFirst, d2 = x[1] - 3.0;
    return 1.0 + d1 * d1 + d2 * d2;
}

// Parameter 1 limited to [0, 2] (parameter 2 to [-10, 10]) ends at x1; the
// objective falls beyond the limit when its minimum along parameter 1 lies
// there. A point at the limit, or so near it that the fit's tolerance (1e-6)
// cannot tell them apart, is held by it; one the data pull inside, or one
// well inside, is not. Without the mend, Max 1.99995 next to an upper limit
// of 2 whose minimum lies at 2.005, and Min 1.5e-8 above a lower limit of 0,
// were not marked.
TEST_F(FitDoubtsTest, ParameterAtOrWithinTheToleranceOfALimitThatPullsItIsHeld) {
    struct Case {
        const char* what;
        double x1, minimum;
        bool held, upper;
    };
    const Case cases[] = {
        {"at the upper limit, pulled beyond", 2.0, 2.5, true, true},
        {"next to the upper limit, pulled just beyond", 1.99995, 2.005, true, true},
        {"within the tolerance of a lower limit of 0", 1.5e-8, -0.01, true, false},
        {"at a lower limit of 0, pulled beyond", 0.0, -0.3, true, false},
        {"at a lower limit of 0, pulled inside", 0.0, 0.02, false, false},
        {"inside, at its minimum", 1.0, 1.0, false, false},
        {"well inside, the minimum beyond a limit", 1.5, 2.5, false, false},
    };
    const double limits[3][2] = {{0.0, 0.0}, {0.0, 2.0}, {-10.0, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFitState();
        // The Hill fit's rows, limits in force, tolerance 1e-6; no points.
        FitProblem problem;
        problem.search.limitsInForce = true;
        problem.search.tolerance = 1e-6;
        for (int p = 1; p <= 2; ++p) {
            problem.search.lower.push_back(limits[p][0]);
            problem.search.upper.push_back(limits[p][1]);
        }
        problem.rowName = [](int row) { return std::string(fitRowName(6, row)); };
        const double minimum = c.minimum;
        problem.objectiveUnlimited = [minimum](std::span<double> x) { return quadratic(x, minimum); };
        FitResult end(1);
        end.best = end.readOut = {c.x1, 3.0};
        const FitDoubts d = fitVerdict(problem, end);
        EXPECT_EQ(d.held.size(), c.held ? 1u : 0u);
        if (c.held && !d.held.empty()) {
            EXPECT_EQ(d.held[0].row, 1);
            EXPECT_EQ(d.held[0].upper, c.upper);
            const std::string line = fitDoubtText(d, 6);
            EXPECT_NE(line.find(std::string("EC50 at its ") + (c.upper ? "upper" : "lower") + " limit"),
                      std::string::npos)
                << line;
        }
        EXPECT_EQ(lastFitDoubts.held.size(), d.held.size());
        EXPECT_EQ(end.best[0], c.x1) << "the fit's point is left as it was";
    }
}

// Parameter 1 of the quadratic above, limited to [0, 2], at the end of fits
// that ended in different ways. On its limit with the objective pulling it
// into the range, or with a point lower than the end seen, the fit stopped
// short of the least within its limits: it says so, naming the parameter on
// the limit, and calls nothing held. One the objective pulls beyond its
// limit is held only at a minimum (a converged search or a check that
// holds): where the evaluation limit ended the search, its reason is said
// and no limit is named. A fit at its free minimum a hair (0.1 %) inside the
// limit names nothing (a verdict that named every row on a limit held would
// say nothing of the first two and name the third).
TEST_F(FitDoubtsTest, AFitOnALimitShortOfTheLeastWithinItsLimitsSaysSo) {
    struct Case {
        const char* what;
        double x1, minimum;
        int result;
        bool checked;
        double lowestSeen;
        const char* says;
    };
    const char* shortOfIt = "Fit result not to be trusted: the fit may have stopped short of the minimum within its "
                            "limits (EC50 on its upper limit): free it or start the fit again from other values.";
    const Case cases[] = {
        {"on the limit, pulled into the range", 2.0, 1.0, 1, true, HUGE_VAL, shortOfIt},
        {"on the limit, pulled beyond, a lower point seen", 2.0, 2.5, 1, true, 1.0, shortOfIt},
        {"on the limit, pulled beyond, the evaluations used up", 2.0, 2.5, 2, false, HUGE_VAL,
         "Fit result not to be trusted: iteration limit reached."},
        {"on the limit, pulled beyond, at a minimum", 2.0, 2.5, 1, true, HUGE_VAL,
         "Fit result not to be trusted: EC50 at its upper limit."},
        {"a hair inside, at its free minimum", 1.998, 1.998, 1, true, HUGE_VAL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FitProblem problem;
        problem.search.limitsInForce = true;
        problem.search.tolerance = 1e-6;
        problem.search.lower = {0.0, -10.0};
        problem.search.upper = {2.0, 10.0};
        problem.rowName = [](int row) { return std::string(fitRowName(6, row)); };
        const double minimum = c.minimum;
        problem.objectiveUnlimited = [minimum](std::span<double> x) { return quadratic(x, minimum); };
        FitResult end(c.result);
        end.end = c.result == 1 ? SearchEnd::Converged : SearchEnd::EvaluationLimit;
        end.minimumChecked = c.checked;
        end.best = end.readOut = {c.x1, 3.0};
        std::vector<double> x = end.best;
        end.objective = quadratic(x, minimum);
        end.lowestSeen = c.lowestSeen;
        const FitDoubts d = fitVerdict(problem, end);
        EXPECT_EQ(fitDoubtText(d, 6), c.says);
        EXPECT_EQ(shownFitResult(c.result, d), *c.says ? 2 : 1);
    }
}

// The verdict's probes of the limits evaluate the objective (in the waveform
// fit, a simulation each) at no point twice: the end once, and each
// parameter on its limit once, whether the verdict asks if it lies there or
// how the objective pulls it; where no parameter has a range, not at all.
// The verdicts are those of the cases above.
TEST_F(FitDoubtsTest, TheProbesOfTheLimitsEvaluateNoPointTwice) {
    struct Case {
        const char* what;
        double x1, minimum;
        bool ranged;
        bool held;
    };
    const Case cases[] = {
        {"at the upper limit, pulled beyond", 2.0, 2.5, true, true},
        {"next to the upper limit, pulled just beyond", 1.99995, 2.005, true, true},
        {"inside, at its minimum", 1.0, 1.0, true, false},
        {"no parameter with a range", 2.0, 2.5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FitProblem problem;
        problem.search.limitsInForce = true;
        problem.search.tolerance = 1e-6;
        problem.search.lower = c.ranged ? std::vector<double>{0.0, -10.0} : std::vector<double>{0.0, 0.0};
        problem.search.upper = c.ranged ? std::vector<double>{2.0, 10.0} : std::vector<double>{0.0, 0.0};
        problem.rowName = [](int row) { return std::string(fitRowName(6, row)); };
        const double minimum = c.minimum;
        std::vector<std::vector<double>> evaluated;
        problem.objectiveUnlimited = [minimum, &evaluated](std::span<double> x) {
            evaluated.emplace_back(x.begin(), x.end());
            return quadratic(x, minimum);
        };
        FitResult end(1);
        end.end = SearchEnd::Converged;
        end.minimumChecked = true;
        end.best = end.readOut = {c.x1, 3.0};
        std::vector<double> x = end.best;
        end.objective = quadratic(x, minimum);
        const FitDoubts d = fitVerdict(problem, end);
        EXPECT_EQ(d.held.size(), c.held ? 1u : 0u);
        if (!c.ranged) {
            EXPECT_TRUE(evaluated.empty());
        }
        for (std::size_t i = 0; i < evaluated.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(evaluated[i], evaluated[j]) << "evaluations " << j << " and " << i << " at one point";
    }
}

// A one- or two-exponential fit to points 0 to 1000 ms: a time constant more
// than 100 times that span is beyond what they determine and says so; one of
// 50 times is not.
TEST_F(FitDoubtsTest, TimeConstantFarBeyondTheFittedSpanIsUndetermined) {
    struct Case {
        int model;
        double tau1, tau2;
        int row;
    };
    const Case cases[] = {{1, 2.7e8, 0.0, 2}, {1, 5e4, 0.0, 0}, {1, -2.7e8, 0.0, 2},
                          {2, 200.0, 3e6, 4}, {2, 200.0, 3000.0, 0}, {3, 1.5e5, 0.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << ", tau " << c.tau1 << ", " << c.tau2);
        resetFitState();
        numfitpts = 101;
        for (int i = 0; i < numfitpts; ++i) {
            fitarray[0][i] = static_cast<float>(10.0 * i);
            fitarray[1][i] = static_cast<float>(-100.0 * std::exp(-10.0 * i / 200.0));
        }
        CurveFit fit;
        takeFitPoints(fit, c.model);
        fit.nvar = c.model == 2 ? 5 : 3;
        std::vector<double> point = {-100.0, c.tau1, c.model == 2 ? -10.0 : 0.0, c.tau2, 0.0};
        point.resize(fit.nvar);
        fit.result.vertices = {point};
        fit.result.objectives = {0.0};
        const FitDoubts d = curveFitDoubts(fit, 1, nullptr);
        EXPECT_EQ(d.undeterminedRow, c.row);
        EXPECT_EQ(d.any(), c.row != 0);
        if (c.row == 0) continue;
        EXPECT_DOUBLE_EQ(d.span, 1000.0);
        const std::string line = fitDoubtText(d, c.model);
        EXPECT_NE(line.find(c.row == 2 ? "Tau1 of " : "Tau2 of "), std::string::npos) << line;
        EXPECT_NE(line.find("more than 100 times the span of the fitted points (1000 ms)"), std::string::npos) << line;
    }
}

// A fit that ended unconverged says what ended it, one that converged says
// nothing; and a fit shows result 1 only without doubts, whatever its search
// returned (a free parameter held by its limit, say).
TEST_F(FitDoubtsTest, AnUnconvergedEndSaysWhatEndedItAndADoubtNeverShowsConverged) {
    FitDoubts d;
    d.end = SearchEnd::NoMinimum;
    EXPECT_EQ(fitDoubtText(d, 2), "Fit result not to be trusted: the fit did not reach a minimum.");
    EXPECT_EQ(shownFitResult(1, d), 2);
    d.end = SearchEnd::EvaluationLimit;
    EXPECT_EQ(fitDoubtText(d, 2), "Fit result not to be trusted: iteration limit reached.");
    d.end = SearchEnd::ConvergedAtLimit;
    EXPECT_FALSE(d.any());
    EXPECT_EQ(shownFitResult(1, d), 1);
    d.held.push_back({1, true});
    EXPECT_EQ(shownFitResult(1, d), 2);
    EXPECT_EQ(shownFitResult(3, d), 3);
}

}  // namespace
}  // namespace ivale
