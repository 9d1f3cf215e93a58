// Maximum-likelihood exponential fit of dwell times (see dwell_fit.h).
#include "singlechannel/dwell_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/fit_doubts.h"
#include "analysis/fit_problem.h"
#include "analysis/simplex.h"
#include "fitlimits/fit_contexts.h"
#include "platform/ui/help_callbacks.h"
#include "shared/panels.h"
#include "engine/random_numbers.h"
#include "engine/run_progress.h"
#include "engine/simplex_search.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/dwell_start.h"
#include "singlechannel/sc_state.h"

namespace ivale {

namespace {

constexpr double OPEN_THRESHOLD = 1e-15;
constexpr double CLOSED_THRESHOLD = 1e-12;
constexpr int CURVE_POINTS = MAXFITPTS;   // 17,000
constexpr int GREY = 0xA0A0A0;

int tauRow(int i) { return 2 * i - 1; }
int areaRow(int i) { return 2 * i; }   // area of component i (i < k)

}  // namespace

const float* fittedDwells(int& count) {
    if (i_workinghistogram == 0) {
        count = std::clamp(static_cast<int>(f_numopens), 0, MAX_DWELLS);
        return f_opentimes;
    }
    if (i_workinghistogram == 1) {
        count = std::clamp(static_cast<int>(f_numcloses), 0, MAX_DWELLS);
        return f_closedtimes;
    }
    count = 0;
    return nullptr;
}

namespace {

// Fraction of the mixture inside (xmin, xmax); components with a non-positive
// area or time constant do not count.
double rangeFraction(const double* a, const double* tau, int k) {
    double P = 0.0;
    for (int i = 1; i <= k; ++i)
        if (a[i] > 0.0 && tau[i] > 0.0)
            P += 0.01 * a[i] * (std::exp(-sc_xmin / tau[i]) - std::exp(-sc_xmax / tau[i]));
    return P;
}

void setDisplayColour(int colour) {
    for (int id : {SC_EVALS, SC_FITSTATUS, SC_MAXLIK})
        ui::setCtrlAttribute(panelHandleSC, id, ui::ATTR_TEXT_COLOR, colour);
}

// Controls that would change the fit's inputs or start it again: dimmed
// while a fit runs.
const int fitLockedControls[] = {SC_PDF,     SC_LOGLIN,       SC_FIT,         SC_SIMULATE,     SC_WORKHIST,
                                 SC_CUMULSWITCH, SC_TAUON2,    SC_TAUON3,      SC_TAUON4,       SC_TAUON5,
                                 SC_TAUON6,  SC_WORKLIST,     SC_PLOT,        SC_IMPORTDWT,    SC_IMPORTASCII,
                                 SC_IMPORTEKDIST, SC_CORRELATIONS};

void dimFitControls(int dim) {
    for (int id : fitLockedControls) ui::setCtrlAttribute(panelHandleSC, id, ui::ATTR_DIMMED, dim);
}

}  // namespace

namespace {

// The k used components of point x: time constants and areas (percent),
// the variables taken as their absolute values, areas summing past 100
// scaled to 99, the last area 100 less the others.
int componentsOf(std::span<const double> x, double* a, double* tau) {
    const int k = scNumComponents();
    tau[1] = std::fabs(x[0]);
    for (int i = 2; i <= k; ++i) {
        a[i - 1] = std::fabs(x[areaRow(i - 1) - 1]);
        tau[i] = std::fabs(x[tauRow(i) - 1]);
    }
    double A = 0.0;
    for (int i = 1; i < k; ++i) A += a[i];
    if (A > 100.0) {
        for (int i = 1; i < k; ++i) a[i] = 0.99 * a[i] * 100.0 / A;
        A = 0.0;
        for (int i = 1; i < k; ++i) A += a[i];
    }
    a[k] = k == 1 ? 100.0 : 100.0 - std::min(A, 100.0);
    return k;
}

// Minus the log-likelihood of x (normalised in place), the fitted intervals
// inside the range and the count the mixture predicts.
double likelihood(std::span<double> x, int& fitted, float& predicted) {
    double tau[MAX_SC_COMPONENTS + 1] = {}, a[MAX_SC_COMPONENTS + 1] = {};
    const int k = componentsOf(x, a, tau);
    for (double& v : x) v = std::fabs(v);
    for (int i = 1; i < k; ++i) x[areaRow(i) - 1] = a[i];

    fitted = 0;
    double L = 0.0;
    const double P = rangeFraction(a, tau, k);
    const double threshold = i_workinghistogram == 1 ? CLOSED_THRESHOLD : OPEN_THRESHOLD;
    const double floorTerm = std::log(threshold);
    int count = 0;
    const float* list = fittedDwells(count);
    for (int n = 0; n < count; ++n) {
        const float t = list[n];
        // The range holds its ends: narrowed to the list's extremes, it keeps
        // the shortest and the longest dwell.
        if (!(sc_xmin <= t && t <= sc_xmax)) continue;
        double W = 0.0;
        for (int i = 1; i <= k; ++i)
            if (a[i] > 0.0 && tau[i] > 0.0) W += 10.0 * a[i] / tau[i] * std::exp(-t / tau[i]);
        // A likelihood at or below the threshold (or parameters that leave
        // nothing in the range) counts as the threshold: a vanishing density
        // must never score better than a small one.
        if (P > 0.0) W /= P;
        L += (P > 0.0 && W > threshold) ? std::log(W) : floorTerm;
        ++fitted;
    }
    predicted = P > 0.0 ? static_cast<float>(fitted / P) : 0.0f;
    return -L;
}

// The fitted intervals inside the range.
int fittedInRange() {
    int count = 0, fitted = 0;
    const float* list = fittedDwells(count);
    for (int n = 0; n < count; ++n) fitted += sc_xmin <= list[n] && list[n] <= sc_xmax;
    return fitted;
}

// The objective at x, with the limits in force when `limitsOn`.
double dwellObjective(std::span<double> x, bool limitsOn) {
    // A trial time constant that left its range in the limit table is drawn
    // again just inside it: near the upper limit within a fifth of it, near
    // the lower within a fiftieth. The limits are the only bounds: the data
    // determine time constants below the fit range's start (a component
    // whose tail reaches into the range) and beyond its end, and with the
    // limits off nothing but the sign is held (negative values are reflected).
    const int nvar = static_cast<int>(x.size());
    if (limitsOn) {
        const int k = scNumComponents();
        for (int i = 1; i <= k; ++i) {
            double& tau = x[tauRow(i) - 1];
            const double lo = sc_hiloparameter[tauRow(i)][0], hi = sc_hiloparameter[tauRow(i)][1];
            if (!(lo < hi)) continue;   // no range to keep it in
            if (std::fabs(tau) > hi) tau = (1.0 - strandom(1) / 5.0) * hi;
            if (std::fabs(tau) < lo) tau = (1.0 + strandom(1) / 50.0) * lo;
        }
    }
    int fitted = 0;
    float predicted = 0.0f;
    double objective = likelihood(x, fitted, predicted);
    if (limitsOn) {
        for (int v = 1; v <= nvar && v < FIT_LIMIT_ROWS; ++v) {
            const double value = x[v - 1];
            if (value > sc_hiloparameter[v][1]) objective += 100000.0;
            if (value < sc_hiloparameter[v][0]) objective += 1000000.0;
        }
    }
    if (FIXED) {
        for (int v = 1; v <= nvar && v < FIT_LIMIT_ROWS; ++v)
            if (fixedvar[v] && std::fabs(static_cast<float>(x[v - 1] - fvparameters[v])) > 0.0005 * fvparameters[v])
                objective += 10000.0;
    }
    if (!(objective <= 1e80)) objective = 1e40;
    return objective;
}

}  // namespace

double exp_maxlik(std::span<double> x) { return likelihood(x, i_scnumfitevents, sc_predictedevents); }

UndeterminedParameter undeterminedDwellParameter(std::span<const double> x, int fitted) {
    double tau[MAX_SC_COMPONENTS + 1] = {}, a[MAX_SC_COMPONENTS + 1] = {};
    const int k = componentsOf(x, a, tau);
    for (int i = 1; i <= k; ++i)
        for (int other = 1; other < i; ++other)
            if (std::fabs(tau[i] - tau[other]) <= TAUS_EQUAL_FRACTION * std::max(tau[i], tau[other]))
                return {tauRow(i), tauRow(other)};
    const double P = rangeFraction(a, tau, k);
    if (!(P > 0.0)) return {tauRow(1), 0};
    const double total = fitted / P;   // intervals of the whole mixture
    for (int i = 1; i <= k; ++i) {
        if (!(tau[i] <= UNDETERMINED_SPAN_RATIO * sc_xmax)) return {tauRow(i), 0};
        const double inside = 0.01 * a[i] * (std::exp(-sc_xmin / tau[i]) - std::exp(-sc_xmax / tau[i]));
        if (!(total * inside >= 1.0)) return {tauRow(i), 0};
    }
    return {};
}

std::string undeterminedDwellText(std::span<const double> x, int fitted) {
    const UndeterminedParameter u = undeterminedDwellParameter(x, fitted);
    if (!u) return "";
    const std::string name = fitRowName(8, u.row);
    const double tau = std::fabs(x[u.row - 1]);
    char text[300];
    if (u.sameAs)
        std::snprintf(text, sizeof text, " equal (%.4g and %.4g ms): the two components cannot be told apart",
                      std::fabs(x[u.sameAs - 1]), tau);
    else if (tau > sc_xmax)
        std::snprintf(text, sizeof text,
                      " of %.4g ms is more than %g times the fit range's end (%.4g ms), beyond what the fitted "
                      "intervals determine",
                      tau, UNDETERMINED_SPAN_RATIO, static_cast<double>(sc_xmax));
    else
        std::snprintf(text, sizeof text,
                      " of %.4g ms leaves its component less than one of the fitted intervals, beyond what they "
                      "determine",
                      tau);
    return (u.sameAs ? fitRowName(8, u.sameAs) + std::string(" and ") : std::string()) + name + text;
}

double sc_sumofsquares(std::span<double> x) { return dwellObjective(x, FITLIMITS != 0); }

namespace {
// The time constants (odd rows): sizes, judged relative to their value.
bool isTimeConstantRow(int p) { return p % 2 == 1 && p <= 2 * MAX_SC_COMPONENTS - 1; }

// A parameter held fixed starts at its fixed value in every point of the
// start simplex, so the search never leaves it (the penalty of a fixed
// parameter is a plateau: a search started off the value cannot find it).
void holdFixedParameters(std::vector<double>& x) {
    if (!FIXED) return;
    for (int v = 1; v <= static_cast<int>(x.size()) && v < FIT_LIMIT_ROWS; ++v)
        if (fixedvar[v]) x[v - 1] = fvparameters[v];
}

// The point x with its components in the order `order` (component j of the
// result is component order[j] of x), into `out`.
void reorderComponents(std::span<const double> x, const std::vector<int>& order, std::vector<double>& out) {
    double tau[MAX_SC_COMPONENTS + 1] = {}, a[MAX_SC_COMPONENTS + 1] = {};
    const int k = componentsOf(x, a, tau);
    out.assign(x.begin(), x.end());
    for (int j = 1; j <= k; ++j) {
        out[tauRow(j) - 1] = tau[order[j - 1]];
        if (j < k) out[areaRow(j) - 1] = a[order[j - 1]];
    }
}

// The other starts of an end x on a limit: its components in their other
// orders (those whose time constants all lie within their rows' limits
// first, at most MAX_OTHER_ORDERS of them), the start the fitted intervals
// give (dwell_start.h) and, for each time constant on a limit, those they
// give with it on the other side of its range and with it alone at the far
// end of its range, and the fit's own start; a start already in the list is
// not added again (a search from it would repeat one). A
// component's time constant and area go together; which row holds which
// component is all that differs, and limits set on one row and not on the
// others make that matter.
constexpr int MAX_OTHER_ORDERS = 23;
void dwellOtherStarts(std::span<const double> x, const std::vector<double>& seeds,
                      std::vector<std::vector<double>>& starts) {
    const int k = scNumComponents();
    if (static_cast<int>(x.size()) != 2 * k - 1) return;
    std::vector<int> order(k);
    for (int j = 0; j < k; ++j) order[j] = j + 1;
    std::vector<std::pair<int, std::vector<double>>> orders;   // rows it leaves outside their limits, point
    std::vector<double> point;
    while (std::next_permutation(order.begin(), order.end())) {
        reorderComponents(x, order, point);
        int outside = 0;
        for (int j = 1; j <= k; ++j) {
            const double lo = sc_hiloparameter[tauRow(j)][0], hi = sc_hiloparameter[tauRow(j)][1];
            const double tau = point[tauRow(j) - 1];
            outside += lo < hi && (tau < lo || tau > hi);
        }
        orders.emplace_back(outside, point);
    }
    std::stable_sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto add = [&](const std::vector<double>& start) {
        if (start.size() == x.size() && std::find(starts.begin(), starts.end(), start) == starts.end())
            starts.push_back(start);
    };
    for (std::size_t o = 0; o < orders.size() && static_cast<int>(o) < MAX_OTHER_ORDERS; ++o) add(orders[o].second);
    const DwellGridCounts counts = dwellGridCounts();   // the fitted list counted once for every grid start
    if (dwellGridStart(counts, point)) add(point);
    // A time constant on a limit: the best grid sets with it on the other
    // side of its range, and alone at its far end.
    for (int j = 1; j <= k; ++j) {
        const double lo = sc_hiloparameter[tauRow(j)][0], hi = sc_hiloparameter[tauRow(j)][1];
        const double tau = x[tauRow(j) - 1];
        const bool onLower = onRangeLimit(tau, lo, false);
        if (!(lo < hi) || !(onLower || onRangeLimit(tau, hi, true))) continue;
        for (const bool alone : {false, true}) {
            const DwellGridAway away{j, onLower, alone};
            if (dwellGridStart(counts, point, &away)) add(point);
        }
    }
    add(seeds);
}

// The fit's problem: minus the log-likelihood, within the limit table while
// the limits are in force (the search knows the table only then; the
// verdict reads it); a minimum its search claims is checked by a Newton step
// on the objective (one standard error where it rises by 0.5); the time
// constants the intervals leave undetermined are the fit's own measure's.
// The window stays live and a stop ends the run, the panel's evaluations box
// moving with it.
int shownEvaluations = 0;

FitProblem dwellFitProblem(int nvar, bool reading = false, std::vector<double> seeds = {}) {
    FitProblem problem;
    SimplexProblem& search = problem.search;
    search.objective = sc_sumofsquares;
    search.newton = true;
    search.oneStandardError = 0.5;
    search.tolerance = fractolerance;
    search.iterations = numiterations;
    search.steps.assign(nvar, 10.0);
    search.limitsInForce = FITLIMITS != 0;
    if (search.limitsInForce)
        search.otherStarts = [seeds = std::move(seeds)](std::span<const double> x,
                                                        std::vector<std::vector<double>>& starts) {
            dwellOtherStarts(x, seeds, starts);
        };
    const bool table = reading || FITLIMITS;
    for (int p = 1; p <= nvar; ++p) {
        search.lower.push_back(table ? sc_hiloparameter[p][0] : 0.0);
        search.upper.push_back(table ? sc_hiloparameter[p][1] : 0.0);
        search.fixed.push_back(FIXED && fixedvar[p]);
        search.scale.push_back(isTimeConstantRow(p));
    }
    const int iterations = numiterations;
    auto tick = [iterations](const SimplexState& s) {
        shownEvaluations = s.numeval;
        return runProgressTick(static_cast<double>(s.numeval) / std::max(1, iterations));
    };
    search.stop = tick;
    // A likelihood over many dwell times takes a while: a stop seen before
    // an evaluation skips it, and the point scores nothing.
    search.skipEvaluation = tick;
    const int fitted = fittedInRange();
    search.undetermined = [fitted](std::span<const double> x) { return undeterminedDwellParameter(x, fitted).row != 0; };
    problem.rowName = [](int row) {
        const std::string name = fitRowName(8, row);
        return name.empty() ? "parameter " + std::to_string(row) : name;
    };
    problem.rowUnit = [](int row) { return row % 2 ? " ms" : " %"; };
    problem.fitted = "the fitted intervals";
    problem.undeterminedRow = [fitted](std::span<const double> x) { return undeterminedDwellParameter(x, fitted).row; };
    problem.undeterminedText = [fitted](std::span<const double> x) { return undeterminedDwellText(x, fitted); };
    problem.objectiveUnlimited = [](std::span<double> x) { return dwellObjective(x, false); };
    return problem;
}
}  // namespace

namespace {
// The panel's components as a point: tau1, then the area of each component
// before the next one's time constant.
std::vector<double> panelPoint() {
    std::vector<double> x = {sc_tau1};
    for (int i = 2; i <= scNumComponents(); ++i) {
        x.push_back(*sc_areas[i - 1]);
        x.push_back(*sc_taus[i]);
    }
    return x;
}
}  // namespace

SimplexStart sc_firstvertex(int /*run*/) {
    static const float defaultAreas[MAX_SC_COMPONENTS + 1] = {0.0f, 10.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f};
    ui::setCtrlVal(panelHandleSC, SC_FITSTATUS, 5);
    const int k = scNumComponents();
    for (int i = 1; i <= k; ++i) {
        if (*sc_taus[i] < 1e-6f) *sc_taus[i] = static_cast<float>(i);
        if (*sc_areas[i] == 0.0f) *sc_areas[i] = defaultAreas[i];
    }
    if (sc_xmax < sc_xmin) std::swap(sc_xmin, sc_xmax);

    std::vector<double> x0 = panelPoint();
    const int nvar = static_cast<int>(x0.size());
    if (FITLIMITS) {
        for (int v = 1; v <= nvar; ++v) {
            const double lo = sc_hiloparameter[v][0], hi = sc_hiloparameter[v][1];
            double& x = x0[v - 1];
            if (x > hi) x = lo + (hi - lo) / 2.0 + strandom(1) / 10.0;
            if (x < lo) x = lo + (hi - lo) / 10.0 + strandom(1) / 100.0;
        }
    }
    holdFixedParameters(x0);
    SimplexStart start;
    start.objectives.push_back(sc_sumofsquares(x0));
    start.points.push_back(x0);

    for (int j = 1; j <= nvar; ++j) {
        std::vector<double> point(nvar, 0.0);
        for (int v = 1; v <= nvar; v += 2) {
            const double x = x0[v - 1];
            const double r1 = strandom(1), r2 = strandom(1), r3 = strandom(1);
            double value = r1 < 0.5 ? x / r2 + r3 / 10.0 : r2 * x + r3 / 10.0;
            if (FITLIMITS) {
                const double lo = sc_hiloparameter[v][0], hi = sc_hiloparameter[v][1];
                if (value > hi)
                    value = x + strandom(1) * (hi - x);
                else if (value < lo)
                    value = lo + strandom(1) * (x - lo) / 10.0;
            }
            point[v - 1] = value;
        }
        std::vector<double> weights(nvar + 1, 0.0);
        double U = 0.0;
        for (int v = 2; v < nvar; v += 2) U += (weights[v] = strandom(1));
        U += strandom(1);
        for (int v = 2; v < nvar; v += 2) point[v - 1] = 100.0 * weights[v] / U;
        holdFixedParameters(point);
        start.objectives.push_back(sc_sumofsquares(point));
        start.points.push_back(std::move(point));
    }
    sc_extract(start.points[0], start.objectives[0]);
    return start;
}

void sc_extract(std::span<double> x, double objective) {
    exp_maxlik(x);
    const int k = scNumComponents();
    sc_tau1 = static_cast<float>(x[0]);
    sc_area1 = 100.0f;
    for (int i = 2; i <= k; ++i) {
        *sc_areas[i - 1] = static_cast<float>(x[areaRow(i - 1) - 1]);
        *sc_taus[i] = static_cast<float>(x[tauRow(i) - 1]);
    }
    if (k > 1) {
        float others = 0.0f;
        for (int i = 1; i < k; ++i) others += *sc_areas[i];
        *sc_areas[k] = 100.0f - others;
    }
    sc_likelihood = objective;
    SetSCFitValues();
    ui::setCtrlVal(panelHandleSC, SC_MAXLIK, -objective);
}

void PlotExponentialFit(int color) {
    GetSCFitValues();
    if (i_scnumfitevents == 0) {
        i_scnumfitevents = static_cast<int>(f_scnumsimevents);
        ui::setCtrlVal(panelHandleSC, SC_PREDICTED, f_scnumsimevents);
    }
    if (f_scnumsimevents == 0.0f) {
        ui::messagePopup("! Warning",
                         "You cannot simulate an exponential distribution until you enter 'Num fitted intervals'.\n"
                         "To proceed, enter num intervals from desired histogram into 'Num fitted intervals'.");
        return;
    }
    const double w = i_workinghistogram == 1 ? f_closedbinsize : f_openbinsize;
    const int k = scNumComponents();
    double a[MAX_SC_COMPONENTS + 1] = {}, tau[MAX_SC_COMPONENTS + 1] = {};
    for (int i = 1; i <= k; ++i) {
        a[i] = *sc_areas[i];
        tau[i] = *sc_taus[i];
    }
    const double P = rangeFraction(a, tau, k);
    if (!(P > 0.0)) return;   // no component with weight inside the range: nothing to draw
    auto F = [&](double x) {
        double f = 1.0;
        for (int i = 1; i <= k; ++i)
            if (a[i] > 0.0 && tau[i] > 0.0) f -= 0.01 * a[i] * std::exp(-x / tau[i]);
        return f;
    };
    const double F1 = F(sc_xmin + w / 2.0), F2 = F(sc_xmax), F3 = F(sc_xmax + w / 2.0);
    const double Ntot = i_scnumfitevents / P;

    float* xs = fitarray[0];
    float* ys = fitarray[2];
    const bool logAxis = LOGLIN_OPEN != 0;
    if (logAxis && !(sc_xmax > 0.0f)) return;
    const double lnMin = logAxis ? std::log(std::max(static_cast<double>(sc_xmin), 1e-6)) : 0.0;
    const double lnMax = logAxis ? std::log(static_cast<double>(sc_xmax)) : 0.0;
    for (int n = 0; n < CURVE_POINTS; ++n) {
        double x, y = 0.0;
        if (!logAxis) {
            x = sc_xmin + (sc_xmax - sc_xmin) * static_cast<double>(n) / CURVE_POINTS;
            for (int i = 1; i <= k; ++i)
                if (a[i] > 0.0 && tau[i] > 0.0) y += Ntot * w * 0.01 * a[i] / tau[i] * std::exp(-x / tau[i]);
        } else {
            x = lnMin + (lnMax - lnMin) * static_cast<double>(n) / 17000.0;
            for (int i = 1; i <= k; ++i)
                if (a[i] > 0.0 && tau[i] > 0.0)
                    y += 0.01 * 2.303 * (w / tau[i]) * Ntot * a[i] * std::exp(x - std::exp(x) / tau[i]);
        }
        xs[n] = static_cast<float>(x);
        ys[n] = static_cast<float>(y);
    }
    if (SC_CUMULATIVE != 0.0f) {
        for (int n = 1; n < CURVE_POINTS; ++n) ys[n] += ys[n - 1];
        const double Y = ys[CURVE_POINTS - 1];
        if (Y > 0.0)
            for (int n = 0; n < CURVE_POINTS; ++n) {
                double v = ys[n] / Y;
                v *= 1.0 - F1;
                v *= Ntot * (2.0 * F2 - F3);
                v += F1 * Ntot;
                ys[n] = static_cast<float>(v);
            }
    }
    if (PDF) {
        const float count = i_workinghistogram == 1 ? f_numcloses : f_numopens;
        if (count > 0.0f)
            for (int n = 0; n < CURVE_POINTS; ++n) ys[n] /= count;
    }
    if (logAxis)
        for (int n = 0; n < CURVE_POINTS; ++n) {
            ys[n] = std::sqrt(ys[n]);
            xs[n] = static_cast<float>(xs[n] / 2.303);
        }
    const int graph = i_workinghistogram == 1 ? SC_CLOSEDGRAPH : SC_OPENGRAPH;
    ui::plotXY(panelHandleSC, graph, xs, ys, CURVE_POINTS, ui::PLOT_THIN_LINE, color);
}

// ---------------------------------------------------------------- commands
namespace {

// Narrows the fit range to the fitted list's smallest and largest values.
void narrowFitRange(const float* list, int n, float& minOut, float& maxOut) {
    float lo = list[0], hi = list[0];
    for (int i = 1; i < n; ++i) {
        lo = std::min(lo, list[i]);
        hi = std::max(hi, list[i]);
    }
    minOut = lo;
    maxOut = hi;
    if (hi < sc_xmax) {
        sc_xmax = hi;
        ui::setCtrlVal(panelHandleSC, SC_XMAX, sc_xmax);
    }
    if (lo > sc_xmin) {
        sc_xmin = lo;
        ui::setCtrlVal(panelHandleSC, SC_XMIN, sc_xmin);
    }
}

// The areas of the used components, as typed, sum to more than 100 (beyond
// the rounding of the boxes).
bool areasTooLarge() {
    double sum = 0.0;
    for (int i = 1; i <= scNumComponents(); ++i) sum += *sc_areas[i];
    return sum > 100.0 + 1e-3;
}

void runFit() {
    const int h = panelHandleSC;
    ui::setCtrlVal(h, SC_MAXLIK, 0.0);
    ui::setCtrlVal(h, SC_EVALS, 0);
    ui::setCtrlVal(h, SC_FITSTATUS, 5);
    numiterations = sc_numiterations;
    fractolerance = sc_tolerance;
    // Long work: the panel's Stop toggle ends it; the evaluations box moves.
    shownEvaluations = 0;
    RunWork work(StopToggle::SingleChannel, kFittingInterrupted,
                 [](double) { ui::setCtrlVal(panelHandleSC, SC_EVALS, shownEvaluations); });
    setDisplayColour(ui::COLOR_RED);
    runProgressPoint(-1.0);

    // The restarts box counts the runs while the fit lasts; the number of
    // runs asked for is kept here so that re-reading the panel cannot change it.
    const int requested = sc_numrestarts;
    int status = 0;
    // The last run as it ended, and its point read out with its objective.
    SimplexResult last;
    std::vector<double> readOut;
    double objective = 0.0;
    // The fit's own start: the panel's components as its first run found them.
    std::vector<double> seeds;
    bool othersTried = false;
    // One run from the panel's components; true when the fit ends after it
    // (a stop, or the last run asked for).
    auto run = [&](int r, int lastRun) {
        bool ends = false;
        const SimplexStart start = sc_firstvertex(r);
        if (seeds.empty()) seeds = panelPoint();
        ui::setCtrlVal(h, SC_RESTARTS, r + 1);
        ui::setCtrlVal(h, SC_FITSTATUS, 4);
        FitProblem problem = dwellFitProblem(static_cast<int>(start.points[0].size()), false, seeds);
        // Each run starts from the last one's end: the other starts of an
        // end on a limit are tried once in a fit.
        problem.search.tryOtherStarts = !othersTried;
        last = simplexSearch(problem.search, start);
        othersTried = othersTried || last.otherStartsTried > 0;
        numeval = last.evaluations;
        // The best vertex scored once more: the point the fit holds.
        last.objectives[last.best] = sc_sumofsquares(last.vertices[last.best]);
        status = last.code();
        ui::setCtrlVal(h, SC_FITSTATUS, status);
        if (status == 3) ends = true;
        readOut = last.vertices[last.best];
        objective = last.objectives[last.best];
        sc_extract(readOut, objective);
        ui::setCtrlVal(h, SC_NUMFITTED, static_cast<float>(i_scnumfitevents));
        ui::setCtrlVal(h, SC_EVALS, numeval);
        setDisplayColour(ui::COLOR_RED);
        if (r + 1 > lastRun) ends = true;
        if (runProgressPoint(-1.0)) {
            status = 3;
            ends = true;
        }
        PlotHistogram();
        PlotExponentialFit(GREY);
        return ends;
    };
    int r = 1;
    while (!run(r, requested)) ++r;
    // A maximum claimed below a set of time constants with its best shares
    // lies in another basin: two more runs go on from that set, and the
    // higher of the two ends stands, with no search's findings to it.
    bool claimKept = false;
    if (status != 3) {
        const int claimedStatus = status;
        const std::vector<double> claimed = readOut;
        const double claimedObjective = objective;
        if (betterDwellStart()) {
            const int from = ++r;
            while (!run(r, from + 1)) ++r;
            if (status != 3 && objective > claimedObjective) {
                readOut = claimed;
                objective = claimedObjective;
                sc_extract(readOut, objective);
                claimKept = true;
                status = claimedStatus;
            }
        }
    }
    FitResult end = fitResultOf(status, last, readOut);
    if (claimKept) {
        end = FitResult(status);
        end.best = end.readOut = readOut;
    }
    const FitProblem reading = dwellFitProblem(static_cast<int>(readOut.size()), true);
    const FitDoubts doubts = fitVerdict(reading, end);
    sc_numrestarts = requested;
    ui::setCtrlVal(h, SC_RESTARTS, sc_numrestarts);
    ui::setCtrlVal(h, SC_NUMFITTED, static_cast<float>(i_scnumfitevents));
    PlotHistogram();
    PlotExponentialFit(ui::COLOR_BLUE);
    ui::setCtrlVal(h, SC_FITSTATUS, status);
    ui::setCtrlVal(h, SC_EVALS, numeval);
    setDisplayColour(ui::COLOR_BLACK);
    markFitResult(h, SC_FITSTATUS, doubts);
    warnFitDoubts(doubts, 8);
}

}  // namespace

int FxnSCExpFit(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::processDrawEvents();
        GetSCFitValues();
        const bool closed = i_workinghistogram == 1;
        const float* list = closed ? f_closedtimes : f_opentimes;
        const float count = closed ? f_numcloses : f_numopens;
        if (count < 1.0f) {
            ui::messagePopup("! Warning", "No intervals loaded into histogram.");
            return 0;
        }
        const int n = std::min(static_cast<int>(count), MAX_DWELLS);
        if (closed)
            narrowFitRange(list, n, f_closedmin, f_closedmax);
        else
            narrowFitRange(list, n, f_openmin, f_openmax);
        placeFitRangeCursors();
        dimFitControls(1);
        if (areasTooLarge())
            ui::messagePopup("! Warning", " Areas sum to more than 100%");
        else
            runFit();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Initiate Maximum Likelihood for specified histogram using a simplex algorithm.");
    }
    dimFitControls(0);
    STOPRUN = 1;
    ui::setCtrlVal(panelHandleSC, SC_STOP, 1);
    return 0;
}
UI_CALLBACK(FxnSCExpFit);

int FxnOpenSimulate(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        PlotExponentialFit(ui::COLOR_BLUE);
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Create smooth PDF using specified exponential components; The number of fitted intervals cannot "
                  "be set to 0.");
    return 0;
}
UI_CALLBACK(FxnOpenSimulate);

}  // namespace ivale
