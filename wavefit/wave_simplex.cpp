// The waveform fit's simplex: starting simplex of the rate fit, the runs of
// the engine's search with the waveform objective, progress and stop, and
// the closing of a run.
#include "wavefit/wave_simplex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "analysis/fit_doubts.h"
#include "engine/random_numbers.h"
#include "engine/run_progress.h"
#include "fileio/point_numbers.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/grid_links.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "shared/ratetable_state.h"
#include "shared/sim_settings.h"
#include "shared/fit_state.h"
#include "shared/wavefit_state.h"
#include "wavefit/fit_display.h"
#include "wavefit/integration_step_doubt.h"
#include "wavefit/stim_objective.h"
#include "wavefit/wavefit_settings.h"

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

void logPoint(const char* head, std::span<const double> x) {
    waveLog("%s", head);
    for (double value : x) waveLog("%0.3e, ", value);
}

// Adds free parameter d: start value, list row, code.
void addFree(FreeRates& free, int p, double value, int code) {
    if (free.size() >= MAXFITVARS) return;
    free.values.push_back(value);
    free.rows.push_back(p);
    free.codes.push_back(code);
}

// The limit row of free parameter d of the fit in progress: the rate fit's
// row of the parameter list, the profile fit's own row d.
const double* limitRow(const WaveFit& fit, int d) {
    return fit.profile ? stim_hiloparameter[d] : wave_hiloparameter[fit.free.rows[d - 1]];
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

double waveEvaluate(const WaveFit& fit, std::span<const double> x) {
    return fit.profile ? wave_stimsumofsquares(x) : wave_sumofsquares(fit.free, x);
}

bool waveClosingEvaluation(const WaveFit& fit, std::span<const double> x) {
    return fit.profile ? wave_stimfunc(x) : wave_fitted(fit.free, x);
}

namespace {
// A point scored aside (the verdict's probes): the slots evaluated with its
// rates, the model left as it is.
bool waveTrialEvaluation(const WaveFit& fit, std::span<const double> x) {
    return fit.profile ? wave_stimfunc(x) : wave_func(fit.free, x);
}
}  // namespace

void startProgress(WaveFit& fit, const std::vector<double>& objectives, int column) {
    const int ndim = static_cast<int>(objectives.size());
    pickBestVertex([&objectives](int i) { return objectives[i]; }, ndim, fit.low);
    progressLine(0, fit.low, objectives[fit.low], objectives[column]);
}

FreeRates collectFreeRates() {
    FreeRates free;
    int p = 1;
    if (i_ModelInterface == 0) {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) {
                if (!(Tk[i][j] > 0.0f) || p > WAVE_FIT_PARAMETERS) continue;
                if (wave_fixedvar[p] == 0) addFree(free, p, Tk[i][j], 10000 + 100 * i + j);
                ++p;
            }
    } else if (i_ModelInterface == 1) {
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            if (!*stateSwitch[gridLinks[n].lower] || !*stateSwitch[gridLinks[n].higher]) continue;
            if (wave_fixedvar[p] == 0) addFree(free, p, static_cast<float>(*gridRateOn[n]), n);
            if (wave_fixedvar[p + 1] == 0) addFree(free, p + 1, static_cast<float>(*gridRateOff[n]), -n);
            p += 2;
        }
    }
    return free;
}

