// The owner of the stimulus protocol: every write of the stimulus block, its
// mode, its file name, its flags and the automatic step's filter, each
// followed by the panels that show them. See stimulus_protocol.h.
#include "core/stimulus_protocol.h"

#include <algorithm>
#include <cmath>

#include "core/noise_filter.h"
#include "core/q_panel.h"
#include "core/stimulus_panel.h"
#include "engine/allocators.h"
#include "engine/gaussian_filter.h"
#include "engine/ms_to_samples.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/file_command.h"
#include "shared/panel_hooks.h"
#include "shared/parameter_file_parts.h"
#include "shared/shared_state.h"

namespace ivale {
namespace {

// The settings the automatic step is built from: a step built from other
// values than those in force is not the automatic protocol the panels show.
struct AutomaticSettings {
    float hold = 0.0f, amplitude = 0.0f, start = 0.0f, stop = 0.0f, cutoff = 0.0f;
    int onVoltage = 0, filter = 0;
    bool operator==(const AutomaticSettings&) const = default;
};
AutomaticSettings automaticSettingsInForce() {
    return {f_voltage, AutoStepAmplitude, AutoStepStart, AutoStepStop, LPFilterCutoff, autodrugvolt, autofilter};
}

// The sample grid the block was last written for: its interval, and the
// record length when a filter ran over the automatic step (0 otherwise),
// with the automatic settings it was built from. Samples of a block written
// for another grid than a run's stand at other times than they were written
// for.
struct StimulusGrid {
    float interval = 0.0f;
    int filteredLength = 0;
    AutomaticSettings settings;
};
StimulusGrid blockGrid;

// The filters pressed on profiles 0 and 1 of the automatic step, in order.
struct PressedFilter {
    int profile;
    float cutoff;   // kHz
};
std::vector<PressedFilter> automaticFilters;

int profileIndex(int profile) { return std::clamp(profile, 0, NUM_STIM_PROFILES - 1); }
int recordLength() { return std::clamp(ul_length, 0, MAXDATAPTS); }

bool blockOnCurrentGrid() {
    return blockGrid.interval == adinterval &&
           (blockGrid.filteredLength == 0 || blockGrid.filteredLength == ul_length) &&
           blockGrid.settings == automaticSettingsInForce();
}

// Sets all samples of a profile to `value`; to 0 without bringing the
// profile's 8 MB into memory (what is written after brings in only its own
// pages), to another value (a holding potential) in large pages.
void fillProfile(float* profile, float value) {
    if (value == 0.0f && !std::signbit(value)) clearWithoutTouching(profile, MAXDATAPTS);
    else fillWholeStore(profile, MAXDATAPTS, value);
}

bool anySampleSet(const float* profile) {
    return std::any_of(profile, profile + MAXDATAPTS, [](float v) { return v != 0.0f; });
}

// The automatic step into the whole block, with the automatic filter and the
// filters pressed on it, for the current grid.
void buildAutomaticStimulus() {
    const float hold = f_voltage / 1000.0f;
    fillProfile(fp_stim[0], hold);
    const int s = std::clamp(msToSamples(AutoStepStart), 0, MAXDATAPTS);
    const int e = std::clamp(msToSamples(AutoStepStop), 0, MAXDATAPTS);
    bool filtered = false;
    if (autodrugvolt == 0) {
        fillProfile(fp_stim[1], 0.0f);
        for (int i = s; i < e; ++i) fp_stim[1][i] = AutoStepAmplitude;
        // The step is what its settings say, whichever profile the panel shows.
        if (autofilter != 0) {
            GaussianFilter(fp_stim[1], LPFilterCutoff);
            filtered = true;
        }
    } else if (autodrugvolt == 1) {
        // The step drives the voltage: drug 1 holds no step.
        fillProfile(fp_stim[1], 0.0f);
        for (int i = s; i < e; ++i) fp_stim[0][i] += AutoStepAmplitude;
    }
    for (const PressedFilter& f : automaticFilters) {
        gaussianFilter(fp_stim[f.profile], recordLength(), f.cutoff, adinterval);
        filtered = true;
    }
    // A filter runs over the record only: a longer record needs it again.
    blockGrid = {adinterval, filtered ? ul_length : 0, automaticSettingsInForce()};
}

// The protocol in place is no longer what it was: another one is committed.
void leaveProtocol(int mode) {
    if (mode != STIM_MODE_AUTOMATIC) automaticFilters.clear();
    STIM_MODE = mode;
}

// A profile of the block was changed on the panel: the block holds a built
// protocol, no file's as read; a protocol of no stimulus or of a file, or
// the automatic step's own profiles changed, is now a manual protocol.
void blockEdited(int profile) {
    STIMULUS_PROFILE_LOADED = 0;
    STIMULUS_PRESENT = 1;
    if (STIM_MODE == STIM_MODE_NONE || STIM_MODE == STIM_MODE_FILE || STIM_MODE == STIM_MODE_UNAVAILABLE ||
        (STIM_MODE == STIM_MODE_AUTOMATIC && profile <= 1))
        leaveProtocol(STIM_MODE_MANUAL);
    showStimulusProtocol();
}

// The block now holds the protocol of the file at `path` as read: its name,
// grid, mode and flags say so (shown by the caller).
void fileProtocolTaken(const std::string& path) noexcept {
    commitFileName(stimulusfilename, path);
    blockGrid = {adinterval, 0, {}};
    leaveProtocol(STIM_MODE_FILE);
    STIMULUS_PROFILE_LOADED = 1;
    STIMULUS_PRESENT = 1;
}

bool automaticStepRuns() { return STIM_MODE == STIM_MODE_AUTOMATIC && WAVEFORMFITTING == 0; }

}  // namespace

void commitAutomaticProtocol() {
    leaveProtocol(STIM_MODE_AUTOMATIC);
    buildAutomaticStimulus();
    STIMULUS_PRESENT = 1;
    STIMULUS_PROFILE_LOADED = 0;
    showStimulusProtocol();
}

void prepareRunStimulus() {
    if (automaticStepRuns() && !blockOnCurrentGrid())
        commitAutomaticProtocol();
    else
        showStimulusPanelAtCurrentGrid();
}
[[maybe_unused]] static const bool stimulusGridHookBound = (stimulusGridHook = prepareRunStimulus, true);

void takeFileProtocol(const std::string& path, const StimulusRead& file) noexcept {
    const int n = std::clamp(file.n, 0, MAXDATAPTS);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        fillProfile(fp_stim[p], 0.0f);
        std::copy_n(file.values.begin() + std::ptrdiff_t(p) * file.n, n, fp_stim[p]);
    }
    fileProtocolTaken(path);
}

