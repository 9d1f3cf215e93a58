// The waveform fit's sections of the parameter file: its settings among the
// extra settings, and its windows.
#pragma once

#include "files/parameter_layout.h"

namespace ivale::paramfile {

// Two lines of "[extra storage space]": alignment, model, limits and seeds
// switches and their range, and the peak search and simplex settings.
void waveformFitSettings(LayoutBuilder& b, int version);
// "[FitWaveforms: start, stop positions for fit]": the display settings and
// the windows of each slot (15 slots on a line from "3NV" on; one value per
// line for slots 1 to 5 before).
void waveformFitWindows(LayoutBuilder& b, int version);

}  // namespace ivale::paramfile
