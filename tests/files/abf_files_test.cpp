// ABF files the program writes from its template (gap-free save and episode
// append), read back through the sweepio reader; and the program's own ABF
// header parser checked against that reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "engine/run_progress.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "files/abf_header.h"
#include "files/abf_layout.h"
#include "files/abf_write.h"
#include "files/trace_read.h"
#include "core/trace_writes.h"
#include "shared/trace_commands.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "sweepio/sweepio.h"
#include "tests/files/panels_fixture.h"
#include "tests/sweepio/abf_header_bytes.h"
#include "tests/sweepio/abf_writer.h"
#include "shared/partial_read.h"

namespace ivale {
namespace {

using testing::AbfSpec;
using testing::makeAbf;
using testing::popupShown;

// Reads the whole file through the test helper and returns its bytes, so a file can be compared
// byte for byte before and after a refused append, and its header fields can be read at fixed
// offsets.
std::vector<unsigned char> bytesOf(const std::string& path) {
    const std::string s = testing::readText(path);
    return {s.begin(), s.end()};
}

// Gives sample i of a run a value that tests can compare with exact equality, because each term is
// a multiple of 0.125 well inside float precision, so no rounding occurs. Runs differ by 1000, so
// an episode read from the wrong section fails. For run 1 and i = 8 the value is 1000 + 1 - 7 =
// 994, and the index wraps every 4001 samples.
float tracePattern(int run, int i) { return float(run) * 1000.0f + 0.125f * float(i % 4001) - 7.0f; }

class AbfWriteTest : public testing::PanelsTest {
protected:
    // Every test starts at section 1 with partial reads off, so reads take the whole trace, and
    // with a 10240-sample run at 0.01 ms filled with run 1's pattern.
    void SetUp() override {
        PanelsTest::SetUp();
        currentsection = 1;
        READANDPARSE = 0;
        setRun(10240, 0.01f, 1);
    }
    // A run of n samples at interval ms, as the main panel shows it.
    void setRun(int n, float interval, int run) {
        ul_length = n;
        adinterval = interval;
        SetModValues();
        for (int i = 0; i < n; ++i) fp_output[i] = tracePattern(run, i);
    }
    std::vector<float> readBack(const std::string& path, int section) {
        // Points the data file name at path and reads the chosen section into a buffer pre-filled
        // with -1. It then trims the buffer to the ul_length the read set, so the result holds
        // exactly the samples the read reported.
        EXPECT_TRUE(copyToBuffer(datafilename, path));
        currentsection = section;
        std::vector<float> out(MAXDATAPTS, -1.0f);
        EXPECT_TRUE(stfileread32(out.data(), MAXDATAPTS));
        out.resize(std::size_t(ul_length));
        return out;
    }
};

TEST_F(AbfWriteTest, GapFreeSaveReadsBackExactly) {
    const std::string path = tmp.path("saved.abf");
    // The save writes to whatever datafilename names, so datafilename is pointed at the temporary
    // path first.
    ASSERT_TRUE(copyToBuffer(datafilename, path));
    SIMULATED = 0;
    i_analysisunits = 2;   // a recording in pA
    stfilewrite32(fp_output);
    const auto b = bytesOf(path);
    // The expected size is the 2048-byte header plus 10240 samples of 4 bytes each, as float data
    // (DATA_FORMAT 1) takes: 2048 + 40960.
    ASSERT_EQ(2048u + 40960u, b.size());
    EXPECT_EQ(3, abf::getI16(b.data(), abf::OPERATION_MODE));
    EXPECT_EQ(10240, abf::getI32(b.data(), abf::ACTUAL_ACQ_LENGTH));
    // The 0.01 ms run interval is stored in microseconds, so the header holds 10.
    EXPECT_FLOAT_EQ(10.0f, abf::getF32(b.data(), abf::ADC_SAMPLE_INTERVAL));
    EXPECT_EQ(1, abf::getI16(b.data(), abf::DATA_FORMAT));
    // The 16 bytes at offset 294 hold the program's name and version text, padded with zeros.
    EXPECT_EQ(0, std::memcmp(b.data() + 294, "Ionvale v1.0\0\0\0\0", 16));
    EXPECT_FLOAT_EQ(10000.0f, abf::getF32(b.data(), abf::AUTOSAMPLE_FILTER));

    // Length and interval are set to other values before the read, so the checks below prove that
    // the read takes both from the file.
    ul_length = 5;
    adinterval = 1.0f;
    const auto trace = readBack(path, 1);
    ASSERT_EQ(10240u, trace.size());
    for (int i = 0; i < 10240; ++i) ASSERT_EQ(tracePattern(1, i), trace[std::size_t(i)]) << i;
    EXPECT_FLOAT_EQ(0.01f, adinterval);
    EXPECT_EQ(1, numepisodes);
    EXPECT_EQ(2, i_analysisunits) << "the trace's unit, pA";
}

TEST_F(AbfWriteTest, AppendedEpisodesReadBackOneByOne) {
    const std::string path = tmp.path("auto.abf");
    for (int run = 1; run <= 3; ++run) {
        setRun(1500, 0.02f, run);
        // ABFappend32 returns 0 when it writes and -1 when it refuses. The first call creates the
        // file, and each later call adds one 1500-sample episode.
        ASSERT_EQ(0, ABFappend32(fp_output, path.c_str()));
        const auto b = bytesOf(path);
        EXPECT_EQ(run, abf::getI32(b.data(), abf::ACTUAL_EPISODES));
        // The acquisition length counts the samples of all episodes, so after run 3 it is 3 × 1500
        // = 4500, while the per-episode count stays 1500.
        EXPECT_EQ(run * 1500, abf::getI32(b.data(), abf::ACTUAL_ACQ_LENGTH));
        EXPECT_EQ(1500, abf::getI32(b.data(), abf::SAMPLES_PER_EPISODE));
        EXPECT_EQ(5, abf::getI16(b.data(), abf::OPERATION_MODE));
    }
    EXPECT_TRUE(ui::test::popups().empty());
    // Sections are read out of order, 2, 3 and then 1, so each episode must be found by its
    // section number and not by reading on from the previous one.
    for (int run : {2, 3, 1}) {
        const auto trace = readBack(path, run);
        ASSERT_EQ(1500u, trace.size());
        EXPECT_EQ(3, numepisodes);
        for (int i = 0; i < 1500; ++i) ASSERT_EQ(tracePattern(run, i), trace[std::size_t(i)]) << run << " " << i;
    }
    EXPECT_FLOAT_EQ(0.02f, adinterval);
}

TEST_F(AbfWriteTest, AppendRefusesFilesItCannotExtendAndLeavesThemAlone) {
    const std::string path = tmp.path("auto.abf");
    setRun(1000, 0.02f, 1);
    ASSERT_EQ(0, ABFappend32(fp_output, path.c_str()));
    const auto before = bytesOf(path);

    // Another run length would make the episodes unreadable.
    setRun(2000, 0.02f, 2);
    // The refused append leaves the file byte for byte as the first run wrote it and shows exactly
    // one message.
    EXPECT_EQ(-1, ABFappend32(fp_output, path.c_str()));
    EXPECT_EQ(before, bytesOf(path));
    ASSERT_EQ(1u, ui::test::popups().size());
    EXPECT_EQ("! File error", ui::test::popups()[0].title);

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    AbfSpec intFile;
    intFile.version = 1.5f;
    intFile.format = 0;
    // Dropping the last 4 bytes removes one float sample, so the header's sample count no longer
    // matches the data.
    std::vector<unsigned char> shortData = before;
    shortData.resize(shortData.size() - 4);
    const std::vector<Case> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"integer samples", makeAbf(intFile)},
        {"header and samples disagree", shortData},
    };
    // Each file is written fresh as other.abf and met with a 1000-sample run, the same length the
    // first file used. Its bytes must come back unchanged, so even the empty file is not turned
    // into an ABF file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::resetHeadless();
        const std::string other = tmp.writeBytes("other.abf", c.bytes);
        setRun(1000, 0.02f, 3);
        EXPECT_EQ(-1, ABFappend32(fp_output, other.c_str()));
        EXPECT_EQ(c.bytes, bytesOf(other));
        EXPECT_EQ(1u, ui::test::popups().size());
    }
}

