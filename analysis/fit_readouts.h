// Readouts of the measures and of the curve fits on the analysis panel. Each
// writes the current globals into its boxes; nothing happens while the panel
// is not loaded, so the numerics run the same with or without it.
#pragma once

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

}  // namespace ivale
