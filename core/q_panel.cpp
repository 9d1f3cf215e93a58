#include "core/q_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/simulation_run.h"
#include "engine/ms_to_samples.h"
#include "core/output_trace.h"
#include "core/settings_panels.h"
#include "core/stimulus_panel.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model/working_rates.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "shared/panel_hooks.h"
#include "shared/run_stimulus.h"
#include "shared/shared_state.h"
#include "shared/whole_command.h"

namespace ivale {

namespace {

QSolution& lastSolution() {
    static QSolution s;
    return s;
}

// Loads the working matrix of the active model form (the table form copies
// the table's rates; the grid form runs kload).
void loadWorkingSet() {
    if (i_ModelInterface == 1) kload();
    else tableload();
}

std::string format(const char* fmt, double a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// Why a Q that is no rate matrix has no equilibrium (two lines of the
// results box).
std::vector<std::string> notRateMatrixLines(const QSolution& s) {
    return {"No equilibrium: " + notRateMatrixReason(s) + ", so this is no rate matrix.",
            "Least-squares solution of p Q = 0 with sum p = 1 (some may be below 0):"};
}

void listSolution(const QSolution& s) {
    const int qText = QMATRIX_QTEXT, results = QMATRIX_RESULTS;
    ui::resetTextBox(panelHandleQ, qText, "");
    ui::insertTextBoxLine(panelHandleQ, qText, -1, "Q=");
    for (int r = 1; r <= s.n; ++r) {
        std::string line;
        for (int c = 1; c <= s.n; ++c) line += format("%.1e    ", s.q[(r - 1) * s.n + (c - 1)]);
        ui::insertTextBoxLine(panelHandleQ, qText, -1, line);
    }
    ui::insertTextBoxLine(panelHandleQ, qText, -1, "");

    ui::resetTextBox(panelHandleQ, results, "");
    ui::insertTextBoxLine(panelHandleQ, results, -1, "Relaxation time constants");
    // The eigenvalue of each closed group is zero up to rounding: it has no
    // time constant and is not listed.
    double scale = 0.0;
    for (int r = 1; r <= s.n; ++r) scale = std::max(scale, std::fabs(static_cast<double>(s.q[(r - 1) * s.n + (r - 1)])));
    for (int i = 1; i <= s.n; ++i) {
        if (!(s.wr[i] < 1.0e-06)) continue;
        if (std::fabs(s.wr[i]) <= 1.0e-9 * scale) continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, "    Tau(%d)=%f ms", i, -1000.0 / s.wr[i]);
        ui::insertTextBoxLine(panelHandleQ, results, -1, buf);
    }
    if (s.eigenvaluesMissing > 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "    %d eigenvalue(s) not found: the QR iteration did not converge.", s.eigenvaluesMissing);
        ui::insertTextBoxLine(panelHandleQ, results, -1, buf);
    }
    ui::insertTextBoxLine(panelHandleQ, results, -1, "");
    ui::insertTextBoxLine(panelHandleQ, results, -1, "Equilibrium Probabilities");
    if (!s.unique()) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "    Not unique: the states fall into %d separate closed groups, so the equilibrium "
                      "depends on the start.",
                      s.closedGroups);
        ui::insertTextBoxLine(panelHandleQ, results, -1, buf);
    } else {
        if (!s.rateMatrix())
            for (const std::string& line : notRateMatrixLines(s))
                ui::insertTextBoxLine(panelHandleQ, results, -1, "    " + line);
        for (int r = 1; r <= s.n; ++r) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "    %.2e State %d probability  ", s.p[r], s.map[r]);
            ui::insertTextBoxLine(panelHandleQ, results, -1, buf);
        }
    }
    ui::insertTextBoxLine(panelHandleQ, results, -1, "\n");
    ui::insertTextBoxLine(panelHandleQ, results, -1, "\n");
    // Only a unique equilibrium can be taken as start occupancies.
    ui::setCtrlAttribute(panelHandleQ, QMATRIX_INSERT, ui::ATTR_DIMMED, s.unique() && s.rateMatrix() ? 0 : 1);
}

