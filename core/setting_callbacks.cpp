// Callbacks of the main panel's settings that recompute what depends on them
// (sample interval, record length, holding potential, runs, method), the
// settings that only show their help, and the multi-sweep table's callbacks.
#include "core/setting_callbacks.h"

#include <algorithm>
#include <cstdio>

#include "analysis/analysis_state.h"
#include "platform/ui/help_callbacks.h"
#include "core/settings_panels.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/shared_state.h"
#include "core/stimulus_panel.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {
namespace {

// The holding potential into the voltage profile from sample `from` up to
// `to` - 1 when the user agrees; the automatic protocol is built from its
// settings, the new holding potential and record length among them, without
// a question.
void offerVoltageProfile(int from, int to, const char* title, const char* question) {
    // The || short-circuits: in automatic mode the popup never appears and the profile is always
    // held; otherwise it changes only on confirmation.
    if (STIM_MODE == STIM_MODE_AUTOMATIC || ui::confirmPopup(title, question)) holdStimulusVoltage(from, to);
}

}  // namespace

int sweepAxisPrecision(float interval, int length) {
    // The product is taken in double from the float interval. For example, 0.5 ms × 300 samples =
    // 150 ms gives 0 digits, and 0.05 × 300 = 15 gives 1.
    const double t = static_cast<double>(interval) * length;
    if (t < 10.0) return 2;
    if (t < 100.0) return 1;
    return 0;
}

void showSweepAxisPrecision() {
    const int digits = sweepAxisPrecision(adinterval, ul_length);
    ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XPRECISION, digits);
    ui::setCtrlAttribute(panelHandleAn, ANALYSIS_GRAPH, ui::ATTR_XPRECISION, digits);
}

int FxnADInterval(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Time interval between simulated data points (in ms).");
    if (event != ui::EVENT_COMMIT) return 0;
    // Seeded with the interval in force. A rejected value puts that interval back on the control,
    // and nothing is rebuilt.
    float interval = adinterval;
    ui::getCtrlVal(panel, control, interval);
    if (!acceptSampleInterval(interval)) {
        ui::setCtrlVal(panel, control, adinterval);
        return 0;
    }
    setSampleInterval(interval);
    // Runs after setSampleInterval so the model is built on the new interval. The held trace is
    // then dropped because its samples belong to the old grid.
    SetupModel();
    // The trace held is erased; the panels follow the new grid.
    clearTraceSamples();
    releaseTrace();
    showSweepAxisPrecision();
    SetupStimulusModel();
    setTracePresent(false);
    clearMainGraph();
    return 0;
}
UI_CALLBACK(FxnADInterval);

int FxnNumPoints(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Number of time points to simulate.");
    if (event != ui::EVENT_COMMIT) return 0;
    // Taken before the length changes: going from 100 to 150 samples, lastOld is 99 and the offer
    // holds samples 99 through 149.
    const int lastOld = ul_length - 1;
    int length = ul_length;
    ui::getCtrlVal(panel, control, length);
    setRecordLength(acceptRecordLength(length));
    // The control shows the accepted length, for example the limit when too many were typed, or
    // the length in force when fewer than 1 were typed.
    ui::setCtrlVal(panel, control, ul_length);
    // Only a longer record is offered the holding potential; a shorter or equal one asks nothing.
    if (ul_length > lastOld)
        offerVoltageProfile(lastOld, ul_length, "! New length specified", "Extend voltage protocol with new Vhold?");
    i_analysislength = ul_length;
    char text[64];
    // Duration in ms in exponent form: 0.01 ms × 10240 gives "1.024e+02ms".
    std::snprintf(text, sizeof text, "%.3ems", static_cast<double>(adinterval) * ul_length);
    ui::setCtrlVal(panelHandle, MAIN_SWEEPLENGTH, text);
    showSweepAxisPrecision();
    setTracePresent(false);
    SetupStimulusModel();
    return 0;
}
UI_CALLBACK(FxnNumPoints);

int FxnVoltage(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Holding potential (voltage clamp assumed) in mV.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panel, control, f_voltage);
    // Every sample 0 .. ul_length - 1 of the profile is offered the new holding potential.
    offerVoltageProfile(0, ul_length, "! New timeinterval specified", "Replace voltage protocol with new Vhold?");
    return 0;
}
UI_CALLBACK(FxnVoltage);

