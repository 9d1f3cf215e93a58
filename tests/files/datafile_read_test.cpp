// Reading recorded binary data files through the program's own reader
// (stfileread32 with the sweepio library, and the KDW layout).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/analysis_state.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "shared/trace_commands.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "shared/rc_state.h"
#include "tests/files/files_test_util.h"
#include "tests/sweepio/abf_writer.h"
#include "tests/file_error_text.h"
#include "shared/partial_read.h"
#include "files/abf_layout.h"
#include "tests/program_fixture.h"

namespace ivale {
namespace {

using testing::AbfSpec;
using testing::abfRawPattern;
using testing::fixturePath;
using testing::makeAbf;
using testing::popupShown;
using testing::TempFolder;

// Compares at the fixture README's tolerance.
void expectClose(double expected, double actual, const std::string& what) {
    // The bound is relative, 1e-4 of the expected value, but never below 1e-3 absolute. For
    // -188.3302 it is about 0.0188; for a value near zero it stays at 0.001.
    EXPECT_NEAR(expected, actual, std::max(1e-4 * std::fabs(expected), 1e-3)) << what;
}

// Each test starts from a headless program with a trace buffer of MAXDATAPTS samples all set to -7
// and a made-up previous trace. A refused read can then be told from one that wrote anything,
// which expectUnchanged checks.
class DataFileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetHeadless();
        // -7 is the sentinel. A sample the read does not reach keeps it, as the cut-file tests
        // check at the first index past the read.
        trace.assign(MAXDATAPTS, -7.0f);
        // The read starts with partial reading off, at window position 0 and PARSE_MAX_READ_POINTS
        // points. With no panel runner set, a test that wants a partial read must install
        // acceptWindow or cancelAndRemember itself.
        currentsection = 1;
        READANDPARSE = 0;
        PARSEMAXPTSREAD = 0;
        i_parsereadpos = 0;
        i_parsereadpts = PARSE_MAX_READ_POINTS;
        setPartialReadPanelRunner(nullptr);
        // A previous trace and its settings.
        ul_length = 1234;
        adinterval = 0.01f;
        numepisodes = 9;
        numchannels = 3;
        numsamples = 77;
        totalnumdatapts = 55;
        numpasses = 1;
        i_analysisunits = 1;
        DATATYPE = 1;
    }
    void TearDown() override {
        // The runners are free functions held by the reader. Clearing them stops a runner set in
        // one test from being used in the next.
        setPartialReadPanelRunner(nullptr);
        READANDPARSE = 0;
    }
    // An ASSERT failing in this helper returns from the helper only, so the calling test goes on.
    // `count` is the most samples the reader may put in the buffer; the cut tests pass 1000.
    void read(const std::string& path, int count = MAXDATAPTS) {
        ASSERT_TRUE(copyToBuffer(datafilename, path));
        stfileread32(trace.data(), count);
    }
    // Among the samples, only trace[0] is checked: any read that writes writes from the start of
    // the buffer.
    void expectUnchanged() {
        EXPECT_EQ(-7.0f, trace[0]);
        EXPECT_EQ(1234, ul_length);
        EXPECT_FLOAT_EQ(0.01f, adinterval);
        EXPECT_EQ(9, numepisodes);
        EXPECT_EQ(3, numchannels);
        EXPECT_EQ(77, numsamples);
        EXPECT_EQ(55, totalnumdatapts);
        EXPECT_EQ(1, numpasses);
        EXPECT_EQ(1, DATATYPE);
    }
    std::vector<float> trace;
    TempFolder tmp;
};

