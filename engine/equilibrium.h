// Equilibrium occupancies of a Q matrix: the row vector p with p Q = 0 and
// sum p = 1, that is the solution of p S = (0 .. 0, 1) with S = [Q | 1].
//
// Rates of ion-channel schemes span eight decades and more, and S is then
// ill conditioned (1e6 to 1e9 on 20 states). Two solves, neither of which
// forms S S^T (that would square the condition number):
//
// - A proper rate matrix (off-diagonal rates finite and not negative, each
//   row summing to zero) restricted to its one closed group of states is
//   solved by state reduction: the states are removed one by one, the
//   rates among those left taking the detours through the removed one, and
//   the exit rate of a state is always the sum of its remaining rates, never
//   a difference. No step subtracts, so every occupancy, however small, is
//   found to a few units of double rounding whatever the spread of the
//   rates.
// - Any other Q (a table with negative rates or rates from a state to
//   itself) is solved as the least-squares problem it is, by Householder
//   QR of S^T, whose error grows with the condition number of S itself.
#pragma once

#include <vector>

namespace ivale {

// q: the n x n Q matrix row by row (positions 0 .. n - 1), diagonal included.
// `inGroup[r]` nonzero: position r belongs to the closed group; the others
// are left for good and hold nothing at equilibrium. `rateMatrix`: q is a
// proper rate matrix as above. Returns p[0 .. n - 1]: for a proper rate matrix
// exact zeros outside the group and a vector summing to 1; otherwise the
// least-squares solution as it comes.
std::vector<double> equilibriumOccupancies(const std::vector<double>& q, int n, const std::vector<char>& inGroup,
                                           bool rateMatrix);

// The least-squares solution x (n) of A x = b for an m x n matrix A given row by
// row (m >= n), by Householder QR. A zero diagonal of R becomes 1e-20, as a
// zero pivot of the LU routines does.
std::vector<double> leastSquaresQR(std::vector<double> a, int m, int n, std::vector<double> b);

}  // namespace ivale
