// Rate constraints: 60 records that tie one rate to another,
// k(i1 -> j1) = F op k(i2 -> j2), their panel, and their application to a
// set of rates. Only the waveform fit applies them; no simulation run does.
#pragma once

namespace ivale {

// Operations of a record (iconstraints[n][5]).
enum RateConstraintOp : int { OP_ADD = 0, OP_SUBTRACT = 1, OP_MULTIPLY = 2, OP_DIVIDE = 3 };

// Panel into the records (every field of every row, whatever its active
// flag), and the records into the panel.
void GetConstraints();
void SetConstraints();

// True when the four state indices of record n (1..60) are state numbers
// 1..20, the only records that can be applied.
bool rateConstraintValid(int n);

// Record n (1..60) as start-up leaves it: off, k(1 -> 1) = 1.0 * k(1 -> 1);
// and whether it is so.
void clearRateConstraint(int n);
bool rateConstraintCleared(int n);

// A record whose result is no rate above 0 (negative, 0, infinite or not a
// number): its number, its constrained rate and the value it gave.
struct RefusedRateConstraint {
    int record = 0;  // 0: none
    int i = 0, j = 0;
    float value = 0.0f;
};

// Applies the active records (flag non-zero) to the rates M[1..20][1..20]
// (Tk for the table form, the working matrix k for the grid form) in record
// order: M[i1][j1] = F op M[i2][j2] in single precision, each stored at once
// so that later records see it. An operation outside 0..3 changes nothing; a
// record whose indices are not all state numbers is skipped. A result outside
// (0, inf) is never stored: the rate keeps its value and the first such
// record is described in *refused (when given). Returns the number of records
// applied.
int applyRateConstraints(float** M, RefusedRateConstraint* refused = nullptr);

// Callbacks: the opener of the panel (main panel), its Done button, the help
// of the index controls (also on the loop panel), and two help-only
// callbacks of the equilibrium-start switches of runs and of the waveform fit.
int FxnConstraintsButton(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int FxnConstraintsDone(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int FxnKConstraint(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int FxnEquilProb(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int FxnFitQ(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
