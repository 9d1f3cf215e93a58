// Fit results not to be trusted: detection, mark and message.
#include "analysis/fit_doubts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/sums_of_squares.h"
#include "analysis/undetermined_parameters.h"
#include "engine/simplex_search.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_tables.h"
#include "platform/ui/ui.h"

namespace ivale {

FitDoubts lastResponseFitDoubts;
FitDoubts lastFitDoubts;

namespace {

// Goodness of fit below 0: the fit's sum of squares exceeds that of the
// fitted data about their own mean.
bool worseThanTheMean(const FitPoints& points, double sumOfSquares) {
    const int n = points.size();
    if (n < 2) return false;
    const double total = dataSumOfSquaresAboutMean(points.y.data(), n);
    return total > 0.0 && sumOfSquares > total;
}

// The fit's objective with no limit applied, at the point the search ended
// at with parameter p set to `value`; what the fit keeps outside its problem
// (the waveform fit's traces and model) is put back by putFitBack.
class LimitProbe {
public:
    LimitProbe(const FitProblem& problem, const std::vector<double>& best) : problem_(problem), best_(best) {}
    // The fit as it was before the probes (its model scored again, which may
    // run out of memory: that ends the fit, whose command then leaves
    // everything as it was before it).
    void putFitBack() const {
        if (problem_.putFitBack) problem_.putFitBack();
    }
    LimitProbe(const LimitProbe&) = delete;
    LimitProbe& operator=(const LimitProbe&) = delete;

