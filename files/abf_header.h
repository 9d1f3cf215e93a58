// The program's own ABF 1.x header parser: reads a whole ABF file (two-byte
// integer samples scaled by the header's gains, or float samples) as one
// trace, for the whole-file series-resistance and capacitance correction.
#pragma once

#include <string>

#include "fileio/read_result.h"

namespace ivale {

struct TraceRead;

// Reads the whole ABF file (or KDW file) at path, at most count values, into
// `out` with the descriptors below. Changes nothing else: a file that cannot
// be read or is refused says why in the result.
ReadResult readWholeAbf(const std::string& path, int count, TraceRead& out);

// readWholeAbf of the file named by datafilename, its messages shown, and
// the trace put in place in values (room for count floats):
// the first sampled channel of every episode, end to end. Files tagged "KDW"
// are read by the KDW layout. Sets numepisodes, numchannels, adinterval,
// numsamples, iADrange, icuscale, ivpascale, the unit codes, i_readparse,
// ul_length and the trace flags. A file that cannot be read or is refused
// (with a message) leaves the trace and every global as they were.
void stfileRsRmCorrect(float* values, int count);

}  // namespace ivale
