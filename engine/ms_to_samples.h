// The one conversion of a time in ms into a sample index on the common grid.
//
// The index of a time T is T / interval truncated toward zero. Times and
// intervals are typed as decimals (0.3 ms at 0.01 ms) but held as floats, so a
// plain quotient can land just below the intended whole number (29.99999) and
// truncate one sample short. The conversion therefore takes a value that is
// exactly a float at its shortest decimal form (0.3f counts as 0.3), divides
// in double and allows about 1e-6 of a sample before truncating.
//
// Not meant for per-sample loops: convert the window ends once.
#pragma once

namespace ivale {

// Sample index of `timeMs` at the sample interval `intervalMs` (ms).
// A zero, negative or non-finite interval, or a NaN time, gives 0; results
// beyond the int range are clamped to it.
int msToSamples(double timeMs, double intervalMs);

}  // namespace ivale
