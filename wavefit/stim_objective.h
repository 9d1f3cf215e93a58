// The stimulus-profile fit: an exponential drug-1 profile tried in the
// working stimulus, its objective, the extraction of the best profile and the
// ten profile limits.
#pragma once

namespace ivale {

// Builds the profile of column v into profile 1 of fp_stim (the slot
// stimuli are not touched), then evaluates every slot in the fit. False when
// a simulation did not run to its end.
bool wave_stimfunc(int v);
// wave_stimfunc(v), then the objective of column v with its limit penalty.
void wave_stimsumofsquares(int v);
// The best vertex into column 0, the profile settings and the stimulus
// panel, with the report lines.
void wave_stimextract(int a);
// The ten limits between the stimulus-profile limits panel and their globals.
void GetWaveStimFitValues();
void SetWaveStimFitValues();

// Value of the profile of column v, s ms after its start (0 when the column
// describes no profile; never below 0).
double stimProfileValue(int v, double s);
// The profile of column v into row[0 .. SLOT_SAMPLES - 1]: 0 before its start
// sample (slot 1's alignment position plus half its alignment window), then
// the profile to the end of the row.
void buildStimProfile(int v, float* row);

}  // namespace ivale
