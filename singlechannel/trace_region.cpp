/*
 * Turns a pair of graph cursors into a sample region and limits a region to the trace.
 * cursorRegion leaves start and length untouched when either cursor cannot be read.
 */
#include "singlechannel/trace_region.h"

#include <algorithm>

#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "platform/ui/ui.h"

namespace ivale {

bool cursorRegion(int panel, int graph, int first, int& start, int& length) {
    double xa = 0.0, xb = 0.0, y = 0.0;
    if (ui::getGraphCursor(panel, graph, first, xa, y) < 0 || ui::getGraphCursor(panel, graph, first + 1, xb, y) < 0)
        return false;
    // Positions far outside any trace are held to a range an int can take.
    const double lo = std::clamp(std::min(xa, xb), -1e9, 1e9), hi = std::clamp(std::max(xa, xb), -1e9, 1e9);
    start = static_cast<int>(lo);
    length = static_cast<int>(hi - lo);
    return true;
}

// With a trace of 100 samples, start −5 and length 20 become start 0 and length 15, and start 120
// becomes start 100 with length 0.
void clampRegion(int& start, int& length) {
    const int n = traceLength();
    if (start < 0) {
        length += start;
        start = 0;
    }
    start = std::min(start, n);
    length = std::clamp(length, 0, n - start);
}

}  // namespace ivale

