#include "core/output_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "analysis/analysis_panel.h"
#include "engine/adaptive_steps.h"
#include "core/noise_filter.h"
#include "engine/gaussian_filter.h"
#include "core/settings_panels.h"
#include "core/simulation_run.h"
#include "engine/runge_kutta.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/run_stimulus.h"
#include "shared/shared_state.h"
#include "shared/trace_axes.h"
#include "analysis/analysis_state.h"
#include "engine/spline.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {
constexpr int COLOR_MONTE_CARLO = 0x000000;
constexpr int COLOR_FIXED_STEP = 0x000080;
constexpr int COLOR_ADAPTIVE = 0x800000;
constexpr int SLOW_TABLE_ROWS = 5100;

// A run's trace is drawn in the colour of its method.
int methodColour(int method) {
    if (method == 0) return COLOR_FIXED_STEP;
    if (method == 2) return COLOR_ADAPTIVE;
    return COLOR_MONTE_CARLO;
}
}  // namespace

namespace {

// What a build of the trace works from besides the occupancies: the grid of
// the run that made them, its method, and its membrane voltage by sample.
struct RunBuild {
    TraceGrid grid;
    int method = 0;
    int rk5Data = 0;
    const float* voltage = nullptr;
    int voltageLength = 0;
};

MadeRun lastRun;

RunBuild buildOf(const MadeRun& r) {
    return RunBuild{r.grid, r.method, r.rk5Data, r.voltage.data(), static_cast<int>(r.voltage.size())};
}

float unitFactor(const RunBuild& b, int s, int t) {
    switch (i_pApS) {
        case 0: return f_numchannels;
        case 1: return conductance[s] * f_numchannels;
        case 2: {
            const float v = (t >= 0 && t < b.voltageLength) ? b.voltage[t] : 0.0f;
            return (v - f_voltage_rev / 1000.0f) * static_cast<float>(i_valence) * conductance[s] *
                   f_numchannels;
        }
        case 3: return 1.0f;
        default: return 0.0f;
    }
}

}  // namespace

float outputUnitFactor(int s, int t) {
    RunBuild now;
    now.voltage = runStimulus()[0];
    now.voltageLength = MAXDATAPTS;
    return unitFactor(now, s, t);
}

int usableAdaptivePoints() {
    const int stored = std::min({kount, RKnumpts, MAXDATAPTS - 1});
    if (stored < 1) return 0;
    int last = 1;
    for (int p = 2; p <= stored; ++p) {
        if (!(fp_x[p - 1] < fp_x[p])) break;
        last = p;
    }
    return last;
}

namespace {

int buildLength(const RunBuild& b) { return std::clamp(b.grid.length, 0, MAXDATAPTS); }

void addNoiseAndFilter(const RunBuild& b) {
    const int length = buildLength(b);
    if (AUTONOISE)
        writeTraceSamples(length, [length](float* trace) {
            for (int t = 0; t < length; ++t) trace[t] += f_STD * static_cast<float>(gaussrand());
        });
    if (AUTOFILTER) {
        if (!WAVEFORMFITTING) ui::getCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
        filterTrace(Fc_cutoff);
    }
}

// fp_y and fp_spline are written by the adaptive build only, up to this
// index at most (they are zero at start-up); the next build clears that far.
int adaptiveValuesUpTo = 0;

// Sample at which adaptive point p falls: its time in samples, truncated, but
// a time within the float rounding of its stored value below a sample counts
// as that sample (a point at a stimulus change takes the new stimulus).
int adaptivePointSample(const RunBuild& b, int p) {
    const double q = static_cast<double>(fp_x[p]) / static_cast<double>(b.grid.interval);
    return RK5_delay + static_cast<int>(q + 1.2e-7 * std::fabs(q));
}

// The trace from the integrator's own record of its steps: each monitored
// occupancy at every sample, times the unit factor of that sample, a stretch
// of samples at a time (a scratch of the whole sweep would be megabytes of
// fresh memory on a program's first run).
void resampleAdaptiveSteps(const RunBuild& b, int length, float* trace) {
    const long count = length - RK5_delay;
    constexpr long STRETCH = 4096;
    float occupancy[STRETCH];
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (!monitoredstate[s]) continue;
        const float factor = unitFactor(b, s, RK5_delay);
        for (long from = 0; from < count; from += STRETCH) {
            const long n = std::min(STRETCH, count - from);
            // a state without terms keeps its start occupancy
            if (!adaptiveSteps().occupancies(s, from, n, occupancy)) std::fill(occupancy, occupancy + n, y[s][1]);
            float* out = trace + RK5_delay + from;
            if (i_pApS == 2) {  // the factor follows the voltage of each sample
                for (long j = 0; j < n; ++j)
                    out[j] += unitFactor(b, s, static_cast<int>(RK5_delay + from + j)) * occupancy[j];
            } else {
                for (long j = 0; j < n; ++j) out[j] += factor * occupancy[j];
            }
        }
    }
}

