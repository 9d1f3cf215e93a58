// The stimulus panel: the stimulus modes, the automatic step, the panel's
// commands and its graph.
#pragma once

#include <string>

namespace ivale {

// Stimulus modes (STIM_MODE).
constexpr int STIM_MODE_AUTOMATIC = 1;
constexpr int STIM_MODE_MANUAL = 2;
constexpr int STIM_MODE_EXPONENTIAL = 3;
constexpr int STIM_MODE_FILE = 4;
constexpr int STIM_MODE_UNAVAILABLE = 5;

// Reads the settings from the panels, arranges the stimulus panel for
// STIM_MODE, builds the automatic protocol in mode 1 (not while a waveform fit
// runs), asks for a stimulus file in mode 4 when none is loaded, and refreshes
// the panel's displays.
void SetupStimulusModel();
// Opens the stimulus panel.
void SetupStimulusPanel();
// Draws samples 0 .. ul_length - 1 of profile current_stim on the stimulus graph.
void PlotStimulus();

// Builds the automatic protocol into the whole stimulus block: profile 0 the
// holding potential, and the automatic step on drug 1 (autodrugvolt 0, with
// the optional filter when current_stim is 1) or added to the voltage
// (autodrugvolt 1). The step's window is cut to the block.
void buildAutomaticStimulus();

// The stimulus a run or the Q matrix is about to use: in automatic mode the
// step is kept in ms, so a block built or read at another sample interval
// than the current one (the interval changed since, by a data read, a
// partial read, a decimation...) is built again at the current interval.
// Other modes keep their samples as they are. The stimulus panel, when
// shown, is redrawn when its graph no longer shows the block at the current
// grid. Nothing while a waveform fit drives the runs. Also called whenever
// the graphs' time axes follow a new grid (stimulusGridHook).
void prepareRunStimulus();
// Notes that the whole stimulus block was just written for the current
// sample interval (a stimulus file read).
void noteStimulusBlockWritten();

// Commits the protocol just read from the stimulus file at `path` into the
// block (all seven profiles, or profile current_stim of an imported one):
// the file becomes the stimulus file, the mode "USER Waveform" (4) and the
// protocol is marked loaded, so that a run, the Q panel and the stimulus
// panel (mode ring, file boxes, graph) all describe the file's protocol. A
// stimulus read for a fitting slot is no such protocol: it leaves the
// block, the mode and the stimulus file as they are.
void commitFileProtocol(const std::string& path);
// Commits the block as it stands as a built protocol in `mode` (manual or
// exponential: what the block holds, no file named), as a waveform fit
// leaves its working stimulus.
void commitBuiltProtocol(int mode);
// The protocol shown from the globals: the mode ring, the stimulus-file
// boxes of the stimulus and main panels (the stimulus file in mode 4, empty
// in the other modes) and, when the stimulus panel is shown, its dimming,
// displays and graph.
void showStimulusProtocol();

}  // namespace ivale
