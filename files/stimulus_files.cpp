// Binary and one-column stimulus files. See stimulus_files.h.
#include "files/stimulus_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/dimensions.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/exact_numbers.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"

namespace ivale {

// Samples, interval and count are moved as raw bytes with fread and write, so the host's byte
// order must be the file's.
static_assert(std::endian::native == std::endian::little,
              "stimulus files are little-endian; this build writes them with the host's byte order");

namespace {

// 4 bytes of float32 interval, then 4 bytes of int32 count.
constexpr long kHeaderBytes = 8;   // interval and count

// Every refusal names the file and says nothing was read; `line`, when not 0, is the damaged line.
ReadResult refusal(const std::string& path, const std::string& reason, long long line = 0) {
    return ReadResult::refused("! File error", "Stimulus file " + path + "\n" + reason + "; nothing was read.", line);
}

// Closes the file on every return of the readers below.
struct FileCloser {
    std::FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

}  // namespace

namespace {

// The binary reader: a file longer than `capacity` is refused with
// `tooLarge`, or without it (null) gives the first `capacity` samples of each
// profile.
ReadResult readStimulusFile(const std::string& path, int capacity, const char* tooLarge, StimulusRead& out) {
    // Reset first, so any refusal leaves an empty result rather than a half-filled one.
    out = StimulusRead();
    std::FILE* f = openRegularFile(path, "rb");
    if (!f) return ReadResult::fileError(100, path, errno);
    FileCloser closer{f};
    struct stat st {};
    // The size comes from the open file itself and is used to refuse a truncated file before any
    // sample is read.
    if (fstat(fileno(f), &st) != 0) return refusal(path, "could not be read");
    const long long size = st.st_size;
    if (size == 0) return refusal(path, "is empty");
    float interval = 0;
    std::int32_t n = 0;
    if (size < kHeaderBytes || std::fread(&interval, 4, 1, f) != 1 || std::fread(&n, 4, 1, f) != 1)
        return refusal(path, "is too short to hold a sample interval and a sample count");
    if (!std::isfinite(interval) || interval <= 0.0f)
        return refusal(path, "does not start with a valid sample interval");
    // An oversized file is refused before the count and length checks; with `tooLarge` null it
    // falls through and only its start is taken.
    if (n > capacity && tooLarge) return ReadResult::refused("! Error", tooLarge);
    if (n < 1) return refusal(path, "holds no samples (its sample count is " + std::to_string(n) + ")");
    // Worked in 64 bits because 28 bytes per sample overflows an int for large counts; n = 1000
    // needs 8 + 28000 = 28008 bytes.
    const long long needed = kHeaderBytes + 4LL * NUM_STIM_PROFILES * n;
    if (size < needed)
        return refusal(path, "is truncated: it holds " + std::to_string(size) + " bytes of the " +
                                 std::to_string(needed) + " its sample count of " + std::to_string(n) + " needs");
    const int taken = std::min<int>(n, capacity);
    out.values.resize(std::size_t(NUM_STIM_PROFILES) * std::size_t(taken));
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        float* row = out.values.data() + std::size_t(p) * std::size_t(taken);
        // Whole profiles lie back to back after the header, so sequential reads suffice; when only
        // the start is taken, profile p is sought at 8 + 4·p·n (n = 5000, p = 2: byte 40008).
        const bool read = (taken == n || std::fseek(f, long(kHeaderBytes + 4LL * p * n), SEEK_SET) == 0) &&
                          std::fread(row, 4, std::size_t(taken), f) == std::size_t(taken);
        if (!read) {
            out.values.clear();
            return refusal(path, "could not be read to its end");
        }
    }
    // Every sample is checked before any result field is set; one NaN or infinity empties the
    // values.
    for (float v : out.values)
        if (!std::isfinite(v)) {
            out.values.clear();
            return refusal(path, "holds samples that are not numbers");
        }
    out.interval = interval;
    out.n = taken;
    out.fileSamples = n;
    return ReadResult();
}

}  // namespace

ReadResult readBinaryStimulus(const std::string& path, int capacity, const char* tooLarge, StimulusRead& out) {
    return readStimulusFile(path, capacity, tooLarge, out);
}

ReadResult readBinaryStimulusStart(const std::string& path, int capacity, StimulusRead& out) {
    return readStimulusFile(path, capacity, nullptr, out);
}

ReadResult readAsciiStimulus(const std::string& path, int len, AsciiStimulus& out) {
    std::FILE* f = openRegularFile(path, "r");
    if (!f) return ReadResult::fileError(100, path, errno);
    FileCloser closer{f};
    TextLines lines(f);
    // A refusal by the line reader (too long, NUL) wins with its line number, then a read error,
    // and only then `reason`.
    auto cut = [&](const std::string& reason) {
        if (lines.refused()) return refusal(path, lines.whyRefused(), lines.number());
        return refusal(path, lines.failed() ? "could not be read to its end" : reason);
    };
    std::string line;
    double interval = 0;
    if (!lines.next(line)) return cut("is empty");
    float intervalAsFloat = 0;
    // The interval must parse as a number above 0 (NaN fails the test) and also as the float it is
    // stored as.
    if (!parseNumber(line, interval) || !(interval > 0) || leadingFloat(line.c_str(), intervalAsFloat) != Field::Ok)
        return refusal(path, "does not start with a sample interval in ms (line 1 reads \"" + line.substr(0, 40) + "\")",
                       1);
    // A negative `len` gives 0, so any value is refused; a larger one is capped below MAXDATAPTS.
    const int limit = std::clamp(len, 0, MAXDATAPTS - 1);
    std::vector<float> values;
    while (lines.next(line)) {
        const long long lineNo = lines.number();
        // Blank lines are skipped and not counted as values, but they still count as lines in
        // messages.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        double v = 0;
        if (!parseNumber(line, v))
            return refusal(path, "holds a value that is not a number on line " + std::to_string(lineNo), lineNo);
        float sample = 0;
        // parseNumber reads a double; a value that does not fit a float is caught here.
        if (leadingFloat(line.c_str(), sample) != Field::Ok)
            return refusal(path, "holds a value too large for a stimulus sample on line " + std::to_string(lineNo) +
                                     " (\"" + line.substr(0, 40) + "\")",
                           lineNo);
        // Checked before the push, so one value past the limit refuses the whole file instead of
        // cutting it short.
        if (int(values.size()) >= limit) return refusal(path, "holds more than " + std::to_string(limit) + " values");
        values.push_back(sample);
    }
    // next() also returns false on a refusal or read error; these are told apart from a plain end
    // of file here.
    if (lines.refused() || lines.failed()) return cut("");
    if (values.empty()) return refusal(path, "holds no values after the sample interval");
    out.interval = intervalAsFloat;
    out.values = std::move(values);
    return ReadResult();
}

WriteResult writeBinaryStimulus(const std::string& path, float intervalMs, const float* const* profiles, int n) {
    ReplacingFile out(path, "wb");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    // The count is written as int32 to match the 4-byte field the reader takes.
    const std::int32_t count = n;
    out.write(&intervalMs, 4, 1);
    out.write(&count, 4, 1);
    // Profiles follow each other whole, n floats each, at the offsets the reader seeks.
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) out.write(profiles[p], 4, std::size_t(n));
    return WriteResult::committed(out);
}

WriteResult writeAsciiStimulus(const std::string& path, float intervalMs, const float* profile, int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    // The interval reads back as the float written: in the file's six
    // digits where they are enough ("2.000000e-02"), in more where they are
    // not (1/30 ms). The values keep six significant digits.
    out.printf("%s\n", exactNumberText(intervalMs, std::chars_format::scientific, 6).c_str());
    // The loop stops at the first failure instead of writing on into a failed file.
    for (int i = 0; i < n && !out.failed(); ++i) out.printf("%.6g\n", double(profile[i]));
    return WriteResult::committed(out);
}

}  // namespace ivale