// ---------------------------------------------------------------- fixtures
TEST_F(DataFileReadTest, EpisodicFixtureEpisodeByEpisode) {
    const std::string path = fixturePath("130618-1-12.abf");
    IVALE_REQUIRE_FIXTURE(path);
    // Each episode has three first and three last samples of its 50000. The last three sit at
    // indices 49997 to 49999.
    struct Episode {
        int section;
        double first[3], last[3];
    };
    for (const Episode& e : {Episode{1, {-188.3302, -188.3302, -189.8944}, {-190.2072, -191.4586, -192.3971}},
                             Episode{2, {-196.1512, -197.0897, -197.4025}, {-192.7099, -192.0842, -191.7714}},
                             Episode{3, {-200.8438, -200.5309, -199.9053}, {-198.3411, -197.7154, -196.7769}}}) {
        // The same fixture is read three times, choosing the episode through currentsection before
        // each read.
        currentsection = e.section;
        read(path);
        ASSERT_EQ(50000, ul_length);
        EXPECT_NEAR(0.02, adinterval, 1e-7);
        EXPECT_EQ(3, numepisodes);
        EXPECT_EQ(1, numchannels);
        EXPECT_EQ(50000, numsamples);
        // 150000 is 3 episodes of 50000 samples each.
        EXPECT_EQ(150000, totalnumdatapts);
        EXPECT_EQ(2, i_analysisunits);
        EXPECT_EQ(2, i_waveanalysisunits);
        EXPECT_EQ(0, DATATYPE);
        EXPECT_EQ(1, RK5_DATA);
        for (int i = 0; i < 3; ++i) {
            expectClose(e.first[i], trace[std::size_t(i)], "first");
            expectClose(e.last[i], trace[std::size_t(49997 + i)], "last");
        }
    }
    // These are checked once, after the loop. They hold what the last read left.
    EXPECT_FLOAT_EQ(32768.0f, icuscale);
    EXPECT_NEAR(10.24, iADrange, 1e-6);
}

TEST_F(DataFileReadTest, TwoChannelFixtureGivesChannelZeroAtItsOwnInterval) {
    const std::string path = fixturePath("05210017_vc_abf1.abf");
    IVALE_REQUIRE_FIXTURE(path);
    // Section 6 of a six-episode file: the last episode is read.
    currentsection = 6;
    read(path);
    ASSERT_EQ(60000, ul_length);
    EXPECT_NEAR(0.05, adinterval, 1e-7);
    EXPECT_EQ(2, numchannels);
    EXPECT_EQ(6, numepisodes);
    // There are 120000 samples per episode over 2 channels, and 720000 for all 6 episodes. Only
    // channel 0's 60000 reach the trace (ul_length).
    EXPECT_EQ(120000, numsamples);
    EXPECT_EQ(720000, totalnumdatapts);
    const double first[3] = {-111.6028, -111.2976, -111.0229};
    const double last[3] = {-109.0698, -108.5510, -109.3140};
    for (int i = 0; i < 3; ++i) {
        expectClose(first[i], trace[std::size_t(i)], "first");
        expectClose(last[i], trace[std::size_t(59997 + i)], "last");
    }
    // The telegraphed gain of 20 enters the overall gain.
    EXPECT_NEAR(10.0 / ((10.0 / 32768.0 / (0.0005 * 20.0)) * 32768.0), ivpascale, 1e-5);
}

TEST_F(DataFileReadTest, GapFreeFixtureIsOneEpisode) {
    const std::string path = fixturePath("File_axon_2.abf");
    IVALE_REQUIRE_FIXTURE(path);
    currentsection = 1;
    read(path);
    // The whole recording is one episode of 1200000 samples, so its last three are at 1199997 to
    // 1199999.
    ASSERT_EQ(1200000, ul_length);
    EXPECT_EQ(1, numepisodes);
    EXPECT_EQ(1200000, numsamples);
    EXPECT_FLOAT_EQ(1.0f, adinterval);
    EXPECT_EQ(5, i_analysisunits);
    const double first[3] = {-55.2887, -55.2551, -55.2551};
    const double last[3] = {-50.4547, -50.4211, -50.4211};
    for (int i = 0; i < 3; ++i) {
        expectClose(first[i], trace[std::size_t(i)], "first");
        expectClose(last[i], trace[std::size_t(1199997 + i)], "last");
    }
}

