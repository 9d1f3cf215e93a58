// Data-file descriptors left by the binary and text trace readers, and the
// partial-read window that the partial-read panel edits and the binary
// readers use.
#pragma once

#include "shared/owned.h"

namespace ivale {

// ---- descriptors of the last data file read
extern IVALE_OWNED(DATA_FILE) int numepisodes;   // episodes (sweeps) of the file, 1 (shared/data_file.h)
extern int numchannels;      // A/D channels sampled, 1
extern int numsamples;       // values of one episode over all channels (all values for gap-free), 0
extern int totalnumdatapts;  // values of the whole file over all channels, 0
extern float icuscale;       // A/D resolution in counts, 2048
extern float iADrange;       // A/D input range in volts, 10.24
extern float ivpascale;      // overall gain, iADrange / (user-unit factor x icuscale), 1
extern int i_waveanalysisunits;  // unit code of the wave-average panel (as i_analysisunits), 1

// ---- partial-read window (a position counts samples of one channel)
extern int PARSEMAXPTSREAD;   // always ask for 2,000,000 samples, 0
extern int PARSEREADY;        // partial-read panel: 0 open, 1 accepted, 2 cancelled
extern int i_readparse;       // skip factor (every n-th sample), 1
extern int i_parsereadpts;    // samples to take, at most 2,000,000; 2000000
extern int i_parsereadpos;    // first sample, 0
extern float f_parseadinterval;  // ms, adinterval x i_readparse; 0.01
extern float f_parsereadtime;    // ms, i_parsereadpts x f_parseadinterval; 1.0
extern float f_parsereadattime;  // ms, i_parsereadpos x adinterval; 0.0

constexpr int PARSE_MAX_READ_POINTS = 2000000;

}  // namespace ivale
