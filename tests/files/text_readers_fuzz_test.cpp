// Damaged text files for every text reader: a few thousand mutations each
// (flipped bytes, numbers replaced by "inf", "nan", "1e400", "3.5e38", counts
// that wrap an int, lines cut, doubled, dropped or swapped), made from files
// the program itself writes where it writes them. Each read must return (a
// watchdog ends a hang), and a read that reported success must leave no
// value that is not finite, no count out of its range and no dwell-time
// segment holding another number of dwells than it declares.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/results_table.h"
#include "engine/montecarlo.h"
#include "shared/dwell_list.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/stim_script.h"
#include "shared/traces.h"
#include "shared/trace_commands.h"
#include "singlechannel/sc_exports.h"
#include "files/datafile_read.h"
#include "shared/parameter_commands.h"
#include "shared/parameter_file_parts.h"
#include "files/dwell_lists.h"
#include "singlechannel/dwell_imports.h"
#include "singlechannel/dwell_list_files.h"
#include "wavefit/fit_list_commands.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "core/stimulus_file_commands.h"
#include "core/table_commands.h"
#include "ratetable/qub_model_commands.h"
#include "shared/commit_trace.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "singlechannel/sc_state.h"
#include "tests/files/panels_fixture.h"
#include "wavefit/slot_loading.h"
#include "shared/wavefit_state.h"
#include "core/trace_writes.h"

namespace ivale {
namespace {

// ---------------------------------------------------------------- mutations

class Mutator {
public:
    // Seeding the generator makes each test's run of damaged texts the same every time, so a
    // failure's case number points to a text that can be made again from the same seed.
    explicit Mutator(unsigned seed) : rng_(seed) {}

