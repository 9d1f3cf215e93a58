// The Q matrix of a rate set at one stimulus sample: relaxation time
// constants from its eigenvalues and the equilibrium occupancy of every state
// (p Q = 0, sum p = 1).
#pragma once

#include <array>
#include <vector>

#include "engine/dimensions.h"
#include "engine/rate_matrix.h"

namespace ivale {

// What a solution found.
struct QSolution {
    int n = 0;                      // states that take part
    std::vector<int> map;           // map[r] = state at position r (1..n)
    std::vector<float> q;           // Q row by row, n x n, positions 1..n as (r-1)*n + (c-1)
    std::vector<double> qd;         // the same in double, its diagonal the exact row sum
    std::vector<double> wr, wi;     // eigenvalues by position 1..n (index 0 unused)
    std::vector<double> p;          // equilibrium occupancy by position 1..n
    int eigenvaluesMissing = 0;     // roots the QR iteration did not find
    int closedGroups = 0;           // closed groups of communicating states
    // The first rate (from, to) whose effective rate is not a finite number
    // at the sample: nothing was solved (0, 0 when every rate is finite).
    int rateFrom = 0, rateTo = 0;
    bool rateNotFinite() const { return rateFrom != 0; }
    // The first rate of Q (from, to, its value at the sample) that makes it
    // no proper rate matrix: below 0 (or not finite), or from a state to
    // itself and not 0.
    // Such a Q has no equilibrium: p is the least-squares solution of
    // p Q = 0 with sum p = 1 as it comes (occupancies below 0 included).
    // (0, 0 for a rate matrix.)
    int irregularFrom = 0, irregularTo = 0;
    double irregularRate = 0.0;
    bool rateMatrix() const { return irregularFrom == 0; }
    // By state 1..20: 1 when the state takes part, and its equilibrium
    // occupancy (all 0 when the equilibrium is not unique; the least-squares
    // solution when Q is no rate matrix).
    std::array<int, NUM_STATES + 1> takesPart{};
    std::array<float, NUM_STATES + 1> probabilities{};
    bool unique() const { return closedGroups <= 1; }
};

// Solves the Q matrix of `rates` under the stimulus rows `stim` at sample t
// (limited to the rows). A state takes part when some positive rate leads
// into it and, where `switchedOn` is given ([1..20], the grid form's state
// switches), it is switched on. Every effective rate at t is checked first
// (ratesFiniteAt): one that is not a finite number is named in rateFrom,
// rateTo and nothing is solved (no state takes part, no occupancy).
QSolution solveQMatrix(const RateSet& rates, StimulusRows stim, int t, const int* switchedOn);

}  // namespace ivale
