// ASCII and ATF text traces and the two-column variance files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

struct TraceRead;
struct TraceQuestions;

// Reads a single-column ASCII trace or an ATF file of one, two or more
// columns (at most count values) into `out`, asking the questions the file's
// form needs (whether the first value is the interval, whether the times of a
// two-column file are equal). The unit of an ATF file is that its first
// value column's title names (trace_units.h), when it names one. Changes
// nothing else: the result says whether the file was read, or why not.
ReadResult readTextTrace(const std::string& path, int count, const TraceQuestions& ask, TraceRead& out);

// Splits a line in place into at most max blank-separated words; returns the
// number of words. When max words are recorded the last one runs on to the
// end of the line.
int getwords(char* line, char** words, int max);

// A trace to write as text: `count` values at intervalMs, as ATF rows of time
// (s) and value under the column title `title` (at most 29 characters are
// kept; it names the trace's unit, trace_units.h), or as the interval line
// (the shortest text that reads back as the same float) and one value per
// line.
struct TextTraceData {
    const float* values = nullptr;
    int count = 0;
    float intervalMs = 0;
    bool atf = false;
    std::string title;
};
// Writes a text trace to path; `whatToWrite` is asked once the file is open
// (it may ask the user how). Written whole or not at all.
WriteResult writeTextTrace(const std::string& path, const std::function<TextTraceData()>& whatToWrite);

// A block appended to a text trace: with `times` (ms), an ATF header and
// rows of time (s) and value; without, the interval line and the values.
struct TextTraceBlock {
    const float* values = nullptr;
    const float* times = nullptr;
    int count = 0;
    float intervalMs = 0;
    std::string title;
};
// Appends one whole block to path (a block not written whole is cut off).
WriteResult appendTextTrace(const std::string& path, const TextTraceBlock& block);

// Pairs "x, y" per line (at most len - 1) into xs and ys. A line is a pair
// when it holds two fields split by a comma, each a number as a whole
// (wholeFloat), and nothing after them but a comma (as the run-variance
// export ends its lines). Any other line ("0.3,", "2.5abc, 1", "1, 2.5 7",
// "1, 1,5", "0x10, 1", a word), and a last line that the end of the file cuts off
// before its line end, is passed over and named in a warning, with its
// number in damagedLines; blank lines are passed over silently; pairs beyond
// len - 1 are left with a note. A pair with a value that is not a finite
// float, a file that does not open or a line too long refuses the file (xs
// and ys empty). Lines end at LF, CR LF or CR.
ReadResult readPairs(const std::string& path, int len, std::vector<float>& xs, std::vector<float>& ys);
// Writes count lines "x, y".
WriteResult writePairs(const std::string& path, const float* x, const float* y, int count);
// Writes n lines "time, a, b" from index start, time counting intervalMs
// from 0.
WriteResult writeTimedPairs(const std::string& path, float intervalMs, const double* a, const double* b, int start,
                            int n);

// Limits of a sample interval read from a data file (text, ABF or KDW), in ms.
constexpr double MIN_TEXT_INTERVAL_MS = 1e-6;
constexpr double MAX_TEXT_INTERVAL_MS = 1e6;
// True for a finite interval within those limits.
bool sampleIntervalInRange(double ms);
// Largest number of words in one row of a multi-column ATF file.
constexpr int MAX_ATF_COLUMNS = 1024;

}  // namespace ivale
