// The fit-list commands of the waveform-fit data panel: a list loads a
// parameter file and the data and stimulus files of up to 15 trace slots.
#pragma once

namespace ivale {

// Asks for a list and reads it: the list and every waveform and stimulus it
// names are read aside first; then every slot is emptied, the parameter file
// (from the list's own folder) is read and pair N goes into slot N. An empty
// pair, or one whose files are not found (the file question cancelled),
// leaves its slot empty. A cancel, a list that does not open, one of another format
// or one that names a file that is refused change nothing.
void LoadFileList();
// Asks for a file and writes the list of the loaded slots, each as the pair
// of its own number (an empty slot before the last loaded one as an empty
// pair).
void ExportFittingListFile();

}  // namespace ivale
