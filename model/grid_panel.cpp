/*
 * Keeps the main panel's grid display in step with the grid model. Which transitions are visible
 * follows the state switches. Dependence flags colour the dependence buttons and gate the Kd
 * labels, and run options are dimmed by method and subunit settings. SetupModel is the full
 * refresh; it recomputes gridRateOnConc and gridRateOffConc, which k_dim and the Kd label routines
 * read afterwards. The rate, switch and dependence-button callbacks take their link or state
 * number from the control id's offset within its family, then write the model and refresh.
 */
#include "model/grid_panel.h"

#include <cstdio>
#include <cstdlib>

#include "engine/rate_matrix.h"
#include "shared/shared_state.h"
#include "shared/trace_axes.h"
#include "platform/ui/callback_names.h"
#include "model/dependence.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model/model_form.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

constexpr int COLOR_DEPENDENT = 0x00FF00;    // green
constexpr int COLOR_INDEPENDENT = 0x000000;  // black

// The five controls of transition n.
int forwardBox(int n) { return MAIN_K1ON + n - 1; }
int backwardBox(int n) { return MAIN_K1OFF + n - 1; }
int forwardButton(int n) { return MAIN_DEP1ON + n - 1; }
int backwardButton(int n) { return MAIN_DEP1OFF + n - 1; }
int kdLabel(int n) { return MAIN_KD1 + n - 1; }
// Direction arrows: one family for the horizontal links (four per row), one
// for the vertical links (five per row gap), each in link order.
int arrowOffset(int n) {
    // Each row holds 9 links, four horizontal then five vertical. For link 14, row is 1 and m is
    // 4, so it is vertical with offset 1*5+0 = 5. For link 31, row is 3 and m is 3, giving
    // horizontal offset 3*4+3 = 15, the last of 16 horizontal arrows.
    const int row = (n - 1) / 9, m = (n - 1) % 9;
    return m < 4 ? row * 4 + m : row * 5 + (m - 4);
}
bool horizontal(int n) { return (n - 1) % 9 < 4; }
int forwardArrow(int n) { return (horizontal(n) ? MAIN_ARROWF1 : MAIN_ARROWF5) + arrowOffset(n); }
int backwardArrow(int n) { return (horizontal(n) ? MAIN_ARROWB1 : MAIN_ARROWB5) + arrowOffset(n); }

bool stateOn(int s) { return *stateSwitch[s] != 0; }

// Shows or dims state s and its transitions as its switch says.
void showState(int s) {
    const int on = stateOn(s) ? 1 : 0;
    ui::setCtrlAttribute(panelHandle, MAIN_STATENAME1 + s - 1, ui::ATTR_DIMMED, on ? 0 : 1);
    // Every link touching s goes to k_dim. Showing a link still needs its other state to be on,
    // which k_dim checks.
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        if (gridLinks[n].lower == s || gridLinks[n].higher == s) k_dim(n, on ? 0 : 1);
}

void setDimmed(int panel, int ctrl, int dimmed) {
    ui::setCtrlAttribute(panel, ctrl, ui::ATTR_DIMMED, dimmed);
}
void setVisible(int panel, int ctrl, int visible) {
    ui::setCtrlAttribute(panel, ctrl, ui::ATTR_VISIBLE, visible);
}

struct UnitTitles {
    const char* tableHeading;
    int dimVoltageBoxes;
};
// Indexed by the output unit i_pApS, 0..3. The second field is 1 for the units where MAIN_VALENCE
// and MAIN_VREV are dimmed.
constexpr UnitTitles unitTitles[4] = {
    {"X (ms)  Y( #chans)", 1},
    {"X (ms)    Y (pS)", 0},
    {"X (ms)    Y (pA)", 0},
    {"X (ms)  Y (prob)", 1},
};

}  // namespace

