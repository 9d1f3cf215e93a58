// What the readers take in: only regular files (a named pipe never blocks
// them), sample intervals within their limits, no sample that is not a finite
// float (in traces and in pair lists), counts that never wrap round, no negative interval, no trace made
// of a file without numbers; what the EKDIST import cuts is said; analysis
// tables find data files named with more than their extension.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <utility>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/montecarlo.h"
#include "core/stim_script.h"
#include "shared/traces.h"
#include "files/abf_header.h"
#include "files/abf_layout.h"
#include "files/abf_write.h"
#include "shared/trace_commands.h"
#include "files/datafile_read.h"
#include "files/trace_questions.h"
#include "files/ascii_traces.h"
#include "files/dwell_files.h"
#include "files/dwell_lists.h"
#include "files/fit_list.h"
#include "shared/io_error.h"
#include "shared/parameter_commands.h"
#include "singlechannel/dwell_imports.h"
#include "singlechannel/dwell_list_files.h"
#include "wavefit/fit_list_commands.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "core/stimulus_file_commands.h"
#include "core/table_commands.h"
#include "ratetable/qub_model_commands.h"
#include "fileio/text_lines.h"
#include "model_uir.h"
#include "tests/files/panels_fixture.h"
#include "tests/sweepio/abf_writer.h"
#include "tests/file_error_text.h"
#include "singlechannel/pair_files.h"

namespace ivale {
namespace {

using testing::popupShown;

std::vector<unsigned char> kdwBytes(float interval, const std::vector<float>& samples) {
    std::vector<unsigned char> b(std::size_t(kdw::DATA_OFFSET) + 4 * samples.size(), 0);
    std::memcpy(b.data(), "KDW", 3);
    const std::int32_t passes = 1, points = std::int32_t(samples.size());
    std::memcpy(&b[kdw::PASSES_OFFSET], &passes, 4);
    std::memcpy(&b[kdw::POINTS_OFFSET], &points, 4);
    std::memcpy(&b[kdw::INTERVAL_OFFSET], &interval, 4);
    std::memcpy(&b[kdw::DATA_OFFSET], samples.data(), 4 * samples.size());
    return b;
}

class FileReaders : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        trace.assign(5000, -7.0f);
        ul_length = 1234;
        adinterval = 0.01f;
        numepisodes = 9;
        currentsection = 1;
        READANDPARSE = 0;
    }
    void expectTraceUnchanged() {
        EXPECT_EQ(-7.0f, trace[0]);
        EXPECT_EQ(-7.0f, trace[3]);
        EXPECT_EQ(1234, ul_length);
        EXPECT_FLOAT_EQ(0.01f, adinterval);
        EXPECT_EQ(9, numepisodes);
    }
    bool readData(const std::string& path) {
        EXPECT_TRUE(copyToBuffer(datafilename, path));
        return stfileread32(trace.data(), int(trace.size()));
    }
    int readText(const std::string& path) { return floatasciiread(trace.data(), path.c_str(), int(trace.size())); }
    std::vector<float> trace;
};

// ---------------------------------------------------------------- pipes