    double at(int p, double value) {
        std::vector<double> x = best_;
        x[p - 1] = value;
        return problem_.objectiveUnlimited(x);
    }

private:
    const FitProblem& problem_;
    const std::vector<double>& best_;
};

// Parameter p of the point the search ended at (x, its objective `end`,
// limits off; `atLimit` the objective with p on `limit`) on `limit`: on it
// (onRangeLimit; the search moves every point onto the limits in force), or
// so near that the objective cannot tell it from the limit within the fit's
// tolerance (a search that converged against the limit). One merely close
// to it, where the objective at the limit lies higher, is not: a hair is not
// the limit.
bool onLimit(const FitProblem& problem, double floor, double x, double atLimit, double end, double limit, bool upper) {
    return onRangeLimit(x, limit, upper) || simplexSpread(atLimit, end, floor) <= problem.search.tolerance;
}

// How the objective, limits off, pulls parameter p lying on `limit` (the upper
// one when `upper`; `range` the width of its range; `atLimit` the objective
// there): beyond the limit (Out: a little beyond it lies lower by more than
// the rounding of its model values; the probe a ten-thousandth of the limit's
// size beyond, and where that shows no change above the rounding, tenfold
// further out, to a hundredth, so that a model in single precision shows a
// weak pull), into the range (In: somewhere between the limit and the far end
// of the range, tried tenfold further in from a ten-thousandth of the limit's
// size, it lies lower by more than the fit's tolerance), or neither (a curve
// gone flat, the same beyond the limit but for its last bits, is pulled by
// nothing). A rate is never pulled below 0, which the objective never takes.
enum class Pull { None, Out, In };
Pull pullOnLimit(LimitProbe& probe, const FitProblem& problem, double floor, int p, double limit, double atLimit,
                 double range, bool upper) {
    const double size = limit != 0.0 ? std::fabs(limit) : range;
    const double reach = 1e-4 * size;
    if (!(atLimit < HUGE_VAL)) return Pull::None;
    const double noise = 16.0 * problem.search.precision * std::fabs(atLimit);
    for (double out = reach; out <= 100.0 * reach; out *= 10.0) {
        const double beyond = upper ? limit + out : limit - out;
        if (problem.search.positive && beyond < 0.0) break;
        const double there = probe.at(p, beyond);
        if (there < atLimit - noise) return Pull::Out;
        if (there > atLimit + noise) break;
    }
    for (double in = reach; in < range; in *= 10.0) {
        const double lower = probe.at(p, upper ? limit - in : limit + in);
        if (lower < atLimit - noise && simplexSpread(atLimit, lower, floor) > problem.search.tolerance) return Pull::In;
    }
    return Pull::None;
}

std::string nameOf(const FitProblem& problem, int row) {
    return problem.rowName ? problem.rowName(row) : "parameter " + std::to_string(row);
}

// The free parameters on a limit in force at the point the search ended
// at, and what that says. Where the end is the least within the limits (the
// search converged there, or the check of the minimum holds there, with no
// lower point seen), a parameter the objective pulls beyond its limit is
// held by it, and one the check found without effect there (the objective
// rising only further in) is named with the advice that the fit may have
// stopped in a local minimum; no other parameter is named. Where a lower
// point was seen, or the objective pulls a parameter on a limit into the
// range, the fit stopped short of the least within its limits: every
// parameter on a limit is named, to be freed or the fit restarted. An end
// not at a minimum (the evaluation limit, say) names none: its reason says
// what ended it.
void findHeldParameters(FitDoubts& d, const FitProblem& problem, const FitResult& fit) {
    const std::vector<double>& best = fit.best;
    const int nvar = static_cast<int>(best.size());
    auto idle = [&fit](int p) {
        const std::vector<int>& rows = fit.idleRows;
        return fit.minimumChecked && std::find(rows.begin(), rows.end(), p) != rows.end();
    };
    std::vector<HeldParameter> onLimits, held;
    bool pulledIn = false;
    if (problem.objectiveUnlimited) {
        LimitProbe probe(problem, best);
        // The objective at the end itself: evaluated (a simulation, in the
        // waveform fit) once a parameter has a range to be held against.
        std::optional<double> end;
        for (int p = 1; p <= nvar && p < FIT_LIMIT_ROWS; ++p) {
            double lo = 0.0, hi = 0.0;
            if (problem.fixed(p) || !problem.range(p, lo, hi)) continue;   // nothing to be held against
            if (!end) {
                std::vector<double> x0 = best;
                end = problem.objectiveUnlimited(x0);
            }
            const double x = best[p - 1];
            const bool upper = std::fabs(hi - x) < std::fabs(x - lo);
            const double limit = upper ? hi : lo;
            // The objective with p on the limit, once for the row (the end's
            // own where p lies exactly on it): whether p lies there, and how
            // the objective pulls it.
            const double atLimit = x == limit ? *end : probe.at(p, limit);
            if (!idle(p) && !onLimit(problem, fit.floor, x, atLimit, *end, limit, upper)) continue;
            // Only a parameter on the limit itself can be pulled into the
            // range from it; one the objective merely cannot tell from the
            // limit is held where the objective pulls it beyond, or named
            // where the check found it without effect there.
            const bool itself = onRangeLimit(x, limit, upper);
            const std::string name = nameOf(problem, p);
            const Pull pull = pullOnLimit(probe, problem, fit.floor, p, limit, atLimit, hi - lo, upper);
            if (itself || pull == Pull::Out || idle(p)) onLimits.push_back({p, upper, name, ""});
            pulledIn = pulledIn || (itself && pull == Pull::In);
            if (pull == Pull::Out) held.push_back({p, upper, name, ""});
            if (pull == Pull::None && idle(p))
                held.push_back({p, upper, name,
                                std::string(", where ") + problem.fitted +
                                    " no longer depend on it: the fit may have stopped in a local minimum"});
        }
        probe.putFitBack();
    }
    if (onLimits.empty()) return;
    // A point lower by more than the tolerance and the rounding of the
    // objective's model values (the check's probes about a minimum lie
    // lower by no more).
    const double rounding = 16.0 * problem.search.precision * std::fabs(fit.objective);
    const bool lowerSeen = fit.lowestSeen < fit.objective - rounding &&
                           simplexSpread(fit.objective, fit.lowestSeen, fit.floor) > problem.search.tolerance;
    if (pulledIn || lowerSeen) {
        d.stoppedShort = onLimits;
        return;
    }
    if (fit.result == 1 || fit.minimumChecked) d.held = held;
}

// The fitted data have no spread beyond their own rounding: there is no
// curve to fit, and every parameter that shapes one is arbitrary.
bool flatData(const FitPoints& points) {
    const int n = points.size();
    if (n < 1) return false;
    return dataSumOfSquaresAboutMean(points.y.data(), n) <= dataSumOfSquaresFloor(points.y.data(), n);
}

std::string rowNameIn(int context, int row) {
    std::string n = fitRowName(context, row);
    return n.empty() ? "parameter " + std::to_string(row) : n;
}

std::string format(const char* pattern, double a, double b = 0.0) {
    char text[200];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// A row named with its value at the fit's read-out, in its unit.
std::string namedWithValue(const FitProblem& problem, const std::vector<double>& readOut, int row) {
    const char* unit = problem.rowUnit ? problem.rowUnit(row) : "";
    return nameOf(problem, row) + format(" of %.4g", readOut[row - 1]) + unit;
}

// What the check of the minimum found undetermined, at the read-out, without
// the rows a limit holds. Two time constants equal within a tenth, where
// anything is undetermined, are the two components that cannot be told
// apart (their amplitudes are what runs off). A time constant is measured
// against the spacing and the span of the fitted points; amplitudes and
// offsets that go with undetermined time constants are not named again.
// Other rows are named with their values, in one clause.
void addCheckedUndetermined(FitDoubts& d, const FitProblem& problem, const FitResult& fit) {
    if (!fit.minimumChecked) return;
    const std::vector<double>& readOut = fit.readOut;
    const int nvar = static_cast<int>(readOut.size());
    const unsigned tauRows = problem.timeConstantRows;
    auto isTau = [tauRows](int row) { return row < 32 && (tauRows >> row & 1u); };
    auto held = [&d](int row) {
        auto is = [row](const HeldParameter& h) { return h.row == row; };
        return std::any_of(d.held.begin(), d.held.end(), is) ||
               std::any_of(d.stoppedShort.begin(), d.stoppedShort.end(), is);
    };
    auto byMethod = [&d](int row) {
        return std::find(d.methodRows.begin(), d.methodRows.end(), row) != d.methodRows.end();
    };
    std::vector<int> rows;
    for (int row : fit.undeterminedRows)
        if (row >= 1 && row <= nvar && row != d.undeterminedRow && !held(row) && !byMethod(row)) rows.push_back(row);
    if (rows.empty()) return;
    std::vector<int> taus;
    for (int row = 1; row <= nvar; ++row)
        if (isTau(row)) taus.push_back(row);
    int pairA = 0, pairB = 0;
    for (std::size_t a = 0; a < taus.size() && !pairA; ++a)
        for (std::size_t b = a + 1; b < taus.size() && !pairA; ++b)
            if (std::fabs(std::log(std::fabs(readOut[taus[a] - 1]) / std::fabs(readOut[taus[b] - 1]))) < 0.1) {
                pairA = taus[a];
                pairB = taus[b];
            }
    auto named = [&](int row) { return row == pairA || row == pairB; };
    if (pairA) {
        d.checkedUndeterminedText.push_back(nameOf(problem, pairA) + " and " + nameOf(problem, pairB) +
                                            format(" equal (%.4g ms): the two components cannot be told apart",
                                                   std::fabs(readOut[pairA - 1])));
        for (int row : {pairA, pairB})
            if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
        std::sort(rows.begin(), rows.end());
    }
    const int n = problem.points ? problem.points->size() : 0;
    const double span = problem.points ? problem.points->span() : 0.0;
    const double spacing = n > 1 ? span / (n - 1) : 0.0;
    for (int row : rows) {
        if (!isTau(row) || named(row)) continue;
        const double value = std::fabs(readOut[row - 1]);
        std::string clause = nameOf(problem, row);
        if (value < spacing)
            clause += format(" of %.4g ms is shorter than the spacing of the fitted points (%.4g ms)", value, spacing);
        else if (value > span)
            clause += format(" of %.4g ms is longer than the span of the fitted points (%.4g ms)", value, span);
        else
            clause += format(" of %.4g ms", value);
        d.checkedUndeterminedText.push_back(clause + ": the points do not determine it");
    }
    // A time constant beyond 100 times the span, named already, names them.
    if (d.checkedUndeterminedText.empty() && d.undeterminedRow == 0) {
        std::string names;
        for (std::size_t a = 0; a < rows.size(); ++a) {
            if (a > 0) names += a + 1 == rows.size() ? " and " : ", ";
            names += namedWithValue(problem, readOut, rows[a]);
        }
        const std::string them = rows.size() > 1 ? "them" : "it";
        const char* advice = problem.undeterminedAdvice;
        d.checkedUndeterminedText.push_back(names + ": " + problem.fitted + " do not determine " + them +
                                            (advice ? " (fit " + them + " " + advice + ")" : std::string()));
    }
    d.checkedUndetermined = rows;
}

}  // namespace

int shownFitResult(int result, const FitDoubts& doubts) { return result == 1 && doubts.any() ? 2 : result; }

double FitPoints::span() const {
    const int n = size();
    return n > 1 ? std::fabs(static_cast<double>(x[n - 1]) - x[0]) : 0.0;
}

bool FitProblem::range(int p, double& lo, double& hi) const {
    if (p < 1 || p > static_cast<int>(search.lower.size()) || p > static_cast<int>(search.upper.size())) return false;
    lo = search.lower[p - 1];
    hi = search.upper[p - 1];
    return lo < hi;
}

FitResult fitResultOf(int result, const SimplexResult& r, std::vector<double> readOut, double sumOfSquares) {
    FitResult fit;
    fit.result = result;
    fit.end = r.end;
    fit.minimumChecked = r.minimumChecked;
    for (int j : r.undetermined) fit.undeterminedRows.push_back(j + 1);
    for (int j : r.bound) fit.boundRows.push_back(j + 1);
    for (int j : r.idle) fit.idleRows.push_back(j + 1);
    fit.best = r.vertices.empty() ? r.point : r.vertices[r.best];
    fit.objective = r.objectives.empty() ? r.objective : r.objectives[r.best];
    fit.lowestSeen = r.lowestSeen;
    fit.floor = r.floor;
    fit.readOut = std::move(readOut);
    fit.sumOfSquares = sumOfSquares;
    return fit;
}

FitDoubts fitVerdict(const FitProblem& problem, const FitResult& fit) {
    FitDoubts d;
    d.result = fit.result;
    const bool leastSquares = problem.points != nullptr;
    if (fit.result != 3 && leastSquares && flatData(*problem.points)) {
        // One doubt says it all: which limit holds an arbitrary parameter,
        // or whether the search called its flat line converged, is chance.
        d.flatData = true;
    } else if (fit.result != 3) {
        // A run that ended unconverged says why; one that ended where the
        // check holds, with parameters undetermined there, names them; one
        // that reached no minimum says so, not that the data leave anything
        // undetermined.
        d.end = endOfResult(fit.result, fit.end);
        d.negativeGoodness = leastSquares && worseThanTheMean(*problem.points, fit.sumOfSquares);
        if (problem.search.limitsInForce) findHeldParameters(d, problem, fit);
        std::string method;
        if (problem.methodDoubt) problem.methodDoubt(fit.best, d.methodRows, method);
        if (d.end != SearchEnd::NoMinimum) {
            d.undeterminedRow = problem.undeterminedRow ? problem.undeterminedRow(fit.readOut) : 0;
            if (d.undeterminedRow) {
                d.undeterminedValue = fit.readOut[d.undeterminedRow - 1];
                d.span = problem.points ? problem.points->span() : 0.0;
                if (problem.undeterminedText) d.undeterminedText = problem.undeterminedText(fit.readOut);
            }
            addCheckedUndetermined(d, problem, fit);
        }
        if (problem.ownDoubts) problem.ownDoubts(d.own);
        if (!method.empty()) d.own.push_back(method);
    }
    if (problem.judge) problem.judge(d);
    lastFitDoubts = d;
    return d;
}

std::string fitDoubtText(const FitDoubts& doubts, int context) {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    auto name = [context](int row) { return rowNameIn(context, row); };
    if (doubts.flatData)
        add(context == 6 ? "the data are flat (no dose-response to fit)" : "the data are flat (nothing to fit)");
    if (doubts.negativeGoodness) add("goodness of fit below 0");
    for (const HeldParameter& h : doubts.held)
        add((h.name.empty() ? name(h.row) : h.name) + " at its " + (h.upper ? "upper" : "lower") + " limit" + h.note);
    if (!doubts.stoppedShort.empty()) {
        std::string rows;
        for (std::size_t a = 0; a < doubts.stoppedShort.size(); ++a) {
            const HeldParameter& h = doubts.stoppedShort[a];
            rows += (a == 0 ? "" : ", ") + (h.name.empty() ? name(h.row) : h.name) + " on its " +
                    (h.upper ? "upper" : "lower") + " limit";
        }
        add("the fit may have stopped short of the minimum within its limits (" + rows + "): free " +
            (doubts.stoppedShort.size() > 1 ? "them" : "it") + " or start the fit again from other values");
    }
    if (!doubts.undeterminedText.empty()) {
        add(doubts.undeterminedText);
    } else if (doubts.undeterminedRow) {
        char part[200];
        std::snprintf(part, sizeof part, " of %.4g ms is more than %g times the span of the fitted points (%.4g ms)",
                      doubts.undeterminedValue, UNDETERMINED_SPAN_RATIO, doubts.span);
        add(name(doubts.undeterminedRow) + part + ", beyond what they determine");
    }
    for (const std::string& clause : doubts.checkedUndeterminedText) add(clause);
    for (const std::string& clause : doubts.own) add(clause);
    if (const char* why = searchEndReason(doubts.end)) add(why);
    if (text.empty()) return text;
    return "Fit result not to be trusted: " + text + ".";
}

void markFitResult(int panel, int ctrl, const FitDoubts& doubts) {
    if (panel <= 0) return;
    int shown = 0;
    ui::getCtrlVal(panel, ctrl, shown);
    if (shownFitResult(shown, doubts) != shown) ui::setCtrlVal(panel, ctrl, shownFitResult(shown, doubts));
    ui::setCtrlAttribute(panel, ctrl, ui::ATTR_TEXT_COLOR, doubts.any() ? ui::COLOR_RED : ui::COLOR_BLACK);
}

void warnFitDoubts(const FitDoubts& doubts, int context) {
    if (doubts.any()) ui::messagePopup("! Warning", fitDoubtText(doubts, context));
}

}  // namespace ivale
