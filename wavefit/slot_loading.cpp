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

}  // namespace

std::optional<SlotStimulus> chooseSlotStimulusAside(float interval) {
    SlotStimulus s;
    if (!showReadResult(chooseSlotStimulus(s.path, s.file))) return std::nullopt;
    s.newInterval = askSlotStimulusInterval(s.file, interval);
    return s;
}

void placeStimulusInSlot(int n, const SlotStimulus& s) noexcept {
    zeroSlotStim(n);
    slotStimWritten[n] = true;
    FitStimLength[n] = placeSlotStimulus(s.file, slotStim(n), s.newInterval);
}

void showStimulusInSlot(int n, const SlotStimulus& s) {
    if (s.newInterval) showStimulusInterval();
    ui::setCtrlVal(panel(), stimToggle(n), 1);
    reportSlotStimulusFile(s.path, s.file);
    ui::setCtrlVal(panel(), stimLabel(n), fileNamePart(s.path));
}

void placeWaveformInSlot(int n, const SlotWaveform& w) noexcept {
    zeroSlotData(n);
    slotDataWritten[n] = true;
    placeSlotTrace(w.trace, fp_output_fit[n]);
    i_numcurves_to_fit[n] = 1;
    i_fitwavedisplaylength = ul_length;
    FitDataLength[n] = ul_length;
    FITDATATRACE[n] = 1;
}

void showWaveformInSlot(int n, const SlotWaveform& w) {
    showSlotTrace(w.trace);
    ui::setCtrlVal(panel(), dataLabel(n), fileNamePart(w.path));
    ui::setCtrlVal(panel(), dataToggle(n), 1);
    char line[400];
    std::snprintf(line, sizeof line, "  DATA File: %s length=%d adinterval=%f", w.path.c_str(), FitDataLength[n],
                  static_cast<double>(w.interval));
    waveTextAppend(line);
}

namespace {

// A waveform read aside for slot n, and its stimulus when one was read.
struct SlotLoad {
    SlotWaveform waveform;
    std::optional<SlotStimulus> stimulus;   // a cancel or a refused file leaves the slot without one
    bool normalisationReset = false;        // the first waveform loaded: the normalisation starts again
    int textLines = 0;                      // the text box's lines before the slot's
};

std::optional<SlotLoad> readSlotAside(int n) {
    SlotLoad s;
    SlotWaveform& w = s.waveform;
    if (!showReadResult(chooseDataTrace(SLOT_SAMPLES, w.path, w.trace))) return std::nullopt;
    w.interval = w.trace.intervalMs ? *w.trace.intervalMs : adinterval;
    s.stimulus = chooseSlotStimulusAside(w.interval);
    s.normalisationReset = n == 1 && (!anySlotLoaded() || !WAVEFORM_NORMALIZED);
    s.textLines = waveTextLines();
    return s;
}

void placeSlot(int n, const SlotLoad& s) noexcept {
    if (s.normalisationReset) WAVEFORM_NORMALIZED = 0;
    placeWaveformInSlot(n, s.waveform);
    if (n == 1) fitdataadinterval = adinterval;
    // The others are normalised: this one joins them in the same units.
    if (WAVEFORM_NORMALIZED) normaliseNewRecording(n);
    // The stimulus an earlier recording left in the slot's rows is not this
    // one's, whether or not a stimulus was read with it.
    zeroSlotStim(n);
    FitStimLength[n] = 0;
    if (s.stimulus) placeStimulusInSlot(n, *s.stimulus);
    countSlots();
}

void showSlot(int n, const SlotLoad& s) {
    if (s.normalisationReset) showNormalisation();
    waveTextCutTo(s.textLines);
    showWaveformInSlot(n, s.waveform);
    if (WAVEFORM_NORMALIZED) waveTextAppend("  normalised like the waveforms loaded before it");
    ui::setCtrlVal(panel(), FITDATA_NUMSTIMPTS, FitStimLength[n]);
    if (s.stimulus) {
        showStimulusInSlot(n, *s.stimulus);
    } else {
        ui::setCtrlVal(panel(), stimToggle(n), 0);
        ui::setCtrlVal(panel(), stimLabel(n), "");
        char line[120];
        std::snprintf(line, sizeof line,
                      "  No stimulus read for slot %d: tick its stimulus box to read the stimulus file.", n);
        waveTextAppend(line);
    }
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
            if (s) path = s->waveform.path;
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
                  static_cast<double>(file.interval));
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
    int textLines = 0;
    // A cancelled or refused read changes nothing: the toggle shows again
    // whether the slot shows a stimulus.
    auto asItWas = [n] {
        std::string shown;
        ui::getCtrlVal(panel(), stimLabel(n), shown);
        ui::setCtrlVal(panel(), stimToggle(n), shown.empty() ? 0 : 1);
    };
    const bool read = runCommand(
        [&]() -> std::optional<SlotStimulus> {
            std::optional<SlotStimulus> s = chooseSlotStimulusAside(adinterval);
            if (s) path = s->path;
            textLines = waveTextLines();
            return s;
        },
        [n](const SlotStimulus& s) noexcept { placeStimulusInSlot(n, s); },
        [n, &textLines](const SlotStimulus& s) {
            waveTextCutTo(textLines);
            showStimulusInSlot(n, s);
            ui::setCtrlVal(panel(), FITDATA_NUMSTIMPTS, FitStimLength[n]);
            UpdateWaveFittingPanel();
        },
        [n, &path](MemoryEnd end) {
            return wholeCommandWords(end, "read", "read",
                                     (path.empty() ? "a stimulus file" : "the stimulus file " + path) + " into slot " +
                                         std::to_string(n),
                                     "the slot and the settings are as they were");
        },
        asItWas);
    if (!read) asItWas();
}

void clearSlots() noexcept {
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        FITDATATRACE[n] = 0;
        zeroSlotData(n);
        zeroSlotStim(n);
        i_numcurves_to_fit[n] = 0;
    }
    WAVEFORM_NORMALIZED = 0;
    i_totnumfitcurves = 0;
}

void showSlotsCleared() {
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        ui::setCtrlVal(panel(), dataToggle(n), 0);
        ui::setCtrlVal(panel(), stimToggle(n), 0);
        ui::setCtrlVal(panel(), dataLabel(n), "");
        ui::setCtrlVal(panel(), stimLabel(n), "");
    }
    ui::setCtrlVal(panel(), FITDATA_LISTLED, 0);
    showNormalisation();
    // "Waveforms" counts the slots loaded: none now (the rows it enabled
    // stay enabled).
    ui::setCtrlVal(panel(), FITDATA_NUMWAVES, 0);
}

void FxnClearWaveforms() {
    clearSlots();
    showSlotsCleared();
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
