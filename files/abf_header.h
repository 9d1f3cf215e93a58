// The program's own ABF 1.x header parser: reads a whole ABF file (two-byte
// integer samples scaled by the header's gains, or float samples) as one
// trace, for the whole-file series-resistance and capacitance correction.
#pragma once

#include <cstddef>
#include <string>

#include "fileio/read_result.h"

namespace ivale {

struct TraceRead;
struct TraceQuestions;

// Reads the whole ABF file (or KDW file) at path, at most count values, into
// `out`: A/D channel 0 of every episode, end to end, with the file's
// descriptors. A recording without channel 0, or with a channel listed twice
// in its sampling sequence, is refused as File > Read data refuses it
// (abfChannelCheck). A recording too long for a trace, or every one when
// ask.partialRead is set, asks for its window. Changes nothing else: a file
// that cannot be read or is refused says why in the result.
ReadResult readWholeAbf(const std::string& path, int count, const TraceQuestions& ask, TraceRead& out);

// Whether a file's first bytes, `read` of them in `tag` (a file's first four
// bytes, read once), are the tag of an ABF 2 file ("ABF2"): the program
// reads ABF 1 files only. The refusal of one: a file of a wrong format
// (io_error 103), which says so.
bool hasAbf2Tag(const char (&tag)[4], std::size_t read);
ReadResult abf2Refused(const std::string& path);

}  // namespace ivale
