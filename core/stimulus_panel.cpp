// The stimulus panel: modes and their dimming, the stimulus graph, and the
// panel's commands (mode ring, filter, erase, load, import, save, export,
// close) with the callbacks that only repeat the set-up. What they change of
// the protocol goes through its owner (stimulus_protocol.h).
#include "core/stimulus_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/ui/help_callbacks.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/stimulus_file_commands.h"
#include "shared/choose_file.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {
namespace {

int help(const char* text) { return helpPopup(text); }

// ---- dimming by mode
enum Dim : char { ON, DIM, KEPT, RISE, TWO };   // RISE/TWO: on only with the rise / two components

struct DimRow {
    int control;
    Dim mode[4];   // modes 1 to 4
};

const DimRow kDimming[] = {
    {STIM_AUTOAMP, {ON, DIM, DIM, DIM}},
    {STIM_AUTOSTART, {ON, DIM, DIM, DIM}},
    {STIM_AUTOSTOP, {ON, DIM, DIM, DIM}},
    {STIM_AUTODRUGVOLT, {ON, DIM, DIM, DIM}},
    {STIM_AUTOFILT, {ON, DIM, DIM, DIM}},
    {STIM_MANAMP, {DIM, ON, DIM, DIM}},
    {STIM_MANSTART, {DIM, ON, DIM, DIM}},
    {STIM_MANSTOP, {DIM, ON, DIM, DIM}},
    {STIM_STEPRAMP, {DIM, ON, DIM, KEPT}},
    {STIM_DURATION, {DIM, ON, KEPT, DIM}},
    {STIM_STEPTAURISE, {DIM, ON, DIM, KEPT}},
    {STIM_STEPTAUDECAY, {DIM, ON, DIM, KEPT}},
    {STIM_TRAINSTEPS, {DIM, ON, KEPT, DIM}},
    {STIM_TRAINSTART, {DIM, ON, KEPT, DIM}},
    {STIM_TRAININTERVAL, {DIM, ON, KEPT, DIM}},
    {STIM_TRAINSTEPEXP, {DIM, ON, KEPT, DIM}},
    {STIM_TRAINRISE, {DIM, ON, KEPT, DIM}},
    {STIM_TRAINLENGTH, {DIM, ON, KEPT, DIM}},
    {STIM_TRAINFREQ, {DIM, ON, KEPT, DIM}},
    {STIM_EXPSTART, {DIM, ON, ON, DIM}},
    {STIM_EXPAMP1, {DIM, ON, ON, DIM}},
    {STIM_EXPTAU1, {DIM, ON, ON, DIM}},
    {STIM_EXPOFFSET, {DIM, ON, ON, DIM}},
    {STIM_NUMEXP, {DIM, ON, ON, DIM}},
    {STIM_EXPRISE, {DIM, ON, ON, DIM}},
    {STIM_EXPTAURISE, {DIM, ON, RISE, DIM}},
    {STIM_EXPAMP2, {DIM, ON, TWO, DIM}},
    {STIM_EXPTAU2, {DIM, ON, TWO, DIM}},
    // Commands: the builders follow the settings they use; the file, erase
    // and filter commands stay enabled in every mode.
    {STIM_CREATESTIM, {DIM, ON, DIM, DIM}},
    {STIM_CREATEEXPSTIM, {DIM, ON, DIM, DIM}},
    {STIM_CREATEEXP, {DIM, ON, ON, DIM}},
    {STIM_CREATETRAIN, {DIM, ON, ON, DIM}},
};

void dimForMode(int mode) {
    for (const DimRow& row : kDimming) {
        const Dim d = row.mode[mode - 1];
        if (d == KEPT) continue;
        bool on = d == ON;
        if (d == RISE) on = exponential_rise != 0;
        if (d == TWO) on = num_exponentials == 2;
        ui::setCtrlAttribute(panelHandleStim, row.control, ui::ATTR_DIMMED, on ? 0 : 1);
    }
    // The multi-sweep table takes no part in modes 1 to 4.
    ui::setCtrlAttribute(panelHandleStim, STIM_SWEEPTABLE, ui::ATTR_VISIBLE, 0);
}

// Mode 4 without a file's protocol in the block: asks for one; false on a
// cancel or a failed read (nothing changed). The file read is committed as
// the protocol (binarystimread).
bool askForStimulusFile() {
    std::string path;
    return chooseFile(nullptr, "*.stm", "*.stm", "Read Stimulus Profile", ui::FILE_OPEN, path) &&
           binarystimread(path);
}

void showStimulusPanelDisplays() {
    char text[64];
    std::snprintf(text, sizeof text, "%.3ems", static_cast<double>(adinterval) * ul_length);
    ui::setCtrlVal(panelHandleStim, STIM_RECORDTIME, text);
    ui::setCtrlVal(panelHandleStim, STIM_PROFILE, current_stim);
    ui::setCtrlVal(panelHandleStim, STIM_CFGFILE, cfgfilename);
    ui::setCtrlAttribute(panelHandleStim, STIM_GRAPH, ui::ATTR_YAXIS_LOG, LOGLIN == 1 ? 1 : 0);
}

// Reads a control into an int setting and redoes the set-up and the plot.
void refreshStimulus() {
    SetupStimulusModel();
    PlotStimulus();
}

void sayModeUnavailable() {
    ui::messagePopup("!", "This option will be available soon/it is undergoing development and testing.");
}

bool stimulusPanelShown() {
    int visible = 0;
    return panelHandleStim > 0 && ui::getPanelAttribute(panelHandleStim, ui::ATTR_VISIBLE, visible) == ui::UI_OK &&
           visible != 0;
}

// The grid the stimulus graph was last drawn at: a graph drawn at another
// one shows the samples at other times than a run uses them.
struct PanelGrid {
    float interval = 0.0f;
    int length = 0;
};
PanelGrid panelGrid;

bool panelOnCurrentGrid() { return panelGrid.interval == adinterval && panelGrid.length == ul_length; }

void plotStimulusBlock() {
    ui::deleteGraphPlot(panelHandleStim, STIM_GRAPH, -1);
    // Samples are plotted by index; the axis shows them in ms.
    ui::setCtrlAttribute(panelHandleStim, STIM_GRAPH, ui::ATTR_XAXIS_GAIN,
                         static_cast<double>(adinterval));
    const int profile = std::clamp(current_stim, 0, NUM_STIM_PROFILES - 1);
    const int n = std::clamp(ul_length, 0, MAXDATAPTS);
    ui::plotY(panelHandleStim, STIM_GRAPH, fp_stim[profile], n, ui::PLOT_THIN_LINE,
              ui::makeColor(0, 0, 0));
    panelGrid = {adinterval, ul_length};
}

}  // namespace

