// Shows what a data read changed in the boxes of the work panels.
#pragma once

#include <string>
#include <vector>

namespace ivale {

// currentsection and numepisodes in the episode boxes of the analysis,
// wave-average and variance panels.
void showEpisodeBoxes();
// ul_length in the point-count box of the main panel, the length of the
// trace held in the analysis panel's.
void showPointCountBoxes();
// adinterval in the sample-interval box of the main panel and, unless
// mainOnly, the interval of the trace held in the analysis panel's and in
// the boxes of showTraceIntervalBoxes.
void showSampleIntervalBoxes(bool mainOnly);
// The interval of the trace held (traceInterval, held_trace.h) in the
// sample-interval boxes of the panels that act on it: variance, spectrum
// and series-resistance correction.
void showTraceIntervalBoxes();
// i_analysisunits and i_waveanalysisunits in the unit rings of the analysis
// and wave-average panels.
void showUnitRings();
// Shows the message panel while a long copy runs (when `show`), and hides it
// again when the copy ends.
void showMessagePanel(bool show);
void hideMessagePanel();
// Replaces the text of the file-information panel's text box with lines,
// first line at the top.
void fileInfoSetLines(const std::vector<std::string>& lines);

}  // namespace ivale
