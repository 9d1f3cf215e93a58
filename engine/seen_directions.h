// What a least-squares fit's data determine at their precision, read from
// the change of the model that a change of a tenth in each parameter makes.
//
// The fitted data tell two models apart only where they differ by more than
// the data's precision: the rounding of the stored samples (the objective's
// zero) or of the model values, whichever is coarser. Moving the scale
// parameters (rates, time constants: judged relative to their size)
// together by a tenth along a direction (each changed by a tenth times the
// direction's component, the components of unit length), the others taking
// the values that fit best, changes the model by a sum of squares v'Sv (S
// the model's changes C'C with the other parameters eliminated). Where that
// is below the precision's sum of squares, the data do not see the
// direction: they leave every parameter that takes a real part in it
// undetermined, whatever the scatter of the residuals. The standard errors
// of the scale parameters come from S with the residual variance.
//
// A tangent taken over a step near the rounding of a single-precision model
// measures that rounding as much as the model: it finds directions the data
// do not see as well determined, and along directions the data see only
// weakly it cannot say where the minimum lies. Such a model is measured over
// a tenth instead (a step on each side), and a claimed minimum is walked
// along the directions its tangent cannot resolve (a tenth on each side,
// then further while that lies lower), each step followed by the Gauss-
// Newton step of the directions the tangent resolves, so that the walk
// follows a curved valley.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace ivale {

// The change of each scale parameter (relative to its size) by which the
// data's precision is judged.
constexpr double TENTH = 0.1;
// A parameter takes a real part in a direction where its component there
// is at least this.
constexpr double REAL_PART = 0.3;

// A point of a least-squares objective: its parameters, objective, residuals
// and model values.
struct ScoredPoint {
    std::vector<double> x;
    double f = 0.0;
    std::vector<double> r, model;
};

// The sum of squares below which the fitted data tell no two models apart:
// the rounding of the stored data (`floor`, the objective's zero) or of the
// model values (of relative precision `precision`), whichever is coarser.
double precisionSquaresOf(const std::vector<double>& model, double precision, double floor);

// The change for a tenth below which the tangent of a model of relative
// precision `precision`, taken over a step of three times its square root,
// cannot resolve a direction: the rounding of its differences over that
// step, a tenth away.
double tangentResolution(double precision, double precisionSquares);

// A parameter measured over a tenth.
struct TenthRow {
    int index = 0;           // its index in the point
    bool judged = false;     // a scale parameter, judged by its tenth; the others take the values that fit best
    bool relative = false;   // moved relatively (a positive scale parameter), else by a tenth of `size`
    double size = 0.0;
    double lower = -HUGE_VAL, upper = HUGE_VAL;
    // Its tenth in its own units (the change of ln x where relative), as the
    // measure moved it.
    double tenth = 0.0;
};

// The model's changes for a tenth of each of n rows: gram = C'C (n x n, row
// after row), and the columns of C where they were measured.
struct TenthChanges {
    int parameters = 0;
    std::vector<double> gram;
    std::vector<std::vector<float>> columns;
};

// Scores point p.x (which it may move to the point it evaluated): p.f, and
// p.r and p.model; HUGE_VAL or more where it cannot be scored.
using Score = std::function<void(ScoredPoint& p)>;

// Measures the model's change for a tenth of each row about `at`: half the
// difference of the residuals a tenth on each side, or on one side where a
// bound leaves no room on the other. Fills each row's tenth. False where a
// point cannot be scored or a row cannot move.
bool measureTenthChanges(const ScoredPoint& at, std::vector<TenthRow>& rows, const Score& score,
                         TenthChanges& changes);

// The same changes read from a tangent: `tangent` holds J'J of the rows
// (n x n, row after row) at the point x. Fills each row's tenth.
TenthChanges tangentTenthChanges(const std::vector<double>& tangent, const std::vector<double>& x,
                                 std::vector<TenthRow>& rows);

// The point x moved `t` tenths along `direction` (a component per row),
// within the rows' bounds.
std::vector<double> movedAlong(std::vector<double> x, const std::vector<TenthRow>& rows,
                               const std::vector<double>& direction, double t);

struct SeenDirections {
    // The judged rows (from 0, in order) that take a real part in a
    // direction the data do not see.
    std::vector<int> unseen;
    // The directions the data see whose change for a tenth is below
    // `weakSquares`: a component per row, the judged ones of unit length,
    // the others as they follow.
    std::vector<std::vector<double>> weak;
    // Per judged row: the diagonal of the inverse of S, in tenths squared per
    // unit of the sum of squares, a direction the data do not see counted as
    // changing the model by the precision: times the residual variance, the
    // square of the row's standard error in tenths. 0 for the other rows.
    std::vector<double> inverse;
};

// The directions of `changes` (of `rows`) the data see at
// `precisionSquares`, the sum of squares below which they tell no two
// models apart, and those of them whose change for a tenth sums to less than
// `weakSquares`.
SeenDirections seenDirections(const TenthChanges& changes, const std::vector<TenthRow>& rows,
                              double precisionSquares, double weakSquares);

// The walk of `current` along the weak directions of `seen`, the changes
// measured there: each step followed by the Gauss-Newton step of the
// directions whose change for a tenth sums to `weakSquares` or more. True
// where it reached a point that `lower` (from, to) finds lower than
// `current`, which then moves there.
bool lowerAlongWeak(ScoredPoint& current, const std::vector<TenthRow>& rows, const TenthChanges& changes,
                    const SeenDirections& seen, double weakSquares, const Score& score,
                    const std::function<bool(const ScoredPoint& from, const ScoredPoint& to)>& lower);

}  // namespace ivale
