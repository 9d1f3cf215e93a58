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
#include "engine/montecarlo.h"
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
#include "shared/files_state.h"
#include "model/grid_model.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"

namespace ivale {

int i_newstart = 0;
int i_newnumevents = 0;
float f_numopens_once = 0.0f;
bool lastRunComplete = false;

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
    counts[0] = 0;
    if (MULTIPLESUBUNITS) {
        for (int s = 1; s <= NUM_STATES; ++s) {
            const float share = static_cast<float>(n) * occupancies[s];
            int c = static_cast<int>(share);
            if (share - static_cast<float>(c) >= 0.5f) c += 1;
            counts[s] = std::max(c, 0);
        }
        return;
    }
    double share[21] = {};
    double total = 0.0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        const double w = static_cast<double>(n) * occupancies[s];
        share[s] = w > 0.0 ? w : 0.0;  // negative and NaN occupancies start nothing
        total += share[s];
    }
    if (total > n) {
        for (int s = 1; s <= NUM_STATES; ++s) share[s] *= n / total;
        total = n;
    }
    // Allow for occupancies that sum to 1 only up to their rounding.
    const int target = std::min(n, static_cast<int>(std::floor(total + 0.5 + 1e-6)));
    int given = 0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        counts[s] = static_cast<int>(std::floor(share[s] + 1e-9));
        given += counts[s];
    }
    while (given < target) {
        int best = 0;
        double bestRemainder = -1.0;
        for (int s = 1; s <= NUM_STATES; ++s) {
            const double remainder = share[s] - counts[s];
            if (remainder > bestRemainder) {
                bestRemainder = remainder;
                best = s;
            }
        }
        counts[best] += 1;
        ++given;
    }
}

ChannelInputs channelInputs() {
    ChannelInputs in;
    in.rates = workingRateSet();
    in.stim = fp_stim;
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
    return out;
}

bool runRatesUsable() {
    LiveRates rates;
    rates.build(workingRateSet(), fp_stim);
    int from = 0, to = 0;
    const long last = std::min(static_cast<long>(MAXDATAPTS) - 1, 2L * ul_length + 1);
    if (ratesFiniteOver(rates, 0, last, from, to)) return true;
    char text[300];
    std::snprintf(text, sizeof text,
                  "The rate from state %d to state %d is not a finite number under this stimulus "
                  "(check the rate, its concentration and voltage dependence and the temperature).",
                  from, to);
    ui::messagePopup("! Error", text);
    return false;
}

std::string runVarianceFileName(const std::string& resultsFile) {
    std::filesystem::path p(resultsFile);
    p.replace_extension(".var");
    return p.string();
}

bool chooseResultsFile() {
    std::string path;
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
    // The file is the results file only once the user agreed to add to it.
    if (fileIsPresent(path) && ui::confirmPopup("", "! File Present; Append") != 1) return false;
    return commitFileName(resultsfilename, path);
}

namespace {
// Elements 1 .. this of the series vectors may hold values other than 0.
int seriesWrittenUpTo = 0;
}  // namespace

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

// Exits of every state: exits[s][0] the count, exits[s][1..] the states j in
// ascending order with k[s][j] > 0.
int exits[NUM_STATES + 1][NUM_STATES + 1];

void buildExitLists() {
    for (int s = 1; s <= NUM_STATES; ++s) {
        int n = 0;
        for (int j = 1; j <= NUM_STATES; ++j)
            if (k[s][j] > 0.0f) exits[s][++n] = j;
        exits[s][0] = n;
    }
}

void copyTableIntoWorkingSet() {
    for (int s = 1; s <= NUM_STATES; ++s) {
        // A state takes part when some rate of the table leads into it or out of it.
        int part = 0;
        for (int c = 1; c <= NUM_STATES; ++c)
            if (Tk[c][s] > 0.0f || Tk[s][c] > 0.0f) part = 1;
        TkiSonoff[s] = part;
    }
    tableload();
}

void clearOccupancies() { clearOccupancyRows(y, ul_length); }

void markTraceFresh() {
    DATAPRESENT = 1;
    RC_CORRECTED = 0;
    PARSE = 0;
    RC_FILTERED = 0;
}

void autosaveTrace() {
    if (!AUTOSAVE) return;
    if (AUTOSAVEFILETYPE == 0)
        autoasciidatawrite(autodatafilename);
    else if (AUTOSAVEFILETYPE == 1)
        ABFappend32(fp_output, autodatafilename);
}