// ---------------------------------------------------------------- layout
TEST_F(DataFileReadTest, MultiChannelFileStoresChannelZeroAtTwiceTheStoredInterval) {
    // Two channels sampled 10 µs apart give channel 0 a sample every 20 µs. That is the expected
    // 0.02 ms, with i_readparse at 2.
    AbfSpec s;
    s.channels = 2;
    s.sweeps = 3;
    s.samplesPerChannel = 400;
    s.intervalUs = 10.0f;
    s.units = "mV";
    currentsection = 2;
    read(tmp.writeBytes("two.abf", makeAbf(s)));
    ASSERT_EQ(400, ul_length);
    EXPECT_NEAR(0.02, adinterval, 1e-9);
    EXPECT_EQ(2, i_readparse);
    // The "mV" unit is expected to give unit code 5, as in the display test.
    EXPECT_EQ(5, i_analysisunits);
    // Each raw count becomes 10 / 32768 in the trace's unit.
    const double factor = 10.0 / 32768.0;
    for (int i : {0, 1, 2, 399})
        EXPECT_NEAR(abfRawPattern(2, 0, i) * factor, trace[std::size_t(i)], 1e-5) << i;
}

TEST_F(DataFileReadTest, EpisodeLongerThanTheBufferIsCutWithAMessage) {
    AbfSpec s;
    s.sweeps = 2;
    s.samplesPerChannel = 5000;
    currentsection = 2;
    // The buffer limit of 1000 is below the 5000 samples. The first 1000 are read and a message is
    // shown; trace[999] holds data and trace[1000] keeps the -7 sentinel.
    read(tmp.writeBytes("long.abf", makeAbf(s)), 1000);
    EXPECT_EQ(1000, ul_length);
    EXPECT_TRUE(popupShown("!", "The binary file holds more than 1000 samples, the most this trace holds: only its "
                                "first 1000 were read."))
        << ui::test::lastPopup().text;
    EXPECT_NEAR(abfRawPattern(2, 0, 999) * 10.0 / 32768.0, trace[999], 1e-5);
    EXPECT_EQ(-7.0f, trace[1000]);
}

TEST_F(DataFileReadTest, UnknownUnitKeepsTheUnitCode) {
    AbfSpec s;
    s.units = std::string(1, 'V');   // (a one-letter assignment trips a false GCC 12 warning)
    // The unit code is set to 6 beforehand. A file in "V" must leave it at 6, while "mV" would set
    // 5.
    i_analysisunits = 6;
    read(tmp.writeBytes("v.abf", makeAbf(s)));
    EXPECT_EQ(100, ul_length);
    EXPECT_EQ(6, i_analysisunits);
}

// ---------------------------------------------------------------- partial reads
struct Window {
    // This is the window acceptWindow hands back as if the user had set it on the partial-read
    // panel.
    int position, points, skip;
};
Window answer;
// acceptWindow stands in for the partial-read panel. It writes the window into the globals the
// reader takes it from, sets the read interval to adinterval times the skip, and returns 1, which
// the tests treat as going ahead with the read.
int acceptWindow() {
    i_parsereadpos = answer.position;
    i_parsereadpts = answer.points;
    i_readparse = answer.skip;
    f_parseadinterval = adinterval * float(answer.skip);
    return 1;
}
int proposedSkip = 0;
int proposedPoints = 0;
// cancelAndRemember keeps the skip and point count the reader proposed before calling the panel.
// It then returns 2, which the cancel test expects to leave the trace and settings untouched.
int cancelAndRemember() {
    proposedSkip = i_readparse;
    proposedPoints = i_parsereadpts;
    return 2;
}