// An episode never takes another's interval or unit: a run at another
// interval, or in another unit, is refused with a message and the file keeps
// its episodes as they were, each read back (by the program and from the
// header's bytes) at its own interval and in its own unit.
TEST_F(AbfWriteTest, AppendRefusesAnEpisodeOfAnotherIntervalOrUnit) {
    const std::string path = tmp.path("auto.abf");
    SIMULATED = 0;
    // The first episode is a pA recording at 0.01 ms, and each case below differs from it in only
    // one of these two.
    i_analysisunits = 2;
    setRun(1000, 0.01f, 1);
    ASSERT_EQ(0, ABFappend32(fp_output, path.c_str()));
    const auto before = bytesOf(path);

    struct Case {
        const char* name;
        float interval;
        int unit;
        const char* says;
    };
    for (const Case& c : {Case{"another interval", 0.02f, 2, "sampled at 0.01 ms and this run at 0.02 ms"},
                          Case{"another unit", 0.01f, 5, "in pA and this run in mV"}}) {
        SCOPED_TRACE(c.name);
        ui::test::clearPopups();
        // The expected messages show unit 2 as pA and unit 5 as mV.
        i_analysisunits = c.unit;
        setRun(1000, c.interval, 2);
        EXPECT_EQ(-1, ABFappend32(fp_output, path.c_str()));
        EXPECT_EQ(before, bytesOf(path));
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ("! File error", ui::test::popups()[0].title);
        EXPECT_NE(std::string::npos, ui::test::popups()[0].text.find(c.says)) << ui::test::popups()[0].text;
    }

    // The file as its one episode left it.
    const testing::AbfHeaderBytes h = testing::abfHeaderOf(before);
    ASSERT_TRUE(h.read);
    EXPECT_FLOAT_EQ(10.0f, h.intervalUs);
    EXPECT_EQ(1, h.episodes);
    EXPECT_EQ("pA", h.unit);
    const auto trace = readBack(path, 1);
    ASSERT_EQ(1000u, trace.size());
    EXPECT_EQ(tracePattern(1, 999), trace[999]);
    EXPECT_FLOAT_EQ(0.01f, adinterval);
    EXPECT_EQ(2, i_analysisunits);

    // A run of the file's interval and unit goes on appending.
    i_analysisunits = 2;
    setRun(1000, 0.01f, 3);
    EXPECT_EQ(0, ABFappend32(fp_output, path.c_str()));
    // The refused runs added nothing, so the accepted run brings the episode count to 2.
    EXPECT_EQ(2, abf::getI32(bytesOf(path).data(), abf::ACTUAL_EPISODES));
}

