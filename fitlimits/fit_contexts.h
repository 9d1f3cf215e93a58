// Fit contexts of the fit-limits panel: which rows each fit names and
// enables, and the commands that open, read back and close the panel.
#pragma once

namespace ivale {

// Prepares the fit-limits panel for the fit context in expmodel: row names,
// enabled cells, and in context 10 the waveform parameter list.
void SetupFitModel();

}  // namespace ivale
