// Steps shared by the waveform-fit commands.
#include "wavefit/fit_command_steps.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>

#include "analysis/fit_doubts.h"
#include "analysis/simplex.h"
#include "core/q_panel.h"
#include "shared/held_trace.h"
#include "shared/interface_state.h"
#include "shared/main_graph.h"
#include "engine/ms_to_samples.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "shared/file_command.h"
#include "shared/parameter_commands.h"
#include "fileio/safe_write.h"
#include "fitlimits/wave_parameter_list.h"
#include "ratetable/rate_table.h"
#include "wavefit/fit_results_file.h"
#include "shared/io_error.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/fit_command.h"
#include "wavefit/fit_display.h"
#include "wavefit/rate_objective.h"
#include "wavefit/unpack_rates.h"
#include "wavefit/wave_simplex.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

WaveFittingScope::WaveFittingScope() { WAVEFORMFITTING = 1; }
WaveFittingScope::~WaveFittingScope() { WAVEFORMFITTING = 0; }

bool anySlotLoadedForFit() {
    bool any = false;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!FITDATATRACE[n]) continue;
        any = true;
        if (i_numcurves_to_fit[n] && FitStimLength[n] <= 0) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "Slot %d holds a recording but no stimulus: tick its stimulus box and choose the "
                          "stimulus file the recording was made with.",
                          n);
            ui::messagePopup("! Error", text);
            return false;
        }
    }
    return any;
}

void offerLargerIntegrationStep() {
    if (i_IntegrateMonteCarlo != 0 || !(0.5f * adinterval > f_integrationsteps)) return;
    if (ui::confirmPopup("! Integration step is small",
                         "The current setting will run slowly; do you want to increase the integration step size?") ==
        1) {
        f_integrationsteps = adinterval / 2.0f;
        ui::setCtrlVal(panelHandle, MAIN_INTSTEP, f_integrationsteps);
    }
}

void prepareWorkingStimulus() {
    i_numcurves = slotsInFit();
    // One slot's rows are copied whole; otherwise each trial puts its slot's in.
    if (i_numcurves == 1) {
        for (int n = 1; n <= NUM_SLOTS; ++n)
            if (i_numcurves_to_fit[n])
                for (int r = 0; r < NUM_STIM_PROFILES; ++r)
                    std::copy_n(fp_conc_fit[n][r], SLOT_SAMPLES, fp_fitstim[r]);
    } else {
        for (int r = 0; r < NUM_STIM_PROFILES; ++r) std::fill_n(fp_fitstim[r], SLOT_SAMPLES, 0.0f);
    }
}

void setFittedLength() {
    const long long length = static_cast<long long>(msToSamples(f_wavefitalignpos[1])) + i_wavefitnumfitpts[1];
    setRecordLength(static_cast<int>(std::clamp<long long>(length, 1, MAXDATAPTS)));
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, ul_length);
    ui::setCtrlVal(panelHandle, MAIN_METHOD, i_IntegrateMonteCarlo);
}

void askNormalisation() {
    if (WAVEFORM_NORMALIZED != 0) return;
    if (ui::confirmPopup("! Warning", "Waveforms are not normalized. Do you want to normalize now?") != 1) return;
    WAVEFORM_NORMALIZED = 1;
    ui::setCtrlVal(panelHandleFitData, FITDATA_NORMALIZE, 1);
    FitNormalize();
}

void askForLog() {
    ui::getCtrlVal(panelHandleFitData, FITDATA_LOG, PRINTLOG);
    if (PRINTLOG != 0) return;
    if (ui::confirmPopup("?", "Do you want to log results to text file?") != 1) return;
    PRINTLOG = 1;
    ui::setCtrlVal(panelHandleFitData, FITDATA_LOG, 1);
    std::string path;
    if (ui::fileSelectPopup("", "*.log", "*.log", "Write Fitting Log ASCII File", ui::FILE_APPEND, path) !=
        ui::FILE_CANCELLED) {
        if (!copyToBuffer(fitlogfilename, path))
            ui::messagePopup("! File error", "The path of the fitting log is too long (at most 259 characters).");
    }
    ui::setCtrlVal(panelHandleFitData, FITDATA_LOGNAME, fileNamePart(fitlogfilename));
}

namespace {
// The fitting log while a fit writes it: one block per fit, appended, and
// taken back whole when it could not be written whole.
std::unique_ptr<AppendingFile> fitLog;
}  // namespace

