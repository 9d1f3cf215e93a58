// The stimulus-profile fit's starting simplex (its commands are callbacks of
// the waveform-fitting panel).
#pragma once

namespace ivale {

// Builds column 0 from the profile settings and, unless R is -1, the other
// nvar columns around it, evaluating each; sets bestvertex.
void wavestimfit_firstvertex(int R);

}  // namespace ivale
