// The program's own ABF 1.x header parser: reads a whole ABF file (two-byte
// integer samples scaled by the header's gains, or float samples) as one
// trace, for the whole-file series-resistance and capacitance correction.
#pragma once

namespace ivale {

// Reads the file named by datafilename into values (room for count floats):
// the first sampled channel of every episode, end to end. Files tagged "KDW"
// are read by the KDW layout. Sets numepisodes, numchannels, adinterval,
// numsamples, iADrange, icuscale, ivpascale, the unit codes, i_readparse,
// ul_length and the trace flags. A file that cannot be read or is refused
// (with a message) leaves the trace and every global as they were.
void stfileRsRmCorrect(float* values, int count);

}  // namespace ivale