void wavefit_firstvertex(WaveFit& fit, int R) {
    fit.profile = false;
    fit.low = 0;
    fit.free = collectFreeRates();
    const int nvar = fit.free.size();
    const int ndim = nvar + 1;
    // the table form spreads by f_wave_stepsize, the grid form by f_stepsize
    const float spread = i_ModelInterface == 0 ? f_wave_stepsize : f_stepsize;
    fit.steps.assign(nvar + 1, 0.0);
    for (int d = 1; d <= nvar; ++d) fit.steps[d] = static_cast<float>(spread * fit.free.values[d - 1] * U());
    const std::vector<double>& step = fit.steps;

    std::vector<double> x0 = fit.free.values;
    if (R == 2 || fit.seeds.size() != x0.size()) fit.seeds = x0;
    if (WAVE_FITLIMITS && R >= 0) {
        for (int j = 1; j <= nvar; ++j) {
            const double* row = wave_hiloparameter[fit.free.rows[j - 1]];
            if (x0[j - 1] < row[0] || x0[j - 1] > row[1]) x0[j - 1] = (row[1] - row[0]) / 2.0 + row[0];
        }
    }
    std::vector<double> objectives(ndim, 0.0);
    std::vector<std::vector<double>> points(1, x0);
    waveComposeLine("fv0...");
    objectives[0] = wave_sumofsquares(fit.free, points[0]);
    startProgress(fit, objectives, 0);
    fit.start.points = points;
    fit.start.objectives.assign(1, objectives[0]);
    if (R == -1) return;

    for (int i = 1; i < ndim; ++i) {
        std::vector<double> point(nvar);
        for (int j = 1; j <= nvar; ++j) {
            const double x = x0[j - 1];
            const double M = x * vectorfraction * (ndim / 2 - i) / R;
            const float r = static_cast<float>(U());
            double v;
            if (r < 0.3333333f) {
                v = std::sqrt(i) / 10.0 + x + M + step[j];
                v += step[static_cast<int>(U() * nvar)];
            } else if (r <= 0.66666667f) {
                v = U() * x + M;
                v += U() * step[j] + std::sqrt(i) / 10.0;
            } else {
                v = x / U() + M;
                v += step[j] / (U() + 0.1) + std::sqrt(i) / 10.0;
            }
            v = std::fabs(v);
            if (WAVE_FITLIMITS) {
                const double* row = wave_hiloparameter[fit.free.rows[j - 1]];
                if (v > row[1])
                    v = x + U() * (row[1] - x);
                else if (v < row[0])
                    v = x + U() * (row[0] - x);
            }
            point[j - 1] = v;
        }
        points.push_back(point);
        objectives[i] = wave_sumofsquares(fit.free, points[i]);
        startProgress(fit, objectives, i);
        ShowCurrentFittedTrace();
    }
    char line[64];
    std::snprintf(line, sizeof line, "fv%d... ", ndim);
    waveComposeLine(line);

    waveLog("REST OF VERTEX FUNCS -- IN FIRST VERTEX\n");
    for (int i = 0; i < ndim; ++i) {
        for (int j = 1; j <= nvar; ++j) waveLog("FV vertex[%2d][%2d]=%.3e, ", j, i, points[i][j - 1]);
        waveLog("ssq=%.4e\n", objectives[i]);
    }
    int best = 0;
    for (int i = 1; i < ndim; ++i)
        if (objectives[i] < objectives[best]) best = i;
    fit.low = best;
    std::snprintf(line, sizeof line, "fv done...best in fv is %d", best);
    waveComposeLine(line);
    objectives[best] = wave_sumofsquares(fit.free, points[best]);
    startProgress(fit, objectives, best);
    waveLog("FV DONE IN FIRST VERTEX: bestvertex=%d ssq=%.4e\n", fit.low, objectives[fit.low]);
    waveComposeLine("Enter fit...");
    fit.start.points = std::move(points);
    fit.start.objectives = std::move(objectives);
}