// The reader keeps its scratch buffers from read to read: every read gives
// exactly its own file's samples, whatever was read before it (longer or
// shorter files, other channel counts, the same episode of another file,
// partial windows). The files differ in their gain, so that no sample of one
// passes for a sample of another.
TEST_F(DataFileReadTest, EveryReadGivesItsOwnSamplesWhateverWasReadBefore) {
    struct Read {
        int mode, channels, sweeps, samples, episode;
        float gain;                   // a power of two: the expected values are exact
        int position, points, skip;   // points 0: a full read
    };
    // The order matters. Each read follows one of another length, channel count or gain, so
    // samples left in the reader's buffers from the previous file would show up as mismatches.
    const Read reads[] = {
        {3, 2, 1, 70001, 1, 1.0f, 0, 0, 1},      // gap-free, five sweeps of the library
        {5, 1, 3, 20001, 2, 0.5f, 0, 0, 1},      // a shorter episode of another layout
        {3, 2, 1, 70001, 1, 2.0f, 17, 9000, 3},  // a window of a file like the first
        {5, 3, 4, 30000, 2, 0.25f, 0, 0, 1},     // the same episode of a three-channel file
        {5, 1, 3, 20001, 2, 4.0f, 0, 0, 1},      // the second file again, but for its gain
    };
    // `n` names each file apart. After its increment it numbers the reads from 1 in the failure
    // messages.
    int n = 0;
    for (const Read& r : reads) {
        AbfSpec s;
        s.mode = r.mode;
        s.channels = r.channels;
        s.sweeps = r.sweeps;
        s.samplesPerChannel = r.samples;
        s.instrumentScale = r.gain;
        currentsection = r.episode;
        // Only rows with a window turn partial reading on. A full read leaves the installed
        // acceptWindow unused.
        READANDPARSE = r.points > 0 ? 1 : 0;
        answer = {r.position, r.points, r.skip};
        setPartialReadPanelRunner(acceptWindow);
        read(tmp.writeBytes(std::to_string(n++) + ".abf", makeAbf(s)));
        // A partial read gives its window's point count, a full one every sample of channel 0.
        const int expected = r.points > 0 ? r.points : r.samples;
        ASSERT_EQ(expected, ul_length) << "read " << n;
        // The mode 3 (gap-free) files are expected as sweep 1 whatever episode is asked. The mode
        // 5 files give the asked episode's sweep.
        const int sweep = r.mode == 3 ? 1 : r.episode;
        // Because the gains are powers of two, the expected floats are exact and are compared with
        // != rather than a tolerance.
        const float factor = 10.0f / 32768.0f / r.gain;
        int wrong = 0, firstWrong = -1;
        for (int k = 0; k < expected; ++k) {
            // With a window, sample k comes from position + k * skip. In the third row, k = 2
            // reads sample 17 + 2 * 3 = 23.
            const float value = float(abfRawPattern(sweep, 0, r.position + long(k) * r.skip)) * factor;
            // Every mismatch is counted, but `wrong++ == 0` is true only for the first, so
            // firstWrong keeps the first bad index.
            if (trace[std::size_t(k)] != value && wrong++ == 0) firstWrong = k;
        }
        EXPECT_EQ(0, wrong) << "read " << n << ", first wrong sample " << firstWrong;
    }
}

TEST_F(DataFileReadTest, PartialReadOfAMultiChannelFileStaysInWholeFrames) {
    AbfSpec s;
    s.mode = 3;
    s.channels = 3;
    s.samplesPerChannel = 9000;
    s.intervalUs = 5.0f;
    READANDPARSE = 1;
    // The window starts at sample 100, takes 50 points and keeps every 7th. The last one, k = 49,
    // is sample 100 + 343 = 443.
    answer = {100, 50, 7};
    setPartialReadPanelRunner(acceptWindow);
    read(tmp.writeBytes("p.abf", makeAbf(s)));
    ASSERT_EQ(50, ul_length);
    // Channel 0 only, sample 100 + 7k, at seven times the channel's interval.
    for (int k : {0, 1, 49})
        EXPECT_NEAR(abfRawPattern(1, 0, 100 + 7 * k) * 10.0 / 32768.0, trace[std::size_t(k)], 1e-5) << k;
    // 0.015 ms is three channels times 5 µs, just as two channels times 10 µs gave 0.02 above.
    // Keeping every 7th sample multiplies it by 7.
    EXPECT_NEAR(0.015 * 7, adinterval, 1e-7);
    EXPECT_EQ(7, i_readparse);
}

TEST_F(DataFileReadTest, PartialReadWindowIsProposedAndCancellingChangesNothing) {
    AbfSpec s;
    s.mode = 3;
    s.samplesPerChannel = 10000;
    READANDPARSE = 1;
    PARSEMAXPTSREAD = 1;
    // A 10000-sample file fits the trace, so the reader is expected to propose a skip of 1 and all
    // 10000 points. It is also expected to reset the out-of-range position to 0 even though the
    // read is cancelled.
    i_parsereadpos = 20000;   // beyond the file: back to 0
    setPartialReadPanelRunner(cancelAndRemember);
    read(tmp.writeBytes("c.abf", makeAbf(s)));
    expectUnchanged();
    EXPECT_EQ(1, proposedSkip);
    EXPECT_EQ(10000, proposedPoints);
    EXPECT_EQ(0, i_parsereadpos);
}

