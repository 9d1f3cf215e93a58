/*
 * Keeps the rate-constraint records in the shared arrays iconstraints (six integer fields per
 * record) and fconstraints (the factor F), indexed 1..NUM_RATE_CONSTRAINTS. Each field family of
 * the panel is a run of consecutive controls, so GetConstraints and SetConstraints reach row n by
 * adding n - 1 to row 1's control. The opener button fills the panel from the records before
 * showing it, and Done hides it and reads it back. applyRateConstraints then reads the records in
 * order and writes into the caller's matrix.
 */
#include "model/rate_constraints.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/help_callbacks.h"
#include "shared/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

// Every family of the panel is declared in row order.
static_assert(CONSTRAINTS_ON60 - CONSTRAINTS_ON1 == NUM_RATE_CONSTRAINTS - 1);
static_assert(CONSTRAINTS_J260 - CONSTRAINTS_J21 == NUM_RATE_CONSTRAINTS - 1);

namespace {

// The control of each field of row 1; row n adds n - 1. Field order of the
// record: active, i1, j1, i2, j2, operation.
constexpr int recordField[6] = {CONSTRAINTS_ON1, CONSTRAINTS_I11, CONSTRAINTS_J11,
                                CONSTRAINTS_I21, CONSTRAINTS_J21, CONSTRAINTS_OP1};

bool isState(int s) { return s >= 1 && s <= NUM_STATES; }

// With F = 1.0f this record is what clearRateConstraint stores and rateConstraintCleared looks
// for.
constexpr int CLEARED_RECORD[6] = {0, 1, 1, 1, 1, OP_MULTIPLY};

}  // namespace

void clearRateConstraint(int n) {
    std::copy(CLEARED_RECORD, CLEARED_RECORD + 6, iconstraints[n]);
    fconstraints[n] = 1.0f;
}

// The exact float comparison holds because clearRateConstraint stores 1.0f itself.
bool rateConstraintCleared(int n) {
    return std::equal(CLEARED_RECORD, CLEARED_RECORD + 6, iconstraints[n]) && fconstraints[n] == 1.0f;
}

void GetConstraints() {
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n) {
        // Row 3's i2 field, for example, is CONSTRAINTS_I21 + 2.
        for (int f = 0; f < 6; ++f)
            ui::getCtrlVal(panelHandleConstraints, recordField[f] + n - 1, iconstraints[n][f]);
        ui::getCtrlVal(panelHandleConstraints, CONSTRAINTS_F1 + n - 1, fconstraints[n]);
    }
}

void SetConstraints() {
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n) {
        for (int f = 0; f < 6; ++f)
            ui::setCtrlVal(panelHandleConstraints, recordField[f] + n - 1, iconstraints[n][f]);
        ui::setCtrlVal(panelHandleConstraints, CONSTRAINTS_F1 + n - 1, static_cast<double>(fconstraints[n]));
    }
}

bool rateConstraintValid(int n) {
    if (n < 1 || n > NUM_RATE_CONSTRAINTS) return false;
    // r[0] is the active flag, r[5] the operation; only r[1]..r[4] are checked here.
    const int* r = iconstraints[n];
    return isState(r[1]) && isState(r[2]) && isState(r[3]) && isState(r[4]);
}

int applyRateConstraints(float** M, RefusedRateConstraint* refused) {
    int applied = 0;
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n) {
        const int* r = iconstraints[n];
        // An inactive record is skipped before its indices are checked, so its fields may hold
        // anything.
        if (r[0] == 0 || !rateConstraintValid(n)) continue;
        const float F = fconstraints[n];
        // k2 is read from M as it stands, so it includes any value an earlier record stored there.
        const float k2 = M[r[3]][r[4]];
        float value = 0.0f;
        switch (r[5]) {
            case OP_ADD: value = F + k2; break;
            case OP_SUBTRACT: value = F - k2; break;
            case OP_MULTIPLY: value = F * k2; break;
            case OP_DIVIDE: value = F / k2; break;
            // This writes the rate back unchanged, but the record still counts as applied.
            default: value = M[r[1]][r[2]]; break;
        }
        // For example, F = 1, SUBTRACT, k2 = 3 gives -2 and is refused, and DIVIDE by k2 = 0 gives
        // infinity or NaN and is refused. Operations outside 0..3 never reach this refusal.
        if (!(value > 0.0f && std::isfinite(value)) && r[5] >= OP_ADD && r[5] <= OP_DIVIDE) {
            // Once the record field is non-zero, later refusals leave it alone, so the caller must
            // pass a struct whose record is 0.
            if (refused && refused->record == 0) *refused = RefusedRateConstraint{n, r[1], r[2], value};
            continue;
        }
        M[r[1]][r[2]] = value;
        ++applied;
    }
    return applied;
}

int FxnConstraintsButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // The panel is filled before it is shown so that it shows the current records.
        SetConstraints();
        ui::displayPanel(panelHandleConstraints);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Set constraints for individual rate constants.");
    }
    return 0;
}
UI_CALLBACK(FxnConstraintsButton);

int FxnConstraintsDone(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::hidePanel(panelHandleConstraints);
        GetConstraints();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Exit panle for setting constraints.");
    }
    return 0;
}
UI_CALLBACK(FxnConstraintsDone);

IVALE_HELP_ONLY_CALLBACK(FxnKConstraint,
                         "Index for the rate constant to be constrained or state number within loop(0 "
                         "indicates state involved in loop).");
IVALE_HELP_ONLY_CALLBACK(FxnEquilProb, "Calculate equilibrium probabilities at time=0 as starting conditions.");
IVALE_HELP_ONLY_CALLBACK(FxnFitQ,
                         "Calculate equilibrium probabilities at time=0 as starting conditions before each "
                         "iteration or use preset values.");

}  // namespace ivale