bool openFitLog() {
    if (!PRINTLOG) return true;
    // A pipe, a device or a read-only file is refused before it is opened.
    fitLog = std::make_unique<AppendingFile>(fitlogfilename);
    if (!fitLog->isOpen()) {
        reportOpenFailure(*fitLog);
        fitLog.reset();
        return false;
    }
    logdatafile = fitLog->fp();
    fitLog->printf("\nSTARTING NEW FIT using: %s\n", nameOrNone(cfgfilename).c_str());
    return true;
}

void dropFitLog() noexcept {
    logdatafile = nullptr;
    fitLog.reset();
}

void closeFitLog(int result) {
    if (!logdatafile || !fitLog) return;
    if (PRINTLOG) fitLog->printf("Result Code = %d\n", result);
    logdatafile = nullptr;
    if (!fitLog->commit()) reportWriteFailure(*fitLog);
    fitLog.reset();
}

void whitenFitCursors() {
    for (int c = 1; c <= 6; ++c)
        ui::setCursorAttribute(panelHandleFitData, FITDATA_FITGRAPH, c, ui::ATTR_CURSOR_COLOR, ui::COLOR_WHITE);
}

void markIndicators(bool running) {
    const int colour = running ? ui::COLOR_RED : ui::COLOR_BLACK;
    for (int c : {FITDATA_EVALUATIONS, FITDATA_STATUS, FITDATA_SSQ})
        ui::setCtrlAttribute(panelHandleFitData, c, ui::ATTR_TEXT_COLOR, colour);
}

void offerSaveParameters() {
    if (ui::confirmPopup("Concluded Waveform Fitting", "Save parameter file?") != 1) return;
    std::string path;
    if (ui::fileSelectPopup("", "*.mod", "*.mod", "Save Parameters", ui::FILE_SAVE, path) == ui::FILE_CANCELLED)
        return;
    // The line says so only once the file is saved; a failed save keeps the
    // file name the parameters came from.
    if (!saveParameterFileAs(path)) return;
    char line[80];
    std::snprintf(line, sizeof line, "Bestvertex=%d inserted and saved", bestvertex);
    waveTextTop(line);
}

void offerExportCurves() {
    if (ui::confirmPopup("?", "Do you want to export fitted curves to ascii file?") != 1) return;
    // As many rows as the slots in the fit compared points: rows past them
    // would hold what earlier fits left.
    int rows = 0;
    for (int n = 1; n <= NUM_SLOTS; ++n)
        if (i_numcurves_to_fit[n]) rows = std::max(rows, i_wavefitnumplotpts[n]);
    exportwavefit(rows);
}

void runOneEvaluation(WaveFit& fit, void (*firstVertex)(WaveFit&, int), int keptLength) {
    ui::deleteGraphPlot(panelHandleFitData, FITDATA_FITGRAPH, -1);
    whitenFitCursors();
    const int keptDisplay = i_fitwavedisplaylength;
    resetTrialNotice();
    // One evaluation, no search: the count the panels show starts again.
    numeval = 0;
    ui::displayPanel(panelHandleMessage);
    firstVertex(fit, -1);
    ui::hidePanel(panelHandleMessage);
    ShowCurrentFittedTrace();
    ui::setCtrlVal(panelHandleFitData, FITDATA_STATUS, -1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, 1);
    i_fitwavedisplaylength = keptDisplay;
    // shown again, so that the next read of the main panel keeps it
    setRecordLength(keptLength);
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, ul_length);
}

namespace {

// A stopped fit keeps nothing it found: the SS/pt box shows the score of
// the point the fit started from, which the model (or the profile) keeps,
// and the text box says so beside the best point found.
void showStopped(const FitEnd& o, bool profile) {
    const long long points = pointsInFit();
    const double T = points > 0 ? static_cast<double>(points) : 1.0;
    ui::setCtrlVal(panelHandleFitData, FITDATA_SSQ, o.startSquares / T);
    char line[400];
    std::snprintf(line, sizeof line,
                  "Stopped: %s (SS/pt %.3e, shown); the best point found, SS/pt %.3e after %d evaluations, was "
                  "not kept.",
                  profile ? "the stimulus profile keeps its values from before the fit"
                          : "the model keeps its rates from before the fit",
                  o.startSquares / T, o.bestSquares / T, o.evaluations);
    waveTextTop(line);
}

}  // namespace

