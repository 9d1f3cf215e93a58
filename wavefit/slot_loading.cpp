// Loading recorded waveforms and stimulus protocols into the trace slots.
#include "wavefit/slot_loading.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/ui/help_callbacks.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "shared/trace_commands.h"
#include "fileio/read_result.h"
#include "wavefit/slot_stimulus.h"
#include "shared/commit_trace.h"
#include "shared/trace_axes.h"
#include "platform/ui/callback_names.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/fit_display.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"
#include "shared/io_error.h"

namespace ivale {

namespace {

int panel() { return panelHandleFitData; }
int dataToggle(int n) { return FITDATA_DATA1 + n - 1; }
int stimToggle(int n) { return FITDATA_STIM1 + n - 1; }
int dataLabel(int n) { return FITDATA_DATAFILE1 + n - 1; }
int stimLabel(int n) { return FITDATA_STIMFILE1 + n - 1; }

bool anySlotLoaded() {
    for (int n = 1; n <= NUM_SLOTS; ++n)
        if (FITDATATRACE[n]) return true;
    return false;
}

void resetNormalisation() {
    WAVEFORM_NORMALIZED = 0;
    ui::setCtrlAttribute(panel(), FITDATA_NORMALIZE, ui::ATTR_DIMMED, 0);
    ui::setCtrlVal(panel(), FITDATA_NORMALIZE, 0);
}

// Puts a stimulus chosen and read aside in place in slot n and shows it.
void takeStimulusIntoSlot(int n, const std::string& path, const StimulusRead& file) {
    zeroSlotStim(n);
    slotStimWritten[n] = true;
    const int r = takeSlotStimulus(file, slotStim(n));
    FitStimLength[n] = r;
    ui::setCtrlVal(panel(), stimToggle(n), 1);
    ui::setCtrlVal(panel(), FITDATA_NUMSTIMPTS, r);
    reportSlotStimulusFile(path, file);
    ui::setCtrlVal(panel(), stimLabel(n), fileNamePart(path));
}

// Reads a waveform and then its stimulus into slot n, each file read aside
// first. A cancel or a refused file of the waveform leaves the slots, the
// trace settings and the file names as they were (false). The waveform read
// is the slot's whatever becomes of the stimulus question that follows: a
// cancel or a refused file there leaves the slot without a stimulus, which
// its stimulus box reads.
bool loadSlot(int n) {
    std::string dataPath;
    TraceRead trace;
    if (!showReadResult(chooseDataTrace(SLOT_SAMPLES, dataPath, trace))) {
        ui::setCtrlVal(panel(), dataToggle(n), 0);   // the toggle shows the slot as it was
        return false;
    }
    if (n == 1 && !anySlotLoaded()) resetNormalisation();
    zeroSlotData(n);
    slotDataWritten[n] = true;
    commitSlotTrace(trace, fp_output_fit[n]);
    i_numcurves_to_fit[n] = 1;
    i_fitwavedisplaylength = ul_length;
    FitDataLength[n] = ul_length;
    ui::setCtrlVal(panel(), dataLabel(n), fileNamePart(dataPath));
    FITDATATRACE[n] = 1;
    if (n == 1) fitdataadinterval = adinterval;
    char line[400];
    std::snprintf(line, sizeof line, "  DATA File: %s length=%d adinterval=%f", dataPath.c_str(), FitDataLength[n],
                  static_cast<double>(adinterval));
    waveTextAppend(line);
    if (WAVEFORM_NORMALIZED) {
        // the others are normalised: this one joins them in the same units
        normaliseNewRecording(n);
        waveTextAppend("  normalised like the waveforms loaded before it");
    } else if (n == 1) {
        resetNormalisation();
    }
    std::string stimPath;
    StimulusRead stimulus;
    if (showReadResult(chooseSlotStimulus(stimPath, stimulus))) {
        takeStimulusIntoSlot(n, stimPath, stimulus);
    } else {
        // The recording is the slot's; the stimulus an earlier recording
        // left in its rows is not its own.
        zeroSlotStim(n);
        FitStimLength[n] = 0;
        ui::setCtrlVal(panel(), FITDATA_NUMSTIMPTS, 0);
        ui::setCtrlVal(panel(), stimToggle(n), 0);
        ui::setCtrlVal(panel(), stimLabel(n), "");
        char line[120];
        std::snprintf(line, sizeof line,
                      "  No stimulus read for slot %d: tick its stimulus box to read the stimulus file.", n);
        waveTextAppend(line);
    }
    return true;
}

void dataTrace(int n) {
    if (n != 1 && FITDATATRACE[1] == 0) {
        ui::messagePopup("!", "Load data waveform-1 first.");
        FITDATATRACE[n] = 0;
        ui::setCtrlVal(panel(), dataToggle(n), 0);
        return;
    }
    if (WAVEFORM_NORMALIZED && FITDATATRACE[n] == 0 &&
        ui::confirmPopup("?", "Do you want to load a new waveform after normalization of previously loaded "
                              "waveforms?") != 1) {
        FITDATATRACE[n] = 0;
        ui::setCtrlVal(panel(), dataToggle(n), 0);
        return;
    }
    int on = 0;
    ui::getCtrlVal(panel(), dataToggle(n), on);
    if (!on) {
        if (n == 1 && !anySlotLoaded()) resetNormalisation();
        zeroSlotData(n);
        i_numcurves_to_fit[n] = 0;
        ui::setCtrlVal(panel(), dataLabel(n), "");
        ui::setCtrlVal(panel(), stimLabel(n), "");
        ui::setCtrlVal(panel(), stimToggle(n), 0);
        FITDATATRACE[n] = 0;
    } else if (!loadSlot(n)) {
        return;
    }
    recountSlots();
    // The read set the grid: the graphs' axes follow it (the main graph's
    // trace keeps the interval it holds).
    showTraceAxes();
    UpdateWaveFittingPanel();
}

}  // namespace

void recountSlots() {
    i_totnumfitcurves = 0;
    for (int n = 1; n <= NUM_SLOTS; ++n) i_totnumfitcurves += i_numcurves_to_fit[n];
    i_showcurve = i_totnumfitcurves;
    ui::setCtrlVal(panel(), FITDATA_SHOWCURVE, i_totnumfitcurves);
    ui::setCtrlVal(panel(), FITDATA_NUMWAVES, i_totnumfitcurves);
}

void reportSlotStimulusFile(const std::string& path, const StimulusRead& file) {
    char line[400];
    std::snprintf(line, sizeof line, "  STM File: %s length=%d adinterval=%f", path.c_str(), file.n,
                  static_cast<double>(fitstimadinterval));
    waveTextAppend(line);
    if (file.fileSamples > file.n) {
        std::snprintf(line, sizeof line,
                      "  (the first %d of the file's %d points per profile: more than a slot's recording and fit "
                      "use)",
                      file.n, file.fileSamples);
        waveTextAppend(line);
    }
}

void LoadFitNStim(int n) {
    std::string path;
    StimulusRead file;
    if (showReadResult(chooseSlotStimulus(path, file))) {
        takeStimulusIntoSlot(n, path, file);
    } else {
        // A cancelled or refused read changes nothing: the toggle shows again
        // whether the slot shows a stimulus.
        std::string shown;
        ui::getCtrlVal(panel(), stimLabel(n), shown);
        ui::setCtrlVal(panel(), stimToggle(n), shown.empty() ? 0 : 1);
    }
    UpdateWaveFittingPanel();
}

void FxnClearWaveforms() {
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        ui::setCtrlVal(panel(), dataToggle(n), 0);
        ui::setCtrlVal(panel(), stimToggle(n), 0);
    }
    ui::setCtrlVal(panel(), FITDATA_LISTLED, 0);
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        FITDATATRACE[n] = 0;
        ui::setCtrlVal(panel(), dataLabel(n), "");
        ui::setCtrlVal(panel(), stimLabel(n), "");
    }
    resetNormalisation();
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        zeroSlotData(n);
        zeroSlotStim(n);
    }
    i_totnumfitcurves = 0;
    for (int n = 1; n <= NUM_SLOTS; ++n) i_numcurves_to_fit[n] = 0;
    // "Waveforms" counts the slots loaded: none now (the rows it enabled
    // stay enabled).
    ui::setCtrlVal(panel(), FITDATA_NUMWAVES, 0);
}

