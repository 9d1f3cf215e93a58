#include "engine/qmatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/allocators.h"
#include "engine/eigenvalues.h"
#include "engine/equilibrium.h"

namespace ivale {

namespace {

// Number of closed groups of communicating states in the graph of positive
// off-diagonal entries of Q (positions 1..n). The equilibrium of a chain is
// unique exactly when there is one. `recurrent[r]` is set for the positions
// in a closed group; the others are left for good and hold nothing at
// equilibrium.
int countClosedGroups(const QSolution& s, std::vector<char>& recurrent) {
    const int n = s.n;
    std::vector<std::vector<char>> reach(n + 1, std::vector<char>(n + 1, 0));
    for (int r = 1; r <= n; ++r) {
        reach[r][r] = 1;
        for (int c = 1; c <= n; ++c)
            if (r != c && s.q[(r - 1) * n + (c - 1)] > 0.0f) reach[r][c] = 1;
    }
    for (int m = 1; m <= n; ++m)
        for (int r = 1; r <= n; ++r)
            if (reach[r][m])
                for (int c = 1; c <= n; ++c)
                    if (reach[m][c]) reach[r][c] = 1;
    int groups = 0;
    recurrent.assign(n + 1, 0);
    for (int r = 1; r <= n; ++r) {
        bool closed = true;
        bool smallest = true;
        for (int c = 1; c <= n; ++c) {
            if (reach[r][c] && !reach[c][r]) closed = false;
            if (c < r && reach[r][c] && reach[c][r]) smallest = false;
        }
        recurrent[r] = closed;
        if (closed && smallest) ++groups;
    }
    return groups;
}

}  // namespace

QSolution solveQMatrix(const RateSet& rates, StimulusRows stim, int t, const int* switchedOn) {
    QSolution s;
    s.map.assign(1, 0);
    // Rates that overflow or are NaN under the stimulus would give Q no
    // meaning (and the eigenvalue routines nothing to converge on).
    if (!ratesFiniteAt(rates, stim, t, s.rateFrom, s.rateTo)) return s;
    // States that take part: some positive rate leads into them (grid form:
    // and they are switched on). A rate below 0 into a state makes it take
    // part too: left out, the state and its rate would be solved as if the
    // rate were 0, without a word; taken in, Q is no rate matrix, named so.
    for (int i = 1; i <= NUM_STATES; ++i) {
        bool into = false;
        for (int j = 1; j <= NUM_STATES; ++j)
            if (rates.k[j][i] != 0.0f) into = true;
        if (into && (!switchedOn || switchedOn[i] != 0)) s.takesPart[i] = 1;
    }
    for (int i = 1; i <= NUM_STATES; ++i)
        if (s.takesPart[i]) s.map.push_back(i);
    const int n = s.n = static_cast<int>(s.map.size()) - 1;
    s.wr.assign(n + 1, 0.0);
    s.wi.assign(n + 1, 0.0);
    s.p.assign(n + 1, 0.0);
    s.q.assign(static_cast<std::size_t>(n) * n, 0.0f);
    if (n == 0) return s;

    // Q in single precision; the diagonal is minus the row sum (the row's own
    // entry of the working matrix included).
    // The double copy that the eigenvalues and the equilibrium are computed
    // from has the same entries, its diagonal summed in double so that every
    // row sums to zero as the single-precision rounding would not.
    s.qd.assign(static_cast<std::size_t>(n) * n, 0.0);
    // A proper rate matrix: no negative or non-finite rate, none from a state
    // to itself.
    for (int r = 1; r <= n; ++r) {
        float sum = 0.0f;
        double exact = 0.0;
        for (int c = 1; c <= n; ++c) {
            const float e = effectiveRate(rates, stim, s.map[r], s.map[c], t);
            if (c != r) s.q[(r - 1) * n + (c - 1)] = s.qd[(r - 1) * n + (c - 1)] = e;
            sum = sum + e;
            exact += e;
            if (s.rateMatrix() && (!std::isfinite(e) || e < 0.0f || (c == r && e != 0.0f))) {
                s.irregularFrom = s.map[r];
                s.irregularTo = s.map[c];
                s.irregularRate = e;
            }
        }
        s.q[(r - 1) * n + (r - 1)] = -1.0f * sum;
        s.qd[(r - 1) * n + (r - 1)] = -exact;
    }
    std::vector<char> recurrent;
    s.closedGroups = countClosedGroups(s, recurrent);

    // Eigenvalues in double precision.
    double** a = dmatrix(1, n, 1, n);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) a[r][c] = s.qd[(r - 1) * n + (c - 1)];
    balanc(a, n);
    elmhes(a, n);
    s.eigenvaluesMissing = hqr(a, n, s.wr.data(), s.wi.data());
    free_dmatrix(a, 1, n, 1, n);

    if (!s.unique()) return s;  // no single equilibrium: the probabilities stay 0

    // Equilibrium: p S = (0 .. 0, 1) with S = [Q | 1], solved without the
    // normal equations (equilibrium.h).
    const std::vector<char> inGroup(recurrent.begin() + 1, recurrent.end());
    const std::vector<double> p = equilibriumOccupancies(s.qd, n, inGroup, s.rateMatrix());
    for (int j = 1; j <= n; ++j) s.p[j] = p[j - 1];

    // A state outside the closed group holds nothing at equilibrium: what
    // the solution gives it is rounding noise, and so is a negative value.
    // Small occupancies of the closed group are kept: zeroing everything
    // below 1e-5 and rescaling would shift every other occupancy by up to
    // that much and report a resting open probability of 1e-9 as none.
    // A Q that is no rate matrix has no equilibrium and no closed groups of
    // meaning: its least-squares solution is given as it is, negative
    // occupancies included (zeroing them could leave nothing at all).
    double total = 0.0;
    for (int j = 1; j <= n; ++j) {
        if (s.rateMatrix() && (!recurrent[j] || s.p[j] < 0.0)) s.p[j] = 0.0;
        total += s.p[j];
    }
    for (int j = 1; j <= n; ++j) {
        if (total > 0.0 && std::isfinite(total)) s.p[j] /= total;
        s.probabilities[s.map[j]] = static_cast<float>(s.p[j]);
    }
    return s;
}

}  // namespace ivale
