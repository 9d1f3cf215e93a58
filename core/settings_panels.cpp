/*
 * Moves the main and stimulus panel settings between their controls and the program's globals.
 * Most settings are entries of static tables that pair a panel handle, a control and a typed
 * global. readAll and writeAll walk a table in order, so a table's order is its read and write
 * order. GetModValues reads the controls into the globals, checking record length and sample
 * interval and putting corrected values back on their controls. SetModValues writes the globals
 * back in the same table order and refreshes the displays derived from them, such as durations,
 * train frequency and the cut-off boxes.
 */
#include "core/settings_panels.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/output_trace.h"
#include "core/stimulus_protocol.h"
#include "shared/autosave_file.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "shared/trace_axes.h"
#include "model/conductances.h"
#include "model/grid_panel.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

constexpr int LENGTH_ABOVE_CAPACITY = 2000000;  // a length above MAXDATAPTS becomes this
// Start values, taken when the value in force is itself out of range (it can
// only have come from outside, e.g. a parameter file).
constexpr int START_LENGTH = 10240;
// Used only when the interval in force is itself unusable and the one typed is rejected.
constexpr float START_INTERVAL = 0.01f;

// Char stands for a char global held as 0 or 1 behind an int control.
enum class Kind { Int, Float, Char };

// One setting: its control and its global.
struct Setting {
    // Points at the handle global, which is read at each call, so tables built at start-up see
    // panels loaded later.
    int* panel;
    int ctrl;
    Kind kind;
    // Typed by kind: readSetting and writeSetting cast it back, so kind and pointee must agree.
    void* global;
};

// These helpers tie the kind to the pointer's type; only the Char entry is written out by hand.
constexpr Setting intSetting(int* panel, int ctrl, int* g) { return {panel, ctrl, Kind::Int, g}; }
constexpr Setting floatSetting(int* panel, int ctrl, float* g) {
    return {panel, ctrl, Kind::Float, g};
}

void readSetting(const Setting& s) {
    switch (s.kind) {
        case Kind::Int: ui::getCtrlVal(*s.panel, s.ctrl, *static_cast<int*>(s.global)); break;
        case Kind::Float: ui::getCtrlVal(*s.panel, s.ctrl, *static_cast<float*>(s.global)); break;
        case Kind::Char: {
            int v = 0;
            // A Char global changes only when the control was read, and any nonzero value becomes
            // 1.
            if (ui::getCtrlVal(*s.panel, s.ctrl, v) == ui::UI_OK)
                *static_cast<char*>(s.global) = static_cast<char>(v != 0);
            break;
        }
    }
}

void writeSetting(const Setting& s) {
    switch (s.kind) {
        case Kind::Int: ui::setCtrlVal(*s.panel, s.ctrl, *static_cast<int*>(s.global)); break;
        case Kind::Float: ui::setCtrlVal(*s.panel, s.ctrl, *static_cast<float*>(s.global)); break;
        case Kind::Char:
            // Widened to int for the control, the form readSetting expects back.
            ui::setCtrlVal(*s.panel, s.ctrl, static_cast<int>(*static_cast<char*>(s.global)));
            break;
    }
}

