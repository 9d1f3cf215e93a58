/*
 * Copies per-state conductances, start occupancies and monitored-state flags between the shared
 * arrays and their panel boxes, one box per state 1..NUM_STATES at consecutive control IDs counted
 * from the first box. Set functions fill boxes from the arrays, and Get functions read the boxes
 * back into them. The callbacks fill the conductance or start-occupancy panel before showing it.
 * On close they read the boxes, hide the panel, and then either redo the main panel's labels or
 * check the occupancy sum.
 */
#include "model/conductances.h"

#include <cstdio>

#include "shared/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {
// Start occupancies are fractions held in single precision: ten states at 0.1
// sum to 1.00000012. Sums within this margin of 1 count as 1.
constexpr double OCCUPANCY_SUM_TOLERANCE = 1e-5;
}  // namespace

void SetConductances() {
    for (int s = 1; s <= NUM_STATES; ++s)
        ui::setCtrlVal(panelHandleConduct, CONDUCT_G1 + s - 1, conductance[s]);
    for (int s = 1; s <= NUM_STATES; ++s) {
        char text[48];
        std::snprintf(text, sizeof text, "%.0fpS\n", static_cast<double>(conductance[s]));
        ui::setCtrlVal(panelHandle, MAIN_GLABEL1 + s - 1, text);
        // A state with no positive conductance gets no label, so a state at 0 pS shows nothing on
        // the main panel.
        ui::setCtrlAttribute(panelHandle, MAIN_GLABEL1 + s - 1, ui::ATTR_VISIBLE,
                             conductance[s] > 0.0f ? 1 : 0);
    }
}

void GetConductances() {
    for (int s = 1; s <= NUM_STATES; ++s)
        ui::getCtrlVal(panelHandleConduct, CONDUCT_G1 + s - 1, conductance[s]);
}

void SetInitProbs() {
    for (int s = 1; s <= NUM_STATES; ++s)
        ui::setCtrlVal(panelHandleInitCond, INITCOND_P1 + s - 1, f_initialconditions[s]);
}

void GetMonitoredStates() {
    for (int s = 1; s <= NUM_STATES; ++s) ui::getCtrlVal(panelHandle, MAIN_MONITOR1 + s - 1, monitoredstate[s]);
}

void SetMonitoredStates() {
    for (int s = 1; s <= NUM_STATES; ++s) ui::setCtrlVal(panelHandle, MAIN_MONITOR1 + s - 1, monitoredstate[s]);
}

void GetInitProbs() {
    for (int s = 1; s <= NUM_STATES; ++s)
        ui::getCtrlVal(panelHandleInitCond, INITCOND_P1 + s - 1, f_initialconditions[s]);
}

bool initialOccupanciesTooLarge() {
    // Models of multiple subunits are never flagged, whatever their occupancies sum to.
    if (MULTIPLESUBUNITS != 0) return false;
    double sum = 0.0;
    for (int s = 1; s <= NUM_STATES; ++s) sum += f_initialconditions[s];
    // Example: ten states at 0.1 sum to 1.00000012, which is within the margin, so false; states
    // at 0.6 and 0.5 sum to 1.1, so true.
    return sum > 1.0 + OCCUPANCY_SUM_TOLERANCE;
}

int FxnConductanceSet(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // The boxes are filled from the arrays before the panel is shown, so it opens with the
        // stored values.
        SetConductances();
        ui::displayPanel(panelHandleConduct);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "Single channel conductance of state shown in Monitored States (pS).");
    }
    return 0;
}
UI_CALLBACK(FxnConductanceSet);

int CloseConductance(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetConductances();
        ui::hidePanel(panelHandleConduct);
        // The main panel's labels are redone from the values just read, so they match what was
        // typed and hide states now at 0 pS.
        SetConductances();
    }
    return 0;
}
UI_CALLBACK(CloseConductance);

int FxnStartState(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        SetInitProbs();
        ui::displayPanel(panelHandleInitCond);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "Set proportion of receptors in each state at start of simulation.");
    }
    return 0;
}
UI_CALLBACK(FxnStartState);

// The sum check runs on the values the user has just typed, when the panel
// closes; it warns and blocks nothing.
int CloseInitialConditions(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetInitProbs();
        ui::hidePanel(panelHandleInitCond);
        if (initialOccupanciesTooLarge())
            ui::messagePopup("! Error", "Initial state starting proportions >1.0");
    }
    return 0;
}
UI_CALLBACK(CloseInitialConditions);

int ClearInitialConditions(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // Every state's start occupancy goes to 0, and the boxes are refreshed at once so they
        // show the cleared values while the panel stays open.
        for (int s = 1; s <= NUM_STATES; ++s) f_initialconditions[s] = 0.0f;
        SetInitProbs();
    }
    return 0;
}
UI_CALLBACK(ClearInitialConditions);

}  // namespace ivale