// Points that the last integration did not produce (set elsewhere): a cubic
// spline through their output values.
void resampleAdaptivePoints(const RunBuild& b, int n, int length, float* trace) {
    // End slopes from the real gaps between the first two and the last two
    // points: the points of an adaptive run lie far apart where the solution
    // is smooth, many samples apart at its end.
    if (n >= 2) {
        const float yp1 = (fp_y[2] - fp_y[1]) / (fp_x[2] - fp_x[1]);
        const float ypn = (fp_y[n] - fp_y[n - 1]) / (fp_x[n] - fp_x[n - 1]);
        spline(fp_x, fp_y, n, yp1, ypn, fp_spline);
    }
    splineResampleMonotone(fp_x, fp_y, fp_spline, n, 0.0, static_cast<double>(b.grid.interval), length - RK5_delay,
                           trace + RK5_delay);
}

void buildAdaptiveOutput(const RunBuild& b, float* trace) {
    // output values at the adaptive points (only the points this run stored)
    const int n = usableAdaptivePoints();
    adaptiveValuesUpTo = std::max(adaptiveValuesUpTo, n);
    std::fill(fp_y, fp_y + n + 1, 0.0f);
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (!monitoredstate[s]) continue;
        for (int p = 1; p <= n; ++p) fp_y[p] += unitFactor(b, s, adaptivePointSample(b, p)) * y[s][p];
    }
    RKnumpts = n;
    const int length = buildLength(b);
    for (int t = 0; t < RK5_delay && t < length; ++t)
        for (int s = 1; s <= NUM_STATES; ++s)
            if (monitoredstate[s]) trace[t] += unitFactor(b, s, t) * f_initialconditions[s];
    if (n < 1 || RK5_delay >= length) return;
    if (adaptiveSteps().matches(fp_x, n, RK5_delay, 0.001 * static_cast<double>(b.grid.interval)))
        resampleAdaptiveSteps(b, length, trace);
    else
        resampleAdaptivePoints(b, n, length, trace);
}

void buildSampleOutput(const RunBuild& b, float* trace) {
    const int length = buildLength(b);
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (!monitoredstate[s]) continue;
        for (int c = 1; c <= length; ++c) trace[c - 1] += unitFactor(b, s, c - 1) * y[s][c];
    }
}

// Builds fp_output from the occupancies as run b made them, holds it on b's
// grid and draws it (replace nonzero: the main graph afresh).
void buildAndDraw(const RunBuild& b, int replace) {
    // Every sample 0 before the run's are added in: zeros are written over
    // what the trace before held, which for a fit's runs of short sweeps is
    // the last run's sweep, not the whole array (straight after a run,
    // which held a cleared trace, nothing).
    clearTraceSamples();
    std::fill(fp_y, fp_y + adaptiveValuesUpTo + 1, 0.0f);
    std::fill(fp_spline, fp_spline + adaptiveValuesUpTo + 1, 0.0f);
    adaptiveValuesUpTo = 0;
    // From here on the trace is the simulation's, at the grid it is built on.
    SIMULATED = 1;
    holdTrace(b.grid);

    const int length = buildLength(b);
    bool plot = true;
    const int color = methodColour(b.method);
    if (b.method == 2 && b.rk5Data) {
        writeTraceSamples(length, [&b](float* trace) { buildAdaptiveOutput(b, trace); });
        addNoiseAndFilter(b);
    } else {
        writeTraceSamples(length, [&b](float* trace) { buildSampleOutput(b, trace); });
        addNoiseAndFilter(b);
        if (b.method == 2) plot = false;  // no adaptive points to show
    }
    // Drawn over the traces shown only when asked and only on axes of its
    // interval and unit (drawMainGraphTrace).
    if (plot)
        drawMainGraphTrace(fp_output, length, color, replace == 0);
    else if (replace)
        clearMainGraph();
    else
        showTraceAxes();
    ui::deleteGraphPlot(panelHandleAn, ANALYSIS_GRAPH, -1);
    plotanalysis();
}

}  // namespace

