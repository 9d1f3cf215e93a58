// The 72 rows of the fit-limits panel (name, seed, lower and upper limit,
// fixed box) and its three switches, moved to and from a fit's limit table,
// fixed flags and seeds; and the fit-mode text of the analysis panel.
#pragma once

#include <string>

namespace ivale {

constexpr int FIT_LIMIT_PANEL_ROWS = 72;

// Panel -> arrays (rows 1..72) and switches: general non-zero reads the
// switches into FITLIMITS, FIXED, AUTOFITPARMS and shows the fit mode on the
// analysis panel; general 0 reads them into the waveform fit's switches.
void GetFitLimitValues(double limits[][2], int fixed[], double seeds[], int general);
// Arrays and switches -> panel; in the waveform context (expmodel 10) the
// fixed rows' seed and fixed boxes are red, otherwise every row is black.
void SetFitLimitValues(double limits[][2], int fixed[], double seeds[], int general);
// The switch set that SetFitLimitValues last wrote to the panel: 1 the
// general set, 0 the waveform fit's, -1 none yet. A reader of the waveform
// tables checks it, so that a panel showing another fit's table is never read
// into the waveform tables.
extern int fitLimitPanelGeneral;

// For each column whose flag is set, dims (dim 1) or enables (dim 0) its 72
// boxes; reset blanks the 72 names and makes them black. Values stay.
void ClearFitLims(int fixedFlag, int fixedDim, int upperFlag, int upperDim, int lowerFlag,
                  int lowerDim, int seedFlag, int seedDim, int reset);

// What the fit-limits panel shows: every row's name, values, colours and
// dimmed states, the switches, the waveform legend, and which switch set was
// written last. Work that must leave the panel as it found it takes it and
// puts it back.
struct FitLimitPanelView {
    struct Row {
        std::string name;
        double seed = 0.0, lower = 0.0, upper = 0.0;
        int fixed = 0;
        int nameColour = 0, seedColour = 0, fixedColour = 0;
        int nameDimmed = 0, seedDimmed = 0, lowerDimmed = 0, upperDimmed = 0, fixedDimmed = 0;
    };
    Row rows[FIT_LIMIT_PANEL_ROWS + 1];
    int useLimits = 0, useFixed = 0, autoSeeds = 0;
    int legendVisible = 0;
    int general = -1;
};
FitLimitPanelView takeFitLimitPanelView();
void showFitLimitPanelView(const FitLimitPanelView& view);

// The fit-mode text for the three switches ("Limits, Manual", ...).
const char* fitModeText(int fitlimits, int fixed, int autofitparms);

}  // namespace ivale
