// Resident memory of this process from /proc/self/status (kB), for tests that
// check that big zero-filled arrays stay untouched.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace ivale::testing {

inline long procStatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            std::istringstream fields(line.substr(key.size() + 1));
            long kb = -1;
            fields >> kb;
            return kb;
        }
    }
    return -1;
}

inline long residentKb() { return procStatusKb("VmRSS"); }

}  // namespace ivale::testing
