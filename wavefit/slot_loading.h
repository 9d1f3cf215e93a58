// The 15 trace-slot rows of the waveform-fitting panel: loading a recorded
// waveform and its stimulus protocol into a slot, emptying slots, and the
// number of rows enabled.
#pragma once

#include <string>

#include "files/stimulus_files.h"

namespace ivale {

// LoadFit1Stim .. LoadFit15Stim: reads the stimulus file of slot n (1..15)
// into it; a cancelled or failed read changes nothing.
void LoadFitNStim(int n);
// Empties all 15 slots (buffers, flags, toggles, labels).
void FxnClearWaveforms();
// Appends "  STM File: <path> length=<n> adinterval=<ms>" for the stimulus
// file at path just read into a slot, and for a file longer than a slot
// holds how much of it the slot took.
void reportSlotStimulusFile(const std::string& path, const StimulusRead& file);
// i_totnumfitcurves and i_showcurve from the slots' data toggles, shown on
// the two count controls; and the same in two steps, counted (cannot fail)
// and shown.
void recountSlots();
void countSlots() noexcept;
void showSlotCount();

}  // namespace ivale
