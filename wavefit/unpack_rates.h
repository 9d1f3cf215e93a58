// Turning one point of the rate fit into the model: the trial rates, then
// the rate constraints and the loop constraints.
#pragma once

#include <span>
#include <vector>

#include "model/working_rates.h"

namespace ivale {

// Writes the point x, the rates of the rate codes `codes` (one per
// parameter: +n / -n the forward / backward rate of grid link n, 10000 +
// 100 i + j the table rate from state i to j), into the rates of the form in
// use (i_ModelInterface: 1 grid, through k; 0 the rate table Tk), each trial
// value as its absolute value, then applies the active rate constraints and
// balances the active loops. A trial that would give some rate outside
// [0, inf) (a rate constraint giving no rate above 0, a trial value or a
// balanced loop rate beyond single precision) or a loop that cannot be
// balanced (its "! Error" popup) is refused: the model keeps the rates it
// had, the user is told once per fit (resetTrialNotice; a fit shows each
// message once) and the result is false.
bool wave_unpack_Kvalues(const std::vector<int>& codes, std::span<const double> x);
// The same rates in a model of the trial's own (`trial`), the model form in
// use left as it is: what a waveform fit's trial runs with.
bool trialRates(const std::vector<int>& codes, std::span<const double> x, TrialRates& trial);

// Lets the next refused trial be reported again; the fit commands call it as
// they start.
void resetTrialNotice();

}  // namespace ivale
