// Data-file state shared with the rest of the program: the last parameter
// file's version and description, the partial-read switch, the episode shown,
// and the results file.
#pragma once

#include "shared/interface_state.h"

namespace ivale {

constexpr int CFG_DESCRIPTION_SIZE = 300;

extern int version;       // layout of the last parameter file read: 1 "MOD" (also before any), 2 "2NV", 3 "3NV", 4 "4NV"
extern int MDL_FILE;      // 1 after a QUB model import, 0 after a parameter file
extern char cfgdescription[CFG_DESCRIPTION_SIZE];   // description of the parameter file, empty
extern int READANDPARSE;  // the next binary read goes through the partial-read panel, 0
extern int currentsection;                          // episode shown and analysed, 1
extern char resultsfilename[PATH_BUFFER_SIZE];      // results file (appended)
extern int RESULTSFILE;   // the results file has its heading, 0

}  // namespace ivale
