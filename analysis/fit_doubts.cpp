// Fit results not to be trusted: detection, mark and message.
#include "analysis/fit_doubts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// The fit's objective with the limits switched off, at the point of column
// `best` with parameter p set to `value`; the fit's rows of fitarray and the
// scratch column (the trial column, free once the search is over) are put
// back afterwards.
class LimitProbe {
public:
    LimitProbe(void (*objective)(int), int best) : objective_(objective), best_(best) {
        const int n = fitPointsInUse();
        model_.assign(fitarray[2], fitarray[2] + n);
        squares_.assign(fitarray[3], fitarray[3] + n);
        exact_.assign(fitmodel, fitmodel + n);
        for (int q = 0; q <= nvar; ++q) column_[q] = vertex[q][scratch()];
    }
    ~LimitProbe() {
        for (int q = 0; q <= nvar; ++q) vertex[q][scratch()] = column_[q];
        std::copy(model_.begin(), model_.end(), fitarray[2]);
        std::copy(squares_.begin(), squares_.end(), fitarray[3]);
        std::copy(exact_.begin(), exact_.end(), fitmodel);
    }
    LimitProbe(const LimitProbe&) = delete;
    LimitProbe& operator=(const LimitProbe&) = delete;

    static bool usable() { return ndim + 1 < MAXVERTEX; }

    double at(int p, double value) {
        for (int q = 1; q <= nvar; ++q) vertex[q][scratch()] = vertex[q][best_];
        vertex[p][scratch()] = value;
        const int saved = FITLIMITS;
        FITLIMITS = 0;
        objective_(scratch());
        FITLIMITS = saved;
        return vertex[0][scratch()];
    }

private:
    static int scratch() { return ndim + 1; }
    void (*objective_)(int);
    int best_;
    std::vector<float> model_, squares_;
    std::vector<double> exact_;
    double column_[MAXVERTEX] = {};
};

// True when the data hold parameter p of the best column against `limit`
// (the upper one when `upper`): it lies beyond the limit, within a thousandth
// of the limit's size (or of its range, for a limit at 0), or so near that
// the objective cannot tell it from the limit within the fit's tolerance; and
// the objective, limits off, is lower a little beyond the limit. A limit the
// fit merely touches (a minimum of 0 with data that end at 0) holds nothing.
bool heldByLimit(LimitProbe& probe, int best, int p, double limit, double range, bool upper) {
    const double x = vertex[p][best];
    const double scale = limit != 0.0 ? std::fabs(limit) : range;
    const double atLimit = probe.at(p, limit);
    const bool beyond = upper ? x >= limit : x <= limit;
    const bool near = beyond || std::fabs(x - limit) <= 1e-3 * scale ||
                      simplexSpread(atLimit, probe.at(p, x), 0.0) <= fractolerance;
    if (!near) return false;
    const double reach = 1e-4 * scale;
    const double outside = probe.at(p, upper ? limit + reach : limit - reach);
    return outside < atLimit;
}

void findHeldParameters(FitDoubts& d, void (*objective)(int), const double limits[][2]) {
    if (!LimitProbe::usable()) return;
    const int best = bestvertex >= 0 && bestvertex < MAXVERTEX ? bestvertex : 0;
    LimitProbe probe(objective, best);
    for (int p = 1; p <= nvar && p < FIT_LIMIT_ROWS; ++p) {
        if (FIXED && fixedvar[p]) continue;
        const double lo = limits[p][0], hi = limits[p][1];
        if (!(hi > lo)) continue;   // no range: nothing to be held against
        const double x = vertex[p][best];
        const bool upper = std::fabs(hi - x) < std::fabs(x - lo);
        if (heldByLimit(probe, best, p, upper ? hi : lo, hi - lo, upper)) d.held.push_back({p, upper});
    }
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

// The unit of a row's value where a context's doubts give one: the
// dwell-time fit's time constants and areas, the spectrum's corners.
std::string unitOf(int context, int row) {
    if (context == 8) return row % 2 ? " ms" : " %";
    if (context == -8) return row % 2 ? " kHz" : "";
    return "";
}

// What a context's fit was fitted to.
std::string fittedData(int context) { return context == 8 ? "the fitted intervals" : "the fitted points"; }

// What the check of the engine's last minimum found undetermined, read out
// at column 0. Two time constants equal within a tenth, where anything is
// undetermined, are the two components that cannot be told apart (their
// amplitudes are what runs off). A time constant is measured against the
// spacing and the span of the fitted points; amplitudes and offsets that go
// with undetermined time constants are not named again.
void addCheckedUndetermined(FitDoubts& d) {
    const FitOutcome& found = lastFitProblem().outcome;
    if (!found.minimumChecked) return;
    const ExpModelEntry* entry = findExpModel(expmodel);
    const unsigned tauRows = entry ? entry->timeConstantRows : 0u;
    auto isTau = [tauRows](int row) { return row < 32 && (tauRows >> row & 1u); };
    std::vector<int> rows;
    for (int row : found.undeterminedRows)
        if (row >= 1 && row <= nvar && row != d.undeterminedRow) rows.push_back(row);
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
        d.checkedUndeterminedText.push_back(rowNameIn(expmodel, pairA) + " and " + rowNameIn(expmodel, pairB) +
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
        std::string clause = rowNameIn(expmodel, row);
        if (value < spacing)
            clause += format(" of %.4g ms is shorter than the spacing of the fitted points (%.4g ms)", value, spacing);
        else if (value > span)
            clause += format(" of %.4g ms is longer than the span of the fitted points (%.4g ms)", value, span);
        else
            clause += format(" of %.4g ms", value);
        d.checkedUndeterminedText.push_back(clause + ": the points do not determine it");
    }
    // A time constant beyond 100 times the span, named already, names them.
    if (d.checkedUndeterminedText.empty() && d.undeterminedRow == 0)
        for (int row : rows)
            d.checkedUndeterminedText.push_back(rowNameIn(expmodel, row) + format(" of %.4g", vertex[row][0]) +
                                                unitOf(expmodel, row) + ": " + fittedData(expmodel) +
                                                " do not determine it");
    d.checkedUndetermined = rows;
}

}  // namespace

