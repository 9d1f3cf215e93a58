// The unit of a trace in its files. Unit codes are those of the analysis
// panel's unit ring (0 channels open, 1 pS, 2 pA, 3 probability, 4 uV,
// 5 mV, 6 nA); an ABF file keeps the unit as the unit text of its channel
// (8 characters, as other readers of ABF files take it), an ATF file as the
// title of its value column.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ivale {

struct TraceUnitNames {
    const char* channelText;    // ABF channel unit text
    const char* columnTitle;    // ATF column title, and the axis name of a recorded trace
    const char* simulatedName;  // axis name of a simulated response (units 0 to 3)
};
inline constexpr int TRACE_UNITS = 7;
inline constexpr TraceUnitNames traceUnitNames[TRACE_UNITS] = {
    {"#", "# Channels Open", "Number of Channels Open"},
    {"pS", "Conductance (pS)", "Total Conductance pS"},
    {"pA", "Current (pA)", "Macroscopic Current pA"},
    {"Po", "Probability (Po)", "Probability"},
    {"uV", "Voltage (uV)", nullptr},
    {"mV", "Voltage (mV)", nullptr},
    {"nA", "Current (nA)", nullptr},
};

// The names of a unit code; null for a code outside 0..6.
const TraceUnitNames* traceUnitNamesOf(int unit);

// The unit code of an ABF channel unit text: its first two characters
// ("pA", "mV", ...), or "#"; none for any other unit.
std::optional<int> unitOfChannelText(const char* text);

// The unit code of an ATF column title: a title this program writes
// ("Current (pA)", and the axis names it wrote before: "Macroscopic Current
// pA", "Probability"), or the unit text in the title's last parentheses
// ("Trace #1 (mV)"); none for any other title.
std::optional<int> unitOfColumnTitle(const std::string& title);

// The titles of the columns of an ATF title line: its quoted fields, or,
// without quotes, its blank-separated words.
std::vector<std::string> columnTitles(const std::string& line);

}  // namespace ivale
