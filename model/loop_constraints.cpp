#include "model/loop_constraints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ui/help_callbacks.h"
#include "model/working_rates.h"
#include "shared/shared_state.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"

namespace ivale {

// Every family of the panel is declared in row order.
static_assert(LOOP_ON40 - LOOP_ON1 == NUM_LOOP_CONSTRAINTS - 1);
static_assert(LOOP_S40_8 - LOOP_S1_1 == 8 * NUM_LOOP_CONSTRAINTS - 1);
static_assert(LOOP_VJ40 - LOOP_VJ1 == NUM_LOOP_CONSTRAINTS - 1);

namespace {

constexpr int LOOP_STATES = 8;
constexpr double LOOP_TOLERANCE = 1e-05;
const char* const LOOP_ERROR =
    "There is an error in the specification of the loop constraints or loop rate constants.";

// The error popup of a loop: the system's text, then the loop and its fault.
void showLoopError(int n, const std::string& fault) {
    ui::messagePopup("! Error", std::string(LOOP_ERROR) + " Loop " + std::to_string(n) + ": " + fault + ".");
}

// Control of field f (0..10) of loop row n.
int loopControl(int n, int f) {
    if (f == 0) return LOOP_ON1 + n - 1;
    if (f <= LOOP_STATES) return LOOP_S1_1 + (n - 1) * LOOP_STATES + f - 1;
    return (f == 9 ? LOOP_VI1 : LOOP_VJ1) + n - 1;
}

// A copy of the table's rates, [1..20][1..20], that the corrections change
// before the table takes it.
float tableRows[NUM_STATES + 1][NUM_STATES + 1];
float* tableRates[NUM_STATES + 1];

// The rates of the active model form: the rate table read from its cells
// (a copy of it), or the grid panel loaded into the working matrix.
float** readActiveRates() {
    if (i_ModelInterface == 0) {
        GetTableKValues();
        for (int i = 1; i <= NUM_STATES; ++i) {
            for (int j = 1; j <= NUM_STATES; ++j) tableRows[i][j] = Tk[i][j];
            tableRates[i] = tableRows[i];
        }
        return tableRates;
    }
    if (i_ModelInterface == 1) {
        GetKValues();
        kload();
        return k;
    }
    return nullptr;
}

// Writes a corrected rate of the active form back to the model and its panel.
void writeActiveRates() {
    if (i_ModelInterface == 0) {
        setTableRates(tableRates);
        SetTableKValues();
        SetupKTabkeConc();
    } else {
        kunload();
        SetKValues();
        SetupModel();
    }
}

// In the grid form only a link between two switched-on states survives the
// write-back to the grid rates: a variable rate elsewhere could be "corrected"
// in the working matrix but never in the model.
bool variableRateHeld(const int* record) {
    if (i_ModelInterface != 1) return true;
    const int i = record[9], j = record[10];
    return gridLinkBetween(i, j) != 0 && *stateSwitch[i] != 0 && *stateSwitch[j] != 0;
}

bool confirmCorrection(const int* record) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The loop with constrained constant k%d,%d is out of balance; constrain this constant?",
                  record[9], record[10]);
    return ui::confirmPopup("! Warning", text) == 1;
}

void appendReportLine(const char* format, int n, float forwardK, float backwardK, float variable, double T) {
    char line[256];
    std::snprintf(line, sizeof line, format, n, static_cast<double>(forwardK), static_cast<double>(backwardK),
                  static_cast<double>(variable), T);
    ui::insertTextBoxLine(panelHandleLoop, LOOP_REPORT, -1, line);
}

// Report lines, "before" with the variable rate as it is, "after" with it
// at its balancing value.
const char* const LINE_A =
    "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e: Change to %.4e to maintain reversibility";
const char* const LINE_A2 =
    "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate =%.4e: Change to %.4e to maintain reversibility";
const char* const LINE_U =
    "Loop Unbalanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e: Change to %.4e to maintain reversibility";
const char* const LINE_U2 =
    "Loop Unbalanced %d: K(forward)=%.4e K(back)=%.4e Variable rate =%.4e: Change to %.4e to maintain "
    "reversibility";
const char* const LINE_C = "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e (Corrected)";
const char* const LINE_C2 = "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e(Corrected)";
const char* const LINE_P = "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e";

void lineBefore(const char* format, int n, const LoopEvaluation& e) {
    appendReportLine(format, n, e.forwardProduct(e.k), e.backwardProduct(e.k), e.k, e.T);
}
void lineAfter(const char* format, int n, const LoopEvaluation& e) {
    const float v = static_cast<float>(e.T);
    appendReportLine(format, n, e.forwardProduct(v), e.backwardProduct(v), v, e.T);
}

void reportErrors(int n, const int* record, float** M, const LoopEvaluation& e) {
    if (i_ModelInterface != 0 || e.badRecord) {
        showLoopError(n, loopFault(record, M));
        return;
    }
    if (e.forwardZero)
        ui::messagePopup("! Error",
                         "There is an error in the specification of the loop rate constants; forward rate =0.");
    if (e.backwardZero)
        ui::messagePopup("! Error",
                         "There is an error in the specification of the loop rate constants; backward rate=0.");
    if (e.notInLoop)
        ui::messagePopup("! Error",
                         "There is an error in the specification of the loop constraints; constrained rates "
                         "aren't in loop.");
}

