// A waveform-fit command, committed whole. See fit_command.h.
#include "wavefit/fit_command.h"

#include <algorithm>
#include <optional>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "core/output_trace.h"
#include "core/simulation_run.h"
#include "core/settings_panels.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/data_file.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/interface_state.h"
#include "shared/model_image.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/wavefit_state.h"
#include "shared/whole_command.h"
#include "wavefit/fit_command_steps.h"
#include "wavefit/fit_display.h"
#include "wavefit/wavefit_settings.h"

namespace ivale {

namespace {

static_assert(NUM_SLOTS < 16);

// The lines of the fitting panel's text box, and the box showing them.
std::vector<std::string> textBoxLines() {
    std::vector<std::string> lines(std::size_t(std::max(waveTextLines(), 0)));
    for (std::size_t q = 0; q < lines.size(); ++q) ui::getTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, int(q), lines[q]);
    return lines;
}
void showTextBox(const std::vector<std::string>& lines) {
    ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, "");
    for (const std::string& line : lines) waveTextAppend(line);
}

// What the fit-limits panel showed when the fit command started.
FitLimitPanelView& fitLimitsShown() {
    static FitLimitPanelView view;
    return view;
}

// The trials drew on the main graph: it shows the trace held again, as what
// it is (a recording stays a recording, a run is drawn in the colour of its
// method), or nothing when none is held.
void drawTraceHeld() {
    if (panelHandle <= 0) return;
    if (DATAPRESENT)
        drawMainGraphTrace(fp_output, traceLength(), SIMULATED ? lastRunColour() : ui::COLOR_BLACK, false);
    else
        clearMainGraph();
}

// The main window as the command leaves the model and the trace: the rates
// with every label that follows them, the trace held drawn, the data file
// it names.
void showModelResult() {
    showKdLabels();
    showDataFile();
    showHeldTrace();
    drawTraceHeld();
}

}  // namespace

FitKept::FitKept() : image_(modelImage()) {
    StateImage& im = image_;
    // Everything a parameter file holds is the model image's: the model,
    // its constraints, the simulation, stimulus and fit settings, the
    // fit-limit tables. Further stores a fit command changes:
    im.add(wave_hiloparameter);
    im.add(wave_fixedvar);
    im.add(wave_fvparameters);
    im.add(wave_limitcodes);
    im.add(wave_fixedbyconstraint);
    im.add(stim_hiloparameter);
    im.add(WAVE_FITLIMITS);
    im.add(WAVE_FIXED);
    im.add(WAVE_AUTOFITPARMS);
    im.add(expmodel);
    im.add(f_integrationsteps);
    im.add(i_alignrange);
    im.add(i_numcurves);
    im.add(i_numcurves_to_fit);
    im.add(i_fitwavedisplaylength);
    im.add(i_wavefitnumplotpts);
    im.add(i_wavefitalignarray);
    im.add(f_wavefitstartpos);
    im.add(WAVEFORM_NORMALIZED);
    im.add(f_wavenormscale);
    im.add(fpeak);
    im.add(PRINTLOG);
    im.add(fitlogfilename);
    im.add(slotStimWritten);
    // What the trials' equilibrium starts solve: the states taking part and
    // the equilibrium the Q panel offers.
    im.add(q_probabilities);
    im.add(TkiSonoff);
    // The working rate matrix.
    for (int i = 1; i <= NUM_STATES; ++i) im.add(k[i] + 1, sizeof(float) * NUM_STATES);
    // The trace held, the occupancies of the states switched on and what
    // the trace is.
    addHeldTraceTo(trace_);
    if (y) {
        const std::size_t samples = std::size_t(std::clamp(ul_length, 0, MAXDATAPTS)) + 1;
        for (int s = 1; s <= NUM_STATES; ++s)
            if (*stateSwitch[s] || TkiSonoff[s]) trace_.add(y[s] + 1, sizeof(float) * samples);
    }
    // What a run of the fitted model changes besides: the data file it
    // names and the equilibrium it may start from.
    addDataFileTo(trace_);
    trace_.add(q_probabilities);
    trace_.add(SIMULATED);
    trace_.add(PARSE);
    trace_.add(RC_CORRECTED);
    trace_.add(RC_FILTERED);
    im.addStoresOf(trace_);
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        ui::getCtrlVal(panelHandleFitData, FITDATA_DATA1 + n - 1, toggles_[n][0]);
        ui::getCtrlVal(panelHandleFitData, FITDATA_STIM1 + n - 1, toggles_[n][1]);
    }
    ui::getCtrlAttribute(panelHandleFitData, FITDATA_NORMALIZE, ui::ATTR_DIMMED, normaliseDimmed_);
    for (int control : {FITDATA_STATUS, FITDATA_EVALUATIONS, FITDATA_SSQ}) {
        Indicator i{control, 0.0, 0};
        ui::getCtrlVal(panelHandleFitData, control, i.value);
        ui::getCtrlAttribute(panelHandleFitData, control, ui::ATTR_TEXT_COLOR, i.colour);
        indicators_.push_back(i);
    }
    ui::getCtrlVal(panelHandleFitData, FITDATA_STOP, stop_);
    text_ = textBoxLines();
    fitLimitsShown() = takeFitLimitPanelView();
}