TEST_F(DataFileReadTest, PartialReadWithoutItsPanelIsRefused) {
    AbfSpec s;
    READANDPARSE = 1;
    // A panel handle of 0 stands for a panel that is not there. The real handle is put back
    // straight after the read so later tests find it.
    const int saved = panelHandleParse;
    panelHandleParse = 0;
    read(tmp.writeBytes("np.abf", makeAbf(s)));
    panelHandleParse = saved;
    expectUnchanged();
    EXPECT_EQ("Read Error!", ui::test::lastPopup().title);
}

// The expected factors are the rounded-up quotient of samples over MAXDATAPTS: exactly MAXDATAPTS
// needs 1, one more needs 2, and twice as many still needs 2.
TEST(ProposedSkipFactor, SmallestFactorThatFitsTheTrace) {
    EXPECT_EQ(1, proposedSkipFactor(100));
    EXPECT_EQ(1, proposedSkipFactor(MAXDATAPTS));
    EXPECT_EQ(2, proposedSkipFactor(MAXDATAPTS + 1));
    EXPECT_EQ(2, proposedSkipFactor(2LL * MAXDATAPTS));
    EXPECT_EQ(3, proposedSkipFactor(4000004));
    EXPECT_EQ(5, proposedSkipFactor(10000000));
}

// ---------------------------------------------------------------- refusals
TEST_F(DataFileReadTest, FileTaggedAbfThatTheLibraryRefusesIsNotReadAsKdw) {
    AbfSpec s;
    std::vector<unsigned char> b = makeAbf(s);
    // The refusal must be the format error for the file itself, not the message of falling back to
    // reading it as a plain binary (KDW) file.
    b.resize(6144 + 100);   // the header claims more samples than the file holds
    read(tmp.writeBytes("cut.abf", b));
    expectUnchanged();
    EXPECT_TRUE(popupShown("! File error", testing::wrongFileFormat(tmp.path("cut.abf"))));
    EXPECT_FALSE(popupShown("Read Binary", std::string(datafilename) +
                                               " is not a valid ABF file\nProceeding to read binary (NOT ABF)"));
}

TEST_F(DataFileReadTest, FailedSweepIsReportedAndNothingChanges) {
    AbfSpec s;
    s.samplingSeq = {1};   // only channel 1 was recorded: channel 0 cannot be read
    read(tmp.writeBytes("ch1.abf", makeAbf(s)));
    expectUnchanged();
    ASSERT_FALSE(ui::test::popups().empty());
    EXPECT_EQ("Read Error!", ui::test::lastPopup().title);
    EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("could not be read"));
}