// Calls step(a, b) for each step a -> b of the loop `record` that takes part,
// in order: the forward steps, or with forward false the backward ones.
template <typename Step>
void forEachStep(const int* record, bool forward, Step step) {
    const int* s = record + 1;  // s[0] .. s[7]: the states s1 .. s8
    int q = 0;                  // position of the first 0
    while (q < LOOP_STATES && s[q] != 0) ++q;
    const int last = q > 0 ? s[q - 1] : 0;
    const auto take = [&](int a, int b) {
        if (a != 0 && b != 0) step(forward ? a : b, forward ? b : a);
    };
    for (int p = 0; p + 1 < LOOP_STATES; ++p) take(s[p], s[p + 1]);
    take(last, s[0]);
}

bool isState(int s) { return s >= 1 && s <= NUM_STATES; }

template <typename Real>
LoopEvaluationOf<Real> evaluate(const int* record, Real** M) {
    LoopEvaluationOf<Real> e;
    const int i = record[9], j = record[10];
    for (int p = 1; p <= LOOP_STATES; ++p)
        if (record[p] != 0 && !isState(record[p])) e.badRecord = true;
    if (!isState(i) || !isState(j)) e.badRecord = true;
    if (e.badRecord) return e;

    bool foundForward = false, foundBackward = false;
    for (const bool forward : {true, false}) {
        bool& found = forward ? foundForward : foundBackward;
        Real& product = forward ? e.F : e.B;
        forEachStep(record, forward, [&](int a, int b) {
            if (a == i && b == j)
                found = true;
            else
                product *= M[a][b];
        });
    }

    // a NaN product is no more usable than a zero one
    e.forwardZero = !(e.F > 0);
    e.backwardZero = !(e.B > 0);
    e.notInLoop = foundForward == foundBackward;
    e.forward = foundForward;
    e.k = M[i][j];
    if (!e.error())
        e.T = e.forward ? static_cast<double>(e.B) / e.F : static_cast<double>(e.F) / e.B;
    return e;
}

// Why the rate of step a -> b is 0 in the grid form: a switched-off state,
// or no grid link between the two states; "" when neither.
std::string whyNoGridRate(int a, int b) {
    for (const int s : {a, b})
        if (*stateSwitch[s] == 0) return ": state " + std::to_string(s) + " is switched off";
    if (gridLinkBetween(a, b) == 0)
        return ": no grid link joins states " + std::to_string(a) + " and " + std::to_string(b);
    return std::string();
}

// The fault of an evaluation in error, naming the state or the rate at
// fault (and, over the grid's working rates, why a rate is 0); "" when the
// evaluation is not in error.
template <typename Real>
std::string faultOf(const int* record, Real** M, const LoopEvaluationOf<Real>& e, bool gridRates) {
    char text[200];
    if (e.badRecord) {
        for (int p = 1; p <= LOOP_STATES; ++p)
            if (record[p] != 0 && !isState(record[p]))
                return "state " + std::to_string(record[p]) + " is outside 1 to 20";
        std::snprintf(text, sizeof text, "its balancing rate k%d,%d names a state outside 1 to 20", record[9],
                      record[10]);
        return text;
    }
    if (e.notInLoop) {
        std::snprintf(text, sizeof text, "its balancing rate k%d,%d is not a step of the loop in one direction only",
                      record[9], record[10]);
        return text;
    }
    if (!e.forwardZero && !e.backwardZero) return std::string();
    // the first step of the path at fault whose rate is not above 0
    const bool forward = e.forwardZero;
    int a = 0, b = 0;
    forEachStep(record, forward, [&](int x, int y) {
        if (a == 0 && !(x == record[9] && y == record[10]) && !(M[x][y] > 0)) a = x, b = y;
    });
    const char* path = forward ? "forward" : "backward";
    if (a == 0) {
        std::snprintf(text, sizeof text, "the rates on its %s path multiply to 0", path);
        return text;
    }
    const double v = static_cast<double>(M[a][b]);
    if (v == 0.0)
        std::snprintf(text, sizeof text, "a rate on its %s path is 0 (k%d,%d = 0%s)", path, a, b,
                      gridRates ? whyNoGridRate(a, b).c_str() : "");
    else if (v < 0.0)
        std::snprintf(text, sizeof text, "a rate on its %s path is below 0 (k%d,%d = %g)", path, a, b, v);
    else
        std::snprintf(text, sizeof text, "a rate on its %s path is not a number (k%d,%d)", path, a, b);
    return text;
}

