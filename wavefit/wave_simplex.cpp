// The waveform fit's simplex: starting simplex of the rate fit, the loop,
// trial steps, local search and the closing of a run.
#include "wavefit/wave_simplex.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "analysis/simplex.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "engine/random_numbers.h"
#include "engine/run_progress.h"
#include "shared/sim_settings.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/ratetable_state.h"
#include "wavefit/fit_display.h"
#include "wavefit/rate_objective.h"
#include "wavefit/stim_objective.h"
#include "wavefit/wavefit_settings.h"
#include "wavefit/wavefit_state.h"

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

void columnSums() {
    for (int j = 1; j <= nvar; ++j) {
        double sum = 0.0;
        for (int c = 0; c < ndim; ++c) sum += vertex[j][c];
        vertex[j][ndim] = sum;
    }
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
    std::vfprintf(logdatafile, format, args);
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

void wave_refcon(int w, float a) {
    const double f1 = (1.0 - a) / (ndim - 1);
    const double f2 = f1 - a;
    const int trial = ndim + 1;
    for (int j = 1; j <= nvar; ++j) {
        double x = f1 * vertex[j][ndim] - f2 * vertex[j][w];
        if (expmodel == 10 && x < 0.0) x = std::fabs(x) / 10.0;
        vertex[j][trial] = x;
    }
    waveEvaluate(trial);
    if (vertex[0][trial] < vertex[0][w]) {
        for (int j = 1; j <= nvar; ++j) {
            vertex[j][ndim] += vertex[j][trial] - vertex[j][w];
            vertex[j][w] = vertex[j][trial];
        }
        vertex[0][w] = vertex[0][trial];
        ++numeval;
    }
}

void wave_localsearch(int v, int j, float c) {
    const double h = static_cast<double>(step[j]) * c * c / std::max(numeval, 1);
    const float xOld = static_cast<float>(vertex[j][v]);
    const float sOld = static_cast<float>(vertex[0][v]);
    auto fold = [](double x) { return x < 0.0 ? std::fabs(x) / 10.0 : x; };
    vertex[j][v] = fold(vertex[j][v] + h);
    waveEvaluate(v);
    if (vertex[0][v] > sOld) {
        vertex[j][v] = fold(xOld - h);
        waveEvaluate(v);
        if (vertex[0][v] > sOld) {
            vertex[j][v] = xOld;
            vertex[0][v] = sOld;
        }
    }
    vertex[j][ndim] += vertex[j][v] - xOld;
    ++numeval;
}

int wave_simplex() {
    const long long total = pointsInFit();
    const double T = total > 0 ? static_cast<double>(total) : 1.0;
    i_numcurves = slotsInFit();
    numeval = 1;
    CONVERGE = 0;
    const int panel = panelHandleFitData;
    if (nvar < 1) {
        // With every parameter fixed there is nothing to move.
        waveClosingEvaluation(bestvertex);
        return 2;
    }
    columnSums();
    ui::setCtrlVal(panel, FITDATA_STATUS, 4);

    int worst = 0, best = 0;
    bool done = false;
    auto stopRun = [&] {
        // The best point goes into the model by a whole evaluation.
        RunStopHold hold;
        waveClosingEvaluation(bestvertex);
        return 3;
    };
    const double zero = slotSumOfSquaresFloor();
    auto residual = [&] { return simplexSpread(vertex[0][worst], vertex[0][best], zero); };
    while (!done) {
        if (stopAsked()) return stopRun();
        ui::setCtrlVal(panel, FITDATA_SSQ, vertex[0][bestvertex] / T);
        ui::setCtrlVal(panel, FITDATA_EVALUATIONS, numeval);
        if (PRINTLOG) {
            waveLog("eval#%d k's= ", numeval);
            logPoint("", bestvertex);
            waveLog("low=%d,", bestvertex);
            waveLog("ssq=%.3e fres=%.3e\n", vertex[0][bestvertex], fracresidual);
        } else {
            waveTextTop(textboxstring);
        }
        ShowCurrentFittedTrace();

        const int previous = best;
        for (int c = 0; c < ndim; ++c) {
            if (vertex[0][c] > vertex[0][worst]) worst = c;
            if (vertex[0][c] < vertex[0][best]) best = c;
        }
        bestvertex = best;
        int second = best;
        for (int c = 0; c < ndim; ++c)
            if (vertex[0][c] > vertex[0][second] && c != worst) second = c;

        fracresidual = residual();
        if (fracresidual < fractolerance) {
            for (int j = 1; j <= nvar - 1; ++j) wave_localsearch(best, j, 2.0f);
            fracresidual = residual();
            if (fracresidual < fractolerance) {
                CONVERGE = 1;
                done = true;
            }
        }
        if (numeval > wave_numiterations) done = true;

        wave_refcon(worst, -1.0f);
        if (stopAsked()) return stopRun();
        const double trial = vertex[0][ndim + 1];
        if (trial <= vertex[0][best]) {
            wave_refcon(worst, 2.0f);
        } else if (vertex[0][second] <= trial) {
            const double saved = vertex[0][worst];
            wave_refcon(worst, 0.5f);
            if (best != previous) wave_localsearch(best, nvar, 0.55f);
            if (stopAsked()) return stopRun();
            if (saved <= vertex[0][ndim + 1]) {
                for (int c = 0; c < ndim; ++c) {
                    if (c != best) {
                        for (int j = 1; j <= nvar; ++j) vertex[j][c] = (vertex[j][best] + vertex[j][c]) * 0.5;
                        waveEvaluate(c);
                    }
                    ++numeval;
                }
            }
            columnSums();
        }
        ui::setCtrlVal(panel, FITDATA_EVALUATIONS, numeval);
    }

    int best2 = best;
    for (int c = 0; c < ndim; ++c)
        if (vertex[0][c] < vertex[0][best2]) best2 = c;
    char line[80];
    for (int c = 0; c < ndim; ++c) {
        std::snprintf(line, sizeof line, "Rank vertex=%d ssq=%.2e", c, vertex[0][c]);
        waveTextTop(line);
    }
    bestvertex = best2;
    std::snprintf(line, sizeof line, "Best vertex=%d ssq=%.2e", bestvertex, vertex[0][bestvertex]);
    waveTextTop(line);
    waveClosingEvaluation(bestvertex);
    logPoint("DONE k's= ", bestvertex);
    waveLog("low=%d,", bestvertex);
    waveLog("ssq=%.3e fres=%.3e\n", vertex[0][bestvertex], fracresidual);
    ShowCurrentFittedTrace();
    return CONVERGE ? 1 : 2;
}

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