    // Works on a copy, so the seed text stays as it is for later cases; 1 + pick(3) gives one to
    // three mutations, each of them able to act on the damage done before it.
    std::string operator()(const std::string& seed) {
        std::string text = seed;
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) mutateOnce(text);
        return text;
    }

private:
    // Uniform over 0..n-1; every caller passes n of at least 1, since a range of 0..-1 is not a
    // valid distribution.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Returns 0 for an empty text, so inserting, resizing or erasing at the result stays in
    // bounds; the case that overwrites a byte checks for emptiness first.
    std::size_t at(const std::string& text) {
        return text.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng_);
    }
    // Draws uniformly from numbers that overflow a float or a double, numbers that are not finite,
    // integers past the 32-bit range, an empty word, a word that is no number, and ordinary
    // values.
    const char* nasty() {
        static const char* const words[] = {
            "inf", "-inf", "nan", "NaN", "1e400", "-1e400", "3.5e38", "-3.5e38", "3.4028235e38", "1e-45",
            "4294967298", "-2147483649", "2147483648", "99999999999999999999", "-1", "0", "-0", "0x1p3",
            "", "1.5", "-2.5", "1e6", "1e-7", "word", "20", "21", "1000001", "3000000"};
        return words[pick(int(std::size(words)))];
    }
    // Marks the characters that can make up a decimal or exponent number; case 1 of mutateOnce
    // uses it to find one such run to replace.
    static bool numberChar(char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    }
    // Always holds 0, even for an empty text, so randomLine has at least one line to pick; a final
    // '\n' opens no extra empty line, because the i + 1 < size test skips it.
    std::vector<std::size_t> lineStarts(const std::string& text) {
        std::vector<std::size_t> starts{0};
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
        return starts;
    }
    // Returns [start, end) of a random line, with its '\n' when it has one; for an empty text this
    // is {0, 0}, so the callers' insert and erase then change nothing.
    std::pair<std::size_t, std::size_t> randomLine(const std::string& text) {
        const auto starts = lineStarts(text);
        const std::size_t s = starts[std::size_t(pick(int(starts.size())))];
        std::size_t e = text.find('\n', s);
        e = e == std::string::npos ? text.size() : e + 1;
        return {s, e};
    }
    // Each call picks one of eight kinds of damage with equal chance.
    void mutateOnce(std::string& text) {
        static const char alphabet[] = "0123456789.-+eE \t\n\r,;:xX\"/\\";
        switch (pick(8)) {
            case 0:   // a byte changed
                // Three times in four the new byte comes from the alphabet (sizeof - 1 leaves out
                // its terminating NUL); otherwise it is any byte from 0 to 255.
                if (!text.empty()) text[at(text)] = pick(4) ? alphabet[pick(int(sizeof alphabet) - 1)] : char(pick(256));
                break;
            case 1: {   // a number replaced
                // Scans forward from a random spot to the next number-like run: in "ab 12.5 c",
                // starting at 1 gives i = 3 and j = 7, and "12.5" is replaced; with no run ahead,
                // i reaches the end and the word is appended.
                std::size_t i = at(text);
                while (i < text.size() && !numberChar(text[i])) ++i;
                std::size_t j = i;
                while (j < text.size() && numberChar(text[j])) ++j;
                text.replace(i, j - i, nasty());
                break;
            }
            case 2:   // bytes removed
                if (!text.empty()) {
                    const std::size_t i = at(text);
                    // erase stops at the end of the text, so a start near the end simply trims
                    // what is left.
                    text.erase(i, std::size_t(1 + pick(20)));
                }
                break;
            case 3: {   // a line doubled
                const auto [s, e] = randomLine(text);
                // The copy goes right after the line's end, so the line appears twice in a row; a
                // last line without '\n' runs straight on into its copy.
                text.insert(e, text.substr(s, e - s));
                break;
            }
            case 4: {   // a line dropped
                const auto [s, e] = randomLine(text);
                // Dropping the only line leaves an empty file.
                text.erase(s, e - s);
                break;
            }
            case 5:   // the file cut short
                // at() is below the size, so a non-empty text always loses at least its last byte.
                text.resize(at(text));
                break;
            case 6:   // a word put in
                // Following the word with a space or a newline lets it stand alone or join the
                // next token or line.
                text.insert(at(text), std::string(nasty()) + (pick(2) ? " " : "\n"));
                break;
            case 7: {   // two lines swapped
                // The line is taken out first, and the second line is chosen from what remains; if
                // it was the only line, randomLine on the empty rest gives 0 and the line goes
                // back unchanged.
                const auto a = randomLine(text);
                const std::string first = text.substr(a.first, a.second - a.first);
                text.erase(a.first, a.second - a.first);
                const auto b = randomLine(text);
                text.insert(b.first, first);
                break;
            }
        }
    }
    // Holds the only randomness a Mutator uses.
    std::mt19937 rng_;
};

// ---------------------------------------------------------------- fixture

constexpr int CASES = 2000;

// For its length, a read that does not return within a minute (one that
// hangs) ends the test program. Each read has its minute of its own, so a
// loaded machine that makes the whole run of thousands of reads slow ends
// nothing.
class ReadHangGuard {
public:
    // The default action for SIGALRM ends the process; each new alarm replaces any pending one, so
    // each read gets its own full minute.
    ReadHangGuard() { ::alarm(60); }
    // alarm(0) cancels the pending alarm, so nothing fires once the read has returned.
    ~ReadHangGuard() { ::alarm(0); }
    // Copying is deleted so that no second object can cancel the same alarm from its own
    // destructor.
    ReadHangGuard(const ReadHangGuard&) = delete;
    ReadHangGuard& operator=(const ReadHangGuard&) = delete;
};

