// The main window's own commands: switching between the grid and rate-table
// editors, quitting, the file-information panel and the two cursors of the
// main output graph.
#pragma once

namespace ivale {

// Model menu: show the rate-table editor and make the table form active /
// show the grid editor and make the grid form active. Neither copies rates
// between the two forms.
void FxnTableModel(int menuBar, int menuItem, void* callbackData, int panel);
void FxnMainModel(int menuBar, int menuItem, void* callbackData, int panel);

// Close event of the main window: asks "Are you ready to exit Ionvale ?";
// yes ends the event loop.
int FxnPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Panel callback that ignores every event (the message panel).
int MainPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Quit button: the same question as the close event and File > Quit.
int Shutdown(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// File > Quit: the quit question.
void ShutDown(int menuBar, int menuItem, void* callbackData, int panel);

// File > File Information, and the Close button of that panel.
void FxnFileInfo(int menuBar, int menuItem, void* callbackData, int panel);
int FnxCloseFileInfo(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);

// Main output graph: keeps cursor 1 or 2 active and reports the cursors.
int FxnWaveformData(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
// Reads both cursors of the main graph into cursor_data_x1 .. cursor_data_y2,
// measures mean and variance of the trace between them (analyzebaseline) and
// shows times, values, their differences, the mean and the variance.
void ReportCursors();
// Second cut-off box of the main panel: its value becomes Fc_cutoff and is
// shown in the noise panel's and the automatic cut-off boxes.
int FxnMean(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Help-only callback of the variance readout.
int FxnVar(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Cursor button: reports the cursors again.
int FxnCursorButton(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);

}  // namespace ivale