// Everything a run changes in the user's settings and brings back at its end,
// on every path out of it.
struct RunState {
    float k[NUM_STATES + 1][NUM_STATES + 1];
    float start[NUM_STATES + 1];
    bool multiSubunit = false;
    int keptPasses = 0;
    int keptEvents = 0;
    bool writeResults = false;  // the auto-analysis results go to resultsfilename
    std::string varianceFile;

    void keep() {
        for (int i = 1; i <= NUM_STATES; ++i) {
            start[i] = f_initialconditions[i];
            for (int j = 1; j <= NUM_STATES; ++j) k[i][j] = ivale::k[i][j];
        }
    }
    void restoreMatrix() const {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) ivale::k[i][j] = k[i][j];
    }
    void restoreStart() const {
        for (int i = 1; i <= NUM_STATES; ++i) f_initialconditions[i] = start[i];
    }
    // End of a Monte Carlo run, finished or not: start occupancies (unless
    // carried over on purpose), the working matrix, the multi-subunit counts,
    // the results-file flag and the progress controls.
    void finishMonteCarlo() const {
        if (!i_reseedsimulation) restoreStart();
        SetInitProbs();
        restoreMatrix();
        if (multiSubunit) {
            numpasses = keptPasses;
            ul_numevents = keptEvents;
        }
        RESULTSFILE = 0;
        if (!WAVEFORMFITTING) runProgressShow(0.0);
    }
};

void autoAnalyzeSegment(const RunState& run) {
    GetAnValues();
    if (adinterval != 0.0f) {
        // the baseline window starts where its cursor is, at any fraction of a ms
        analyzebaseline(msToSamples(baselinepos), numbaselinepts);
        const int a = msToSamples(analysispos);
        analyzepeak(fp_output, numpeaksearchpts, a, baseline, static_cast<float>(numpeakavepts));
        integral = analyzeintegral(fp_output, a, ul_length, baseline);
        analyzerisetime();
        analyzefracdecay();
        if (expmodel != 0) {
            loadfitarray();
            simplexRuns(2, numrestarts + 2);
        }
    }
    // An event counts, and joins the series' mean and variance, only when its
    // row reached the results file.
    if (run.writeResults && !measurebackup()) return;
    i_numanalyzedevents += 1;
    i_lasteventwritten = i_numanalyzedevents;
    simavevar();
}

// Multi-subunit pass (one subunit): adds its monitored occupancy to the trace,
// as a count of active subunits (unit 0) or their fraction (unit 3). The
// conductance and current units never get here (cooperativeUnitRefused).
void combineSubunitPass() {
    if (i_pApS != 0 && i_pApS != 3) return;
    const float f = i_pApS == 0 ? f_numchannels : 1.0f;
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (!monitoredstate[s]) continue;
        for (int c = 1; c <= ul_length; ++c) fp_output[c - 1] += f * y[s][c];
    }
}

enum class ChannelEnd { Done, NoExit, Stopped };

// Simulates one channel from `state` to the end of the record. A channel of a
// long record with fast rates takes many dwells: the run's progress is served
// between them too (`fraction` is what the progress display shows).
ChannelEnd simulateChannel(int state, double fraction) {
    startChannel(state);
    for (unsigned dwells = 1; !MULTISTATEDONE; ++dwells) {
        if (dwells % 1024 == 0 && runProgressTick(fraction)) return ChannelEnd::Stopped;
        const int* e = exits[i_state];
        switch (e[0]) {
            case 0: return ChannelEnd::NoExit;
            case 1: onepath(e[1]); break;
            case 2: twopath(e[1], e[2]); break;
            case 3: threepath(e[1], e[2], e[3]); break;
            case 4: fourpath(e[1], e[2], e[3], e[4]); break;
            default: fivepath(e[1], e[2], e[3], e[4], e[5]); break;
        }
    }
    return ChannelEnd::Done;
}

