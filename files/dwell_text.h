// Line tests shared by the dwell-time text readers.
#pragma once

#include <cstring>
#include <string>

namespace ivale::dwelltext {

// Whitespace at the end of a line (CR of CR LF included) is ignored.
inline bool onlySpace(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return *p == '\0';
}

inline bool isBlank(const std::string& line) { return onlySpace(line.c_str()); }

inline bool startsWith(const std::string& line, const char* prefix) {
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

inline std::string lineText(int line) { return "line " + std::to_string(line); }

}  // namespace ivale::dwelltext
