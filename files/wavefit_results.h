// The waveform-fit results file: the compared recorded and model points of
// all 15 slot fit arrays side by side, as comma-separated text. The time
// column comes from the slots in the fit: row i from the first of them that
// compared a point i.
#pragma once

#include <string>

namespace ivale {

// Asks for a "*.fit" file and writes n rows (at most 1,000,001; nothing for
// a negative n). A cancelled popup or a file that cannot be created writes
// nothing and leaves no file; a write that fails is reported and leaves any
// old file of that name as it was.
void exportwavefit(int n);

}  // namespace ivale
