// The published-model panel: choosing an entry of the library of published
// models (model/published_models.h) reads its parameter file as the current
// one and rebuilds the stimulus, as File > Open does for a file chosen.
#pragma once

namespace ivale {

// Menu command: shows the published-model panel.
void FxnLoadPubMod(int menuBar, int menuItem, void* callbackData, int panel);

// The model list: on commit, and on a double-click while the panel is shown
// (which loads the entry chosen before again), a positive code reads its
// model's parameter file as the current parameter file (replacing the model
// and every setting), rebuilds the stimulus and hides the panel. When the
// model shown differs from its parameter file as last read or saved, the
// user is asked first; no changes nothing. A code of 0 or less (the family
// headings) does nothing. A code without an entry reads the current
// parameter file again. An entry without a file, or whose file is missing
// or unreadable, or whose path does not fit, is refused with a message and
// nothing changes; the panel stays open.
int FxnModListbox(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Load button: loads the entry chosen in the list as the list does.
int FxnLoadPubModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Close button: hides the panel.
int FxnQuitPubMod(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Opens the help topic on adding one's own model to the library (context
// 1020); the panel stays.
int FxnUploadModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Hides the panel and opens the help topic on the published models
// (context 1010).
int GetPubMed(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