// A recording that does not hold the channel the trace is read from says so,
// naming the channels it holds; one that holds it among others is read.
TEST_F(DataFileReadTest, RecordingWithoutChannelZeroSaysWhichChannelsItHolds) {
    struct Case {
        std::vector<int> sequence;
        const char* holds;   // nullptr: channel 0 is there and the file is read
    };
    const Case cases[] = {
        {{5, 7}, "A/D channels 5 and 7"},
        {{1}, "A/D channel 1"},
        {{3, 1, 2}, "A/D channels 3, 1 and 2"},
        {{3, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence.size());
        AbfSpec s;
        // The channel count follows the sequence's length, so the header's count and its sampling
        // sequence always agree.
        s.channels = int(c.sequence.size());
        s.samplingSeq = c.sequence;
        // Every case writes the same file name over the last, and the popups are cleared so
        // popupShown sees this case's messages only.
        const std::string path = tmp.writeBytes("channels.abf", makeAbf(s));
        ui::test::clearPopups();
        read(path);
        if (!c.holds) {
            EXPECT_EQ(100, ul_length);
            continue;
        }
        expectUnchanged();
        EXPECT_TRUE(popupShown("Read Error!", path + " could not be read: the program reads A/D channel 0, which is "
                                                     "not in the file (it holds " +
                                                     c.holds + ")."))
            << ui::test::lastPopup().text;
    }
}

// The channel check reads the channel fields of an ABF 1 header only: a file
// of another version (tagged "ABF2") is refused as such, whatever its bytes
// at those places, never as a recording of doubled or missing channels.
TEST_F(DataFileReadTest, FileOfAnotherAbfVersionIsNotJudgedByChannels) {
    std::vector<std::string> refusals;
    // Channel counts of 1, 2 and 3 are written where an ABF 1 header keeps its count. The refusal
    // text must be the same for all three and must never mention A/D channels.
    for (const short channels : {1, 2, 3}) {
        SCOPED_TRACE(channels);
        std::vector<unsigned char> b(4096, 0);
        std::memcpy(b.data(), "ABF2", 4);
        std::memcpy(&b[abf::ADC_NUM_CHANNELS], &channels, 2);   // the sequence at its place is all 0
        const std::string path = tmp.writeBytes("v2.abf", b);
        ui::test::clearPopups();
        read(path);
        expectUnchanged();
        ASSERT_FALSE(ui::test::popups().empty());
        EXPECT_EQ(std::string::npos, ui::test::lastPopup().text.find("A/D channel")) << ui::test::lastPopup().text;
        refusals.push_back(ui::test::lastPopup().title + ": " + ui::test::lastPopup().text);
    }
    EXPECT_EQ(refusals[0], refusals[1]);
    EXPECT_EQ(refusals[0], refusals[2]);
}

TEST_F(DataFileReadTest, EpisodeOutsideTheFileIsRefused) {
    AbfSpec s;
    s.sweeps = 2;
    // Section 3 of a two-sweep file is past its last episode.
    currentsection = 3;
    read(tmp.writeBytes("e.abf", makeAbf(s)));
    expectUnchanged();
    EXPECT_EQ("Read Error!", ui::test::lastPopup().title);
}

// kdwFile builds a KDW test file. It has a 2048-byte zeroed header with the "KDW" tag at the start
// and passes, points and interval at fixed offsets in host byte order, followed by `samples`
// floats where sample i is i * 0.5. `samples` may differ from passes * points, so cut files can be
// built.
std::vector<unsigned char> kdwFile(int passes, int points, float interval, long samples) {
    std::vector<unsigned char> b(2048 + std::size_t(samples) * 4, 0);
    std::memcpy(b.data(), "KDW", 3);
    std::memcpy(&b[32], &passes, 4);
    std::memcpy(&b[48], &points, 4);
    std::memcpy(&b[128], &interval, 4);
    for (long i = 0; i < samples; ++i) {
        float v = float(i) * 0.5f;
        std::memcpy(&b[2048 + std::size_t(i) * 4], &v, 4);
    }
    return b;
}

TEST_F(DataFileReadTest, KdwFileReadsAllPasses) {
    // 3 passes of 1000 points give 3000 samples. The last one is 2999 * 0.5 = 1499.5, and
    // trace[3000] keeps the sentinel.
    read(tmp.writeBytes("k.dat", kdwFile(3, 1000, 0.04f, 3000)));
    EXPECT_EQ(3000, ul_length);
    EXPECT_EQ(3, numpasses);
    EXPECT_FLOAT_EQ(0.04f, adinterval);
    EXPECT_EQ(0, totalnumdatapts);
    EXPECT_EQ(0, DATATYPE);
    EXPECT_EQ(2999 * 0.5f, trace[2999]);
    EXPECT_EQ(-7.0f, trace[3000]);
    EXPECT_EQ(9, numepisodes);   // not a KDW descriptor
}

TEST_F(DataFileReadTest, DamagedBinaryFilesAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* title;
    };
    // wrongTag is a well-formed KDW file with only the tag changed.
    std::vector<unsigned char> wrongTag = kdwFile(1, 10, 0.1f, 10);
    std::memcpy(wrongTag.data(), "XYZ", 3);
    // Files whose tag is not recognised are expected to be refused as file errors. Files tagged
    // KDW but damaged are expected to be refused as read errors. The "more samples" case holds
    // 2999 floats against 3 * 1000 claimed.
    const std::vector<Case> cases = {
        {"empty", {}, "! File error"},
        {"wrong tag", wrongTag, "! File error"},
        {"KDW header cut short", std::vector<unsigned char>{'K', 'D', 'W', 0, 0}, "Read Error!"},
        {"KDW claims more samples than it holds", kdwFile(3, 1000, 0.1f, 2999), "Read Error!"},
        {"KDW with absurd counts", kdwFile(0x7FFFFFFF, 0x7FFFFFFF, 0.1f, 10), "Read Error!"},
        {"KDW with negative counts", kdwFile(-1, 100, 0.1f, 10), "Read Error!"},
        {"KDW with a bad interval", kdwFile(1, 10, std::nanf(""), 10), "Read Error!"},
        {"KDW with a zero interval", kdwFile(1, 10, 0.0f, 10), "Read Error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::test::clearPopups();
        read(tmp.writeBytes("bad.dat", c.bytes));
        expectUnchanged();
        ASSERT_FALSE(ui::test::popups().empty());
        EXPECT_EQ(c.title, ui::test::lastPopup().title);
    }
    ui::test::clearPopups();
    read(tmp.path("missing.dat"));
    expectUnchanged();
    EXPECT_EQ(testing::fileOpenFailedMissing(tmp.path("missing.dat")), ui::test::lastPopup().text);
}

TEST_F(DataFileReadTest, LongKdwFileIsCutWithAMessage) {
    // 2 passes of 600 points give 1200 samples against a limit of 1000, so the same message as for
    // a long ABF episode is expected.
    read(tmp.writeBytes("k.dat", kdwFile(2, 600, 0.1f, 1200)), 1000);
    EXPECT_EQ(1000, ul_length);
    EXPECT_TRUE(popupShown("!", "The binary file holds more than 1000 samples, the most this trace holds: only its "
                                "first 1000 were read."))
        << ui::test::lastPopup().text;
}

// ---------------------------------------------------------------- display
class DataFileDisplayTest : public DataFileReadTest {
protected:
    // The program is started once for the suite so that the panels and their controls exist for
    // every test in it.
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram());
    }
    static int intBox(int panel, int ctrl) {
        // The value starts at -1 so that a failed read of the control, which the EXPECT also
        // reports, cannot pass for one of the positive values expected.
        int v = -1;
        EXPECT_EQ(0, ui::getCtrlVal(panel, ctrl, v));
        return v;
    }
    static double floatBox(int panel, int ctrl) {
        double v = -1;
        EXPECT_EQ(0, ui::getCtrlVal(panel, ctrl, v));
        return v;
    }
};