void runMonteCarlo(RunState& run) {
    RK5_DATA = 1;
    engineShowParameterFileSingleChannel();
    if (i_autoanalyze) {
        i_numanalyzedevents = 0;
        run.writeResults = chooseResultsFile();
        run.varianceFile = runVarianceFileName(resultsfilename);
        RESULTSFILE = run.writeResults ? 1 : 0;
    }
    if (ul_length > MAXDATAPTS - 1) ul_length = MAXDATAPTS - 1;
    f_totaltime = static_cast<double>(adinterval) * ul_length;
    STOPRUN = 0;
    numdatapts = ul_length;
    int n = 0;
    if (MULTIPLESUBUNITS) {
        run.multiSubunit = true;
        run.keptPasses = numpasses;
        run.keptEvents = ul_numevents;
        numpasses = ul_numevents;
        ul_numevents = 1;
        n = 1;
    }
    prepareChannelPaths(channelInputs(), channelRecord());

    for (int p = 0; p < numpasses; ++p) {
        // A multi-subunit pass is one subunit: the display shows the passes done.
        if (!WAVEFORMFITTING && !run.multiSubunit) runProgressShow(0.0);
        const float mean = static_cast<float>(ul_numevents);
        n = floatint(VARIABLEAMPLITUDE ? std::fabs(mean + f_ampstd * static_cast<float>(gaussrand()))
                                       : std::fabs(mean));
        if (n > 0) f_openamp = run.multiSubunit ? 1.0f / numpasses : 1.0f / n;
        f_numchannels = run.multiSubunit ? static_cast<float>(numpasses) : static_cast<float>(n);
        f_numopens_once = 0.0f;
        f_numopens = f_numcloses = f_numlatencies = 0.0f;
        i_numdwt = 0;
        i_numdwt_segments = 1;
        i_newstart = 0;
        const int total = std::max(1, static_cast<int>(n * (1.0 + i_runinterval)));
        const int progressEvery = std::max(1, total / 20);
        int count = 0;
        const float intervalSeconds =
            static_cast<float>((1.0 + i_runinterval) * ul_length * static_cast<double>(adinterval) / 1000.0);
        // Fraction done for the display (none during a fit).
        auto done = [&] {
            if (WAVEFORMFITTING) return -1.0;
            const double pass = static_cast<double>(count) / total;
            return run.multiSubunit ? (p + pass) / std::max(1, numpasses) : pass;
        };
        auto stopped = [&] {
            run.finishMonteCarlo();
            return;
        };

        for (int g = 0; g <= i_runinterval; ++g) {
            char text[160];
            std::snprintf(text, sizeof text, "Run %d of %d with %.2fs interval (sec %d)", p + 1, numpasses,
                          intervalSeconds, g);
            engineShowRunText(text);
            clearOccupancies();
            if (runProgressTick(done())) return stopped();
            beginOccupancyCounts(n);

            int counts[21];
            apportionChannels(n, f_initialconditions, counts);
            for (int s = 1; s <= NUM_STATES; ++s) {
                i_newstart = s;
                i_newnumevents = counts[s];
                for (int c = 0; c < counts[s]; ++c) {
                    dwtChannelStart();
                    count += 1;
                    const bool poll = (!WAVEFORMFITTING && n > 20 && n < 1000 && count % progressEvery == 0) ||
                                      (n > 20 && n >= 1000 && c % 50 == 0);
                    // The progress points of the count rules above, and between
                    // them whenever the last point is getting old.
                    ChannelEnd end = ChannelEnd::Stopped;
                    if (!(poll ? runProgressPoint(done()) : runProgressTick(done()))) end = simulateChannel(s, done());
                    if (end != ChannelEnd::Done) finishOccupancyCounts();
                    if (end == ChannelEnd::Stopped) return stopped();
                    if (end == ChannelEnd::NoExit) {
                        ui::messagePopup("!", "Error with model.");
                        run.finishMonteCarlo();
                        return;
                    }
                    if (OPENED_ONCE) f_numopens_once += 1.0f;
                }
            }
            finishOccupancyCounts();
            dwtSegmentEnd();

            if (g == 0) {  // the response segment
                if (!run.multiSubunit) PlotMainPanel(numpasses == 1 ? 0 : std::abs(i_showalltraces - 1));
                // Agonist removal: every drug-dependent rate is switched off.
                for (int i = 1; i <= NUM_STATES; ++i)
                    for (int j = 1; j <= NUM_STATES; ++j)
                        for (int c = 1; c <= 6; ++c)
                            if ((*kconc[c])[i][j] != 0) k[i][j] = 0.0f;
                if (!WAVEFORMFITTING) autosaveTrace();
                if (i_autoanalyze) autoAnalyzeSegment(run);
                if (runProgressTick(done())) return stopped();
            }
            if (i_reseedsimulation || i_runinterval > 0) {
                // Carry the occupancies 100 samples before the end over.
                const int column = std::max(1, ul_length - 100);
                for (int s = 1; s <= NUM_STATES; ++s) f_initialconditions[s] = y[s][column];
                SetInitProbs();
            }
            if (g == i_runinterval) run.restoreMatrix();
            if (p == numpasses - 1) break;
        }
        if (run.multiSubunit) {
            combineSubunitPass();
            numpasses = run.keptEvents;
            ul_numevents = 1;
            n = 1;
        }
        if (runProgressTick(done())) return stopped();
    }

    if (run.multiSubunit) enginePlotWholeTrace();
    if (!i_reseedsimulation) run.restoreStart();
    SetInitProbs();
    if (i_autoanalyze && i_numanalyzedevents > 1) {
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
    ui::messagePopup("! Warning", "Cannot run integrator for cooperative multi-subunit receptors.");
    return true;
}

}  // namespace

