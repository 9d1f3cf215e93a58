// The Q matrix of the active model form at one stimulus sample: relaxation
// time constants from its eigenvalues and the equilibrium occupancy of every
// state (p Q = 0, sum p = 1), on the Q panel or silently for a run that starts
// from equilibrium.
#pragma once

#include <string>
#include <vector>

namespace ivale {

// What a solution found, besides q_probabilities.
struct QSolution {
    int n = 0;                      // states that take part
    std::vector<int> map;           // map[r] = state at position r (1..n)
    std::vector<float> q;           // Q row by row, n x n, positions 1..n as (r-1)*n + (c-1)
    std::vector<double> qd;         // the same in double, its diagonal the exact row sum
    std::vector<double> wr, wi;     // eigenvalues by position 1..n (index 0 unused)
    std::vector<double> p;          // equilibrium occupancy by position 1..n
    int eigenvaluesMissing = 0;     // roots the QR iteration did not find
    int closedGroups = 0;           // closed groups of communicating states
    bool unique() const { return closedGroups <= 1; }
};

// Solves the Q matrix at stimulus sample t (limited to the stimulus rows) of
// the working set as it stands: marks the states that take part in
// TkiSonoff, writes q_probabilities (all 0 when the equilibrium is not unique)
// and returns what it found. Reads no panel.
QSolution solveQMatrix(int t);

// Status bits of SolveQ.
constexpr int SOLVEQ_NOT_UNIQUE = 1;         // more than one closed group: no equilibrium written
constexpr int SOLVEQ_EIGENVALUES_MISSING = 2;

// The routine of the Q panel and of the equilibrium start: reads the model
// from its panel (unless a waveform fit runs), loads the working set of the
// active form, solves at sample t and, when show is nonzero, lists the
// results on the Q panel. Returns 0 or SOLVEQ_* bits.
int SolveQ(int show, int t);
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
