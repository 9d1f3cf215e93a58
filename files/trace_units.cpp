// The unit of a trace in its files. See trace_units.h.
#include "files/trace_units.h"

#include <cctype>
#include <cstring>

namespace ivale {

// Points into the constexpr table, so the names last as long as the program; 2 gives the pA entry,
// while -1 or 7 gives null.
const TraceUnitNames* traceUnitNamesOf(int unit) {
    return unit >= 0 && unit < TRACE_UNITS ? &traceUnitNames[unit] : nullptr;
}

std::optional<int> unitOfChannelText(const char* text) {
    if (!text) return std::nullopt;
    // A leading '#' alone decides unit 0, whatever follows it.
    if (text[0] == '#') return 0;
    // Only the first two characters are compared, so a padded "pA      " or "pAmp" gives 2.
    for (int unit = 1; unit < TRACE_UNITS; ++unit)
        if (std::strncmp(text, traceUnitNames[unit].channelText, 2) == 0) return unit;
    return std::nullopt;
}

namespace {

// An all-blank string gives "". The cast to unsigned char keeps isspace defined for bytes above
// 127.
std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::optional<int> unitOfColumnTitle(const std::string& text) {
    const std::string title = trimmed(text);
    for (int unit = 0; unit < TRACE_UNITS; ++unit) {
        const TraceUnitNames& n = traceUnitNames[unit];
        // Whole titles are tried first, so "Macroscopic Current pA" gives 2 before any parentheses
        // are searched.
        if (title == n.columnTitle || (n.simulatedName && title == n.simulatedName)) return unit;
    }
    // rfind takes the last pair: "Trace #1 (mV)" gives "mV", which is unit 5. A ')' that comes
    // before the last '(' gives none.
    const std::size_t open = title.rfind('('), close = title.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    const std::string inside = trimmed(title.substr(open + 1, close - open - 1));
    // The whole inner text must match, so "(pAmp)" gives none.
    for (int unit = 0; unit < TRACE_UNITS; ++unit)
        if (inside == traceUnitNames[unit].channelText) return unit;
    return std::nullopt;
}

std::vector<std::string> columnTitles(const std::string& line) {
    std::vector<std::string> titles;
    // Any quote switches to quoted fields only: separators between them are dropped, and an
    // unpaired last quote is ignored.
    if (line.find('"') != std::string::npos) {
        for (std::size_t at = line.find('"'); at != std::string::npos;) {
            const std::size_t end = line.find('"', at + 1);
            if (end == std::string::npos) break;
            titles.push_back(line.substr(at + 1, end - at - 1));
            at = line.find('"', end + 1);
        }
        return titles;
    }
    // Runs of whitespace split words, so an unquoted "Time (ms)" gives two titles, "Time" and
    // "(ms)".
    std::string word;
    for (char c : line) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) titles.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) titles.push_back(word);
    return titles;
}

}  // namespace ivale
