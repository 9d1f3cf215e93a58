// Loading recorded waveforms and stimulus protocols into the trace slots.
#include "wavefit/slot_loading.h"

#include <algorithm>
#include <optional>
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
#include "shared/whole_command.h"
#include "core/stimulus_file_commands.h"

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

void showNormalisation() {
    ui::setCtrlAttribute(panel(), FITDATA_NORMALIZE, ui::ATTR_DIMMED, WAVEFORM_NORMALIZED ? 1 : 0);
    ui::setCtrlVal(panel(), FITDATA_NORMALIZE, WAVEFORM_NORMALIZED ? 1 : 0);
}

void resetNormalisation() {
    WAVEFORM_NORMALIZED = 0;
    showNormalisation();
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

// A waveform read aside for slot n, and its stimulus when one was read, with
// the answer to the question about the stimulus's interval.
struct SlotLoad {
    std::string dataPath, stimPath;
    TraceRead trace;
    bool stimulusRead = false;         // a cancel or a refused file leaves the slot without one
    StimulusRead stimulus;
    bool newInterval = false;
    float dataInterval = 0.0f;         // the waveform's sample interval (ms)
    bool normalisationReset = false;   // the first waveform loaded: the normalisation starts again
    int textLines = 0;                 // the text box's lines before the slot's
};

std::optional<SlotLoad> readSlotAside(int n) {
    SlotLoad s;
    if (!showReadResult(chooseDataTrace(SLOT_SAMPLES, s.dataPath, s.trace))) return std::nullopt;
    s.dataInterval = s.trace.intervalMs ? *s.trace.intervalMs : adinterval;
    s.stimulusRead = showReadResult(chooseSlotStimulus(s.stimPath, s.stimulus));
    if (s.stimulusRead) s.newInterval = askSlotStimulusInterval(s.stimulus, s.dataInterval);
    s.normalisationReset = n == 1 && (!anySlotLoaded() || !WAVEFORM_NORMALIZED);
    s.textLines = waveTextLines();
    return s;
}

void placeSlot(int n, const SlotLoad& s) noexcept {
    if (s.normalisationReset) WAVEFORM_NORMALIZED = 0;
    zeroSlotData(n);
    slotDataWritten[n] = true;
    placeSlotTrace(s.trace, fp_output_fit[n]);
    i_numcurves_to_fit[n] = 1;
    i_fitwavedisplaylength = ul_length;
    FitDataLength[n] = ul_length;
    FITDATATRACE[n] = 1;
    if (n == 1) fitdataadinterval = adinterval;
    // The others are normalised: this one joins them in the same units.
    if (WAVEFORM_NORMALIZED) normaliseNewRecording(n);
    // The stimulus an earlier recording left in the slot's rows is not this
    // one's, whether or not a stimulus was read with it.
    zeroSlotStim(n);
    FitStimLength[n] = 0;
    if (s.stimulusRead) {
        slotStimWritten[n] = true;
        FitStimLength[n] = placeSlotStimulus(s.stimulus, slotStim(n), s.newInterval);
    }
    countSlots();
}

void showSlot(int n, const SlotLoad& s) {
    if (s.normalisationReset) showNormalisation();
    showSlotTrace(s.trace);
    ui::setCtrlVal(panel(), dataLabel(n), fileNamePart(s.dataPath));
    waveTextCutTo(s.textLines);
    char line[400];
    std::snprintf(line, sizeof line, "  DATA File: %s length=%d adinterval=%f", s.dataPath.c_str(), FitDataLength[n],
                  static_cast<double>(s.dataInterval));
    waveTextAppend(line);
    if (WAVEFORM_NORMALIZED) waveTextAppend("  normalised like the waveforms loaded before it");
    if (s.newInterval) showStimulusInterval();
    ui::setCtrlVal(panel(), stimToggle(n), s.stimulusRead ? 1 : 0);
    ui::setCtrlVal(panel(), FITDATA_NUMSTIMPTS, FitStimLength[n]);
    if (s.stimulusRead) {
        reportSlotStimulusFile(s.stimPath, s.stimulus);
        ui::setCtrlVal(panel(), stimLabel(n), fileNamePart(s.stimPath));
    } else {
        ui::setCtrlVal(panel(), stimLabel(n), "");
        char line[120];
        std::snprintf(line, sizeof line,
                      "  No stimulus read for slot %d: tick its stimulus box to read the stimulus file.", n);
        waveTextAppend(line);
    }
    ui::setCtrlVal(panel(), dataToggle(n), 1);
}

// Reads a waveform and then its stimulus into slot n, both aside, and takes
// them in one step. A cancel or a refused file of the waveform leaves the
// slots, the trace settings and the file names as they were (false), and so
// does memory running out on the way; the toggle then shows the slot as it
// was. The waveform read is the slot's whatever becomes of the stimulus
// question that follows: a cancel or a refused file there leaves the slot
// without a stimulus, which its stimulus box reads.
bool loadSlot(int n) {
    std::string path;
    auto asItWas = [n] { ui::setCtrlVal(panel(), dataToggle(n), 0); };
    const bool loaded = runCommand(
        [&]() -> std::optional<SlotLoad> {
            std::optional<SlotLoad> s = readSlotAside(n);
            if (s) path = s->dataPath;
            return s;
        },
        [n](const SlotLoad& s) noexcept { placeSlot(n, s); },
        [n](const SlotLoad& s) {
            showSlot(n, s);
            showSlotCount();
            // The read set the grid: the graphs' axes follow it (the main
            // graph's trace keeps the interval it holds).
            showTraceAxes();
            UpdateWaveFittingPanel();
        },
        [n, &path](MemoryEnd end) {
            return wholeCommandWords(end, "load", "loaded",
                                     path.empty() ? "a waveform into slot " + std::to_string(n)
                                                  : path + " into slot " + std::to_string(n),
                                     "the slots and the settings are as they were");
        },
        asItWas);
    if (!loaded) asItWas();   // the toggle shows the slot as it was
    return loaded;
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
        recountSlots();
        showTraceAxes();
        UpdateWaveFittingPanel();
    } else {
        loadSlot(n);
    }
}

}  // namespace

void recountSlots() {
    countSlots();
    showSlotCount();
}

void countSlots() noexcept {
    i_totnumfitcurves = 0;
    for (int n = 1; n <= NUM_SLOTS; ++n) i_totnumfitcurves += i_numcurves_to_fit[n];
    i_showcurve = i_totnumfitcurves;
}

void showSlotCount() {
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
