// Dwell-time files into the single-channel lists (see dwell_imports.h).
#include "singlechannel/dwell_imports.h"

#include <algorithm>
#include <cstdio>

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

namespace ivale {

int prev_transition = -1;
std::string lastdwtimportpath;

namespace {

// Largest count a dwell list may reach while a file is read: the reading
// stops with a warning when a list passes it.
constexpr int LIST_LIMIT = 999998;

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
bool appendDwell(float* list, float& count, float d) {
    const int n = static_cast<int>(count);
    if (n > LIST_LIMIT) return false;
    list[n] = d;
    count = static_cast<float>(n + 1);
    return true;
}

void copyOpenTimesToAllClasses() {
    const int n = std::clamp(static_cast<int>(f_numopens), 0, MAX_DWELLS);
    std::copy(f_opentimes, f_opentimes + n, f_opentimes0);
    i_numrawopens0 = n;
}


}  // namespace

// ---------------------------------------------------------------- DWT import
int importDwtSegments(const std::vector<DwtSegment>& segments, const char* path, int reset) {
    DwtDerivedFiles derived(derivedOptions());
    if (derived.any()) {
        std::string base;
        if (ui::fileSelectPopup("", "*.all", "*.all", "EXPORT selected measurements from QUB DWT file to:",
                                ui::FILE_APPEND, base) <= ui::FILE_CANCELLED ||
            base.empty())
            return 0;
        WriteResult failure;
        switch (derived.open(base, path ? path : "", failure)) {
            case DwtDerivedFiles::Opened::SameFile:
                ui::messagePopup("! Warning", "You cannot write export intervals to the same file you are reading.");
                return 0;
            case DwtDerivedFiles::Opened::NotOpened: reportOpenFailure(failure); return 0;
            case DwtDerivedFiles::Opened::Yes: break;
        }
        derived.writeSegments(segments);
    }
    printProgress(segments);

    // Third pass: the lists, with the resolutions imposed.
    for (int c = 0; c <= NUM_AMPLITUDE_CLASSES; ++c) *classOpenCounts[c] = 0;
    if (reset) {
        f_numopens = f_numcloses = 0.0f;
        prev_transition = -1;
        std::fill(f_opentimes, f_opentimes + MAX_DWELLS, 0.0f);
        std::fill(f_closedtimes, f_closedtimes + MAX_DWELLS, 0.0f);
    }
    max_activation = 0.0f;
    bool full = false;
    for (const DwtSegment& seg : segments) {
        if (f_numopens > LIST_LIMIT || f_numcloses > LIST_LIMIT) {
            full = true;
            break;
        }
        // Segments are separate activations (a Monte Carlo export has one per
        // channel): a dwell is never joined to one of another segment.
        prev_transition = -1;
        double D = 0.0, A = 0.0;
        for (std::size_t s = 0; s < seg.dwells.size() && !full; ++s) {
            const int k = seg.dwells[s].cls;
            const float d = seg.dwells[s].duration;
            D += d;
            if (k < 1) {
                if (prev_transition == 0) {
                    f_closedtimes[static_cast<int>(f_numcloses) - 1] += d;
                } else if (d >= f_closedres) {
                    full = !appendDwell(f_closedtimes, f_numcloses, d);
                    if (!full) prev_transition = 0;
                } else if (prev_transition == 1 && s != 0) {
                    f_opentimes[static_cast<int>(f_numopens) - 1] += d;
                    A += d;
                }
            } else {
                if (k <= NUM_AMPLITUDE_CLASSES && *classOpenCounts[k] < INTERVAL_LIST_CAPACITY)
                    classOpenTimes[k][(*classOpenCounts[k])++] = d;
                if (prev_transition == 1) {
                    f_opentimes[static_cast<int>(f_numopens) - 1] += d;
                    A += d;
                } else if (d >= f_openres) {
                    full = !appendDwell(f_opentimes, f_numopens, d);
                    if (!full) {
                        A += d;
                        prev_transition = 1;
                    }
                } else if (prev_transition == 0 && s != 0) {
                    f_closedtimes[static_cast<int>(f_numcloses) - 1] += d;
                }
            }
        }
        max_activation = std::max(max_activation, static_cast<float>(D));
        derived.putActivation(D, A);
    }
    // A derived file that could not take this import's values whole is cut
    // back to what it held before.
    for (const WriteResult& r : derived.commit())
        ui::messagePopup("! File error", "Could not write " + r.path + " completely (" + r.reason +
                                             "); it holds what it held before this import.");
    if (full) warnListLimit();
    copyOpenTimesToAllClasses();
    lastdwtimportpath = path;
    return 0;
}

int importdwtfile(const char* path, int reset) {
    std::vector<DwtSegment> segments;
    if (!showReadResult(readDwtSegments(path ? path : "", segments))) return -1;
    return importDwtSegments(segments, path, reset);
}

// ---------------------------------------------------------------- conditional
int dwtcorrelationsfile(const char* path, int /*unused*/) {
    std::vector<DwtSegment> segments;
    if (!showReadResult(readDwtSegments(path ? path : "", segments))) return -1;
    f_numopens = 0.0f;
    bool full = false;
    for (const DwtSegment& seg : segments) {
        if (f_numopens > LIST_LIMIT) {
            full = true;
            break;
        }
        float last = 0.0f;   // last closed (preceding mode) or open (following mode) duration
        for (const DwtDwell& dw : seg.dwells) {
            const bool open = dw.cls >= 1;
            if (i_precedecorr) {
                if (!open) {
                    last = dw.duration;
                } else if (f_minclosedcorr <= last && last < f_maxclosedcorr && dw.duration > f_corropenres) {
                    full = !appendDwell(f_opentimes, f_numopens, dw.duration);
                }
            } else {
                if (open) {
                    last = dw.duration;
                } else if (f_minclosedcorr <= dw.duration && dw.duration < f_maxclosedcorr &&
                           last > f_corropenres) {
                    full = !appendDwell(f_opentimes, f_numopens, last);
                }
            }
            if (full) break;
        }
        if (full) break;
    }
    if (full) warnListLimit();
    copyOpenTimesToAllClasses();
    return 0;
}

// ---------------------------------------------------------------- ASCII lists
int importascii(float* values, const char* path, int replace, float start, bool* wasRead) {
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

void takeDwellFileName(const std::string& path) { takeDataFile(path); }

}  // namespace ivale
