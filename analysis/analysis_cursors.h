// Cursors of the analysis graph. Graph x is the sample number of fp_output
// (the axis gain, the interval of the trace held, labels it in ms); y is in
// trace units.
//   1, 2  baseline window start and end     3, 4  peak-search start and end
//   5, 6  zoom-box corners                  7, 8  free measuring cursors
//   9     latency start
// Cursors 1 to 4 and 9 are the window cursors: they show and set the windows
// of the measures and are hidden (transparent, disabled) outside the view.
#pragma once

namespace ivale {

constexpr int NUM_WINDOW_CURSORS = 5;
constexpr int WINDOW_CURSORS[NUM_WINDOW_CURSORS] = {1, 2, 3, 4, 9};

// Graph x of a time in ms: ms / traceInterval(), taken as the whole sample when it
// lies within a few float steps of one (times held as floats land just beside
// it); 0 while the interval is not positive.
double msToGraphX(double ms);
// Position of a window cursor by the settings, in ms and in samples.
double windowCursorMs(int cursor);
double windowCursorX(int cursor);
// Gives a window cursor its layout colour and enables it, or makes it
// transparent and disables it.
void showWindowCursor(int cursor, bool shown);
// Value of the trace at graph x (sample trunc(x), kept inside the record).
float traceAt(double x);
// Places a window cursor at x by the height rule: on the trace, or at the
// trace's third sample with LOCKCURSORS (cursor 9 always there).
void placeWindowCursor(int cursor, double x);
// Window cursors at their settings and cursors 7 and 8 at x1 and x2.
void placeAnalysisCursors();
// Window cursors shown inside the displayed span, hidden beyond it (not
// touched while zoomed).
void showWindowCursorsInView();
// Reads cursors 7 and 8 into (x1, y1), (x2, y2) and shows the eight readouts.
void showCursorReadouts();
// Current minimum of the graph's x axis (samples).
double analysisXMin();

}  // namespace ivale