class TextReaderFuzz : public testing::PanelsTest {
protected:
    // Runs `cases` mutations of the seeds through `read`, which reads the
    // file at the path it is given and returns an empty text, or what it
    // found wrong after a read that reported success.
    void fuzz(const std::vector<std::string>& seeds, unsigned seed, int cases,
              const std::function<std::string(const std::string& path)>& read) {
        // Every test passes its own seed, so the tests damage their texts differently from one
        // another.
        Mutator mutate(seed);
        const std::string path = tmp.path("fuzzed");
        int failures = 0;
        // Stops after five failures, so a broken reader reports a handful of cases instead of
        // thousands.
        for (int c = 0; c < cases && failures < 5; ++c) {
            // The seeds are taken in turn: with two seeds, even cases damage the first one and odd
            // cases the second.
            const std::string text = mutate(seeds[std::size_t(c) % seeds.size()]);
            std::filesystem::remove(path);   // a new file each time: overwriting one waits for the disk
            tmp.writeText("fuzzed", text);
            // Each case starts with no popups or queued answers left over from the case before.
            ui::test::clearPopups();
            ui::test::clearAnswers();
            std::string wrong;
            {
                // The guard's scope covers the read alone, so writing the file and checking the
                // results are not timed.
                const ReadHangGuard guard;
                wrong = read(path);
            }
            if (!wrong.empty()) {
                ++failures;
                // Shows at most the first 2000 characters of the damaged file, to keep the failure
                // message short.
                ADD_FAILURE() << "case " << c << ": " << wrong << "\n--- file ---\n" << text.substr(0, 2000);
            }
        }
        // Answers queued by the last case and never asked for are cleared, so they cannot reach
        // later code.
        ui::test::clearAnswers();
    }
    // Answers the next `n` questions yes or no at random.
    static void answerAtRandom(std::mt19937& rng, int n) {
        // Draws from the test's own seeded generator, so the answers repeat from run to run along
        // with the texts.
        for (int i = 0; i < n; ++i) (rng() & 1) ? ui::test::queueYes() : ui::test::queueNo();
    }
    template <typename T>
    static std::string allFinite(const char* what, const T* values, long long n) {
        for (long long i = 0; i < n; ++i)
            if (!std::isfinite(values[i])) return std::string(what) + "[" + std::to_string(i) + "] is not finite";
        return std::string();
    }
    // Both bounds are inclusive.
    static std::string inRange(const char* what, long long v, long long low, long long high) {
        if (v >= low && v <= high) return std::string();
        return std::string(what) + " = " + std::to_string(v) + " is outside " + std::to_string(low) + ".." +
               std::to_string(high);
    }
    // The lines of a file as written, without their ends.
    static std::vector<std::string> textLines(const std::string& path) {
        std::vector<std::string> lines;
        // getline drops the '\n' but keeps the '\r' of a CRLF line; the "Dwells:" search in
        // DwellTimeFiles does not care.
        std::istringstream in(testing::readText(path));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // All checks are built before the call, so each one runs even when an earlier one already
    // failed; only the first message is reported.
    static std::string first(std::initializer_list<std::string> checks) {
        for (const std::string& c : checks)
            if (!c.empty()) return c;
        return std::string();
    }
    // Builds a binary data file: "KDW" at the start, one pass, n points, an interval of 0.05 and
    // the floats scale * i, all copied in host byte order at the kdw offsets (n = 80 with scale -2
    // gives 0, -2, ..., -158); returns what writeBytes returns, which AnalysisTables uses as the
    // file's path.
    std::string sampleFile(const std::string& name, int n, float scale) {
        std::vector<unsigned char> b(std::size_t(kdw::DATA_OFFSET) + 4 * std::size_t(n), 0);
        std::memcpy(b.data(), "KDW", 3);
        const std::int32_t passes = 1, points = n;
        const float interval = 0.05f;
        std::memcpy(&b[kdw::PASSES_OFFSET], &passes, 4);
        std::memcpy(&b[kdw::POINTS_OFFSET], &points, 4);
        std::memcpy(&b[kdw::INTERVAL_OFFSET], &interval, 4);
        for (int i = 0; i < n; ++i) {
            const float v = scale * float(i);
            std::memcpy(&b[std::size_t(kdw::DATA_OFFSET) + 4 * std::size_t(i)], &v, 4);
        }
        return tmp.writeBytes(name, b);
    }
};

// ---------------------------------------------------------------- readers

TEST_F(TextReaderFuzz, ParameterFiles) {
    std::string text, error;
    // The seed is the parameter file the program formats from its current settings.
    ASSERT_TRUE(paramfile::formatParameterFile(text, error)) << error;
    const auto layout = paramfile::parameterLayout(paramfile::NEWEST_VERSION);
    fuzz({text}, 1, CASES, [&](const std::string& path) {
        std::vector<std::string> damaged;
        // A non-empty return is taken as a refused read, and nothing is checked then.
        if (!paramfile::loadParameterFile(path, damaged).empty()) return std::string();
        // Each value's global points at the variable the read fills, so the checks read the loaded
        // values through the type the layout declares.
        for (const paramfile::Line& line : layout) {
            // strnlen reaching nameSize means the name has no terminating NUL inside its slot.
            if (line.kind == paramfile::LineKind::Name &&
                ::strnlen(line.name, std::size_t(line.nameSize)) >= std::size_t(line.nameSize))
                return std::string("a name fills its slot without an end");
            if (line.kind != paramfile::LineKind::Values) continue;
            for (const paramfile::Value& v : line.values) {
                if (v.type == paramfile::ValueType::Float && !std::isfinite(*static_cast<float*>(v.global)))
                    return std::string("a float item is not finite");
                if (v.type == paramfile::ValueType::Double && !std::isfinite(*static_cast<double*>(v.global)))
                    return std::string("a double item is not finite");
            }
        }
        return first({inRange("ul_length", ul_length, 1, MAXDATAPTS),
                      inRange("openstate", openstate, 0, NUM_STATES), inRange("i_startstate", i_startstate, 0, NUM_STATES),
                      inRange("version", version, 1, 4),
                      inRange("description", long(::strnlen(cfgdescription, sizeof cfgdescription)), 0,
                              long(sizeof cfgdescription) - 1)});
    });
}

TEST_F(TextReaderFuzz, AsciiAndAtfTraces) {
    // The two seeds are 300 samples of a sine scaled by 100, at an interval of 0.05.
    adinterval = 0.05f;
    ul_length = 300;
    for (int i = 0; i < 300; ++i) fp_output[i] = std::sin(0.1f * float(i)) * 100.0f;
    std::vector<std::string> seeds;
    for (bool atf : {true, false}) {
        const std::string path = tmp.path(atf ? "seed.atf" : "seed.asc");
        // A yes before the write goes with the .atf seed and a no with the .asc seed.
        atf ? ui::test::queueYes() : ui::test::queueNo();
        asciidatawrite(path.c_str());
        seeds.push_back(testing::readText(path));
    }
    // A hand-written ATF seed with four columns and four data rows.
    seeds.push_back("ATF 1.0\n0 4\n\"t\" \"a\" \"b\" \"c\"\n0 1 2 3\n0.001 4 5 6\n0.002 7 8 9\n0.003 1 2 3\n");
    std::vector<float> values(5000);
    std::mt19937 rng(2);
    fuzz(seeds, 2, CASES, [&](const std::string& path) {
        // Up to two questions from each read get random answers.
        answerAtRandom(rng, 2);
        TraceRead t;
        // A refused read is allowed, but only if it hands back no samples.
        if (!readTextTrace(path, int(values.size()), t))
            return t.values.empty() ? std::string() : std::string("a refused read handed back samples");
        // The checks that follow read ul_length, adinterval and numepisodes as they stand after
        // the commit, and the length must fit the 5000-sample buffer.
        commitTrace(t, values.data());
        return first({inRange("ul_length", ul_length, 1, long(values.size())), allFinite("trace", values.data(), ul_length),
                      sampleIntervalInRange(adinterval) ? "" : "adinterval " + std::to_string(adinterval),
                      inRange("numepisodes", numepisodes, 1, MAX_ATF_COLUMNS)});
    });
}

TEST_F(TextReaderFuzz, AsciiStimulusFiles) {
    adinterval = 0.05f;
    ul_length = 600;
    current_stim = 1;
    // Profile 1 holds a ramp that repeats every 50 samples, in steps of 1e-6.
    for (int i = 0; i < 600; ++i) fp_stim[1][i] = float(i % 50) * 1e-6f;
    const std::string seed = tmp.path("seed.txt");
    ASSERT_EQ(1, stimasciiwrite(seed.c_str(), 600));
    std::mt19937 rng(3);
    fuzz({testing::readText(seed)}, 3, CASES, [&](const std::string& path) {
        answerAtRandom(rng, 2);
        // The result of the read is not looked at: whatever it reports, all 5000 samples of
        // profile 1 and the globals must stay in range.
        stimasciiread(path.c_str(), 5000);
        return first({allFinite("stimulus", fp_stim[1], 5000), inRange("ul_length", ul_length, 1, MAXDATAPTS - 1),
                      adinterval >= MIN_STIM_INTERVAL_MS && adinterval <= MAX_STIM_INTERVAL_MS
                          ? ""
                          : "adinterval " + std::to_string(adinterval)});
    });
}

TEST_F(TextReaderFuzz, DwellTimeFiles) {
    // The seed has three channels of 20 dwells each, with durations from 0.05 to 6.05 and classes
    // 1 or 2, closed by one segment end.
    i_numdwt = 0;
    for (int s = 0; s < 3; ++s) {
        dwtChannelStart();
        for (int i = 0; i < 20; ++i) dwtAppend(0.05f + float(i % 7), i % 3 ? 2.0f : 1.0f);
    }
    dwtSegmentEnd();
    const std::string seed = tmp.path("seed.dwt");
    ASSERT_EQ(1, ExportDWTFile(seed.c_str()));
    // The DWT_ switches are all zeroed before any import runs.
    DWT_All = DWT_Po = DWT_Act = DWT_IO = DWT_LO = 0;
    fuzz({testing::readText(seed)}, 4, CASES, [&](const std::string& path) {
        std::vector<DwtSegment> segments;
        // Only a file the segment reader accepted is checked further.
        if (!readDwtSegments(path, segments)) return std::string();
        const std::vector<std::string> lines = textLines(path);
        for (const DwtSegment& s : segments) {
            // The segment holds as many dwells as its line declares.
            if (s.line < 1 || std::size_t(s.line) > lines.size()) return std::string("a segment names no line");
            const std::string& heading = lines[std::size_t(s.line) - 1];
            const std::size_t at = heading.find("Dwells:");
            if (at == std::string::npos) return "line " + std::to_string(s.line) + " is no segment line";
            // strtoll starts right after the 7 characters of "Dwells:" and skips leading spaces:
            // "Dwells: 20" gives 20, and a line with no digits there gives 0.
            const long long declared = std::strtoll(heading.c_str() + at + 7, nullptr, 10);
            if (declared != static_cast<long long>(s.dwells.size()))
                return "segment of line " + std::to_string(s.line) + " declares " + std::to_string(declared) +
                       " dwells and holds " + std::to_string(s.dwells.size());
            for (const DwtDwell& d : s.dwells) {
                if (!std::isfinite(d.duration)) return std::string("a dwell is not finite");
                if (d.cls < -1000000 || d.cls > 1000000) return std::string("a class is out of range");
            }
        }
        // The import must accept every file the segment reader accepted; the test takes 0 as
        // accepted.
        if (importdwtfile(path.c_str(), 1) != 0) return std::string("the import refused what the reader took");
        return first({inRange("opens", long(f_numopens), 0, MAX_DWELLS), inRange("closes", long(f_numcloses), 0, MAX_DWELLS),
                      allFinite("open times", f_opentimes, long(f_numopens)),
                      allFinite("closed times", f_closedtimes, long(f_numcloses))});
    });
}

TEST_F(TextReaderFuzz, EkdistCaptures) {
    // A header line, then three bursts, each a "BURST n" line, five heading lines and six rows of
    // index, duration, class 0 or 1 and 0.
    std::string bursts = "header\n";
    for (int b = 0; b < 3; ++b) {
        bursts += "BURST " + std::to_string(b + 1) + "\nh1\nh2\nh3\nh4\nh5\n";
        for (int i = 0; i < 6; ++i)
            bursts += std::to_string(b * 6 + i + 1) + " " + std::to_string(0.5 + i) + " " + std::to_string(i % 2) + " 0\n";
    }
    std::string list;
    // Thirty rows of index, a duration of 0.25 * i, and 1.5 or 0.
    for (int i = 1; i <= 30; ++i) list += std::to_string(i) + " " + std::to_string(0.25 * i) + " " + std::to_string(i % 2 ? 1.5 : 0.0) + "\n";
    Mutator mutate(5);
    for (int c = 0; c < CASES; ++c) {
        // Even cases damage the burst text and ask the reader for bursts; odd cases use the list.
        const bool inBursts = c % 2 == 0;
        const std::string text = mutate(inBursts ? bursts : list);
        // The capture reads from a string stream rather than a file, so fuzz() is not used and the
        // guard is set up here instead.
        std::istringstream in(text);
        EkdistCapture capture;
        {
            const ReadHangGuard guard;
            capture = readEkdistCapture(in, inBursts, DWT_CAPACITY);
        }
        // A non-empty refusal means the capture was refused, and nothing is checked.
        if (!capture.refusal.empty()) continue;
        // At most DWT_CAPACITY - 1 entries may be kept.
        ASSERT_LE(capture.entries.size(), std::size_t(DWT_CAPACITY - 1)) << text;
        for (const DwtEntry& e : capture.entries) {
            ASSERT_TRUE(std::isfinite(e.value)) << text;
            // Every value must be non-negative, except on an entry tagged as a channel start.
            ASSERT_TRUE(e.tag == DWT_CHANNEL_START || e.value >= 0.0f) << text;
        }
    }
}

TEST_F(TextReaderFuzz, IntervalLists) {
    // The count is stored as a float.
    f_numlatencies = 40.0f;
    for (int i = 0; i < 40; ++i) f_latencies[i] = 0.3f * float(i);
    const std::string seed = tmp.path("seed.lat");
    exportlatencies(seed.c_str());
    std::vector<float> list(MAX_DWELLS, 0.0f);
    fuzz({testing::readText(seed), "1.5\n2.5\n0.25\n7\n"}, 6, CASES, [&](const std::string& path) {
        // A count of zero or less is taken as nothing read.
        const int n = importascii(list.data(), path.c_str(), 1, 0.0f);
        if (n <= 0) return std::string();
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(list[std::size_t(i)]) || list[std::size_t(i)] < 0.0f)
                return "interval " + std::to_string(i) + " is " + std::to_string(list[std::size_t(i)]);
        return inRange("count", n, 0, MAX_DWELLS - 1);
    });
}

