// The stimulus-profile fit: an exponential drug-1 profile built into every
// slot stimulus, its objective, the extraction of the best profile and the
// ten profile limits.
#pragma once

namespace ivale {

// Builds the profile of column v into profile 1 of fp_stim and of all 15
// slot stimuli, then evaluates every slot in the fit.
void wave_stimfunc(int v);
// wave_stimfunc(v), then the objective of column v with its limit penalty.
void wave_stimsumofsquares(int v);
// The best vertex into column 0, the profile settings and the stimulus
// panel, with the report lines.
void wave_stimextract(int a);
// The ten limits between the stimulus-profile limits panel and their globals.
void GetWaveStimFitValues();
void SetWaveStimFitValues();

// Value of the profile of column v, s ms after its start (0 when the column
// describes no profile).
double stimProfileValue(int v, double s);

}  // namespace ivale
