// Rates too fast for the fixed integration step (see integration_step_doubt.h).
#include "wavefit/integration_step_doubt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/simplex.h"
#include "engine/dimensions.h"
#include "engine/run_progress.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/working_rates.h"
#include "shared/sim_settings.h"
#include "shared/wavefit_state.h"
#include "wavefit/rate_objective.h"

namespace ivale {

namespace {

// The largest value of stimulus row `row` (a drug) over the fitted slots.
double largestInFittedSlots(int row) {
    double largest = 0.0;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!i_numcurves_to_fit[n]) continue;
        const int length = std::clamp(FitStimLength[n], 0, SLOT_SAMPLES);
        for (int i = 0; i < length; ++i) largest = std::max(largest, static_cast<double>(fp_conc_fit[n][row][i]));
    }
    return largest;
}

// The effective rate of free row p of the point x: its value times the
// largest concentration of every drug it depends on (voltage dependence
// aside).
double effectiveRate(const RateSet& dependence, const FreeRates& free, int p, std::span<const double> x) {
    int from = 0, to = 0;
    if (!rateOfCode(free.codes[p - 1], from, to)) return 0.0;
    double rate = std::fabs(x[p - 1]);
    for (int drug = 1; drug <= 6; ++drug)
        if (dependence.conc[drug] && dependence.conc[drug][from][to]) rate *= largestInFittedSlots(drug);
    return rate;
}

// The largest sum of the effective rates out of one state of the model as it
// stands (each times the largest concentration of every drug it depends
// on): the fastest relaxation the integration must follow.
double fastestExits(const RateSet& dependence) {
    double largestDrug[7] = {1.0};
    for (int drug = 1; drug <= 6; ++drug) largestDrug[drug] = largestInFittedSlots(drug);
    double fastest = 0.0;
    for (int i = 1; i <= NUM_STATES; ++i) {
        double exits = 0.0;
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (i == j || !(dependence.k[i][j] > 0.0f)) continue;
            double rate = dependence.k[i][j];
            for (int drug = 1; drug <= 6; ++drug)
                if (dependence.conc[drug] && dependence.conc[drug][i][j]) rate *= largestDrug[drug];
            exits += rate;
        }
        fastest = std::max(fastest, exits);
    }
    return fastest;
}

// The slots' sum of squares of the point x simulated at the fixed step
// `stepMs`, the step setting put back afterwards.
double squaresAtStep(const FreeRates& free, std::span<const double> x, float stepMs) {
    const float kept = f_integrationsteps;
    f_integrationsteps = stepMs;
    const bool evaluated = wave_func(free, x);
    const double squares = evaluated ? slotSumOfSquares() : HUGE_VAL;
    f_integrationsteps = kept;
    return squares;
}

// Free row p of the point lies on one of its limits (a limit holds it,
// which the verdict says).
bool onALimit(const FreeRates& free, int p, std::span<const double> point) {
    if (!WAVE_FITLIMITS) return false;
    const double* limits = wave_hiloparameter[free.rows[p - 1]];
    const double x = point[p - 1];
    return std::fabs(x - limits[0]) <= 1e-3 * std::fabs(limits[0]) ||
           std::fabs(x - limits[1]) <= 1e-3 * std::fabs(limits[1]);
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

void ratesFastForTheStep(const FreeRates& free, std::span<const double> best, std::vector<int>& rows,
                         std::string& clause) {
    const int nvar = std::min(free.size(), static_cast<int>(best.size()));
    if (i_IntegrateMonteCarlo != 0 || nvar < 1) return;
    const double stepSeconds = 1e-3 * f_integrationsteps;
    const RateSet dependence = workingRateSet();
    std::vector<int> fast;
    for (int p = 1; p <= nvar; ++p)
        if (!onALimit(free, p, best) && effectiveRate(dependence, free, p, best) * stepSeconds > FAST_FOR_STEP)
            fast.push_back(p);
    if (fast.empty()) return;
    // The fit is over: these evaluations run to their end.
    RunStopHold hold;
    const double atStep = squaresAtStep(free, best, f_integrationsteps);   // the model now holds the best point
    const double fine = std::max(1e3 * ACCURATE_STEP / fastestExits(dependence), f_integrationsteps / FINEST_STEP);
    const double reference =
        squaresAtStep(free, best, static_cast<float>(std::min<double>(fine, f_integrationsteps)));
    // The model and the fitted curves of the best point again.
    squaresAtStep(free, best, f_integrationsteps);
    const double change = std::fabs(reference - atStep);
    if (!(change > STEP_SHAPES_FIT * atStep && change > slotSumOfSquaresFloor())) return;
    rows = fast;
    std::string names;
    for (std::size_t a = 0; a < fast.size(); ++a) {
        int from = 0, to = 0;
        rateOfCode(free.codes[fast[a] - 1], from, to);
        if (a > 0) names += a + 1 == fast.size() ? " and " : ", ";
        char name[80];
        std::snprintf(name, sizeof name, "K%d,%d of %.4g", from, to, std::fabs(best[fast[a] - 1]));
        names += name;
    }
    clause = names + (fast.size() > 1 ? " are" : " is") + " fast for the integration step (" +
             format("%.4g", f_integrationsteps) +
             " ms), which shapes the fitted curve there (the fit may have stopped at a minimum the step makes): fit "
             "again with a smaller step or the adaptive method";
}

}  // namespace ivale
