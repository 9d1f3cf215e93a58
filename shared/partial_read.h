// The partial-read panel: the window of a long data file to read (first
// sample, number of samples, skip factor) that the binary readers ask for.
#pragma once

namespace ivale {

// Globals to the panel: the window, the file's figures and the window drawn
// on the panel's graph.
void SetParseValues();
// Panel to globals, recomputing nothing.
void GetParseValues();

// The window rule: shortens i_parsereadpts so that the window ends inside a
// file of `perChannel` samples per channel.
void applyParseWindowRule(long long perChannel);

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
