// Stimulus-panel commands that read and write stimulus files (the binary
// file of all seven profiles, *.stm, and the one-column ASCII file of one
// profile): the formats of files/stimulus_files.h with their messages shown
// and the questions about a new interval and length. A refused file changes
// nothing: not the stimulus, the interval, the length or the file name.
#pragma once

#include <string>

#include "files/stimulus_files.h"
#include "shared/file_command.h"

namespace ivale {

// Writes the first n samples of the 7 profiles of fp_stim (n at most
// MAXDATAPTS) to path, after reading the main panel's settings. Returns 1
// when the file was written, 0 otherwise (with a message). The stimulus
// file's name is the caller's to take (file_command.h).
int binarystimwrite(const std::string& path, int n);
// binarystimwrite to the current stimulus file (stimulusfilename).
int binarystimwrite(int n);

// Reads the stimulus file at path into the 7 rows of `rowLength` floats of
// stim (fp_stim: MAXDATAPTS), asking about a new interval and a new length;
// the file's protocol is then the one in place (commitFileProtocol: the
// stimulus file, mode 4, shown on the panels). Returns
// 1 on success, 0 when the file was refused or could not be read (the
// stimulus, the settings and the file name then stay as they were).
int binarystimread(const std::string& path, float* stim, int rowLength);
// binarystimread of the current stimulus file (stimulusfilename).
int binarystimread(float* stim, int rowLength);

// Writes profile current_stim of fp_stim (n samples) to path. 1 on success.
int stimasciiwrite(const char* path, int n);

// Reads a one-column stimulus file into row current_stim of stim (rows of
// MAXDATAPTS floats), at most len - 1 values. Returns 1 when more than 100
// values were read, 0 otherwise (the values are stored either way).
int stimasciiread(float* stim, const char* path, int len);

// File-dialog commands: choose a file and read it; the file's protocol is
// then the one in place (commitFileProtocol). Both return 1 when the file was read (an imported profile of any length),
// 0 when cancelled or refused (the file name then stays as it was).
int loadstimulusfile(float* stim, int n);
int importstimulusfile(float* stim, int n);

// What the stimulus commands share with the slot stimulus of waveform
// fitting: a message of two numbers (printf format), and a new sample
// interval taken (kept within the limits) and shown.
std::string stimulusMessage(const char* fmt, double a, double b);
void takeStimulusInterval(float interval);

}  // namespace ivale
