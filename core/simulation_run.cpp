#include "core/simulation_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "core/engine_panel.h"
#include "core/engine_warnings.h"
#include "engine/allocators.h"
#include "engine/channel_run.h"
#include "engine/montecarlo.h"
#include "shared/data_file.h"
#include "shared/dwell_list.h"
#include "engine/occupancy_rows.h"
#include "engine/ms_to_samples.h"
#include "core/q_panel.h"
#include "model/working_rates.h"
#include "engine/run_progress.h"
#include "core/integration_run.h"
#include "shared/shared_state.h"
#include "core/output_trace.h"
#include "core/settings_panels.h"
#include "core/stimulus_panel.h"
#include "fileio/regular_file.h"
#include "analysis/results_file.h"
#include "model/conductances.h"
#include "files/abf_write.h"
#include "core/trace_writes.h"
#include "analysis/analysis_exports.h"
#include "shared/datafile_state.h"
#include "shared/file_command.h"
#include "shared/held_trace.h"
#include "shared/files_state.h"
#include "model/grid_model.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"
#include "shared/run_stimulus.h"

namespace ivale {

int i_newstart = 0;
int i_newnumevents = 0;
float f_numopens_once = 0.0f;
bool lastRunComplete = false;
bool lastRunOutOfMemory = false;
bool runMemoryToldByCaller = false;

void computeAmplitudeClasses() {
    for (int s = 1; s <= NUM_STATES; ++s) i_class_amp[s] = 1;
    std::vector<float> distinct{conductance[1]};
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (std::find(distinct.begin(), distinct.end(), conductance[s]) != distinct.end()) continue;
        distinct.push_back(conductance[s]);
        const int cls = static_cast<int>(distinct.size());
        for (int t = 1; t <= NUM_STATES; ++t)
            if (conductance[t] == conductance[s]) i_class_amp[t] = cls;
    }
}

void apportionChannels(int n, const float* occupancies, int counts[21]) {
    apportionChannels(n, occupancies, MULTIPLESUBUNITS != 0, counts);
}

ChannelInputs channelInputs() {
    ChannelInputs in;
    in.rates = workingRateSet();
    in.stim = runStimulus();
    in.interval = adinterval;
    in.length = ul_length;
    in.zero = zero;
    in.monitored = monitoredstate;
    in.classAmp = i_class_amp;
    in.openAmp = &f_openamp;
    return in;
}

ChannelRecord channelRecord() {
    ChannelRecord out;
    out.y = y;
    out.dwt[0] = f_dwtfile[0];
    out.dwt[1] = f_dwtfile[1];
    out.dwtCount = &i_numdwt;
    out.openTimes = f_opentimes;
    out.closedTimes = f_closedtimes;
    out.latencies = f_latencies;
    out.numOpens = &f_numopens;
    out.numCloses = &f_numcloses;
    out.numLatencies = &f_numlatencies;
    out.lastUniform = &d_randnum;
    out.channelNumber = &i_numdwt_segments;
    return out;
}

bool runRatesUsable() {
    LiveRates rates;
    rates.build(workingRateSet(), runStimulus());
    int from = 0, to = 0;
    const long last = std::min(static_cast<long>(MAXDATAPTS) - 1, 2L * ul_length + 1);
    if (ratesFiniteOver(rates, 0, last, from, to)) return true;
    ui::messagePopup("! Error", rateNotFiniteMessage(from, to));
    return false;
}

namespace {

// The fastest exit of the working set over the samples a run reads.
FastestExit fastestRunExit() {
    LiveRates rates;
    rates.build(workingRateSet(), runStimulus());
    return fastestExitOver(rates, 0, std::min(static_cast<long>(MAXDATAPTS) - 1, 2L * ul_length + 1));
}

}  // namespace

