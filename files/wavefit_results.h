// The waveform-fit results file: the compared recorded and model points of
// all 15 slot fit arrays side by side, as comma-separated text. The time
// column comes from the slots in the fit: row i from the first of them that
// compared a point i.
#pragma once

#include <string>

namespace ivale {

// Asks for a "*.fit" file and writes n rows (at most 1,000,001; nothing for
// a negative n). A cancelled popup or a file that cannot be created writes
// nothing; a write that fails is reported.
void exportwavefit(int n);
// Writes the table to `path`; false when the file cannot be created or
// written completely.
bool writeWaveFitResults(const std::string& path, int n);

}  // namespace ivale
