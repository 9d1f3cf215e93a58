// The summary popup of each work panel that offers to open the help file,
// and the help menu. Opening the help file at a topic (showHelpTopic and the
// context numbers) is in shared/help_file.h.
#pragma once

#include "shared/help_file.h"

namespace ivale {

// Summary popups of the work panels (help buttons; commit and right click).
int HelpMainScreen(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int VarHelp(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SpecHelp(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int StimHelp(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int AnalysisHelp(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int FitHelp(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int HelpSCAnalysis(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);

// Help menu: the getting-started topic (hot key), the contents, technical
// support.
void FxnHotKey(int menuBar, int menuItem, void* callbackData, int panel);
void FxnHelp(int menuBar, int menuItem, void* callbackData, int panel);
void FxnTechSupport2(int menuBar, int menuItem, void* callbackData, int panel);

}  // namespace ivale