template <typename Real>
int applyAll(Real** M, bool showErrors) {
    int faulty = 0;
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) {
        const int* record = iloopconstraints[n];
        if (record[0] == 0) continue;
        const LoopEvaluationOf<Real> e = evaluate(record, M);
        if (e.error()) {
            ++faulty;
            if (showErrors) showLoopError(n, faultOf(record, M, e, false));
            continue;
        }
        M[record[9]][record[10]] = static_cast<Real>(e.T);
    }
    return faulty;
}

}  // namespace

LoopEvaluation evaluateLoop(const int* record, float** M) { return evaluate(record, M); }
LoopEvaluationOf<double> evaluateLoop(const int* record, double** M) { return evaluate(record, M); }

bool loopOutOfBalance(const LoopEvaluation& e) {
    return !(std::fabs(static_cast<double>(e.k) / e.T - 1.0) <= LOOP_TOLERANCE);
}

std::string loopFault(const int* record, float** M) {
    const LoopEvaluation e = evaluateLoop(record, M);
    if (e.error()) return faultOf(record, M, e, i_ModelInterface == 1);
    if (!variableRateHeld(record)) {
        char text[200];
        std::snprintf(text, sizeof text, "its balancing rate k%d,%d joins no two switched-on states of the grid",
                      record[9], record[10]);
        return text;
    }
    return std::string();
}

int applyLoopConstraints(float** M, bool showErrors) { return applyAll(M, showErrors); }
int applyLoopConstraints(double** M, bool showErrors) { return applyAll(M, showErrors); }

void clearLoopConstraint(int n) {
    std::fill_n(iloopconstraints[n], 9, 0);
    iloopconstraints[n][9] = 1;
    iloopconstraints[n][10] = 1;
}

bool loopConstraintCleared(int n) {
    const int* r = iloopconstraints[n];
    return std::all_of(r, r + 9, [](int f) { return f == 0; }) && r[9] == 1 && r[10] == 1;
}

void GetLoopConstraints() {
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n)
        for (int f = 0; f <= 10; ++f) ui::getCtrlVal(panelHandleLoop, loopControl(n, f), iloopconstraints[n][f]);
}

void SetLoopConstraints() {
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n)
        for (int f = 0; f <= 10; ++f) ui::setCtrlVal(panelHandleLoop, loopControl(n, f), iloopconstraints[n][f]);
}

void CheckLoopConstraints() {
    float** M = readActiveRates();
    if (!M) return;
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) {
        const int* record = iloopconstraints[n];
        if (record[0] == 0) continue;
        const LoopEvaluation e = evaluateLoop(record, M);
        if (e.error() || !variableRateHeld(record)) {
            showLoopError(n, loopFault(record, M));
            continue;
        }
        if (loopOutOfBalance(e) && confirmCorrection(record)) {
            M[record[9]][record[10]] = static_cast<float>(e.T);
            writeActiveRates();
        }
    }
}

void ReportLoopConstraints() {
    float** M = readActiveRates();
    if (!M) return;
    const bool table = i_ModelInterface == 0;
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) {
        const int* record = iloopconstraints[n];
        if (record[0] == 0) continue;
        LoopEvaluation e = evaluateLoop(record, M);
        if (!variableRateHeld(record)) e.badRecord = true;
        if (e.error()) {
            reportErrors(n, record, M, e);
            continue;
        }
        float& rate = M[record[9]][record[10]];
        if (!loopOutOfBalance(e)) {
            lineBefore(table && e.forward ? LINE_A : LINE_A2, n, e);
        } else if (table) {
            lineBefore(e.forward ? LINE_U : LINE_U2, n, e);
            if (confirmCorrection(record)) {
                rate = static_cast<float>(e.T);
                lineAfter(e.forward ? LINE_C : LINE_C2, n, e);
                writeActiveRates();
            }
        } else if (e.forward) {
            lineBefore(LINE_U2, n, e);
            if (confirmCorrection(record)) {
                rate = static_cast<float>(e.T);
                lineAfter(LINE_P, n, e);
                writeActiveRates();
            }
        } else if (confirmCorrection(record)) {
            // a backward variable rate of the grid form is reported only
            // once the correction is confirmed
            lineBefore(LINE_U2, n, e);
            rate = static_cast<float>(e.T);
            lineAfter(LINE_A, n, e);
            writeActiveRates();
        }
    }
}

int FxnLoopConstraintsButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        SetLoopConstraints();
        ui::resetTextBox(panelHandleLoop, LOOP_REPORT, "");
        ui::displayPanel(panelHandleLoop);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Set loop constraints so that models obey microscopic reversibility.");
    }
    return 0;
}
UI_CALLBACK(FxnLoopConstraintsButton);

int FxnLoopsDone(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::hidePanel(panelHandleLoop);
        GetLoopConstraints();
        CheckLoopConstraints();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Exit panel for setting constraints.");
    }
    return 0;
}
UI_CALLBACK(FxnLoopsDone);

int FxnLoopsReport(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::resetTextBox(panelHandleLoop, LOOP_REPORT, "");
        GetLoopConstraints();
        ReportLoopConstraints();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Examine microscopic reversibility for identified loops.");
    }
    return 0;
}
UI_CALLBACK(FxnLoopsReport);

}  // namespace ivale