// A refused solve: the panel keeps no results of an earlier model and
// offers nothing to insert.
void listRefusal(const std::string& why) {
    ui::resetTextBox(panelHandleQ, QMATRIX_QTEXT, "");
    ui::resetTextBox(panelHandleQ, QMATRIX_RESULTS, "");
    ui::insertTextBoxLine(panelHandleQ, QMATRIX_RESULTS, -1, "Not solved:");
    ui::insertTextBoxLine(panelHandleQ, QMATRIX_RESULTS, -1, why);
    ui::setCtrlAttribute(panelHandleQ, QMATRIX_INSERT, ui::ATTR_DIMMED, 1);
}

bool qPanelShown() {
    int visible = 0;
    return panelHandleQ > 0 && ui::getPanelAttribute(panelHandleQ, ui::ATTR_VISIBLE, visible) == ui::UI_OK &&
           visible != 0;
}

// The sample solved at and its time on the current grid, in the panel's boxes.
void showSolvedSample(int t) {
    ui::setCtrlVal(panelHandleQ, QMATRIX_TIME, static_cast<double>(t) * adinterval);
    ui::setCtrlVal(panelHandleQ, QMATRIX_SAMPLE, t);
}

// A solve of the working set built aside: the solution, or why it was
// refused, and the status bits.
struct QSolved {
    QSolution solution;
    std::string refusal;   // why nothing was solved
    int status = 0;
};

// Solves the working set of the active form, as the globals hold it, at
// sample t of the stimulus a run would use.
QSolved solveAside(int t) {
    QSolved q;
    int from = 0, to = 0;
    double tiny = 0.0;
    if (!ratesHeldInWorkingSet(from, to, tiny)) {
        q.refusal = rateTooSmallMessage(from, to, tiny);
        q.status = SOLVEQ_RATE_TOO_SMALL;
        return q;
    }
    loadWorkingSet();
    QSolution& s = q.solution;
    s = solveQMatrix(workingRateSet(), runStimulus(), t, i_ModelInterface == 1 ? iSonoff : nullptr);
    if (s.rateNotFinite()) {
        q.refusal = rateNotFiniteMessage(s.rateFrom, s.rateTo);
        q.status = SOLVEQ_RATE_NOT_FINITE;
        return q;
    }
    if (!s.unique()) q.status |= SOLVEQ_NOT_UNIQUE;
    else if (!s.rateMatrix()) q.status |= SOLVEQ_NOT_RATE_MATRIX;
    if (s.eigenvaluesMissing > 0) q.status |= SOLVEQ_EIGENVALUES_MISSING;
    return q;
}

// A solution taken: the states that take part and the equilibrium.
void takeSolved(QSolved& q) noexcept {
    if (!q.refusal.empty()) return;
    std::swap(lastSolution(), q.solution);
    const QSolution& s = lastSolution();
    for (int i = 1; i <= NUM_STATES; ++i) TkiSonoff[i] = s.takesPart[i];
    for (int i = 0; i <= NUM_STATES; ++i) q_probabilities[i] = s.probabilities[i];
}

// What was solved (listed when `list`), or why not.
void showSolved(const QSolved& q, bool list) {
    if (!q.refusal.empty()) {
        if (list) listRefusal(q.refusal);
        ui::messagePopup("! Error", q.refusal);
        return;
    }
    const QSolution& s = lastSolution();
    // A model without a rate has no Q matrix to list: the panel says so.
    if (list && s.n == 0) listRefusal("No states connected: no rate above 0 joins two states of the model.");
    else if (list) listSolution(s);
}

int solveWorkingSet(bool list, int t) {
    QSolved q = solveAside(t);
    takeSolved(q);
    showSolved(q, list);
    return q.status;
}

// The model read from its panels (unless a fit's trial or a command's run
// solves) and the stimulus a run would have, for a solve.
void prepareSolve() {
    if (!runReadsPanels()) return;
    if (i_ModelInterface == 1) {
        GetKValues();
        GetModValues();
    } else {
        GetTableKValues();
    }
    prepareRunStimulus();   // the stimulus at time t as a run would have it
}

// The Q panel's command: the solve at sample t, listed on the panel shown.
void solveOnThePanel(int t) {
    runCommand(
        [t]() -> std::optional<QSolved> {
            prepareSolve();
            return solveAside(t);
        },
        takeSolved,
        [t](const QSolved& q) {
            showSolvedSample(t);
            ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 1);
            ui::displayPanel(panelHandleQ);
            showSolved(q, true);
        },
        [](MemoryEnd end) {
            return wholeCommandWords(end, "solve", "solved", "the Q matrix",
                                     "the panel, the start occupancies it offers and the states in use are as they were");
        });
}

}  // namespace

