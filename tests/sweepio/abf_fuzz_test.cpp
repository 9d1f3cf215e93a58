// Random damage to ABF files, run through the whole sweepio interface. Built
// with the address and undefined-behaviour sanitizers on its own copy of the
// reader, so any read or write outside a buffer stops the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sweepio/sweepio.h"
#include "tests/sweepio/abf_writer.h"

namespace fs = std::filesystem;
using ivale::testing::AbfSpec;
using ivale::testing::makeAbf;
using ivale::testing::writeBytes;

namespace {

// Reads the whole file as bytes; a missing or unreadable file gives an empty vector, which
// shrinkFixture then drops by its size check.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Writes nothing when the field would run past the end, so a field mutation on a truncated buffer
// stays inside it.
void set16(std::vector<unsigned char>& b, std::size_t o, std::int16_t v) {
    if (o + 2 <= b.size()) std::memcpy(&b[o], &v, 2);
}
void set32(std::vector<unsigned char>& b, std::size_t o, std::int32_t v) {
    if (o + 4 <= b.size()) std::memcpy(&b[o], &v, 4);
}
// Unlike the setters, get32 and get16 do no bounds check, so the caller must make sure o plus the
// width fits in the buffer.
std::int32_t get32(const std::vector<unsigned char>& b, std::size_t o) {
    std::int32_t v;
    std::memcpy(&v, &b[o], 4);
    return v;
}
std::int16_t get16(const std::vector<unsigned char>& b, std::size_t o) {
    std::int16_t v;
    std::memcpy(&v, &b[o], 2);
    return v;
}

// A recorded file cut down to a few sweeps, with its counts made to fit.
std::vector<unsigned char> shrinkFixture(const std::string& path) {
    std::vector<unsigned char> b = readFile(path);
    // Files under 6144 bytes are dropped before any header read, which keeps the reads at offsets
    // 8, 40 and 120 inside the buffer.
    if (b.size() < 6144) return {};
    // The data start is stored as a count of 512-byte blocks, so a stored 4 means byte 2048; it
    // must lie inside the file.
    const std::size_t data = std::size_t(get32(b, 40)) * 512;
    const int nch = get16(b, 120);
    const int mode = get16(b, 8);
    if (nch < 1 || data >= b.size()) return {};
    int perSweep = 0, sweeps = 0;
    // Mode 3 keeps a single block of 20000 samples per channel. Any other mode keeps three sweeps
    // of 1500 per channel and writes that size back at offset 138. For example, nch 2 gives
    // perSweep 3000 and a total of 9000.
    if (mode == 3) {
        perSweep = 20000 * nch;
        sweeps = 1;
    } else {
        perSweep = 1500 * nch;
        sweeps = 3;
        set32(b, 138, perSweep);
    }
    set32(b, 10, perSweep * sweeps);
    set32(b, 16, sweeps);
    // Samples are taken as two bytes each, so the 9000-sample example keeps data plus 18000 bytes;
    // std::min means the file is never grown.
    b.resize(std::min(b.size(), data + std::size_t(perSweep) * sweeps * 2));
    return b;
}

// Header fields worth hitting with extreme values.
const std::size_t kFieldOffsets[] = {4,   8,   10,  14,  16,  32,  40,  92,   96,   100,
                                     120, 122, 130, 138, 244, 252, 262, 264,  268,  410,
                                     412, 414, 730, 922, 986, 1050, 1114, 4512, 4576};

void mutate(std::vector<unsigned char>& b, std::mt19937& rng) {
    // Gives a uniform value in 0..n-1. n must be nonzero, so every call with a size is guarded or
    // adds one.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    // Kind 5 applies both header mutations. Kinds 2 to 4 each apply one damage of their own.
    const int kind = int(pick(6));
    if (kind == 0 || kind == 5) {   // flip a few header bytes
        // The byte flips stay within the first 6144 bytes. XOR with 1..255 always changes the
        // chosen byte, though a byte picked twice can flip back.
        const std::size_t span = std::min<std::size_t>(b.size(), 6144);
        if (span == 0) return;
        for (std::size_t n = 1 + pick(8); n > 0; --n) b[pick(span)] ^= std::uint8_t(1 + pick(255));
    }
    if (kind == 1 || kind == 5) {   // an extreme value in a header field
        static const std::int32_t ints[] = {0, 1, -1, 2, 3, 16, 17, 511, 512, 6144, 32767, -32768,
                                            std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min(), 0x40000000};
        static const float floats[] = {0.0f, -1.0f, 1e-30f, 1e30f, std::numeric_limits<float>::infinity(),
                                       std::nanf(""), 2.0f, 1.6f, 0.5f};
        const std::size_t o = kFieldOffsets[pick(std::size(kFieldOffsets))];
        switch (pick(3)) {
        // The 16-bit case keeps only the low bits of the value, so 0x40000000 lands as 0.
        case 0: set16(b, o, static_cast<std::int16_t>(ints[pick(std::size(ints))])); break;
        case 1: set32(b, o, ints[pick(std::size(ints))]); break;
        default: {
            float f = floats[pick(std::size(floats))];
            if (o + 4 <= b.size()) std::memcpy(&b[o], &f, 4);
        }
        }
    }
    // pick(size + 1) can give anything from 0 to the full size, so both an empty file and an
    // unchanged one can come out.
    if (kind == 2) b.resize(pick(b.size() + 1));   // truncate anywhere
    if (kind == 3) {                                 // random tail
        // Appends up to 4095 random bytes past the end.
        for (std::size_t n = pick(4096); n > 0; --n) b.push_back(std::uint8_t(pick(256)));
    }
    if (kind == 4) {                                 // random bytes anywhere
        if (b.empty()) return;
        for (std::size_t n = 1 + pick(64); n > 0; --n) b[pick(b.size())] = std::uint8_t(pick(256));
    }
}

// Runs every export over a file; buffers are sized exactly as the library
// asks, so an overrun is caught by the sanitizer.
void exercise(const std::string& path) {
    int format = 0;
    // The result is ignored; the call is only made to see that it stays inside its buffers.
    IsABFFile(path.c_str(), &format);
    int handle = 0;
    unsigned maxSamples = 0, sweeps = 0;
    // Files the reader refuses end here, so the remaining calls only run on opened handles.
    if (!OpenABFFile(path.c_str(), &handle, &maxSamples, &sweeps)) return;
    int samples = 0, episodes = 0;
    short mode = 0, channels = 0;
    GetActualSamples(handle, &samples);
    GetActualEpisodes(handle, &episodes);
    GetOperationMode(handle, &mode);
    GetNumChannels(handle, &channels);
    ASSERT_GT(maxSamples, 0u);
    // The buffer is exactly maxSamples long, so any sweep read that writes past it stops the test
    // under the sanitizer.
    std::vector<float> buffer(maxSamples);
    // Capped at 40 so a damaged, huge sweep count does not make each case slow.
    const unsigned lastSweep = std::min(sweeps, 40u);
    // Channels -1 through 16 probe indices below and above any real channel count.
    for (int c = -1; c <= 16; ++c) {
        float f, s, g1, g2, g3, g4, range, interval;
        int resolution;
        char units[8];
        GetChannelGain(handle, c, &f, &s);
        GetADIntervals(handle, c, &g1, &g2, &g3, &g4, &range, &resolution, &interval);
        GetADUnits(handle, c, units);
        // Tries sweep 0, the first and the last, and one past the end on each channel, probing
        // both edges of the range.
        for (unsigned sw : {0u, 1u, lastSweep, sweeps, sweeps + 1}) {
            unsigned n = 0;
            if (ReadSweepData(handle, c, sw, buffer.data(), &n)) {
                ASSERT_LE(n, maxSamples);
            }
            double t;
            GetSweepStartTime(handle, c, sw, &t);
        }
    }
    // A second pass walks the real sweeps on channel 0 from 1 up to the cap.
    for (unsigned sw = 1; sw <= lastSweep; ++sw) {
        unsigned n = 0, pos = 0;
        ReadSweepData(handle, 0, sw, buffer.data(), &n);
        GetSweepSamples(handle, sw, &n, &pos);
        double t;
        GetSweepDuration(handle, sw, &t);
    }
    double t;
    GetFileDuration(handle, 0, &t);
    CloseABFFile(handle);
}

TEST(AbfFuzz, RandomDamageNeverLeavesTheBuffers) {
    std::vector<std::vector<unsigned char>> seeds;
    // Recorded files are optional; missing ones are reported and the synthetic seeds below still
    // run.
    for (const char* name : {"130618-1-12.abf", "05210017_vc_abf1.abf", "File_axon_2.abf"}) {
        const std::string path = std::string(IVALE_TESTDATA_DIR) + "/abf/" + name;
        if (fs::exists(path)) {
            auto b = shrinkFixture(path);
            if (!b.empty()) seeds.push_back(std::move(b));
        } else {
            std::printf("test data not found: %s (synthetic files only)\n", path.c_str());
        }
    }
    {
        AbfSpec s;
        s.channels = 2;
        s.samplesPerChannel = 300;
        seeds.push_back(makeAbf(s));
        s.version = 1.3f;
        s.telegraphChannels = {1};
        s.telegraphGain = 5.0f;
        seeds.push_back(makeAbf(s));
        AbfSpec g;
        g.mode = 3;
        g.format = 1;
        g.channels = 3;
        g.samplesPerChannel = 20000;
        seeds.push_back(makeAbf(g));
        AbfSpec v;
        v.mode = 1;
        v.channels = 2;
        v.variableLengths = {10, 200, 3, 50};
        seeds.push_back(makeAbf(v));
    }

    // The process id in the name keeps parallel runs from sharing one case file.
    const fs::path dir = fs::temp_directory_path() / ("ivale_abf_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "case.abf").string();
    // A fixed seed makes all 3000 cases repeat exactly, so a reported case number can be
    // reproduced.
    std::mt19937 rng(20240611u);
    constexpr int kCases = 3000;
    int opened = 0;
    for (int i = 0; i < kCases; ++i) {
        // Seeds are used in turn, and every third case is mutated twice.
        std::vector<unsigned char> b = seeds[std::size_t(i) % seeds.size()];
        mutate(b, rng);
        if (i % 3 == 0) mutate(b, rng);
        ASSERT_TRUE(writeBytes(path, b));
        exercise(path);
        // An ASSERT inside exercise only returns from exercise, so this check stops the loop and
        // names the failing case.
        if (HasFatalFailure()) FAIL() << "case " << i;
        int h;
        unsigned m = 0, n = 0;
        if (OpenABFFile(path.c_str(), &h, &m, &n)) {
            ++opened;
            CloseABFFile(h);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Both sides of the checks were reached.
    EXPECT_GT(opened, kCases / 20);
    EXPECT_LT(opened, kCases);
}

}  // namespace
