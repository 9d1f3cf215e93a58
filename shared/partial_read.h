// The partial-read panel: the window of a long data file to read (first
// sample, number of samples, skip factor) that the binary readers ask for.
#pragma once

#include <string>

namespace ivale {

// Globals to the panel: the window, the file's figures and the window drawn
// on the panel's graph.
void SetParseValues();
// Panel to globals, recomputing nothing.
void GetParseValues();

// The window rule: shortens i_parsereadpts so that the window ends inside a
// file of `perChannel` samples per channel.
void applyParseWindowRule(long long perChannel);

// Shows the partial-read panel and waits for its answer, leaving PARSEREADY 1
// (accepted, the window in the partial-read globals) or 2 (cancelled). The
// default shows panelHandleParse and processes events; tests put their own
// answer in its place (nullptr restores the default).
using PartialReadPanelRunner = int (*)();
void setPartialReadPanelRunner(PartialReadPanelRunner runner);
// Runs the partial-read panel (or the test's runner) and returns its answer:
// 1 accepted, 2 cancelled. The caller has set PARSEREADY to 0 and the window.
int runPartialReadDialog();

// Sets up the partial-read window for an episode of `perChannel` samples per
// channel of the file at path (the panel shows it, `samples` over `channels`
// channels at `intervalMs`), runs the panel and, when the user accepts,
// keeps the window inside the episode: i_parsereadpos, i_parsereadpts,
// i_readparse (at least 1) and f_parseadinterval (intervalMs x i_readparse).
// False when cancelled.
bool askPartialReadWindow(const std::string& path, long long perChannel, int samples, int channels,
                          float intervalMs);

// Callbacks of the panel.
int FxnReadAt(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnReadATTime(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnNumPtsRead(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnReadTime(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnParseRead(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnMaxPtsRead(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnOKParse(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnCancelParse(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
