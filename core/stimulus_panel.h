// The stimulus panel: the stimulus modes, the automatic step, the panel's
// commands and its graph.
#pragma once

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
// partial read, a decimation...) is built again at the current interval,
// and the stimulus panel, when shown, is redrawn. Other modes keep their
// samples as they are. Nothing while a waveform fit drives the runs.
void prepareRunStimulus();
// Notes that the whole stimulus block was just written for the current
// sample interval (a stimulus file read).
void noteStimulusBlockWritten();

}  // namespace ivale
