// Episode navigation in multi-episode data files: previous, next, first,
// last and typed episode, each re-reading the episode into fp_output.
#pragma once

namespace ivale {

// Keeps `episode` within 1..numepisodes (below 1 wraps to the last, above
// the last to the first), makes it currentsection, re-reads it with the
// reader of DATATYPE, applies the automatic correction when AUTORSCM is set
// and redraws the panels.
void readEpisode(int episode);

int FxnLastSection(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnNextSection(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnEnd(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnHome(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FxnSectionRead(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