TEST_F(AbfWriteTest, MissingTemplateWritesNothing) {
    // The program directory points at an empty scratch folder, so no template is found. The save
    // and the append both fail, giving two messages in all, and neither creates the file.
    ui::setProgramDirectory(tmp.path(""));
    const std::string path = tmp.path("none.abf");
    ASSERT_TRUE(copyToBuffer(datafilename, path));
    stfilewrite32(fp_output);
    EXPECT_EQ(-1, ABFappend32(fp_output, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(2u, ui::test::popups().size());
}

TEST_F(AbfWriteTest, DateAndTimeFields) {
    // tm_mon counts from 0, so 11 is month 12. The date packs as 9 × 10000 + 12 × 100 + 31 =
    // 91231, and the time as seconds since midnight, 13 × 3600 + 5 × 60 + 9 = 47109.
    std::tm t{};
    t.tm_year = 2009 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(91231, abfDateOf(t));
    EXPECT_EQ(47109, abfTimeOf(t));
}

TEST_F(AbfWriteTest, TemplatesBesideTheProgramAreValidHeaders) {
    // Each of the three templates must parse as a header and be exactly 2048 bytes, the header
    // size that saved files start with.
    for (const char* name : {abf::WRITER_TEMPLATE, abf::GAP_FREE_TEMPLATE, abf::EPISODIC_TEMPLATE}) {
        std::vector<unsigned char> h;
        EXPECT_TRUE(readAbfTemplate(name, h)) << name;
        EXPECT_EQ(2048u, std::filesystem::file_size(std::string(IVALE_RUNTIME_DIR) + "/" + name));
    }
}

// ---------------------------------------------------------------- header parser
class AbfHeaderTest : public AbfWriteTest {
protected:
    // Reads path with the program's parser into a fresh buffer.
    std::vector<float> parse(const std::string& path, int count = MAXDATAPTS) {
        // Fills the buffer with -3 so that untouched slots stand out. count caps how many points
        // stfileRsRmCorrect may write, and the result is trimmed to the length the parse reported.
        EXPECT_TRUE(copyToBuffer(datafilename, path));
        std::vector<float> out(MAXDATAPTS, -3.0f);
        stfileRsRmCorrect(out.data(), count);
        out.resize(std::size_t(ul_length));
        return out;
    }
};

TEST_F(AbfHeaderTest, IntegerFilesAgreeWithTheSweepioReader) {
    struct Case {
        const char* name;
        AbfSpec spec;
    };
    std::vector<Case> cases;
    AbfSpec s;
    s.version = 1.5f;
    s.mode = 3;
    s.samplesPerChannel = 3000;
    s.programmableGain = 2.0f;
    s.instrumentScale = 0.5f;
    s.signalGain = 4.0f;
    // Cases are copied into the vector, so adding telegraph settings to s afterwards leaves the
    // first case without them.
    cases.push_back({"gap-free, gains", s});
    s.telegraphChannels = {0};
    s.telegraphGain = 5.0f;
    cases.push_back({"version 1.5 auto-sample multiplier 5", s});
    AbfSpec x;
    x.version = 1.83f;
    x.mode = 3;
    x.samplesPerChannel = 2000;
    x.telegraphChannels = {0};
    x.telegraphGain = 10.0f;
    cases.push_back({"version 1.83 telegraph gain 10", x});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.writeBytes("int.abf", makeAbf(c.spec));
        // The sweepio reader's values are the reference, and the program's parse must match each
        // of them to float precision.
        const auto expected = readBack(path, 1);
        const auto got = parse(path);
        ASSERT_EQ(expected.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_FLOAT_EQ(expected[i], got[i]) << i;
        // Each case is read at 0.01 ms, and the parse leaves DATATYPE at 0 and RK5_DATA at 1.
        EXPECT_FLOAT_EQ(0.01f, adinterval);
        EXPECT_EQ(0, DATATYPE);
        EXPECT_EQ(1, RK5_DATA);
    }
    // After the last case, the one with telegraph gain 10, ivpascale is 10.
    EXPECT_FLOAT_EQ(10.0f, ivpascale);
}

// A read stopped by the user (every tick a progress point here, Stop asked at
// the first) leaves the trace and what the program knows of its file as they
// were; the same read not stopped takes the new file.
TEST_F(AbfHeaderTest, StoppedReadLeavesTheTraceAndItsFileAsTheyWere) {
    AbfSpec small;
    small.version = 1.5f;
    small.mode = 3;
    small.samplesPerChannel = 3000;
    // A small file is parsed first so there is a known trace and file state to compare against.
    // parse trims its result, so the trace is padded back to MAXDATAPTS with -3 before it is
    // copied.
    std::vector<float> trace = parse(tmp.writeBytes("small.abf", makeAbf(small)));
    trace.resize(MAXDATAPTS, -3.0f);
    const std::vector<float> kept = trace;
    const float keptInterval = adinterval;

    AbfSpec large = small;
    large.samplesPerChannel = 1000000;
    large.intervalUs = 20.0f;
    const std::string path = tmp.writeBytes("large.abf", makeAbf(large));
    ASSERT_TRUE(copyToBuffer(datafilename, path));
    RunProgressHooks hooks;
    hooks.pointInterval = 0.0;
    hooks.readStopToggle = [] { return 1; };
    // setRunProgressHooks returns the previous hooks, and they are put back right after this read
    // so that the second read below runs without being stopped.
    const RunProgressHooks before = setRunProgressHooks(hooks);
    stfileRsRmCorrect(trace.data(), MAXDATAPTS);
    setRunProgressHooks(before);
    // The stopped read leaves the length, the sample count, the interval and every buffer slot as
    // the small file set them.
    EXPECT_EQ(ul_length, 3000);
    EXPECT_EQ(numsamples, 3000);
    EXPECT_EQ(adinterval, keptInterval);
    EXPECT_TRUE(trace == kept);

    // datafilename still names the large file, so the same read, now without a stop, takes its
    // 1000000 samples at 20 µs, which is 0.02 ms.
    stfileRsRmCorrect(trace.data(), MAXDATAPTS);
    EXPECT_EQ(ul_length, 1000000);
    EXPECT_FLOAT_EQ(adinterval, 0.02f);
    EXPECT_FALSE(trace == kept);
}

TEST_F(AbfHeaderTest, OneSampleScaledByTheHeaderGains) {
    AbfSpec s;
    s.version = 1.5f;
    s.mode = 3;
    s.samplesPerChannel = 10;
    s.adcRange = 10.0f;
    s.adcResolution = 2048;
    s.programmableGain = 0.25f;
    auto b = makeAbf(s);
    // The first sample sits right after the 2048-byte header. With a range of 10 V, 2048 counts
    // and a programmable gain of 0.25, 1000 counts scale to 1000 × 10 / 2048 / 0.25 = 19.53125.
    abf::putI16(b.data(), 2048, 1000);
    // parse sets and checks the length, but its trimmed result is dropped, and the file is read
    // again into a full buffer below.
    parse(tmp.writeBytes("one.abf", b));
    ASSERT_EQ(10, ul_length);
    std::vector<float> v(MAXDATAPTS);
    ASSERT_TRUE(copyToBuffer(datafilename, tmp.path("one.abf")));
    stfileRsRmCorrect(v.data(), MAXDATAPTS);
    EXPECT_FLOAT_EQ(19.53125f, v[0]);
    // Range 0 reads as 10.24 V and resolution 0 as 2048 counts.
    abf::putF32(b.data(), abf::ADC_RANGE, 0.0f);
    abf::putI32(b.data(), abf::ADC_RESOLUTION, 0);
    parse(tmp.writeBytes("defaults.abf", b));
    EXPECT_FLOAT_EQ(10.24f, iADrange);
    EXPECT_FLOAT_EQ(2048.0f, icuscale);
}

TEST_F(AbfHeaderTest, EpisodesArriveEndToEndFromAnyCurrentSection) {
    AbfSpec s;
    s.version = 1.5f;
    s.format = 1;
    s.sweeps = 3;
    s.samplesPerChannel = 400;
    const std::string path = tmp.writeBytes("ep.abf", makeAbf(s));
    // Section 3 is current, yet the parse returns all three sweeps back to back, 3 × 400 = 1200
    // samples, with sweep k starting at (k − 1) × 400.
    currentsection = 3;
    const auto all = parse(path);
    ASSERT_EQ(1200u, all.size());
    EXPECT_EQ(3, numepisodes);
    for (int sweep = 1; sweep <= 3; ++sweep)
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(testing::abfFloatPattern(sweep, 0, i), all[std::size_t((sweep - 1) * 400 + i)]);
}

TEST_F(AbfHeaderTest, TwoChannelFloatFileGivesChannelZeroAtItsOwnInterval) {
    AbfSpec s;
    s.version = 1.5f;
    s.format = 1;
    s.mode = 3;
    s.channels = 2;
    s.samplesPerChannel = 5000;
    s.samplingSeq = {3, 0};   // channel 0 in the second slot
    s.units = "mV";
    // With channel 0 in the second slot, the trace takes slot 1's values. Its interval is 0.02 ms,
    // the time between frames of both channels.
    const auto got = parse(tmp.writeBytes("two.abf", makeAbf(s)));
    ASSERT_EQ(5000u, got.size());
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(testing::abfFloatPattern(1, 1, i), got[std::size_t(i)]);
    EXPECT_FLOAT_EQ(0.02f, adinterval);
    EXPECT_EQ(2, numchannels);
    EXPECT_EQ(5, i_analysisunits);
    EXPECT_EQ(5, i_waveanalysisunits);

    // A partial read counts in frames of both channels.
    READANDPARSE = 1;
    // The runner sets the partial-read choices: start at frame 100, take 50 points and step by 3.
    // Point k is then frame 100 + 3k of channel 0, and the interval becomes 3 × 0.02 = 0.06 ms.
    // The runner and READANDPARSE are reset right after, so later reads are whole.
    setPartialReadPanelRunner([] {
        i_parsereadpos = 100;
        i_parsereadpts = 50;
        i_readparse = 3;
        return 1;
    });
    const auto part = parse(tmp.path("two.abf"));
    setPartialReadPanelRunner(nullptr);
    READANDPARSE = 0;
    ASSERT_EQ(50u, part.size());
    for (int k = 0; k < 50; ++k) ASSERT_EQ(testing::abfFloatPattern(1, 1, 100 + 3 * k), part[std::size_t(k)]) << k;
    EXPECT_FLOAT_EQ(0.06f, adinterval);
}

// Correction > Correct ABF File and File > Read data take the same
// recordings: one without A/D channel 0, or whose sampling sequence lists a
// channel twice, is refused by both in the same words, naming the channels
// it holds, and changes nothing; one with channel 0 in any slot gives both
// the same trace of channel 0.
TEST_F(AbfHeaderTest, CorrectionRefusesTheRecordingsReadDataRefuses) {
    struct Case {
        std::vector<int> sequence;
        const char* fault;   // nullptr: read
    };
    // Each refused case has one fixed text naming its fault. The nullptr cases have channel 0 in
    // the sequence, each channel listed once.
    const Case cases[] = {
        {{1}, "the program reads A/D channel 0, which is not in the file (it holds A/D channel 1)"},
        {{5, 7}, "the program reads A/D channel 0, which is not in the file (it holds A/D channels 5 and 7)"},
        {{0, 0}, "its sampling sequence lists A/D channel 0 more than once (it holds A/D channels 0 and 0)"},
        {{2, 0, 2}, "its sampling sequence lists A/D channel 2 more than once (it holds A/D channels 2, 0 and 2)"},
        {{3, 0}, nullptr},
        {{0, 4, 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sequence));
        // Every sequence is tried with both integer (0) and float (1) data.
        for (int format : {0, 1}) {
            AbfSpec s;
            s.version = 1.5f;
            s.format = format;
            s.mode = 3;
            s.channels = int(c.sequence.size());
            s.samplingSeq = c.sequence;
            s.samplesPerChannel = 300;
            const std::string path = tmp.writeBytes("channels.abf", makeAbf(s));
            testing::resetHeadless();
            // ul_length 77 and the -3 fill are markers that a refused parse must leave as they
            // are.
            ul_length = 77;
            std::vector<float> v(MAXDATAPTS, -3.0f);
            ASSERT_TRUE(copyToBuffer(datafilename, path));
            stfileRsRmCorrect(v.data(), MAXDATAPTS);
            TraceRead viaReadData;
            // readBinaryTrace returns a ReadResult that tests false on refusal and carries the
            // refusal's title and text, so it can be compared with the popup from
            // stfileRsRmCorrect.
            const ReadResult r = readBinaryTrace(path, 1, MAXDATAPTS, viaReadData);
            if (!c.fault) {
                ASSERT_TRUE(r);
                EXPECT_TRUE(ui::test::popups().empty());
                ASSERT_EQ(300, ul_length);
                ASSERT_EQ(300u, viaReadData.values.size());
                // For accepted files both readers give the same 300 samples of channel 0.
                for (int i = 0; i < 300; ++i) ASSERT_FLOAT_EQ(viaReadData.values[std::size_t(i)], v[std::size_t(i)]) << i;
                continue;
            }
            // The expected text is the path, then the case's fault, then a full stop, and both the
            // popup and the returned refusal must carry it word for word.
            const std::string text = path + " could not be read: " + c.fault + ".";
            EXPECT_EQ(-3.0f, v[0]);
            EXPECT_EQ(77, ul_length);
            ASSERT_EQ(1u, ui::test::popups().size());
            EXPECT_EQ("Read Error!", ui::test::popups()[0].title);
            EXPECT_EQ(text, ui::test::popups()[0].text);
            EXPECT_FALSE(r);
            EXPECT_EQ("Read Error!", r.refusal.title);
            EXPECT_EQ(text, r.refusal.text);
        }
    }
}

TEST_F(AbfHeaderTest, RefusedFilesChangeNothing) {
    AbfSpec s;
    s.version = 1.5f;
    s.mode = 3;
    s.samplesPerChannel = 100;
    const auto good = makeAbf(s);
    // Returns a copy of the good file with one field overwritten, choosing the writer by the
    // value's type: putF32 for a float, putI16 for a 2-byte integer and putI32 for any other.
    auto patched = [&](std::size_t at, auto value) {
        auto b = good;
        if constexpr (std::is_same_v<decltype(value), float>) abf::putF32(b.data(), at, value);
        else if constexpr (sizeof(value) == 2) abf::putI16(b.data(), at, value);
        else abf::putI32(b.data(), at, value);
        return b;
    };
    auto truncated = good;
    truncated.resize(good.size() - 2);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* title;
    };
    // Each case breaks one thing, and the title shows which check caught it. A version outside the
    // accepted ones gives a warning, not a read error.
    const std::vector<Case> cases = {
        {"empty", {}, "! File error"},
        {"wrong tag", {'X', 'Y', 'Z', 0}, "! File error"},
        {"header cut", std::vector<unsigned char>(good.begin(), good.begin() + 1000), "Read Error!"},
        {"version 2.0", patched(abf::FILE_VERSION, 2.0f), "! Warning"},
        {"version 0.9", patched(abf::FILE_VERSION, 0.9f), "! Warning"},
        {"samples cut", truncated, "Read Error!"},
        {"17 channels", patched(abf::ADC_NUM_CHANNELS, std::int16_t(17)), "Read Error!"},
        {"channel 16 sampled", patched(abf::ADC_SAMPLING_SEQ, std::int16_t(16)), "Read Error!"},
        {"interval not a number", patched(abf::ADC_SAMPLE_INTERVAL, std::nanf("")), "Read Error!"},
        {"negative count", patched(abf::ACTUAL_ACQ_LENGTH, std::int32_t(-4)), "Read Error!"},
        {"data section beyond the file", patched(abf::DATA_SECTION_PTR, std::int32_t(1 << 20)), "Read Error!"},
        {"unknown format", patched(abf::DATA_FORMAT, std::int16_t(7)), "Read Error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::resetHeadless();
        // These are the markers for a refused read: length 77, interval 0.5 ms, 4 episodes and -3
        // in the buffer must all survive.
        ul_length = 77;
        adinterval = 0.5f;
        numepisodes = 4;
        std::vector<float> v(MAXDATAPTS, -3.0f);
        ASSERT_TRUE(copyToBuffer(datafilename, tmp.writeBytes("bad.abf", c.bytes)));
        stfileRsRmCorrect(v.data(), MAXDATAPTS);
        EXPECT_EQ(-3.0f, v[0]);
        EXPECT_EQ(77, ul_length);
        EXPECT_FLOAT_EQ(0.5f, adinterval);
        EXPECT_EQ(4, numepisodes);
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ(c.title, ui::test::popups()[0].title);
        // Only the version cases are checked for their message text.
        if (std::string(c.title) == "! Warning") {
            EXPECT_EQ(" Invalid ABF file.", ui::test::popups()[0].text);
        }
    }
}

}  // namespace
}  // namespace ivale
