// The About panel and its curve animation. The curve comes from "face.sys"
// beside the program (one number per line); the panel's timer draws one
// frame of 720 values per tick while `ABOUT` is 1, so every other panel stays
// usable, and the two About buttons stop it.
#pragma once

#include <string>
#include <vector>

namespace ivale {

constexpr int ABOUT_TABLE_SIZE = 3500;     // values read from "face.sys"
constexpr int ABOUT_WINDOW_SIZE = 720;     // values drawn per frame
constexpr int ABOUT_LAST_POSITION = 3450;  // after it the next frame goes on at position 1

// Reads ABOUT_TABLE_SIZE lines of `path`, one value each with "%g". A line
// past the end of the file, or one that is not a finite number, repeats the
// value before it (0 for the first entry). Returns false, with a table of
// zeros, when the file cannot be opened.
bool readAboutTable(const std::string& path, std::vector<float>& table);

// Fills `window` (ABOUT_WINDOW_SIZE values) from `table` starting at
// `position` and returns the position the next frame starts at: positions
// step by one and go back to 1 after ABOUT_LAST_POSITION.
int fillAboutWindow(const std::vector<float>& table, int position, float* window);

// Draws the next frame on the About graph while `ABOUT` is 1 (the timer).
void drawAboutFrame();

// Help menu: shows the About panel and starts the animation.
void AboutModel(int menuBar, int menuItem, void* callbackData, int panel);
// About buttons: stop the animation and hide the panel; the tech-support
// button then opens the help file's technical-support topic.
int FxnExitAbout(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int FxnTechSupport(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
// The panel's timer (one frame per tick). Its window's close box does what
// OK does (the panel's closing control).
int FxnAboutTimer(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);

}  // namespace ivale
