// Commands of the two-column files of the variance and spectrum panels. See
// pair_files.h.
#include "singlechannel/pair_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/simplex.h"
#include "files/ascii_traces.h"
#include "shared/io_error.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"

namespace ivale {

// Reads into local vectors first and copies only after showReadResult accepts the file, so a
// refused file leaves x and y untouched; numdatapts follows the count only when expmodel is 7.
int twocolumnasciiread(float* x, float* y, const char* path, int len) {
    if (!path) return 0;
    std::vector<float> xs, ys;
    if (!showReadResult(readPairs(path, len, xs, ys))) return 0;
    std::copy(xs.begin(), xs.end(), x);
    std::copy(ys.begin(), ys.end(), y);
    const int n = static_cast<int>(xs.size());
    if (expmodel == 7) numdatapts = n;
    return n;
}

// A capacity below 1 returns nothing without any message; a file read without error but holding no
// pair becomes a refusal, so it too is reported.
std::optional<PairsRead> readPairsAside(const std::string& path, int capacity) {
    if (capacity < 1) return std::nullopt;
    PairsRead p{path, {}, {}};
    ReadResult r = readPairs(path, capacity, p.x, p.y);
    if (r && p.x.empty())
        r = ReadResult::refused("! File error",
                                "No pairs of numbers \"x, y\" were found in\n" + path + "\nnothing was loaded.");
    if (!showReadResult(r)) return std::nullopt;
    return p;
}

int placePairs(const PairsRead& p, float* x, float* y, int capacity) noexcept {
    // Copies at most capacity pairs: with 5 pairs and capacity 3, n is 3 and the two extra pairs
    // are dropped.
    const int n = static_cast<int>(std::min<std::size_t>(p.x.size(), std::size_t(capacity)));
    std::fill_n(x, capacity, 0.0f);
    std::fill_n(y, capacity, 0.0f);
    std::copy_n(p.x.data(), n, x);
    std::copy_n(p.y.data(), n, y);
    if (expmodel == 7) numdatapts = n;
    return n;
}

// The file is read aside before x or y is touched, so a failed read leaves them as they were.
int loadPairsReplacing(float* x, float* y, const char* path, int capacity) {
    if (!path) return 0;
    const std::optional<PairsRead> p = readPairsAside(path, capacity);
    return p ? placePairs(*p, x, y, capacity) : 0;
}

int twocolumnasciiwrite(const float* x, const float* y, const char* path, int count) {
    // A null path is passed on as an empty string.
    return showWriteResult(writePairs(path ? path : "", x, y, count)) ? 1 : 0;
}

int twocolumndoublewrite(const double* a, const double* b, const char* path, int start, int n) {
    return showWriteResult(writeTimedPairs(path ? path : "", traceInterval(), a, b, start, n)) ? 1 : 0;
}

}  // namespace ivale
