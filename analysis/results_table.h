// The results table of the analysis panel: one row per analysed event (data
// file, episode and 18 measures), the newest row framed in blue.
#pragma once

#include <string>

namespace ivale {

// Columns 2 to 21 of `row` from the current measures.
void InsertTableData(int row);
// Writes `row` (refused with a message when it is the last row of the table
// or beyond), moves the frame to it and scrolls it into view. Returns whether
// the row was written.
bool UpdateTable(int row);
// Empties every row (row numbers in column 1, episode 1, measures 0) and
// makes row 1 the next row.
void ClearTable();
// The table shown empty, the next row left as it is.
void showTableCleared();

// The data-file name as the table shows it: the part of datafilename after
// its last backslash or slash (empty when it has neither).
std::string tableFileName();

}  // namespace ivale
