// The objective of the rate fit: simulate every slot in the fit with the
// trial rates of one vertex, align and compare with the recordings.
#pragma once

#include <string>
#include <vector>

namespace ivale {

// Score of a trial that cannot be scored: its rates were refused, or a
// simulation of it did not run to its end. No fitted trial scores more.
constexpr double WAVE_TRIAL_PENALTY = 1e300;

// Unpacks column v into the model, shows the rates and evaluates every slot
// in the fit (row 2 of its fit array, its alignment offset). False when the
// trial's rates were refused or a simulation did not run to its end.
bool wave_func(int v);
// wave_func(v), then the sum of squares of column v with its limit penalty
// (WAVE_TRIAL_PENALTY for a failed trial) in vertex[0][v]; moves bestvertex;
// inserts the progress line.
void wave_sumofsquares(int v);
// Alignment offset of the simulated trace `model` against slot N's
// recording `data` (least squares over the alignment window).
int valign(const float data[], const float model[], int n, float peak);
// The offsets valign tries for slot N: first to last (samples of the
// simulated trace).
void alignmentSearch(int n, long long& first, long long& last);
// Each slot in the fit whose alignment (at the last evaluation) ended on the
// first or the last offset of its search, in words: the best offset may lie
// beyond it, and the fit was held by the edge of the search.
void alignmentEdges(std::vector<std::string>& clauses);

// The per-slot steps shared by the rate and the stimulus-profile objectives:
// for each slot in the fit, copies the stimulus rows flagged in `copyRows`
// (bit r: row r; only while more than one slot is in the fit), simulates,
// filters, aligns and fills row 2 of the slot's fit array. False, at the
// first slot whose simulation did not run to its end.
bool evaluateFittedSlots(unsigned copyRows);
// Sum over the slots in the fit of the squared residuals (row 3 filled).
double slotSumOfSquares();
// The residuals of that sum, simulated less recorded, slot after slot over
// the compared points, and the simulated values they come from (the check
// of a claimed minimum works on them).
void slotResiduals(std::vector<double>& r, std::vector<double>& model);
// Zero of that sum for the simplex's convergence test, from the data of the
// slots in the fit (row 1).
double slotSumOfSquaresFloor();
// Applies the limit penalty of variable j = 1..nvar, limits (lo, hi), to s.
double limitPenalty(double s, double x, double lo, double hi);
// Stores the score of column v: WAVE_TRIAL_PENALTY when it was not
// evaluated, else the slots' sum of squares with the limit penalty of each
// variable j (limits row rows[j], or row j without rows); then moves
// bestvertex and inserts the progress line.
void scoreColumn(int v, bool evaluated, const double limits[][2], const int* rows);
// Moves bestvertex to the lowest non-zero score among the vertices.
void pickBestVertex();
// Formats and inserts the progress line of an evaluation of column v.
void progressLine(int v);

}  // namespace ivale