// Every reader pointed at a named pipe returns at once (the alarm ends a
// reader that would wait for a writer) and changes nothing.
TEST_F(FileReaders, ANamedPipeNeverBlocksAReader) {
    const std::string pipe = tmp.path("pipe");
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    ::alarm(60);
    const char* p = pipe.c_str();

    EXPECT_EQ(0, readText(pipe));
    expectTraceUnchanged();
    std::vector<float> x(10), y(10);
    EXPECT_EQ(0, twocolumnasciiread(x.data(), y.data(), p, 10));
    EXPECT_FALSE(readData(pipe));
    expectTraceUnchanged();
    EXPECT_EQ(DataFileKind::Unopened, probeDataFile(p));
    stfileRsRmCorrect(trace.data(), int(trace.size()));
    expectTraceUnchanged();

    fp_stim[0][0] = -5.0f;
    ASSERT_TRUE(copyToBuffer(stimulusfilename, pipe));
    EXPECT_EQ(0, binarystimread());
    EXPECT_EQ(0, stimasciiread(p, 1000));
    EXPECT_EQ(-5.0f, fp_stim[0][0]);

    EXPECT_FALSE(importQubModel(pipe));
    std::vector<DwtSegment> segments;
    EXPECT_FALSE(readDwtSegments(pipe, segments));
    std::vector<float> list(10, 3.0f);
    EXPECT_EQ(42, importascii(list.data(), p, 1, 42.0f));
    i_numdwt = 5;
    ui::test::queueFile(pipe);
    FxnSCImportEKDIST(panelHandleSC, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(5, i_numdwt);
    StimScript script;
    EXPECT_EQ(ScriptRead::CannotOpen, readStimScript(pipe, script));
    readTableFile(p);
    ui::test::queueFile(pipe);
    LoadFileList();

    ASSERT_TRUE(copyToBuffer(cfgfilename, pipe));
    EXPECT_FALSE(read_parameters());   // the two offers of another file are cancelled
    ::alarm(0);
}

// ---------------------------------------------------------------- intervals and samples

TEST_F(FileReaders, AbfAndKdwSampleIntervalsKeepTheLimitsOfTheTextReaders) {
    const std::vector<float> samples(200, 1.5f);
    struct Case {
        float intervalMs;
        bool read;
    };
    for (const Case& c : {Case{1e-45f, false}, Case{5e-7f, false}, Case{1e-6f, true}, Case{0.05f, true},
                          Case{1e6f, true}, Case{2e6f, false}, Case{3.4e38f, false}}) {
        SCOPED_TRACE(c.intervalMs);
        ui::test::clearPopups();
        EXPECT_EQ(c.read, readData(tmp.writeBytes("k.dat", kdwBytes(c.intervalMs, samples))));
        if (c.read) {
            EXPECT_EQ(c.intervalMs, adinterval);
            ul_length = 1234;
            adinterval = 0.01f;
            trace.assign(trace.size(), -7.0f);
            continue;
        }
        expectTraceUnchanged();
        EXPECT_TRUE(popupShown("Read Error!", datafilename + std::string(" has an invalid sample interval.")));

        // The same interval in an ABF file (microseconds in the header), read
        // whole and through the corrected reader.
        if (!std::isfinite(c.intervalMs * 1000.0f)) continue;
        testing::AbfSpec spec;
        spec.mode = 3;
        spec.sweeps = 1;
        spec.intervalUs = c.intervalMs * 1000.0f;
        const std::string abf = tmp.writeBytes("a.abf", testing::makeAbf(spec));
        ui::test::clearPopups();
        EXPECT_FALSE(readData(abf));
        expectTraceUnchanged();
        // (The ABF library itself refuses an interval of more than a few
        // minutes; the reader refuses the rest.)
        EXPECT_TRUE(popupShown("Read Error!", abf + " has an invalid header.") ||
                    popupShown("! File error", testing::wrongFileFormat(abf)))
            << testing::popupTexts().back();
        stfileRsRmCorrect(trace.data(), int(trace.size()));
        expectTraceUnchanged();
    }
}

TEST_F(FileReaders, SamplesThatAreNotFiniteFloatsAreRefused) {
    for (const char* bad : {"inf", "-inf", "nan", "1e400", "3.5e38", "-3.5e38"}) {
        SCOPED_TRACE(bad);
        struct File {
            const char* what;
            std::string text;
            int answer;   // to the file's one question: 0 no, 1 yes, -1 none asked
        };
        const File files[] = {
            {"one column", std::string("0.5\n1.0\n") + bad + "\n2.0\n", 0},   // the first line is a value
            {"ATF, one column", std::string("ATF 1.0\n0 1\n\"v\"\n1\n") + bad + "\n", -1},
            {"ATF, two columns", std::string("ATF 1.0\n0 2\n\"t\" \"v\"\n0 1\n0.001 2\n0.002 ") + bad + "\n", 1},
            {"ATF, episodes", std::string("ATF 1.0\n0 3\n\"t\" \"a\" \"b\"\n0 1 2\n0.001 ") + bad + " 4\n", -1},
        };
        for (const File& f : files) {
            SCOPED_TRACE(f.what);
            ui::test::clearPopups();
            if (f.answer == 0) ui::test::queueNo();
            if (f.answer == 1) ui::test::queueYes();
            EXPECT_EQ(0, readText(tmp.writeText("t.asc", f.text)));
            ui::test::clearAnswers();
            expectTraceUnchanged();
            EXPECT_EQ("Read Error!", ui::test::lastPopup().title);
            EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find(bad)) << ui::test::lastPopup().text;
        }
        ui::test::clearPopups();
        fp_stim[1][0] = -5.0f;
        current_stim = 1;
        EXPECT_EQ(0, stimasciiread(tmp.writeText("s.txt", std::string("0.05\n1\n") + bad + "\n").c_str(),
                                   1000));
        EXPECT_EQ(-5.0f, fp_stim[1][0]);
        EXPECT_EQ("! File error", ui::test::lastPopup().title);
    }
    // The largest float, as printed, is a sample.
    ui::test::queueNo();
    readText(tmp.writeText("max.asc", "3.4028235e38\n-3.4028235e38\n"));
    EXPECT_EQ(2, ul_length);
    EXPECT_EQ(3.4028235e38f, trace[0]);

    ul_length = 1234;
    numepisodes = 9;
    trace.assign(trace.size(), -7.0f);
    ui::test::clearPopups();
    EXPECT_FALSE(readData(tmp.writeBytes("nan.dat", kdwBytes(0.05f, {1.0f, std::nanf(""), 2.0f}))));
    expectTraceUnchanged();
    EXPECT_EQ("Read Error!", ui::test::lastPopup().title);
    EXPECT_FALSE(readData(tmp.writeBytes("inf.dat", kdwBytes(0.05f, {1.0f, INFINITY}))));
    expectTraceUnchanged();
}