void showProtocolOnStimulusPanel() {
    if (!stimulusPanelShown() || WAVEFORMFITTING != 0) return;
    if (STIM_MODE >= STIM_MODE_AUTOMATIC && STIM_MODE <= STIM_MODE_FILE) dimForMode(STIM_MODE);
    showStimulusPanelDisplays();
    plotStimulusBlock();
}

void showStimulusPanelAtCurrentGrid() {
    if (!panelOnCurrentGrid()) showProtocolOnStimulusPanel();
}

namespace {

// Puts the protocol of `mode` in place: no stimulus, the automatic step (not
// while a waveform fit runs), the block as it stands for the builders, or a
// file's protocol (the one the block still holds, else one asked for; mode
// 5 after its message). Without a file the protocol stays as it was, or,
// `orAutomatic`, the automatic one is built.
void putProtocolOfMode(int mode, bool orAutomatic) {
    switch (mode) {
    case STIM_MODE_NONE:
        commitNoProtocol();
        break;
    case STIM_MODE_AUTOMATIC:
        if (WAVEFORMFITTING == 0) commitAutomaticProtocol();
        break;
    case STIM_MODE_MANUAL:
    case STIM_MODE_EXPONENTIAL:
        keepProtocolAs(mode);
        break;
    case STIM_MODE_UNAVAILABLE:
        sayModeUnavailable();
        [[fallthrough]];
    case STIM_MODE_FILE:
        if (!resumeFileProtocol() && !askForStimulusFile() && orAutomatic) commitAutomaticProtocol();
        break;
    default:
        break;
    }
}

}  // namespace