void FitKept::keepRecordings() {
    if (recordingsKept_) return;
    recordingsKept_ = true;
    for (int n = 1; n <= NUM_SLOTS; ++n)
        if (slotDataWritten[n]) image_.addSamples(fp_output_fit[n], SLOT_SAMPLES);
}

void FitKept::keepFitArrays() {
    if (fitArraysKept_) return;
    fitArraysKept_ = true;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!i_numcurves_to_fit[n]) continue;
        // Rows 0 and 1 hold at most the fitted window, row 2 the window and
        // half the alignment window beside it, row 3 what rows 1 and 2 share.
        const long long reach = std::max<long long>(i_wavefitnumplotpts[n], 0) +
                                std::max(i_wavefitnumfitpts[n], 0) + std::max(i_wavefitnumalignpts[n], 0) + 1;
        const std::size_t extent = std::size_t(std::min<long long>(reach, SLOT_SAMPLES));
        for (int r = 0; r < 4; ++r) image_.add(fp_fitarray[n][r], sizeof(float) * extent);
    }
}

void FitKept::keepSlotStimulusRow(int n, int row) { image_.addSamples(fp_conc_fit[n][row], SLOT_SAMPLES); }

void FitKept::showAsItWas(bool indicatorsToo) const {
    // The panels show it all again; what their readers take back from them
    // is then put back once more.
    SetKValues();
    SetTableKValues();
    SetModValues();
    SetWaveFitValues();
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1 + n - 1, toggles_[n][0]);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1 + n - 1, toggles_[n][1]);
    }
    ui::setCtrlAttribute(panelHandleFitData, FITDATA_NORMALIZE, ui::ATTR_DIMMED, normaliseDimmed_);
    if (indicatorsToo) {
        for (const Indicator& i : indicators_) {
            ui::setCtrlVal(panelHandleFitData, i.control, i.value);
            ui::setCtrlAttribute(panelHandleFitData, i.control, ui::ATTR_TEXT_COLOR, i.colour);
        }
        ui::setCtrlVal(panelHandleFitData, FITDATA_STOP, stop_);
        showTextBox(text_);
    }
    showFitLimitPanelView(fitLimitsShown());
    UpdateWaveFittingPanel();
    image_.put();
    showModelResult();
}

bool runFitCommand(const char* verb, const char* done, const char* object,
                   const std::function<bool(FitKept& kept)>& fit, const std::function<void()>& showFitted) {
    std::optional<FitKept> kept;
    std::optional<std::vector<std::string>> textBeforeShow;
    return runCommand(
        [&]() -> std::optional<StateImage> {
            kept.emplace();
            MadeRunKept run;
            std::optional<StateImage> fitted = computedAside(kept->image(), [&] {
                if (!fit(*kept)) return false;
                kept->putTraceBack();
                // The trials' runs were the fit's own; the main window
                // holds the run of the model the fit leaves in force.
                if (kept->runsModel()) runForCommandResult();
                return true;
            });
            if (fitted && kept->runsModel()) run.takeNewRun();
            if (!fitted) {
                dropFitLog();
                kept->showAsItWas(false);   // with the verdict of a fit that fitted nothing
            }
            return fitted;
        },
        [](const StateImage& fitted) noexcept { fitted.put(); },
        [&](const StateImage& fitted) {
            // The text box as the fit left it, however often this is shown.
            if (!textBeforeShow)
                textBeforeShow = textBoxLines();
            else
                showTextBox(*textBeforeShow);
            showModelResult();
            showFitted();
            // What the panels' readers took back from them while the result
            // was shown is the result again.
            fitted.put();
        },
        [&](MemoryEnd end) {
            return wholeCommandWords(end, verb, done, object,
                                     "the model, the settings, the trace and the slots are as they were");
        },
        [&] {
            dropFitLog();
            if (kept) kept->showAsItWas(true);
        });
}

}  // namespace ivale
