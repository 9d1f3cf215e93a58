// The 15 trace-slot rows of the waveform-fitting panel: loading a recorded
// waveform and its stimulus protocol into a slot, emptying slots, and the
// number of rows enabled.
#pragma once

#include <optional>
#include <string>

#include "files/stimulus_files.h"
#include "files/trace_read.h"

namespace ivale {

// LoadFit1Stim .. LoadFit15Stim: reads the stimulus file of slot n (1..15)
// into it; a cancelled or failed read changes nothing.
void LoadFitNStim(int n);
// Empties all 15 slots (buffers, flags, toggles, labels); and the same in
// two steps, emptied (cannot fail) and shown.
void FxnClearWaveforms();
void clearSlots() noexcept;
void showSlotsCleared();

// A waveform read aside for a slot: its file, its samples, and the sample
// interval in force once it is taken (the file's, or the one in force).
struct SlotWaveform {
    std::string path;
    TraceRead trace;
    float interval = 0.0f;
};
// Puts it in slot n (cannot fail): the recording, the grid it sets, the
// slot's length and flags; and shows it: the grid's boxes, the slot's label
// and toggle, its line in the text box.
void placeWaveformInSlot(int n, const SlotWaveform& w) noexcept;
void showWaveformInSlot(int n, const SlotWaveform& w);

// A stimulus read aside for a slot, with the answer to the question about
// its interval.
struct SlotStimulus {
    std::string path;
    StimulusRead file;
    bool newInterval = false;
};
// Asks for a binary stimulus file and reads it aside, asking about its
// interval against `interval` (the one in force when it is taken); nothing
// when cancelled or refused (said).
std::optional<SlotStimulus> chooseSlotStimulusAside(float interval);
// Puts it in slot n (cannot fail), and shows it: the interval when new, the
// slot's toggle and label, its line in the text box.
void placeStimulusInSlot(int n, const SlotStimulus& s) noexcept;
void showStimulusInSlot(int n, const SlotStimulus& s);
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
