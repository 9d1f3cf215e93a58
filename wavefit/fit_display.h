// The waveform-fitting panel's display: the slot shown with its window
// cursors and peak marker, the progress view of a running fit, and the
// commands that open, close, zoom and reposition the panel.
#pragma once

namespace ivale {

// Redraws the panel for the slot in the slot selector (reads the settings
// first with GetWaveFitValues).
void UpdateWaveFittingPanel();
// Replaces the fit graph by the compared points of the slot fit arrays.
void ShowCurrentFittedTrace();
// Opens the panel for the waveform fit (fit context 10).
void SetupFittingPanel();

// The peak search of the response analysis on a slot recording, kept within
// the recording's capacity.
void slotPeakSearch(const float* trace, int nsearch, int start, float base, float navg);
// Sample t of slot N's recording, t held within the recording.
float slotSample(int n, long long t);
// The samples of slot N's stimulus the stimulus graph draws (before the
// zoom): all it holds, but no more than one past the recording's span when
// the slot holds a recording, so that both graphs show the same times.
int slotStimulusShown(int n);

}  // namespace ivale
