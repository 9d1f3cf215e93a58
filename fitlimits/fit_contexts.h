// Fit contexts of the fit-limits panel: which rows each fit names and
// enables, and the commands that open, read back and close the panel.
#pragma once

namespace ivale {

// Prepares the fit-limits panel for the fit context in expmodel: row names,
// enabled cells, and in context 10 the waveform parameter list.
void SetupFitModel();

// Name of parameter row `row` (from 1) in fit context `context` (not 10), as
// the fit-limits panel shows it; "" for an unnamed row.
const char* fitRowName(int context, int row);

}  // namespace ivale
