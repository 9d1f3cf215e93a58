// Dwell-time files (see dwell_files.h).
#include "files/dwell_files.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shared/interface_state.h"
#include "shared/dwell_list.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "files/choose_file.h"
#include "fileio/file_names.h"
#include "files/io_error.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_fields.h"
#include "files/text_file.h"
#include "fileio/text_lines.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/sc_state.h"

namespace ivale {

float ohistogram[DDD_TIME_BINS][DDD_DURATION_BINS];
float chistogram[DDD_TIME_BINS][DDD_DURATION_BINS];
int i_totopens = 0, i_totcloses = 0;
float tstart = 0.01f, tbin = 0.2f, max_activation = 10000.0f;
int i_numtimebins = 20;
float o_istart = 0.1f, o_istop = 1000.0f, o_ibin = 0.05f;
int i_numobins = 20;
float c_istart = 0.1f, c_istop = 1000.0f, c_ibin = 0.05f;
int i_numcbins = 20;
int prev_transition = -1;
std::string lastdwtimportpath;

namespace {

// Largest count a dwell list may reach while a file is read: the reading
// stops with a warning when a list passes it.
constexpr int LIST_LIMIT = 999998;
// Capacity of each raw per-class list.
constexpr int RAW_LIMIT = 999999;

// Whitespace at the end of a line (CR of CR LF included) is ignored.
bool onlySpace(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return *p == '\0';
}

bool isBlank(const std::string& line) { return onlySpace(line.c_str()); }

bool startsWith(const std::string& line, const char* prefix) {
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// "class duration": an integer and a finite real, nothing else on the line.
bool parseDwell(const std::string& line, DwtDwell& dwell) {
    const char* p = line.c_str();
    char* end = nullptr;
    errno = 0;
    const long cls = std::strtol(p, &end, 10);
    if (end == p || errno != 0 || cls < -1000000 || cls > 1000000) return false;
    p = end;
    if (*p != ' ' && *p != '\t') return false;
    const float duration = std::strtof(p, &end);
    if (end == p || !std::isfinite(duration) || !onlySpace(end)) return false;
    dwell.cls = static_cast<int>(cls);
    dwell.duration = duration;
    return true;
}

// "Segment: %d Dwells: %d" and anything after it; a number too large for an
// int is refused rather than wrapped round.
bool parseSegmentLine(const std::string& line, int& number, int& count) {
    return FieldScanner(line.c_str()).word("Segment:").integer(number).word("Dwells:").integer(count, 0).ok();
}

std::string lineText(int line) { return "line " + std::to_string(line); }

// A text file opened for appending whose header is written only while the
// file is empty.
struct DerivedFile {
    DerivedFile(const char* e, const char* t, int* o) : extension(e), title(t), option(o) {}
    const char* extension;
    const char* title;   // ATF column title, null for the .all file
    int* option;
    std::string path;
    std::unique_ptr<AppendingFile> file;
    bool wasEmpty = true;
};

// Writes the values that the derived files take from one segment (.IO, .IC,
// .LO, .LC and .all), as the DWT options choose.
struct DerivedFiles {
    DerivedFile ic{"IC", "Initial Closed Interval (ms)", &DWT_IO};
    DerivedFile io{"IO", "Initial Open Interval (ms)", &DWT_IO};
    DerivedFile lc{"LC", "Last Closed Interval from bursts with more than 1 interval (ms)", &DWT_LO};
    DerivedFile lo{"LO", "Last Open Interval from bursts with more than 1 interval (ms)", &DWT_LO};
    DerivedFile all{"all", nullptr, &DWT_All};
    DerivedFile po{"po", "Open Probability per activation", &DWT_Po};
    DerivedFile act{"act", "Activation Durations (ms)", &DWT_Act};
    int allSegments = 0;   // segments the .all file held before (numbering goes on)

    DerivedFile* files[7] = {&ic, &io, &lc, &lo, &all, &po, &act};

    bool any() const {
        return DWT_All || DWT_Po || DWT_Act || DWT_IO || DWT_LO;
    }
};

int countSegmentLines(const std::string& path) {
    if (!isRegularFile(path)) return 0;
    std::ifstream in(path);
    TextLines lines(in);
    int n = 0;
    for (std::string line; lines.next(line);)
        if (startsWith(line, "Segment:")) ++n;
    return n;
}

bool samePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
        return std::filesystem::equivalent(a, b, ec);
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// Opens the derived files that are switched on. Returns false (all closed
// again, none written to) when one cannot be opened or .all would be the
// file being read.
bool openDerivedFiles(DerivedFiles& d, const std::string& base, const char* inputPath) {
    for (DerivedFile* f : d.files) {
        if (!*f->option) continue;
        f->path = derivedFileName(base, f->extension);
        if (f == &d.all && samePath(f->path, inputPath)) {
            ui::messagePopup("! Warning", "You cannot write export intervals to the same file you are reading.");
            return false;
        }
    }
    for (DerivedFile* f : d.files) {
        if (!*f->option) continue;
        std::error_code ec;
        const auto size = std::filesystem::file_size(f->path, ec);
        f->wasEmpty = ec || size == 0;
        if (f == &d.all && !f->wasEmpty) d.allSegments = countSegmentLines(f->path);
        f->file = std::make_unique<AppendingFile>(f->path);
        if (!f->file->isOpen()) {
            reportOpenFailure(*f->file);
            for (DerivedFile* g : d.files) g->file.reset();   // nothing was written to any
            return false;
        }
    }
    for (DerivedFile* f : d.files)
        if (f->file && f->wasEmpty && f->title)
            f->file->printf("ATF 1.0\n2 1\n\"Type=\"\n\"Comment=\"\n\"%s\"\n", f->title);
    return true;
}

void put(DerivedFile& f, const char* format, double value) {
    if (f.file) f.file->printf(format, value);
}

// First pass: the segment-wise derived files.
void writeDerivedSegments(DerivedFiles& d, const std::vector<DwtSegment>& segments) {
    int next = d.allSegments;
    for (const DwtSegment& seg : segments) {
        const int count = static_cast<int>(seg.dwells.size());
        int n = count;
        if (!DWT_First) --n;
        if (!DWT_Last) --n;
        if (n <= 0) continue;
        ++next;
        if (d.all.file) d.all.file->printf("Segment: %d Dwells: %d\n", next, n);
        for (int s = 0; s < count; ++s) {
            const DwtDwell& dw = seg.dwells[s];
            const bool open = dw.cls >= 1;
            if (s == 0 || s == 1) put(open ? d.io : d.ic, "%f\n", dw.duration);
            if (count > 2 && (s == count - 2 || s == count - 1)) put(open ? d.lo : d.lc, "%f\n", dw.duration);
            if (d.all.file) {
                const bool first = s == 0, last = s == count - 1 && s > 0;
                if (first && DWT_First)
                    d.all.file->printf("%d      %f\n", dw.cls, dw.duration + DWT_DELAY);
                else if (last && DWT_Last)
                    d.all.file->printf("%d      %f\n", dw.cls, dw.duration);
                else if (!first && !last)
                    d.all.file->printf("%d      %f\n", dw.cls, dw.duration);
            }
        }
    }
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

// ---------------------------------------------------------------- reading
ReadResult readDwtSegments(const std::string& path, std::vector<DwtSegment>& segments) {
    segments.clear();
    std::ifstream in;
    if (isRegularFile(path)) in.open(path, std::ios::binary);
    if (!in.is_open()) return ReadResult::fileError(100, path, errno);
    // The refusal names the file, the line and what is wrong with it.
    auto refuse = [&](const std::string& where, const std::string& what, long long line) {
        segments.clear();
        return ReadResult::refused("! File error", "Dwell-time file not read:\n" + path + "\n" + where + ": " + what +
                                                       "\nNothing was changed.",
                                   line);
    };
    TextLines lines(in);
    std::string line;
    int expected = 0;   // dwell lines still due in the current segment
    auto tooFew = [&](const std::string& where, long long at) {
        const DwtSegment& s = segments.back();
        return refuse(where, "segment " + std::to_string(s.number) + " declares " +
                                 std::to_string(s.dwells.size() + std::size_t(expected)) + " dwells but only " +
                                 std::to_string(s.dwells.size()) + " follow.",
                      at);
    };
    while (lines.next(line)) {
        const long long n = lines.number();
        if (isBlank(line)) continue;
        if (startsWith(line, "Segment:")) {
            if (expected > 0) return tooFew(lineText(int(n)), n);
            int number = 0, count = 0;
            if (!parseSegmentLine(line, number, count))
                return refuse(lineText(int(n)),
                              "a segment line reads \"Segment: <number> Dwells: <count>\", the count from 0 to " +
                                  std::to_string(INT_MAX) + ".",
                              n);
            segments.push_back(DwtSegment{number, int(n), {}});
            segments.back().dwells.reserve(static_cast<std::size_t>(std::min(count, 1 << 20)));
            expected = count;
            continue;
        }
        DwtDwell dwell{};
        if (!parseDwell(line, dwell))
            return refuse(lineText(int(n)), "a dwell line holds the class and the duration in ms.", n);
        if (segments.empty()) return refuse(lineText(int(n)), "dwells before the first \"Segment:\" line.", n);
        if (expected == 0)
            return refuse(lineText(int(n)),
                          "more dwells than segment " + std::to_string(segments.back().number) + " declares (" +
                              std::to_string(segments.back().dwells.size()) + ").",
                          n);
        segments.back().dwells.push_back(dwell);
        --expected;
    }
    if (lines.refused()) {
        segments.clear();
        return ReadResult::refused("! File error", "Dwell-time file not read:\n" + path + "\n" + lines.whyRefused() +
                                                       ".\nNothing was changed.",
                                   lines.number());
    }
    if (lines.failed()) return refuse("line " + std::to_string(lines.number() + 1), "the file could not be read.", 0);
    if (expected > 0) return tooFew("end of file", segments.back().line);
    if (segments.empty()) return refuse("end of file", "no \"Segment:\" line; this is not a DWT file.", 0);
    return ReadResult();
}

// ---------------------------------------------------------------- DWT import
int importDwtSegments(const std::vector<DwtSegment>& segments, const char* path, int reset) {
    DerivedFiles derived;
    if (derived.any()) {
        std::string base;
        if (ui::fileSelectPopup("", "*.all", "*.all", "EXPORT selected measurements from QUB DWT file to:",
                                ui::FILE_APPEND, base) <= ui::FILE_CANCELLED ||
            base.empty())
            return 0;
        if (!openDerivedFiles(derived, base, path)) return 0;
        writeDerivedSegments(derived, segments);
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
                if (k <= NUM_AMPLITUDE_CLASSES && *classOpenCounts[k] < RAW_LIMIT)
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
        put(derived.act, "%.6e\n", D);
        if (A != 0.0 && D != 0.0) put(derived.po, "%.6e\n", A / D);
    }
    // A derived file that could not take this import's values whole is cut
    // back to what it held before.
    for (DerivedFile* f : derived.files) {
        if (f->file && !f->file->commit())
            ui::messagePopup("! File error", "Could not write " + f->path + " completely (" + f->file->error() +
                                                 "); it holds what it held before this import.");
        f->file.reset();
    }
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

// ---------------------------------------------------------------- DWT export
int ExportDWTFile(const char* path) {
    TextFile out(path, "w");
    if (!out) {
        out.reportOpenFailure();
        return 0;
    }
    const int n = std::clamp(i_numdwt, 0, DWT_CAPACITY);
    auto isMarker = [](float tag) { return tag < -99999.0f; };
    auto classOf = [](float tag) { return static_cast<int>(tag) - 1; };
    int i = 0;
    while (i < n) {
        const float tag = f_dwtfile[1][i];
        if (tag < -1999999.0f) break;
        if (isMarker(tag)) {
            int runs = 0;
            int previous = 0;
            for (int j = i + 1; j < n && !isMarker(f_dwtfile[1][j]); ++j) {
                const int c = classOf(f_dwtfile[1][j]);
                if (runs == 0 || c != previous) ++runs;
                previous = c;
            }
            const float v = f_dwtfile[0][i];
            std::fprintf(out.get(),
                         "Segment: %d Dwells: %d  Sampling(ms): 0.001  Start(ms): %.0f ClassCount: %d   "
                         "0.000000 0.500000 1.00000 1.0000\n",
                         static_cast<int>(v), runs, 1000.0 * v, 2);
            ++i;
            continue;
        }
        const int c = classOf(tag);
        double sum = 0.0;
        while (i < n && !isMarker(f_dwtfile[1][i]) && classOf(f_dwtfile[1][i]) == c) sum += f_dwtfile[0][i++];
        std::fprintf(out.get(), "%d%c%f\n", c, '\t', sum);
    }
    return out.close() ? 1 : 0;
}

void FxnExportDWTFile(int, int, void*, int) {
    if (i_numdwt <= 0) {
        ui::messagePopup("! Warning", "There are no dwell times to export: run a Monte Carlo simulation first.");
        return;
    }
    std::string path;
    if (ui::fileSelectPopup("", "*.dwt", "*.dwt", "Export open and shut intervals in QUB DWT ascii file",
                            ui::FILE_SAVE, path) <= ui::FILE_CANCELLED ||
        path.empty())
        return;
    ExportDWTFile(path.c_str());
}
UI_MENU_CALLBACK(FxnExportDWTFile);

// ---------------------------------------------------------------- EKDIST captures
EkdistCapture readEkdistCapture(std::istream& in, bool bursts) {
    EkdistCapture c;
    std::vector<DwtEntry>& entries = c.entries;
    entries.push_back({bursts ? 1.0f : 0.0f, DWT_CHANNEL_START});
    const std::size_t room = static_cast<std::size_t>(DWT_CAPACITY) - 1;
    int segment = 1;
    int expected = 0;
    bool expectedSet = false;
    std::string line;
    TextLines lines(in);
    while (lines.next(line)) {
        const int lineNumber = int(lines.number());
        if (bursts && startsWith(line, "BURS")) {
            for (int skip = 0; skip < 5 && lines.next(line); ++skip) {
            }
            if (entries.size() >= room) continue;
            if (entries.size() > 3) entries.resize(entries.size() - 2);
            if (entries.size() >= 2) entries.push_back({static_cast<float>(++segment), DWT_CHANNEL_START});
            if (expected > 3) --expected;
            continue;
        }
        int index = 0, flag = 0;
        float duration = 0.0f, amplitude = 0.0f;
        FieldScanner fields(line.c_str());
        fields.integer(index).real(duration).real(amplitude);
        if (bursts) fields.integer(flag);
        if (fields.result() == Field::OutOfRange) {
            c.refusal = lineText(lineNumber) + " holds a number out of range (\"" + line.substr(0, 60) + "\")";
            return c;
        }
        if (fields.ok() && duration < 0.0f) {
            c.refusal = lineText(lineNumber) + " holds a negative duration (\"" + line.substr(0, 60) + "\")";
            return c;
        }
        if (!fields.ok()) continue;
        if (!expectedSet) {
            expected = index;
            expectedSet = true;
        }
        if (index != expected) continue;
        if (entries.size() < room) {
            entries.push_back({duration, amplitude != 0.0f ? 2.0f : DWT_CLOSED});
        } else if (c.unread++ == 0) {   // a dwell the full list cannot take
            c.firstUnreadLine = lineNumber;
        }
        if (expected == INT_MAX) break;
        ++expected;
    }
    if (lines.refused()) c.refusal = lines.whyRefused();
    return c;
}

int FxnSCImportEKDIST(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "Import single channel dwell time values from EKDIST screen capture text file .");
        return 0;
    }
    if (event != ui::EVENT_COMMIT) return 0;
    char chosen[PATH_BUFFER_SIZE] = {};
    if (!chooseFileInto(chosen, "*.*", "*.*", "Import intervals (ms) from captured EKDIST output text file "))
        return 0;
    std::ifstream in;
    if (isRegularFile(chosen)) in.open(chosen, std::ios::binary);
    if (!in.is_open()) {
        showReadResult(ReadResult::fileError(100, chosen, errno));
        return 0;
    }
    const char* title = "? Import EKDIST open and closed durations";
    bool bursts = true;
    if (ui::confirmPopup(title, "Are the time intervals (in ms) separated into bursts ?") != 1) {
        if (ui::confirmPopup(title, "Are the time intervals (in ms) in one continuous list ?") != 1) return 0;
        bursts = false;
    }
    const EkdistCapture capture = readEkdistCapture(in, bursts);
    if (!capture.refusal.empty()) {
        ui::messagePopup("! File error", std::string("EKDIST capture not imported:\n") + chosen + "\n" +
                                             capture.refusal + ".\nNothing was changed.");
        return 0;
    }
    const std::vector<DwtEntry>& entries = capture.entries;
    bool anyDwell = false;
    for (const DwtEntry& e : entries) anyDwell = anyDwell || e.tag > 0.0f;
    if (!anyDwell) {
        ui::messagePopup("! File error", std::string("No intervals found in\n") + chosen +
                                             (bursts ? "\n(lines \"index duration amplitude flag\" after \"BURST\" headings)."
                                                     : "\n(lines \"index duration amplitude\").") +
                                             "\nNothing was changed.");
        return 0;
    }
    copyToBuffer(datafilename, chosen);
    std::fill(f_dwtfile[0], f_dwtfile[0] + DWT_CAPACITY, 0.0f);
    std::fill(f_dwtfile[1], f_dwtfile[1] + DWT_CAPACITY, 0.0f);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        f_dwtfile[0][i] = entries[i].value;
        f_dwtfile[1][i] = entries[i].tag;
    }
    i_numdwt = static_cast<int>(entries.size());
    dwtSegmentEnd();
    f_numopens = f_numcloses = 0.0f;
    if (capture.unread > 0)
        ui::messagePopup("! Warning", "The dwell list is full after " + std::to_string(entries.size()) +
                                          " entries: the last " + std::to_string(capture.unread) +
                                          " intervals of the capture, from " + lineText(capture.firstUnreadLine) +
                                          " on, were not imported.");

    const std::string offered = derivedFileName(datafilename, "dwt");
    std::string path;
    const std::filesystem::path offeredPath(offered);
    if (ui::fileSelectPopup(offeredPath.parent_path().string(), offeredPath.filename().string(), "*.dwt",
                            "Export open and shut intervals in QUB DWT ascii file", ui::FILE_SAVE,
                            path) > ui::FILE_CANCELLED &&
        !path.empty())
        ExportDWTFile(path.c_str());
    return 0;
}
UI_CALLBACK(FxnSCImportEKDIST);

// ---------------------------------------------------------------- ASCII lists
ReadResult readIntervalList(const std::string& path, int first, std::vector<float>& read) {
    read.clear();
    std::ifstream in;
    if (isRegularFile(path)) in.open(path, std::ios::binary);
    if (!in.is_open()) return ReadResult::fileError(100, path, errno);
    TextLines lines(in);
    std::string line;
    ReadResult result;
    auto refuse = [&](const std::string& why) {
        read.clear();
        return ReadResult::refused("! File error", "Interval list not read:\n" + path + "\n" +
                                                       lineText(int(lines.number())) + ": " + why +
                                                       "\nNothing was changed.",
                                   lines.number())
            .withNotes(result.notes);
    };
    auto cut = [&](const std::string& why) {
        if (lines.refused()) {
            read.clear();
            return ReadResult::refused("! File error", "Interval list not read:\n" + path + "\n" +
                                                           lines.whyRefused() + ".\nNothing was changed.",
                                       lines.number())
                .withNotes(result.notes);
        }
        if (lines.failed()) return refuse("the file could not be read.");
        return refuse(why);
    };
    bool truncated = false;
    // An interval: a number a float holds, not below 0.
    auto takeValue = [&](const std::string& text, std::string& why) {
        float v = 0.0f;
        switch (leadingFloat(text.c_str(), v)) {
            case Field::None: why = "not a number."; return false;
            case Field::OutOfRange: why = "not a finite number a float holds."; return false;
            case Field::Ok: break;
        }
        if (v < 0.0f) {
            why = "a negative interval.";
            return false;
        }
        if (first + static_cast<int>(read.size()) < RAW_LIMIT)
            read.push_back(v);
        else
            truncated = true;
        return true;
    };
    std::string why;
    if (!lines.next(line)) return cut("the file is empty.");
    if (startsWith(line, "ATF")) {
        long long records = 0, columns = 0;
        const char* rest = nullptr;
        if (!lines.next(line))
            return cut("an ATF file gives its header-record and column counts on line 2.");
        if (leadingInteger(line.c_str(), 0, INT_MAX, records, &rest) != Field::Ok ||
            leadingInteger(rest, 1, INT_MAX, columns) != Field::Ok)
            return refuse("an ATF file gives its header-record and column counts on line 2.");
        for (long long r = 0; r <= records; ++r)   // the header records and the title line
            if (!lines.next(line)) return cut("the ATF header is incomplete.");
        if (columns > 1)
            result.note("! Warning", "You cannot import more than 1 column ascii files with this option");
    } else if (!isBlank(line) && !takeValue(line, why)) {
        return refuse(why);
    }
    while (lines.next(line)) {
        if (isBlank(line)) continue;
        if (!takeValue(line, why)) return refuse(why);
    }
    if (lines.refused() || lines.failed()) return cut("");
    if (truncated)
        result.note("! Warning", "The list holds more values than fit (" + std::to_string(RAW_LIMIT) +
                                     "); only the first " + std::to_string(first + int(read.size())) + " were kept.");
    return result;
}

int importascii(float* values, const char* path, int replace, float start, bool* wasRead) {
    const int previous = static_cast<int>(start);
    const int first = replace ? 0 : std::clamp(previous, 0, RAW_LIMIT);
    std::vector<float> read;
    if (wasRead) *wasRead = false;
    if (!showReadResult(readIntervalList(path ? path : "", first, read))) return previous;
    if (wasRead) *wasRead = true;
    std::copy(read.begin(), read.end(), values + first);
    const int last = first + static_cast<int>(read.size());
    return last > 1 ? last : 0;
}

// ---------------------------------------------------------------- 2-D histograms
namespace {

// Bin p with start + p w < value <= start + (p + 1) w, or -1 when none of
// 0..bins - 1 holds it.
int upperClosedBin(float value, float start, float width, int bins) {
    if (!(width > 0.0f) || !std::isfinite(value)) return -1;
    const double estimate = std::clamp(std::ceil((static_cast<double>(value) - start) / width) - 1.0, -1.0,
                                       static_cast<double>(bins));
    int p = static_cast<int>(estimate);
    while (p >= 0 && !(start + static_cast<float>(p) * width < value)) --p;
    while (p < bins && !(value <= start + static_cast<float>(p + 1) * width)) ++p;
    if (p < 0 || p >= bins) return -1;
    if (!(start + static_cast<float>(p) * width < value && value <= start + static_cast<float>(p + 1) * width))
        return -1;
    return p;
}

}  // namespace

int DDDdwtfile(const char* path, int reset) {
    std::vector<DwtSegment> segments;
    if (!showReadResult(readDwtSegments(path ? path : "", segments))) return -1;
    const int h = panelHandleSC;
    ui::getCtrlVal(h, SC_TSTART, tstart);
    ui::getCtrlVal(h, SC_MAXACT, max_activation);
    ui::getCtrlVal(h, SC_NUMTIMEBINS, i_numtimebins);
    ui::getCtrlVal(h, SC_OSTART, o_istart);
    ui::getCtrlVal(h, SC_CSTART, c_istart);
    ui::getCtrlVal(h, SC_OSTOP, o_istop);
    ui::getCtrlVal(h, SC_CSTOP, c_istop);
    ui::getCtrlVal(h, SC_NUMOBINS, i_numobins);
    ui::getCtrlVal(h, SC_NUMCBINS, i_numcbins);
    i_numtimebins = std::clamp(i_numtimebins, 1, DDD_TIME_BINS - 1);
    i_numobins = std::clamp(i_numobins, 1, DDD_DURATION_BINS);
    i_numcbins = std::clamp(i_numcbins, 1, DDD_DURATION_BINS);
    if (LOGLIN && !(tstart > 0.0f && max_activation > 0.0f && o_istart > 0.0f && o_istop > 0.0f &&
                    c_istart > 0.0f && c_istop > 0.0f)) {
        ui::messagePopup("! Error", "Logarithmic 2-D histograms need starts and ends above 0 ms.");
        return -1;
    }
    if (reset) {
        std::memset(ohistogram, 0, sizeof ohistogram);
        std::memset(chistogram, 0, sizeof chistogram);
        i_totopens = i_totcloses = 0;
    }
    tbin = max_activation / static_cast<float>(i_numtimebins);
    o_ibin = (o_istop - o_istart) / static_cast<float>(i_numobins);
    c_ibin = (c_istop - c_istart) / static_cast<float>(i_numcbins);
    ui::setCtrlVal(h, SC_TBIN, tbin);
    ui::setCtrlVal(h, SC_OBIN, o_ibin);
    ui::setCtrlVal(h, SC_CBIN, c_ibin);
    for (int id : {SC_LOGTBIN, SC_LOGOBIN, SC_LOGCBIN}) ui::setCtrlVal(h, id, 0.0f);
    if (LOGLIN) {
        max_activation = std::log10(max_activation);
        tstart = std::log10(tstart);
        o_istop = std::log10(o_istop);
        o_istart = std::log10(o_istart);
        c_istop = std::log10(c_istop);
        c_istart = std::log10(c_istart);
        tbin = (max_activation - tstart) / static_cast<float>(i_numtimebins);
        o_ibin = (o_istop - o_istart) / static_cast<float>(i_numobins);
        c_ibin = (c_istop - c_istart) / static_cast<float>(i_numcbins);
        ui::setCtrlVal(h, SC_LOGTBIN, tbin);
        ui::setCtrlVal(h, SC_LOGOBIN, o_ibin);
        ui::setCtrlVal(h, SC_LOGCBIN, c_ibin);
    }
    for (const DwtSegment& seg : segments) {
        float T = 0.0f;
        for (const DwtDwell& dw : seg.dwells) {
            T += dw.duration;
            if (dw.cls < 0) continue;
            const float t = LOGLIN ? std::log10(T) : T;
            const float d = LOGLIN ? std::log10(dw.duration) : dw.duration;
            const bool open = dw.cls > 0;
            // Time bins 0..i_numtimebins (the last one catches the end).
            const int p = upperClosedBin(t, tstart, tbin, i_numtimebins + 1);
            const int q = open ? upperClosedBin(d, o_istart, o_ibin, i_numobins)
                               : upperClosedBin(d, c_istart, c_ibin, i_numcbins);
            if (p < 0 || q < 0) continue;
            if (open) {
                ohistogram[p][q] += 1.0f;
                ++i_totopens;
            } else {
                chistogram[p][q] += 1.0f;
                ++i_totcloses;
            }
        }
    }
    ui::setCtrlVal(h, SC_TOTCLOSES, i_totcloses);
    ui::setCtrlVal(h, SC_TOTOPENS, i_totopens);
    return 0;
}

int DDDdwtout(const char* name) {
    struct Layout {
        const char* extension;
        const char* heading;
        float (*counts)[DDD_DURATION_BINS];
        float start, bin;
        int bins;
    };
    const Layout layouts[2] = {{"o3d", "time,duration,#open\n", ohistogram, o_istart, o_ibin, i_numobins},
                               {"c3d", "time,duration,#shut\n", chistogram, c_istart, c_ibin, i_numcbins}};
    for (const Layout& l : layouts) {
        const std::string path = derivedFileName(name, l.extension);
        TextFile out(path, "w");
        if (!out) {
            out.reportOpenFailure();
            return 0;
        }
        if (LOGLIN) std::fputs("Log10:", out.get());
        std::fputs(l.heading, out.get());
        const int timeBins = std::clamp(i_numtimebins, 0, DDD_TIME_BINS - 1);
        const int bins = std::clamp(l.bins, 0, DDD_DURATION_BINS);
        for (int p = 0; p < timeBins; ++p)
            for (int q = 0; q < bins; ++q)
                std::fprintf(out.get(), "%f, %f, %f \n", tstart + (p + 0.5) * tbin, l.start + (q + 0.5) * l.bin,
                             l.counts[p][q]);
        if (!out.close()) return 0;
    }
    return 0;
}

}  // namespace ivale
