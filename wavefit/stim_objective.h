// The stimulus-profile fit: an exponential drug-1 profile tried in the
// working stimulus, its objective, the extraction of the best profile and the
// ten profile limits.
#pragma once

#include <span>

namespace ivale {

struct WaveFit;

// Builds the profile of the point x into profile 1 of fp_stim (the slot
// stimuli are not touched), then evaluates every slot in the fit. False when
// a simulation did not run to its end.
bool wave_stimfunc(std::span<const double> x);
// wave_stimfunc(x), then the objective of x with its limit penalty.
double wave_stimsumofsquares(std::span<const double> x);
// The best point of the fit's last run into the profile settings and the
// stimulus panel, with the report lines.
void wave_stimextract(WaveFit& fit, int a);
// The ten limits between the stimulus-profile limits panel and their globals.
void GetWaveStimFitValues();
void SetWaveStimFitValues();

// Value of the profile of the point x, s ms after its start (0 when the
// point describes no profile; never below 0).
double stimProfileValue(std::span<const double> x, double s);
// The profile of the point x into row[0 .. SLOT_SAMPLES - 1]: 0 before its
// start sample (slot 1's alignment position plus half its alignment window),
// then the profile to the end of the row.
void buildStimProfile(std::span<const double> x, float* row);

}  // namespace ivale
