/*
 * Keeps, for each row, the highest column that may hold a nonzero value, so that a clear fills
 * only up to there. occupancyWritten raises that mark, clearOccupancyRow lowers it, and
 * occupancyRowsUnknown sets it to the full width.
 */
#include "engine/occupancy_rows.h"

#include <algorithm>

#include "engine/dimensions.h"

namespace ivale {

namespace {
// Highest column of each row that may hold a value other than 0.
long writtenUpTo[NUM_STATES + 1] = {};
}  // namespace

void clearOccupancyRows(float* const* y, long columns) {
    for (int s = 1; s <= NUM_STATES; ++s) clearOccupancyRow(y, s, 1, columns);
}

void clearOccupancyRow(float* const* y, int s, long from, long to) {
    if (from < 1) from = 1;
    const long last = std::min(writtenUpTo[s], to);
    if (last >= from) std::fill(y[s] + from, y[s] + last + 1, 0.0f);
    // The mark drops to from - 1 only when the cleared range reaches it. For example, with the
    // mark at 500, clearing 100..300 leaves it at 500, because columns 301..500 may still hold
    // values.
    if (writtenUpTo[s] <= to) writtenUpTo[s] = std::min(writtenUpTo[s], from - 1);
}

void occupancyWritten(int s, long last) {
    if (last > writtenUpTo[s]) writtenUpTo[s] = last;
}

void occupancyRowsUnknown() {
    for (int s = 1; s <= NUM_STATES; ++s) writtenUpTo[s] = static_cast<long>(MAXDATAPTS) + 1;
}

}  // namespace ivale
