// A trace read from a data file (text, ABF or KDW) and not yet put in place:
// the readers fill one in scratch and say with a ReadResult whether they
// read the file; the command puts it in place (shared/commit_trace.h) only
// then, so that a refused file leaves the trace, the record length, the
// interval and the file's descriptors as they were.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ivale {

struct TraceRead {
    std::vector<float> values;            // the samples, ul_length of them once committed
    std::optional<float> intervalMs;      // adinterval; a text file without one leaves it
    bool intervalOnMainPanelOnly = false; // a partial read shows the new interval on the main panel only
    std::optional<int> episodes;          // numepisodes (a KDW file leaves it)
    bool binary = false;                  // ABF or KDW: the flags of a binary read (DATATYPE 0 ...)
    // Descriptors of a binary file, each set only by the readers that find it.
    std::optional<int> channels, samples, total, passes, readSkip;
    std::optional<float> adcResolution, adcRange, overallGain;
    std::optional<int> unit;              // i_analysisunits: the unit the file names (trace_units.h)
    bool unitsRead = false;               // an ABF file, or an ATF file naming a unit: the unit rings are refreshed
    // A text file the user took as numbers in pA or pS (the import question)
    // that names no unit itself: the trace is a current or a conductance.
    bool currentOrConductance = false;
    std::optional<std::vector<std::string>> fileInformation;   // the file-information panel's lines
    bool announceDone = false;            // a KDW read prints "DONE"
    bool corrected = false;               // the automatic series-resistance correction was applied to it
};

}  // namespace ivale
