// The simplex search on problems written here, against the engine alone: a
// quadratic and Rosenbrock's curved valley (analytic minima), with the check
// of a claimed minimum by Levenberg-Marquardt on residuals, by a Newton step
// on the objective, or by a fresh simplex where the problem has neither; a
// minimum beyond a limit in force; equal and capped objectives; and a stop,
// the evaluation limit and a skipped evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/random_numbers.h"
#include "engine/run_progress.h"
#include "engine/simplex_search.h"

namespace ivale {
namespace {

using Residuals = std::function<std::vector<double>(std::span<const double>)>;

// A least-squares problem of n parameters from a residual function; the
// residuals of the point evaluated last are kept for the check.
SimplexProblem leastSquares(int n, Residuals residuals) {
    SimplexProblem p;
    auto last = std::make_shared<std::vector<double>>();
    p.objective = [residuals, last](std::span<double> x) {
        *last = residuals(x);
        double s = 0.0;
        for (double e : *last) s += e * e;
        return s;
    };
    p.residuals = [last](std::vector<double>& r, std::vector<double>& model) {
        r = *last;
        model.assign(r.size(), 1.0);
    };
    p.steps.assign(n, 0.1);
    p.tolerance = 1e-10;
    p.iterations = 2000;
    // Residuals computed exactly: the sum of squares is judged relative to
    // itself down to its minimum of 0, which the check reaches.
    p.floor = 0.0;
    return p;
}

// The same objective without residuals: checked by a Newton step (`newton`)
// or by a fresh simplex (no second method).
SimplexProblem objectiveOnly(int n, Residuals residuals, bool newton) {
    SimplexProblem p = leastSquares(n, std::move(residuals));
    p.residuals = nullptr;
    p.newton = newton;
    return p;
}

// The start simplex: x0, and x0 with parameter i moved by `size` for each i,
// each point scored (and moved) by the objective.
SimplexStart startAround(const SimplexProblem& p, const std::vector<double>& x0, double size) {
    SimplexStart start;
    for (std::size_t v = 0; v <= x0.size(); ++v) {
        std::vector<double> x = x0;
        if (v > 0) x[v - 1] += size;
        start.objectives.push_back(p.objective(x));
        start.points.push_back(x);
    }
    return start;
}

// The start simplex the curve fits build (random vertices about x0, each
// parameter x0 / r or x0 r with even odds, r uniform), from fixed seeds.
SimplexStart randomStart(const SimplexProblem& p, const std::vector<double>& x0) {
    seed1 = 1234.0;
    seed2 = 5678.0;
    seed3 = 9012.0;
    SimplexStart start;
    start.points.push_back(x0);
    start.objectives.push_back(p.objective(start.points[0]));
    for (std::size_t v = 1; v <= x0.size(); ++v) {
        std::vector<double> x(x0.size());
        for (std::size_t i = 0; i < x0.size(); ++i) {
            const double u = strandom(1), r = strandom(1);
            x[i] = u < 0.5 ? x0[i] / r : x0[i] * r;
        }
        start.objectives.push_back(p.objective(x));
        start.points.push_back(x);
    }
    return start;
}

// An objective of its own: no residuals, no second method.
SimplexProblem ownObjective(std::function<double(std::span<const double>)> f) {
    SimplexProblem p;
    p.objective = [f](std::span<double> x) { return f(x); };
    p.steps.assign(2, 0.1);
    return p;
}

double rosenbrockValue(std::span<const double> x) {
    return (1.0 - x[0]) * (1.0 - x[0]) + 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]);
}

std::vector<double> quadratic(std::span<const double> x) {
    return {x[0] - 1.5, 2.0 * (x[1] + 0.25), 0.5 * (x[2] - 4.0)};
}

// Rosenbrock's valley: (10 (y - x^2), 1 - x), minimum 0 at (1, 1).
std::vector<double> rosenbrock(std::span<const double> x) { return {10.0 * (x[1] - x[0] * x[0]), 1.0 - x[0]}; }

void expectCollapsedOnTheBest(const SimplexResult& r) {
    for (const std::vector<double>& v : r.vertices) EXPECT_EQ(v, r.point);
}