void commitFileProtocol(const std::string& path, const StimulusRead& file) {
    takeFileProtocol(path, file);
    showStimulusProtocol();
}

void commitImportedProfile(const std::string& path, int profile, const std::vector<float>& values) {
    takeImportedProfile(path, profile, values);
    showStimulusProtocol();
}

void takeImportedProfile(const std::string& path, int profile, const std::vector<float>& values) noexcept {
    float* row = fp_stim[profileIndex(profile)];
    // The whole profile is the file's: nothing of the protocol before it
    // stays behind its values.
    fillProfile(row, 0.0f);
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), MAXDATAPTS), row);
    fileProtocolTaken(path);
}

bool resumeFileProtocol() {
    if (STIMULUS_PROFILE_LOADED == 0) return false;
    leaveProtocol(STIM_MODE_FILE);
    STIMULUS_PRESENT = 1;
    showStimulusProtocol();
    return true;
}

void takeSavedStimulusFile(const std::string& path) noexcept {
    commitFileName(stimulusfilename, path);
    // In another mode than 4 the block is no protocol read from that name.
    if (STIM_MODE != STIM_MODE_FILE) STIMULUS_PROFILE_LOADED = 0;
}

void commitNoProtocol() {
    for (float* row : fp_stim) fillProfile(row, 0.0f);
    blockGrid = {adinterval, 0, {}};
    leaveProtocol(STIM_MODE_NONE);
    STIMULUS_PROFILE_LOADED = 0;
    showStimulusProtocol();
}

