// Loop constraints: 40 cycles of up to 8 states, each with one variable rate
// whose value makes the product of the rates around the cycle the same in
// both directions (microscopic reversibility); their panel, the check at its
// closing, the report, and the balancing of a set of rates.
#pragma once

#include <string>

namespace ivale {

// One loop record (iloopconstraints[n]) evaluated against rates M whose
// entries are of type Real: the products are formed in that precision.
template <typename Real>
struct LoopEvaluationOf {
    bool badRecord = false;     // a state outside 0..20 or a variable rate outside 1..20
    bool forwardZero = false;   // F <= 0: a forward step other than the variable rate is 0
    bool backwardZero = false;  // B <= 0
    bool notInLoop = false;     // the variable rate is no step of the loop, or a step both ways
    bool forward = false;       // the variable rate is a forward step (else a backward one)
    Real F = 1;                 // product of the forward steps other than the variable rate
    Real B = 1;                 // product of the backward steps other than the variable rate
    Real k = 0;                 // current value of the variable rate
    double T = 0.0;             // balancing value: B / F (forward) or F / B (backward)

    bool error() const { return badRecord || forwardZero || backwardZero || notInLoop; }
    // Products of all the rates around the loop, with the variable rate at v.
    Real forwardProduct(Real v) const { return forward ? F * v : F; }
    Real backwardProduct(Real v) const { return forward ? B : B * v; }
};
using LoopEvaluation = LoopEvaluationOf<float>;

// Evaluates a record of 11 ints (active, s1..s8 with 0 ending the list, i, j)
// against M[1..20][1..20]. Forward steps s1 -> s2, ..., s7 -> s8 and the
// closing step from the last state (the one before the first 0) to s1;
// backward steps the reverse. A step takes part only when both of its states
// are non-zero. Products in the precision of M (single for the working
// rates), T in double.
LoopEvaluation evaluateLoop(const int* record, float** M);
// The same over rates kept in double, such as the grid rates a parameter
// file stores: the balancing value is then good to double precision.
LoopEvaluationOf<double> evaluateLoop(const int* record, double** M);

// True when the variable rate is out of balance: |k / T - 1| > 1e-5.
bool loopOutOfBalance(const LoopEvaluation& e);

// Balances the active loops (flag non-zero) of M in record order without
// asking: each variable rate is set to its balancing value, stored in the
// precision of M at once so that later loops see it. A faulty record changes
// nothing and, when showErrors is set, shows the loop's error popup under
// "! Error". Returns the number of faulty records.
int applyLoopConstraints(float** M, bool showErrors = true);
int applyLoopConstraints(double** M, bool showErrors = true);

// Why the active loop `record` cannot be balanced with the rates M of the
// model form in use (in the grid form its balancing rate must also join two
// switched-on states, or no balancing lasts): a short reason naming the
// state or the rate at fault, or "" when it can be. The error popups of the
// loops (check at closing, report, balancing) name the loop and this fault
// after the system's text.
std::string loopFault(const int* record, float** M);

// Record n (1..40) as start-up leaves it: off, no states, variable rate
// k(1 -> 1); and whether it is so.
void clearLoopConstraint(int n);
bool loopConstraintCleared(int n);

// Panel into the records and the records into the panel (all 440 fields).
void GetLoopConstraints();
void SetLoopConstraints();

// The check at closing and the report, over the rates of the active model
// form (table: the rate cells; grid: the grid panel loaded into k). Each
// out-of-balance loop is offered for correction in a confirm popup.
void CheckLoopConstraints();
void ReportLoopConstraints();

int FxnLoopConstraintsButton(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
int FxnLoopsDone(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnLoopsReport(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
