// The Q panel and the equilibrium start: `SolveQ` reads the model from its
// panel, loads the working set of the active form, solves its Q matrix
// (engine/qmatrix.h), sets TkiSonoff and q_probabilities and lists the
// results on the Q panel.
#pragma once

#include "engine/qmatrix.h"

namespace ivale {

// Status bits of SolveQ.
constexpr int SOLVEQ_NOT_UNIQUE = 1;         // more than one closed group: no equilibrium written
constexpr int SOLVEQ_EIGENVALUES_MISSING = 2;
constexpr int SOLVEQ_RATE_NOT_FINITE = 4;    // refused: a rate is not a finite number (after its message)

// The routine of the Q panel and of the equilibrium start: reads the model
// from its panel (unless a waveform fit runs), loads the working set of the
// active form, solves at sample t, marks the states that take part in
// TkiSonoff, writes q_probabilities (all 0 when the equilibrium is not
// unique) and, when show is nonzero, lists the results on the Q panel.
// A rate that is not a finite number at sample t refuses the solve with the
// message a run gives, naming the rate: TkiSonoff and q_probabilities stay as
// they were and the panel (when shown) lists nothing to insert.
// Returns 0 or SOLVEQ_* bits.
int SolveQ(int show, int t);
// The Q panel, when shown, solved again at the time it shows, for the
// protocol in place (as Recalculate does); nothing while a waveform fit runs.
void showQPanelAgain();
// What the last SolveQ found.
const QSolution& lastQSolution();

// Sample of a time typed on the Q panel: time / adinterval truncated, at
// least 1 and at most the last stimulus sample.
int qSampleOfTime(double timeMs);

int FxnQMatrix(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnRecalculateQ(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnQuitQ(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnInsertInitProb(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
