// Episode navigation. See episodes.h.
#include "analysis/episodes.h"

#include <cstring>

#include "analysis/analysis_panel.h"
#include "analysis/analyze_event.h"
#include "analysis/wave_panel.h"
#include "platform/ui/help_callbacks.h"
#include "shared/shared_state.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// Shows the help text on a right click and returns nonzero only for a commit, so each button
// callback below acts on commits alone.
int help(int event, const char* text) {
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup(text);
    return event == ui::EVENT_COMMIT;
}

// The episode box of the panel the command came from: the variance panel's
// on the variance panel, the analysis panel's everywhere else.
int typedEpisode(int panel) {
    // Starts from currentsection, so when neither box can be read the episode already shown is
    // returned unchanged.
    int episode = currentsection;
    // The variance box is read only when the command came from the variance panel and that panel
    // exists; every other case reads the analysis panel's box.
    if (panel == panelHandleVar && panelHandleVar > 0)
        ui::getCtrlVal(panelHandleVar, VAR_EPISODE, episode);
    else if (panelHandleAn > 0)
        ui::getCtrlVal(panelHandleAn, ANALYSIS_EPISODE, episode);
    return episode;
}

}  // namespace

void readEpisode(int episode) {
    if (datafilename[0] == '\0' || numepisodes < 1) {
        ui::messagePopup("!", "No data file is loaded; there is no episode to read.");
        return;
    }
    // Wraps both ways: with 5 episodes, 0 becomes 5 and 6 becomes 1, so stepping back from the
    // first episode reads the last.
    if (episode < 1) episode = numepisodes;
    if (episode > numepisodes) episode = 1;
    // A failed read leaves the episode shown before, corrected once.
    loadEpisode(episode, [] {
        // The redraw follows the panel in use: the wave panel when currentpanel is "WV", the
        // analysis panel otherwise.
        if (std::strcmp(currentpanel, "WV") == 0)
            SetupWaveAnalysisPanel();
        else
            SetupAnalysisPanel();
    });
}

int FxnLastSection(int panel, int, int event, void*, int, int) {
    if (!help(event, "Read previous section of multi-episode file.\n\nPageDown is a hot-key that activates this "
                     "button."))
        return 0;
    // Steps from the typed box, not from currentsection, so a number typed but not yet read is the
    // base of the step.
    readEpisode(typedEpisode(panel) - 1);
    return 0;
}
UI_CALLBACK(FxnLastSection);

int FxnNextSection(int panel, int, int event, void*, int, int) {
    if (!help(event, "Read next section of multi-episode file.\n\nPageUp is a hot-key that activates this button."))
        return 0;
    readEpisode(typedEpisode(panel) + 1);
    return 0;
}
UI_CALLBACK(FxnNextSection);

int FxnEnd(int, int, int event, void*, int, int) {
    if (!help(event, "Read last section of multi-episode file.\n\nEnd is a hot-key that activates this button."))
        return 0;
    readEpisode(numepisodes);
    return 0;
}
UI_CALLBACK(FxnEnd);

int FxnHome(int, int, int event, void*, int, int) {
    if (!help(event, "Read the first section of multi-episode file.\n\nHome is a hot-key that activates this "
                     "button."))
        return 0;
    readEpisode(1);
    return 0;
}
UI_CALLBACK(FxnHome);

int FxnSectionRead(int panel, int, int event, void*, int, int) {
    if (!help(event, "Read specified section of multi-episode file.\n\nPgUp and PgDn read next and rpevious "
                     "sections."))
        return 0;
    // The variance box counts while the variance panel is current or sent the command;
    // typedEpisode still falls back to the analysis box when that panel does not exist.
    const int typed = (std::strcmp(currentpanel, "VR") == 0 || panel == panelHandleVar)
                          ? typedEpisode(panelHandleVar)
                          : typedEpisode(panelHandleAn);
    // Typing the episode already shown reads nothing.
    if (typed == currentsection) return 0;
    readEpisode(typed);
    return 0;
}
UI_CALLBACK(FxnSectionRead);

}  // namespace ivale