TEST_F(TextReaderFuzz, QubModelFiles) {
    // A four-state chain: the rate from state i to i + 1 is 100 * i and the rate back is 10 * i,
    // odd states conduct 20 and even states 0, and everything starts in state 1.
    for (int i = 1; i <= 4; ++i) {
        Tk[i][i + 1] = 100.0f * float(i);
        Tk[i + 1][i] = 10.0f * float(i);
        conductance[i] = float(i % 2) * 20.0f;
        f_initialconditions[i] = i == 1 ? 1.0f : 0.0f;
    }
    SetTableKValues();
    SetInitProbs();
    SetConductances();
    f_voltage = -60.0f;
    f_voltage_rev = 0.0f;
    const std::string seed = tmp.path("seed.mdl");
    ASSERT_TRUE(exportQubModel(seed));
    fuzz({testing::readText(seed)}, 7, CASES, [&](const std::string& path) {
        if (!importQubModel(path)) return std::string();
        // States are numbered from 1 to NUM_STATES.
        for (int i = 1; i <= NUM_STATES; ++i) {
            if (!std::isfinite(f_initialconditions[i]) || !std::isfinite(conductance[i]))
                return "state " + std::to_string(i) + " holds a value that is not finite";
            for (int j = 1; j <= NUM_STATES; ++j)
                if (!std::isfinite(Tk[i][j]) || !std::isfinite(Tkv1[i][j])) return std::string("a rate is not finite");
        }
        // ul_numevents must lie within 0..2147483647.
        return inRange("channels", ul_numevents, 0, 2147483647LL);
    });
}

