// ABF 1.x header fields that the program writes itself (the ABF writers) and
// reads itself (the header parser of the corrected read), and the template
// header the writers start from. Little-endian; offsets in bytes from the
// start of the file.
//
// Header-only, so that the build-time tool that writes the template files
// beside the program shares it with the program.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ivale::abf {

constexpr std::size_t HEADER_SIZE = 2048;        // header of versions before 1.6
constexpr std::size_t BLOCK_SIZE = 512;          // section pointers count blocks
constexpr std::size_t MAX_CHANNELS = 16;

constexpr std::size_t FILE_TAG = 0;              // "ABF " (the first 3 bytes are checked)
constexpr std::size_t FILE_VERSION = 4;          // float32, 1.0 <= v < 2.0
constexpr std::size_t OPERATION_MODE = 8;        // int16: 3 gap-free, 5 episodic
constexpr std::size_t ACTUAL_ACQ_LENGTH = 10;    // int32, stored samples of all channels
constexpr std::size_t ACTUAL_EPISODES = 16;      // int32
constexpr std::size_t START_DATE = 20;           // int32, yymmdd
constexpr std::size_t START_TIME = 24;           // int32, seconds after midnight
constexpr std::size_t HEADER_VERSION = 32;       // float32
constexpr std::size_t DATA_SECTION_PTR = 40;     // int32, blocks (0 means 4)
constexpr std::size_t DATA_FORMAT = 100;         // int16: 0 int16, 1 float32
constexpr std::size_t ADC_NUM_CHANNELS = 120;    // int16 (0 means 1)
constexpr std::size_t ADC_SAMPLE_INTERVAL = 122; // float32, microseconds between stored samples
constexpr std::size_t SAMPLES_PER_EPISODE = 138; // int32, all channels
constexpr std::size_t ADC_RANGE = 244;           // float32, volts (0 means 10.24)
constexpr std::size_t ADC_RESOLUTION = 252;      // int32, counts (below 1 means 2048)
constexpr std::size_t AUTOSAMPLE_ENABLE = 262;   // int16
constexpr std::size_t AUTOSAMPLE_INSTRUMENT = 266;   // int16
constexpr std::size_t AUTOSAMPLE_ADDIT_GAIN = 268;   // float32 (0 means 1.0)
constexpr std::size_t AUTOSAMPLE_FILTER = 272;       // float32
constexpr std::size_t AUTOSAMPLE_MEMBRANE_CAP = 276; // float32
constexpr std::size_t CREATOR = 294;             // 16 characters
constexpr std::size_t CREATOR_SIZE = 16;
constexpr std::size_t ADC_SAMPLING_SEQ = 410;    // int16 x 16: physical channel of sampled channel k
constexpr std::size_t ADC_UNITS = 602;           // char[8] x 16 by physical channel
constexpr std::size_t ADC_PROGRAMMABLE_GAIN = 730;   // float32 x 16
constexpr std::size_t INSTRUMENT_SCALE = 922;        // float32 x 16
constexpr std::size_t INSTRUMENT_OFFSET = 986;       // float32 x 16
constexpr std::size_t SIGNAL_GAIN = 1050;            // float32 x 16
constexpr std::size_t SIGNAL_OFFSET = 1114;          // float32 x 16
constexpr std::size_t TELEGRAPH_ENABLE = 4512;       // int16 (extended header)
constexpr std::size_t TELEGRAPH_ADDIT_GAIN = 4576;   // float32 x 16 (extended header)

constexpr int MODE_GAP_FREE = 3;
constexpr int MODE_EPISODIC = 5;

// Creator text the writers put in the header.
inline constexpr const char* CREATOR_TEXT = "Ionvale v1.0";

// Template files beside the program.
inline constexpr const char* WRITER_TEMPLATE = "SAMPLABF.DAT";
inline constexpr const char* GAP_FREE_TEMPLATE = "GAPFREE.ABF";
inline constexpr const char* EPISODIC_TEMPLATE = "EPISODE-10.ABF";

// ---- little-endian field access on a header buffer
inline void putI16(unsigned char* h, std::size_t at, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    h[at] = static_cast<unsigned char>(u & 0xFF);
    h[at + 1] = static_cast<unsigned char>(u >> 8);
}
inline void putI32(unsigned char* h, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) h[at + std::size_t(i)] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}
inline void putF32(unsigned char* h, std::size_t at, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putI32(h, at, static_cast<std::int32_t>(bits));
}
inline std::int16_t getI16(const unsigned char* h, std::size_t at) {
    return static_cast<std::int16_t>(std::uint16_t(h[at]) | (std::uint16_t(h[at + 1]) << 8));
}
inline std::int32_t getI32(const unsigned char* h, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t(h[at + std::size_t(i)]) << (8 * i);
    return static_cast<std::int32_t>(u);
}
inline float getF32(const unsigned char* h, std::size_t at) {
    const auto bits = static_cast<std::uint32_t>(getI32(h, at));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The template header: version 1.5, data section at block 4, float samples,
// one A/D channel sampled as physical channel 0 in pA, A/D range 10 V and
// resolution 32768 counts, unit gains, no samples and no episodes yet.
inline std::vector<unsigned char> templateHeader(int mode) {
    std::vector<unsigned char> h(HEADER_SIZE, 0);
    std::memcpy(h.data() + FILE_TAG, "ABF ", 4);
    putF32(h.data(), FILE_VERSION, 1.5f);
    putI16(h.data(), OPERATION_MODE, static_cast<std::int16_t>(mode));
    putF32(h.data(), HEADER_VERSION, 1.5f);
    putI32(h.data(), DATA_SECTION_PTR, 4);
    putI16(h.data(), DATA_FORMAT, 1);
    putI16(h.data(), ADC_NUM_CHANNELS, 1);
    putF32(h.data(), ADC_SAMPLE_INTERVAL, 10.0f);
    putF32(h.data(), ADC_RANGE, 10.0f);
    putI32(h.data(), ADC_RESOLUTION, 32768);
    putF32(h.data(), AUTOSAMPLE_ADDIT_GAIN, 1.0f);
    putF32(h.data(), AUTOSAMPLE_FILTER, 10000.0f);
    std::memcpy(h.data() + CREATOR, CREATOR_TEXT, std::strlen(CREATOR_TEXT));
    for (std::size_t k = 0; k < MAX_CHANNELS; ++k) {
        putI16(h.data(), ADC_SAMPLING_SEQ + 2 * k, k == 0 ? 0 : -1);
        std::memcpy(h.data() + ADC_UNITS + 8 * k, "pA      ", 8);
        putF32(h.data(), ADC_PROGRAMMABLE_GAIN + 4 * k, 1.0f);
        putF32(h.data(), INSTRUMENT_SCALE + 4 * k, 1.0f);
        putF32(h.data(), SIGNAL_GAIN + 4 * k, 1.0f);
    }
    return h;
}

// Start date as yymmdd and start time in seconds after midnight.
inline std::int32_t dateField(int year, int month, int day) { return (year % 100) * 10000 + month * 100 + day; }
inline std::int32_t timeField(int hour, int minute, int second) { return hour * 3600 + minute * 60 + second; }

}  // namespace ivale::abf
