// The stimulus protocol in place, and its one owner: the stimulus block
// (fp_stim) with its mode (STIM_MODE), the stimulus file (stimulusfilename),
// its flags (STIMULUS_PRESENT, STIMULUS_PROFILE_LOADED), the automatic step's
// filter (autofilter, LPFilterCutoff), the sample grid the block was written
// for and the filters pressed on the automatic step. The
// functions below are the only writers of all of it (scripts/owners, owner
// STIMULUS): a command that changes the protocol asks its questions, then
// calls one of them. Each ends by showing the protocol again wherever it is
// shown (showStimulusProtocol), so that a run, the Q panel and the stimulus
// panel always describe the same protocol.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/parameter_layout.h"
#include "files/stimulus_files.h"

namespace ivale {

// Stimulus modes (STIM_MODE).
constexpr int STIM_MODE_NONE = 0;
constexpr int STIM_MODE_AUTOMATIC = 1;
constexpr int STIM_MODE_MANUAL = 2;
constexpr int STIM_MODE_EXPONENTIAL = 3;
constexpr int STIM_MODE_FILE = 4;
constexpr int STIM_MODE_UNAVAILABLE = 5;

// ---- the automatic protocol

// The automatic protocol in place (mode 1), built from its settings at the
// current grid: profile 0 the holding potential, the step on drug 1
// (autodrugvolt 0; profile 1 is the step alone, filtered when autofilter is
// on) or added to the voltage (autodrugvolt 1; drug 1 is then 0), every
// profile written whole; profiles 2 to 6 keep what they hold. The filters
// pressed on profiles 0 and 1 of the automatic step are applied again
// (filterStimulusProfile); they are forgotten when another protocol takes
// its place or a parameter file is read.
void commitAutomaticProtocol();
// The stimulus a run or the Q matrix is about to use: in automatic mode the
// step is kept in ms, so a block built at another sample interval than the
// current one (the interval changed since, by a data read, a partial read, a
// decimation...), filtered over another length, or built from other
// settings than those in force (the panel's boxes read since), is built
// again for the current grid. Other modes keep their samples. The stimulus panel, when
// shown, is redrawn when its graph no longer shows the block at the current
// grid. Nothing while a waveform fit drives the runs. Also called whenever
// the graphs' time axes follow a new grid (stimulusGridHook).
void prepareRunStimulus();

// ---- protocols read from stimulus files

// The protocol of the binary stimulus file at `path` (all seven profiles,
// each zero past the file's samples) in place: the file becomes the
// stimulus file, the mode "USER Waveform" (4) and the protocol is marked
// loaded. A stimulus read for a fitting slot is no such protocol and never
// comes here.
void commitFileProtocol(const std::string& path, const StimulusRead& file);
// The same without showing it (a command that shows it with the rest of its
// result once everything is taken): nothing here can fail.
void takeFileProtocol(const std::string& path, const StimulusRead& file) noexcept;
// The one-column profile of the file at `path` in place as profile
// `profile` (zero past its values; the other profiles as they are), the
// file named as the protocol's, mode 4.
void commitImportedProfile(const std::string& path, int profile, const std::vector<float>& values);
// The same, not shown (showStimulusProtocol shows it): a command's commit.
void takeImportedProfile(const std::string& path, int profile, const std::vector<float>& values) noexcept;
// When the block still holds the protocol of the stimulus file as it was
// read, that protocol is in place again, mode 4 naming the file,
// and true; false, nothing changed, when it does not.
bool resumeFileProtocol();
// The protocol was saved to `path`, which becomes the stimulus file: the
// name shown in mode 4 (showStimulusProtocol), the proposal of the next file
// dialog. Cannot fail.
void takeSavedStimulusFile(const std::string& path) noexcept;

// ---- protocols built on the stimulus panel

// No stimulus (mode 0, "(none)"): every profile 0, no file named.
void commitNoProtocol();
// The block as it stands is the protocol, in the manual (2) or exponential
// (3) mode: what the builders add to, no file named.
void keepProtocolAs(int mode);
// Applies `edit` to the first ul_length samples of profile `profile`; when
// it changed them (returned true), the protocol is a built one: the block
// holds no file's protocol as read any more, and a protocol of mode 0 or 4,
// or a change of the profiles the automatic mode builds, becomes a manual
// protocol (mode 2) of what the block holds.
void editStimulusProfile(int profile, const std::function<bool(float* samples, int n)>& edit);
// Erases profile `profile` (all its samples). In automatic mode profiles 0
// and 1 are built again at once, without the filters pressed on them.
void eraseStimulusProfile(int profile);
// Filters the first ul_length samples of profile `profile` at `cutoff`
// kHz. In automatic mode a filter of profile 0 or 1 belongs to the
// automatic step: it is applied again whenever the step is built again.
void filterStimulusProfile(int profile, float cutoff);
// Profile 0 at the holding potential from sample `from` up to `to` - 1 (a
// new holding potential, a longer record). In automatic mode the protocol
// is built again from its settings instead.
void holdStimulusVoltage(int from, int to);

// ---- the mode in the parameter file

// The value line of the stimulus mode: a read is followed by
// SetupStimulusModel, which puts the file's mode in place and shows it.
paramfile::Value stimulusModeInParameterFile();
// A parameter file was read: the filters pressed on the automatic step of
// the model before it are forgotten.
void forgetStimulusFilters();
// The value lines of the stimulus filter's cut-off and of the automatic
// step's filter switch.
paramfile::Value stimulusFilterCutoffInParameterFile();
paramfile::Value automaticFilterInParameterFile();

// ---- the stimulus filter on the stimulus panel

// The filter's cut-off and the automatic step's filter switch as the
// stimulus panel shows them (read with the other settings, GetModValues);
// the automatic step follows them at the next run.
void readStimulusFilterSettings();
// Both shown on the stimulus panel (SetModValues).
void showStimulusFilterSettings();

// ---- where the protocol is shown

// The protocol shown from the globals: the mode ring, the stimulus-file
// boxes of the stimulus and main panels (the stimulus file in mode 4, empty
// in the other modes) and, when they are shown, the stimulus panel's
// dimming, displays and graph and the Q panel's results at its time.
void showStimulusProtocol();

}  // namespace ivale
