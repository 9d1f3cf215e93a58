// The waveform-fit results file: the compared recorded and model points of
// the slot fit arrays side by side, as comma-separated text. The time
// column comes from the slots in the fit: row i from the first of them that
// compared a point i.
#pragma once

#include <string>
#include <vector>

#include "fileio/write_result.h"

namespace ivale {

// One slot's fit array as the results file takes it.
struct WaveFitSlotColumns {
    bool inFit = false;      // the slot takes part in the fit
    int comparedPoints = 0;  // columns of its fit array that hold compared points
    const float* samples;    // sample positions (row 0 of the fit array)
    const float* data;       // recorded points (row 1)
    const float* fit;        // model points (row 2)
};

// Writes n rows for the slots 1, 2, ... given (the time in ms: sample
// position times msPerSample) in place of any file at path. A file that
// cannot be opened writes nothing; a write that fails leaves any old file
// of that name as it was.
WriteResult writeWaveFitResults(const std::string& path, const std::vector<WaveFitSlotColumns>& slots,
                                float msPerSample, int n);

}  // namespace ivale
