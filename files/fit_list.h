// Fit lists ("*.lst"): a parameter file and the data and stimulus files of
// the trace slots of the waveform fit. A list is "LIST", the parameter
// file's line, the count of pairs, then a data line and a stimulus line for
// each pair: pair N is slot N, and a pair of empty lines stands for a slot
// left empty, so that every slot reads back into its own place.
#pragma once

#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

// Names as the list's lines give them. A data line names its file as
// written; fitListDataName is the name an older list may mean by it, its last
// component cut three characters after its first '.' ("cell7.abf.bak" for
// cell7.abf), tried when the name as written is not found. A stimulus line
// names its file with the extension of its last component replaced by ".stm"
// ("jump.10ms.stm" stays, "stim1.txt" is stim1.stm); the parameter line the
// file part with its extension replaced by ".mod". Folders stay as written.
std::string fitListDataName(const std::string& line);
std::string fitListStimulusName(const std::string& line);
std::string fitListParameterName(const std::string& line);
// The last component of a name (after either separator: a list may have
// been written on another system).
std::string fitListFileName(const std::string& name);

// A list as read: its lines without their line ends.
struct FitListPair {
    std::string dataLine;
    std::string stimulusLine;
    bool hasStimulus = true;   // false: the list ended after the data line
};
// Whether a pair stands for a slot left empty: its data line names no file.
bool fitListGap(const FitListPair& pair);
struct FitList {
    std::string parameterLine;
    std::vector<FitListPair> pairs;   // at most the count the list gives
    // A line damaged while the pair after the last one was read: the list is
    // refused once the pairs before it have been dealt with.
    bool cut = false;
    ReadResult cutResult;
};
// Reads a list of at most maxPairs pairs. Refuses a file that does not open
// (file error 100), one that does not begin with "LIST" (103) or whose
// first three lines are damaged; a damaged line further on cuts the list
// there (FitList::cut).
ReadResult readFitList(const std::string& path, int maxPairs, FitList& list);

// Writes a list naming the parameter file and the pairs (data, stimulus),
// with their count, in place of any file at path. A pair of empty names is
// a slot left empty.
WriteResult writeFitList(const std::string& path, const std::string& parameterFile,
                         const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace ivale
