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

namespace ivale {

// Writes the first n samples of the 7 profiles of fp_stim (n at most
// MAXDATAPTS) to stimulusfilename, after reading the main panel's settings.
// Returns 1 when the file was written, 0 otherwise (with a message).
int binarystimwrite(int n);

// Reads stimulusfilename into the 7 rows of `rowLength` floats of stim
// (fp_stim: MAXDATAPTS), asking about a new interval and a new length.
// Returns 1 on success, 0 when the file was refused or could not be read.
int binarystimread(float* stim, int rowLength);

// Reads stimulusfilename into the 7 rows of SLOT_SAMPLES floats of a trace
// slot's stimulus block (wavefit/wavefit_state.h); the interval goes to
// fitstimadinterval. Returns the file's samples per profile, 0 on failure.
// (The slot loaders write the file's line in the fitting panel's text box.)
int binaryfitstimread(float* stim, int n);

// Writes profile current_stim of fp_stim (n samples) to path. 1 on success.
int stimasciiwrite(const char* path, int n);

// Reads a one-column stimulus file into row current_stim of stim (rows of
// MAXDATAPTS floats), at most len - 1 values. Returns 1 when more than 100
// values were read, 0 otherwise (the values are stored either way).
int stimasciiread(float* stim, const char* path, int len);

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
