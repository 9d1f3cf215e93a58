// QUB DWT dwell-time files (see dwell_files.h).
#include "files/dwell_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fileio/file_names.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"
#include "files/dwell_text.h"

namespace ivale {

using namespace dwelltext;

namespace {

// "class duration": an integer and a finite real in decimal notation (as
// every reader takes its numbers: "0x10" is no duration), nothing else on
// the line.
bool parseDwell(const std::string& line, DwtDwell& dwell) {
    const char* p = line.c_str();
    const char* end = nullptr;
    long long cls = 0;
    bool overflow = false;
    if (saturatedInteger(p, 10, cls, &end, &overflow) != Field::Ok || overflow || cls < -1000000 ||
        cls > 1000000)
        return false;
    p = end;
    // The class must be followed by a space or tab, so a line holding only "1", or "1x 2.0", is
    // refused here before any duration is read.
    if (*p != ' ' && *p != '\t') return false;
    float duration = 0.0f;
    if (wholeFloat(p, duration) != Field::Ok) return false;
    // The dwell is filled in only after both fields have parsed, so a refused line leaves the
    // caller's dwell as it was.
    dwell.cls = static_cast<int>(cls);
    dwell.duration = duration;
    return true;
}

// "Segment: %d Dwells: %d" and anything after it; a number too large for an
// int is refused rather than wrapped round.
bool parseSegmentLine(const std::string& line, int& number, int& count) {
    // A failed step makes ok() false. The count takes a lower bound of 0, so "Dwells: -1" is
    // refused while a negative segment number is accepted.
    return FieldScanner(line.c_str()).word("Segment:").integer(number).word("Dwells:").integer(count, 0).ok();
}


// A text file opened for appending whose header is written only while the

int countSegmentLines(const std::string& path) {
    // Counts the "Segment:" lines already in a file. A file that does not open counts 0, so open()
    // numbers new .all segments from 1.
    std::ifstream in;
    openForReading(in, path, std::ios::in);
    if (!in.is_open()) return 0;
    TextLines lines(in);
    int n = 0;
    for (std::string line; lines.next(line);)
        if (startsWith(line, "Segment:")) ++n;
    return n;
}

// When both paths exist, equivalent() compares the files themselves, so two spellings of one file
// match. It fails on a missing path, so otherwise the weakly canonical forms are compared.
bool samePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
        return std::filesystem::equivalent(a, b, ec);
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// Opens the derived files that are switched on. Returns false (all closed
// again, none written to) when one cannot be opened or .all would be the
}  // namespace

// ---------------------------------------------------------------- reading
ReadResult readDwtSegments(const std::string& path, std::vector<DwtSegment>& segments) {
    // Cleared first so that every refusal, including the open failure below, leaves no segments
    // from an earlier read.
    segments.clear();
    std::ifstream in;
    openForReading(in, path);
    if (!in.is_open()) return ReadResult::fileError(100, path, errno);
    // The refusal names the file, the line and what is wrong with it.
    auto refuse = [&](const std::string& where, const std::string& what, long long line) {
        // Clears again so that the segments of a partly read file never reach the caller.
        segments.clear();
        return ReadResult::refused("! File error", "Dwell-time file not read:\n" + path + "\n" + where + ": " + what +
                                                       "\nNothing was changed.",
                                   line);
    };
    TextLines lines(in);
    std::string line;
    int expected = 0;   // dwell lines still due in the current segment
    // The declared count is rebuilt as dwells read plus dwells still due. For example, "Dwells: 5"
    // with 3 read leaves expected 2 and gives "declares 5 dwells but only 3 follow".
    auto tooFew = [&](const std::string& where, long long at) {
        const DwtSegment& s = segments.back();
        return refuse(where, "segment " + std::to_string(s.number) + " declares " +
                                 std::to_string(s.dwells.size() + std::size_t(expected)) + " dwells but only " +
                                 std::to_string(s.dwells.size()) + " follow.",
                      at);
    };
    while (lines.next(line)) {
        // The number of the line just read. It is used in every message and stored as the
        // segment's header line.
        const long long n = lines.number();
        // Blank lines are skipped before any check, so they may stand anywhere, even between the
        // dwells of one segment.
        if (isBlank(line)) continue;
        if (startsWith(line, "Segment:")) {
            // A new header while dwells are still due means the previous segment came up short.
            if (expected > 0) return tooFew(lineText(int(n)), n);
            int number = 0, count = 0;
            if (!parseSegmentLine(line, number, count))
                return refuse(lineText(int(n)),
                              "a segment line reads \"Segment: <number> Dwells: <count>\", the count from 0 to " +
                                  std::to_string(INT_MAX) + ".",
                              n);
            segments.push_back(DwtSegment{number, int(n), {}});
            // The reservation is capped at 1 << 20 (1048576), so a declared count near INT_MAX
            // cannot allocate that much before its dwells are seen.
            segments.back().dwells.reserve(static_cast<std::size_t>(std::min(count, 1 << 20)));
            expected = count;
            continue;
        }
        DwtDwell dwell{};
        if (!parseDwell(line, dwell))
            return refuse(lineText(int(n)), "a dwell line holds the class and the duration in ms.", n);
        // The line's form is checked before its place, so a malformed line before the first header
        // is reported as malformed.
        if (dwell.duration < 0.0f)
            return refuse(lineText(int(n)),
                          "a negative duration (\"" + line.substr(0, 60) + "\"); a dwell lasts 0 ms or more.", n);
        if (segments.empty()) return refuse(lineText(int(n)), "dwells before the first \"Segment:\" line.", n);
        // expected is 0 when the current segment already holds all its declared dwells, and from
        // the start for a "Dwells: 0" segment.
        if (expected == 0)
            return refuse(lineText(int(n)),
                          "more dwells than segment " + std::to_string(segments.back().number) + " declares (" +
                              std::to_string(segments.back().dwells.size()) + ").",
                          n);
        segments.back().dwells.push_back(dwell);
        --expected;
    }
    // TextLines itself refused the content. Its reason comes from whyRefused(), and the segments
    // are cleared here because refuse() is not used.
    if (lines.refused()) {
        segments.clear();
        return ReadResult::refused("! File error", "Dwell-time file not read:\n" + path + "\n" + lines.whyRefused() +
                                                       ".\nNothing was changed.",
                                   lines.number());
    }
    // A read failure is reported at the line after the last one read.
    if (lines.failed()) return refuse("line " + std::to_string(lines.number() + 1), "the file could not be read.", 0);
    // A short last segment is reported at its own "Segment:" line.
    if (expected > 0) return tooFew("end of file", segments.back().line);
    // A file of only blank lines, or an empty one, reaches here with no segment.
    if (segments.empty()) return refuse("end of file", "no \"Segment:\" line; this is not a DWT file.", 0);
    return ReadResult();
}

// ---------------------------------------------------------------- DWT export
WriteResult writeDwtFile(const std::string& path, const float* values, const float* tags, int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    // An end tag (below -1999999) is also below -99999, so it must be tested before isMarker, and
    // every scan for the next marker stops at it.
    auto isMarker = [](float tag) { return tag < -99999.0f; };
    // static_cast truncates, so tag 2.0 gives class 1 and tag 1.0 gives class 0.
    auto classOf = [](float tag) { return static_cast<int>(tag) - 1; };
    int i = 0;
    while (i < n) {
        const float tag = tags[i];
        if (tag < -1999999.0f) break;
        if (isMarker(tag)) {
            // runs counts the lines this segment will get once same-class dwells are merged,
            // scanning to the next marker. Classes 0,0,1,0 give 3.
            int runs = 0;
            int previous = 0;
            for (int j = i + 1; j < n && !isMarker(tags[j]); ++j) {
                const int c = classOf(tags[j]);
                if (runs == 0 || c != previous) ++runs;
                previous = c;
            }
            const float v = values[i];
            // values[i] of a marker is the segment number, and Start(ms) is 1000 times it: segment
            // 3 gives "Start(ms): 3000".
            out.printf("Segment: %d Dwells: %d  Sampling(ms): 0.001  Start(ms): %.0f ClassCount: %d   "
                       "0.000000 0.500000 1.00000 1.0000\n",
                       static_cast<int>(v), runs, 1000.0 * v, 2);
            ++i;
            continue;
        }
        const int c = classOf(tag);
        double sum = 0.0;
        while (i < n && !isMarker(tags[i]) && classOf(tags[i]) == c) sum += values[i++];
        out.printf("%d%c%f\n", c, '\t', sum);
    }
    return WriteResult::committed(out);
}

// ---------------------------------------------------------------- derived files
// A text file opened for appending whose header is written only while the
// file is empty.
struct DwtDerivedFiles::File {
    File(const char* e, const char* t, bool on) : extension(e), title(t), on(on) {}
    const char* extension;
    const char* title;   // ATF column title, null for the .all file
    bool on;
    std::string path;
    std::unique_ptr<AppendingFile> out;
    // Set by open() from the file's size. It decides whether the ATF header is written.
    bool wasEmpty = true;
};

DwtDerivedFiles::DwtDerivedFiles(const DwtDerivedOptions& o) : options_(o) {
    // Seven files share five switches: .IC and .IO follow `initial`, .LC and .LO follow `last`.
    // files_ keeps this order, which file() searches and commit() reports in.
    const struct {
        const char* extension;
        const char* title;
        bool on;
    } files[7] = {{"IC", "Initial Closed Interval (ms)", o.initial},
                  {"IO", "Initial Open Interval (ms)", o.initial},
                  {"LC", "Last Closed Interval from bursts with more than 1 interval (ms)", o.last},
                  {"LO", "Last Open Interval from bursts with more than 1 interval (ms)", o.last},
                  {"all", nullptr, o.all},
                  {"po", "Open Probability per activation", o.po},
                  {"act", "Activation Durations (ms)", o.act}};
    for (const auto& f : files) files_.push_back(std::make_unique<File>(f.extension, f.title, f.on));
}

DwtDerivedFiles::~DwtDerivedFiles() = default;

// firstDwell, lastDwell and delay only shape .all, so they do not count here.
bool DwtDerivedFiles::any() const { return options_.all || options_.po || options_.act || options_.initial || options_.last; }

DwtDerivedFiles::File& DwtDerivedFiles::file(const char* extension) {
    for (auto& f : files_)
        if (std::string(f->extension) == extension) return *f;
    // An unknown extension falls back to the first file (.IC). Every call in this file passes an
    // extension from the table.
    return *files_.front();
}

DwtDerivedFiles::Opened DwtDerivedFiles::open(const std::string& base, const std::string& inputPath,
                                              WriteResult& failure) {
    File& all = file("all");
    // Paths are set for every file switched on, and .all is checked against the input before any
    // file is opened, so SameFile returns with nothing opened.
    for (auto& f : files_) {
        if (!f->on) continue;
        f->path = derivedFileName(base, f->extension);
        if (f.get() == &all && samePath(f->path, inputPath)) return Opened::SameFile;
    }
    for (auto& f : files_) {
        if (!f->on) continue;
        std::error_code ec;
        const auto size = std::filesystem::file_size(f->path, ec);
        // A size that cannot be read, for example of a file not yet there, counts as empty, so the
        // file gets its header.
        f->wasEmpty = ec || size == 0;
        if (f.get() == &all && !f->wasEmpty) allSegments_ = countSegmentLines(f->path);
        f->out = std::make_unique<AppendingFile>(f->path);
        if (!f->out->isOpen()) {
            failure = WriteResult::openFailure(*f->out);
            // Closes every file already opened before the one that failed.
            for (auto& g : files_) g->out.reset();   // nothing was written to any
            return Opened::NotOpened;
        }
    }
    // Headers are written only once all files are open. .all has no title, so it gets no ATF
    // header and stays a DWT file.
    for (auto& f : files_)
        if (f->out && f->wasEmpty && f->title)
            f->out->printf("ATF 1.0\n2 1\n\"Type=\"\n\"Comment=\"\n\"%s\"\n", f->title);
    return Opened::Yes;
}

void DwtDerivedFiles::writeSegments(const std::vector<DwtSegment>& segments) {
    File &ic = file("IC"), &io = file("IO"), &lc = file("LC"), &lo = file("LO"), &all = file("all");
    auto put = [](File& f, double value) {
        if (f.out) f.out->printf("%f\n", value);
    };
    // Numbering goes on from the segments .all already held: with 4 there, the first segment
    // written is 5.
    int next = allSegments_;
    for (const DwtSegment& seg : segments) {
        const int count = static_cast<int>(seg.dwells.size());
        // n is the number of dwells .all keeps. A segment of 2 dwells with both ends excluded
        // gives 0 and is skipped in every segment-wise file, not only in .all.
        int n = count;
        if (!options_.firstDwell) --n;
        if (!options_.lastDwell) --n;
        if (n <= 0) continue;
        ++next;
        if (all.out) all.out->printf("Segment: %d Dwells: %d\n", next, n);
        for (int s = 0; s < count; ++s) {
            const DwtDwell& dw = seg.dwells[s];
            const bool open = dw.cls >= 1;
            if (s == 0 || s == 1) put(open ? io : ic, dw.duration);
            // With 3 dwells, the middle one (s 1) goes to both an initial file and a last file.
            if (count > 2 && (s == count - 2 || s == count - 1)) put(open ? lo : lc, dw.duration);
            if (all.out) {
                // s > 0 makes a single dwell only "first", so it gets the delay and is never also
                // written as "last".
                const bool first = s == 0, last = s == count - 1 && s > 0;
                // An excluded first or last dwell is dropped, while middle dwells are always
                // written.
                if (first && options_.firstDwell)
                    all.out->printf("%d      %f\n", dw.cls, dw.duration + options_.delay);
                else if (last && options_.lastDwell)
                    all.out->printf("%d      %f\n", dw.cls, dw.duration);
                else if (!first && !last)
                    all.out->printf("%d      %f\n", dw.cls, dw.duration);
            }
        }
    }
}

void DwtDerivedFiles::putActivation(double duration, double openTime) {
    File &act = file("act"), &po = file("po");
    if (act.out) act.out->printf("%.6e\n", duration);
    if (openTime != 0.0 && duration != 0.0 && po.out) po.out->printf("%.6e\n", openTime / duration);
}

// Each file is committed in table order and only the failures are returned. Every out is reset, so
// a second call finds nothing open and returns an empty list.
std::vector<WriteResult> DwtDerivedFiles::commit() {
    std::vector<WriteResult> failed;
    for (auto& f : files_) {
        if (f->out) {
            WriteResult r = WriteResult::committed(*f->out);
            if (!r) failed.push_back(r);
        }
        f->out.reset();
    }
    return failed;
}

}  // namespace ivale
