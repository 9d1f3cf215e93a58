/*
 * Storage and start-up values for the parameter-file, episode and results-file state.
 */
#include "shared/files_state.h"

namespace ivale {

int version = 1;
int MDL_FILE = 0;
char cfgdescription[CFG_DESCRIPTION_SIZE];
int READANDPARSE = 0;
int currentsection = 1;
char resultsfilename[PATH_BUFFER_SIZE];
int RESULTSFILE = 0;

}  // namespace ivale
