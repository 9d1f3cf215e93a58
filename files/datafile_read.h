// Reading recorded binary data files (ABF through the sweepio library, and
// the raw "KDW" layout) into a trace buffer, one episode at a time.
#pragma once

#include <string>

#include "fileio/read_result.h"

namespace ivale {

struct TraceRead;

// Reads episode `episode` (from 1) of the binary data file at path, at most
// count values, into `out`: an ABF file through sweepio, any other file as
// the "KDW" layout. Long recordings (more than MAXDATAPTS samples per
// channel), or every read while READANDPARSE is set, go through the
// partial-read panel (a cancel is a cancelled read). Changes nothing else.
ReadResult readBinaryTrace(const std::string& path, int episode, int count, TraceRead& out);

// Reads episode `currentsection` of the file named by `datafilename` into
// values (room for count floats) with readBinaryTrace, shows its messages,
// and puts it in place with ul_length, adinterval and the file descriptors
// of datafile_state.h. A file that cannot be read leaves all of them as they
// were. True when the episode was read.
bool stfileread32(float* values, int count);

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
                         TraceRead& out);

// Asks for a data file ("Read ASCII or Binary Data File") into path and reads
// episode currentsection of it with readDataTrace (a text file after the
// question "Import Single Column Ascii File of Floating Point Numbers in pA or
// pS ?"). A cancelled dialog or question is a cancelled read.
ReadResult chooseDataTrace(int count, std::string& path, TraceRead& out);

// chooseDataTrace, its messages shown, and the trace put in place in values
// (room for count floats) with datafilename and the descriptors. Returns 1
// when the file was read, 0 when the user cancelled or declined or the file
// was refused (the values, datafilename and the settings are then as they
// were).
int loaddatafile(float* values, int count);

// Shows the partial-read panel and waits for its answer, leaving PARSEREADY 1
// (accepted, the window in the partial-read globals) or 2 (cancelled). The
// default shows panelHandleParse and processes events; tests put their own
// answer in its place (nullptr restores the default).
using PartialReadPanelRunner = int (*)();
void setPartialReadPanelRunner(PartialReadPanelRunner runner);
// Runs the partial-read panel (or the test's runner) and returns its answer:
// 1 accepted, 2 cancelled. The caller has set PARSEREADY to 0 and the window.
int runPartialReadDialog();

// Sets up the partial-read window for an episode of `perChannel` samples per
// channel of the file at path (the panel shows it, `samples` over `channels`
// channels at `intervalMs`), runs the panel and, when the user accepts,
// keeps the window inside the episode: i_parsereadpos, i_parsereadpts,
// i_readparse (at least 1) and f_parseadinterval (intervalMs x i_readparse).
// False when cancelled.
bool askPartialReadWindow(const std::string& path, long long perChannel, int samples, int channels,
                          float intervalMs);

// Reads the file at path as the "KDW" layout into `out` (announce: a note
// first tells the user that it is not an ABF file).
ReadResult readKdwTrace(const std::string& path, int count, bool announce, TraceRead& out);

// Unit code of a unit text by its first two characters: "pS" 1, "pA" 2,
// "uV" 4, "mV" 5, "nA" 6; 0 for any other text.
int unitCodeOfText(const char* units);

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
