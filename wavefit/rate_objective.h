// The objective of the rate fit: simulate every slot in the fit with the
// trial rates of one point, align and compare with the recordings.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace ivale {

// The free parameters of a rate fit, free parameter d at index d - 1: its row
// of the waveform-fit parameter list (which indexes wave_fixedvar and
// wave_hiloparameter), its rate code (+n / -n the forward / backward rate of
// grid link n, 10000 + 100 i + j the table rate from state i to j) and its
// value in the model.
struct FreeRates {
    std::vector<int> rows, codes;
    std::vector<double> values;
    int size() const { return static_cast<int>(codes.size()); }
};

// Score of a trial that cannot be scored: its rates were refused, or a
// simulation of it did not run to its end. No fitted trial scores more.
constexpr double WAVE_TRIAL_PENALTY = 1e300;

// The trial of the point x of the free rates: its rates (with the
// constraints) in a model of its own, shown on the panel, every slot in the
// fit evaluated with them (row 2 of its fit array, its alignment offset);
// the model keeps its rates. False when the trial's rates were refused or a
// simulation did not run to its end.
bool wave_func(const FreeRates& free, std::span<const double> x);
// The same for the point the fit ends a run at: its rates go into the model
// (which the next run starts from), shown on the panel, and every slot is
// evaluated with them. False when refused (the model keeps its rates) or a
// simulation did not run to its end.
bool wave_fitted(const FreeRates& free, std::span<const double> x);
// wave_func, then the sum of squares of x with its limit penalty
// (WAVE_TRIAL_PENALTY for a failed trial).
double wave_sumofsquares(const FreeRates& free, std::span<const double> x);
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
// The score of the point x: WAVE_TRIAL_PENALTY when it was not evaluated,
// else the slots' sum of squares with the limit penalty of each variable j
// (limits row rows[j - 1], or row j without rows).
double scorePoint(bool evaluated, std::span<const double> x, const double limits[][2], const std::vector<int>* rows);
// Moves `low` to the lowest non-zero score among the ndim vertices'
// `objectives`, scanning in column order from `low`.
template <typename Objective>
void pickBestVertex(Objective objectives, int ndim, int& low) {
    for (int i = 0; i < ndim; ++i)
        if (objectives(i) < objectives(low) && objectives(i) != 0.0) low = i;
}
// Formats and inserts the progress line of an evaluation scoring
// `objective`, `count` the run's evaluations so far and `low` the vertex the
// lines name best (scoring `lowObjective`).
void progressLine(int count, int low, double lowObjective, double objective);

}  // namespace ivale