void chooseStimulusMode(int mode) {
    GetModValues();
    putProtocolOfMode(mode, false);
    // After a cancel the ring shows the mode in place again.
    showStimulusProtocol();
}

void SetupStimulusModel() {
    GetModValues();
    putProtocolOfMode(STIM_MODE, true);
    if (STIM_MODE >= STIM_MODE_AUTOMATIC && STIM_MODE <= STIM_MODE_FILE) dimForMode(STIM_MODE);
    showStimulusPanelDisplays();
    // An open panel shows the protocol just set up (a parameter file read).
    showStimulusProtocol();
}

void SetupStimulusPanel() {
    copyToBuffer(currentpanel, "ST");
    GetModValues();
    if (STIM_MODE == STIM_MODE_AUTOMATIC && WAVEFORMFITTING == 0) {
        current_stim = autodrugvolt == 1 ? 0 : 1;
        ui::setCtrlVal(panelHandleStim, STIM_PROFILE, current_stim);
    }
    SetModValues();
    ui::displayPanel(panelHandleStim);
    SetupStimulusModel();
    PlotStimulus();
}

void PlotStimulus() {
    // The graph shows the protocol a run would use now.
    prepareRunStimulus();
    plotStimulusBlock();
}

// ---- opening and closing the panel

void FxnStimulus(int, int, void*, int) {
    copyToBuffer(lastpanel, currentpanel);
    copyToBuffer(currentpanel, "ST");
    SetupStimulusPanel();
}
UI_MENU_CALLBACK(FxnStimulus);

int FxnStimulusButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Go to Stimulus Panel in order to create custom stimulus protocol (mV or mM) "
                    "with which to drive model");
    if (event == ui::EVENT_COMMIT) SetupStimulusPanel();
    return 0;
}
UI_CALLBACK(FxnStimulusButton);

int FxnCloseStim(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    GetModValues();
    ui::hidePanel(panelHandleStim);
    copyToBuffer(currentpanel, lastpanel);
    return 0;
}
UI_CALLBACK(FxnCloseStim);

// ---- mode, profile and automatic step

int ChangeStimMode(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("AUTOMATIC creates new step stimulus for each simulation.\n"
                    "MANUAL adds step to existing protocol.\n"
                    "EXPONENTIAL adds exponentially rising/decaying waveform to existing "
                    "protocol.\nUSER Waveform is a protocol from an ASCII file");
    if (event != ui::EVENT_COMMIT) return 0;
    int mode = STIM_MODE;
    ui::getCtrlVal(panelHandleStim, STIM_STIMMODE, mode);
    chooseStimulusMode(mode);
    refreshStimulus();
    return 0;
}
UI_CALLBACK(ChangeStimMode);

int FxnCurrentStim(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Select current stimulus to modify and display (drug1-6 or voltage)");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panel, control, current_stim);
    refreshStimulus();
    return 0;
}
UI_CALLBACK(FxnCurrentStim);

// Settings whose commit only redoes the set-up and the plot, with their help.
template <const char* Help>
int refreshOnCommit(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return help(Help);
    if (event == ui::EVENT_COMMIT) refreshStimulus();
    return 0;
}

constexpr char kAutoAmpHelp[] =
    "Square step stimulus amplitude in V or M (depending on concentration- or "
    "voltage-dependence)";
constexpr char kAutoStartHelp[] = "Time for stimulus step concentration or voltage to start (ms)";
constexpr char kAutoStopHelp[] = "Time for stimulus step concentration or voltage to stop (ms)";
constexpr char kAutoFilterHelp[] =
    "Automatically apply Butterworth Filter (setting shown upper right) to stimulus waveform.";

