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
    // Puts the trace the main window held back (its samples, grid,
    // occupancies, the run Refresh builds from and what the trace is) and
    // draws it afresh, or clears the graph when there was none: after a fit
    // or a comparison the main window shows the model's own run (or the
    // recording) again, not the last trial of the fit at the fit's length.
    void showTraceAgain();

private:
    void putBackValues();   // the model and the settings
    void putBackTrace();    // the trace
    void putBackArrays();   // the trace and the slots
    void drawTrace();       // the trace held on the main graph afresh (none: the graph cleared)
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

}  // namespace ivale