void fourstate(int numberOfSamples, int /*unused1*/, int /*unused2*/) {
    lastRunComplete = false;
    // The whole run is long work: the window stays live, the Stop toggle
    // ends it, other commands wait for its end.
    RunWork work(StopToggle::Main, kSimulationInterrupted);
    ul_length = numberOfSamples;
    if (!WAVEFORMFITTING) computeAmplitudeClasses();
    RunState run;
    if (!WAVEFORMFITTING) GetModValues();
    if (ul_length > MAXDATAPTS) ul_length = MAXDATAPTS - 1;
    if (ul_length < 1) {
        if (!WAVEFORMFITTING) ui::messagePopup("! Error", "The record length must be at least one sample.");
        return;
    }
    // Refused before anything is changed: the trace shown stays.
    if (cooperativeUnitRefused()) return;
    // The automatic step at this run's interval, whatever changed it since
    // the step was built.
    if (!WAVEFORMFITTING) prepareRunStimulus();

    // Start from the equilibrium of the Q matrix when asked.
    if (WAVEFORMFITTING ? WAVEEQUILPROB != 0 : CALCEQUILPROB != 0) {
        if (SolveQ(0, 1) & SOLVEQ_NOT_UNIQUE) {
            if (!WAVEFORMFITTING)
                ui::messagePopup("! Warning",
                                 "The equilibrium occupancies are not unique (the states fall into separate closed "
                                 "groups); the run starts from the start occupancies as set.");
        } else {
            for (int s = 1; s <= NUM_STATES; ++s) f_initialconditions[s] = q_probabilities[s];
        }
    }
    if (!WAVEFORMFITTING) {
        if (i_ModelInterface == 1)
            GetKValues();
        else
            GetTableKValues();
    }
    if (i_ModelInterface != 1) copyTableIntoWorkingSet();
    zero = k_zero;
    // The trace about to be made is in the output unit: the analysis and
    // waveform-average panels measure it in that unit.
    i_analysisunits = i_pApS;
    i_waveanalysisunits = i_pApS;
    engineShowAnalysisUnits();
    std::fill(fp_output, fp_output + ul_length, 0.0f);
    // The integrator clears the occupancies itself when it starts; a model
    // refused before that leaves them cleared too.
    if (i_IntegrateMonteCarlo == 1) clearOccupancies();
    auto refuse = [](const char* title, const char* text) {
        if (i_IntegrateMonteCarlo != 1) clearOccupancies();
        if (title) ui::messagePopup(title, text);
    };
    // The trace is cleared from here on: a refused model leaves no data.
    DATAPRESENT = 0;
    if (i_ModelInterface == 1) kload();

    buildExitLists();
    bool connected = false;
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (i_IntegrateMonteCarlo == 1 && exits[s][0] > 5) {
            refuse("! Error", "No state can connect to more than five other states for Monte Carlo simulations.");
            return;
        }
        if (exits[s][0] > 0) connected = true;
    }
    if (!connected) {
        refuse("! Error", "No states connected.");
        return;
    }
    if (!runRatesUsable()) {
        refuse(nullptr, nullptr);
        return;
    }

    if (!WAVEFORMFITTING) {
        const int n = std::min(ul_length, seriesWrittenUpTo);
        for (float* v : {f_ave1, f_var1, fp_lastrun1, fp_lastrun, f_ave, f_var}) std::fill(v + 1, v + 1 + n, 0.0f);
        if (seriesWrittenUpTo <= ul_length) seriesWrittenUpTo = 0;
    }
    DATAPRESENT = 0;
    run.keep();
    if (!WAVEFORMFITTING) {
        engineShowParameterFileMain();
        copyToBuffer(datafilename, std::string(cfgfilename));
    }

    if (i_IntegrateMonteCarlo == 1)
        runMonteCarlo(run);
    else
        runIntegrator();
}

}  // namespace ivale
