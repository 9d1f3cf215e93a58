// The waveform fit's simplex: starting simplex of the rate fit, the search
// (the program's one simplex search with the waveform objective, progress
// and stop) and the closing of a run.
#include "wavefit/wave_simplex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "analysis/simplex.h"
#include "analysis/simplex_search.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "engine/random_numbers.h"
#include "engine/run_progress.h"
#include "fileio/point_numbers.h"
#include "shared/sim_settings.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/grid_links.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/ratetable_state.h"
#include "wavefit/fit_display.h"
#include "wavefit/integration_step_doubt.h"
#include "wavefit/rate_objective.h"
#include "wavefit/stim_objective.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

void (*eventHook)() = nullptr;

double U() { return strandom(1); }

// Lets the run time process events and reads the stop toggle into STOPRUN
// (a stop seen inside an evaluation is seen here too).
bool stopAsked() {
    if (eventHook) eventHook();
    return runProgressPoint(-1.0);
}

void logPoint(const char* head, int column) {
    waveLog("%s", head);
    for (int j = 1; j <= nvar; ++j) waveLog("%0.3e, ", vertex[j][column]);
}

// Adds free parameter d: start value, list row, code.
void addFree(int& d, int p, double value, int code) {
    if (d > MAXFITVARS) return;
    vertex[d][0] = value;
    freevertices[d] = p;
    packvertices[d] = code;
    ++d;
}

}  // namespace

void setWaveFitEventHook(void (*hook)()) { eventHook = hook; }

void waveComposeLine(const char* line) {
    std::snprintf(textboxstring, sizeof textboxstring, "%s", line);
    waveTextTop(textboxstring);
}

void waveLog(const char* format, ...) {
    if (!PRINTLOG || !logdatafile) return;
    va_list args;
    va_start(args, format);
    pointVfprintf(logdatafile, format, args);
    va_end(args);
}

void waveEvaluate(int c) {
    if (FITSTIM)
        wave_stimsumofsquares(c);
    else
        wave_sumofsquares(c);
}

void waveClosingEvaluation(int c) {
    if (FITSTIM)
        wave_stimfunc(c);
    else
        wave_func(c);
}

void collectFreeRates() {
    std::fill_n(packvertices, 100, 0);
    int d = 1, p = 1;
    if (i_ModelInterface == 0) {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) {
                if (!(Tk[i][j] > 0.0f) || p > WAVE_FIT_PARAMETERS) continue;
                if (wave_fixedvar[p] == 0) addFree(d, p, Tk[i][j], 10000 + 100 * i + j);
                ++p;
            }
    } else if (i_ModelInterface == 1) {
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            if (!*stateSwitch[gridLinks[n].lower] || !*stateSwitch[gridLinks[n].higher]) continue;
            if (wave_fixedvar[p] == 0) addFree(d, p, static_cast<float>(*gridRateOn[n]), n);
            if (wave_fixedvar[p + 1] == 0) addFree(d, p + 1, static_cast<float>(*gridRateOff[n]), -n);
            p += 2;
        }
    }
    ndim = d;
    nvar = ndim - 1;
}

void wavefit_firstvertex(int R) {
    if (expmodel != 10) return;
    numeval = 0;
    bestvertex = 0;
    collectFreeRates();
    // the table form spreads by f_wave_stepsize, the grid form by f_stepsize
    const float spread = i_ModelInterface == 0 ? f_wave_stepsize : f_stepsize;
    for (int d = 1; d <= nvar; ++d) step[d] = static_cast<float>(spread * vertex[d][0] * U());

    if (WAVE_FITLIMITS && R >= 0) {
        for (int j = 1; j <= nvar; ++j) {
            const double lo = wave_hiloparameter[freevertices[j]][0], hi = wave_hiloparameter[freevertices[j]][1];
            if (vertex[j][0] < lo || vertex[j][0] > hi) vertex[j][0] = (hi - lo) / 2.0 + lo;
        }
    }
    for (int c = 0; c < MAXVERTEX; ++c) vertex[0][c] = 0.0;
    waveComposeLine("fv0...");
    wave_sumofsquares(0);
    if (R == -1) return;

    for (int i = 1; i < ndim; ++i) {
        for (int j = 1; j <= nvar; ++j) {
            const double x0 = vertex[j][0];
            const double M = x0 * vectorfraction * (ndim / 2 - i) / R;
            const float r = static_cast<float>(U());
            double x;
            if (r < 0.3333333f) {
                x = std::sqrt(i) / 10.0 + x0 + M + step[j];
                x += step[static_cast<int>(U() * nvar)];
            } else if (r <= 0.66666667f) {
                x = U() * x0 + M;
                x += U() * step[j] + std::sqrt(i) / 10.0;
            } else {
                x = x0 / U() + M;
                x += step[j] / (U() + 0.1) + std::sqrt(i) / 10.0;
            }
            x = std::fabs(x);
            if (WAVE_FITLIMITS) {
                const double lo = wave_hiloparameter[freevertices[j]][0], hi = wave_hiloparameter[freevertices[j]][1];
                if (x > hi)
                    x = x0 + U() * (hi - x0);
                else if (x < lo)
                    x = x0 + U() * (lo - x0);
            }
            vertex[j][i] = x;
        }
        wave_sumofsquares(i);
        ShowCurrentFittedTrace();
    }
    char line[64];
    std::snprintf(line, sizeof line, "fv%d... ", ndim);
    waveComposeLine(line);

    waveLog("REST OF VERTEX FUNCS -- IN FIRST VERTEX\n");
    for (int i = 0; i < ndim; ++i) {
        for (int j = 1; j <= nvar; ++j) waveLog("FV vertex[%2d][%2d]=%.3e, ", j, i, vertex[j][i]);
        waveLog("ssq=%.4e\n", vertex[0][i]);
    }
    bestvertex = 0;
    for (int i = 1; i < ndim; ++i)
        if (vertex[0][i] < vertex[0][bestvertex]) bestvertex = i;
    std::snprintf(line, sizeof line, "fv done...best in fv is %d", bestvertex);
    waveComposeLine(line);
    wave_sumofsquares(bestvertex);
    waveLog("FV DONE IN FIRST VERTEX: bestvertex=%d ssq=%.4e\n", bestvertex, vertex[0][bestvertex]);
    numeval = 0;
    waveComposeLine("Enter fit...");
}

