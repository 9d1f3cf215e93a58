// Fit results not to be trusted: detection, mark and message.
#include "analysis/fit_doubts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/simplex.h"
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

}  // namespace

FitDoubts engineFitDoubts(int result, bool withGoodness, const double limits[][2], void (*objective)(int)) {
    FitDoubts d;
    if (result != 3) {   // stopped by the user, who knows it
        d.iterationLimit = result == 2;
        d.negativeGoodness = withGoodness && worseThanTheMean();
        if (FITLIMITS && limits) findHeldParameters(d, objective, limits);
        // The read-out of the fit is column 0.
        d.undeterminedRow = undeterminedRow(0);
        if (d.undeterminedRow) {
            d.undeterminedValue = vertex[d.undeterminedRow][0];
            d.span = fitSpan();
            d.undeterminedText = undeterminedRowText(0);
        }
    }
    lastFitDoubts = d;
    return d;
}

FitDoubts resultCodeDoubts(int result) {
    FitDoubts d;
    d.iterationLimit = result == 2;
    lastFitDoubts = d;
    return d;
}

std::string fitDoubtText(const FitDoubts& doubts, int context) {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    auto name = [context](int row) {
        std::string n = fitRowName(context, row);
        return n.empty() ? "parameter " + std::to_string(row) : n;
    };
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
    if (doubts.iterationLimit) add("iteration limit reached");
    if (text.empty()) return text;
    return "Fit result not to be trusted: " + text + ".";
}

void markFitResult(int panel, int ctrl, const FitDoubts& doubts) {
    if (panel <= 0) return;
    ui::setCtrlAttribute(panel, ctrl, ui::ATTR_TEXT_COLOR, doubts.any() ? ui::COLOR_RED : ui::COLOR_BLACK);
}

void warnFitDoubts(const FitDoubts& doubts, int context) {
    if (doubts.any()) ui::messagePopup("! Warning", fitDoubtText(doubts, context));
}

}  // namespace ivale