// ---------------------------------------------------------------- callbacks

// FxnFitDataTrace1 .. FxnFitDataTrace15: the data toggle of slot N.
int FxnFitDataTrace(int, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) dataTrace(control - FITDATA_DATA1 + 1);
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Load ASCII or Binary data file. Binary is ABF format;\nASCII is single column with or without "
                  "adinterval as first value.");
    return 0;
}

// FxnFitStimulus1 .. FxnFitStimulus15: the stimulus toggle of slot N.
int FxnFitStimulus(int, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) LoadFitNStim(control - FITDATA_STIM1 + 1);
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Load custom stimulus protocol from binary STM file.");
    return 0;
}

[[maybe_unused]] static const bool slotCallbacksRegistered =
    registerNumberedCallbacks("FxnFitDataTrace", "", 1, NUM_SLOTS, FxnFitDataTrace) &&
    registerNumberedCallbacks("FxnFitStimulus", "", 1, NUM_SLOTS, FxnFitStimulus);

int FxnTotNumFitCurves(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::setCtrlVal(panel(), FITDATA_SHOWCURVE, 1);
    ui::getCtrlVal(panel(), FITDATA_NUMWAVES, numfittraces);
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        const int dim = n == 1 ? 0 : 1;
        ui::setCtrlAttribute(panel(), dataToggle(n), ui::ATTR_DIMMED, dim);
        ui::setCtrlAttribute(panel(), stimToggle(n), ui::ATTR_DIMMED, dim);
    }
    for (int k = 1; k <= NUM_SLOTS - 1; ++k) {
        if (numfittraces > k) {
            ui::setCtrlAttribute(panel(), dataToggle(k + 1), ui::ATTR_DIMMED, 0);
            ui::setCtrlAttribute(panel(), stimToggle(k + 1), ui::ATTR_DIMMED, 0);
            ui::setCtrlVal(panel(), FITDATA_SHOWCURVE, k + 1);
        }
    }
    return 0;
}
UI_CALLBACK(FxnTotNumFitCurves);

int QuitFitting(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) ui::hidePanel(panel());
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Return to main Modelling Panel");
    return 0;
}
UI_CALLBACK(QuitFitting);

}  // namespace ivale