// Main panel, read before the cut-off (the method to the automatic filter).
// Points and interval are read on their own (limits), between runs and fixed step.
const Setting mainFirst[] = {
    intSetting(&panelHandle, MAIN_METHOD, &i_IntegrateMonteCarlo),
    intSetting(&panelHandle, MAIN_NUMRUNS, &numpasses),
};
// Read after the record length and interval, before the noise panel's cut-off.
const Setting mainSecond[] = {
    floatSetting(&panelHandle, MAIN_INTSTEP, &f_integrationsteps),
    floatSetting(&panelHandle, MAIN_RK5PREC, &f_integrationsteps_RK5),
    intSetting(&panelHandle, MAIN_RUNINTERVAL, &i_runinterval),
    intSetting(&panelHandle, MAIN_NUMCHANNELS, &ul_numevents),
    intSetting(&panelHandle, MAIN_RESEED, &i_reseedsimulation),
    intSetting(&panelHandle, MAIN_MULTISUB, &MULTIPLESUBUNITS),
    intSetting(&panelHandle, MAIN_SHOWALL, &i_showalltraces),
    intSetting(&panelHandle, MAIN_AUTOANALYZE, &i_autoanalyze),
    intSetting(&panelHandle, MAIN_AUTOSAVE, &AUTOSAVE),
    intSetting(&panelHandle, MAIN_AUTOSAVETYPE, &AUTOSAVEFILETYPE),
    {&panelHandle, MAIN_AUTOFILTER, Kind::Char, &AUTOFILTER},
};
// Main panel, after the cut-off; the monitored states follow, then these.
const Setting mainThird[] = {
    intSetting(&panelHandle, MAIN_EQUILSTART, &CALCEQUILPROB),
    intSetting(&panelHandle, MAIN_AUTONOISE, &AUTONOISE),
    intSetting(&panelHandle, MAIN_VARAMP, &VARIABLEAMPLITUDE),
    floatSetting(&panelHandle, MAIN_NOISESTD, &f_STD),
    floatSetting(&panelHandle, MAIN_AMPSTD, &f_ampstd),
};
const Setting mainVoltages[] = {
    floatSetting(&panelHandle, MAIN_VHOLD, &f_voltage),
    floatSetting(&panelHandle, MAIN_VREV, &f_voltage_rev),
    intSetting(&panelHandle, MAIN_VALENCE, &i_valence),
};
// Stimulus panel, in the order of the settings table. The mode ring before
// them shows the mode of the protocol in place; a mode chosen on it goes to
// the protocol's owner (chooseStimulusMode), not through this table, and so
// do the filter's cut-off and switch (readStimulusFilterSettings).
const Setting stimulus[] = {
    floatSetting(&panelHandleStim, STIM_AUTOAMP, &AutoStepAmplitude),
    floatSetting(&panelHandleStim, STIM_AUTOSTART, &AutoStepStart),
    floatSetting(&panelHandleStim, STIM_AUTOSTOP, &AutoStepStop),
    floatSetting(&panelHandleStim, STIM_MANAMP, &ManualStepAmplitude),
    floatSetting(&panelHandleStim, STIM_MANSTART, &ManualStepStart),
    floatSetting(&panelHandleStim, STIM_MANSTOP, &ManualStepStop),
    intSetting(&panelHandleStim, STIM_STEPRAMP, &STEPRAMP),
    floatSetting(&panelHandleStim, STIM_STEPTAURISE, &StepTauRise),
    floatSetting(&panelHandleStim, STIM_STEPTAUDECAY, &StepTauDecay),
    floatSetting(&panelHandleStim, STIM_EXPSTART, &ExpStart),
    floatSetting(&panelHandleStim, STIM_EXPAMP1, &ExpAmplitude1),
    floatSetting(&panelHandleStim, STIM_EXPAMP2, &ExpAmplitude2),
    floatSetting(&panelHandleStim, STIM_EXPTAU1, &ExpTau1),
    floatSetting(&panelHandleStim, STIM_EXPTAU2, &ExpTau2),
    floatSetting(&panelHandleStim, STIM_EXPTAURISE, &ExpTauRise),
    floatSetting(&panelHandleStim, STIM_EXPOFFSET, &ExpOffset),
    intSetting(&panelHandleStim, STIM_NUMEXP, &num_exponentials),
    intSetting(&panelHandleStim, STIM_EXPRISE, &exponential_rise),
    intSetting(&panelHandleStim, STIM_PROFILE, &current_stim),
    intSetting(&panelHandleStim, STIM_AUTODRUGVOLT, &autodrugvolt),
    intSetting(&panelHandleStim, STIM_LOGLIN, &LOGLIN),
    intSetting(&panelHandleStim, STIM_NUMWRITEPTS, &i_numstimuluswritepts),
    intSetting(&panelHandleStim, STIM_TRAINSTEPS, &train_steps),
    floatSetting(&panelHandleStim, STIM_TRAINSTART, &train_start),
    floatSetting(&panelHandleStim, STIM_TRAININTERVAL, &train_interval),
    intSetting(&panelHandleStim, STIM_TRAINSTEPEXP, &train_step_exp),
    intSetting(&panelHandleStim, STIM_TRAINRISE, &train_rise),
};

// Rows per sweep and sweeps shown in the multi-sweep table; the table's row r + 1, column c + 2
// holds fst[c][r].
constexpr int MULTISTIM_ROWS = 6, MULTISTIM_SWEEPS = 49;

template <std::size_t N>
void readAll(const Setting (&table)[N]) {
    for (const Setting& s : table) readSetting(s);
}
template <std::size_t N>
void writeAll(const Setting (&table)[N]) {
    for (const Setting& s : table) writeSetting(s);
}

void showRecordDuration() {
    char text[64];
    std::snprintf(text, sizeof text, "%.3ems", static_cast<double>(adinterval) * ul_length);
    ui::setCtrlVal(panelHandle, MAIN_SWEEPLENGTH, text);
}

}  // namespace

bool acceptSampleInterval(float interval) {
    // NaN fails the comparison and infinity fails isfinite, so only a finite positive interval
    // passes.
    if (interval > 0.0f && std::isfinite(interval)) return true;
    ui::messagePopup("! Error", "The sample interval must be greater than 0 ms; the interval in "
                                "force is kept.");
    return false;
}

int acceptRecordLength(int length) {
    if (length > MAXDATAPTS) {
        ui::messagePopup("! Error", "The number of points is limited to " +
                                        std::to_string(LENGTH_ABOVE_CAPACITY) +
                                        "; the record length is set to that limit.");
        return LENGTH_ABOVE_CAPACITY;
    }
    if (length < 1) {
        ui::messagePopup("! Error", "The number of points must be at least 1; the record length "
                                    "in force is kept.");
        // With 0 typed, the length in force is returned if it lies in 1 .. MAXDATAPTS, else
        // START_LENGTH (10240), so the result is never below 1.
        return ul_length >= 1 && ul_length <= MAXDATAPTS ? ul_length : START_LENGTH;
    }
    return length;
}

