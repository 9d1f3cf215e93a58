// Program entry: the Qt front end, start-up and the event loop.
#include "core/startup.h"
#include "platform/ui/qt/ui_qt.h"

int main(int argc, char** argv) {
    ivale::ui::installQtFrontend();
    return ivale::runProgram(argc, argv);
}