void k_dim(int n, int dim) {
    if (n < 1 || n > NUM_GRID_LINKS) return;
    // The two rate boxes, two dependence buttons and two arrows. The Kd label is handled apart,
    // because it shows only for dependent rates.
    const int controls[6] = {forwardBox(n),    backwardBox(n),  forwardButton(n),
                             backwardButton(n), forwardArrow(n), backwardArrow(n)};
    // A dim value other than 0 or 1 changes nothing.
    if (dim == 1) {
        for (int c : controls) setVisible(panelHandle, c, 0);
        setVisible(panelHandle, kdLabel(n), 0);
    } else if (dim == 0) {
        // Showing needs both end states on; otherwise nothing changes here.
        if (!stateOn(gridLinks[n].lower) || !stateOn(gridLinks[n].higher)) return;
        for (int c : controls) setVisible(panelHandle, c, 1);
        // These flags are the ones SetupModel computed last.
        const bool flagged = *gridRateOnConc[n] == 1 || *gridRateOffConc[n] == 1;
        setVisible(panelHandle, kdLabel(n), flagged ? 1 : 0);
    }
}

std::string kdLabelText(double forward, double backward, int forwardFlag, int backwardFlag) {
    // A zero rate on either side gives an empty text, which showKdLabels skips, so the label keeps
    // its old text.
    if (forward == 0.0 || backward == 0.0) return {};
    char text[64] = "";
    // With the forward flag, Kd = backward/forward: forward 1e7 and backward 100 give Kd=1.0e-05M.
    // When both flags are 1, the next line overwrites this with forward/backward. With neither
    // flag the text stays empty.
    if (forwardFlag == 1) std::snprintf(text, sizeof text, "Kd=%.1eM", backward / forward);
    if (backwardFlag == 1) std::snprintf(text, sizeof text, "Kd=%.1eM", forward / backward);
    return text;
}

void showKdLabels(const double* on, const double* off) {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const std::string text = kdLabelText(on[n], off[n], *gridRateOnConc[n], *gridRateOffConc[n]);
        if (!text.empty()) ui::setCtrlVal(panelHandle, kdLabel(n), text);
    }
}

void showKdLabels() {
    // Index 0 stays unused so the arrays match the 1..31 indexing of the other overload.
    double on[NUM_GRID_LINKS + 1] = {}, off[NUM_GRID_LINKS + 1] = {};
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        on[n] = *gridRateOn[n];
        off[n] = *gridRateOff[n];
    }
    showKdLabels(on, off);
}

void forceRunOptionsForSubunits() {
    struct Forced {
        int control;
        int* setting;
        int value;
    };
    const Forced forced[] = {
        {MAIN_EQUILSTART, &CALCEQUILPROB, 0}, {MAIN_NUMRUNS, &numpasses, 1},
        {MAIN_RUNINTERVAL, &i_runinterval, 0}, {MAIN_RESEED, &i_reseedsimulation, 0},
        {MAIN_AUTOANALYZE, &i_autoanalyze, 0}, {MAIN_SHOWALL, &i_showalltraces, 0},
    };
    // Each option is forced in its global, shown in its control and dimmed.
    for (const Forced& f : forced) {
        *f.setting = f.value;
        ui::setCtrlVal(panelHandle, f.control, f.value);
        setDimmed(panelHandle, f.control, 1);
    }
}

