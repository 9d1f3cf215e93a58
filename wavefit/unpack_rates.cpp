// One vertex of the rate fit into the model, with its constraints.
#include "wavefit/unpack_rates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shared/model_state.h"
#include "model/grid_model.h"
#include "model/working_rates.h"
#include "model/grid_links.h"
#include "model/loop_constraints.h"
#include "model/rate_constraints.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

bool isState(int s) { return s >= 1 && s <= NUM_STATES; }

bool trialNoticeShown = false;

void tellOnce(const char* text) {
    if (trialNoticeShown) return;
    trialNoticeShown = true;
    ui::messagePopup("! Warning", text);
}

// The constraints on M; false (after telling the user once) when the trial
// gives a rate that no model can hold or a loop it cannot balance: a model
// that breaks its constraints is never simulated as if it kept them.
bool constrain(float** M) {
    RefusedRateConstraint refused;
    applyRateConstraints(M, &refused);
    const int faultyLoops = applyLoopConstraints(M);
    char text[400];
    if (refused.record != 0) {
        std::snprintf(text, sizeof text,
                      "Rate constraint %d gives k%d,%d = %g, which is no rate above 0. Trials that give such a "
                      "rate are scored as the worst possible fit and never enter the model.",
                      refused.record, refused.i, refused.j, static_cast<double>(refused.value));
        tellOnce(text);
        return false;
    }
    if (faultyLoops > 0) return false;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (M[i][j] >= 0.0f && std::isfinite(M[i][j])) continue;
            std::snprintf(text, sizeof text,
                          "A trial gives k%d,%d = %g, which is no usable rate. Trials that give such a rate are "
                          "scored as the worst possible fit and never enter the model.",
                          i, j, static_cast<double>(M[i][j]));
            tellOnce(text);
            return false;
        }
    return true;
}

}  // namespace

void resetTrialNotice() { trialNoticeShown = false; }

bool trialRates(const std::vector<int>& codes, std::span<const double> x, TrialRates& trial) {
    const int nvar = static_cast<int>(std::min(codes.size(), x.size()));
    trial = TrialRates::ofModel();
    if (i_ModelInterface == 1) {
        for (int d = 1; d <= nvar; ++d) {
            const int c = codes[d - 1];
            if (c == 0 || c < -NUM_GRID_LINKS || c > NUM_GRID_LINKS) continue;
            (c > 0 ? trial.on : trial.off)[c > 0 ? c : -c] = std::fabs(x[d - 1]);
        }
        trial.loadGrid();
        float* M[NUM_STATES + 1] = {};
        for (int i = 1; i <= NUM_STATES; ++i) M[i] = trial.k[i];
        if (!constrain(M)) return false;
        // The rates the constraints changed, as the model would take them;
        // the working matrix as a run loads it from them.
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            const int a = gridLinks[n].lower, b = gridLinks[n].higher;
            if (*stateSwitch[a] == 0 || *stateSwitch[b] == 0) continue;
            if (trial.k[a][b] != static_cast<float>(trial.on[n])) trial.on[n] = trial.k[a][b];
            if (trial.k[b][a] != static_cast<float>(trial.off[n])) trial.off[n] = trial.k[b][a];
        }
        trial.loadGrid();
    } else if (i_ModelInterface == 0) {
        float* rows[NUM_STATES + 1] = {};
        for (int i = 1; i <= NUM_STATES; ++i) rows[i] = trial.table[i];
        for (int d = 1; d <= nvar; ++d) {
            const int c = codes[d - 1];
            const int i = (c - 10000) / 100, j = c - 10000 - 100 * i;
            // a code that names no table entry is never written
            if (c < 10000 || !isState(i) || !isState(j)) continue;
            rows[i][j] = std::fabs(static_cast<float>(x[d - 1]));
        }
        if (!constrain(rows)) return false;
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) trial.k[i][j] = trial.table[i][j];
    }
    return true;
}

bool wave_unpack_Kvalues(const std::vector<int>& codes, std::span<const double> x) {
    TrialRates trial;
    if (!trialRates(codes, x, trial)) return false;
    if (i_ModelInterface == 1) {
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            setGridRate(n, true, trial.on[n]);
            setGridRate(n, false, trial.off[n]);
        }
    } else if (i_ModelInterface == 0) {
        const float* rows[NUM_STATES + 1] = {};
        for (int i = 1; i <= NUM_STATES; ++i) rows[i] = trial.table[i];
        setTableRates(rows);
    }
    return true;
}

}  // namespace ivale