// Pair lists (variance and spectrum loads, two-column data): a pair that is
// not two finite floats refuses the file and the arrays keep what they held.
TEST_F(FileReaders, PairListsRefuseValuesThatAreNotFiniteFloats) {
    for (const char* bad : {"inf", "nan", "1e400", "-3.5e38"}) {
        for (bool inX : {false, true}) {
            SCOPED_TRACE(std::string(bad) + (inX ? " as x" : " as y"));
            const std::string pair = inX ? std::string(bad) + ", 2" : std::string("2, ") + bad;
            const std::string path = tmp.writeText("pairs.txt", "1, 1\n" + pair + "\n3, 3\n");
            std::vector<float> x(10, -7.0f), y(10, -7.0f);
            ui::test::clearPopups();
            EXPECT_EQ(0, twocolumnasciiread(x.data(), y.data(), path.c_str(), 10));
            EXPECT_EQ(0, loadPairsReplacing(x.data(), y.data(), path.c_str(), 10));
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(-7.0f, x[i]);
                EXPECT_EQ(-7.0f, y[i]);
            }
            EXPECT_EQ("! File error", ui::test::lastPopup().title);
            EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("line 2")) << ui::test::lastPopup().text;
        }
    }
    // Finite pairs, with or without blanks around the comma, are read.
    std::vector<float> x(10, -7.0f), y(10, -7.0f);
    const std::string good = tmp.writeText("good.txt", "header\n1.5,2\n3.4028235e38 , -4e-3\n");
    EXPECT_EQ(2, loadPairsReplacing(x.data(), y.data(), good.c_str(), 10));
    EXPECT_EQ(1.5f, x[0]);
    EXPECT_EQ(2.0f, y[0]);
    EXPECT_EQ(3.4028235e38f, x[1]);
    EXPECT_EQ(-4e-3f, y[1]);
    EXPECT_EQ(0.0f, x[2]);
}

// A README read as a trace after the program's question: no trace of zeros.
TEST_F(FileReaders, ATextWithoutANumberIsNoTrace) {
    const std::string readme = tmp.writeText("README", "Recorded on Tuesday.\nSee the notes.\n\nNothing else.\n");
    for (bool intervalFirst : {false, true}) {
        ui::test::clearPopups();
        intervalFirst ? ui::test::queueYes() : ui::test::queueNo();
        EXPECT_EQ(0, readText(readme));
        ui::test::clearAnswers();
        expectTraceUnchanged();
        EXPECT_EQ("Read Error!", ui::test::lastPopup().title);
    }
    ui::test::clearPopups();
    ui::test::queueFile(readme);
    ui::test::queueYes();   // import as text
    ui::test::queueNo();    // the first line is a value
    loaddatafile(trace.data(), int(trace.size()));
    expectTraceUnchanged();
    EXPECT_TRUE(popupShown("Read Error!", readme + " holds no data values."));
    // One number among the words is a trace (the words repeat it).
    ui::test::queueNo();
    readText(tmp.writeText("one.asc", "words\n2.5\nmore words\n"));
    EXPECT_EQ(3, ul_length);
    EXPECT_EQ(0.0f, trace[0]);
    EXPECT_EQ(2.5f, trace[2]);
}

