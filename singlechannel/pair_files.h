// Commands of the two-column "x, y" files of the variance and spectrum
// panels: the format of files/ascii_traces.h, its messages shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ivale {

// The pairs of a file read aside.
struct PairsRead {
    std::string path;
    std::vector<float> x, y;
};
// Reads at most `capacity` pairs of path aside; nothing (after its message)
// for a file that cannot be opened or holds no pair.
std::optional<PairsRead> readPairsAside(const std::string& path, int capacity);
// Puts them in place of the first `capacity` entries of x and y (the rest
// zeroed), cannot fail; returns their number.
int placePairs(const PairsRead& p, float* x, float* y, int capacity) noexcept;

// Pairs "x, y" per line into x and y; returns the number of pairs read (0,
// after its message, for a refused file, with x and y as they were).
int twocolumnasciiread(float* x, float* y, const char* path, int len);
// The two in one: loads the pairs of path in place of the first `capacity`
// entries of x and y (the rest zeroed) and returns their number. A file that cannot be opened
// or holds no pair is reported and leaves x, y and every setting as they were
// (returns 0).
int loadPairsReplacing(float* x, float* y, const char* path, int capacity);
// Writes count pairs; 1 on success, 0 when the file could not be written.
int twocolumnasciiwrite(const float* x, const float* y, const char* path, int count);
// Writes n lines "time, a, b" from index start, the time in ms of the trace
// held (a and b are samples of it); 1 on success, 0 on failure.
int twocolumndoublewrite(const double* a, const double* b, const char* path, int start, int n);

}  // namespace ivale