int FxnNumRuns(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Number of runs to simulate.");
    // Only a commit rebuilds the model; the count itself is not read here.
    if (event == ui::EVENT_COMMIT) SetupModel();
    return 0;
}
UI_CALLBACK(FxnNumRuns);

int FxnIntegrateMonteCarlo(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Toggle between Monte Carlo simulator and Numerical Integration (10e-6 step "
                         "size).");
    if (event != ui::EVENT_COMMIT) return 0;
    SetupModel();
    ui::getCtrlVal(panel, control, i_IntegrateMonteCarlo);
    struct MethodControls {
        int fixedStepVisible, precisionVisible, tableDimmed;
    };
    // Rows by method 0, 1, 2. Method 0 shows the fixed-step box and dims the integration table.
    // Method 2 shows the precision box and undims the table. Method 1 shows neither box and dims
    // the table.
    static const MethodControls kByMethod[] = {{1, 0, 1}, {0, 0, 1}, {0, 1, 0}};
    // A method outside 0..2 leaves the three controls as they were.
    if (i_IntegrateMonteCarlo >= 0 && i_IntegrateMonteCarlo <= 2) {
        const MethodControls& m = kByMethod[i_IntegrateMonteCarlo];
        ui::setCtrlAttribute(panelHandle, MAIN_INTSTEP, ui::ATTR_VISIBLE, m.fixedStepVisible);
        ui::setCtrlAttribute(panelHandle, MAIN_RK5PREC, ui::ATTR_VISIBLE, m.precisionVisible);
        ui::setCtrlAttribute(panelHandle, MAIN_RKTABLE, ui::ATTR_DIMMED, m.tableDimmed);
    }
    // Multi-subunit models run one pass per subunit: the run options are forced off.
    if (MULTIPLESUBUNITS) forceRunOptionsForSubunits();
    return 0;
}
UI_CALLBACK(FxnIntegrateMonteCarlo);

IVALE_HELP_ONLY_CALLBACK(FxnRunInterval,
                         "Number of interstimulus intervals of the same length as simulation");
IVALE_HELP_ONLY_CALLBACK(FxnNumChannels, "Number of channels to simulate.");
IVALE_HELP_ONLY_CALLBACK(FxnConductance, "Single channel conductance (pS).");
IVALE_HELP_ONLY_CALLBACK(FxnPermeantCharge, "Charge or valence of permeant ion.");
IVALE_HELP_ONLY_CALLBACK(FxnVoltageRev, "Reversal potential for Ohmic channels (mV).");
IVALE_HELP_ONLY_CALLBACK(FxnStartPoint,
                         "Point to start at if concentration or voltage stimulus protocol is "
                         "unspecified.");
IVALE_HELP_ONLY_CALLBACK(FxnConfigFilename,
                         "Name of configuration file currently loaded (blank if none loaded).");
IVALE_HELP_ONLY_CALLBACK(FxnStimulusFile, "Name of stimulus protocol file if loaded.");
IVALE_HELP_ONLY_CALLBACK(FxnRange, "");

// Takes no action on any event, help included.
int FxnConfigFile(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FxnConfigFile);
int FxnRangeStim(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FxnRangeStim);

int FxnClearMultiStim(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Clear table showing multi-sweep complex voltage/concentration waveforms.");
    if (event != ui::EVENT_COMMIT) return 0;
    // Every value of each sweep is zeroed, but only 6 rows of the first 49 sweeps are shown. Sweep
    // c goes to column c + 2, and the table's column 1 is not written.
    for (auto& sweep : fst) std::fill(std::begin(sweep), std::end(sweep), 0.0f);
    for (int c = 0; c < 49; ++c)
        for (int r = 0; r < 6; ++r)
            ui::setTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{r + 1, c + 2}, fst[c][r]);
    return 0;
}
UI_CALLBACK(FxnClearMultiStim);

int FxnMultiStimTable(int, int, int event, void*, int, int) {
    // Any committed edit of the table sets up and replots the stimulus; there is no right-click
    // help.
    if (event != ui::EVENT_COMMIT) return 0;
    SetupStimulusModel();
    PlotStimulus();
    return 0;
}
UI_CALLBACK(FxnMultiStimTable);

}  // namespace ivale
