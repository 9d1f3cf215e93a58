// Reading recorded binary data files (ABF through the sweepio library, and
// the raw "KDW" layout) into a trace buffer, one episode at a time.
#pragma once

namespace ivale {

// Reads episode `currentsection` of the file named by `datafilename` into
// values (room for count floats): an ABF file through sweepio, any other file
// as the "KDW" layout. Sets ul_length, adinterval and the file descriptors of
// datafile_state.h. Long recordings (more than MAXDATAPTS samples per
// channel), or every read while READANDPARSE is set, go through the
// partial-read panel. A file that cannot be read leaves the trace, ul_length,
// adinterval and every descriptor as they were. True when the episode was
// read.
bool stfileread32(float* values, int count);

// Kind of a data file by its first three bytes: Binary for "ABF" or "KDW",
// Text for anything else (also a file shorter than three bytes), Unopened
// when the file does not open ("IO Error 100" shown). A failed seek to the
// start shows "IO Error 102" and the probe goes on.
enum class DataFileKind { Unopened, Binary, Text };
DataFileKind probeDataFile(const char* path);

// Asks for a data file (into datafilename) and reads it with stfileread32
// (files tagged "ABF" or "KDW") or, after a question, as an ASCII trace with
// floatasciiread. Returns 1 when the file was read into values, 0 when the
// user cancelled or declined or the file could not be opened or read (the
// values and datafilename are then as they were).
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
// channel (the panel shows `samples` over `channels` channels at
// `intervalMs`), runs the panel and, when the user accepts, keeps the window
// inside the episode: i_parsereadpos, i_parsereadpts, i_readparse (at least
// 1) and f_parseadinterval (intervalMs x i_readparse). False when cancelled.
bool askPartialReadWindow(long long perChannel, int samples, int channels, float intervalMs);

// Reads the file named by datafilename as the "KDW" layout (announce: first
// tell the user that it is not an ABF file). Leaves everything as it was
// when the file cannot be read (false).
bool readKdwData(float* values, int count, bool announce);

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
