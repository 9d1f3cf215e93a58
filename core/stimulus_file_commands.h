// Stimulus-panel commands that read and write stimulus files (the binary
// file of all seven profiles, *.stm, and the one-column ASCII file of one
// profile): the formats of files/stimulus_files.h with their messages shown
// and the questions about a new interval and length. A refused file changes
// nothing: not the stimulus, the interval, the length or the file name.
#pragma once

#include <functional>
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

// Reads the stimulus file at path, asking about a new interval and a new
// length; the file's protocol is then the one in place (commitFileProtocol:
// all seven profiles, the stimulus file, mode 4, shown on the panels).
// Returns 1 on success, 0 when the file was refused or could not be read
// (the stimulus, the settings and the file name then stay as they were).
int binarystimread(const std::string& path);
// The same, followed by what the command that reads it shows after it
// (`alsoShow`, when given). Memory running out in any step leaves the
// stimulus, the interval and the length as they were, or all of the file's,
// and a message says which.
int binarystimread(const std::string& path, void (*alsoShow)());
// The same read of the file `choose` gives (false: none chosen, nothing
// read), memory running out while it is chosen told as in the read.
bool readStimulusFileCommand(const std::function<bool(std::string& path)>& choose, void (*alsoShow)());
// binarystimread of the current stimulus file (stimulusfilename).
int binarystimread();
// The same read as a step of a command that reads files in turn and tells
// memory itself (the script): memory running out goes on to the caller as
// std::bad_alloc, with the stimulus, the interval and the length as they
// were while the file was read aside, or the file's protocol taken once it
// is being shown. 1 when the file was read, 0 when it was refused (said).
int readStimulusFileWithin(const std::string& path);

// Writes profile current_stim of fp_stim (n samples) to path. 1 on success.
int stimasciiwrite(const char* path, int n);

// Reads a one-column stimulus file, at most len - 1 values, into profile
// current_stim, which becomes the file's protocol (commitImportedProfile).
// Returns 1 when more than 100 values were read, 0 otherwise (the values
// are taken either way); 0 when the file was refused.
int stimasciiread(const char* path, int len);

// File-dialog commands: choose a file and read it; the file's protocol is
// then the one in place. Both return 1 when the file was read (an imported
// profile of any length), 0 when cancelled or refused (nothing changed).
int loadstimulusfile();
int importstimulusfile();

// The same commands in the form that names the block read into and its
// capacity: the block is always the stimulus block (fp_stim, its 7 profiles
// of MAXDATAPTS samples), which the protocol's owner writes; any other block
// is refused (0, nothing read).
int binarystimread(float* block, int capacity);
int binarystimread(const std::string& path, float* block, int capacity);
int stimasciiread(float* block, const char* path, int len);
int loadstimulusfile(float* block, int capacity);
int importstimulusfile(float* block, int capacity);

// File-dialog command: the binary stimulus file of n samples per profile
// (binarystimwrite) saved under the name chosen (the stimulus file's name
// proposed), which then becomes the stimulus file. True when it was saved.
bool saveStimulusFile(const char* title, int n);
// File-dialog command: profile current_stim of n samples (stimasciiwrite)
// exported to the file chosen, which the program does not name. True when
// it was written.
bool exportStimulusProfile(int n);

// What the stimulus commands share with the slot stimulus of waveform
// fitting: a message of two numbers (printf format), and a new sample
// interval taken (kept within the limits) and shown.
std::string stimulusMessage(const char* fmt, double a, double b);
void takeStimulusInterval(float interval);
// The same in two steps: taken (cannot fail), then shown.
void setStimulusInterval(float interval) noexcept;
void showStimulusInterval();
// The sample interval setStimulusInterval sets for `interval`.
float stimulusIntervalTaken(float interval) noexcept;

}  // namespace ivale