std::string notRateMatrixReason(const QSolution& s) {
    std::string rate = "the rate from state " + std::to_string(s.irregularFrom) +
                       (s.irregularFrom == s.irregularTo ? " to itself" : " to state " + std::to_string(s.irregularTo));
    if (!std::isfinite(s.irregularRate)) return rate + " is not a finite number";
    char value[64];
    std::snprintf(value, sizeof value, " is %g /s", s.irregularRate);
    return rate + value + (s.irregularFrom == s.irregularTo ? ", not 0" : ", below 0");
}

int SolveQ(int show, int t) {
    if (t < 0) t = 0;
    if (t > MAXDATAPTS - 1) t = MAXDATAPTS - 1;
    // A silent solve (a run's equilibrium start) leaves the time and sample
    // of a shown panel with the results listed for them.
    if (show != 0 || !qPanelShown()) showSolvedSample(t);
    prepareSolve();
    if (show) {
        ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 1);
        ui::displayPanel(panelHandleQ);
    }
    return solveWorkingSet(show != 0, t);
}

const QSolution& lastQSolution() { return lastSolution(); }

namespace {

// The sample of the time the Q panel shows, on the grid in place. The time
// is read as a float: a count of samples times the float interval, as the
// panel writes it, is then the decimal shown, and reading it gives the same
// sample back.
int qSampleShown() {
    double timeMs = 0.0;
    ui::getCtrlVal(panelHandleQ, QMATRIX_TIME, timeMs);
    return qSampleOfTime(static_cast<float>(timeMs));
}

}  // namespace

void showQPanelAgain() {
    static bool solving = false;   // a solve that builds the stimulus again shows it once
    if (solving || WAVEFORMFITTING != 0 || !qPanelShown()) return;
    // Over on every way out (memory running out in the solve included).
    struct Solving {
        Solving() { solving = true; }
        ~Solving() { solving = false; }
    } within;
    // The panel stays at the time it shows, at that time's sample on the
    // grid in place (the stimulus keeps its times).
    const int t = qSampleShown();
    showSolvedSample(t);
    // From the globals as they stand, not the panels: this is called while
    // other commands are still writing them (a parameter file read, a new
    // grid), so reading the panels could undo what was just set.
    solveWorkingSet(true, t);
}
[[maybe_unused]] static const bool qPanelGridHookBound = (qPanelGridHook = showQPanelAgain, true);

int qSampleOfTime(double timeMs) {
    int t = std::isfinite(timeMs) ? msToSamples(timeMs) : 1;
    if (t < 1) t = 1;
    if (t > MAXDATAPTS - 1) t = MAXDATAPTS - 1;
    return t;
}

int FxnQMatrix(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) solveOnThePanel(1);
    if (event == ui::EVENT_RIGHT_CLICK)
        ui::messagePopup("? Help",
                         "Solve the Q matrix for all eigen vectors in the absence of any stimulation\nin order to "
                         "calculate the various tau relaxation values.");
    return 0;
}
UI_CALLBACK(FxnQMatrix);

int FxnRecalculateQ(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) solveOnThePanel(std::clamp(qSampleShown(), 0, MAXDATAPTS - 1));
    if (event == ui::EVENT_RIGHT_CLICK)
        ui::messagePopup("? Help",
                         "Recalculate equilibrium probabilities determined from q-matrix using the time entered "
                         "into panel.");
    return 0;
}
UI_CALLBACK(FxnRecalculateQ);

int FxnQuitQ(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 0);
        ui::hidePanel(panelHandleQ);
    }
    if (event == ui::EVENT_RIGHT_CLICK) ui::messagePopup("? Help", "Close the panel.");
    return 0;
}
UI_CALLBACK(FxnQuitQ);

int FxnInsertInitProb(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        for (int i = 1; i <= NUM_STATES; ++i) f_initialconditions[i] = q_probabilities[i];
    if (event == ui::EVENT_RIGHT_CLICK)
        ui::messagePopup("? Help", "Use equilibrium probabilities determined from q-matrix as starting conditions.");
    return 0;
}
UI_CALLBACK(FxnInsertInitProb);

}  // namespace ivale