bool monteCarloPaceUsable() {
    const double sweepMs = static_cast<double>(adinterval) * ul_length;
    const FastestExit f = fastestRunExit();
    if (!(monteCarloTransitions(f, sweepMs) > MONTE_CARLO_TRANSITION_LIMIT)) return true;
    if (!WAVEFORMFITTING) ui::messagePopup("! Error", tooFastForMonteCarloMessage(f, sweepMs));
    return false;
}

std::string tooFastForIntegration(bool adaptive, double stepMs) {
    const FastestExit f = fastestRunExit();
    if (!tooFastForStep(f, stepMs)) return std::string();
    return tooFastForStepMessage(f, adaptive, stepMs);
}

std::string runVarianceFileName(const std::string& resultsFile) {
    std::filesystem::path p(resultsFile);
    p.replace_extension(".var");
    return p.string();
}

bool chooseResultsFile(std::string& path) {
    path.clear();
    std::error_code error;
    const std::string here = std::filesystem::current_path(error).string();
    const int chosen =
        ui::fileSelectPopup(here, "*.res", "*.res", "Export Analysis Results", ui::FILE_APPEND, path);
    if (chosen == ui::FILE_CANCELLED) return false;
    if (path.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        ui::messagePopup("! File error",
                         "The path of the results file is too long (at most 259 characters); no results are saved.");
        return false;
    }
    // A file that is there is added to only when the user agrees. The file
    // is the results file only once a row reached it.
    if (fileIsPresent(path) && ui::confirmPopup("", "! File Present; Append") != 1) {
        path.clear();
        return false;
    }
    return true;
}

namespace {
// Elements 1 .. this of the series vectors may hold values other than 0.
int seriesWrittenUpTo = 0;

// A run a command takes into its result is under way (runForCommandResult).
bool commandResultRun = false;

// What the run in progress (or the last one) did to the trace so far.
enum class RunTrace { Untouched, Cleared, Drawn };
RunTrace runTrace = RunTrace::Untouched;
}  // namespace

std::string whatTheRunKept() {
    switch (runTrace) {
        case RunTrace::Untouched:
            return " The run was not done: the model, the settings and the trace are as they were.";
        case RunTrace::Cleared:
            return " The run was ended: the model and the settings are as they were; the trace was cleared for the "
                   "run and holds no data.";
        case RunTrace::Drawn:
            break;
    }
    return " The run was ended: the model and the settings are as they were; the trace shown is the part of the run "
           "made before memory ran out, and is not kept as data.";
}

void runTraceDrawn() { runTrace = RunTrace::Drawn; }

void seriesVectorsUnknown() { seriesWrittenUpTo = MAXDATAPTS; }

void simavevar() {
    seriesWrittenUpTo = std::max(seriesWrittenUpTo, ul_length);
    for (int i = 1; i <= ul_length; ++i) {
        const float x = fp_output[i - 1];
        f_ave1[i] += x;
        if (i_numanalyzedevents > 1) {
            const float d = x - fp_lastrun1[i];
            f_var1[i] += d * d;
        }
        fp_lastrun1[i] = x;
    }
}

namespace {

void copyTableIntoWorkingSet() {
    // The table the run takes: the model's, or a waveform fit's trial's.
    const TrialRates* trial = trialRatesInForce();
    auto rate = [trial](int i, int j) { return trial ? trial->table[i][j] : Tk[i][j]; };
    for (int s = 1; s <= NUM_STATES; ++s) {
        // A state takes part when some rate of the table leads into it or out of it.
        int part = 0;
        for (int c = 1; c <= NUM_STATES; ++c)
            if (rate(c, s) > 0.0f || rate(s, c) > 0.0f) part = 1;
        TkiSonoff[s] = part;
    }
    tableload();
}

void clearOccupancies() { clearOccupancyRows(y, ul_length); }

void markTraceFresh() {
    setTracePresent(true);
    RC_CORRECTED = 0;
    PARSE = 0;
    RC_FILTERED = 0;
}

// Appends the run's trace to the autosave file; false when it was not
// saved (said in a message).
bool autosaveTrace() {
    if (!AUTOSAVE || commandResultRun) return true;
    if (AUTOSAVEFILETYPE == 0) return autoasciidatawrite(autodatafilename);
    if (AUTOSAVEFILETYPE == 1) return ABFappend32(fp_output, autodatafilename) == 0;
    return true;
}

// Everything a run changes in the user's settings and brings back at its end,
// on every path out of it.
struct RunState {
    float start[NUM_STATES + 1];
    bool multiSubunit = false;
    int keptPasses = 0;
    int keptEvents = 0;
    bool writeResults = false;  // the auto-analysis results go to resultsFile
    std::string resultsFile;    // chosen for this run; resultsfilename once a row reached it
    bool resultsFailed = false; // a row could not be written to resultsFile
    bool autosaveFailed = false; // a pass was not saved: the later passes are not tried (one message)
    std::string varianceFile;