void SetupModel() {
    // 1. dependence colours of the 62 rates
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower, b = gridLinks[n].higher;
        *gridRateOnConc[n] = gridRateDependent(a, b) ? 1 : 0;
        ui::setCtrlAttribute(panelHandle, forwardButton(n), ui::ATTR_LABEL_COLOR,
                             *gridRateOnConc[n] ? COLOR_DEPENDENT : COLOR_INDEPENDENT);
        *gridRateOffConc[n] = gridRateDependent(b, a) ? 1 : 0;
        ui::setCtrlAttribute(panelHandle, backwardButton(n), ui::ATTR_LABEL_COLOR,
                             *gridRateOffConc[n] ? COLOR_DEPENDENT : COLOR_INDEPENDENT);
    }
    // 2. Kd labels
    showKdLabels();
    // 3. states and transitions
    for (int s = 1; s <= NUM_GRID_STATES; ++s) {
        ui::setCtrlVal(panelHandle, MAIN_ONOFF1 + s - 1, stateOn(s) ? 1 : 0);
        showState(s);
    }
    // 4. simulation method
    ui::getCtrlVal(panelHandle, MAIN_METHOD, i_IntegrateMonteCarlo);
    const int method = i_IntegrateMonteCarlo;
    // Method 0 shows the step box. Method 2 shows the precision box and undims the table control.
    // Any other value leaves these three as they were.
    if (method >= 0 && method <= 2) {
        setVisible(panelHandle, MAIN_INTSTEP, method == 0 ? 1 : 0);
        setVisible(panelHandle, MAIN_RK5PREC, method == 2 ? 1 : 0);
        setDimmed(panelHandle, MAIN_RKTABLE, method == 2 ? 0 : 1);
    }
    // 5. Monte Carlo settings
    const int mcDimmed = method - 1 != 0 ? 1 : 0;
    for (int c : {MAIN_NUMRUNS, MAIN_RUNINTERVAL, MAIN_RESEED, MAIN_AUTOANALYZE})
        setDimmed(panelHandle, c, mcDimmed);
    ui::getCtrlVal(panelHandle, MAIN_NUMRUNS, numpasses);
    // Auto analyze is decided again here on its own: more than one run with any method other than
    // 0 undims it. For example, method 2 with 3 runs undims it although the line above dimmed it.
    const int multiRun = numpasses > 1 && method != 0;
    setDimmed(panelHandle, MAIN_AUTOANALYZE, multiRun ? 0 : 1);
    // "Show all runs" decides for every run whether its trace is drawn over
    // the traces shown or replaces them, and "Equil. start" where every run
    // starts: open to the user with every method (multiple subunits hold
    // them off below, and give them back when switched off).
    for (int c : {MAIN_SHOWALL, MAIN_EQUILSTART}) setDimmed(panelHandle, c, 0);
    // 6. multiple subunits
    if (MULTIPLESUBUNITS != 0) {
        // This runs after the undimming above, so its forced settings and dimming take effect
        // last.
        forceRunOptionsForSubunits();
    } else {
        setDimmed(panelHandle, MAIN_MULTISUB, 0);
    }
    // 7. run-stop control
    ui::setCtrlVal(panelHandle, MAIN_STOP, 1);
    // 8, 9 and the y-axis name of 12: time axes, sweep length label, the
    // output graph's title and y-axis name (as the trace holds)
    showTraceAxes();
    // 10. output-units ring
    ui::setCtrlVal(panelHandle, MAIN_UNITS, i_pApS);
    // 11. build switch: the multiple-subunit switch and the in-house controls
    // of the variance panel
    setVisible(panelHandle, MAIN_MULTISUB, INHOUSE != 0 ? 1 : 0);
    showInhouseVarianceControls();
    // 12. titles by output unit
    if (i_pApS >= 0 && i_pApS <= 3) {
        // An output unit outside 0..3 leaves the heading and the two voltage boxes as they are.
        const UnitTitles& t = unitTitles[i_pApS];
        ui::setCtrlVal(panelHandleTable, VALUETABLE_HEADING, t.tableHeading);
        setDimmed(panelHandle, MAIN_VALENCE, t.dimVoltageBoxes);
        setDimmed(panelHandle, MAIN_VREV, t.dimVoltageBoxes);
    }
}

void showInhouseVarianceControls() {
    // With a handle of 0 or less, no control is touched.
    if (panelHandleVar <= 0) return;
    for (int control : {VAR_POPENCONTROL, VAR_CAPPOPENCONTROL, VAR_MESH, VAR_INHOUSEFRAME})
        ui::setCtrlAttribute(panelHandleVar, control, ui::ATTR_VISIBLE, INHOUSE != 0 ? 1 : 0);
}

int FxnKconcHelp() {
    ui::messagePopup("? Help",
                     "Displays a panel that alows you to impose concentrations and voltage dependence.");
    return 0;
}