FitEnd runFitRestarts(WaveFit& fit, void (*firstVertex)(WaveFit&, int), void (*extract)(WaveFit&, int), int keptLength) {
    whitenFitCursors();
    markIndicators(true);
    ui::setCtrlVal(panelHandleFitData, FITDATA_SSQ, 0.0);
    ui::setCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, 0);
    ui::setCtrlVal(panelHandleFitData, FITDATA_STATUS, 5);

    FitEnd o;
    {
        WaveFittingScope fitting;
        // A fault met at every trial is told once in the fit.
        ui::MessagesOnce once;
        STOPRUN = 0;
        resetTrialNotice();
        inumrestart = 2;
        numeval = 0;
        startWaveFitEvaluations();
        const int keptDisplay = i_fitwavedisplaylength;
        ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, "");
        bool nothingFree = false;
        for (bool last = false; !last;) {
            const int R = inumrestart++;
            firstVertex(fit, R);
            if (R == 2 && !fit.start.objectives.empty()) o.startSquares = fit.start.objectives[0];
            if (fit.nvar() < 1) {
                ui::messagePopup("! Error", "Every rate of the model is held fixed: there is nothing to fit.");
                nothingFree = true;
                break;
            }
            o.result = wave_simplex(fit);
            if (o.result == 3) last = true;
            extract(fit, 1);
            clearMainGraph();
            if (inumrestart >= wave_numrestarts + 2) last = true;
        }
        // Every trial failed when even the best point scores as a failure.
        const bool anyScored = !nothingFree && fit.result.objectives[fit.result.best] < WAVE_TRIAL_PENALTY;
        if (!nothingFree) o.bestSquares = fit.result.objectives[fit.result.best];
        o.fitted = o.result != 3 && anyScored;
        if (!nothingFree && !anyScored)
            ui::messagePopup("! Error",
                             "Nothing was fitted: no trial of the fit could be simulated and scored. The model and "
                             "its settings are as they were.");
        // The verdict (its probes of the limits run before the stop toggle
        // is set at the end of the fit): for a fit that ended without a
        // confirmed minimum, held by a limit or by the edge of an alignment
        // search, or at a minimum where the waveforms leave parameters
        // undetermined, what the status and the text box say of it.
        o.doubts = waveFitVerdict(fit, o.fitted ? o.result : 3);
        o.evaluations = waveFitEvaluations();
        i_fitwavedisplaylength = keptDisplay;
    }
    // The parameter file a fit offers to save holds the user's record
    // length, not the fitted window's: read again, it runs as the model did.
    setRecordLength(keptLength);
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, ul_length);
    if (!o.fitted) {
        // A stopped fit, or one that fitted nothing, changes nothing.
        showFitVerdict(o);
        if (o.result == 3) showStopped(o, fit.profile);
        closeFitLog(o.result);
    }
    return o;
}

void showFitVerdict(const FitEnd& o) {
    ui::setCtrlVal(panelHandleFitData, FITDATA_STATUS, o.result);
    ui::setCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, o.evaluations);
    ui::setCtrlVal(panelHandleFitData, FITDATA_STOP, 1);
    markIndicators(false);
    markFitResult(panelHandleFitData, FITDATA_STATUS, o.doubts);
    if (o.doubts.any()) waveTextTop(fitDoubtText(o.doubts, expmodel));
    ui::processDrawEvents();
}

void runWaveFit(const char* object, bool (*fit)(FitKept& kept, FitEnd& outcome)) {
    FitEnd outcome;
    runFitCommand(
        "fit", "fitted", object, [&outcome, fit](FitKept& kept) { return fit(kept, outcome); },
        [&outcome] { showFitted(outcome); });
    closeFitLog(outcome.result);   // when memory kept the fitted model from being shown whole
}

void showFitted(FitEnd& o) {
    // The verdict first: the fitted traces, the status, the evaluations
    // and why the fit is in doubt; only then the offers to save and export
    // what the user has seen. Shown again where memory ran short, the
    // result is not offered again.
    ShowCurrentFittedTrace();
    showFitVerdict(o);
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, ul_length);
    if (!o.offered) {
        o.offered = true;
        offerSaveParameters();
        offerExportCurves();
    }
    closeFitLog(o.result);
    // An open Q panel lists the fitted model.
    showQPanelAgain();
}

}  // namespace ivale