namespace {

// Evaluations of the fit in progress in its finished runs.
int fitEvaluations = 0;

// The limit table of the fit in progress: the rate fit's rows of the
// parameter list, the profile fit's own rows.
const double (*waveLimitTable())[2] { return FITSTIM ? stim_hiloparameter : wave_hiloparameter; }
const int* waveLimitRows() { return FITSTIM ? nullptr : freevertices; }

// Every point the search scores lies within the limits in force, and a rate
// at 0 or above: a trial beyond a limit is moved onto it before the
// objective unpacks it into the model (the objective's penalty grows with
// the distance in the parameter's own units, too slowly for a concentration
// in M to hold the search).
void waveEvaluateWithinLimits(int c) {
    const double(*table)[2] = waveLimitTable();
    const int* rows = waveLimitRows();
    for (int p = 1; p <= nvar; ++p) {
        double lo = FITSTIM ? -HUGE_VAL : 0.0, hi = HUGE_VAL;
        if (WAVE_FITLIMITS) {
            const double* row = table[rows ? rows[p] : p];
            lo = std::max(lo, row[0]);
            hi = row[1];
        }
        if (lo <= hi) vertex[p][c] = std::clamp(vertex[p][c], lo, hi);
    }
    waveEvaluate(c);
}

// The objective of the fit in progress with no limit applied (the verdict
// probes a limit with it): the slots' sum of squares of the column's point,
// as its trial unpacks it, without a line of progress. The fit is over: a
// stop asks nothing of these evaluations, which run to their end.
void waveEvaluateUnlimited(int c) {
    RunStopHold hold;
    const bool evaluated = FITSTIM ? wave_stimfunc(c) : wave_func(c);
    vertex[0][c] = evaluated ? slotSumOfSquares() : WAVE_TRIAL_PENALTY;
}

// After those probes: the model, the compared traces and their squared
// residuals those of the best point again.
void waveFitBack() {
    RunStopHold hold;
    const bool evaluated = FITSTIM ? wave_stimfunc(bestvertex) : wave_func(bestvertex);
    if (evaluated) slotSumOfSquares();
}

// A free parameter of the waveform fit as the fit-limits panel names it (a
// rate by its states, a stimulus-profile parameter by its role), and the
// unit of its value.
std::string waveRowName(int row) {
    int from = 0, to = 0;
    if (FITSTIM && row >= 1 && row <= 4) {
        const char* names[5] = {"", "Amplitude 1", "Tau 1", exponential_rise ? "Rise tau" : "Amplitude 2", "Tau 2"};
        return names[row];
    }
    if (!FITSTIM && row >= 1 && row <= nvar && rateOfCode(packvertices[row], from, to))
        return "K" + std::to_string(from) + "," + std::to_string(to);
    return "parameter " + std::to_string(row);
}

const char* waveRowUnit(int row) {
    if (!FITSTIM || row < 1 || row > 4) return "";
    return row == 1 || (row == 3 && !exponential_rise) ? " M" : " ms";
}

// Every rate is a scale, as is each time constant of a stimulus profile.
bool waveScale(int p) {
    if (!FITSTIM) return true;
    return p == 2 || (p == 3 && exponential_rise) || (p == 4 && num_exponentials == 2);
}

// Progress of the running waveform fit on the fit panel, the text box and
// the fitting log, before and after every pass of the search.
void showPass() {
    const long long total = pointsInFit();
    const double T = total > 0 ? static_cast<double>(total) : 1.0;
    const int panel = panelHandleFitData;
    ui::setCtrlVal(panel, FITDATA_SSQ, vertex[0][bestvertex] / T);
    ui::setCtrlVal(panel, FITDATA_EVALUATIONS, fitEvaluations + numeval);
    if (PRINTLOG) {
        waveLog("eval#%d k's= ", numeval);
        logPoint("", bestvertex);
        waveLog("low=%d,", bestvertex);
        waveLog("ssq=%.3e fres=%.3e\n", vertex[0][bestvertex], fracresidual);
    } else {
        waveTextTop(textboxstring);
    }
    ShowCurrentFittedTrace();
}

void showPassDone() { ui::setCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, fitEvaluations + numeval); }