void PlotMainPanel(int replace) {
    if (runReadsPanels()) GetModValues();
    // The occupancies in y are this run's, on the settings' grid.
    lastRun.made = true;
    lastRun.grid = TraceGrid{adinterval, ul_length};
    lastRun.method = i_IntegrateMonteCarlo;
    lastRun.rk5Data = RK5_DATA;
    lastRun.voltage.assign(runStimulus()[0], runStimulus()[0] + std::clamp(ul_length, 0, MAXDATAPTS));
    buildAndDraw(buildOf(lastRun), replace);
}

void newRunOccupancies() {
    lastRun.made = true;
    lastRun.grid = TraceGrid{adinterval, ul_length};
    lastRun.method = i_IntegrateMonteCarlo;
    lastRun.rk5Data = 0;
    lastRun.voltage.clear();
}

MadeRunKept::MadeRunKept() : run_(lastRun) {}

MadeRunKept::~MadeRunKept() {
    if (!newRunTaken_) lastRun = std::move(run_);
}

int lastRunColour() {
    if (!lastRun.made) return COLOR_MONTE_CARLO;
    return methodColour(lastRun.method);
}

void rebuildLastRun() {
    if (!lastRun.made) {
        PlotMainPanel(0);
        return;
    }
    // The unit, the states summed, noise and filter as the panels say now.
    GetModValues();
    buildAndDraw(buildOf(lastRun), 0);
}

int runReplacesGraph() { return MULTIPLESUBUNITS || WAVEFORMFITTING || i_showalltraces ? 0 : 1; }

int FxnUnits(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::getCtrlVal(panelHandle, MAIN_UNITS, i_pApS);
        SetupModel();
        if (i_pApS >= 0 && i_pApS <= 3) {
            const int dim = (i_pApS == 0 || i_pApS == 3) ? 1 : 0;
            ui::setCtrlAttribute(panelHandle, MAIN_VALENCE, ui::ATTR_DIMMED, dim);
            ui::setCtrlAttribute(panelHandle, MAIN_VREV, ui::ATTR_DIMMED, dim);
        }
        i_analysisunits = i_pApS;
        ui::setCtrlVal(panelHandleAn, ANALYSIS_UNITS, i_analysisunits);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help",
                         "Switches output units for monitored state between probability, \n"
                         "number of open channels, pA recorded under voltage clamp, or pS");
    }
    return 0;
}
UI_CALLBACK(FxnUnits);

int FxnAnalysisUnits(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::getCtrlVal(panelHandleAn, ANALYSIS_UNITS, i_analysisunits);
        SetupAnModel();
        if (i_analysisunits <= 3) i_pApS = i_analysisunits;
        SetupModel();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help",
                         "Switches output units for monitored state between probability, \n\n"
                         "number of open channels, Po, pA, pS, mV,...");
    }
    return 0;
}
UI_CALLBACK(FxnAnalysisUnits);

int FxnFillTable(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::displayPanel(panelHandleTable);
        if (i_IntegrateMonteCarlo != 2) return 0;
        ui::setCtrlAttribute(panelHandleTable, VALUETABLE_VALUES, ui::ATTR_DIMMED, 0);
        int last = 0;
        for (int p = 1; p <= std::min(RKnumpts, MAXDATAPTS - 1); ++p)
            if (fp_x[p] > 0.0f) last = p;
        RKnumpts = last;
        if (RKnumpts > SLOW_TABLE_ROWS)
            ui::messagePopup("! Slow operation", "Creating the table of values may take some time.");
        // The rows made aside and put in place whole: memory running out
        // leaves the table as it was, never half filled.
        std::vector<std::vector<double>> columns(2, std::vector<double>(static_cast<std::size_t>(RKnumpts)));
        for (int p = 1; p <= RKnumpts; ++p) {
            columns[0][std::size_t(p - 1)] = fp_x[p];
            columns[1][std::size_t(p - 1)] = fp_y[p];
        }
        ui::replaceTableRows(panelHandleTable, VALUETABLE_VALUES, columns, ui::TYPE_FLOAT);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "Fill table to right with values (this may take a few minutes).");
    }
    return 0;
}
UI_CALLBACK(FxnFillTable);

int FxnCloseTable(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) ui::hidePanel(panelHandleTable);
    return 0;
}
UI_CALLBACK(FxnCloseTable);

}  // namespace ivale