TEST_F(DataFileDisplayTest, ReadShowsItsValuesOnThePanels) {
    AbfSpec s;
    s.channels = 2;
    s.sweeps = 3;
    s.samplesPerChannel = 300;
    s.intervalUs = 25.0f;
    s.units = "mV";
    currentsection = 2;
    // Two channels 25 µs apart give channel 0 a sample every 0.05 ms, and that value is shown on
    // the main, analysis and RC panels.
    read(tmp.writeBytes("shown.abf", makeAbf(s)));
    ASSERT_EQ(300, ul_length);
    EXPECT_EQ(300, intBox(panelHandle, MAIN_NUMPOINTS));
    EXPECT_EQ(300, intBox(panelHandleAn, ANALYSIS_NUMPOINTS));
    EXPECT_NEAR(0.05, floatBox(panelHandle, MAIN_ADINTERVAL), 1e-7);
    EXPECT_NEAR(0.05, floatBox(panelHandleAn, ANALYSIS_ADINTERVAL), 1e-7);
    EXPECT_NEAR(0.05, floatBox(panelHandleRC, RC_ADINTERVAL), 1e-7);
    for (auto [panel, episode, count] : {std::tuple{panelHandleAn, ANALYSIS_EPISODE, ANALYSIS_NUMEPISODES},
                                         std::tuple{panelHandleWave, WAVE_EPISODE, WAVE_NUMEPISODES},
                                         std::tuple{panelHandleVar, VAR_EPISODE, VAR_NUMEPISODES}}) {
        EXPECT_EQ(2, intBox(panel, episode));
        EXPECT_EQ(3, intBox(panel, count));
    }
    EXPECT_EQ(5, intBox(panelHandleAn, ANALYSIS_UNITS));
    EXPECT_EQ(5, intBox(panelHandleWave, WAVE_UNITS));
    int lines = 0;
    ui::getNumTextBoxLines(panelHandleFileInfo, FILEINFO_INFO, lines);
    // The file information box is expected to hold 16 lines. Its first, sixth and last lines are
    // checked.
    ASSERT_EQ(16, lines);
    std::string first, last, interval;
    ui::getTextBoxLine(panelHandleFileInfo, FILEINFO_INFO, 0, first);
    ui::getTextBoxLine(panelHandleFileInfo, FILEINFO_INFO, 5, interval);
    ui::getTextBoxLine(panelHandleFileInfo, FILEINFO_INFO, lines - 1, last);
    EXPECT_EQ("Episodic Mode (5)", first);
    EXPECT_EQ("Digitization interval (ms) 0.050000", interval);
    EXPECT_EQ("Signal units mV", last);

    // A partial read shows its interval in the main panel's box only, and a
    // KDW read leaves the file information as it was.
    READANDPARSE = 1;
    // This window keeps every 4th sample, so the main panel's interval becomes 0.05 * 4 = 0.2 ms.
    // The analysis panel is expected to keep 0.05.
    answer = {10, 20, 4};
    setPartialReadPanelRunner(acceptWindow);
    read(tmp.path("shown.abf"));
    EXPECT_EQ(20, ul_length);
    EXPECT_NEAR(0.2, floatBox(panelHandle, MAIN_ADINTERVAL), 1e-7);
    EXPECT_NEAR(0.05, floatBox(panelHandleAn, ANALYSIS_ADINTERVAL), 1e-7);
    READANDPARSE = 0;
    // The KDW read comes after the ABF read and must leave the 16 lines of file information as
    // they were.
    read(tmp.writeBytes("k.dat", kdwFile(1, 200, 0.1f, 200)));
    EXPECT_EQ(200, ul_length);
    ui::getNumTextBoxLines(panelHandleFileInfo, FILEINFO_INFO, lines);
    EXPECT_EQ(16, lines);
}

