// Test helper: writes small ABF 1.x files of known content, and the raw-count
// pattern their samples follow, so readers can be checked value by value.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ivale::testing {

struct AbfSpec {
    float version = 1.83f;          // below 1.6: 2048-byte header, else 6144
    int mode = 5;                   // 1 variable-length, 3 gap-free, 5 episodic...
    int format = 0;                 // 0 int16, 1 float32
    int channels = 1;
    std::vector<int> samplingSeq;   // physical channel of each slot (default 0, 1, ...)
    int sweeps = 2;                 // modes 2, 4, 5
    int samplesPerChannel = 100;    // per sweep (modes 2, 4, 5) or in all (mode 3)
    std::vector<int> variableLengths;  // mode 1: samples per channel of each sweep
    float intervalUs = 10.0f;       // between two stored (multiplexed) samples
    float adcRange = 10.0f;
    std::int32_t adcResolution = 32768;
    float instrumentScale = 1.0f;   // every channel
    float instrumentOffset = 0.0f;
    float programmableGain = 1.0f;
    float signalGain = 1.0f;
    float signalOffset = 0.0f;
    std::vector<int> telegraphChannels;  // channels with telegraph on
    float telegraphGain = 1.0f;
    std::string units = "pA";       // every channel
    int pointsIgnored = 0;
};

// Raw value of sample i of sweep s (from 1) on slot k: a pattern that differs
// between sweeps and channels and stays within int16.
inline std::int16_t abfRawPattern(int sweep, int slot, long i) {
    return static_cast<std::int16_t>(((sweep * 7919L + slot * 104729L + i * 31L) % 20001L) - 10000L);
}

// Float-format value of the same sample.
inline float abfFloatPattern(int sweep, int slot, long i) {
    return 0.25f * abfRawPattern(sweep, slot, i);
}

namespace detail {
inline void put16(std::vector<unsigned char>& b, std::size_t o, std::int16_t v) {
    std::memcpy(b.data() + o, &v, 2);
}
inline void put32(std::vector<unsigned char>& b, std::size_t o, std::int32_t v) {
    std::memcpy(b.data() + o, &v, 4);
}
inline void putf(std::vector<unsigned char>& b, std::size_t o, float v) {
    std::memcpy(b.data() + o, &v, 4);
}
}  // namespace detail

inline std::vector<unsigned char> makeAbf(const AbfSpec& s) {
    using namespace detail;
    const std::size_t headerSize = s.version < 1.6f ? 2048 : 6144;
    const int nch = s.channels;
    const int bps = s.format == 0 ? 2 : 4;
    // Sweep lengths in samples per channel.
    std::vector<int> lengths;
    if (s.mode == 1) lengths = s.variableLengths;
    else if (s.mode == 3) lengths = {s.samplesPerChannel};
    else lengths.assign(static_cast<std::size_t>(s.sweeps), s.samplesPerChannel);
    long frames = 0;
    for (int l : lengths) frames += l;

    const std::size_t dataOffset = headerSize + std::size_t(s.pointsIgnored) * bps;
    std::size_t synchOffset = 0;
    std::size_t dataEnd = dataOffset + std::size_t(frames) * nch * bps;
    std::size_t total = dataEnd;
    if (s.mode == 1 || s.mode == 5) {
        synchOffset = (dataEnd + 511) / 512 * 512;
        total = synchOffset + lengths.size() * 8;
    }
    std::vector<unsigned char> b(total, 0);
    std::memcpy(b.data(), "ABF ", 4);
    putf(b, 4, s.version);
    put16(b, 8, static_cast<std::int16_t>(s.mode));
    put32(b, 10, static_cast<std::int32_t>(frames * nch));
    put16(b, 14, static_cast<std::int16_t>(s.pointsIgnored));
    put32(b, 16, static_cast<std::int32_t>(lengths.size()));
    putf(b, 32, s.version);
    put32(b, 40, static_cast<std::int32_t>(headerSize / 512));
    if (synchOffset) {
        put32(b, 92, static_cast<std::int32_t>(synchOffset / 512));
        put32(b, 96, static_cast<std::int32_t>(lengths.size()));
    }
    put16(b, 100, static_cast<std::int16_t>(s.format));
    put16(b, 120, static_cast<std::int16_t>(nch));
    putf(b, 122, s.intervalUs);
    putf(b, 130, 0.0f);   // synch times in samples
    put32(b, 138, s.mode == 3 ? 512 : s.samplesPerChannel * nch);
    put32(b, 146, static_cast<std::int32_t>(lengths.size()));
    putf(b, 244, s.adcRange);
    put32(b, 252, s.adcResolution);
    for (int k = 0; k < 16; ++k) {
        int c = k < static_cast<int>(s.samplingSeq.size()) ? s.samplingSeq[std::size_t(k)]
                                                           : (k < nch ? k : -1);
        put16(b, 410 + 2 * k, static_cast<std::int16_t>(c));
        put16(b, 378 + 2 * k, static_cast<std::int16_t>(k));
        std::string u = s.units;
        u.resize(8, ' ');
        std::memcpy(b.data() + 602 + 8 * k, u.data(), 8);
        putf(b, 730 + 4 * k, s.programmableGain);
        putf(b, 922 + 4 * k, s.instrumentScale);
        putf(b, 986 + 4 * k, s.instrumentOffset);
        putf(b, 1050 + 4 * k, s.signalGain);
        putf(b, 1114 + 4 * k, s.signalOffset);
        if (headerSize >= 6144) putf(b, 4576 + 4 * k, 1.0f);
    }
    for (int c : s.telegraphChannels) {
        if (headerSize >= 6144) {
            put16(b, 4512 + 2 * c, 1);
            putf(b, 4576 + 4 * c, s.telegraphGain);
        } else {   // older headers telegraph one channel through the autosample fields
            put16(b, 262, 1);
            put16(b, 264, static_cast<std::int16_t>(c));
            putf(b, 268, s.telegraphGain);
        }
    }
    // Samples, multiplexed frame by frame.
    std::size_t o = dataOffset;
    long start = 0;
    for (std::size_t sw = 0; sw < lengths.size(); ++sw) {
        for (long i = 0; i < lengths[sw]; ++i)
            for (int k = 0; k < nch; ++k) {
                // Gap-free files number all samples as sweep 1.
                const int sweepNo = s.mode == 3 ? 1 : int(sw) + 1;
                if (s.format == 0) put16(b, o, abfRawPattern(sweepNo, k, i));
                else putf(b, o, abfFloatPattern(sweepNo, k, i));
                o += std::size_t(bps);
            }
        if (synchOffset) {
            put32(b, synchOffset + 8 * sw, static_cast<std::int32_t>(start * nch));
            put32(b, synchOffset + 8 * sw + 4, lengths[sw] * nch);
        }
        start += lengths[sw];
    }
    return b;
}

inline bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace ivale::testing
