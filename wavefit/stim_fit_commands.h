// The stimulus-profile fit's starting simplex (its commands are callbacks of
// the waveform-fitting panel).
#pragma once

#include <string>
#include <vector>

namespace ivale {

struct WaveFit;

// The profile's start values (the stimulus panel's exponential settings,
// zeros replaced as a fit replaces them) into start, with their steps (index
// 0 always 0.0) and limits (stim_hiloparameter).
void profileStart(std::vector<double>& start, std::vector<double>& steps);
// Why a profile fit cannot start: with limits in use, a start value outside
// its limits or limits the wrong way round, in one text that names what to
// change; "" when it can.
std::string profileFitStartProblem();

// Builds the fit's start simplex: its vertex 0 from the profile settings
// and, unless R is -1, the other vertices around it, evaluating each.
void wavestimfit_firstvertex(WaveFit& fit, int R);

}  // namespace ivale
