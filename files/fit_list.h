// Fit lists ("*.lst"): a parameter file and the data and stimulus files of
// up to 15 trace slots of the waveform fit.
#pragma once

#include <string>

namespace ivale {

// Asks for a list and reads it: once it has opened and begins with "LIST",
// empties every slot, reads the parameter file (from the list's own folder),
// then the pairs into slots 1, 2, 3 ... A cancel, a list that does not open
// and one of another format change nothing.
void LoadFileList();
// Asks for a file and writes the list of the loaded slots.
void ExportFittingListFile();

// Names as the list's lines give them. A data line keeps its last
// component's text up to the first '.' and the three characters after it; a
// stimulus line the text before that '.' with ".stm"; the parameter line the
// file part before its first '.' with ".mod". Folders stay as written.
std::string fitListDataName(const std::string& line);
std::string fitListStimulusName(const std::string& line);
std::string fitListParameterName(const std::string& line);

}  // namespace ivale
