// What a waveform fit command may change, kept as it stands when the command
// starts: a fit that is refused, stopped or fits nothing, or a question
// declined on the way, leaves the model, its constraints, every setting, the
// trace and the slots as they were. (The protocol in place is never the
// fit's: its runs use a working stimulus of their own.)
#pragma once

#include <memory>

namespace ivale {

class WaveFitRestorePoint {
public:
    // Keeps the model, the settings, the trace and what the fitting and
    // fit-limits panels show.
    WaveFitRestorePoint();
    ~WaveFitRestorePoint();
    WaveFitRestorePoint(const WaveFitRestorePoint&) = delete;
    WaveFitRestorePoint& operator=(const WaveFitRestorePoint&) = delete;

    // The slots' recordings, before a normalisation may change them.
    void keepRecordings();
    // The fit arrays of the slots in the fit, before they are loaded: as far
    // as the windows then in force let the fit write them.
    void keepFitArrays();
    // Puts everything kept back and shows it on the panels.
    void restore();

private:
    void putBackValues();   // the model and the settings
    void putBackArrays();   // the trace and the slots
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

}  // namespace ivale
