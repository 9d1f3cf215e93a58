// Dwell-time files into the single-channel lists (see dwell_imports.h).
#include "singlechannel/dwell_imports.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "files/dwell_lists.h"
#include "model_uir.h"
#include "shared/data_file.h"
#include "shared/file_command.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/io_error.h"
#include "platform/ui/ui.h"
#include "shared/traces.h"
#include "singlechannel/dwell_histograms_2d.h"
#include "singlechannel/sc_state.h"
#include "shared/whole_command.h"
#include "shared/choose_file.h"
#include "singlechannel/dwell_histograms.h"

namespace ivale {

// The kind of the last dwell taken into the lists: 0 closed, 1 open, -1 none. A DWT import starts
// each segment at -1 and stores its last value here when the closed list is taken.
int prev_transition = -1;
// The path of the last DWT import whose class lists were taken.
std::string lastdwtimportpath;

namespace {

// Largest count a dwell list may reach while a file is read: the reading
// stops with a warning when a list passes it.
constexpr int LIST_LIMIT = 999998;

// Maps the DWT_* panel switches to the derived files the import writes; the delay is passed as it
// is.
DwtDerivedOptions derivedOptions() {
    DwtDerivedOptions o;
    o.initial = DWT_IO != 0;
    o.last = DWT_LO != 0;
    o.all = DWT_All != 0;
    o.po = DWT_Po != 0;
    o.act = DWT_Act != 0;
    o.firstDwell = DWT_First != 0;
    o.lastDwell = DWT_Last != 0;
    o.delay = DWT_DELAY;
    return o;
}

// Second pass: progress on the standard output.
void printProgress(const std::vector<DwtSegment>& segments) {
    // The seeking and found counts are both the segment's dwell count; only negative durations are
    // printed between them.
    for (const DwtSegment& seg : segments) {
        std::printf("Segment-%4d: seeking %6d dwell times: ", seg.number, static_cast<int>(seg.dwells.size()));
        for (const DwtDwell& dw : seg.dwells)
            if (dw.duration < 0.0f) std::printf("(! negative interval %f) ", dw.duration);
        std::printf("  found %d dwell times \n", static_cast<int>(seg.dwells.size()));
    }
    std::fflush(stdout);
}

void warnListLimit() {
    ui::messagePopup("! Warning",
                     "You have tried to read more than the allowed number of openings; please contact "
                     "Corvellis to have this limit increased.");
}

// Appends d to a dwell list; false when the list is full.
bool appendDwell(std::vector<float>& list, float d) {
    // A list holding LIST_LIMIT entries still takes one more, so it can reach LIST_LIMIT + 1 =
    // 999999.
    if (static_cast<int>(list.size()) > LIST_LIMIT) return false;
    list.push_back(d);
    return true;
}

void copyOpenTimesToAllClasses() {
    // f_opentimes0 gets the whole merged open list, with its count clamped to 0..MAX_DWELLS.
    const int n = std::clamp(static_cast<int>(f_numopens), 0, MAX_DWELLS);
    std::copy(f_opentimes, f_opentimes + n, f_opentimes0);
    i_numrawopens0 = n;
}

// A list in place, from its first entry to its count.
std::vector<float> listInPlace(const float* list, float count) {
    // A negative count gives an empty list, and a count above MAX_DWELLS is cut to it.
    return std::vector<float>(list, list + std::clamp(static_cast<int>(count), 0, MAX_DWELLS));
}

// A list taken into place: its entries, its count, and 0 after them when
// the whole list is new.
void placeList(const std::vector<float>& from, float* list, float& count, bool whole) noexcept {
    std::copy(from.begin(), from.end(), list);
    // When appending, entries past the new count keep whatever they held.
    if (whole) std::fill(list + from.size(), list + MAX_DWELLS, 0.0f);
    count = static_cast<float>(from.size());
}

}  // namespace

// ---------------------------------------------------------------- DWT import
DwellListsAside::DwellListsAside(bool fromEmpty) : whole(fromEmpty) {
    // An empty start leaves the lists empty, so taking them replaces the globals. Otherwise the
    // current lists and prev_transition are copied, so the import appends to them.
    if (fromEmpty) return;
    open = listInPlace(f_opentimes, f_numopens);
    closed = listInPlace(f_closedtimes, f_numcloses);
    previous = prev_transition;
}

DwellListsAside::~DwellListsAside() = default;

bool importDwtSegmentsAside(const std::vector<DwtSegment>& segments, const char* path, DwellListsAside& lists) {
    auto derived = std::make_unique<DwtDerivedFiles>(derivedOptions());
    // When a DWT_* switch asks for derived files, the user picks their base name first; cancelling
    // or giving an empty name stops the import with nothing changed.
    if (derived->any()) {
        std::string base;
        if (ui::fileSelectPopup("", "*.all", "*.all", "EXPORT selected measurements from QUB DWT file to:",
                                ui::FILE_APPEND, base) <= ui::FILE_CANCELLED ||
            base.empty())
            return false;
        WriteResult failure;
        // Reading and writing the same file is refused, and the segments are written only once the
        // derived files are open.
        switch (derived->open(base, path ? path : "", failure)) {
            case DwtDerivedFiles::Opened::SameFile:
                ui::messagePopup("! Warning", "You cannot write export intervals to the same file you are reading.");
                return false;
            case DwtDerivedFiles::Opened::NotOpened: reportOpenFailure(failure); return false;
            case DwtDerivedFiles::Opened::Yes: break;
        }
        derived->writeSegments(segments);
    }
    printProgress(segments);

    // Third pass: the lists, with the resolutions imposed.
    for (std::vector<float>& c : lists.classOpen) c.clear();
    lists.classesTaken = true;
    lists.maxActivation = 0.0f;
    std::vector<float>& opens = lists.open;
    std::vector<float>& closes = lists.closed;
    int& previous = lists.previous;
    bool full = false;
    for (const DwtSegment& seg : segments) {
        if (int(opens.size()) > LIST_LIMIT || int(closes.size()) > LIST_LIMIT) {
            full = true;
            break;
        }
        // Segments are separate activations (a Monte Carlo export has one per
        // channel): a dwell is never joined to one of another segment.
        previous = -1;
        // D sums every dwell of the segment; A sums the durations counted as open in it, including
        // brief closures joined to an opening.
        double D = 0.0, A = 0.0;
        for (std::size_t s = 0; s < seg.dwells.size() && !full; ++s) {
            const int k = seg.dwells[s].cls;
            const float d = seg.dwells[s].duration;
            D += d;
            // A closed dwell, or one of class below 1, joins a closed run, or starts a closed
            // entry when it is at least f_closedres long. If it is shorter and inside an opening,
            // it is added to that opening; a short closure before any opening is dropped.
            if (k < 1) {
                if (previous == 0) {
                    closes.back() += d;
                } else if (d >= f_closedres) {
                    // A full list ends this segment's loop and, through the check at the top, the
                    // import. The dwell is not counted, and previous keeps its value.
                    full = !appendDwell(closes, d);
                    if (!full) previous = 0;
                } else if (previous == 1 && s != 0) {
                    // For example, with f_closedres 0.1, the dwells open 2.0, closed 0.05, open
                    // 1.0 give one opening of 3.05, because the brief closure and the next opening
                    // both join the first.
                    opens.back() += d;
                    A += d;
                }
            } else {
                // Each class keeps its raw durations, with no resolution or joining, up to
                // INTERVAL_LIST_CAPACITY.
                if (k <= NUM_AMPLITUDE_CLASSES && int(lists.classOpen[k].size()) < INTERVAL_LIST_CAPACITY)
                    lists.classOpen[k].push_back(d);
                if (previous == 1) {
                    opens.back() += d;
                    A += d;
                } else if (d >= f_openres) {
                    full = !appendDwell(opens, d);
                    if (!full) {
                        A += d;
                        previous = 1;
                    }
                } else if (previous == 0 && s != 0) {
                    closes.back() += d;
                }
            }
        }
        // maxActivation ends as the longest segment total; for example, segments of 40 and 75 ms
        // give 75.
        lists.maxActivation = std::max(lists.maxActivation, static_cast<float>(D));
        derived->putActivation(D, A);
    }
    // A list-full flag set by an earlier call stays set even if this call filled no list.
    lists.full = lists.full || full;
    lists.lastPath = path ? path : "";
    // The derived files are kept with the lists and committed when the lists are shown.
    lists.derived.push_back(std::move(derived));
    return true;
}

// Moves a built import into the globals; lists marked keepOpen or keepClosed leave those globals
// untouched.
void takeDwellListsAside(DwellListsAside& lists) noexcept {
    if (!lists.keepOpen) placeList(lists.open, f_opentimes, f_numopens, lists.whole);
    if (!lists.keepClosed) {
        placeList(lists.closed, f_closedtimes, f_numcloses, lists.whole);
        // prev_transition follows the closed list, so it is kept when only open times are taken.
        prev_transition = lists.previous;
    }
    if (lists.classesTaken) {
        for (int c = 1; c <= NUM_AMPLITUDE_CLASSES; ++c) {
            std::copy(lists.classOpen[c].begin(), lists.classOpen[c].end(), classOpenTimes[c]);
            *classOpenCounts[c] = static_cast<int>(lists.classOpen[c].size());
        }
        // Taking the class lists also sets the shared max_activation of the 2-D histograms to the
        // longest segment and swaps in the import's path.
        max_activation = lists.maxActivation;
        lastdwtimportpath.swap(lists.lastPath);
    }
    // The all-classes open list follows any newly taken open list.
    if (!lists.keepOpen) copyOpenTimesToAllClasses();
    if (!lists.dataFile.empty()) placeDataFile(lists.dataFile);
}

// Runs after the globals are placed: it shows the data file, commits the derived files, warns once
// about a full list and redraws the histograms.
void showDwellListsAside(DwellListsAside& lists) {
    if (!lists.dataFile.empty()) showDataFile();
    // A derived file that could not take this import's values whole is cut
    // back to what it held before.
    for (const std::unique_ptr<DwtDerivedFiles>& derived : lists.derived)
        for (const WriteResult& r : derived->commit())
            ui::messagePopup("! File error", "Could not write " + r.path + " completely (" + r.reason +
                                                 "); it holds what it held before this import.");
    if (lists.full) {
        // The flag is cleared before the warning, so showing the same lists again does not repeat
        // it.
        lists.full = false;
        warnListLimit();
    }
    PlotHistogram();
}

// Returns 0 whether the import ran or was cancelled. A non-zero reset replaces the lists; zero
// appends to them.
int importDwtSegments(const std::vector<DwtSegment>& segments, const char* path, int reset) {
    runCommand(
        [&]() -> std::optional<DwellListsAside> {
            DwellListsAside lists(reset != 0);
            if (!importDwtSegmentsAside(segments, path, lists)) return std::nullopt;
            return lists;
        },
        takeDwellListsAside, showDwellListsAside,
        [path](MemoryEnd end) { return dwellImportWords(end, path ? path : ""); });
    return 0;
}

std::string dwellImportWords(MemoryEnd end, const std::string& path) {
    return wholeCommandWords(end, "import", "imported", path.empty() ? "dwell times" : "the dwell times of " + path,
                             "the dwell-time lists and the data file are as they were");
}

// Only a file that cannot be read returns -1 here.
int importdwtfile(const char* path, int reset) {
    std::vector<DwtSegment> segments;
    if (!showReadResult(readDwtSegments(path ? path : "", segments))) return -1;
    return importDwtSegments(segments, path, reset);
}

// ---------------------------------------------------------------- conditional
namespace {

// The conditional open times of the file `choose` gives (false: none).
int conditionalOpenTimes(const std::function<bool(std::string&)>& choose, bool takeName) {
    std::vector<DwtSegment> segments;
    bool refused = false;
    std::string path;
    runCommand(
        [&]() -> std::optional<DwellListsAside> {
            if (!choose(path)) return std::nullopt;
            if (!showReadResult(readDwtSegments(path, segments))) {
                refused = true;
                return std::nullopt;
            }
            // The open times the correlation condition keeps, from the
            // first entry of the open list on.
            DwellListsAside lists(false);
            lists.open.clear();
            lists.closed = {};
            lists.keepClosed = true;
            bool full = false;
            for (const DwtSegment& seg : segments) {
                if (int(lists.open.size()) > LIST_LIMIT) {
                    full = true;
                    break;
                }
                float last = 0.0f;   // last closed (preceding mode) or open (following mode) duration
                for (const DwtDwell& dw : seg.dwells) {
                    const bool open = dw.cls >= 1;
                    // Preceding mode keeps an opening longer than f_corropenres whose previous
                    // closed time lies in [f_minclosedcorr, f_maxclosedcorr); following mode keeps
                    // an opening followed by such a closed time. For example, with bounds 1 and 5
                    // and resolution 0.1, closed 2 then open 3 keeps 3 in preceding mode. last
                    // starts at 0 in each segment.
                    if (i_precedecorr) {
                        if (!open) {
                            last = dw.duration;
                        } else if (f_minclosedcorr <= last && last < f_maxclosedcorr && dw.duration > f_corropenres) {
                            full = !appendDwell(lists.open, dw.duration);
                        }
                    } else {
                        if (open) {
                            last = dw.duration;
                        } else if (f_minclosedcorr <= dw.duration && dw.duration < f_maxclosedcorr &&
                                   last > f_corropenres) {
                            full = !appendDwell(lists.open, last);
                        }
                    }
                    if (full) break;
                }
                if (full) break;
            }
            lists.full = full;
            // Only the interactive choice names the data file.
            if (takeName) lists.dataFile = path;
            return lists;
        },
        takeDwellListsAside, showDwellListsAside, [&path](MemoryEnd end) { return dwellImportWords(end, path); });
    return refused ? -1 : 0;
}

}  // namespace

// The given path is read as it is and names no data file.
int dwtcorrelationsfile(const char* path, int /*unused*/) {
    return conditionalOpenTimes(
        [path](std::string& chosen) {
            chosen = path ? path : "";
            return true;
        },
        false);
}

int importConditionalOpenTimes() {
    return conditionalOpenTimes(
        [](std::string& path) {
            char chosen[PATH_BUFFER_SIZE] = {};
            if (!chooseFileInto(chosen, "*.dwt", "*.all; *.*",
                                "Read conditional open times adjacent to a preceding closed time of a specified "
                                "duration."))
                return false;
            path = chosen;
            return true;
        },
        true);
}

// ---------------------------------------------------------------- ASCII lists
int importascii(float* values, const char* path, int replace, float start, bool* wasRead) {
    // start is the count already in values, and replace writes from 0 instead. A read failure
    // returns the previous count with *wasRead false. For example, start 10 with five values read
    // gives 15, while a total of 1 gives 0.
    const int previous = static_cast<int>(start);
    const int first = replace ? 0 : std::clamp(previous, 0, INTERVAL_LIST_CAPACITY);
    std::vector<float> read;
    if (wasRead) *wasRead = false;
    if (!showReadResult(readIntervalList(path ? path : "", first, read))) return previous;
    if (wasRead) *wasRead = true;
    std::copy(read.begin(), read.end(), values + first);
    const int last = first + static_cast<int>(read.size());
    return last > 1 ? last : 0;
}

// Replaces or appends to the open or closed list, keeping the other list, and makes the file the
// data file. Returns what runCommand returns.
bool importIntervalList(const char* title, bool open, bool replace) {
    std::string path;
    return runCommand(
        [&]() -> std::optional<DwellListsAside> {
            char chosen[PATH_BUFFER_SIZE] = {};
            if (!chooseFileInto(chosen, "*.*", "*.*", title)) return std::nullopt;
            path = chosen;
            DwellListsAside lists(false);
            std::vector<float>& list = open ? lists.open : lists.closed;
            // Appending starts after the current entries, at most at INTERVAL_LIST_CAPACITY.
            const int first = replace ? 0 : std::clamp(int(list.size()), 0, INTERVAL_LIST_CAPACITY);
            std::vector<float> read;
            if (!showReadResult(readIntervalList(path, first, read))) return std::nullopt;
            list.resize(std::size_t(first));
            list.insert(list.end(), read.begin(), read.end());
            // A list of one value counts none.
            if (list.size() < 2) list.clear();
            lists.keepClosed = open;
            lists.dataFile = path;
            if (!open) {
                // Only the closed list is the file's.
                lists.keepOpen = true;
            }
            return lists;
        },
        takeDwellListsAside, showDwellListsAside, [&path](MemoryEnd end) { return dwellImportWords(end, path); });
}

}  // namespace ivale
