// ASCII and ATF text traces and the two-column variance files.
#pragma once

namespace ivale {

// Reads a single-column ASCII trace or an ATF file of one, two or more
// columns into values (room for count floats), sets ul_length, adinterval
// (when the file gives one) and numepisodes. The trace and the settings
// change only when the file was read; refusals and failures leave them as
// they were. Returns 1 when at least 100 values were stored, else 0.
int floatasciiread(float* values, const char* path, int count);
// The same; `stored` receives the number of values put in place (0 when the
// file was refused and nothing changed), also for a short trace.
int floatasciiread(float* values, const char* path, int count, int& stored);

// Splits a line in place into at most max blank-separated words; returns the
// number of words. When max words are recorded the last one runs on to the
// end of the line.
int getwords(char* line, char** words, int max);

// Writes fp_output (ul_length values) to path, asking whether to use ATF.
void asciidatawrite(const char* path);
// Appends fp_output to path as one block (ATF rows of the adaptive
// Runge-Kutta points when RK5_DATA is 2, else the interval line and values).
void autoasciidatawrite(const char* path);

// Pairs "x, y" per line into x and y; returns the number of pairs read.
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