// An ABF 2 file (tag "ABF2", version 2.0) read as a data file, as a
// fitting slot's recording and through the whole-file reader: refused with
// the message of a file of a wrong format, which says that the program
// reads ABF 1 files; nothing of it is taken.
TEST_F(FileReaders, AnAbf2FileIsRefusedSayingTheProgramReadsAbf1Files) {
    std::vector<unsigned char> bytes(8192, 0);
    std::memcpy(bytes.data(), "ABF2", 4);
    bytes[7] = 2;   // version 2.0.0.0, as ABF 2 files store it
    const std::string path = tmp.writeBytes("two.abf", bytes);
    auto saysAbf1 = [] {
        const std::string& text = ui::test::lastPopup().text;
        return text.find("IO Error 103: Wrong File Format") != std::string::npos &&
               text.find("an ABF 2 file") != std::string::npos &&
               text.find("reads ABF 1 files") != std::string::npos;
    };
    ui::test::clearPopups();
    EXPECT_FALSE(readData(path));
    EXPECT_TRUE(saysAbf1()) << ui::test::lastPopup().text;
    TraceRead out;
    ui::test::clearPopups();
    EXPECT_FALSE(showReadResult(readBinaryTrace(path, 1, MAXDATAPTS, TraceQuestions(), out)));
    EXPECT_TRUE(saysAbf1()) << ui::test::lastPopup().text;
    ui::test::clearPopups();
    EXPECT_FALSE(showReadResult(readWholeAbf(path, MAXDATAPTS, TraceQuestions(), out)));
    EXPECT_TRUE(saysAbf1()) << ui::test::lastPopup().text;
}

// A folder named as a file to read is refused as a file that does not
// open, whatever errno an earlier call left behind: an ENOMEM left by an
// allocation that failed and was dealt with is no memory running out now.
TEST_F(FileReaders, AFolderIsRefusedWhateverErrnoWasLeft) {
    const std::string folder = tmp.dir().string();
    using Read = std::function<ReadResult()>;
    TraceRead trace;
    std::vector<DwtSegment> segments;
    std::vector<float> values, xs, ys;
    FitList list;
    const std::pair<const char*, Read> reads[] = {
        {"text trace", [&] { return readTextTrace(folder, MAXDATAPTS, TraceQuestions(), trace); }},
        {"pairs", [&] { return readPairs(folder, 100, xs, ys); }},
        {"DWT file", [&] { return readDwtSegments(folder, segments); }},
        {"interval list", [&] { return readIntervalList(folder, 1, values); }},
        {"fit list", [&] { return readFitList(folder, 10, list); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        errno = ENOMEM;
        ReadResult r;
        EXPECT_NO_THROW(r = read());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.ioErrorCode, 100);
    }
}

// ---------------------------------------------------------------- counts

TEST_F(FileReaders, CountsAreCheckedBeforeTheyAreUsed) {
    std::vector<DwtSegment> segments;
    const ReadResult wide =
        readDwtSegments(tmp.writeText("w.dwt", "Segment: 1 Dwells: 4294967298\n0 1.0\n1 2.0\n"), segments);
    EXPECT_FALSE(wide);
    EXPECT_NE(std::string::npos, wide.refusal.text.find("line 1:")) << wide.refusal.text;
    EXPECT_EQ(std::vector<long long>{1}, wide.damagedLines);

    const std::string qub = "1 Number of Channels\n1 Number of Classes\nAmp Sd Color\n1 1 0\n"
                            "4294967298 Number of States\nPr Color x y\n1 0 0 0\n0 0 0 0\n"
                            "1 Number of Connections\n1 2 10 0 0 20 0 0\n";
    ui::test::clearPopups();
    EXPECT_FALSE(importQubModel(tmp.writeText("m.mdl", qub)));
    EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("4294967298")) << ui::test::lastPopup().text;

    struct Script {
        const char* line2;
        ScriptRead result;
        int count, profile;
    };
    for (const Script& s : {Script{"-2147483649 2", ScriptRead::NegativeCount, 0, 1},
                            Script{"-99999999999999999999999", ScriptRead::NegativeCount, 0, 1},
                            Script{"4294967298 3", ScriptRead::Ok, kMaxScriptProtocols, 3},
                            Script{"2 4294967298", ScriptRead::Ok, 2, 6},
                            Script{"2 -4294967295", ScriptRead::Ok, 2, 0}}) {
        SCOPED_TRACE(s.line2);
        StimScript script;
        EXPECT_EQ(s.result, readStimScript(tmp.writeText("s.ms", std::string("MULTISTIM\n") + s.line2 + "\na\nb\n"), script));
        EXPECT_EQ(s.count, script.count);
        if (s.result == ScriptRead::Ok) {
            EXPECT_EQ(s.profile, script.profile);
        }
    }

    ui::test::clearPopups();
    EXPECT_EQ(0, readText(tmp.writeText("c.atf", "ATF 1.0\n0 4294967298\n\"t\" \"v\"\n0 1\n")));
    expectTraceUnchanged();
    EXPECT_TRUE(popupShown("! File error", testing::wrongFileFormat(tmp.path("c.atf"))));

    std::vector<float> list(10, 3.0f);
    EXPECT_EQ(42, importascii(list.data(), tmp.writeText("l.atf", "ATF 1.0\n4294967297 1\n\"t\"\n1\n2\n").c_str(), 1, 42.0f));
}

