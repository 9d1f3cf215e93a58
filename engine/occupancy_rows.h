// Bookkeeping of the occupancy matrix `y` (states [1..20] by columns): which columns of each row may hold
// a value other than 0. The matrix is allocated zero-filled at start-up and no
// page of it is touched until a run writes there; a run clears only what
// earlier runs wrote, so it touches only the rows and samples it uses.
#pragma once

namespace ivale {

// Afterwards every row of y reads 0 over columns 1 .. columns.
void clearOccupancyRows(float* const* y, long columns);
// Afterwards row s of y reads 0 over columns from .. to.
void clearOccupancyRow(float* const* y, int s, long from, long to);
// Row s may hold values up to column `last` from now on.
void occupancyWritten(int s, long last);
// The rows may hold anything (written outside the engine): the next clear
// covers every column it is asked to.
void occupancyRowsUnknown();

}  // namespace ivale
