// Readouts of the measures and fits on the analysis panel.
#include "analysis/fit_readouts.h"
#include "analysis/simplex_hooks.h"

namespace ivale {

void showBaselineReadouts() {}
void showPeakReadouts() {}
void showIntegralReadouts(float) {}
void showSlopeReadout() {}
void showRiseReadouts() {}
void showDecayReadouts() {}
void showLatencyReadout() {}
void showFitResults() {}
void showFitStatistics(bool) {}
void showNumFitPoints() {}

int readBaseVarFitSwitch(int current) { return current; }
int readTwoLorentzianSwitch(int current) { return current; }

}  // namespace ivale
