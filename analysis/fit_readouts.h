// Readouts of the measures and of the curve fits on the analysis panel. Each
// writes the current globals into its boxes; nothing happens while the panel
// is not loaded, so the numerics run the same with or without it.
#pragma once

#include <vector>

#include "analysis/fit_doubts.h"

namespace ivale {

void showBaselineReadouts();          // baseline, baseline variance
void showPeakReadouts();              // peak, peak latency, amplitude
void showIntegralReadouts(float integralValue);  // integral, coastline
void showSlopeReadout();              // slope
void showRiseReadouts();              // rise time, rise points
void showDecayReadouts();             // decay time, width
void showLatencyReadout();            // rise latency
void showFitResults();                // amplitude 1, tau 1, amplitude 2, tau 2, offset
void showFitStatistics(bool withObjective);  // evaluations; SS per point, goodness of fit
void showNumFitPoints();              // the fit-points box after a reduction
// The result code of the fit whose values the panel shows, in the Result box
// (red while `doubts` has any, and then never 1; null leaves the colour as
// it is). The code is
// kept with the fit values: a redraw of the panel (zoom, refresh, a cursor
// moved, another fit model) shows it again beside them.
void showFitResultCode(int result, const FitDoubts* doubts = nullptr);
// The readouts an analysis shows, held while it computes aside and shown
// once its result was taken.
struct HeldReadouts {
    struct Readout {
        int control;
        double value;
        bool whole;   // an int readout
    };
    std::vector<Readout> values;
    bool fitWasShown = false;
    bool resultCodeShown = false;
    int resultCode = 0;
    bool withDoubts = false;
    FitDoubts doubts;
    void show() const;
};
// While one lives, the readouts go into `into`, not onto the panel.
class ReadoutsHeld {
public:
    explicit ReadoutsHeld(HeldReadouts& into);
    ~ReadoutsHeld();
    ReadoutsHeld(const ReadoutsHeld&) = delete;
    ReadoutsHeld& operator=(const ReadoutsHeld&) = delete;

private:
    HeldReadouts* before_;
};
// The kept result code shown again.
void showKeptFitResultCode();
// The fit's readouts (amplitudes, time constants, offset, SS per point,
// goodness of fit, evaluations and result code) emptied: the trace they were
// fitted to is no longer the one held.
void clearFitReadouts();

}  // namespace ivale
