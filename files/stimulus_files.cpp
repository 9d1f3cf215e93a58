// Binary and ASCII stimulus files. See stimulus_files.h.
#include "files/stimulus_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "shared/io_error.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"
#include "fileio/safe_write.h"
#include "shared/trace_display.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_display.h"
#include "wavefit/wavefit_state.h"

namespace ivale {

static_assert(std::endian::native == std::endian::little,
              "stimulus files are little-endian; this build writes them with the host's byte order");

namespace {

constexpr long kHeaderBytes = 8;   // interval and count

std::string format(const char* fmt, double a, double b) {
    char text[512];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

ReadResult refusal(const std::string& path, const std::string& reason, long long line = 0) {
    return ReadResult::refused("! File error", "Stimulus file " + path + "\n" + reason + "; nothing was read.", line);
}

struct FileCloser {
    std::FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

}  // namespace

ReadResult readBinaryStimulus(const std::string& path, int capacity, const char* tooLarge, StimulusRead& out) {
    out = StimulusRead();
    std::FILE* f = openRegularFile(path, "rb");
    if (!f) return ReadResult::fileError(100, path, errno);
    FileCloser closer{f};
    struct stat st {};
    if (fstat(fileno(f), &st) != 0) return refusal(path, "could not be read");
    const long long size = st.st_size;
    if (size == 0) return refusal(path, "is empty");
    float interval = 0;
    std::int32_t n = 0;
    if (size < kHeaderBytes || std::fread(&interval, 4, 1, f) != 1 || std::fread(&n, 4, 1, f) != 1)
        return refusal(path, "is too short to hold a sample interval and a sample count");
    if (!std::isfinite(interval) || interval <= 0.0f)
        return refusal(path, "does not start with a valid sample interval");
    if (n > capacity) return ReadResult::refused("! Error", tooLarge);
    if (n < 1) return refusal(path, "holds no samples (its sample count is " + std::to_string(n) + ")");
    const long long needed = kHeaderBytes + 4LL * NUM_STIM_PROFILES * n;
    if (size < needed)
        return refusal(path, "is truncated: it holds " + std::to_string(size) + " bytes of the " +
                                 std::to_string(needed) + " its sample count of " + std::to_string(n) + " needs");
    try {
        out.values.resize(std::size_t(NUM_STIM_PROFILES) * std::size_t(n));
    } catch (const std::bad_alloc&) {
        return refusal(path, "is too large to be read into memory");
    }
    if (std::fread(out.values.data(), 4, out.values.size(), f) != out.values.size()) {
        out.values.clear();
        return refusal(path, "could not be read to its end");
    }
    for (float v : out.values)
        if (!std::isfinite(v)) {
            out.values.clear();
            return refusal(path, "holds samples that are not numbers");
        }
    out.interval = interval;
    out.n = n;
    return ReadResult();
}

ReadResult readSlotStimulus(const std::string& path, StimulusRead& out) {
    return readBinaryStimulus(path, SLOT_SAMPLES,
                              "Stimulus file larger than current array size; reset #export pts on Stim panel and "
                              "save new *.stm file.",
                              out);
}

namespace {

// Takes a new sample interval, kept within the limits, and shows it.
void takeInterval(float interval) {
    adinterval = std::clamp(interval, MIN_STIM_INTERVAL_MS, MAX_STIM_INTERVAL_MS);
    ui::setCtrlAttribute(panelHandleStim, STIM_GRAPH, ui::ATTR_XAXIS_GAIN, double(adinterval));
    showSampleIntervalBoxes(true);
    SetupModel();
}

void takeLength(int length) {
    ul_length = std::clamp(length, 1, MAXDATAPTS - 1);
    showPointCountBoxes();
    SetupModel();
}

void showStimulusFileName() {
    ui::setCtrlVal(panelHandleStim, STIM_STIMFILE, stimulusfilename);
    ui::setCtrlVal(panelHandle, MAIN_STIMFILE, stimulusfilename);
}

// Asks for a file into stimulusfilename. False when cancelled or refused.
bool chooseStimulusFile(const char* spec, const char* title) {
    std::string path;
    if (ui::fileSelectPopup("", spec, spec, title, ui::FILE_OPEN, path) == ui::FILE_CANCELLED) return false;
    if (!copyToBuffer(stimulusfilename, path)) {
        ui::messagePopup("! File error", "File name too long (at most 259 characters):\n" + path);
        return false;
    }
    return true;
}

// Keeps the stimulus file name of before a command that did not read a file.
struct StimulusNameGuard {
    char saved[PATH_BUFFER_SIZE];
    bool keep = false;
    StimulusNameGuard() { std::memcpy(saved, stimulusfilename, sizeof saved); }
    ~StimulusNameGuard() {
        if (!keep) std::memcpy(stimulusfilename, saved, sizeof saved);
    }
};

// The flags of a stimulus protocol loaded from a file, shown on the panels.
void markStimulusLoaded() {
    STIM_MODE = 4;
    SetModValues();
    UpdateWaveFittingPanel();
    STIMULUS_PROFILE_LOADED = 1;
    STIMULUS_PRESENT = 1;
}

}  // namespace

int binarystimwrite(int n) {
    GetModValues();
    n = std::min(n, MAXDATAPTS);
    const std::string path = stimulusfilename;
    if (n < 1) {
        ui::messagePopup("! Error", "The number of stimulus points to write must be at least 1; nothing was saved.");
        return 0;
    }
    ReplacingFile out(path, "wb");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return 0;
    }
    const std::int32_t count = n;
    out.write(&adinterval, 4, 1);
    out.write(&count, 4, 1);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) out.write(fp_stim[p], 4, std::size_t(n));
    if (!out.commit()) {
        io_error(16);
        reportWriteFailure(out);
        return 0;
    }
    reportChangedOwnership(out);
    return 1;
}

int binarystimread(float* stim, int rowLength) {
    if (!stim || rowLength < 1) return 0;
    StimulusRead file;
    const int capacity = std::min(rowLength, MAXDATAPTS);
    if (!showReadResult(readBinaryStimulus(stimulusfilename, capacity,
                                           "Stimulus file larger than current array size; cannot complete operation.",
                                           file)))
        return 0;

    if (file.interval != adinterval) {
        if (SCRIPT) {
            ui::messagePopup("!", format("Current time interval (%f ms) does not match stimulus interval (%f "
                                         "ms); original time interval used?",
                                         adinterval, file.interval));
        } else if (ui::confirmPopup("! New timeinterval specified",
                                    format("Replace current interval (%f ms) with new stimulus interval (%f ms)?",
                                           adinterval, file.interval)) == 1) {
            takeInterval(file.interval);
        }
    }

    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        float* row = stim + std::size_t(p) * std::size_t(rowLength);
        std::fill(row, row + capacity, 0.0f);
        std::copy_n(file.values.begin() + std::ptrdiff_t(p) * file.n, file.n, row);
    }