// The end of a run: a stopped one puts its best point into the model by a
// whole evaluation; a finished one ranks the vertices first and reports the
// best in the text box and the log.
void finishRun(int best, bool stopped) {
    if (stopped) {
        RunStopHold hold;
        waveClosingEvaluation(best);
        return;
    }
    char line[80];
    for (int c = 0; c < ndim; ++c) {
        std::snprintf(line, sizeof line, "Rank vertex=%d ssq=%.2e", c, vertex[0][c]);
        waveTextTop(line);
    }
    std::snprintf(line, sizeof line, "Best vertex=%d ssq=%.2e", best, vertex[0][best]);
    waveTextTop(line);
    waveClosingEvaluation(best);
    logPoint("DONE k's= ", best);
    waveLog("low=%d,", best);
    waveLog("ssq=%.3e fres=%.3e\n", vertex[0][best], fracresidual);
    ShowCurrentFittedTrace();
}

}  // namespace

int wave_simplex() {
    i_numcurves = slotsInFit();
    numeval = 1;
    CONVERGE = 0;
    if (nvar < 1) {
        // With every parameter fixed there is nothing to move.
        waveClosingEvaluation(bestvertex);
        return 2;
    }
    ui::setCtrlVal(panelHandleFitData, FITDATA_STATUS, 4);
    FitProblem problem;
    problem.evaluate = waveEvaluateWithinLimits;
    problem.floor = slotSumOfSquaresFloor();
    // Trial rates stay positive (a negative one becomes a tenth of its
    // size); so do the profile's amplitudes and time constants.
    problem.positive = true;
    problem.scale = waveScale;
    problem.limitTable = waveLimitTable();
    problem.limitRows = waveLimitRows();
    problem.limitsInForce = WAVE_FITLIMITS != 0;
    // The check of a claimed minimum: Levenberg-Marquardt on the residuals
    // of the slots, simulated in single precision.
    problem.residuals = slotResiduals;
    problem.precision = FLT_EPSILON;
    problem.iterations = wave_numiterations;
    problem.localSearchCounts = true;
    problem.stop = stopAsked;
    problem.stopAfterStep = stopAsked;
    problem.pass = showPass;
    problem.passDone = showPassDone;
    problem.finish = finishRun;
    // What the verdict reads of the fit: its parameters by name, the limits
    // that hold them (probed with the objective unlimited, the best point
    // put back afterwards), the alignments held at the edge of their search.
    problem.rowName = waveRowName;
    problem.rowUnit = waveRowUnit;
    problem.fitted = "the fitted waveforms";
    problem.evaluateUnlimited = waveEvaluateUnlimited;
    problem.putFitBack = waveFitBack;
    problem.ownDoubts = alignmentEdges;
    problem.methodDoubt = ratesFastForTheStep;
    const int result = simplexSearch(problem);
    fitEvaluations += numeval;
    return result;
}

void startWaveFitEvaluations() { fitEvaluations = 0; }
int waveFitEvaluations() { return fitEvaluations; }

void wave_extract(int show) {
    for (int j = 1; j <= nvar; ++j) vertex[j][0] = vertex[j][bestvertex];
    const long long total = pointsInFit();
    const double normalised = total > 0 ? vertex[0][bestvertex] / static_cast<double>(total) : 0.0;
    waveLog("numevals=%d normresids=%.2e numrestarts=%d\n", numeval, normalised, numrestarts);
    char line[160];
    std::snprintf(line, sizeof line, "numevals=%d resids=%.2e normresids=%.2e numrestarts=%d", numeval,
                  vertex[0][bestvertex], normalised, inumrestart);
    waveComposeLine(line);
    if (show > 0) ui::setCtrlVal(panelHandleFitData, FITDATA_SSQ, normalised);
}

}  // namespace ivale