// ---------------------------------------------------------------- loaddatafile
TEST_F(DataFileReadTest, LoadDataFileDispatchesByTag) {
    AbfSpec s;
    const std::string abf = tmp.writeBytes("a.abf", makeAbf(s));
    // The queued path answers the file dialog loaddatafile opens. The ABF file is read (result 1),
    // and its path becomes datafilename.
    ui::test::queueFile(abf);
    EXPECT_EQ(1, loaddatafile(trace.data(), 1000001));
    EXPECT_EQ(100, ul_length);
    EXPECT_EQ(abf, std::string(datafilename));

    // An ATF text file is offered for import as text, and the queued "no" declines it. The result
    // is 0, and the trace keeps the 100 samples of the ABF read.
    const std::string atf = tmp.writeText("t.atf", "ATF 1.0\n0 1\n\"x\"\n1\n2\n");
    ui::test::clearPopups();
    ui::test::queueFile(atf);
    ui::test::queueNo();
    EXPECT_EQ(0, loaddatafile(trace.data(), 1000001));
    EXPECT_TRUE(popupShown("Import File",
                           "Import Single Column Ascii File of Floating Point Numbers in pA or pS ?"));
    EXPECT_EQ(100, ul_length);

    // A cancelled dialog and a path that does not exist both return 0. The missing file is
    // reported with the standard open-failure text.
    ui::test::queueCancel();
    EXPECT_EQ(0, loaddatafile(trace.data(), 1000001));
    ui::test::queueFile(tmp.path("missing.abf"));
    EXPECT_EQ(0, loaddatafile(trace.data(), 1000001));
    EXPECT_EQ(testing::fileOpenFailedMissing(tmp.path("missing.abf")), ui::test::lastPopup().text);
}

}  // namespace
}  // namespace ivale