void GetModValues() {
    readAll(mainFirst);
    int length = ul_length;
    // The length and interval change only when their controls were read; a failed read keeps both.
    if (ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, length) == ui::UI_OK) {
        const int accepted = acceptRecordLength(length);
        // The control is corrected only when the accepted length differs; for example, 0 typed
        // with 4096 in force puts 4096 back.
        if (accepted != length) ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, accepted);
        setRecordLength(accepted);
    }
    float interval = adinterval;
    if (ui::getCtrlVal(panelHandle, MAIN_ADINTERVAL, interval) == ui::UI_OK) {
        if (acceptSampleInterval(interval)) {
            setSampleInterval(interval);
        } else {
            // A rejected value leaves the interval in force, unless that too is not a finite
            // positive number, in which case START_INTERVAL replaces it. The control then shows
            // what is kept.
            if (!(adinterval > 0.0f) || !std::isfinite(adinterval)) setSampleInterval(START_INTERVAL);
            ui::setCtrlVal(panelHandle, MAIN_ADINTERVAL, adinterval);
        }
    }
    readAll(mainSecond);
    // Of the three cut-off boxes, only the noise panel's is read.
    ui::getCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
    readAll(mainThird);
    // The monitored states are read between the third table and the voltages, the order
    // SetModValues also writes them in.
    GetMonitoredStates();
    readAll(mainVoltages);
    readAll(stimulus);
    readStimulusFilterSettings();
    // Each of the 49 sweeps reads its 6 rows; column 1 of the table is never read.
    for (int c = 0; c < MULTISTIM_SWEEPS; ++c)
        for (int r = 0; r < MULTISTIM_ROWS; ++r)
            ui::getTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{r + 1, c + 2}, fst[c][r]);
}

void SetModValues() {
    writeAll(mainFirst);
    // Length and interval are written directly, without the checks that reading applies.
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, ul_length);
    ui::setCtrlVal(panelHandle, MAIN_ADINTERVAL, adinterval);
    writeAll(mainSecond);
    // the three cut-off boxes mirror one value: GetModValues reads the noise
    // panel's, so it must show the cut-off just set (a parameter file's)
    ui::setCtrlVal(panelHandle, MAIN_AUTOFC, Fc_cutoff);
    ui::setCtrlVal(panelHandle, MAIN_FC2, Fc_cutoff);
    ui::setCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
    writeAll(mainThird);
    SetMonitoredStates();
    writeAll(mainVoltages);

    // derived displays
    showAutosaveFile();
    // Emptied first, then filled with the description in force.
    ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, "");
    ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, cfgdescription);
    showParameterFileName();
    showTraceAxes();

    ui::setCtrlVal(panelHandleStim, STIM_STIMMODE, STIM_MODE);
    writeAll(stimulus);
    showStimulusFilterSettings();
    // Derived displays: for example, a manual step from 10 to 60 shows a duration of 50.
    ui::setCtrlVal(panelHandleStim, STIM_DURATION, ManualStepStop - ManualStepStart);
    ui::setCtrlVal(panelHandleStim, STIM_TRAINLENGTH, train_steps * train_interval);
    // A non-positive train interval is replaced by 1 and put back on its control before the
    // frequency is formed, so the frequency is never divided by zero; 0 becomes 1 ms and shows
    // 1000.
    if (train_interval <= 0.0f) {
        train_interval = 1.0f;
        ui::setCtrlVal(panelHandleStim, STIM_TRAININTERVAL, train_interval);
    }
    ui::setCtrlVal(panelHandleStim, STIM_TRAINFREQ, 1000.0f / train_interval);
    // Same duration text as the number-of-points callback; for example, 0.01 × 10240 shows
    // 1.024e+02ms.
    showRecordDuration();
    ui::setCtrlVal(panelHandleStim, STIM_LOGLIN, LOGLIN);
    for (int c = 0; c < MULTISTIM_SWEEPS; ++c)
        for (int r = 0; r < MULTISTIM_ROWS; ++r)
            ui::setTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{r + 1, c + 2}, fst[c][r]);
}

// Multiple-subunit switch of the main panel.
int FxnMultipleSubunits(int, int, int event, void*, int, int) {
    // A commit reads the switch straight into MULTIPLESUBUNITS and rebuilds the model. Right-click
    // shows help, and other events do nothing.
    if (event == ui::EVENT_COMMIT) {
        ui::getCtrlVal(panelHandle, MAIN_MULTISUB, MULTIPLESUBUNITS);
        SetupModel();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "The simulation runs with multiple subunits; conductance is determined by "
                                   "the number of active subunits (see manual).");
    }
    return 0;
}
UI_CALLBACK(FxnMultipleSubunits);

}  // namespace ivale
