// ASCII and ATF text traces and the two-column variance files.
#pragma once

#include <string>
#include <vector>

#include "fileio/read_result.h"

namespace ivale {

struct TraceRead;

// Reads a single-column ASCII trace or an ATF file of one, two or more
// columns (at most count values) into `out`, asking the questions the file's
// form needs (whether the first value is the interval, whether the times of a
// two-column file are equal). Changes nothing else: the result says whether
// the file was read, or why not.
ReadResult readTextTrace(const std::string& path, int count, TraceRead& out);

// readTextTrace, its messages shown, and the trace put in place in values
// (room for count floats) with ul_length, adinterval (when the file gives
// one) and numepisodes. A refused file changes nothing. Returns 1 when at
// least 100 values were stored, else 0.
int floatasciiread(float* values, const char* path, int count);

// Splits a line in place into at most max blank-separated words; returns the
// number of words. When max words are recorded the last one runs on to the
// end of the line.
int getwords(char* line, char** words, int max);

// Writes fp_output (ul_length values) to path, asking whether to use ATF.
// True when the file was written whole.
bool asciidatawrite(const char* path);
// Appends fp_output to path as one block (ATF rows of the adaptive
// Runge-Kutta points when RK5_DATA is 2, else the interval line and values).
void autoasciidatawrite(const char* path);

// Pairs "x, y" per line (at most len - 1) into xs and ys; lines that do not
// start with a pair are passed over. A value that is not a finite float, a
// file that does not open or a line too long refuses the file (xs and ys
// empty).
ReadResult readPairs(const std::string& path, int len, std::vector<float>& xs, std::vector<float>& ys);
// Pairs "x, y" per line into x and y; returns the number of pairs read (0,
// after its message, for a refused file, with x and y as they were).
int twocolumnasciiread(float* x, float* y, const char* path, int len);
// Loads the pairs of path in place of the first `capacity` entries of x and
// y (the rest zeroed) and returns their number. A file that cannot be opened
// or holds no pair is reported and leaves x, y and every setting as they were
// (returns 0).
int loadPairsReplacing(float* x, float* y, const char* path, int capacity);
// Writes count pairs; 1 on success, 0 when the file could not be written.
int twocolumnasciiwrite(const float* x, const float* y, const char* path, int count);
// Writes n lines "time, a, b" from index start; 1 on success, 0 on failure.
int twocolumndoublewrite(const double* a, const double* b, const char* path, int start, int n);

// Limits of a sample interval read from a data file (text, ABF or KDW), in ms.
constexpr double MIN_TEXT_INTERVAL_MS = 1e-6;
constexpr double MAX_TEXT_INTERVAL_MS = 1e6;
// True for a finite interval within those limits.
bool sampleIntervalInRange(double ms);
// Largest number of words in one row of a multi-column ATF file.
constexpr int MAX_ATF_COLUMNS = 1024;

}  // namespace ivale