    const int length = file.n - 1;
    if (length != ul_length && length >= 1 && !SCRIPT &&
        ui::confirmPopup("! New number of points specified",
                         format("Replace current number of data pts (%.0f) with number specified in stimulus "
                                "file (%.0f)?",
                                ul_length, length)) == 1)
        takeLength(length);

    showStimulusFileName();
    return 1;
}

int takeSlotStimulus(const StimulusRead& file, float* stim) {
    fitstimadinterval = file.interval;
    if (std::fabs(double(file.interval) - double(adinterval)) > 0.0001 &&
        ui::confirmPopup("! New time interval specified",
                         format("Replace current interval (%f ms) with new stimulus interval (%f ms)?", adinterval,
                                file.interval)) == 1)
        takeInterval(file.interval);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p)
        std::copy_n(file.values.begin() + std::ptrdiff_t(p) * file.n, file.n,
                    stim + std::size_t(p) * std::size_t(SLOT_SAMPLES));
    showStimulusFileName();
    return file.n;
}

int binaryfitstimread(float* stim, int /*n*/) {
    if (!stim) return 0;
    StimulusRead file;
    if (!showReadResult(readSlotStimulus(stimulusfilename, file))) return 0;
    return takeSlotStimulus(file, stim);
}

int stimasciiwrite(const char* path, int n) {
    if (!path) return 0;
    ReplacingFile out(path, "w");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return 0;
    }
    out.printf("%.6e\n", double(adinterval));
    n = std::clamp(n, 0, MAXDATAPTS);
    const float* profile = fp_stim[std::clamp(current_stim, 0, NUM_STIM_PROFILES - 1)];
    for (int i = 0; i < n && !out.failed(); ++i) out.printf("%.6g\n", double(profile[i]));
    return commitOrReport(out) ? 1 : 0;
}