int FxnAutoStepAmp(int p, int c, int e, void* d, int a, int b) {
    return refreshOnCommit<kAutoAmpHelp>(p, c, e, d, a, b);
}
UI_CALLBACK(FxnAutoStepAmp);
int FxnAutoStepStart(int p, int c, int e, void* d, int a, int b) {
    return refreshOnCommit<kAutoStartHelp>(p, c, e, d, a, b);
}
UI_CALLBACK(FxnAutoStepStart);
int FxnAutoStepStop(int p, int c, int e, void* d, int a, int b) {
    return refreshOnCommit<kAutoStopHelp>(p, c, e, d, a, b);
}
UI_CALLBACK(FxnAutoStepStop);
int AutoFilter(int p, int c, int e, void* d, int a, int b) {
    return refreshOnCommit<kAutoFilterHelp>(p, c, e, d, a, b);
}
UI_CALLBACK(AutoFilter);

int AutoDrugVoltage(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Automatically generate step function for Drug1 or voltage.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panel, control, autodrugvolt);
    if (STIM_MODE == STIM_MODE_AUTOMATIC && WAVEFORMFITTING == 0 &&
        (autodrugvolt == 0 || autodrugvolt == 1)) {
        current_stim = autodrugvolt == 1 ? 0 : 1;
        ui::setCtrlVal(panelHandleStim, STIM_PROFILE, current_stim);
    }
    refreshStimulus();
    return 0;
}
UI_CALLBACK(AutoDrugVoltage);

// ---- filter, log axis, erase

int FilterStim(int, int, int event, void*, int, int) {
    GetModValues();
    if (event == ui::EVENT_RIGHT_CLICK) return help("Apply filter to stimulus waveform");
    if (event != ui::EVENT_COMMIT) return 0;
    filterStimulusProfile(current_stim, LPFilterCutoff);
    PlotStimulus();
    return 0;
}
UI_CALLBACK(FilterStim);

int FxnLogLin(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Switch Y axis between log and linear scale.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panel, control, LOGLIN);
    ui::setCtrlAttribute(panelHandleStim, STIM_GRAPH, ui::ATTR_YAXIS_LOG, LOGLIN == 1 ? 1 : 0);
    PlotStimulus();
    return 0;
}
UI_CALLBACK(FxnLogLin);

int EraseStim(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) help("Erase current stimulus concentration or voltage protocol.");
    if (event == ui::EVENT_COMMIT) eraseStimulusProfile(current_stim);
    refreshStimulus();
    return 0;
}
UI_CALLBACK(EraseStim);

// ---- stimulus files

int LoadStim(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return help("Load binary stimulus protocol.");
    if (event != ui::EVENT_COMMIT) return 0;
    if (loadstimulusfile()) refreshStimulus();
    return 0;
}
UI_CALLBACK(LoadStim);

int ImportStim(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Import individual stimulus protocol into current stimulus from a single column "
                    "ASCII file with first value the time interval.");
    if (event != ui::EVENT_COMMIT) return 0;
    // Only an imported profile makes the protocol a file protocol (the
    // import commits it); a cancel or a failed read changes neither the mode
    // nor the flags.
    if (!importstimulusfile()) return 0;
    refreshStimulus();
    return 0;
}
UI_CALLBACK(ImportStim);

int ButtonSaveStim(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return help("Save current stimulus protocol to binary file.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panelHandleStim, STIM_NUMWRITEPTS, i_numstimuluswritepts);
    saveStimulusFile("Save Full Stimulus Profile to Binary File", i_numstimuluswritepts);
    return 0;
}
UI_CALLBACK(ButtonSaveStim);

int ExportStim(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Save current stimulus protocol shown in window to single column ASCII file with "
                    "the first value the time interval");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panelHandleStim, STIM_NUMWRITEPTS, i_numstimuluswritepts);
    exportStimulusProfile(i_numstimuluswritepts);
    return 0;
}
UI_CALLBACK(ExportStim);

// ---- exponential, manual-step and train settings

int ExpComponents(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        help("Turn on Exponential Fitting for analysis of simulated waveforms");
    SetupStimulusModel();
    return 0;
}
UI_CALLBACK(ExpComponents);

int FxnExpComponents(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Single or double exponential component decay of stimulus waveform.");
    if (event == ui::EVENT_COMMIT) SetupStimulusModel();
    return 0;
}
UI_CALLBACK(FxnExpComponents);

int ExpRise(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        help("Use exponential or instantaneous risetime for new stimulus protocol.");
    SetupStimulusModel();
    if (event == ui::EVENT_COMMIT) SetupStimulusModel();
    return 0;
}
UI_CALLBACK(ExpRise);