int shownFitResult(int result, const FitDoubts& doubts) { return result == 1 && doubts.any() ? 2 : result; }

FitDoubts engineFitDoubts(int result, bool withGoodness, const double limits[][2], void (*objective)(int)) {
    FitDoubts d;
    if (result != 3 && withGoodness && flatData()) {
        // One doubt says it all: which limit holds an arbitrary parameter,
        // or whether the search called its flat line converged, is chance.
        d.flatData = true;
    } else if (result != 3) {   // stopped by the user, who knows it
        // A run that ended unconverged says why; one that ended where the
        // check holds, with parameters undetermined there, names them; one
        // that reached no minimum says so, not that the data leave anything
        // undetermined.
        d.end = endOfResult(result, lastFitProblem().outcome.end);
        d.negativeGoodness = withGoodness && worseThanTheMean();
        if (FITLIMITS && limits) findHeldParameters(d, objective, limits);
        if (d.end != SearchEnd::NoMinimum) {
            // The read-out of the fit is column 0.
            d.undeterminedRow = undeterminedRow(0);
            if (d.undeterminedRow) {
                d.undeterminedValue = vertex[d.undeterminedRow][0];
                d.span = fitSpan();
                d.undeterminedText = undeterminedRowText(0);
            }
            addCheckedUndetermined(d);
        }
    }
    lastFitDoubts = d;
    return d;
}

FitDoubts resultCodeDoubts(int result, std::string (*rowName)(int row), const char* what) {
    FitDoubts d;
    const FitOutcome& found = lastFitProblem().outcome;
    d.end = endOfResult(result, found.end);
    const bool undetermined = result != 3 && d.end != SearchEnd::NoMinimum && found.minimumChecked &&
                              !found.undeterminedRows.empty();
    if (undetermined) {
        d.checkedUndetermined = found.undeterminedRows;
        std::string names;
        const std::size_t count = d.checkedUndetermined.size();
        for (std::size_t a = 0; a < count; ++a) {
            const int row = d.checkedUndetermined[a];
            if (a > 0) names += a + 1 == count ? " and " : ", ";
            names += rowName ? rowName(row) : "parameter " + std::to_string(row);
        }
        d.checkedUndeterminedText.push_back(names + ": " + what +
                                            (count > 1 ? " do not determine them" : " do not determine it"));
    }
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
        add(name(h.row) + " at its " + (h.upper ? "upper" : "lower") + " limit");
    if (!doubts.undeterminedText.empty()) {
        add(doubts.undeterminedText);
    } else if (doubts.undeterminedRow) {
        char part[200];
        std::snprintf(part, sizeof part, " of %.4g ms is more than %g times the span of the fitted points (%.4g ms)",
                      doubts.undeterminedValue, UNDETERMINED_SPAN_RATIO, doubts.span);
        add(name(doubts.undeterminedRow) + part + ", beyond what they determine");
    }
    for (const std::string& clause : doubts.checkedUndeterminedText) add(clause);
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
