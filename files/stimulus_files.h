// Stimulus files: the binary file of all seven profiles (*.stm) and the
// one-column ASCII file of one profile.
//
// Binary layout (little-endian): float32 sample interval in ms, int32 n
// samples per profile, then profiles 0 (voltage, V) to 6 (drug 6, M) of n
// float32 each. ASCII layout: the interval on line 1, then one value per line
// of profile current_stim.
//
// Every reader checks the whole file before it changes anything: an empty,
// truncated or oversized file, or one with a field that is not a number, is
// refused with a message and the stimulus, the interval and the length stay
// as they were. Every writer writes a temporary file and puts it in place
// only when it was written completely.
#pragma once

#include <string>
#include <vector>

#include "fileio/read_result.h"

namespace ivale {

// A binary stimulus file as read, checked whole: its interval, its samples
// per profile n and the 7 profiles of n samples, profile after profile.
struct StimulusRead {
    float interval = 0;
    int n = 0;
    std::vector<float> values;
};

// Reads the binary stimulus file at path into `out`; a profile longer than
// `capacity` is refused with the "! Error" text `tooLarge`. Changes nothing
// else.
ReadResult readBinaryStimulus(const std::string& path, int capacity, const char* tooLarge, StimulusRead& out);
// The same for a trace slot's stimulus block (SLOT_SAMPLES per profile).
ReadResult readSlotStimulus(const std::string& path, StimulusRead& out);
// Puts a slot stimulus in place: fitstimadinterval, the question about a
// new interval, the file's samples into the 7 rows of SLOT_SAMPLES floats of
// stim (samples past them as they were), the file name (stimulusfilename) on
// the stimulus and main panels. Returns the samples per profile.
int takeSlotStimulus(const StimulusRead& file, float* stim);

// Writes the first n samples of the 7 profiles of fp_stim (n at most
// MAXDATAPTS) to stimulusfilename, after reading the main panel's settings.
// Returns 1 when the file was written, 0 otherwise (with a message).
int binarystimwrite(int n);

// Reads stimulusfilename into the 7 rows of `rowLength` floats of stim
// (fp_stim: MAXDATAPTS), asking about a new interval and a new length.
// Returns 1 on success, 0 when the file was refused or could not be read.
int binarystimread(float* stim, int rowLength);

// readSlotStimulus of stimulusfilename, its messages shown, then
// takeSlotStimulus into stim (wavefit/wavefit_state.h). Returns the file's
// samples per profile, 0 when it was refused (nothing changed).
// (The slot loaders write the file's line in the fitting panel's text box.)
int binaryfitstimread(float* stim, int n);

// Writes profile current_stim of fp_stim (n samples) to path. 1 on success.
int stimasciiwrite(const char* path, int n);

// Reads a one-column stimulus file into row current_stim of stim (rows of
// MAXDATAPTS floats), at most len - 1 values. Returns 1 when more than 100
// values were read, 0 otherwise (the values are stored either way).
int stimasciiread(float* stim, const char* path, int len);

// Asks for a binary stimulus file ("Read Binary Stimulus Profile") into path
// and reads it aside for a trace slot (a cancel is a cancelled read).
ReadResult chooseSlotStimulus(std::string& path, StimulusRead& out);
// Puts a slot stimulus chosen so in place (takeSlotStimulus into stim, with
// stimulusfilename = path) and marks the stimulus loaded from a file
// (STIM_MODE 4, the panels, STIMULUS_PROFILE_LOADED, STIMULUS_PRESENT).
// Returns the samples per profile.
int takeChosenSlotStimulus(const std::string& path, const StimulusRead& file, float* stim);

// File-dialog commands: choose a file into stimulusfilename and read it.
// loadstimulusfile and importstimulusfile return 1 when the file was read
// (an imported profile of any length), loadfitstimulusfile the samples per
// profile; 0 when cancelled or refused (the file name then stays as it was).
int loadstimulusfile(float* stim, int n);
int loadfitstimulusfile(float* stim, int n);
int importstimulusfile(float* stim, int n);

// Limits of a sample interval taken from a stimulus file, ms.
constexpr float MIN_STIM_INTERVAL_MS = 1e-6f;
constexpr float MAX_STIM_INTERVAL_MS = 1e6f;

}  // namespace ivale
