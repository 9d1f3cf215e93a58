// The waveform-fit results file, asked for and written from the slot fit
// arrays.
#pragma once

namespace ivale {

// Asks for a "*.fit" file and writes n rows (at most 1,000,001; nothing for
// a negative n). A cancelled popup or a file that cannot be created writes
// nothing and leaves no file; a write that fails is reported and leaves any
// old file of that name as it was.
void exportwavefit(int n);

}  // namespace ivale