int OnOff_State(int, int control, int event, void*, int, int) {
    const int s = control - MAIN_ONOFF1 + 1;
    if (s < 1 || s > NUM_GRID_STATES) return 0;
    if (event == ui::EVENT_COMMIT) {
        // abs(x - 1) turns 0 into 1 and 1 into 0.
        const int now = std::abs(*stateSwitch[s] - 1);
        setStateSwitch(s, now);
        // Switching state 4 also runs the full refresh; other states refresh only their own
        // display.
        if (s == 4) SetupModel();
        showState(s);
        tellGridEditWhileTableRuns();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "Make State " + std::to_string(s) + " available for occupancy");
    }
    return 0;
}

int FxnKRate(int, int control, int event, void*, int, int) {
    // Any control outside the forward family is taken as a backward box.
    const bool forward = control >= MAIN_K1ON && control < MAIN_K1ON + NUM_GRID_LINKS;
    if (event == ui::EVENT_COMMIT) {
        // A rate below 0 is refused, naming it; the box shows the rate again.
        const int n = control - (forward ? MAIN_K1ON : MAIN_K1OFF) + 1;
        double typed = 0.0;
        ui::getCtrlVal(panelHandle, control, typed);
        if (n >= 1 && n <= NUM_GRID_LINKS && typed < 0.0) {
            const double kept = forward ? *gridRateOn[n] : *gridRateOff[n];
            const int a = gridLinks[n].lower, b = gridLinks[n].higher;
            ui::setCtrlVal(panelHandle, control, kept);
            // The backward rate leaves the higher state, so its message names b -> a.
            ui::messagePopup("! Error", forward ? rateNegativeMessage(a, b, typed, kept)
                                                : rateNegativeMessage(b, a, typed, kept));
            return 0;
        }
        // All 62 rate boxes and 20 names are read, not only this box; SetupModel then refreshes
        // colours, Kd labels and visibility.
        GetKValues();
        SetupModel();
        tellGridEditWhileTableRuns();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", forward ? "Forward rate constant in s-1 or M-1s-1"
                                           : "Backward rate constant in s-1 or M-1s-1");
    }
    return 0;
}

int FxnDepend(int, int control, int event, void*, int, int) {
    const bool forward = control >= MAIN_DEP1ON && control < MAIN_DEP1ON + NUM_GRID_LINKS;
    const int n = forward ? control - MAIN_DEP1ON + 1 : control - MAIN_DEP1OFF + 1;
    if (n < 1 || n > NUM_GRID_LINKS) return 0;
    if (event == ui::EVENT_COMMIT) {
        const int a = gridLinks[n].lower, b = gridLinks[n].higher;
        // The forward button edits rate a -> b, and the backward button edits b -> a.
        if (forward)
            openGridDependence(a, b);
        else
            openGridDependence(b, a);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        FxnKconcHelp();
    }
    return 0;
}

int FxnMonitoredStates(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        ui::messagePopup("? Help",
                         "State(s) to be displayed during simulation as a graph. When display \n"
                         "units are set to pS or pA, only states with non-zero conductance are "
                         "displayed.");
    return 0;
}
UI_CALLBACK(FxnMonitoredStates);

// Registered during static initialisation. Each family maps its numbered names to one shared
// callback, which recovers its index from the control id.
[[maybe_unused]] static const bool gridCallbacksRegistered =
    registerNumberedCallbacks("OnOff_State_", "", 1, NUM_GRID_STATES, OnOff_State) &&
    registerNumberedCallbacks("FxnK", "on", 1, NUM_GRID_LINKS, FxnKRate) &&
    registerNumberedCallbacks("FxnK", "off", 1, NUM_GRID_LINKS, FxnKRate) &&
    registerNumberedCallbacks("FxnDepend", "On", 1, NUM_GRID_LINKS, FxnDepend) &&
    registerNumberedCallbacks("FxnDepend", "Off", 1, NUM_GRID_LINKS, FxnDepend);

}  // namespace ivale
