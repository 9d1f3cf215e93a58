// Reading recorded binary data files (ABF through the sweepio library, and
// the raw "KDW" layout) into a trace buffer, one episode at a time.
#pragma once

#include <string>

#include "fileio/read_result.h"

namespace ivale {

struct TraceRead;
struct TraceQuestions;

// Reads episode `episode` (from 1) of the binary data file at path, at most
// count values, into `out`: an ABF file through sweepio, any other file as
// the "KDW" layout. Long recordings (more than MAXDATAPTS samples per
// channel), or every read when ask.partialRead is set, ask for their window
// (a cancel is a cancelled read). Changes nothing else.
ReadResult readBinaryTrace(const std::string& path, int episode, int count, const TraceQuestions& ask,
                           TraceRead& out);

// Kind of a data file by its first three bytes: Binary for "ABF" or "KDW",
// Text for anything else (also a file shorter than three bytes), Unopened
// when the file does not open. Shows nothing.
enum class DataFileKind { Unopened, Binary, Text };
DataFileKind probeDataFile(const std::string& path);

// Reads the data file at path into `out` by its kind: a binary file with
// readBinaryTrace, a text file with readTextTrace once the "Import File"
// question `textQuestion` is answered yes (no question when null; a no is a
// cancel).
ReadResult readDataTrace(const std::string& path, int episode, int count, const char* textQuestion,
                         const TraceQuestions& ask, TraceRead& out);

// Reads the file at path as the "KDW" layout into `out` (announce: a note
// first tells the user that it is not an ABF file).
ReadResult readKdwTrace(const std::string& path, int count, bool announce, TraceRead& out);

// The note of a binary file of more samples than the trace read into
// holds: only its first `kept` were read.
ReadMessage cutToTrace(long long kept);

// Skip factor proposed for a recording of `perChannel` samples per channel:
// the smallest whole factor that brings it within MAXDATAPTS samples, at
// least 1.
int proposedSkipFactor(long long perChannel);

// Layout of the "KDW" binary data file.
namespace kdw {
constexpr long PASSES_OFFSET = 32;      // int32, number of passes
constexpr long POINTS_OFFSET = 48;      // int32, points per pass
constexpr long INTERVAL_OFFSET = 128;   // float32, sample interval in ms
constexpr long DATA_OFFSET = 2048;      // float32 samples, pass after pass
}  // namespace kdw

}  // namespace ivale