void keepProtocolAs(int mode) {
    if (mode != STIM_MODE_MANUAL && mode != STIM_MODE_EXPONENTIAL) return;
    leaveProtocol(mode);
    STIMULUS_PRESENT = 1;
    showStimulusProtocol();
}

void editStimulusProfile(int profile, const std::function<bool(float* samples, int n)>& edit) {
    const int p = profileIndex(profile);
    if (edit(fp_stim[p], recordLength())) blockEdited(p);
}

void eraseStimulusProfile(int profile) {
    const int p = profileIndex(profile);
    if (automaticStepRuns() && p <= 1) {
        std::erase_if(automaticFilters, [p](const PressedFilter& f) { return f.profile == p; });
        commitAutomaticProtocol();
        return;
    }
    if (!anySampleSet(fp_stim[p])) return;
    fillProfile(fp_stim[p], 0.0f);
    blockEdited(p);
}

void filterStimulusProfile(int profile, float cutoff) {
    const int p = profileIndex(profile);
    if (automaticStepRuns() && p <= 1) {
        // The step filtered as the next run will have it, and again
        // whenever it is built again.
        if (!blockOnCurrentGrid()) buildAutomaticStimulus();
        if (GaussianFilter(fp_stim[p], cutoff) != 0) {
            automaticFilters.push_back({p, cutoff});
            blockGrid.filteredLength = ul_length;
        }
        showStimulusProtocol();
        return;
    }
    editStimulusProfile(p, [cutoff](float* samples, int) { return GaussianFilter(samples, cutoff) != 0; });
}

void holdStimulusVoltage(int from, int to) {
    if (automaticStepRuns()) {
        commitAutomaticProtocol();
        return;
    }
    const float hold = f_voltage / 1000.0f;
    editStimulusProfile(0, [&](float* samples, int) {
        float* first = samples + std::clamp(from, 0, MAXDATAPTS);
        float* last = samples + std::clamp(to, 0, MAXDATAPTS);
        const bool changes = std::any_of(first, last, [hold](float v) { return v != hold; });
        std::fill(first, last, hold);
        return changes;
    });
}

paramfile::Value stimulusModeInParameterFile() { return paramfile::I(STIM_MODE); }

void forgetStimulusFilters() { automaticFilters.clear(); }
PARAMETER_FILE_STEP(forgetStimulusFilters);

paramfile::Value stimulusFilterCutoffInParameterFile() { return paramfile::F(LPFilterCutoff); }
paramfile::Value automaticFilterInParameterFile() { return paramfile::I(autofilter); }

void readStimulusFilterSettings() {
    ui::getCtrlVal(panelHandleStim, STIM_LPFC, LPFilterCutoff);
    ui::getCtrlVal(panelHandleStim, STIM_AUTOFILT, autofilter);
}

void showStimulusFilterSettings() {
    ui::setCtrlVal(panelHandleStim, STIM_LPFC, LPFilterCutoff);
    ui::setCtrlVal(panelHandleStim, STIM_AUTOFILT, autofilter);
}

void showStimulusProtocol() {
    // The mode ring shows the mode: the next reading of the panels keeps it.
    if (panelHandleStim > 0) ui::setCtrlVal(panelHandleStim, STIM_STIMMODE, STIM_MODE);
    if (STIM_MODE == STIM_MODE_FILE) {
        showStimulusFileName();
    } else {
        if (panelHandleStim > 0) ui::setCtrlVal(panelHandleStim, STIM_STIMFILE, "");
        if (panelHandle > 0) ui::setCtrlVal(panelHandle, MAIN_STIMFILE, "");
    }
    showProtocolOnStimulusPanel();
    showQPanelAgain();
}

}  // namespace ivale
