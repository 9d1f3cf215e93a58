#include "core/q_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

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
#include "shared/run_stimulus.h"
#include "shared/shared_state.h"

namespace ivale {

namespace {

QSolution& lastSolution() {
    static QSolution s;
    return s;
}

// Loads the working set of the active model form (the table form copies the
// table set; the grid form runs kload).
void loadWorkingSet() {
    if (i_ModelInterface == 1) kload();
    else tableload();
}

std::string format(const char* fmt, double a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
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
        for (int r = 1; r <= s.n; ++r) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "    %.2e State %d probability  ", s.p[r], s.map[r]);
            ui::insertTextBoxLine(panelHandleQ, results, -1, buf);
        }
    }
    ui::insertTextBoxLine(panelHandleQ, results, -1, "\n");
    ui::insertTextBoxLine(panelHandleQ, results, -1, "\n");
    // Only a unique equilibrium can be taken as start occupancies.
    ui::setCtrlAttribute(panelHandleQ, QMATRIX_INSERT, ui::ATTR_DIMMED, s.unique() ? 0 : 1);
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

// SolveQ, the panel brought up (`display`) or, shown already, only listed
// again.
int solveQ(bool list, bool display, int t) {
    if (t < 0) t = 0;
    if (t > MAXDATAPTS - 1) t = MAXDATAPTS - 1;
    ui::setCtrlVal(panelHandleQ, QMATRIX_TIME, static_cast<double>(t) * adinterval);
    ui::setCtrlVal(panelHandleQ, QMATRIX_SAMPLE, t);
    if (!WAVEFORMFITTING) {
        if (i_ModelInterface == 1) {
            GetKValues();
            GetModValues();
        } else {
            GetTableKValues();
        }
        prepareRunStimulus();   // the stimulus at time t as a run would have it
    }
    if (display) {
        ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 1);
        ui::displayPanel(panelHandleQ);
    }
    loadWorkingSet();
    QSolution& s = lastSolution();
    s = solveQMatrix(workingRateSet(), runStimulus(), t, i_ModelInterface == 1 ? iSonoff : nullptr);
    if (s.rateNotFinite()) {
        const std::string why = rateNotFiniteMessage(s.rateFrom, s.rateTo);
        if (list) listRefusal(why);
        ui::messagePopup("! Error", why);
        return SOLVEQ_RATE_NOT_FINITE;
    }
    for (int i = 1; i <= NUM_STATES; ++i) TkiSonoff[i] = s.takesPart[i];
    for (int i = 0; i <= NUM_STATES; ++i) q_probabilities[i] = s.probabilities[i];
    if (list) listSolution(s);
    int status = 0;
    if (!s.unique()) status |= SOLVEQ_NOT_UNIQUE;
    if (s.eigenvaluesMissing > 0) status |= SOLVEQ_EIGENVALUES_MISSING;
    return status;
}

}  // namespace

int SolveQ(int show, int t) { return solveQ(show != 0, show != 0, t); }

const QSolution& lastQSolution() { return lastSolution(); }

void showQPanelAgain() {
    static bool solving = false;   // a solve that builds the stimulus again shows it once
    int shown = 0;
    if (solving || WAVEFORMFITTING != 0 || panelHandleQ <= 0 ||
        ui::getPanelAttribute(panelHandleQ, ui::ATTR_VISIBLE, shown) != ui::UI_OK || shown == 0)
        return;
    solving = true;
    double timeMs = 0.0;
    ui::getCtrlVal(panelHandleQ, QMATRIX_TIME, timeMs);
    solveQ(true, false, qSampleOfTime(timeMs));
    solving = false;
}

int qSampleOfTime(double timeMs) {
    int t = std::isfinite(timeMs) ? msToSamples(timeMs) : 1;
    if (t < 1) t = 1;
    if (t > MAXDATAPTS - 1) t = MAXDATAPTS - 1;
    return t;
}

int FxnQMatrix(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) SolveQ(1, 1);
    if (event == ui::EVENT_RIGHT_CLICK)
        ui::messagePopup("? Help",
                         "Solve the Q matrix for all eigen vectors in the absence of any stimulation\nin order to "
                         "calculate the various tau relaxation values.");
    return 0;
}
UI_CALLBACK(FxnQMatrix);

int FxnRecalculateQ(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        double timeMs = 0.0;
        ui::getCtrlVal(panelHandleQ, QMATRIX_TIME, timeMs);
        SolveQ(1, qSampleOfTime(timeMs));
    }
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