namespace {

// Evaluations of the fit in progress in its finished runs.
int fitEvaluations = 0;

// The vertex the progress lines name best, as the search stands: where the
// search names its best anew (each pass, and its end) the lines take it, and
// every evaluation moves it to the lowest non-zero score among the vertices.
class ProgressBest {
public:
    explicit ProgressBest(WaveFit& fit) : fit_(fit) {}
    int at(const SimplexState& s) {
        if (s.namings != seen_) {
            fit_.low = s.bestvertex;
            seen_ = s.namings;
        }
        return fit_.low;
    }
    void evaluated(const SimplexState& s, int column) {
        at(s);
        pickBestVertex([&s](int i) { return s.vertex(0, i); }, s.ndim, fit_.low);
        progressLine(s.numeval, fit_.low, s.vertex(0, fit_.low), s.vertex(0, column));
    }

private:
    WaveFit& fit_;
    int seen_ = 0;
};

// Progress of the running waveform fit on the fit panel, the text box and
// the fitting log, before every pass of the search.
void showPass(ProgressBest& progress, const SimplexState& s) {
    const int best = progress.at(s);
    const long long total = pointsInFit();
    const double T = total > 0 ? static_cast<double>(total) : 1.0;
    const int panel = panelHandleFitData;
    ui::setCtrlVal(panel, FITDATA_SSQ, s.vertex(0, best) / T);
    ui::setCtrlVal(panel, FITDATA_EVALUATIONS, fitEvaluations + s.numeval);
    if (PRINTLOG) {
        waveLog("eval#%d k's= ", s.numeval);
        logPoint("", s.point(best));
        waveLog("low=%d,", best);
        waveLog("ssq=%.3e fres=%.3e\n", s.vertex(0, best), s.fracresidual);
    } else {
        waveTextTop(textboxstring);
    }
    ShowCurrentFittedTrace();
}

// The end of a run: a stopped one puts its best point into the model by a
// whole evaluation; a finished one ranks the vertices first and reports the
// best in the text box and the log.
void finishRun(const WaveFit& fit) {
    const SimplexResult& r = fit.result;
    const std::vector<double>& best = r.vertices[r.best];
    if (r.code() == 3) {
        RunStopHold hold;
        waveClosingEvaluation(fit, best);
        return;
    }
    char line[80];
    for (int c = 0; c < static_cast<int>(r.objectives.size()); ++c) {
        std::snprintf(line, sizeof line, "Rank vertex=%d ssq=%.2e", c, r.objectives[c]);
        waveTextTop(line);
    }
    std::snprintf(line, sizeof line, "Best vertex=%d ssq=%.2e", r.best, r.objectives[r.best]);
    waveTextTop(line);
    waveClosingEvaluation(fit, best);
    logPoint("DONE k's= ", best);
    waveLog("low=%d,", r.best);
    waveLog("ssq=%.3e fres=%.3e\n", r.objectives[r.best], r.fracresidual);
    ShowCurrentFittedTrace();
}

// A free parameter of the waveform fit as the fit-limits panel names it (a
// rate by its states, a stimulus-profile parameter by its role), and the
// unit of its value.
std::string waveRowName(const WaveFit& fit, int row) {
    int from = 0, to = 0;
    const FreeRates& free = fit.free;
    if (fit.profile && row >= 1 && row <= 4) {
        const char* names[5] = {"", "Amplitude 1", "Tau 1", exponential_rise ? "Rise tau" : "Amplitude 2", "Tau 2"};
        return names[row];
    }
    if (!fit.profile && row >= 1 && row <= free.size() && rateOfCode(free.codes[row - 1], from, to))
        return "K" + std::to_string(from) + "," + std::to_string(to);
    return "parameter " + std::to_string(row);
}

const char* waveRowUnit(bool profile, int row) {
    if (!profile || row < 1 || row > 4) return "";
    return row == 1 || (row == 3 && !exponential_rise) ? " M" : " ms";
}

// Every rate is a scale, as is each time constant of a stimulus profile.
bool waveScale(bool profile, int p) {
    if (!profile) return true;
    return p == 2 || (p == 3 && exponential_rise) || (p == 4 && num_exponentials == 2);
}

// The problem of the fit in progress: the objective its kind chooses,
// every point it scores within the limits in force and a rate at 0 or above
// (a trial beyond a limit is moved onto it before the objective unpacks it
// into the model: the objective's penalty grows with the distance in the
// parameter's own units, too slowly for a concentration in M to hold the
// search); trial values kept positive (a negative one becomes a tenth of its
// size); the check of a claimed minimum by Levenberg-Marquardt on the slots'
// residuals, simulated in single precision; and what the verdict reads of
// the fit: its parameters by name, the limits that hold them (probed with
// the objective unlimited, the best point put back afterwards), the
// alignments held at the edge of their search, the rates too fast for the
// integration step.
FitProblem waveProblem(const WaveFit& fit) {
    const int nvar = fit.nvar();
    FitProblem problem;
    SimplexProblem& search = problem.search;
    search.objective = [&fit](std::span<double> x) {
        for (int p = 1; p <= static_cast<int>(x.size()); ++p) {
            double lo = fit.profile ? -HUGE_VAL : 0.0, hi = HUGE_VAL;
            if (WAVE_FITLIMITS) {
                const double* row = limitRow(fit, p);
                lo = std::max(lo, row[0]);
                hi = row[1];
            }
            if (lo <= hi) x[p - 1] = std::clamp(x[p - 1], lo, hi);
        }
        return waveEvaluate(fit, x);
    };
    search.residuals = slotResiduals;
    search.floor = slotSumOfSquaresFloor();
    search.precision = FLT_EPSILON;
    search.positive = true;
    search.limitsInForce = WAVE_FITLIMITS != 0;
    search.tolerance = fractolerance;
    search.iterations = wave_numiterations;
    search.localSearchCounts = true;
    search.steps.assign(fit.steps.begin() + std::min<std::size_t>(1, fit.steps.size()), fit.steps.end());
    search.steps.resize(nvar, 0.0);
    for (int p = 1; p <= nvar; ++p) {
        const double* row = limitRow(fit, p);
        search.lower.push_back(row[0]);
        search.upper.push_back(row[1]);
        search.scale.push_back(waveScale(fit.profile, p));
    }
    // An end on a limit goes on from the rates the fit started from, pulled
    // inside the limits (as well as from the end pulled back inside).
    if (!fit.profile && search.limitsInForce)
        search.otherStarts = [seeds = fit.seeds](std::span<const double> x, std::vector<std::vector<double>>& starts) {
            if (seeds.size() == x.size()) starts.push_back(seeds);
        };
    search.stop = [](const SimplexState&) { return stopAsked(); };
    search.stopAfterStep = search.stop;
    const FreeRates& free = fit.free;
    problem.rowName = [&fit](int row) { return waveRowName(fit, row); };
    problem.rowUnit = [profile = fit.profile](int row) { return waveRowUnit(profile, row); };
    problem.fitted = "the fitted waveforms";
    if (!fit.profile)
        problem.undeterminedAdvice = "together with waveforms at another concentration or under another protocol";
    // The objective with no limit applied: the slots' sum of squares of the
    // point as its trial unpacks it, without a line of progress. The fit is
    // over: a stop asks nothing of these evaluations, which run to their end.
    problem.objectiveUnlimited = [&fit](std::span<double> x) {
        RunStopHold hold;
        return waveTrialEvaluation(fit, x) ? slotSumOfSquares() : WAVE_TRIAL_PENALTY;
    };
    // After those probes: the model, the compared traces and their squared
    // residuals those of the best point again.
    problem.putFitBack = [&fit] {
        if (fit.result.vertices.empty()) return;
        RunStopHold hold;
        if (waveClosingEvaluation(fit, fit.result.vertices[fit.result.best])) slotSumOfSquares();
    };
    problem.ownDoubts = alignmentEdges;
    if (!fit.profile)
        problem.methodDoubt = [&free](std::span<const double> best, std::vector<int>& rows, std::string& clause) {
            ratesFastForTheStep(free, best, rows, clause);
        };
    return problem;
}

}  // namespace

