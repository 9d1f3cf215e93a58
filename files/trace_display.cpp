// Shows what a data read changed in the boxes of the work panels.
#include "files/trace_display.h"

#include "analysis/analysis_state.h"
#include "core/shared_state.h"
#include "files/datafile_state.h"
#include "files/files_state.h"
#include "platform/ui/ui.h"

namespace ivale {

void showEpisodeBoxes() {}

void showPointCountBoxes() {}

void showSampleIntervalBoxes(bool /*mainOnly*/) {}

void showUnitRings() {}

void fileInfoSetLines(const std::vector<std::string>& /*lines*/) {}

std::string traceGraphYName() { return ""; }

}  // namespace ivale
