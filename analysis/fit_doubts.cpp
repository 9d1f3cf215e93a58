// Fit results not to be trusted: detection, mark and message.
#include "analysis/fit_doubts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/simplex.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_tables.h"
#include "platform/ui/ui.h"

namespace ivale {

FitDoubts lastResponseFitDoubts;

namespace {

// Within a thousandth of the limit's own size (or beyond it: the limit
// penalty lets the search step slightly past).
bool atUpper(double x, double hi) { return x >= hi - 1e-3 * std::fabs(hi); }
bool atLower(double x, double lo) { return x <= lo + 1e-3 * std::fabs(lo); }

// Goodness of fit below 0: the fit's sum of squares exceeds that of the
// loaded data about their own mean.
bool worseThanTheMean() {
    const int n = fitPointsInUse();
    if (n < 2) return false;
    const double total = dataSumOfSquaresAboutMean(fitarray[1], n);
    return total > 0.0 && fitsumofsquares > total;
}

// The objective of column `column` with the limits switched off.
double unlimitedObjective(void (*objective)(int), int column) {
    const int saved = FITLIMITS;
    FITLIMITS = 0;
    objective(column);
    FITLIMITS = saved;
    return vertex[0][column];
}

// True when the data pull parameter p of the best column past the limit it
// sits at: the objective, limits off, is lower a little beyond the limit. A
// limit the fit merely touches (a minimum of 0 with data that end at 0) is
// no doubt.
bool heldByLimit(void (*objective)(int), int best, int p, double limit, bool upper) {
    const int scratch = ndim + 1;   // the trial column, free once the search is over
    if (scratch >= MAXVERTEX) return true;
    const int n = fitPointsInUse();
    std::vector<float> model(fitarray[2], fitarray[2] + n), squares(fitarray[3], fitarray[3] + n);
    std::vector<double> exact(fitmodel, fitmodel + n);
    double savedColumn[MAXVERTEX];
    for (int q = 0; q <= nvar; ++q) savedColumn[q] = vertex[q][scratch];

    for (int q = 1; q <= nvar; ++q) vertex[q][scratch] = vertex[q][best];
    const double here = unlimitedObjective(objective, scratch);
    const double reach = 1e-2 * std::max(std::fabs(limit), 1e-12);
    for (int q = 1; q <= nvar; ++q) vertex[q][scratch] = vertex[q][best];
    vertex[p][scratch] = upper ? limit + reach : limit - reach;
    const double beyond = unlimitedObjective(objective, scratch);

    for (int q = 0; q <= nvar; ++q) vertex[q][scratch] = savedColumn[q];
    std::copy(model.begin(), model.end(), fitarray[2]);
    std::copy(squares.begin(), squares.end(), fitarray[3]);
    std::copy(exact.begin(), exact.end(), fitmodel);
    return beyond < here;
}

}  // namespace

FitDoubts engineFitDoubts(int result, bool withGoodness, const double limits[][2], void (*objective)(int)) {
    FitDoubts d;
    if (result == 3) return d;   // stopped by the user, who knows it
    d.iterationLimit = result == 2;
    d.negativeGoodness = withGoodness && worseThanTheMean();
    if (FITLIMITS && limits) {
        const int best = bestvertex >= 0 && bestvertex < MAXVERTEX ? bestvertex : 0;
        for (int p = 1; p <= nvar && p < FIT_LIMIT_ROWS && d.pinnedRow == 0; ++p) {
            if (FIXED && fixedvar[p]) continue;
            const double lo = limits[p][0], hi = limits[p][1];
            if (!(hi > lo)) continue;   // no range: nothing to be pinned against
            const double x = vertex[p][best];
            if (atUpper(x, hi) && heldByLimit(objective, best, p, hi, true)) {
                d.pinnedRow = p;
                d.pinnedUpper = true;
            } else if (atLower(x, lo) && heldByLimit(objective, best, p, lo, false)) {
                d.pinnedRow = p;
            }
        }
    }
    return d;
}

std::string fitDoubtText(const FitDoubts& doubts, int context) {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (doubts.negativeGoodness) add("goodness of fit below 0");
    if (doubts.pinnedRow) {
        std::string name = fitRowName(context, doubts.pinnedRow);
        if (name.empty()) name = "parameter " + std::to_string(doubts.pinnedRow);
        add(name + " at its " + (doubts.pinnedUpper ? "upper" : "lower") + " limit");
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
