// Fit results not to be trusted: detection, mark and message.
#include "analysis/fit_doubts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "analysis/simplex.h"
#include "analysis/simplex_search.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_tables.h"
#include "platform/ui/ui.h"

namespace ivale {

FitDoubts lastResponseFitDoubts;
FitDoubts lastFitDoubts;

namespace {

// Goodness of fit below 0: the fit's sum of squares exceeds that of the
// loaded data about their own mean.
bool worseThanTheMean() {
    const int n = fitPointsInUse();
    if (n < 2) return false;
    const double total = dataSumOfSquaresAboutMean(fitarray[1], n);
    return total > 0.0 && fitsumofsquares > total;
}

// The fit's objective with no limit applied, at the point of column `best`
// with parameter p set to `value`, scored in the scratch column (the trial
// column, free once the search is over); the scratch column and what the
// fit keeps aside (its curve, its model) are put back afterwards.
class LimitProbe {
public:
    LimitProbe(const FitProblem& problem, int best) : problem_(problem), best_(best) {
        for (int q = 0; q <= nvar; ++q) column_[q] = vertex[q][scratch()];
        if (problem_.keepFit) problem_.keepFit();
    }
    ~LimitProbe() {
        for (int q = 0; q <= nvar; ++q) vertex[q][scratch()] = column_[q];
    }
    // The fit as it was before the probes (its model scored again, which may
    // run out of memory: that ends the fit, whose command then leaves
    // everything as it was before it).
    void putFitBack() const {
        if (problem_.putFitBack) problem_.putFitBack();
    }
    LimitProbe(const LimitProbe&) = delete;
    LimitProbe& operator=(const LimitProbe&) = delete;

    static bool usable() { return ndim + 1 < MAXVERTEX; }