    // Each pass is analysed (not in a run a command takes into its result).
    bool analyses() const { return i_autoanalyze != 0 && !commandResultRun; }
    void keep() {
        for (int i = 1; i <= NUM_STATES; ++i) start[i] = f_initialconditions[i];
    }
    void restoreStart() const {
        for (int i = 1; i <= NUM_STATES; ++i) f_initialconditions[i] = start[i];
    }
    // End of a Monte Carlo run, finished or not: start occupancies (unless
    // carried over on purpose), the multi-subunit counts, the results-file
    // flag and the progress controls. (The run switches the agonist off in
    // its own copy of the rates: the working matrix stays as loaded.)
    void finishMonteCarlo() const {
        if (!i_reseedsimulation) restoreStart();
        SetInitProbs();
        if (multiSubunit) {
            numpasses = keptPasses;
            ul_numevents = keptEvents;
        }
        RESULTSFILE = 0;
        if (!WAVEFORMFITTING) runProgressShow(0.0);
    }
};

void autoAnalyzeSegment(RunState& run) {
    // A results file that could not be written is told about once: the run
    // analyses, writes and counts no further event.
    if (run.resultsFailed) return;
    GetAnValues();
    // The run's trace, at the grid it was simulated on (held as the run
    // cleared it), drawn or not.
    if (traceInterval() != 0.0f) {
        // the baseline window starts where its cursor is, at any fraction of a ms
        analyzebaseline(traceSamples(baselinepos), numbaselinepts);
        const int a = traceSamples(analysispos);
        analyzepeak(fp_output, numpeaksearchpts, a, baseline, static_cast<float>(numpeakavepts));
        integral = analyzeintegral(fp_output, a, traceLength(), baseline);
        analyzerisetime();
        analyzefracdecay();
        // A fit window that holds no point fits nothing.
        CurveFit fit;
        if (expmodel != 0 && loadfitarray(fit) == 0) simplexRuns(fit, 2, numrestarts + 2);
    }
    // An event counts, and joins the series' mean and variance, only when its
    // row reached the results file, which is named only then.
    if (run.writeResults &&
        !runFileCommand(resultsfilename, run.resultsFile, [](const std::string& file) { return measurebackup(file); })) {
        run.resultsFailed = true;
        return;
    }
    i_numanalyzedevents += 1;
    i_lasteventwritten = i_numanalyzedevents;
    simavevar();
}

// The pass the Monte Carlo run is in: the share of a channel (kept when the
// pass has no channel) and the channels the trace counts.
void takePass(const ChannelPass& pass) {
    if (pass.channels > 0) f_openamp = pass.openAmp;
    f_numchannels = pass.numChannels;
}

MonteCarloInputs monteCarloInputs(RunState& run, float* trace) {
    MonteCarloInputs in;
    in.channel = channelInputs();
    in.start = f_initialconditions;
    in.passes = numpasses;
    in.channels = ul_numevents;
    in.variableChannels = VARIABLEAMPLITUDE != 0;
    in.channelSpread = f_ampstd;
    in.intervalSegments = i_runinterval;
    in.carryOver = i_reseedsimulation != 0;
    in.subunits = run.multiSubunit;
    // Subunit runs count active subunits (unit 0) or give their fraction
    // (unit 3); the conductance and current units never get here.
    if (run.multiSubunit && (i_pApS == 0 || i_pApS == 3)) {
        in.subunitTrace = trace;
        in.subunitTraceCounts = i_pApS == 0;
    }
    in.quiet = WAVEFORMFITTING != 0;
    in.record = channelRecord();
    in.hooks.segmentStarts = [](const ChannelPass& pass) {
        takePass(pass);
        char text[160];
        std::snprintf(text, sizeof text, "Run %d of %d with %.2fs interval (sec %d)", pass.pass + 1, pass.passes,
                      pass.intervalSeconds, pass.segment);
        engineShowRunText(text);
    };
    in.hooks.responseDone = [&run](const ChannelPass& pass) {
        takePass(pass);
        // A subunit pass is drawn with the others at the end of the run.
        if (!run.multiSubunit) {
            PlotMainPanel(runReplacesGraph());
            runTraceDrawn();
        }
        if (!WAVEFORMFITTING && !run.autosaveFailed) run.autosaveFailed = !autosaveTrace();
        if (run.analyses()) autoAnalyzeSegment(run);
    };
    in.hooks.startCarried = [](const float* start) {
        for (int s = 1; s <= NUM_STATES; ++s) f_initialconditions[s] = start[s];
        SetInitProbs();
    };
    return in;
}

void monteCarloRun(RunState& run) {
    RK5_DATA = 1;
    engineShowParameterFileSingleChannel();
    if (run.analyses()) {
        i_numanalyzedevents = 0;
        run.writeResults = chooseResultsFile(run.resultsFile);
        run.varianceFile = runVarianceFileName(run.resultsFile);
        RESULTSFILE = run.writeResults ? 1 : 0;
    }
    if (ul_length > MAXDATAPTS - 1) setRecordLength(MAXDATAPTS - 1);
    STOPRUN = 0;
    numdatapts = ul_length;
    if (MULTIPLESUBUNITS) {
        // One single-channel pass per subunit.
        run.multiSubunit = true;
        run.keptPasses = numpasses;
        run.keptEvents = ul_numevents;
        numpasses = ul_numevents;
        ul_numevents = 1;
    }
    MonteCarloOutcome out;
    writeTraceSamples(ul_length, [&out, &run](float* trace) { out = runMonteCarlo(monteCarloInputs(run, trace)); });
    takePass(out.last);
    f_numopens_once = out.channelsOpened;
    i_newstart = out.startState;
    i_newnumevents = out.startChannels;
    if (out.result != MonteCarloResult::Complete) {
        showWarnings(out.warnings);
        run.finishMonteCarlo();
        return;
    }

    // Drawn over the traces shown, as every run while Multi subunits is on.
    if (run.multiSubunit) enginePlotWholeTrace(runReplacesGraph() == 0);
    if (!i_reseedsimulation) run.restoreStart();
    SetInitProbs();
    if (run.analyses() && i_numanalyzedevents > 1) {
        // The difference of two independent runs has twice the run-to-run
        // variance: the mean squared successive difference is halved.
        const double pairs = 2.0 * (i_numanalyzedevents - 1);
        for (int c = 1; c <= ul_length; ++c) {
            f_ave1[c] = static_cast<float>(f_ave1[c] / static_cast<double>(i_numanalyzedevents));
            f_var1[c] = static_cast<float>(f_var1[c] / pairs);
        }
        if (run.writeResults) exportvariance(run.varianceFile.c_str());
    }
    if (f_numopens_once != 0.0f) markTraceFresh();
    lastRunComplete = true;
    run.finishMonteCarlo();
}

void runIntegrator() {
    f_numchannels = static_cast<float>(ul_numevents);
    const IntegrationResult result = RK();
    lastRunComplete = result == IntegrationResult::Complete;
    // Only a complete integration is data; a declined, stopped or failed one
    // is neither marked present nor saved.
    if (result == IntegrationResult::Complete) markTraceFresh();
    if (WAVEFORMFITTING) return;
    runProgressShow(0.0);
    if (result == IntegrationResult::Complete) autosaveTrace();
}

// A model of cooperating subunits has no conductance of its channel that
// either method can compute: the per-state conductances belong to the
// subunits' states, and how the subunits' states make the channel's
// conductance is not known. Both methods refuse the conductance and current
// units with the integrators' warning (the channel and probability units give
// the count and the fraction of active subunits).
bool cooperativeUnitRefused() {
    if (!MULTIPLESUBUNITS || (i_pApS != 1 && i_pApS != 2)) return false;
    // Multi subunits is on at a fresh start, and pS the output: say what to change.
    ui::messagePopup("! Warning",
                     "Cannot run integrator for cooperative multi-subunit receptors.\n"
                     "Untick Multi subunits to run in pS or pA, or choose # open or Probability as the output.");
    return true;
}

void simulate(int numberOfSamples) {
    setRecordLength(numberOfSamples);
    if (!WAVEFORMFITTING) computeAmplitudeClasses();
    RunState run;
    if (runReadsPanels()) GetModValues();
    if (ul_length > MAXDATAPTS) setRecordLength(MAXDATAPTS - 1);
    if (ul_length < 1) {
        if (!WAVEFORMFITTING) ui::messagePopup("! Error", "The record length must be at least one sample.");
        return;
    }
    // Refused before anything is changed: the trace shown stays.
    if (cooperativeUnitRefused()) return;
    // The automatic step at this run's interval, whatever changed it since
    // the step was built.
    if (!WAVEFORMFITTING) prepareRunStimulus();

    if (!WAVEFORMFITTING) {
        if (runReadsPanels()) {
            if (i_ModelInterface == 1)
                GetKValues();
            else
                GetTableKValues();
        }
        // A rate the working matrix cannot hold would count as 0 without a
        // word ("No states connected." for a model of such rates): refused,
        // named, before anything changed.
        int from = 0, to = 0;
        double tiny = 0.0;
        if (!ratesHeldInWorkingSet(from, to, tiny)) {
            ui::messagePopup("! Error", rateTooSmallMessage(from, to, tiny));
            return;
        }
        // A rate below 0 has no meaning for a channel: refused, named.
        if (!noRateBelowZero(from, to, tiny)) {
            ui::messagePopup("! Error", rateNegativeMessage(from, to, tiny));
            return;
        }
    }
    // Start from the equilibrium of the Q matrix when asked.
    if (WAVEFORMFITTING ? WAVEEQUILPROB != 0 : CALCEQUILPROB != 0) {
        const int solved = SolveQ(0, 1);
        // A rate that is not a finite number, or too small to be held,
        // refuses the run before anything changed (SolveQ said which).
        if (solved & (SOLVEQ_RATE_NOT_FINITE | SOLVEQ_RATE_TOO_SMALL)) return;
        if (solved & SOLVEQ_NOT_UNIQUE) {
            if (!WAVEFORMFITTING)
                ui::messagePopup("! Warning",
                                 "The equilibrium occupancies are not unique (the states fall into separate closed "
                                 "groups); the run starts from the start occupancies as set.");
        } else if (solved & SOLVEQ_NOT_RATE_MATRIX) {
            // A least-squares solution (occupancies below 0 among them) is no
            // start for a run.
            if (!WAVEFORMFITTING)
                ui::messagePopup("! Warning", "There is no equilibrium to start from: " +
                                                  notRateMatrixReason(lastQSolution()) +
                                                  ", so this is no rate matrix; the run starts from the start "
                                                  "occupancies as set.");
        } else {
            for (int s = 1; s <= NUM_STATES; ++s) f_initialconditions[s] = q_probabilities[s];
        }
    }
    if (i_ModelInterface != 1) copyTableIntoWorkingSet();
    zero = k_zero;
    // The trace about to be made is in the output unit: the analysis and
    // waveform-average panels measure it in that unit.
    i_analysisunits = i_pApS;
    i_waveanalysisunits = i_pApS;
    engineShowAnalysisUnits();
    // From here on fp_output holds this run's trace, on the run's grid: its
    // automatic analysis may measure it before it is drawn (subunit passes
    // are drawn at the run's end), and a refused model leaves it blank. The
    // samples an earlier trace wrote are zeroed here, once: the build of the
    // run's trace then has nothing left to clear.
    runTrace = RunTrace::Cleared;
    holdClearedTrace();
    newRunOccupancies();
    // The integrator clears the occupancies itself when it starts; a model
    // refused before that leaves them cleared too.
    if (i_IntegrateMonteCarlo == 1) clearOccupancies();
    auto refuse = [](const char* title, const char* text) {
        if (i_IntegrateMonteCarlo != 1) clearOccupancies();
        if (title) ui::messagePopup(title, text);
    };
    // The trace is cleared from here on: a refused model leaves no data.
    setTracePresent(false);
    if (i_ModelInterface == 1) kload();

    const ExitLists exits = exitListsOf(workingRateSet().k);
    bool connected = false;
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (i_IntegrateMonteCarlo == 1 && exits.count[s] > 5) {
            refuse("! Error", kTooManyExits);
            return;
        }
        if (exits.count[s] > 0) connected = true;
    }
    if (!connected) {
        refuse("! Error", "No states connected.");
        return;
    }
    if (!runRatesUsable()) {
        refuse(nullptr, nullptr);
        return;
    }
    if (i_IntegrateMonteCarlo == 1 && !monteCarloPaceUsable()) {
        refuse(nullptr, nullptr);
        return;
    }

