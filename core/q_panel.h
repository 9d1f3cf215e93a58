// The Q panel and the equilibrium start: `SolveQ` reads the model from its
// panel, loads the working set of the active form, solves its Q matrix
// (engine/qmatrix.h), sets TkiSonoff and q_probabilities and lists the
// results on the Q panel.
#pragma once

#include <string>

#include "engine/qmatrix.h"

namespace ivale {

// Status bits of SolveQ.
constexpr int SOLVEQ_NOT_UNIQUE = 1;         // more than one closed group: no equilibrium written
constexpr int SOLVEQ_EIGENVALUES_MISSING = 2;
constexpr int SOLVEQ_RATE_NOT_FINITE = 4;    // refused: a rate is not a finite number (after its message)
constexpr int SOLVEQ_NOT_RATE_MATRIX = 8;    // a rate below 0 or from a state to itself: least squares, no equilibrium
constexpr int SOLVEQ_RATE_TOO_SMALL = 16;    // refused: a rate below the smallest one held (after its message)

// The routine of the Q panel and of the equilibrium start: reads the model
// from its panel (unless a waveform fit runs), loads the working set of the
// active form, solves at sample t, marks the states that take part in
// TkiSonoff, writes q_probabilities (all 0 when the equilibrium is not
// unique; the least-squares solution, which may hold occupancies below 0,
// when Q is no rate matrix) and, when show is nonzero, lists the results on
// the Q panel, saying why a table that is no rate matrix has no equilibrium.
// A rate that is not a finite number at sample t refuses the solve with the
// message a run gives, naming the rate: TkiSonoff and q_probabilities stay as
// they were and the panel (when shown) lists nothing to insert.
// Returns 0 or SOLVEQ_* bits.
int SolveQ(int show, int t);
// What the last SolveQ found.
const QSolution& lastQSolution();
// What makes a solved Q no rate matrix, naming its first such rate ("the
// rate from state 2 to state 3 is -300 /s, below 0").
std::string notRateMatrixReason(const QSolution& s);

// The Q panel, when shown, solved again at the time it shows, from the model
// as the globals hold it, for the protocol in place, so that its time, sample
// and results describe one point of the protocol a run would use: after the
// protocol, the sample grid (qPanelGridHook) or a fit's rates changed.
// Nothing while a waveform fit runs.
void showQPanelAgain();

// Sample of a time typed on the Q panel: time / adinterval truncated, at
// least 1 and at most the last stimulus sample.
int qSampleOfTime(double timeMs);

int FxnQMatrix(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnRecalculateQ(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnQuitQ(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnInsertInitProb(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
