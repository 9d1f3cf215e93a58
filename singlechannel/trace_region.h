// Regions of the trace marked by a pair of graph cursors (positions in
// samples), as the variance and spectrum panels read them.
#pragma once

namespace ivale {

// Start = the smaller x of cursors `first` and `first` + 1, truncated;
// length = their distance, truncated. False when the cursors cannot be read.
bool cursorRegion(int panel, int graph, int first, int& start, int& length);
// Limits a region to the samples of the trace (0 .. ul_length - 1).
void clampRegion(int& start, int& length);

}  // namespace ivale
