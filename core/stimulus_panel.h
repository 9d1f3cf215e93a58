// The stimulus panel: its set-up for the stimulus mode, its commands and its
// graph. What the panel changes of the protocol goes through the protocol's
// owner (core/stimulus_protocol.h).
#pragma once

#include <string>

#include "core/stimulus_protocol.h"

namespace ivale {

// Reads the settings from the panels and puts in place the protocol of
// STIM_MODE: builds the automatic protocol in mode 1 (not while a waveform
// fit runs), none in mode 0, asks for a stimulus file in mode 4 (and 5, after
// its message) when the block holds none, the automatic protocol when none
// is read; then arranges the panel for the mode and refreshes its displays.
void SetupStimulusModel();
// Opens the stimulus panel.
void SetupStimulusPanel();
// Draws samples 0 .. ul_length - 1 of profile current_stim on the stimulus
// graph: the protocol a run would use now.
void PlotStimulus();

// The mode chosen on the mode ring: "(none)" no stimulus, "Automatic" the
// automatic step, "Manual" and "Exponential" the block as it stands for the
// builders, "From file" the stimulus file's protocol when the block still
// holds it, else a file asked for ("Multi-sweep" says it is not available
// and does the same); a cancelled or refused file leaves the protocol as it
// was, its mode shown again on the ring.
void chooseStimulusMode(int mode);

// The stimulus panel, when shown (and no waveform fit runs), from the
// globals: its dimming for the mode, its displays and its graph.
void showProtocolOnStimulusPanel();
// The same when the graph was drawn at another grid than the current one.
void showStimulusPanelAtCurrentGrid();

}  // namespace ivale