TEST_F(TextReaderFuzz, StimulusScripts) {
    const std::string seed = "MULTISTIM\n3 2\nfirst.stm\nsecond.stm\nthird.stm\n";
    // The second seed has CRLF line ends, a word after its header and two names.
    fuzz({seed, "MULTISTIM list\r\n2\r\na\r\nb\r\n"}, 8, CASES, [&](const std::string& path) {
        StimScript script;
        // Only reads that return Ok are checked.
        if (readStimScript(path, script) != ScriptRead::Ok) return std::string();
        // The names read may never outnumber the count the script declares.
        return first({inRange("count", script.count, 0, kMaxScriptProtocols), inRange("profile", script.profile, 0, 6),
                      inRange("names", long(script.stimFiles.size()), 0, script.count)});
    });
}

TEST_F(TextReaderFuzz, FitLists) {
    sampleFile("c1.dat", 120, 1.0f);
    sampleFile("c2.dat", 80, -2.0f);
    for (const char* name : {"s1.stm", "s2.stm"}) {
        // Points stimulusfilename at each name in turn, so binarystimwrite writes 120 samples to
        // that file.
        ASSERT_TRUE(copyToBuffer(stimulusfilename, tmp.path(name)));
        adinterval = 0.05f;
        ASSERT_EQ(1, binarystimwrite(120));
    }
    // A LIST header, a model path, a count of 2, and two lines naming a data file and then its
    // stimulus file.
    const std::string seed = "LIST\n" + tmp.path("model.mod") + "\n2\nc1.dat\ns1.stm\nc2.dat\ns2.stm\n";
    fuzz({seed}, 9, CASES, [&](const std::string& path) {
        // Clears the slots before each load, so the checks see only what this read filled.
        FxnClearWaveforms();
        // Queues the path for the file question LoadFileList asks.
        ui::test::queueFile(path);
        LoadFileList();
        std::string wrong = inRange("slots", i_totnumfitcurves, 0, NUM_SLOTS);
        for (int n = 1; n <= NUM_SLOTS && wrong.empty(); ++n) {
            // Only filled slots are checked, and a data length of at least 1 is required.
            if (!FITDATATRACE[n]) continue;
            wrong = first({inRange("data length", FitDataLength[n], 1, SLOT_SAMPLES),
                           inRange("stimulus length", FitStimLength[n], 0, SLOT_SAMPLES),
                           allFinite("slot data", fp_output_fit[n], FitDataLength[n])});
        }
        return wrong;
    });
}