namespace {
void showManualDuration() {
    ui::setCtrlVal(panelHandleStim, STIM_DURATION, ManualStepStop - ManualStepStart);
}
int manualWindow(int event, const char* helpText) {
    if (event == ui::EVENT_RIGHT_CLICK) return help(helpText);
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panelHandleStim, STIM_MANSTART, ManualStepStart);
    ui::getCtrlVal(panelHandleStim, STIM_MANSTOP, ManualStepStop);
    showManualDuration();
    return 0;
}
}  // namespace

int FxnManualStepStart(int, int, int event, void*, int, int) {
    return manualWindow(event, "Time for voltage or concentration step to start (ms).");
}
UI_CALLBACK(FxnManualStepStart);

int FxnManualStepStop(int, int, int event, void*, int, int) {
    return manualWindow(event, "Time for voltage or concentration step to stop (ms).");
}
UI_CALLBACK(FxnManualStepStop);

int FxnManualDuration(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    float duration = 0.0f;
    ui::getCtrlVal(panel, control, duration);
    ManualStepStop = ManualStepStart + duration;
    ui::setCtrlVal(panelHandleStim, STIM_MANSTOP, ManualStepStop);
    return 0;
}
UI_CALLBACK(FxnManualDuration);

int FxnTrainUpdate(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Creates train of step or exponential stimuli. Specify number, start, and "
                    "interval. Press Train button to create.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panelHandleStim, STIM_TRAINSTEPS, train_steps);
    ui::getCtrlVal(panelHandleStim, STIM_TRAINSTART, train_start);
    ui::getCtrlVal(panelHandleStim, STIM_TRAININTERVAL, train_interval);
    ui::getCtrlVal(panelHandleStim, STIM_TRAINSTEPEXP, train_step_exp);
    ui::getCtrlVal(panelHandleStim, STIM_TRAINRISE, train_rise);
    ui::setCtrlVal(panelHandleStim, STIM_TRAINLENGTH, train_steps * train_interval);
    if (train_interval > 0.0f)
        ui::setCtrlVal(panelHandleStim, STIM_TRAINFREQ, 1000.0f / train_interval);
    return 0;
}
UI_CALLBACK(FxnTrainUpdate);

// ---- controls that only show their help

IVALE_HELP_ONLY_CALLBACK(FxnManualAmp, "Amplitude (V or M) of manually added voltage step.");
IVALE_HELP_ONLY_CALLBACK(FxnExpStartTime, "Time for Exponential function to start (ms).");
IVALE_HELP_ONLY_CALLBACK(FxnExpTauRiseTime, "Tau for rising phase of exponential function.");
IVALE_HELP_ONLY_CALLBACK(FxnExpAmp1, "Amplitude (V or M) of exponentially decaying function.");
IVALE_HELP_ONLY_CALLBACK(FxnExpAmp2, "Amplitude (V or M) of exponentially decaying function.");
IVALE_HELP_ONLY_CALLBACK(FxnExpTauDecay1,
                "Time constant (ms) of decay for exponentially decaying stimulus function.");
IVALE_HELP_ONLY_CALLBACK(FxnExpTauDecay2,
                "Time constant (ms) of decay for exponentially decaying stimulus function.");
IVALE_HELP_ONLY_CALLBACK(FxnExpOffsetAmp,
                "Offset or steady-state value for exponentially decaying function (V or M).");
// The automatic step filtered by the automatic filter follows its cut-off.
int FxnLowPassFilterCuttoff(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return help("Cutoff Frequency (-3dB) in kHz for Gaussian low pass filter.");
    if (event == ui::EVENT_COMMIT) refreshStimulus();
    return 0;
}
UI_CALLBACK(FxnLowPassFilterCuttoff);
IVALE_HELP_ONLY_CALLBACK(FxnLowPassFilterPoles, "Number of poles for Butterworth filter.");
IVALE_HELP_ONLY_CALLBACK(FxnStimFilename, "Name of stimulus file currently loaded (blank if none loaded).");

}  // namespace ivale
