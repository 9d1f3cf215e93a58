// Stimulus files of the trace slots of waveform fitting: a binary stimulus
// file (*.stm) read for a slot's stimulus block of SLOT_SAMPLES per profile.
#pragma once

#include <string>

#include "fileio/read_result.h"
#include "files/stimulus_files.h"

namespace ivale {

// A binary stimulus file read for a trace slot's stimulus block: a file of
// more than SLOT_SAMPLES samples per profile (as File > Save Stimulus and
// the Stimulus panel's default "Points to write" save) gives its first
// SLOT_SAMPLES, more than any recording a slot holds or any fit of it runs.
ReadResult readSlotStimulus(const std::string& path, StimulusRead& out);
// Puts a slot stimulus in place: fitstimadinterval, the question about a
// new interval, the file's samples into the 7 rows of SLOT_SAMPLES floats of
// stim (samples past them as they were). Returns the samples per profile.
// A slot has its own stimulus: the main protocol (the stimulus block, the
// stimulus mode, the stimulus file and the boxes that name it) stays as it
// was; the slot's row names the file. The file's line (and, for a file
// longer than a slot holds, how much of it the slot took) goes into the
// fitting panel's text box (reportSlotStimulusFile).
int takeSlotStimulus(const std::string& path, const StimulusRead& file, float* stim);
// The same in steps, for a command that builds its result aside: the
// question about a new interval (the sample interval in force being
// `interval`), the stimulus put in place (cannot fail), shown by
// showStimulusInterval when the interval is new.
bool askSlotStimulusInterval(const StimulusRead& file, float interval);
int placeSlotStimulus(const StimulusRead& file, float* stim, bool newInterval) noexcept;

// readSlotStimulus of stimulusfilename, its messages shown, then
// takeSlotStimulus into stim (wavefit/wavefit_state.h). Returns the samples
// per profile taken, 0 when it was refused (nothing changed).
int binaryfitstimread(float* stim, int n);

// Asks for a binary stimulus file ("Read Binary Stimulus Profile") into path
// and reads it aside for a trace slot (a cancel is a cancelled read).
ReadResult chooseSlotStimulus(std::string& path, StimulusRead& out);
// File-dialog command: chooses a file and reads it for a slot (takeSlotStimulus
// into stim); returns the samples per profile, 0 when cancelled or refused.
int loadfitstimulusfile(float* stim, int n);

}  // namespace ivale
