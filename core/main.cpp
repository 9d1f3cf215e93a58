// Program entry: the Qt front end, start-up and the event loop.
#include "core/startup.h"

#if __has_include("platform/ui/qt/ui_qt.h")
#include "platform/ui/qt/ui_qt.h"
#define IVALE_HAVE_QT_FRONTEND 1
#endif

int main(int argc, char** argv) {
#ifdef IVALE_HAVE_QT_FRONTEND
    ivale::ui::installQtFrontend();
#endif
    return ivale::runProgram(argc, argv);
}