TEST_F(TextReaderFuzz, AnalysisTables) {
    const std::string data = sampleFile("tdata.dat", 200, 0.5f);
    // Points datafilename at a 200-sample data file, and clears cfgfilename.
    ASSERT_TRUE(copyToBuffer(datafilename, data));
    cfgfilename[0] = '\0';
    // Fills three rows: the file name in column 2, the episode in column 3, and numbers from
    // column 4 on.
    for (int r = 1; r <= 3; ++r) {
        ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 2}, std::string("tdata.dat"));
        ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 3}, r);
        for (int c = 4; c <= TABLE_COLUMNS; ++c) ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, c}, 0.5 * r + c);
    }
    SaveTable(4);
    // SaveTable(4) writes tdata.tbl into the temporary directory, and that file becomes the seed.
    const std::string seed = testing::readText(tmp.path("tdata.tbl"));
    ASSERT_FALSE(seed.empty());
    std::mt19937 rng(10);
    fuzz({seed}, 10, CASES, [&](const std::string& path) {
        answerAtRandom(rng, 1);
        // Resetting the next free row before each read gives the checks a fixed start.
        itableposition = 1;
        readTableFile(path.c_str());
        std::string wrong = first({inRange("next row", itableposition, 1, TABLE_ROWS + 1),
                                   inRange("ul_length", ul_length, 1, MAXDATAPTS)});
        // Only the first five rows the read filled are checked.
        for (int r = 1; r < itableposition && r <= 5 && wrong.empty(); ++r)
            for (int c = 4; c <= TABLE_COLUMNS && wrong.empty(); ++c) {
                double v = 0;
                ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, c}, v);
                if (!std::isfinite(v)) wrong = "a table cell is not finite";
            }
        return wrong;
    });
}

}  // namespace
}  // namespace ivale
