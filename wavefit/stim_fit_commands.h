// The stimulus-profile fit's starting simplex (its commands are callbacks of
// the waveform-fitting panel).
#pragma once

#include <string>

namespace ivale {

// The profile's start values (the stimulus panel's exponential settings,
// zeros replaced as a fit replaces them) in column 0 of vertex, with their
// steps and limits (stim_hiloparameter); nvar and ndim.
void profileStart();
// Why a profile fit cannot start: with limits in use, a start value outside
// its limits or limits the wrong way round, in one text that names what to
// change; "" when it can.
std::string profileFitStartProblem();

// Builds column 0 from the profile settings and, unless R is -1, the other
// nvar columns around it, evaluating each; sets bestvertex.
void wavestimfit_firstvertex(int R);

}  // namespace ivale
