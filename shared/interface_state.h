// State of the current trace and of the interface: trace flags, the codes of
// the visible work panel, and the path buffers.
//
// Work-panel codes in `currentpanel`: "MN" main, "ST" stimulus, "AN" response
// analysis, "SC" single channel, "WV" wave average, "VR" variance, "SP"
// spectrum, "RC" series-resistance correction. A routine that opens a work
// panel saves the old code in `lastpanel` and sets its own; the panel's close
// routine copies `lastpanel` back.
#pragma once

#include <string>

#include "shared/owned.h"

namespace ivale {

constexpr int PATH_BUFFER_SIZE = 260;   // at most 259 characters and a zero
constexpr int PANEL_CODE_SIZE = 4;

// fp_output holds a trace that may be analysed, 0; the trace owner's
// (shared/held_trace.h).
extern IVALE_OWNED(TRACE) int DATAPRESENT;
extern int DATATYPE;         // source of the trace: 0 binary file, 1 text file
extern char SIMULATED;       // the trace comes from a simulation, 0
extern int PARSE;            // the trace was read in part or decimated, 0
extern int ABOUT;            // the About animation runs, 0

extern char currentpanel[PANEL_CODE_SIZE];   // "MN" after start-up
extern char lastpanel[PANEL_CODE_SIZE];

extern char cfgfilename[PATH_BUFFER_SIZE];       // current parameter file
// The data file held; written by the functions of shared/data_file.h.
extern IVALE_OWNED(DATA_FILE) char datafilename[PATH_BUFFER_SIZE];
// The last stimulus file read or written; the file of the protocol in
// place in mode 4 (core/stimulus_protocol.h, its owner).
extern IVALE_OWNED(STIMULUS) char stimulusfilename[PATH_BUFFER_SIZE];
extern char exportfilename[PATH_BUFFER_SIZE];    // path chosen for a text export
// The file autosave appends to; written by takeAutosaveFile (shared/autosave_file.h).
extern IVALE_OWNED(AUTOSAVE_NAME) char autodatafilename[PATH_BUFFER_SIZE];
extern char pathName[PATH_BUFFER_SIZE];          // working path buffer
extern char helpfilename[PATH_BUFFER_SIZE];      // full path of the help file

// Cursors 1 and 2 of the main output graph as last reported: x in samples of
// the trace, y in trace units (0.0 until the first report).
extern double cursor_data_x1, cursor_data_y1;
extern double cursor_data_x2, cursor_data_y2;

// Copies `text` into a fixed buffer of `size` bytes when it fits (size - 1
// characters at most) and returns true; otherwise leaves the buffer unchanged
// and returns false, so that no path is ever silently cut.
bool copyToBuffer(char* buffer, int size, const std::string& text);
template <int N>
bool copyToBuffer(char (&buffer)[N], const std::string& text) {
    return copyToBuffer(buffer, N, text);
}

}  // namespace ivale