// A quadratic ends at its analytic minimum, converged where the check holds
// with every parameter determined; the check's evaluations count in the
// run's, and the simplex ends collapsed onto the checked point.
TEST(SimplexSearch, AQuadraticEndsAtItsMinimumConfirmedByTheCheck) {
    const SimplexProblem p = leastSquares(3, quadratic);
    const SimplexResult r = simplexSearch(p, startAround(p, {0.0, 0.0, 0.0}, 1.0));
    EXPECT_EQ(r.code(), 1);
    EXPECT_EQ(r.end, SearchEnd::Converged);
    EXPECT_TRUE(r.minimumChecked);
    EXPECT_TRUE(r.undetermined.empty());
    EXPECT_TRUE(r.bound.empty());
    EXPECT_NEAR(r.point[0], 1.5, 1e-7);
    EXPECT_NEAR(r.point[1], -0.25, 1e-7);
    EXPECT_NEAR(r.point[2], 4.0, 1e-7);
    EXPECT_LT(r.objective, 1e-14);
    EXPECT_GT(r.checkEvaluations, 0);
    EXPECT_GE(r.evaluations, r.checkEvaluations);
    expectCollapsedOnTheBest(r);
}

// Rosenbrock's valley, where a simplex flattened along the curved floor
// claims minima that are none: checked by Levenberg-Marquardt or by a
// Newton step, the search ends at (1, 1); with no second method each claim
// is confirmed by fresh simplexes started at it, which walk the valley down
// to the minimum.
TEST(SimplexSearch, RosenbrocksValleyEndsAtItsMinimum) {
    struct Case {
        const char* name;
        SimplexProblem problem;
        double within;
    };
    const Case cases[] = {
        {"Levenberg-Marquardt", leastSquares(2, rosenbrock), 1e-6},
        {"Newton", objectiveOnly(2, rosenbrock, true), 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimplexResult r = simplexSearch(c.problem, startAround(c.problem, {-1.2, 1.0}, 0.5));
        EXPECT_EQ(r.code(), 1);
        EXPECT_TRUE(r.minimumChecked);
        EXPECT_NEAR(r.point[0], 1.0, c.within);
        EXPECT_NEAR(r.point[1], 1.0, 2.0 * c.within);
        expectCollapsedOnTheBest(r);
    }
    SimplexProblem plain = objectiveOnly(2, rosenbrock, false);
    plain.tolerance = 1e-12;
    const SimplexResult r = simplexSearch(plain, startAround(plain, {-1.2, 1.0}, 0.5));
    EXPECT_EQ(r.code(), 1);
    EXPECT_FALSE(r.minimumChecked);
    EXPECT_EQ(r.checkEvaluations, 0);
    EXPECT_NEAR(r.point[0], 1.0, 1e-4);
    EXPECT_NEAR(r.point[1], 1.0, 2e-4);
}

// A minimum beyond a limit: with the limits in force (the objective moving
// every point onto its range, as the fits' objectives do) the search ends
// on the limit, converged, the check naming the parameter the limit holds;
// no point it scores leaves the range. With the limits off the range only
// says where an end cannot be trusted: the search starts again from there
// and ends at the minimum beyond it.
TEST(SimplexSearch, AMinimumBeyondALimitEndsOnTheLimitWhileItIsInForce) {
    for (bool inForce : {true, false}) {
        SCOPED_TRACE(inForce ? "limits in force" : "limits off");
        auto lowest = std::make_shared<double>(HUGE_VAL), highest = std::make_shared<double>(-HUGE_VAL);
        SimplexProblem p = leastSquares(2, [](std::span<const double> x) {
            return std::vector<double>{x[0] - 3.0, x[1] - 1.0};
        });
        p.lower = {0.0, -10.0};
        p.upper = {2.0, 10.0};
        p.limitsInForce = inForce;
        const auto plain = p.objective;
        p.objective = [plain, inForce, lowest, highest](std::span<double> x) {
            if (inForce) x[0] = std::clamp(x[0], 0.0, 2.0);
            *lowest = std::min(*lowest, x[0]);
            *highest = std::max(*highest, x[0]);
            return plain(x);
        };
        const SimplexResult r = simplexSearch(p, startAround(p, {0.5, 0.0}, 0.5));
        EXPECT_EQ(r.code(), 1);
        EXPECT_NEAR(r.point[1], 1.0, 1e-7);
        if (inForce) {
            EXPECT_EQ(r.point[0], 2.0);
            EXPECT_EQ(r.bound, std::vector<int>{0});
            EXPECT_GE(*lowest, 0.0);
            EXPECT_LE(*highest, 2.0);
        } else {
            EXPECT_NEAR(r.point[0], 3.0, 1e-7);
            EXPECT_TRUE(r.bound.empty());
        }
    }
}

// A fixed parameter is held exactly: every point the search scores, its
// check included, keeps the value the start gives it, and the others reach
// their minimum with it held there (the analytic minimum of the quadratic
// along them).
TEST(SimplexSearch, AFixedParameterIsHeldExactlyWhereTheStartPutsIt) {
    for (bool withCheck : {true, false}) {
        SCOPED_TRACE(withCheck ? "checked by Levenberg-Marquardt" : "confirmed by fresh simplexes");
        auto seen = std::make_shared<std::vector<double>>();
        SimplexProblem p = leastSquares(3, [](std::span<const double> x) {
            // coupled: the minimum of the others moves with the held value
            return std::vector<double>{x[0] - 1.5 + 0.5 * x[1], 2.0 * (x[1] + 0.25), 0.5 * (x[2] - 4.0 + x[1])};
        });
        if (!withCheck) p.residuals = nullptr;
        p.fixed = {0, 1, 0};
        const auto plain = p.objective;
        p.objective = [plain, seen](std::span<double> x) {
            seen->push_back(x[1]);
            return plain(x);
        };
        SimplexStart start = startAround(p, {0.0, 0.7, 0.0}, 1.0);
        start.points[2][1] = 0.7;   // the start holds it in every vertex
        start.objectives[2] = p.objective(start.points[2]);
        seen->clear();
        const SimplexResult r = simplexSearch(p, start);
        ASSERT_FALSE(seen->empty());
        for (double held : *seen) ASSERT_EQ(held, 0.7);
        for (const std::vector<double>& v : r.vertices) EXPECT_EQ(v[1], 0.7);
        EXPECT_EQ(r.code(), 1);
        // what the held residual 2 (0.7 + 0.25) leaves, to the tolerance
        EXPECT_NEAR(r.objective, 1.9 * 1.9, 1e-9);
        EXPECT_NEAR(r.point[0], 1.5 - 0.35, 1e-4);
        EXPECT_NEAR(r.point[2], 4.0 - 0.7, 1e-4);
    }
}

// A stop before a pass ends the run at once, stopped, at the best point
// scored so far; the hooks see the simplex as it stands. An evaluation the
// problem skips (a stop seen there) scores HUGE_VAL and is never the best.
// The evaluation limit ends a run without a second method, unconverged.
TEST(SimplexSearch, AStopASkippedEvaluationAndTheEvaluationLimitEndTheRun) {
    SimplexProblem p = objectiveOnly(2, rosenbrock, false);
    int passes = 0, evaluated = 0;
    p.pass = [&](const SimplexState& s) {
        ++passes;
        EXPECT_EQ(s.ndim, 3);
    };
    p.evaluated = [&](const SimplexState& s, int column) {
        ++evaluated;
        EXPECT_TRUE(std::isfinite(s.vertex(0, column)));
    };
    p.stop = [&](const SimplexState&) { return passes == 5; };
    const SimplexStart start = startAround(p, {-1.2, 1.0}, 0.5);
    SimplexResult r = simplexSearch(p, start);
    EXPECT_EQ(r.code(), 3);
    EXPECT_EQ(r.end, SearchEnd::Stopped);
    EXPECT_EQ(passes, 5);
    EXPECT_GT(evaluated, 0);
    EXPECT_EQ(r.objective, *std::min_element(r.objectives.begin(), r.objectives.end()));
    EXPECT_LT(r.objective, *std::min_element(start.objectives.begin(), start.objectives.end()));

    p.stop = nullptr;
    int allowed = 10;
    p.skipEvaluation = [&](const SimplexState&) { return allowed-- <= 0; };
    p.iterations = 50;
    r = simplexSearch(p, start);
    EXPECT_NE(r.code(), 1);
    EXPECT_TRUE(std::isfinite(r.objective));

    p.skipEvaluation = nullptr;
    p.iterations = 0;
    r = simplexSearch(p, start);
    EXPECT_EQ(r.code(), 2);
    EXPECT_EQ(r.end, SearchEnd::EvaluationLimit);
    EXPECT_GT(r.evaluations, 0);
}

// Runs started again and again from the best point reach Rosenbrock's
// minimum at a tight tolerance, with no second method.
TEST(SimplexSearch, RunsFromTheBestPointReachTheRosenbrockMinimum) {
    SimplexProblem p = ownObjective(rosenbrockValue);
    p.tolerance = 1e-14;
    p.iterations = 3000;
    std::vector<double> x = {-1.2, 1.0};
    for (int run = 0; run < 30; run++) x = simplexSearch(p, randomStart(p, x)).point;
    EXPECT_NEAR(x[0], 1.0, 1e-3);
    EXPECT_NEAR(x[1], 1.0, 2e-3);
    EXPECT_LT(rosenbrockValue(x), 1e-6);
}

// A simplex whose vertices all score the same converges in its first pass,
// even where the spread's denominator fw + fb + 1 is exactly 0; one whose
// vertices all score the cap has no spread either, but is no minimum.
TEST(SimplexSearch, EqualObjectivesConvergeAtOnceButACappedSimplexDoesNot) {
    int calls = 0;
    SimplexProblem constant = ownObjective([&calls](std::span<const double>) {
        ++calls;
        return -0.5;
    });
    const SimplexStart start = randomStart(constant, {1.0, 2.0});
    calls = 0;
    SimplexResult r = simplexSearch(constant, start);
    EXPECT_EQ(r.code(), 1);
    EXPECT_EQ(r.fracresidual, 0.0);
    EXPECT_LT(calls, 10);   // one pass and its reflection step

    const SimplexProblem capped = ownObjective([](std::span<const double> x) {
        return std::fabs(x[0]) < 10.0 ? (x[0] - 1.0) * (x[0] - 1.0) + (x[1] - 1.0) * (x[1] - 1.0) : CAPPEDOBJECTIVE;
    });
    const SimplexStart far = randomStart(capped, {1000.0, 1.0});
    for (double f : far.objectives) ASSERT_EQ(f, CAPPEDOBJECTIVE);
    r = simplexSearch(capped, far);
    EXPECT_EQ(r.code(), 2);
    EXPECT_EQ(r.end, SearchEnd::Unscored);
}

// 1 + Rosenbrock's valley, an objective of its own with a Newton check: the
// minimum the simplex claims at an everyday tolerance, still in the valley,
// is checked and polished by Newton steps to the minimum at (1, 1), and the
// check's evaluations count in the run's.
TEST(SimplexSearch, ANewtonCheckPolishesAClaimedMinimumOfAnObjectiveOfItsOwn) {
    SimplexProblem p = ownObjective([](std::span<const double> x) { return 1.0 + rosenbrockValue(x); });
    p.newton = true;
    p.tolerance = 1e-7;
    p.iterations = 3000;
    const SimplexResult r = simplexSearch(p, randomStart(p, {-1.2, 1.0}));
    EXPECT_EQ(r.code(), 1);
    EXPECT_TRUE(r.minimumChecked);
    EXPECT_TRUE(r.undetermined.empty());
    EXPECT_GT(r.checkEvaluations, 0);
    EXPECT_GE(r.evaluations, r.checkEvaluations);
    EXPECT_NEAR(r.point[0], 1.0, 1e-3);
    EXPECT_NEAR(r.point[1], 1.0, 2e-3);
    EXPECT_LT(r.objective - 1.0, 2e-7);
}

// With no evaluations allowed the first pass ends the search.
TEST(SimplexSearch, NoIterationsEndsInTheFirstPass) {
    SimplexProblem p = ownObjective(rosenbrockValue);
    p.iterations = 0;
    const SimplexResult r = simplexSearch(p, randomStart(p, {-1.2, 1.0}));
    EXPECT_EQ(r.code(), 2);
    EXPECT_LE(r.evaluations, 3);
}

// A stop asked during the search (long work, every tick a progress point
// here), polled before every pass and every evaluation as the curve fits
// poll it, ends the run at once with result 3: points the stop cut short
// score nothing, nothing more is served, and the best point is one that was
// scored for real.
TEST(SimplexSearch, AStopOfLongWorkEndsTheSearchWithTheBestPointFound) {
    SimplexProblem p = ownObjective(rosenbrockValue);
    p.tolerance = 1e-14;
    p.iterations = 100000;
    auto tick = [&p](const SimplexState& s) {
        return runProgressTick(static_cast<double>(s.numeval) / std::max(1, p.iterations));
    };
    p.stop = tick;
    p.skipEvaluation = tick;
    static int served = 0;
    RunProgressHooks hooks;
    hooks.pointInterval = 0.0;
    hooks.processEvents = [] { ++served; };
    hooks.readStopToggle = [] { return served >= 20 ? 1 : 0; };
    const RunProgressHooks kept = setRunProgressHooks(hooks);
    served = 0;
    SimplexResult r;
    {
        RunWork work;
        r = simplexSearch(p, randomStart(p, {-1.2, 1.0}));
    }
    setRunProgressHooks(kept);
    EXPECT_EQ(r.code(), 3);
    EXPECT_EQ(served, 20);
    EXPECT_LT(r.evaluations, 20);
    EXPECT_EQ(r.objective, rosenbrockValue(r.point));
    for (double f : r.objectives) EXPECT_LE(r.objective, f);
}


// ---------------------------------------------------------------- the search alone, its defaults
// A problem as a caller of the engine alone writes it: an objective, a step
// per parameter, every other setting at its default.
SimplexProblem byDefault(int n, std::function<double(std::span<const double>)> f) {
    SimplexProblem p;
    p.objective = [f](std::span<double> x) { return f(x); };
    p.steps.assign(n, 0.1);
    return p;
}

// With the limits in force the search keeps every point it scores inside
// them itself, whatever the objective does with a point outside: an
// objective that clamps nothing, its minimum at x = 3 beyond the upper
// limit 2, is never asked for x above 2 (nor below the lower limit 0), and
// the search ends on the limit, converged there. Every kind of check: Levenberg-
// Marquardt, Newton and fresh simplexes, from a start simplex that itself
// reaches beyond the limit.
TEST(SimplexSearch, TheLimitsInForceHoldEveryPointTheSearchScoresWhateverTheObjective) {
    enum Check { LM, NEWTON, NONE };
    for (Check check : {LM, NEWTON, NONE}) {
        SCOPED_TRACE(check == LM ? "Levenberg-Marquardt" : check == NEWTON ? "Newton" : "fresh simplexes");
        auto lowest = std::make_shared<double>(HUGE_VAL), highest = std::make_shared<double>(-HUGE_VAL);
        const Residuals beyond = [](std::span<const double> x) {
            return std::vector<double>{x[0] - 3.0, x[1] - 1.0, 0.5 * (x[0] + x[1] - 2.0)};
        };
        SimplexProblem p = check == LM ? leastSquares(2, beyond) : objectiveOnly(2, beyond, check == NEWTON);
        p.lower = {0.0, -10.0};
        p.upper = {2.0, 10.0};
        p.limitsInForce = true;
        const auto plain = p.objective;
        p.objective = [plain, lowest, highest](std::span<double> x) {
            *lowest = std::min(*lowest, x[0]);
            *highest = std::max(*highest, x[0]);
            return plain(x);
        };
        SimplexStart start = startAround(p, {1.5, 0.0}, 1.0);   // vertex 1 at x = 2.5
        *lowest = HUGE_VAL;
        *highest = -HUGE_VAL;
        const SimplexResult r = simplexSearch(p, start);
        EXPECT_GE(*lowest, 0.0);
        EXPECT_LE(*highest, 2.0);
        EXPECT_EQ(r.code(), 1);
        EXPECT_EQ(r.point[0], 2.0);
        // with x[0] on its limit the residuals are x[1] - 1 and x[1] / 2:
        // the least along x[1] lies at 0.8
        EXPECT_NEAR(r.point[1], 0.8, 1e-4);
        for (const std::vector<double>& v : r.vertices) {
            EXPECT_GE(v[0], 0.0);
            EXPECT_LE(v[0], 2.0);
        }
    }
}

// A minimum of exactly 0, as every least-squares problem with exact data
// has: with no floor set and no second method, Rosenbrock's valley in five
// dimensions and Powell's singular quartic converge at their minima within
// the evaluation limit. The spread test means the same at any scale of the
// objective: the valley and a quadratic whose minimum is not 0, both scaled
// by 1e-8, converge at their minima too (a fixed floor of 1 ends them at
// once, converged far from it).
TEST(SimplexSearch, ItsDefaultsConvergeOnAMinimumOfZero) {
    struct Case {
        const char* name;
        std::function<double(std::span<const double>)> f;
        std::vector<double> start, minimum;
        double within;
        int iterations;
        double tolerance;
        double scale = 1.0;   // of the objective
    };
    auto rosenbrock5 = [](std::span<const double> x) {
        double s = 0.0;
        for (int i = 0; i + 1 < 5; ++i)
            s += 100.0 * (x[i + 1] - x[i] * x[i]) * (x[i + 1] - x[i] * x[i]) + (1.0 - x[i]) * (1.0 - x[i]);
        return s;
    };
    auto powell = [](std::span<const double> x) {
        const double a = x[0] + 10.0 * x[1], b = x[2] - x[3], c = x[1] - 2.0 * x[2], d = x[0] - x[3];
        return a * a + 5.0 * b * b + c * c * c * c + 10.0 * d * d * d * d;
    };
    const Case cases[] = {
        {"Rosenbrock, five dimensions", rosenbrock5, {-1.2, 1.0, -1.2, 1.0, -1.2}, {1, 1, 1, 1, 1}, 0.05, 20000, 1e-5},
        {"Powell's quartic", powell, {3.0, -1.0, 0.0, 1.0}, {0, 0, 0, 0}, 0.05, 300, 1e-5},
        {"Powell's quartic, a tight tolerance", powell, {3.0, -1.0, 0.0, 1.0}, {0, 0, 0, 0}, 0.05, 20000, 1e-8},
        {"Rosenbrock, five dimensions, scaled by 1e-8",
         [rosenbrock5](std::span<const double> x) { return 1e-8 * rosenbrock5(x); },
         {-1.2, 1.0, -1.2, 1.0, -1.2},
         {1, 1, 1, 1, 1},
         0.05,
         20000,
         1e-5,
         1e-8},
        {"a quadratic of minimum 1e-8, scaled by 1e-8",
         [](std::span<const double> x) {
             return 1e-8 * ((x[0] - 3.0) * (x[0] - 3.0) + 10.0 * (x[1] + 1.0) * (x[1] + 1.0) + 1.0);
         },
         {0.0, 0.0},
         {3, -1},
         0.01,
         300,
         1e-5,
         1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimplexProblem p = byDefault(static_cast<int>(c.start.size()), c.f);
        p.iterations = c.iterations;
        p.tolerance = c.tolerance;
        const SimplexResult r = simplexSearch(p, randomStart(p, c.start));
        EXPECT_EQ(r.code(), 1) << "ended " << static_cast<int>(r.end) << " after " << r.evaluations;
        EXPECT_LT(r.evaluations, p.iterations);
        EXPECT_LT(r.objective - c.f(c.minimum), 1e-4 * c.scale);
        for (std::size_t i = 0; i < c.minimum.size(); ++i) EXPECT_NEAR(r.point[i], c.minimum[i], c.within);
    }
}

// A run the evaluation limit ends with its best vertex on a limit in force,
// short of any minimum (no check, no converged claim: Rosenbrock's valley in
// two parameters far from walked, the third pressed onto its upper limit),
// ends there, although the problem gives other starts: the search goes on
// from those only at a minimum it claims, so the evaluations stay within the
// budget the user set rather than one budget more for every other start.
TEST(SimplexSearch, AnEndOnALimitWhereTheEvaluationsRanOutGoesOnFromNoOtherStart) {
    SimplexProblem p = ownObjective([](std::span<const double> x) {
        return (x[0] - 5.0) * (x[0] - 5.0) + rosenbrockValue(x.subspan(1));
    });
    p.steps.assign(3, 0.1);
    p.lower = {-10.0, -10.0, -10.0};
    p.upper = {1.0, 10.0, 10.0};
    p.limitsInForce = true;
    p.tolerance = 1e-12;
    p.iterations = 100;
    int listed = 0;
    p.otherStarts = [&listed](std::span<const double>, std::vector<std::vector<double>>& starts) {
        ++listed;
        starts.push_back({0.0, -1.2, 1.0});
        starts.push_back({-1.0, 0.0, 0.0});
    };
    const SimplexResult r = simplexSearch(p, startAround(p, {0.5, -1.2, 1.0}, 0.2));
    EXPECT_EQ(r.end, SearchEnd::EvaluationLimit);
    EXPECT_EQ(r.point[0], 1.0);   // on the limit where the run ended
    EXPECT_GT(rosenbrockValue(std::span<const double>(r.point).subspan(1)), 1e-3);   // far from the valley's minimum
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(r.otherStartsTried, 0);
    // The last pass may run past the limit by a shrink of the simplex.
    EXPECT_LE(r.evaluations, p.iterations + 2 * static_cast<int>(r.vertices.size()));
}

}  // namespace
}  // namespace ivale
