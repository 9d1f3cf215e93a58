// The A/D channels an ABF 1.x recording samples, and the one check that both
// ABF readers (File > Read data through the access library, the whole-file
// correction through the program's own header parser) make before reading:
// the trace is read from A/D channel 0, so a recording must sample it, and
// sample no channel twice.
#pragma once

#include <string>
#include <vector>

#include "fileio/read_result.h"

namespace ivale {

// The A/D channel the trace is read from.
constexpr int ABF_TRACE_CHANNEL = 0;

// The physical channels of the sampling sequence of an ABF 1.x header (at
// least abf::HEADER_SIZE bytes), in order; a channel count of 0 counts as 1.
// Empty when the count is outside 1..16 (the readers refuse that on their own).
std::vector<int> abfSampledChannels(const unsigned char* header);

// The refusal of a recording whose sampling sequence (`channels`) lacks
// A/D channel 0 or lists a channel twice, naming the channels it holds
// (title "Read Error!"); a result that is ok when the channels serve.
ReadResult abfChannelCheck(const std::string& path, const std::vector<int>& channels);

}  // namespace ivale
