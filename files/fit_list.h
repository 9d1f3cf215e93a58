// Fit lists ("*.lst"): a parameter file and the data and stimulus files of
// up to 15 trace slots of the waveform fit.
#pragma once

#include <string>

namespace ivale {

// Asks for a list and reads it: the list and every waveform and stimulus it
// names are read aside first; then every slot is emptied, the parameter file
// (from the list's own folder) is read and the pairs go into slots 1, 2, 3
// ... A pair whose files are not found (the file question cancelled) leaves
// its slot empty. A cancel, a list that does not open, one of another format
// or one that names a file that is refused change nothing.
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
