// A second look at the minimum the variance-parabola (fit context -7) or
// Lorentzian-spectrum (-8) fit claims, from the linear part of its model.
//
// The parabola i I - I^2 / N + b is linear in i, 1/N and b: its least-squares
// point is one linear solve, from which no flat line (N run off to minus
// millions) is far. The Lorentzians G1 / (1 + (f / fc1)^2) + G2 / (1 + (f /
// fc2)^2) are linear in the G(0)s once the corners are fixed: a grid of
// corner pairs over the fitted frequencies (ten a decade), each with its best
// positive G(0)s, finds the basin of the lowest minimum, which a search
// started in another basin (two corners merged, a component run off below
// the spectrum, a second component used up on the first) never leaves.
#pragma once

#include <cmath>

namespace ivale {

// For the loaded points and the context `code` (-7 or -8): when the linear part's
// point lies below `squares` (the claimed minimum's sum of squares) by more
// than the fit's tolerance and inside the limits in force (for the parabola,
// with the parameters held fixed at their fixed values; for the Lorentzians,
// with none held), its parameters become the context's seeds (var_current,
// var_number, var_baseline or f_cutoff1, f_gzero1, f_cutoff2, f_gzero2) and
// true is returned; otherwise nothing changes.
bool betterLinearStart(int code, double squares);

// The least-squares point of the parabola's linear part (i, 1/N and, with
// BASEVARFIT, the baseline) at the loaded points, whatever the seeds and
// limits. A unitary current or baseline held fixed keeps its fixed value and
// the others are solved for (1/N is linear whatever is held); with N held
// there is no point (made is false).
struct ParabolaPoint {
    bool made = false;   // more points than parameters, none of them a column of zeros
    double current = 0.0, inverseNumber = 0.0, baseline = 0.0;
    double inverseNumberError = HUGE_VAL;   // standard error of 1/N
    bool determined = false;                // the design's condition number within UNDETERMINED_CONDITION
    // The points determine N: its sign, and its size within a factor e (1/N
    // at least one standard error from 0).
    bool numberDetermined() const { return determined && std::fabs(inverseNumber) > inverseNumberError; }
};
ParabolaPoint parabolaLeastSquares();

}  // namespace ivale