int wave_simplex(WaveFit& fit) {
    i_numcurves = slotsInFit();
    if (fit.nvar() < 1) {
        // With every parameter fixed there is nothing to move.
        if (!fit.start.points.empty()) waveClosingEvaluation(fit, fit.start.points[0]);
        numeval = 1;
        return 2;
    }
    ui::setCtrlVal(panelHandleFitData, FITDATA_STATUS, 4);
    FitProblem problem = waveProblem(fit);
    ProgressBest progress(fit);
    problem.search.evaluated = [&progress](const SimplexState& s, int column) { progress.evaluated(s, column); };
    problem.search.pass = [&progress](const SimplexState& s) { showPass(progress, s); };
    problem.search.passDone = [](const SimplexState& s) {
        ui::setCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, fitEvaluations + s.numeval);
    };
    // The other starts of an end on a limit are tried once in a fit.
    problem.search.tryOtherStarts = !fit.othersTried;
    fit.result = simplexSearch(problem.search, fit.start);
    fit.othersTried = fit.othersTried || fit.result.otherStartsTried > 0;
    finishRun(fit);
    numeval = fit.result.evaluations;
    fitEvaluations += numeval;
    return fit.result.code();
}

void startWaveFitEvaluations() { fitEvaluations = 0; }
int waveFitEvaluations() { return fitEvaluations; }

std::vector<double> closeRun(const WaveFit& fit) {
    const SimplexResult& r = fit.result;
    if (r.vertices.empty()) return fit.start.points.empty() ? std::vector<double>() : fit.start.points[0];
    bestvertex = r.best;
    return r.vertices[r.best];
}

void wave_extract(WaveFit& fit, int show) {
    closeRun(fit);
    const double squares = fit.result.objectives.empty() ? 0.0 : fit.result.objectives[fit.result.best];
    const long long total = pointsInFit();
    const double normalised = total > 0 ? squares / static_cast<double>(total) : 0.0;
    waveComposeLine(reportRunEnd(squares, normalised).c_str());
    if (show > 0) ui::setCtrlVal(panelHandleFitData, FITDATA_SSQ, normalised);
}

std::string reportRunEnd(double squares, double normalised) {
    // The run just ended is run R - 1 of the wave_numrestarts runs (at least
    // one) whose numbers R start at 2; inumrestart is already the next R.
    const int run = inumrestart - 2, runs = std::max(wave_numrestarts, 1);
    waveLog("numevals=%d in run %d of %d (%d in the fit) normresids=%.2e\n", numeval, run, runs, fitEvaluations,
            normalised);
    char line[200];
    std::snprintf(line, sizeof line, "numevals=%d in run %d of %d (%d in the fit) resids=%.2e normresids=%.2e",
                  numeval, run, runs, fitEvaluations, squares, normalised);
    return line;
}

FitDoubts waveFitVerdict(const WaveFit& fit, int result) {
    if (fit.result.vertices.empty()) return fitVerdict(waveProblem(fit), FitResult(result));
    const std::vector<double> best = fit.result.vertices[fit.result.best];
    return fitVerdict(waveProblem(fit), fitResultOf(result, fit.result, best));
}

}  // namespace ivale