TEST_F(FileReaders, DwellListsRefuseNegativeDurations) {
    std::vector<float> list(10, 3.0f);
    ui::test::clearPopups();
    EXPECT_EQ(42, importascii(list.data(), tmp.writeText("l.txt", "1.0\n-2.5\n3.0\n").c_str(), 1, 42.0f));
    EXPECT_EQ(3.0f, list[0]);
    EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("line 2: a negative interval")) << ui::test::lastPopup().text;

    i_numdwt = 5;
    f_dwtfile[0][0] = 9.0f;
    ui::test::clearPopups();
    ui::test::queueFile(tmp.writeText("e.txt", "1 2.0 0\n2 -1.0 1.5\n3 4.0 0\n"));
    ui::test::queueNo();    // not in bursts
    ui::test::queueYes();   // one continuous list
    FxnSCImportEKDIST(panelHandleSC, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(5, i_numdwt);
    EXPECT_EQ(9.0f, f_dwtfile[0][0]);
    EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("line 2 holds a negative duration"))
        << ui::test::lastPopup().text;

    // A DWT file with a dwell of a negative duration (the program's own
    // export with one line changed): refused naming the line, the dwell
    // lists as they were.
    DWT_All = DWT_Po = DWT_Act = DWT_IO = DWT_LO = 0;
    for (const char* dwell : {"0\t-2147483648", "1 -1"}) {
        SCOPED_TRACE(dwell);
        f_numopens = 2.0f;
        f_numcloses = 1.0f;
        f_opentimes[0] = f_opentimes[1] = f_closedtimes[0] = 7.0f;
        ui::test::clearPopups();
        const std::string dwt = tmp.writeText(
            "n.dwt", std::string("Segment: 1 Dwells: 4\n0\t1.5\n1\t2.0\n") + dwell + "\n1\t3.0\n");
        EXPECT_EQ(-1, importdwtfile(dwt.c_str(), 1));
        EXPECT_EQ(2.0f, f_numopens);
        EXPECT_EQ(1.0f, f_numcloses);
        EXPECT_EQ(7.0f, f_opentimes[0]);
        EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("line 4: a negative duration"))
            << ui::test::lastPopup().text;
    }
}

