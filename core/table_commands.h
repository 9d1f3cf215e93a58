// Commands of the analysis table file (*.tbl): the analysis panel's results
// table saved with the names of the parameter file and the data file that
// produced it, and loaded back with them.
#pragma once

#include "files/table_file.h"
#include "shared/interface_state.h"

namespace ivale {

extern char tablefilename[PATH_BUFFER_SIZE];   // the table file last saved or loaded

// Writes rows 1 to nextrow - 1 of the results table to the table file named
// after datafilename (its extension replaced by ".tbl"), which becomes
// tablefilename once it was written. A table file there is replaced only
// when the user says so (confirmNamedSave: no, the default, opens the save
// dialog on it; a cancel saves nothing).
void SaveTable(int nextrow);

// Asks for a table file and loads it: the parameter file it names, the data
// file it names into fp_output, and its rows into the results table. The file
// is checked in full first; a refused file changes nothing.
void ReadTable();

// ReadTable without the file-selection popup.
void readTableFile(const char* path);

}  // namespace ivale
