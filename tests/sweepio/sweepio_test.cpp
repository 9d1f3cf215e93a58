// The ABF access library against the recorded fixtures, against small files
// of known content, and against damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/abffio/abffio.h"
#include "sweepio/sweepio.h"
#include "tests/sweepio/abf_writer.h"

namespace fs = std::filesystem;
using ivale::testing::AbfSpec;
using ivale::testing::abfFloatPattern;
using ivale::testing::abfRawPattern;
using ivale::testing::makeAbf;
using ivale::testing::writeBytes;

namespace {

// The data directory comes from the build through IVALE_TESTDATA_DIR. The path is built whether or
// not the file exists, so callers guard it with REQUIRE_FIXTURE before opening.
std::string fixture(const char* name) {
    return std::string(IVALE_TESTDATA_DIR) + "/abf/" + name;
}

// Open file descriptors of this process: the library's files are closed
// exactly when this drops.
int openFds() {
    // This only works where /proc exists. Any descriptor the iteration itself uses is counted the
    // same way in every call, so tests compare counts taken before and after, never absolute
    // values.
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// GTEST_SKIP returns from the enclosing test body. Used inside a loop over fixtures, one missing
// file therefore skips that case and all cases after it. The bare if also means the macro must
// stand as a whole statement.
#define REQUIRE_FIXTURE(path)                                                   \
    if (!fs::exists(path)) GTEST_SKIP() << "test data not found: " << (path)

class TempDir {
public:
    TempDir() {
        // The process id keeps parallel test processes apart. The counter keeps apart the several
        // TempDirs one process makes, so two tests never share files.
        dir_ = fs::temp_directory_path() /
               ("ivale_sweepio_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(dir_);
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        // Returns the full path, ready to pass to the library's C functions as c_str().
        std::string p = (dir_ / name).string();
        writeBytes(p, bytes);
        return p;
    }

private:
    fs::path dir_;
    // This is one counter per process, shared by every TempDir and incremented once per
    // construction.
    static inline int counter_ = 0;
};

// Compares at the README's tolerance: 1e-4 relative, 1e-3 absolute near zero.
void expectClose(double expected, double actual, const std::string& what) {
    // For example, an expected value of -188.3302 allows 0.0188 and 11625.3657 allows about 1.16.
    // Below a magnitude of 10 the 1e-3 floor takes over.
    const double tol = std::max(1e-4 * std::fabs(expected), 1e-3);
    EXPECT_NEAR(expected, actual, tol) << what;
}

struct Opened {
    // The handle is left at 0 when opening fails, since the helper checks with EXPECT and the test
    // goes on.
    int handle = 0;
    // This is the longest sweep per channel, used as the read buffer's size. For variable-length
    // files it is larger than the short sweeps.
    unsigned maxSamples = 0;
    unsigned sweeps = 0;
};

Opened openOrFail(const std::string& path) {
    Opened o;
    // EXPECT rather than ASSERT so the helper can return a value. A failed open is reported, and
    // later calls then run on the zero handle.
    EXPECT_EQ(1, OpenABFFile(path.c_str(), &o.handle, &o.maxSamples, &o.sweeps)) << path;
    return o;
}

std::vector<float> readSweep(const Opened& o, int channel, unsigned sweep) {
    // The buffer is sized for the longest sweep, then cut to the count the library reports. If the
    // read fails, n stays 0 and the result is empty.
    std::vector<float> buf(o.maxSamples);
    unsigned n = 0;
    EXPECT_EQ(1, ReadSweepData(o.handle, channel, sweep, buf.data(), &n));
    buf.resize(n);
    return buf;
}

// ---------------------------------------------------------------- fixtures
struct SweepValues {
    // Sweeps are numbered from 1.
    unsigned sweep;
    int channel;
    // These are the first and last three samples of the sweep in physical units, compared with
    // expectClose.
    double first[3];
    double last[3];
};

struct FixtureCase {
    const char* file;
    short mode;
    short channels;
    unsigned sweeps;
    // Multiplying by channels gives the stored sample count. For the two-channel file that is 6 x
    // 60000 x 2 = 720000.
    unsigned samplesPerSweep;     // per channel
    float intervalUs;             // between stored samples
    const char* units;
    std::vector<SweepValues> values;
};

const std::vector<FixtureCase>& fixtureCases() {
    // Built once on first call and shared by every later call.
    static const std::vector<FixtureCase> cases = {
        {"130618-1-12.abf", 5, 1, 3, 50000, 20.0f, "pA",
         {{1, 0, {-188.3302, -188.3302, -189.8944}, {-190.2072, -191.4586, -192.3971}},
          {2, 0, {-196.1512, -197.0897, -197.4025}, {-192.7099, -192.0842, -191.7714}},
          {3, 0, {-200.8438, -200.5309, -199.9053}, {-198.3411, -197.7154, -196.7769}}}},
        {"05210017_vc_abf1.abf", 5, 2, 6, 60000, 25.0f, "pA",
         {{1, 0, {-136.2915, -135.0098, -135.6506}, {-133.2397, -134.8877, -136.6272}},
          {1, 1, {11625.3657, 11624.1450, 11626.5864}, {11630.8588, 11629.0278, 11630.8588}},
          {6, 0, {-111.6028, -111.2976, -111.0229}, {-109.0698, -108.5510, -109.3140}},
          {6, 1, {11630.2485, 11632.0795, 11632.6899}, {11629.0278, 11631.4692, 11631.4692}}}},
    };
    return cases;
}

TEST(SweepioFixtures, EpisodicFilesMatchIndependentReaders) {
    for (const FixtureCase& fc : fixtureCases()) {
        const std::string path = fixture(fc.file);
        REQUIRE_FIXTURE(path);
        SCOPED_TRACE(fc.file);
        int format = -1;
        ASSERT_EQ(1, IsABFFile(path.c_str(), &format));
        // Format 0 means int16 samples.
        EXPECT_EQ(0, format);
        Opened o = openOrFail(path);
        EXPECT_EQ(fc.sweeps, o.sweeps);
        EXPECT_EQ(fc.samplesPerSweep, o.maxSamples);
        short mode = 0, channels = 0;
        int episodes = 0, samples = 0;
        ASSERT_EQ(1, GetOperationMode(o.handle, &mode));
        ASSERT_EQ(1, GetNumChannels(o.handle, &channels));
        ASSERT_EQ(1, GetActualEpisodes(o.handle, &episodes));
        ASSERT_EQ(1, GetActualSamples(o.handle, &samples));
        EXPECT_EQ(fc.mode, mode);
        EXPECT_EQ(fc.channels, channels);
        EXPECT_EQ(int(fc.sweeps), episodes);
        EXPECT_EQ(int(fc.sweeps * fc.samplesPerSweep * unsigned(fc.channels)), samples);
        float ig, pg, sg, gm, range, interval;
        int resolution;
        ASSERT_EQ(1, GetADIntervals(o.handle, 0, &ig, &pg, &sg, &gm, &range, &resolution, &interval));
        EXPECT_FLOAT_EQ(fc.intervalUs, interval);
        EXPECT_EQ(32768, resolution);
        for (int c = 0; c < fc.channels; ++c) {
            // The buffer is zero-filled and larger than 8 because GetADUnits writes 8 bytes
            // without a terminator, as a later test checks. The extra zeros make it a C string for
            // EXPECT_STREQ.
            char units[10] = {};
            ASSERT_EQ(1, GetADUnits(o.handle, c, units));
            EXPECT_STREQ(fc.units, units);
        }
        for (const SweepValues& v : fc.values) {
            std::vector<float> data = readSweep(o, v.channel, v.sweep);
            ASSERT_EQ(fc.samplesPerSweep, data.size());
            const std::string where = "sweep " + std::to_string(v.sweep) + " channel " +
                                      std::to_string(v.channel);
            for (int i = 0; i < 3; ++i) {
                expectClose(v.first[i], data[std::size_t(i)], where + " first");
                // size() - 3 + i walks the last three samples in order.
                expectClose(v.last[i], data[data.size() - 3 + std::size_t(i)], where + " last");
            }
        }
        EXPECT_EQ(1, CloseABFFile(o.handle));
    }
}

TEST(SweepioFixtures, TelegraphedGainOfTheTwoChannelFile) {
    const std::string path = fixture("05210017_vc_abf1.abf");
    REQUIRE_FIXTURE(path);
    Opened o = openOrFail(path);
    float ig, pg, sg, gm, range, interval;
    int resolution;
    ASSERT_EQ(1, GetADIntervals(o.handle, 0, &ig, &pg, &sg, &gm, &range, &resolution, &interval));
    // gm is the telegraphed gain of channel 0 recorded in the file.
    EXPECT_FLOAT_EQ(20.0f, gm);
    EXPECT_FLOAT_EQ(10.0f, range);
    float factor = 0, shift = 1;
    ASSERT_EQ(1, GetChannelGain(o.handle, 0, &factor, &shift));
    // The expected factor divides range by resolution and by 0.0005 times the telegraphed 20: 10 /
    // 32768 / 0.01 ≈ 0.0305 per count.
    EXPECT_NEAR(10.0 / 32768.0 / (0.0005 * 20.0), factor, 1e-7);
    EXPECT_EQ(0.0f, shift);
    CloseABFFile(o.handle);
}

TEST(SweepioFixtures, GapFreeFileComesInConsecutiveSweeps) {
    const std::string path = fixture("File_axon_2.abf");
    REQUIRE_FIXTURE(path);
    Opened o = openOrFail(path);
    EXPECT_EQ(16384u, o.maxSamples);
    // A gap-free file is cut into sweeps of 16384 samples, rounded up. 1200000 samples give 73
    // full sweeps plus one of 3968, so 74.
    EXPECT_EQ((1200000u + 16383u) / 16384u, o.sweeps);
    short mode = 0;
    int samples = 0;
    GetOperationMode(o.handle, &mode);
    GetActualSamples(o.handle, &samples);
    EXPECT_EQ(3, mode);
    EXPECT_EQ(1200000, samples);
    float ig, pg, sg, gm, range, interval;
    int resolution;
    GetADIntervals(o.handle, 0, &ig, &pg, &sg, &gm, &range, &resolution, &interval);
    EXPECT_FLOAT_EQ(1000.0f, interval);
    char units[10] = {};
    GetADUnits(o.handle, 0, units);
    EXPECT_STREQ("mV", units);
    std::vector<float> all;
    for (unsigned s = 1; s <= o.sweeps; ++s) {
        std::vector<float> part = readSweep(o, 0, s);
        all.insert(all.end(), part.begin(), part.end());
    }
    ASSERT_EQ(1200000u, all.size());
    const double first[3] = {-55.2887, -55.2551, -55.2551};
    const double last[3] = {-50.4547, -50.4211, -50.4211};
    for (int i = 0; i < 3; ++i) {
        expectClose(first[i], all[std::size_t(i)], "first");
        expectClose(last[i], all[all.size() - 3 + std::size_t(i)], "last");
    }
    double ms = 0;
    EXPECT_EQ(1, GetFileDuration(o.handle, 12345, &ms));
    // 1200000 samples at 1000 µs each take 1.2e6 ms. The second argument, 12345, does not enter
    // the expected value.
    EXPECT_NEAR(1200000.0, ms, 1e-6);
    CloseABFFile(o.handle);
}

// ---------------------------------------------------------------- known content
TEST(SweepioSynthetic, ScalesCountsWithEveryGainAndOffset) {
    TempDir tmp;
    struct Case {
        const char* name;
        float version;
        // With the default sampling sequence, channel 1 is also slot 1, so the writer puts the
        // telegraph on the second stored channel.
        int telegraph;   // channel with telegraph on, or -1
    };
    // "new" writes the telegraph into the 6144-byte header's per-channel fields. "old" uses a
    // 2048-byte header, where it goes through the autosample fields. "none" checks that both
    // channels keep a gain of 1.
    for (const Case& c : {Case{"new", 1.83f, 1}, Case{"old", 1.3f, 1}, Case{"none", 1.83f, -1}}) {
        SCOPED_TRACE(c.name);
        AbfSpec s;
        s.version = c.version;
        s.channels = 2;
        s.instrumentScale = 0.002f;
        s.programmableGain = 2.0f;
        s.signalGain = 5.0f;
        s.instrumentOffset = 3.0f;
        s.signalOffset = 0.5f;
        s.adcRange = 10.24f;
        if (c.telegraph >= 0) s.telegraphChannels = {c.telegraph};
        s.telegraphGain = 4.0f;
        const std::string path = tmp.write(std::string(c.name) + ".abf", makeAbf(s));
        Opened o = openOrFail(path);
        for (int ch = 0; ch < 2; ++ch) {
            // 0.002 x 2 x 5 = 0.02, or 0.08 on the telegraphed channel. The factor is then 10.24 /
            // 32768 / 0.02 = 0.015625, or 0.00390625.
            const double gain = 0.002 * 2.0 * 5.0 * (ch == c.telegraph ? 4.0 : 1.0);
            const double factor = 10.24 / 32768.0 / gain;
            float f = 0, sh = 0;
            ASSERT_EQ(1, GetChannelGain(o.handle, ch, &f, &sh));
            EXPECT_NEAR(factor, f, factor * 1e-6);
            // The shift is instrument offset minus signal offset: 3.0 - 0.5 = 2.5, the same on
            // both channels.
            EXPECT_FLOAT_EQ(2.5f, sh);
            float ig, pg, sg, gm, range, interval;
            int resolution;
            GetADIntervals(o.handle, ch, &ig, &pg, &sg, &gm, &range, &resolution, &interval);
            EXPECT_FLOAT_EQ(ch == c.telegraph ? 4.0f : 1.0f, gm);
            EXPECT_FLOAT_EQ(0.002f, ig);
            EXPECT_FLOAT_EQ(2.0f, pg);
            EXPECT_FLOAT_EQ(5.0f, sg);
            std::vector<float> d = readSweep(o, ch, 2);
            ASSERT_EQ(100u, d.size());
            for (long i : {0L, 1L, 57L, 99L})
                EXPECT_NEAR(abfRawPattern(2, ch, i) * factor + 2.5, d[std::size_t(i)], 1e-4);
        }
        CloseABFFile(o.handle);
    }
}

TEST(SweepioSynthetic, FloatSamplesOfSeveralChannelsInTheirSlots) {
    TempDir tmp;
    AbfSpec s;
    s.format = 1;
    s.channels = 3;
    // Channels are addressed by physical number, while the writer's pattern is keyed by slot.
    // Reading physical 4, 0 and 9 therefore checks the slot lookup.
    s.samplingSeq = {4, 0, 9};   // physical channels in slot order
    s.sweeps = 3;
    s.samplesPerChannel = 70;
    const std::string path = tmp.write("f.abf", makeAbf(s));
    int format = -1;
    ASSERT_EQ(1, IsABFFile(path.c_str(), &format));
    EXPECT_EQ(1, format);
    Opened o = openOrFail(path);
    EXPECT_EQ(3u, o.sweeps);
    EXPECT_EQ(70u, o.maxSamples);
    const int physical[3] = {4, 0, 9};
    for (int slot = 0; slot < 3; ++slot)
        for (unsigned sw = 1; sw <= 3; ++sw) {
            std::vector<float> d = readSweep(o, physical[slot], sw);
            ASSERT_EQ(70u, d.size());
            for (long i = 0; i < 70; ++i)
                ASSERT_EQ(abfFloatPattern(int(sw), slot, i), d[std::size_t(i)]);
        }
    // A channel that was not sampled is refused and the buffer left alone.
    std::vector<float> buf(o.maxSamples, 42.0f);
    unsigned n = 7;
    // Physical channel 1 is in no slot of the sampling sequence.
    EXPECT_EQ(0, ReadSweepData(o.handle, 1, 1, buf.data(), &n));
    EXPECT_EQ(7u, n);
    EXPECT_EQ(42.0f, buf[0]);
    CloseABFFile(o.handle);
}

TEST(SweepioSynthetic, VariableLengthSweepsFromTheSynchArray) {
    TempDir tmp;
    AbfSpec s;
    s.mode = 1;
    s.channels = 2;
    s.variableLengths = {30, 80, 5};
    const std::string path = tmp.write("v.abf", makeAbf(s));
    Opened o = openOrFail(path);
    EXPECT_EQ(3u, o.sweeps);
    // The longest of 30, 80 and 5 samples per channel.
    EXPECT_EQ(80u, o.maxSamples);
    const unsigned lengths[3] = {30, 80, 5};
    for (unsigned sw = 1; sw <= 3; ++sw) {
        std::vector<float> d = readSweep(o, 1, sw);
        ASSERT_EQ(lengths[sw - 1], d.size());
        // With every gain 1 and offset 0, a count scales by range over resolution, 10 / 32768.
        EXPECT_NEAR(abfRawPattern(int(sw), 1, long(d.size()) - 1) * (10.0 / 32768.0), d.back(), 1e-4);
        unsigned samples = 0, position = 0;
        ASSERT_EQ(1, GetSweepSamples(o.handle, sw, &samples, &position));
        EXPECT_EQ(lengths[sw - 1], samples);
    }
    unsigned samples = 0, position = 0;
    GetSweepSamples(o.handle, 3, &samples, &position);
    // The writer stores starts as multiplexed counts, 110 x 2 = 220. The library reports the start
    // per channel: 30 + 80 = 110.
    EXPECT_EQ(110u, position);
    double start = -1;
    ASSERT_EQ(1, GetSweepStartTime(o.handle, 0, 2, &start));
    // The synch start of sweep 2 is 30 x 2 = 60 stored samples. At 10 µs each that is 600 µs, or
    // 0.6 ms.
    EXPECT_NEAR(30 * 2 * 10.0 / 1000.0, start, 1e-9);   // synch start in samples x 10 us
    CloseABFFile(o.handle);
}

TEST(SweepioSynthetic, GapFreeSweepsAreCutAtTheRequestWithAShortLastOne) {
    TempDir tmp;
    AbfSpec s;
    s.mode = 3;
    s.channels = 2;
    s.samplesPerChannel = 40000;
    const std::string path = tmp.write("g.abf", makeAbf(s));
    Opened o;
    o.maxSamples = 5;   // the caller's value is replaced by the library's request
    o.sweeps = 99;
    ASSERT_EQ(1, OpenABFFile(path.c_str(), &o.handle, &o.maxSamples, &o.sweeps));
    // 16384 per channel per sweep. 40000 samples per channel need 3 sweeps, the last holding 7232.
    EXPECT_EQ(16384u, o.maxSamples);
    EXPECT_EQ(3u, o.sweeps);
    std::vector<float> all;
    for (unsigned sw = 1; sw <= 3; ++sw) {
        std::vector<float> d = readSweep(o, 1, sw);
        all.insert(all.end(), d.begin(), d.end());
    }
    ASSERT_EQ(40000u, all.size());
    // 16383 and 16384 sit on each side of the cut between sweeps 1 and 2. 39999 is the last sample
    // of the short third sweep.
    for (long i : {0L, 16383L, 16384L, 39999L})
        EXPECT_NEAR(abfRawPattern(1, 1, i) * (10.0 / 32768.0), all[std::size_t(i)], 1e-4);
    double d3 = 0;
    GetSweepDuration(o.handle, 3, &d3);
    // With two channels at 10 µs each, a channel's samples are 0.02 ms apart. 7232 samples
    // therefore last 144.64 ms.
    EXPECT_NEAR((40000 - 2 * 16384) * 0.02, d3, 1e-9);
    CloseABFFile(o.handle);
}

// ---------------------------------------------------------------- current file
TEST(SweepioCurrentFile, SwitchingFilesClosesTheOneThatWasCurrent) {
    TempDir tmp;
    AbfSpec a;
    a.channels = 1;
    AbfSpec b;
    b.channels = 3;
    const std::string pa = tmp.write("a.abf", makeAbf(a));
    const std::string pb = tmp.write("b.abf", makeAbf(b));
    // The baseline is taken after both files are written and closed, so only descriptors the
    // library holds change the count.
    const int before = openFds();
    Opened oa = openOrFail(pa);
    Opened ob = openOrFail(pb);
    // Opening leaves both files open at once.
    EXPECT_EQ(before + 2, openFds());
    short n = 0;
    ASSERT_EQ(1, GetNumChannels(ob.handle, &n));
    EXPECT_EQ(3, n);
    // The first handle becomes current again: the second file is closed.
    ASSERT_EQ(1, GetNumChannels(oa.handle, &n));
    EXPECT_EQ(1, n);
    EXPECT_EQ(before + 1, openFds());
    // The second handle cannot be made current: both files end closed and
    // nothing is written.
    n = -7;
    EXPECT_EQ(0, GetNumChannels(ob.handle, &n));
    EXPECT_EQ(-7, n);
    EXPECT_EQ(before, openFds());
    // Returns 0 because the failed switch already closed the first file.
    EXPECT_EQ(0, CloseABFFile(oa.handle));
}

TEST(SweepioCurrentFile, IsABFFileLeavesTheCurrentFileAlone) {
    TempDir tmp;
    AbfSpec a;
    a.channels = 2;
    AbfSpec b;
    b.channels = 4;
    const std::string pa = tmp.write("a.abf", makeAbf(a));
    const std::string pb = tmp.write("b.abf", makeAbf(b));
    Opened oa = openOrFail(pa);
    // The baseline is taken while the first file is open, so any descriptor kept or dropped by
    // IsABFFile shows in the count.
    const int open = openFds();
    int format = -1;
    EXPECT_EQ(1, IsABFFile(pb.c_str(), &format));
    EXPECT_EQ(open, openFds());
    short n = 0;
    GetNumChannels(oa.handle, &n);
    // The first file still answers, with its own channel count, so the check of the other file did
    // not replace it.
    EXPECT_EQ(2, n);
    EXPECT_EQ(1, CloseABFFile(oa.handle));
}

TEST(SweepioCurrentFile, UnitsAreNulFilledAndEightCharactersStayUnterminated) {
    TempDir tmp;
    AbfSpec s;
    s.units = "pA";
    Opened o = openOrFail(tmp.write("u2.abf", makeAbf(s)));
    char units[12];
    std::memset(units, 'x', sizeof units);
    ASSERT_EQ(1, GetADUnits(o.handle, 0, units));
    // The writer pads units with blanks. The library hands them back with the padding as NULs.
    EXPECT_EQ(0, std::memcmp(units, "pA\0\0\0\0\0\0", 8));
    // Exactly 8 bytes are written, and no terminator follows.
    EXPECT_EQ('x', units[8]);
    CloseABFFile(o.handle);

    s.units = "abcdefgh";
    o = openOrFail(tmp.write("u8.abf", makeAbf(s)));
    std::memset(units, 'x', sizeof units);
    ASSERT_EQ(1, GetADUnits(o.handle, 0, units));
    EXPECT_EQ(0, std::memcmp(units, "abcdefgh", 8));
    EXPECT_EQ('x', units[8]);
    CloseABFFile(o.handle);
}

TEST(SweepioCurrentFile, SweepAndChannelOutsideTheFileAreRefused) {
    TempDir tmp;
    AbfSpec s;
    s.sweeps = 2;
    Opened o = openOrFail(tmp.write("s.abf", makeAbf(s)));
    std::vector<float> buf(o.maxSamples, 1.5f);
    unsigned n = 3;
    // Sweeps of this file are 1 and 2. 0 and the largest unsigned value test both ends of the
    // range.
    for (unsigned sweep : {0u, 3u, 0xFFFFFFFFu})
        EXPECT_EQ(0, ReadSweepData(o.handle, 0, sweep, buf.data(), &n)) << sweep;
    // Channels run from 0 to 15, so -1, 16 and 1000 fall outside.
    for (int ch : {-1, 16, 1000})
        EXPECT_EQ(0, ReadSweepData(o.handle, ch, 1, buf.data(), &n)) << ch;
    // No refused call wrote the count or the buffer.
    EXPECT_EQ(3u, n);
    EXPECT_EQ(1.5f, buf[0]);
    float f, sh;
    EXPECT_EQ(0, GetChannelGain(o.handle, 16, &f, &sh));
    // No file was opened under this handle.
    EXPECT_EQ(0, ReadSweepData(o.handle + 1000, 0, 1, buf.data(), &n));
}

// ---------------------------------------------------------------- damaged files
// Each case damages a good file; every one must be refused by IsABFFile and
// OpenABFFile with the expected reader error and without touching memory
// outside the buffers (the fuzz test runs the same code under the sanitizers).
struct BadCase {
    int number;
    const char* what;
    // This is compared with the error from isAbfFile, the call that reports a reason. IsABFFile
    // and OpenABFFile only return 0 or 1.
    int error;
    void (*damage)(std::vector<unsigned char>&);
};

// These write through operator[], so the offset must already lie inside the vector. Cases that
// shrink the file resize it instead.
void set16(std::vector<unsigned char>& b, std::size_t o, std::int16_t v) { std::memcpy(&b[o], &v, 2); }
void set32(std::vector<unsigned char>& b, std::size_t o, std::int32_t v) { std::memcpy(&b[o], &v, 4); }
void setf(std::vector<unsigned char>& b, std::size_t o, float v) { std::memcpy(&b[o], &v, 4); }

TEST(SweepioBadFiles, DamagedFilesAreRefusedWithAClearError) {
    using namespace ivale::abffio;
    const std::vector<BadCase> cases = {
        {1, "empty file", ABF_ERR_TOO_SHORT, [](auto& b) { b.clear(); }},
        {2, "tag only", ABF_ERR_TOO_SHORT, [](auto& b) { b.resize(4); }},
        {3, "header cut at 1000 bytes", ABF_ERR_TOO_SHORT, [](auto& b) { b.resize(1000); }},
        {4, "wrong tag", ABF_ERR_NOT_ABF, [](auto& b) { std::memcpy(b.data(), "KDW ", 4); }},
        {5, "ABF2 tag", ABF_ERR_VERSION, [](auto& b) { std::memcpy(b.data(), "ABF2", 4); }},
        {6, "version 2.0", ABF_ERR_VERSION, [](auto& b) { setf(b, 4, 2.0f); }},
        {7, "data cut short", ABF_ERR_TRUNCATED, [](auto& b) { b.resize(6144 + 100); }},
        {8, "more samples claimed than held", ABF_ERR_TRUNCATED,
         [](auto& b) { set32(b, 10, 2000000000); set32(b, 16, 100000); }},
        {9, "more sweeps claimed than recorded", ABF_ERR_BAD_HEADER,
         [](auto& b) { set32(b, 16, 2000000000); }},
        {10, "no channels", ABF_ERR_BAD_HEADER, [](auto& b) { set16(b, 120, 0); }},
        {11, "17 channels", ABF_ERR_BAD_HEADER, [](auto& b) { set16(b, 120, 17); }},
        {12, "negative sample count", ABF_ERR_BAD_HEADER, [](auto& b) { set32(b, 10, -5); }},
        {13, "sweep length not whole frames", ABF_ERR_BAD_HEADER,
         [](auto& b) { set16(b, 120, 3); set16(b, 412, 1); set16(b, 414, 2); }},
        {14, "data pointer past the end", ABF_ERR_TRUNCATED, [](auto& b) { set32(b, 40, 0x7FFFFFFF); }},
        {15, "data pointer inside the header", ABF_ERR_BAD_HEADER, [](auto& b) { set32(b, 40, 1); }},
        {16, "interval not a number", ABF_ERR_BAD_HEADER, [](auto& b) { setf(b, 122, std::nanf("")); }},
        {17, "negative interval", ABF_ERR_BAD_HEADER, [](auto& b) { setf(b, 122, -10.0f); }},
        {18, "unknown data format", ABF_ERR_BAD_HEADER, [](auto& b) { set16(b, 100, 7); }},
        {19, "unknown mode", ABF_ERR_MODE, [](auto& b) { set16(b, 8, 9); }},
        {20, "channel sampled twice", ABF_ERR_BAD_HEADER,
         [](auto& b) { set16(b, 120, 2); set16(b, 412, 0); set32(b, 138, 100); }},
        {21, "sampling sequence out of range", ABF_ERR_BAD_HEADER, [](auto& b) { set16(b, 410, 16); }},
        {22, "zero A/D resolution", ABF_ERR_BAD_HEADER, [](auto& b) { set32(b, 252, 0); }},
        {23, "infinite gain", ABF_ERR_BAD_HEADER,
         [](auto& b) { setf(b, 922, std::numeric_limits<float>::infinity()); }},
        {24, "variable-length without synch array", ABF_ERR_BAD_HEADER,
         [](auto& b) { set16(b, 8, 1); set32(b, 92, 0); }},
        {25, "synch array past the end", ABF_ERR_TRUNCATED,
         [](auto& b) { set16(b, 8, 1); set32(b, 96, 1000000); }},
        {26, "zero-length sweep in the synch array", ABF_ERR_BAD_HEADER,
         [](auto& b) {
             // Mode 1 needs the synch array, which the good file has because it is episodic.
             set16(b, 8, 1);
             std::int32_t ptr;
             std::memcpy(&ptr, &b[92], 4);
             // The header gives the synch array in 512-byte blocks, 13 here, at byte 6656. The +4
             // reaches the length of the first sweep.
             set32(b, std::size_t(ptr) * 512 + 4, 0);
         }},
        {27, "negative points ignored", ABF_ERR_BAD_HEADER, [](auto& b) { set16(b, 14, -1); }},
    };
    TempDir tmp;
    AbfSpec s;   // 2 sweeps of 100 int16 samples, one channel, with a synch array
    // The good file has a 6144-byte header, then 200 int16 samples ending at byte 6544. Its synch
    // array starts at 6656 and the file ends at 6672. Cutting it to 6244 bytes stops it inside the
    // samples.
    const std::vector<unsigned char> good = makeAbf(s);
    for (const BadCase& c : cases) {
        SCOPED_TRACE("bad file " + std::to_string(c.number) + ": " + c.what);
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        const std::string path = tmp.write("bad" + std::to_string(c.number) + ".abf", bytes);
        // format and handle start at sentinels so the tests can see that a refused file leaves the
        // caller's outputs unwritten.
        int error = 0, format = 5;
        EXPECT_FALSE(isAbfFile(path.c_str(), &format, &error));
        EXPECT_EQ(c.error, error) << errorText(error);
        // Every error code the cases produce must also have a text.
        EXPECT_STRNE("", errorText(error));
        EXPECT_EQ(0, IsABFFile(path.c_str(), &format));
        EXPECT_EQ(5, format);
        Opened o;
        o.handle = -3;
        EXPECT_EQ(0, OpenABFFile(path.c_str(), &o.handle, &o.maxSamples, &o.sweeps));
        EXPECT_EQ(-3, o.handle);
    }
    // The undamaged file reads.
    EXPECT_EQ(1, IsABFFile(tmp.write("good.abf", good).c_str(), nullptr));
    // Missing files and directories are refused too.
    int error = 0;
    EXPECT_FALSE(isAbfFile((fs::temp_directory_path() / "no-such-file.abf").c_str(), nullptr, &error));
    EXPECT_EQ(ABF_ERR_OPEN, error);
    // A directory opens as a path but is refused with the same error as a missing file.
    EXPECT_FALSE(isAbfFile(fs::temp_directory_path().c_str(), nullptr, &error));
    EXPECT_EQ(ABF_ERR_OPEN, error);
}

TEST(SweepioBadFiles, OpenFilesAreLimited) {
    TempDir tmp;
    const std::string path = tmp.write("a.abf", makeAbf(AbfSpec{}));
    const int before = openFds();
    std::vector<int> handles;
    // The same file is opened again and again until the library refuses.
    for (;;) {
        Opened o;
        if (!OpenABFFile(path.c_str(), &o.handle, &o.maxSamples, &o.sweeps)) break;
        handles.push_back(o.handle);
        // Stops the loop if the library never refuses.
        ASSERT_LE(handles.size(), 1000u);
    }
    EXPECT_EQ(std::size_t(ivale::abffio::kMaxOpenFiles), handles.size());
    for (int h : handles) CloseABFFile(h);
    // Closing every handle gives back every descriptor the opens took.
    EXPECT_EQ(before, openFds());
}

}  // namespace
