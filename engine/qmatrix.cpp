#include "engine/qmatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/allocators.h"
#include "engine/eigenvalues.h"
#include "engine/linear_equations.h"
#include "engine/ms_to_samples.h"
#include "engine/rate_matrix.h"
#include "shared/shared_state.h"
#include "core/output_trace.h"
#include "core/settings_panels.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"

namespace ivale {

namespace {

// Number of closed groups of communicating states in the graph of positive
// off-diagonal entries of Q (positions 1..n). The equilibrium of a chain is
// unique exactly when there is one. `recurrent[r]` is set for the positions
// in a closed group; the others are left for good and hold nothing at
// equilibrium.
int countClosedGroups(const QSolution& s, std::vector<char>& recurrent) {
    const int n = s.n;
    std::vector<std::vector<char>> reach(n + 1, std::vector<char>(n + 1, 0));
    for (int r = 1; r <= n; ++r) {
        reach[r][r] = 1;
        for (int c = 1; c <= n; ++c)
            if (r != c && s.q[(r - 1) * n + (c - 1)] > 0.0f) reach[r][c] = 1;
    }
    for (int m = 1; m <= n; ++m)
        for (int r = 1; r <= n; ++r)
            if (reach[r][m])
                for (int c = 1; c <= n; ++c)
                    if (reach[m][c]) reach[r][c] = 1;
    int groups = 0;
    recurrent.assign(n + 1, 0);
    for (int r = 1; r <= n; ++r) {
        bool closed = true;
        bool smallest = true;
        for (int c = 1; c <= n; ++c) {
            if (reach[r][c] && !reach[c][r]) closed = false;
            if (c < r && reach[r][c] && reach[c][r]) smallest = false;
        }
        recurrent[r] = closed;
        if (closed && smallest) ++groups;
    }
    return groups;
}

}  // namespace

QSolution solveQMatrix(int t) {
    QSolution s;
    // States that take part: some positive rate leads into them (grid form:
    // and they are switched on).
    for (int i = 1; i <= NUM_STATES; ++i) TkiSonoff[i] = 0;
    for (int i = 1; i <= NUM_STATES; ++i) {
        bool into = false;
        for (int j = 1; j <= NUM_STATES; ++j)
            if (k[j][i] > 0.0f) into = true;
        if (into && (i_ModelInterface != 1 || iSonoff[i] != 0)) TkiSonoff[i] = 1;
    }
    s.map.assign(1, 0);
    for (int i = 1; i <= NUM_STATES; ++i)
        if (TkiSonoff[i]) s.map.push_back(i);
    const int n = s.n = static_cast<int>(s.map.size()) - 1;
    for (int i = 0; i <= NUM_STATES; ++i) q_probabilities[i] = 0.0f;
    s.wr.assign(n + 1, 0.0);
    s.wi.assign(n + 1, 0.0);
    s.p.assign(n + 1, 0.0);
    s.q.assign(static_cast<std::size_t>(n) * n, 0.0f);
    if (n == 0) return s;

    // Q in single precision; the diagonal is minus the row sum (the row's own
    // entry of the working matrix included).
    // The double copy that the eigenvalues and the equilibrium are computed
    // from has the same entries, its diagonal summed in double so that every
    // row sums to zero as the single-precision rounding would not.
    s.qd.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int r = 1; r <= n; ++r) {
        float sum = 0.0f;
        double exact = 0.0;
        for (int c = 1; c <= n; ++c) {
            const float e = effectiveRate(s.map[r], s.map[c], t);
            if (c != r) s.q[(r - 1) * n + (c - 1)] = s.qd[(r - 1) * n + (c - 1)] = e;
            sum = sum + e;
            exact += e;
        }
        s.q[(r - 1) * n + (r - 1)] = -1.0f * sum;
        s.qd[(r - 1) * n + (r - 1)] = -exact;
    }
    std::vector<char> recurrent;
    s.closedGroups = countClosedGroups(s, recurrent);

    // Eigenvalues in double precision.
    double** a = dmatrix(1, n, 1, n);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) a[r][c] = s.qd[(r - 1) * n + (c - 1)];
    balanc(a, n);
    elmhes(a, n);
    s.eigenvaluesMissing = hqr(a, n, s.wr.data(), s.wi.data());
    free_dmatrix(a, 1, n, 1, n);

    if (!s.unique()) return s;  // no single equilibrium: q_probabilities stay 0

    // Equilibrium: with S = [Q | 1], p solves p S = (0 .. 0, 1); least squares
    // through M = S S^T, p = (1 .. 1) M^-1.
    double** m = dmatrix(1, n, 1, n);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            double sum = 1.0;  // the column of ones
            for (int l = 1; l <= n; ++l)
                sum += s.qd[(r - 1) * n + (l - 1)] * s.qd[(c - 1) * n + (l - 1)];
            m[r][c] = sum;
        }
    int* indx = ivector(1, n);
    double* col = dvector(1, n);
    double d = 0.0;
    ludcmp(m, n, indx, &d);
    for (int j = 1; j <= n; ++j) {
        for (int l = 1; l <= n; ++l) col[l] = l == j ? 1.0 : 0.0;
        lubksb(m, n, indx, col);
        double sum = 0.0;
        for (int l = 1; l <= n; ++l) sum += col[l];  // column j of M^-1, summed: (1..1) M^-1
        s.p[j] = sum;
    }
    free_dvector(col, 1, n);
    free_ivector(indx, 1, n);
    free_dmatrix(m, 1, n, 1, n);

    // A state outside the closed group holds nothing at equilibrium: what
    // the solution gives it is rounding noise, and so is a negative value.
    // Small occupancies of the closed group are kept: zeroing everything
    // below 1e-5 and rescaling would shift every other occupancy by up to
    // that much and report a resting open probability of 1e-9 as none.
    double total = 0.0;
    for (int j = 1; j <= n; ++j) {
        if (!recurrent[j] || s.p[j] < 0.0) s.p[j] = 0.0;
        total += s.p[j];
    }
    for (int j = 1; j <= n; ++j) {
        if (total > 0.0) s.p[j] /= total;
        q_probabilities[s.map[j]] = static_cast<float>(s.p[j]);
    }
    return s;
}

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

}  // namespace

int SolveQ(int show, int t) {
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
    }
    if (show) {
        ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 1);
        ui::displayPanel(panelHandleQ);
    }
    loadWorkingSet();
    QSolution& s = lastSolution();
    s = solveQMatrix(t);
    if (show) listSolution(s);
    int status = 0;
    if (!s.unique()) status |= SOLVEQ_NOT_UNIQUE;
    if (s.eigenvaluesMissing > 0) status |= SOLVEQ_EIGENVALUES_MISSING;
    return status;
}

const QSolution& lastQSolution() { return lastSolution(); }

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
