// Moving the waveform-fit settings and the slot windows between the
// waveform-fitting panel and their globals.
#pragma once

#include <string>

namespace ivale {

// Panel -> globals: every setting, then the seven window controls into every
// slot (window choice 0) or into the slot shown (window choice 1); a fitted
// window of 1,000,001 samples or more is held at 1,000,000. Sets
// i_alignrange to 1.
void GetWaveFitValues();
// Globals -> panel: every setting with a control and the windows of the slot
// shown (its fitted window held at 1,000,000 first).
void SetWaveFitValues();

// The slot in the slot selector (1..15; 1 when the panel is not loaded).
int selectedSlot();
// The part of a path after its last '\' or '/' (the whole path when it has none).
std::string fileNamePart(const std::string& path);
// Inserts a line at the top of the panel's text box / appends one at its end.
void waveTextTop(const std::string& line);
void waveTextAppend(const std::string& line);
// How many lines the text box holds, and the text box cut back to its first
// `count` lines (what a command appends is appended once, however often it
// is shown).
int waveTextLines();
void waveTextCutTo(int count);

}  // namespace ivale
