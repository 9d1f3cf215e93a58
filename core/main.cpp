// Program entry: the Qt front end, start-up and the event loop. Where Qt is
// missing, platform/ui builds a stand-in installQtFrontend that leaves the
// headless front end in place.
#include "core/startup.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"

int main(int argc, char** argv) {
    ivale::ui::installQtFrontend();
    // The program keeps its window places and file folders in the user's
    // configuration folder; tests keep theirs in memory.
    ivale::ui::keepSettingsAcrossStarts();
    return ivale::runProgram(argc, argv);
}