// The dwell list holds 2,999,999 entries; a longer capture is imported up to
// that and the warning says how many intervals, from which line, were left.
TEST_F(FileReaders, TheEkdistImportSaysWhatItCut) {
    std::string text;
    const int lines = DWT_CAPACITY + 100;
    text.reserve(std::size_t(lines) * 16);
    char line[32];
    for (int i = 1; i <= lines; ++i) {
        const int n = std::snprintf(line, sizeof line, "%d 1.5 %d\n", i, i % 2);
        text.append(line, std::size_t(n));
    }
    ui::test::clearPopups();
    ui::test::queueFile(tmp.writeText("long.txt", text));
    ui::test::queueNo();
    ui::test::queueYes();
    FxnSCImportEKDIST(panelHandleSC, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(DWT_CAPACITY - 1, i_numdwt);
    const int stored = DWT_CAPACITY - 2;   // the entries after the segment marker
    EXPECT_TRUE(popupShown("! Warning", "The dwell list is full after " + std::to_string(DWT_CAPACITY - 1) +
                                            " entries: the last " + std::to_string(lines - stored) +
                                            " intervals of the capture, from line " + std::to_string(stored + 1) +
                                            " on, were not imported."))
        << [] { std::string all; for (auto& t : testing::popupTexts()) all += t + "\n"; return all; }();
}

// ---------------------------------------------------------------- analysis tables

// Line 3 as older tables wrote it: the data file's name with more after its
// three-letter extension. The name as written is tried first.
TEST_F(FileReaders, ATableFindsItsDataFileByTheNameCutAfterTheExtension) {
    const std::vector<float> samples(300, 2.5f);
    tmp.writeBytes("tdata.dat", kdwBytes(0.05f, samples));
    const std::string table = tmp.writeText("t.tbl", "TABLE\n\n" + tmp.path("tdata.dat.old") + "\nheader\n0\n");
    ui::test::clearPopups();
    readTableFile(table.c_str());
    EXPECT_EQ(tmp.path("tdata.dat"), std::string(datafilename));
    EXPECT_EQ(300, ul_length);
    EXPECT_EQ(2.5f, fp_output[299]);

    // A file of the full name is the one read.
    tmp.writeBytes("tdata.dat.old", kdwBytes(0.05f, std::vector<float>(200, 4.0f)));
    readTableFile(table.c_str());
    EXPECT_EQ(tmp.path("tdata.dat.old"), std::string(datafilename));
    EXPECT_EQ(200, ul_length);
}

// ---------------------------------------------------------------- lines

// Lines end at LF, CR LF or a CR alone, the last one also at the end of the
// file (which the reader tells apart); a line of MAX_TEXT_LINE characters is
// read, one longer or one holding a NUL byte ends the reading there, named by
// its number. The same from a stream and from a C file.
TEST_F(FileReaders, LinesAreReadUpToTheirLimitAndNoFurther) {
    const std::string longest(MAX_TEXT_LINE, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines;   // read before the reading ends
        std::string why;                  // empty: the file was read to its end
        bool lastEnded = true;            // the last line read ended at a line end
    } cases[] = {
        {"a\r\nb\nc", {"a", "b", "c"}, "", false},
        {longest + "\r\n" + longest + "\nz\n", {longest, longest, "z"}, ""},
        {longest + "\r" + longest + "\rz", {longest, longest, "z"}, "", false},
        {"a\n" + longest + "y\nz\n", {"a"}, "line 2 is longer than 65536 characters"},
        {"a\r" + longest + "y\rz\r", {"a"}, "line 2 is longer than 65536 characters"},
        {"a\nb" + std::string(1, '\0') + "c\nz\n", {"a"}, "line 2 holds a NUL byte, which is not text"},
        {"\n\n", {"", ""}, ""},
        {"1, 2\r3, 4\r5, 6\r", {"1, 2", "3, 4", "5, 6"}, ""},
        {"a\r\rb\r\n\rc\n\r", {"a", "", "b", "", "c", ""}, ""},
        {"a\r", {"a"}, ""},
        // a UTF-8 byte-order mark at the start is no text of the first line
        {"\xEF\xBB\xBF" "a\n\xEF\xBB\xBF" "b\n", {"a", "\xEF\xBB\xBF" "b"}, ""},
        {"\xEF\xBB\xBF", {""}, "", false},
        {"\xEF\xBB" "a\n", {"\xEF\xBB" "a"}, ""},
    };
    for (const Case& c : cases) {
        const std::string path = tmp.writeText("lines.txt", c.text);
        for (bool stream : {true, false}) {
            SCOPED_TRACE(c.why + (stream ? " (stream)" : " (C file)"));
            std::ifstream in(path, std::ios::binary);
            std::FILE* f = std::fopen(path.c_str(), "rb");
            TextLines lines = stream ? TextLines(in) : TextLines(f);
            std::vector<std::string> read;
            for (std::string line; lines.next(line);) read.push_back(line);
            std::fclose(f);
            EXPECT_EQ(c.lines, read);
            if (c.why.empty()) {
                EXPECT_EQ(c.lastEnded, lines.ended());
            }
            EXPECT_EQ(c.why, lines.whyRefused());
            EXPECT_EQ(!c.why.empty(), lines.refused());
            EXPECT_FALSE(lines.failed());
        }
    }
}

}  // namespace
}  // namespace ivale