    double at(int p, double value) {
        for (int q = 1; q <= nvar; ++q) vertex[q][scratch()] = vertex[q][best_];
        vertex[p][scratch()] = value;
        problem_.evaluateUnlimited(scratch());
        return vertex[0][scratch()];
    }

private:
    static int scratch() { return ndim + 1; }
    const FitProblem& problem_;
    int best_;
    double column_[MAXVERTEX] = {};
};

// True when the data hold parameter p of the best column against `limit`
// (the upper one when `upper`): it lies beyond the limit, within a thousandth
// of the limit's size (or of its range, for a limit at 0), or so near that
// the objective cannot tell it from the limit within the fit's tolerance; and
// the objective, limits off, is lower a little beyond the limit, by more than
// the rounding of its model values (a curve gone flat, the same beyond the
// limit but for its last bits, is held by nothing). A limit the fit merely
// touches (a minimum of 0 with data that end at 0) holds nothing, nor does
// one below 0 for a rate, which the objective never takes.
bool heldByLimit(LimitProbe& probe, const FitProblem& problem, int best, int p, double limit, double range,
                 bool upper) {
    const double x = vertex[p][best];
    const double scale = limit != 0.0 ? std::fabs(limit) : range;
    const double reach = 1e-4 * scale;
    const double beyondLimit = upper ? limit + reach : limit - reach;
    if (problem.positive && beyondLimit < 0.0) return false;
    const double atLimit = probe.at(p, limit);
    const bool beyond = upper ? x >= limit : x <= limit;
    const bool near = beyond || std::fabs(x - limit) <= 1e-3 * scale ||
                      simplexSpread(atLimit, probe.at(p, x), 0.0) <= fractolerance;
    if (!near) return false;
    return probe.at(p, beyondLimit) < atLimit - 16.0 * problem.precision * std::fabs(atLimit);
}

std::string nameOf(const FitProblem& problem, int row) {
    return problem.rowName ? problem.rowName(row) : "parameter " + std::to_string(row);
}

// The free parameters that the limits in force hold at the best column:
// those the objective pulls beyond their limit, and those the check of the
// minimum found held there.
void findHeldParameters(FitDoubts& d, const FitProblem& problem) {
    const int best = bestvertex >= 0 && bestvertex < MAXVERTEX ? bestvertex : 0;
    auto isHeld = [&d](int p) {
        return std::any_of(d.held.begin(), d.held.end(), [p](const HeldParameter& h) { return h.row == p; });
    };
    const FitOutcome& found = problem.outcome;
    auto idle = [&found](int p) {
        const std::vector<int>& rows = found.idleRows;
        return found.minimumChecked && std::find(rows.begin(), rows.end(), p) != rows.end();
    };
    auto hold = [&](int p, bool upper) {
        if (isHeld(p)) return;
        std::string note;
        if (idle(p))
            note = std::string(", where ") + problem.fitted +
                   " no longer depend on it: the fit may have stopped in a local minimum";
        d.held.push_back({p, upper, nameOf(problem, p), note});
    };
    auto nearerUpper = [best](int p, double lo, double hi) {
        return std::fabs(hi - vertex[p][best]) < std::fabs(vertex[p][best] - lo);
    };
    if (problem.evaluateUnlimited && LimitProbe::usable()) {
        LimitProbe probe(problem, best);
        for (int p = 1; p <= nvar && p < FIT_LIMIT_ROWS; ++p) {
            if (problem.fixed && problem.fixed(p)) continue;
            double lo = 0.0, hi = 0.0;
            if (!limitRange(problem, p, lo, hi)) continue;   // no range: nothing to be held against
            const bool upper = nearerUpper(p, lo, hi);
            if (heldByLimit(probe, problem, best, p, upper ? hi : lo, hi - lo, upper)) hold(p, upper);
        }
        probe.putFitBack();
    }
    // Where the check holds: the rows it found a limit holding, and a row
    // it found the data leave undetermined that ended on a limit (within a
    // thousandth of the limit's size, or of its range for a limit at 0): the
    // fit ended at a minimum that limit holds, which is no fault of the data.
    if (found.minimumChecked) {
        for (int p : found.boundRows) {
            double lo = 0.0, hi = 0.0;
            if (p >= 1 && p <= nvar && limitRange(problem, p, lo, hi)) hold(p, nearerUpper(p, lo, hi));
        }
        for (int p : found.undeterminedRows) {
            double lo = 0.0, hi = 0.0;
            if (p < 1 || p > nvar || !limitRange(problem, p, lo, hi) || (problem.fixed && problem.fixed(p))) continue;
            const bool upper = nearerUpper(p, lo, hi);
            const double limit = upper ? hi : lo;
            const double x = vertex[p][best];
            const double scale = limit != 0.0 ? std::fabs(limit) : hi - lo;
            if ((upper ? x >= limit : x <= limit) || std::fabs(x - limit) <= 1e-3 * scale) hold(p, upper);
        }
    }
    std::sort(d.held.begin(), d.held.end(), [](const HeldParameter& a, const HeldParameter& b) { return a.row < b.row; });
}

// The fitted data have no spread beyond their own rounding: there is no
// curve to fit, and every parameter that shapes one is arbitrary.
bool flatData() {
    const int n = fitPointsInUse();
    if (n < 1) return false;
    return dataSumOfSquaresAboutMean(fitarray[1], n) <= dataSumOfSquaresFloor(fitarray[1], n);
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

// A row named with its value at the fit's read-out (column 0), in its unit.
std::string namedWithValue(const FitProblem& problem, int row) {
    const char* unit = problem.rowUnit ? problem.rowUnit(row) : "";
    return nameOf(problem, row) + format(" of %.4g", vertex[row][0]) + unit;
}

// What the check of the minimum found undetermined, read out at column 0,
// without the rows a limit holds. Two time constants equal within a tenth,
// where anything is undetermined, are the two components that cannot be
// told apart (their amplitudes are what runs off). A time constant is
// measured against the spacing and the span of the fitted points;
// amplitudes and offsets that go with undetermined time constants are not
// named again. Other rows are named with their values, in one clause.
void addCheckedUndetermined(FitDoubts& d, const FitProblem& problem) {
    const FitOutcome& found = problem.outcome;
    if (!found.minimumChecked) return;
    const unsigned tauRows = problem.timeConstantRows;
    auto isTau = [tauRows](int row) { return row < 32 && (tauRows >> row & 1u); };
    auto held = [&d](int row) {
        return std::any_of(d.held.begin(), d.held.end(), [row](const HeldParameter& h) { return h.row == row; });
    };
    auto byMethod = [&d](int row) {
        return std::find(d.methodRows.begin(), d.methodRows.end(), row) != d.methodRows.end();
    };
    std::vector<int> rows;
    for (int row : found.undeterminedRows)
        if (row >= 1 && row <= nvar && row != d.undeterminedRow && !held(row) && !byMethod(row)) rows.push_back(row);
    if (rows.empty()) return;
    std::vector<int> taus;
    for (int row = 1; row <= nvar; ++row)
        if (isTau(row)) taus.push_back(row);
    int pairA = 0, pairB = 0;
    for (std::size_t a = 0; a < taus.size() && !pairA; ++a)
        for (std::size_t b = a + 1; b < taus.size() && !pairA; ++b)
            if (std::fabs(std::log(std::fabs(vertex[taus[a]][0]) / std::fabs(vertex[taus[b]][0]))) < 0.1) {
                pairA = taus[a];
                pairB = taus[b];
            }
    auto named = [&](int row) { return row == pairA || row == pairB; };
    if (pairA) {
        d.checkedUndeterminedText.push_back(nameOf(problem, pairA) + " and " + nameOf(problem, pairB) +
                                            format(" equal (%.4g ms): the two components cannot be told apart",
                                                   std::fabs(vertex[pairA][0])));
        for (int row : {pairA, pairB})
            if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
        std::sort(rows.begin(), rows.end());
    }
    const int n = fitPointsInUse();
    const double span = fitSpan();
    const double spacing = n > 1 ? span / (n - 1) : 0.0;
    for (int row : rows) {
        if (!isTau(row) || named(row)) continue;
        const double value = std::fabs(vertex[row][0]);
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
            names += namedWithValue(problem, rows[a]);
        }
        d.checkedUndeterminedText.push_back(names + ": " + problem.fitted +
                                            (rows.size() > 1 ? " do not determine them" : " do not determine it"));
    }
    d.checkedUndetermined = rows;
}

// The fit's curve as it ended (fitarray rows 2 and 3, the model in double),
// kept aside while the limits are probed.
struct EngineCurve {
    std::vector<float> model, squares;
    std::vector<double> exact;
};

}  // namespace

int shownFitResult(int result, const FitDoubts& doubts) { return result == 1 && doubts.any() ? 2 : result; }

FitDoubts fitVerdict(const FitProblem& problem, int result) {
    FitDoubts d;
    if (result != 3 && problem.goodness && flatData()) {
        // One doubt says it all: which limit holds an arbitrary parameter,
        // or whether the search called its flat line converged, is chance.
        d.flatData = true;
    } else if (result != 3) {
        // A run that ended unconverged says why; one that ended where the
        // check holds, with parameters undetermined there, names them; one
        // that reached no minimum says so, not that the data leave anything
        // undetermined.
        d.end = endOfResult(result, problem.outcome.end);
        d.negativeGoodness = problem.goodness && worseThanTheMean();
        if (problem.limitsInForce) findHeldParameters(d, problem);
        std::string method;
        if (problem.methodDoubt) problem.methodDoubt(d.methodRows, method);
        if (d.end != SearchEnd::NoMinimum) {
            // The read-out of the fit is column 0.
            d.undeterminedRow = problem.undetermined ? problem.undetermined(0) : 0;
            if (d.undeterminedRow) {
                d.undeterminedValue = vertex[d.undeterminedRow][0];
                d.span = fitSpan();
                if (problem.undeterminedText) d.undeterminedText = problem.undeterminedText(0);
            }
            addCheckedUndetermined(d, problem);
        }
        if (problem.ownDoubts) problem.ownDoubts(d.own);
        if (!method.empty()) d.own.push_back(method);
    }
    lastFitDoubts = d;
    return d;
}

FitDoubts engineFitDoubts(int result, bool withGoodness, const double limits[][2], void (*objective)(int),
                          const FitProblem* own) {
    FitProblem problem = own ? *own : engineFitProblem();
    problem.outcome = lastFitProblem().outcome;
    problem.goodness = withGoodness;
    problem.limitTable = limits;
    problem.limitRows = nullptr;
    problem.limitsInForce = FITLIMITS && limits;
    problem.evaluateUnlimited = [objective](int column) {
        const int saved = FITLIMITS;
        FITLIMITS = 0;
        objective(column);
        FITLIMITS = saved;
    };
    auto curve = std::make_shared<EngineCurve>();
    problem.keepFit = [curve] {
        const int n = fitPointsInUse();
        curve->model.assign(fitarray[2], fitarray[2] + n);
        curve->squares.assign(fitarray[3], fitarray[3] + n);
        curve->exact.assign(fitmodel, fitmodel + n);
    };
    problem.putFitBack = [curve] {
        std::copy(curve->model.begin(), curve->model.end(), fitarray[2]);
        std::copy(curve->squares.begin(), curve->squares.end(), fitarray[3]);
        std::copy(curve->exact.begin(), curve->exact.end(), fitmodel);
    };
    return fitVerdict(problem, result);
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
