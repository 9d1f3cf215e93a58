// Rates of a fitted model too fast for the fixed integration step: where
// they are, the simulated curve the fit compares depends on the step, and a
// fit can end at a minimum the step makes rather than the model (a smaller
// step moves the curve, and the minimum with it). What the waveforms
// determine of such rates is beyond what the simulation tells: the verdict on
// the rate fit says they are fast for the step, with the remedy, in place of
// saying that the waveforms do not determine them.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace ivale {

struct FreeRates;

// An effective rate (times the largest concentration of each drug it depends
// on in the fitted stimuli) times the fixed step beyond this fraction makes
// the rate fast for the step.
constexpr double FAST_FOR_STEP = 0.25;
// The fitted point's sum of squares simulated at a step short enough for
// the fastest state of the model (the sum of its exits times the step at
// most ACCURATE_STEP, where fourth-order Runge-Kutta follows an exponential
// to a few parts in 10,000 per step and no pass fails and retries) differs
// from the fit's own by more than STEP_SHAPES_FIT of it (and more than the
// data's rounding): the step shapes the fitted curve. (A step that fails at
// a rate retries with halved steps, so a step merely halved can end at the
// same step as the fit's and agree with it where both are far from the
// model.)
constexpr double ACCURATE_STEP = 0.5;
// That step is at most this many times shorter than the fit's (a rate run
// off to the top of its range would otherwise ask for millions of steps per
// sample).
constexpr double FINEST_STEP = 64.0;
constexpr double STEP_SHAPES_FIT = 0.1;

// For a rate fit of the free rates `free` that ended at the point `best`,
// with fixed-step integration: the free rows whose rates are fast for the
// step, not on a limit, and the clause that says so, where simulating the
// fitted point at that accurate step changes its sum of squares by more than
// STEP_SHAPES_FIT; nothing otherwise. The model and the slots' fitted curves
// are put back as they were.
void ratesFastForTheStep(const FreeRates& free, std::span<const double> best, std::vector<int>& rows,
                         std::string& clause);

}  // namespace ivale
