// Binary and ASCII stimulus files. See stimulus_files.h.
#include "files/stimulus_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/settings_panels.h"
#include "core/shared_state.h"
#include "files/io_error.h"
#include "files/regular_file.h"
#include "files/text_fields.h"
#include "files/safe_write.h"
#include "files/trace_display.h"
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

void refuse(const std::string& path, const std::string& reason) {
    ui::messagePopup("! File error", "Stimulus file " + path + "\n" + reason + "; nothing was read.");
}

struct FileCloser {
    std::FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

// The whole of a binary stimulus file, checked.
struct BinaryStimulus {
    float interval = 0;
    int n = 0;
    std::vector<float> values;   // 7 x n, profile after profile
};

enum class StimRead { Ok, NotOpened, Refused };

// Reads and checks a binary stimulus file; `capacity` is the longest profile
// the caller's rows hold, `tooLarge` the message for a longer one.
StimRead readBinaryStimulus(const char* path, int capacity, const char* tooLarge, BinaryStimulus& out) {
    std::FILE* f = openRegularFile(path, "rb");
    if (!f) {
        io_error(100, path ? path : "", openFailureReason(path ? path : ""));
        return StimRead::NotOpened;
    }
    FileCloser closer{f};
    struct stat st {};
    if (fstat(fileno(f), &st) != 0) {
        refuse(path, "could not be read");
        return StimRead::Refused;
    }
    const long long size = st.st_size;
    if (size == 0) {
        refuse(path, "is empty");
        return StimRead::Refused;
    }
    float interval = 0;
    std::int32_t n = 0;
    if (size < kHeaderBytes || std::fread(&interval, 4, 1, f) != 1 || std::fread(&n, 4, 1, f) != 1) {
        refuse(path, "is too short to hold a sample interval and a sample count");
        return StimRead::Refused;
    }
    if (!std::isfinite(interval) || interval <= 0.0f) {
        refuse(path, "does not start with a valid sample interval");
        return StimRead::Refused;
    }
    if (n > capacity) {
        ui::messagePopup("! Error", tooLarge);
        return StimRead::Refused;
    }
    if (n < 1) {
        refuse(path, "holds no samples (its sample count is " + std::to_string(n) + ")");
        return StimRead::Refused;
    }
    const long long needed = kHeaderBytes + 4LL * NUM_STIM_PROFILES * n;
    if (size < needed) {
        refuse(path, "is truncated: it holds " + std::to_string(size) + " bytes of the " +
                         std::to_string(needed) + " its sample count of " + std::to_string(n) + " needs");
        return StimRead::Refused;
    }
    try {
        out.values.resize(std::size_t(NUM_STIM_PROFILES) * std::size_t(n));
    } catch (const std::bad_alloc&) {
        refuse(path, "is too large to be read into memory");
        return StimRead::Refused;
    }
    if (std::fread(out.values.data(), 4, out.values.size(), f) != out.values.size()) {
        io_error(16);
        refuse(path, "could not be read to its end");
        return StimRead::Refused;
    }
    for (float v : out.values)
        if (!std::isfinite(v)) {
            refuse(path, "holds samples that are not numbers");
            return StimRead::Refused;
        }
    out.interval = interval;
    out.n = n;
    return StimRead::Ok;
}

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
    BinaryStimulus file;
    const int capacity = std::min(rowLength, MAXDATAPTS);
    if (readBinaryStimulus(stimulusfilename, capacity,
                           "Stimulus file larger than current array size; cannot complete operation.",
                           file) != StimRead::Ok)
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

int binaryfitstimread(float* stim, int /*n*/) {
    if (!stim) return 0;
    BinaryStimulus file;
    if (readBinaryStimulus(stimulusfilename, SLOT_SAMPLES,
                           "Stimulus file larger than current array size; reset #export pts on Stim panel and "
                           "save new *.stm file.",
                           file) != StimRead::Ok)
        return 0;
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

// Reads a one-column stimulus file; the number of values stored, or -1 when
// the file was refused (nothing changed).
int readAsciiStimulus(float* stim, const char* path, int len) {
    if (!stim || !path) return -1;
    std::FILE* f = openRegularFile(path, "r");
    if (!f) {
        io_error(100, path, openFailureReason(path));
        return -1;
    }
    FileCloser closer{f};
    std::string line;
    double interval = 0;
    if (!readLine(f, line)) {
        refuse(path, "is empty");
        return -1;
    }
    float intervalAsFloat = 0;
    if (!parseNumber(line, interval) || !(interval > 0) || leadingFloat(line.c_str(), intervalAsFloat) != Field::Ok) {
        refuse(path, "does not start with a sample interval in ms (line 1 reads \"" + line.substr(0, 40) + "\")");
        return -1;
    }
    const int limit = std::clamp(len, 0, MAXDATAPTS - 1);
    std::vector<float> values;
    for (long lineNo = 2; readLine(f, line); ++lineNo) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        double v = 0;
        if (!parseNumber(line, v)) {
            refuse(path, "holds a value that is not a number on line " + std::to_string(lineNo));
            return -1;
        }
        float sample = 0;
        if (leadingFloat(line.c_str(), sample) != Field::Ok) {
            refuse(path, "holds a value too large for a stimulus sample on line " + std::to_string(lineNo) +
                             " (\"" + line.substr(0, 40) + "\")");
            return -1;
        }
        if (int(values.size()) >= limit) {
            refuse(path, "holds more than " + std::to_string(limit) + " values");
            return -1;
        }
        values.push_back(sample);
    }
    if (std::ferror(f)) {
        refuse(path, "could not be read to its end");
        return -1;
    }
    if (values.empty()) {
        refuse(path, "holds no values after the sample interval");
        return -1;
    }

    const float fileInterval = intervalAsFloat;
    if (fileInterval != adinterval &&
        ui::confirmPopup("! New time interval specified",
                         format("Replace time interval (%f ms) with new time interval (%f ms)?", adinterval,
                                fileInterval)) == 1)
        takeInterval(fileInterval);
    float* row = stim + std::size_t(std::clamp(current_stim, 0, NUM_STIM_PROFILES - 1)) * MAXDATAPTS;
    std::copy(values.begin(), values.end(), row);
    const int count = int(values.size());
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
    return readAsciiStimulus(stim, path, len) > 100 ? 1 : 0;
}

int loadstimulusfile(float* stim, int n) {
    StimulusNameGuard name;
    if (!chooseStimulusFile("*.stm", "Read Binary Stimulus Profile")) return 0;
    if (!binarystimread(stim, n)) return 0;
    name.keep = true;
    STIM_MODE = 4;
    SetModValues();
    UpdateWaveFittingPanel();
    STIMULUS_PROFILE_LOADED = 1;
    STIMULUS_PRESENT = 1;
    return 1;
}

int loadfitstimulusfile(float* stim, int /*n*/) {
    StimulusNameGuard name;
    if (!chooseStimulusFile("*.stm", "Read Binary Stimulus Profile")) return 0;
    const int count = binaryfitstimread(stim, SLOT_SAMPLES - 1);
    if (count == 0) return 0;
    name.keep = true;
    STIM_MODE = 4;
    SetModValues();
    UpdateWaveFittingPanel();
    STIMULUS_PROFILE_LOADED = 1;
    STIMULUS_PRESENT = 1;
    return count;
}

int importstimulusfile(float* stim, int n) {
    StimulusNameGuard name;
    if (!chooseStimulusFile("*.*", "Read Ascii Stimulus Profile")) return 0;
    const std::string path = stimulusfilename;
    const int count = readAsciiStimulus(stim, path.c_str(), n - 1);
    if (count < 0) return 0;
    // The profile was read and stored, however short it is.
    name.keep = true;
    UpdateWaveFittingPanel();
    return 1;
}

}  // namespace ivale
