// Analysis table file (*.tbl): the analysis panel's results table with the
// names of the parameter file and the data file that produced it.
#pragma once

#include "shared/interface_state.h"

namespace ivale {

extern char tablefilename[PATH_BUFFER_SIZE];   // the table file last saved or loaded

// Rows of the results table.
constexpr int TABLE_ROWS = 1000;
constexpr int TABLE_COLUMNS = 21;

// Writes rows 1 to nextrow - 1 of the results table to the table file named
// after datafilename (its extension replaced by ".tbl").
void SaveTable(int nextrow);

// Asks for a table file and loads it: the parameter file it names, the data
// file it names into fp_output, and its rows into the results table. The file
// is checked in full first; a refused file changes nothing.
void ReadTable();

// ReadTable without the file-selection popup.
void readTableFile(const char* path);

}  // namespace ivale
