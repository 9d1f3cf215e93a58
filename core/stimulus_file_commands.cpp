// Stimulus-panel commands that read and write stimulus files: the formats
// of files/stimulus_files.h, their messages shown, what they read put in
// place with the questions about a new interval and length.
#include "core/stimulus_file_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/settings_panels.h"
#include "core/stimulus_panel.h"
#include "core/stimulus_protocol.h"
#include "files/stimulus_files.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/choose_file.h"
#include "shared/file_command.h"
#include "shared/held_trace.h"
#include "shared/io_error.h"
#include "shared/shared_state.h"
#include "shared/trace_display.h"
#include "shared/panel_hooks.h"
#include "shared/whole_command.h"

namespace ivale {

// Both numbers arrive as double, so counts passed here print whole with "%.0f" (a length of 1000
// shows as "1000"); text past the 512-byte buffer is cut off by snprintf.
std::string stimulusMessage(const char* fmt, double a, double b) {
    char text[512];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

// The graph plots samples by index, so setting the x-axis gain to adinterval labels them in ms;
// the model is then set up again for the new interval.
void showStimulusInterval() {
    ui::setCtrlAttribute(panelHandleStim, STIM_GRAPH, ui::ATTR_XAXIS_GAIN, double(adinterval));
    showSampleIntervalBoxes(true);
    SetupModel();
}

// Keeps an interval within the stimulus limits: a value below MIN_STIM_INTERVAL_MS gives that
// minimum, one above MAX_STIM_INTERVAL_MS gives that maximum.
float stimulusIntervalTaken(float interval) noexcept {
    return std::clamp(interval, MIN_STIM_INTERVAL_MS, MAX_STIM_INTERVAL_MS);
}

// noexcept, so the take step of a command can call it; a throw here would end the program.
void setStimulusInterval(float interval) noexcept { setSampleInterval(stimulusIntervalTaken(interval)); }

namespace {

// Record length kept within 1..MAXDATAPTS-1, so a length of 0 becomes 1.
void setLength(int length) { setRecordLength(std::clamp(length, 1, MAXDATAPTS - 1)); }

}  // namespace

void takeStimulusInterval(float interval) {
    setStimulusInterval(interval);
    showStimulusInterval();
}

namespace {

// Asks for a stimulus file to read into `path`. False when cancelled or
// refused (a path too long to be the stimulus file's name).
bool chooseStimulusFile(const char* spec, const char* title, std::string& path) {
    // Short-circuit: the path length is checked (with its complaint) only when a file was chosen,
    // so a cancel says nothing.
    return chooseFile(nullptr, spec, spec, title, ui::FILE_OPEN, path) && pathFitsOrComplain(path, PATH_BUFFER_SIZE);
}

}  // namespace

int binarystimwrite(int n) { return binarystimwrite(stimulusfilename, n); }

// Panel settings are read before the samples are written, so the file holds what the panel shows.
int binarystimwrite(const std::string& path, int n) {
    GetModValues();
    // Only the upper bound is capped here; a count below 1 is refused with a message and nothing
    // is written.
    n = std::min(n, MAXDATAPTS);
    if (n < 1) {
        ui::messagePopup("! Error", "The number of stimulus points to write must be at least 1; nothing was saved.");
        return 0;
    }
    // One pointer per profile, in profile order, for the writer.
    const float* profiles[NUM_STIM_PROFILES];
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) profiles[p] = fp_stim[p];
    return showWriteResult(writeBinaryStimulus(path, adinterval, profiles, n)) ? 1 : 0;
}

int binarystimread() { return binarystimread(stimulusfilename); }

int binarystimread(const std::string& path) { return binarystimread(path, nullptr); }

namespace {

// A stimulus file read aside, with the answers to the questions about its
// interval and length.
struct StimulusFileAside {
    StimulusRead file;
    bool newInterval = false, newLength = false;
};

// Reads the file and asks every question without changing any setting; nullopt on a refused path
// or a failed read, with its message already shown.
std::optional<StimulusFileAside> readStimulusFileAside(const std::string& path) {
    if (!pathFitsOrComplain(path, PATH_BUFFER_SIZE)) return std::nullopt;
    StimulusFileAside s;
    StimulusRead& file = s.file;
    if (!showReadResult(readBinaryStimulus(path, MAXDATAPTS,
                                           "Stimulus file larger than current array size; cannot complete operation.",
                                           file)))
        return std::nullopt;
    // In a script only a notice is shown and newInterval stays false, so the current interval is
    // kept.
    if (file.interval != adinterval) {
        if (SCRIPT)
            ui::messagePopup("!", stimulusMessage("Current time interval (%f ms) does not match stimulus "
                                                  "interval (%f ms); original time interval used?",
                                                  adinterval, file.interval));
        else
            s.newInterval = ui::confirmPopup("! New timeinterval specified",
                                             stimulusMessage("Replace current interval (%f ms) with new "
                                                             "stimulus interval (%f ms)?",
                                                             adinterval, file.interval)) == 1;
    }
    // The record length taken is one less than the file's sample count n.
    const int length = file.n - 1;
    // The question is asked only when the length differs, is at least 1 and no script runs;
    // otherwise the length is kept.
    s.newLength = length != ul_length && length >= 1 && !SCRIPT &&
                  ui::confirmPopup("! New number of points specified",
                                   stimulusMessage("Replace current number of data pts (%.0f) with number "
                                                   "specified in stimulus file (%.0f)?",
                                                   ul_length, length)) == 1;
    return s;
}

// The file read aside taken: everything asked (the interval, the file's
// protocol with its mode, name and flags, and the length) at once.
void takeStimulusFileAside(const std::string& path, const StimulusFileAside& s) noexcept {
    // Interval first, then the file's protocol, then the length, all without questions or
    // messages.
    if (s.newInterval) setStimulusInterval(s.file.interval);
    takeFileProtocol(path, s.file);
    if (s.newLength) setLength(s.file.n - 1);
}

// Shows only what the take step changed, then the caller's extra display last.
void showStimulusFileAside(const StimulusFileAside& s, void (*alsoShow)()) {
    if (s.newInterval) showStimulusInterval();
    showStimulusProtocol();
    if (s.newLength) {
        showPointCountBoxes();
        SetupModel();
    }
    if (alsoShow) alsoShow();
}

}  // namespace

// Calls the three steps directly, without runCommand, so a std::bad_alloc goes on to the caller.
int readStimulusFileWithin(const std::string& path) {
    const std::optional<StimulusFileAside> s = readStimulusFileAside(path);
    if (!s) return 0;
    takeStimulusFileAside(path, *s);
    showStimulusFileAside(*s, nullptr);
    return 1;
}

int binarystimread(const std::string& path, void (*alsoShow)()) {
    // A chooser that hands over the fixed path and never cancels.
    return readStimulusFileCommand([&path](std::string& chosen) {
               chosen = path;
               return true;
           },
                                   alsoShow)
               ? 1
               : 0;
}

bool readStimulusFileCommand(const std::function<bool(std::string& path)>& choose, void (*alsoShow)()) {
    std::string path;
    // Read aside, take, show and the end message are run as runCommand's four steps; path is
    // filled by `choose` and stays empty when none was given.
    return runCommand(
        [&]() -> std::optional<StimulusFileAside> {
            if (!choose(path)) return std::nullopt;
            return readStimulusFileAside(path);
        },
        [&path](const StimulusFileAside& s) noexcept { takeStimulusFileAside(path, s); },
        [alsoShow](const StimulusFileAside& s) { showStimulusFileAside(s, alsoShow); },
        [&path](MemoryEnd end) {
            // An empty path means nothing was chosen, so the message names no file.
            return wholeCommandWords(end, "read", "read", path.empty() ? "a stimulus file" : "the stimulus file " + path,
                                     "the stimulus, the sample interval and the number of points are as they were");
        });
}

int stimasciiwrite(const char* path, int n) {
    // A null path writes nothing; unlike the binary write, n may be 0.
    if (!path) return 0;
    n = std::clamp(n, 0, MAXDATAPTS);
    // The profile index is clamped so an out-of-range current_stim reads a valid row of fp_stim.
    const float* profile = fp_stim[std::clamp(current_stim, 0, NUM_STIM_PROFILES - 1)];
    return showWriteResult(writeAsciiStimulus(path, adinterval, profile, n)) ? 1 : 0;
}

namespace {

// The one-column stimulus of a file read aside, with the answers about a
// new interval and a new length.
struct AsciiStimulusAside {
    std::string path;
    AsciiStimulus file;
    bool newInterval = false, newLength = false;
};

// Reads the one-column stimulus of the file `choose` gives (false: none
// chosen) as profile current_stim, asking about a new interval and a new
// length, and takes it whole; `count` is its number of values (0 when
// nothing was read).
template <class Choose>
bool readAsciiStimulusCommand(Choose&& choose, int capacity, int& count) {
    std::string path;
    // Reset first, so a cancel or refused read reports 0 values.
    count = 0;
    return runCommand(
        [&]() -> std::optional<AsciiStimulusAside> {
            AsciiStimulusAside s;
            if (!choose(s.path)) return std::nullopt;
            // Copied out at once, so the end message names the file even when the read then fails.
            path = s.path;
            if (!showReadResult(readAsciiStimulus(s.path, capacity, s.file))) return std::nullopt;
            const AsciiStimulus& file = s.file;
            // Unlike the binary read, the interval question is asked in a script too.
            s.newInterval = file.interval != adinterval &&
                            ui::confirmPopup("! New time interval specified",
                                             stimulusMessage("Replace time interval (%f ms) with new time interval "
                                                             "(%f ms)?",
                                                             adinterval, file.interval)) == 1;
            const int n = int(file.values.size());
            s.newLength = n != ul_length &&
                          ui::confirmPopup("! New number of points specified",
                                           stimulusMessage("Replace current number of data pts (%.0f) with number "
                                                           "specified in stimulus file (%.0f)?",
                                                           ul_length, n)) == 1;
            return s;
        },
        [&count](const AsciiStimulusAside& s) noexcept {
            // The profile was read and stored, however short it is: the
            // protocol is the file's.
            if (s.newInterval) setStimulusInterval(s.file.interval);
            // The profile becomes current_stim's protocol whatever its length; count is set only
            // here, after it was taken.
            takeImportedProfile(s.path, current_stim, s.file.values);
            count = int(s.file.values.size());
            // setLength clamps, so the length taken stays within 1..MAXDATAPTS-1.
            if (s.newLength) setLength(count);
        },
        [](const AsciiStimulusAside& s) {
            if (s.newInterval) showStimulusInterval();
            showStimulusProtocol();
            if (s.newLength) {
                showPointCountBoxes();
                SetupModel();
            }
        },
        [&path](MemoryEnd end) {
            return wholeCommandWords(end, "read", "read", path.empty() ? "a stimulus file" : "the stimulus file " + path,
                                     "the stimulus, the sample interval and the number of points are as they were");
        });
}

}  // namespace

int stimasciiread(const char* path, int len) {
    // The path is checked before the command, so an over-long path reads nothing and returns 0.
    if (!path || !pathFitsOrComplain(path, PATH_BUFFER_SIZE)) return 0;
    int count = 0;
    readAsciiStimulusCommand(
        [path](std::string& chosen) {
            chosen = path;
            return true;
        },
        std::min(len, MAXDATAPTS), count);
    // 1 only above 100 values: a file of exactly 100 values returns 0 although its values were
    // taken.
    return count > 100 ? 1 : 0;
}

int loadstimulusfile() {
    std::string path;
    if (!chooseStimulusFile("*.stm", "Read Binary Stimulus Profile", path)) return 0;
    if (!binarystimread(path)) return 0;
    // The wave-fitting panel is updated only after a successful read.
    callPanelHook(updateWaveFittingPanelHook);  // UpdateWaveFittingPanel
    return 1;
}

int importstimulusfile() {
    int count = 0;
    // Capacity is MAXDATAPTS-1 here, whereas stimasciiread caps it at MAXDATAPTS.
    if (!readAsciiStimulusCommand(
            [](std::string& path) { return chooseStimulusFile("*.*", "Read Ascii Stimulus Profile", path); },
            MAXDATAPTS - 1, count))
        return 0;
    callPanelHook(updateWaveFittingPanelHook);  // UpdateWaveFittingPanel
    return 1;
}

namespace {

// Accepts only the address of fp_stim's first sample; any other block pointer is refused.
bool isStimulusBlock(const float* block) { return block == &fp_stim[0][0]; }

}  // namespace

// The capacity argument is not used; the block's own size applies.
int binarystimread(float* block, int) { return isStimulusBlock(block) ? binarystimread() : 0; }

int binarystimread(const std::string& path, float* block, int) {
    return isStimulusBlock(block) ? binarystimread(path) : 0;
}

int stimasciiread(float* block, const char* path, int len) {
    return isStimulusBlock(block) ? stimasciiread(path, len) : 0;
}

int loadstimulusfile(float* block, int) { return isStimulusBlock(block) ? loadstimulusfile() : 0; }

int importstimulusfile(float* block, int) { return isStimulusBlock(block) ? importstimulusfile() : 0; }

bool saveStimulusFile(const char* title, int n) {
    // The stimulus file's name is proposed; after a successful write takeSavedStimulusFile keeps
    // the chosen name and the protocol is shown again.
    return runWholeFileCommand(
        [title](std::string& path) {
            return chooseFile(stimulusfilename, "*.stm", "*.stm", title, ui::FILE_SAVE, path);
        },
        PATH_BUFFER_SIZE, [n](const std::string& path) { return binarystimwrite(path, n) == 1; },
        takeSavedStimulusFile, showStimulusProtocol);
}

bool exportStimulusProfile(int n) {
    return runWholeFileCommand(
        [](std::string& path) {
            // A cancel or an empty path chooses nothing.
            return ui::fileSelectPopup("", "*.asc", "*.asc", "Export Current Stimulus Profile as ASCII File",
                                       ui::FILE_SAVE, path) > ui::FILE_CANCELLED &&
                   !path.empty();
        },
        PATH_BUFFER_SIZE, [n](const std::string& path) { return stimasciiwrite(path.c_str(), n) == 1; },
        [](const std::string&) noexcept {}, [] {}, "export", "exported");
}

}  // namespace ivale
