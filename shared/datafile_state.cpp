/*
 * Defines the data-file descriptors and the partial-read window with their start-up values;
 * numepisodes is defined with the data file's name instead.
 */
#include "shared/datafile_state.h"

namespace ivale {

int numchannels = 1;
int numsamples = 0;
int totalnumdatapts = 0;
float icuscale = 2048.0f;
float iADrange = 10.24f;
float ivpascale = 1.0f;
int i_waveanalysisunits = 1;

int PARSEMAXPTSREAD = 0;
int PARSEREADY = 0;
int i_readparse = 1;
int i_parsereadpts = PARSE_MAX_READ_POINTS;
int i_parsereadpos = 0;
float f_parseadinterval = 0.01f;
float f_parsereadtime = 1.0f;
float f_parsereadattime = 0.0f;

}  // namespace ivale
