// Test helper: the fields of an ABF 1.x header that say what its samples
// are, read here from the file's bytes at their documented offsets, apart
// from the program's reader.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ivale::testing {

struct AbfHeaderBytes {
    bool read = false;          // the file holds a whole 2048-byte header
    std::int32_t samples = 0;   // all samples of all episodes
    std::int32_t episodes = 0;
    float intervalUs = 0.0f;
    std::string unit;           // of physical channel 0, its padding (blanks, NULs) dropped
};

inline AbfHeaderBytes abfHeaderOf(const std::vector<unsigned char>& bytes) {
    AbfHeaderBytes b;
    if (bytes.size() < 2048) return b;
    b.read = true;
    std::memcpy(&b.samples, bytes.data() + 10, 4);
    std::memcpy(&b.episodes, bytes.data() + 16, 4);
    std::memcpy(&b.intervalUs, bytes.data() + 122, 4);
    b.unit.assign(reinterpret_cast<const char*>(bytes.data()) + 602, 8);
    b.unit.erase(b.unit.find_last_not_of(std::string(" \0", 2)) + 1);
    return b;
}

inline AbfHeaderBytes abfHeaderOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> h(2048);
    in.read(reinterpret_cast<char*>(h.data()), std::streamsize(h.size()));
    if (in.gcount() < std::streamsize(h.size())) h.clear();
    return abfHeaderOf(h);
}

}  // namespace ivale::testing
