// An independent local check of a minimum that a search claims, and the
// parameters the objective does not determine there.
//
// A downhill simplex claims a minimum when its vertices agree on the
// objective; a simplex flattened along a curved valley agrees too, so a
// second simplex is no check. This check uses the local shape of the
// objective instead: Levenberg-Marquardt on the residuals of a least-squares
// objective (a finite-difference Jacobian), or a damped Newton step on an
// objective without residuals (a finite-difference gradient and Hessian).
// When a step lowers the objective by more than the tolerance (and more
// than the rounding of the objective, judged on the objective the step
// reaches) the claim was false; the check goes on from the lower point to
// where no step lowers it (a polish to the local minimum), within an
// iteration budget.
//
// At the point where the check holds it measures what the objective
// determines. A parameter that takes a real part in a direction along which
// the Jacobian (or Hessian) is singular to a condition number of 1e5 is not
// determined, whatever the data's scatter; nor, in a least-squares fit, is a
// scale parameter (a time constant, a rate: positive, known relative to its
// size) that takes a real part in a direction the data do not see at their
// precision: a change of a tenth along it changes the model by less than the
// rounding of the stored data or of the model values
// (engine/seen_directions.h); nor is a scale parameter whose logarithm has a standard
// error above UNDETERMINED_LOG_ERROR, from the curvature with the residual
// variance of a least-squares fit, or with the objective's own rise for one
// standard error. A model computed in single precision is measured over a
// tenth rather than by its tangent (which near the model's rounding measures
// that rounding too), and a minimum the check would report with every
// parameter determined is walked along the directions the tangent cannot
// resolve: where that leads lower, the check goes on from there. So are two
// time constants equal with opposite amplitudes, a time constant far shorter
// than the spacing of the points or far longer than their span, a rate pair
// in an equilibrium too fast for the samples. A scale parameter without an
// effect at its bound is probed further into its range: where the objective
// falls there, the claimed point lay on a plateau (a curve gone flat) and the
// check goes on from the lower point; where it rises, the bound holds the
// parameter.
//
// The check knows nothing of the fits: it sees a point x of `parameters`
// values and the objective through a callback.
#pragma once

#include <cfloat>
#include <functional>
#include <vector>

namespace ivale {

// Standard error of ln x beyond which a scale parameter x counts as not
// determined: at one standard error the data allow it to be e times larger
// or smaller.
constexpr double UNDETERMINED_LOG_ERROR = 1.0;

struct MinimumCheckProblem {
    int parameters = 0;
    // The objective at x (what the search minimises, penalties included).
    // With `residuals` given (least squares), also fills them: values whose
    // squares sum to the objective's sum of squares, and `model` with the
    // model values they come from (their rounding limits what the check can
    // tell). It may move x to the point it actually evaluated (a parameter
    // made positive); a point it cannot evaluate scores HUGE_VAL or more.
    std::function<double(std::vector<double>& x, std::vector<double>* residuals, std::vector<double>* model)> evaluate;
    // Least squares (residuals): Levenberg-Marquardt; otherwise Newton.
    bool leastSquares = true;
    // Per parameter: bounds the check keeps to (-HUGE_VAL, HUGE_VAL: none);
    // held (fixed: never moved); scale (a positive size, judged relatively);
    // typical size, for a step where the value is 0.
    std::vector<double> lower, upper, typical;
    std::vector<char> held, scale;
    // Relative precision of the model values (FLT_EPSILON for a model
    // computed in single precision, as a simulation stored in float).
    double precision = DBL_EPSILON;
    // A lower point counts only when it lies below by more than `tolerance`
    // relative to the objective (as the simplex's spread: 2 |f - f'| /
    // (|f| + |f'| + floor)) and by more than the objective's rounding.
    // `floor` is the objective's zero: for least squares, the sum of squares
    // of the rounding of the stored data, below which they tell no two
    // models apart.
    double tolerance = 1e-6;
    double floor = 0.0;
    // Objectives without residuals: the rise of the objective that marks one
    // standard error (0.5 for minus a log-likelihood); 0: no standard errors.
    double oneStandardError = 0.0;
    // Polishing steps at most (each a Jacobian, or a gradient and Hessian).
    int iterations = 30;
    // Least squares on a model in single precision: evaluations of the
    // polish that confirms a point where the check holds (0: none). Near the
    // rounding of such a model the check can hold at a point in a narrow
    // valley whose best single step lowers the objective by hardly more
    // than that rounding, while steps taken one after another, each judged
    // by the objective in double precision (any fall counts), walk down the
    // valley. Where they lower the objective by more than a tenth (and more
    // than the tolerance and the objective's zero), the point was no minimum
    // and the check goes on from the lower one.
    int confirmation = 0;
    // Polled between steps; true ends the check (stopped).
    std::function<bool()> stop;
};

struct MinimumCheckResult {
    bool holds = false;     // no step lowers the objective at x beyond the tolerance
    bool moved = false;     // x lies below the claimed point beyond the tolerance
    bool stopped = false;   // a stop ended the check
    // No check was made: the residuals are too many for their Jacobian
    // (more than 25 million values with the parameters).
    bool unchecked = false;
    std::vector<double> x;  // the point the check ended at, and its objective
    double objective = 0.0;
    int evaluations = 0;    // evaluations of the objective
    // Parameters the objective does not determine at x (indices from 0), in
    // order; measured where the check holds.
    std::vector<int> undetermined;
    // Parameters a bound holds at x (indices from 0), in order: at the bound
    // (within a thousandth of it) with the descent leading beyond it, or at
    // the bound without any effect the objective shows (no longer
    // undetermined: the bound is where they end), or a scale parameter the
    // data cannot tell from its bound that the objective pulls onto it. They
    // take no part in what the objective determines of the others; and where
    // a bound holds one, the misfit it leaves in a least-squares fit is no
    // scatter of the data: the standard errors it would give name no other
    // parameter.
    std::vector<int> bound;
    // Of those, the parameters held at a bound where the objective shows no
    // effect of them (it rises only further into their range): the bound
    // holds them where the model has lost what they do, which a local
    // minimum elsewhere may not.
    std::vector<int> idle;
};

// Checks the minimum claimed at x0 (objective f0).
MinimumCheckResult checkMinimum(const MinimumCheckProblem& problem, const std::vector<double>& x0, double f0);

}  // namespace ivale