    // The series of analysed runs are the user's runs' (a command's result
    // keeps them as they were).
    if (runReadsPanels()) {
        const int n = std::min(ul_length, seriesWrittenUpTo);
        for (float* v : {f_ave1, f_var1, fp_lastrun1, fp_lastrun, f_ave, f_var}) std::fill(v + 1, v + 1 + n, 0.0f);
        if (seriesWrittenUpTo <= ul_length) seriesWrittenUpTo = 0;
    }
    setTracePresent(false);
    run.keep();
    if (!WAVEFORMFITTING) {
        // The simulated trace takes the parameter file's name as its data
        // file's (none while no parameter file was read or saved), and the
        // data-file boxes say so.
        engineShowParameterFileMain();
        takeDataFile(cfgfilename);
    }

    if (i_IntegrateMonteCarlo == 1)
        monteCarloRun(run);
    else
        runIntegrator();
}

}  // namespace

void fourstate(int numberOfSamples, int /*unused1*/, int /*unused2*/) {
    lastRunComplete = false;
    lastRunOutOfMemory = false;
    runTrace = RunTrace::Untouched;
    // The whole run is long work: the window stays live, the Stop toggle
    // ends it, other commands wait for its end.
    RunWork work(StopToggle::Main, kSimulationInterrupted);
    try {
        simulate(numberOfSamples);
    } catch (const std::bad_alloc& e) {
        lastRunComplete = false;
        // A fit's trial ends the fit (the fit command puts the model back
        // and says so).
        if (runEndsItsCommandOnMemory()) throw;
        // The integrators and the Monte Carlo channels end a run without
        // memory themselves; this ends the rest of it (the equilibrium
        // start, say) with the same message, and the program goes on. The
        // message is made with the memory kept for it let go of: the heap
        // may have nothing left.
        ui::letGoOfMemoryReserve();
        showWarnings({outOfMemory(e)});
    }
}

void runForCommandResult() {
    struct Under {
        Under() { commandResultRun = true; }
        ~Under() { commandResultRun = false; }
    } under;
    fourstate(ul_length);
}

bool runReadsPanels() { return !WAVEFORMFITTING && !commandResultRun; }

bool runEndsItsCommandOnMemory() { return WAVEFORMFITTING || commandResultRun; }

}  // namespace ivale