namespace {

// A one-column stimulus file as read: its interval and its values.
struct AsciiStimulus {
    float interval = 0;
    std::vector<float> values;
};

ReadResult readAsciiStimulus(const std::string& path, int len, AsciiStimulus& out) {
    std::FILE* f = openRegularFile(path, "r");
    if (!f) return ReadResult::fileError(100, path, errno);
    FileCloser closer{f};
    TextLines lines(f);
    auto cut = [&](const std::string& reason) {
        if (lines.refused()) return refusal(path, lines.whyRefused(), lines.number());
        return refusal(path, lines.failed() ? "could not be read to its end" : reason);
    };
    std::string line;
    double interval = 0;
    if (!lines.next(line)) return cut("is empty");
    float intervalAsFloat = 0;
    if (!parseNumber(line, interval) || !(interval > 0) || leadingFloat(line.c_str(), intervalAsFloat) != Field::Ok)
        return refusal(path, "does not start with a sample interval in ms (line 1 reads \"" + line.substr(0, 40) + "\")",
                       1);
    const int limit = std::clamp(len, 0, MAXDATAPTS - 1);
    std::vector<float> values;
    while (lines.next(line)) {
        const long long lineNo = lines.number();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        double v = 0;
        if (!parseNumber(line, v))
            return refusal(path, "holds a value that is not a number on line " + std::to_string(lineNo), lineNo);
        float sample = 0;
        if (leadingFloat(line.c_str(), sample) != Field::Ok)
            return refusal(path, "holds a value too large for a stimulus sample on line " + std::to_string(lineNo) +
                                     " (\"" + line.substr(0, 40) + "\")",
                           lineNo);
        if (int(values.size()) >= limit) return refusal(path, "holds more than " + std::to_string(limit) + " values");
        values.push_back(sample);
    }
    if (lines.refused() || lines.failed()) return cut("");
    if (values.empty()) return refusal(path, "holds no values after the sample interval");
    out.interval = intervalAsFloat;
    out.values = std::move(values);
    return ReadResult();
}

// Puts a one-column stimulus in place in row current_stim of stim, asking
// about a new interval and a new length; returns the number of values.
int takeAsciiStimulus(const AsciiStimulus& file, float* stim) {
    if (file.interval != adinterval &&
        ui::confirmPopup("! New time interval specified",
                         format("Replace time interval (%f ms) with new time interval (%f ms)?", adinterval,
                                file.interval)) == 1)
        takeInterval(file.interval);
    float* row = stim + std::size_t(std::clamp(current_stim, 0, NUM_STIM_PROFILES - 1)) * MAXDATAPTS;
    std::copy(file.values.begin(), file.values.end(), row);
    const int count = int(file.values.size());
    if (count != ul_length &&
        ui::confirmPopup("! New number of points specified",
                         format("Replace current number of data pts (%.0f) with number specified in stimulus file "
                                "(%.0f)?",
                                ul_length, count)) == 1)
        takeLength(count);
    return count;
}

}  // namespace

int stimasciiread(float* stim, const char* path, int len) {
    if (!stim || !path) return 0;
    AsciiStimulus file;
    if (!showReadResult(readAsciiStimulus(path, len, file))) return 0;
    return takeAsciiStimulus(file, stim) > 100 ? 1 : 0;
}

int loadstimulusfile(float* stim, int n) {
    StimulusNameGuard name;
    if (!chooseStimulusFile("*.stm", "Read Binary Stimulus Profile")) return 0;
    if (!binarystimread(stim, n)) return 0;
    name.keep = true;
    markStimulusLoaded();
    return 1;
}

ReadResult chooseSlotStimulus(std::string& path, StimulusRead& out) {
    if (ui::fileSelectPopup("", "*.stm", "*.stm", "Read Binary Stimulus Profile", ui::FILE_OPEN, path) ==
        ui::FILE_CANCELLED)
        return ReadResult::cancelled();
    if (path.size() >= std::size_t(PATH_BUFFER_SIZE))
        return ReadResult::refused("! File error", "File name too long (at most 259 characters):\n" + path);
    return readSlotStimulus(path, out);
}

int takeChosenSlotStimulus(const std::string& path, const StimulusRead& file, float* stim) {
    copyToBuffer(stimulusfilename, path);
    const int count = takeSlotStimulus(file, stim);
    markStimulusLoaded();
    return count;
}

int loadfitstimulusfile(float* stim, int /*n*/) {
    std::string path;
    StimulusRead file;
    if (!showReadResult(chooseSlotStimulus(path, file))) return 0;
    return takeChosenSlotStimulus(path, file, stim);
}

int importstimulusfile(float* stim, int n) {
    StimulusNameGuard name;
    if (!chooseStimulusFile("*.*", "Read Ascii Stimulus Profile")) return 0;
    AsciiStimulus file;
    if (!showReadResult(readAsciiStimulus(stimulusfilename, n - 1, file))) return 0;
    takeAsciiStimulus(file, stim);
    // The profile was read and stored, however short it is.
    name.keep = true;
    UpdateWaveFittingPanel();
    return 1;
}

}  // namespace ivale
