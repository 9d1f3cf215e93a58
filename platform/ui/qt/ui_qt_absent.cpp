// Built when Qt 6 or QCustomPlot is missing: the program then runs with the
// headless front end, and says so once.
#include <cstdio>

#include "platform/ui/qt/ui_qt.h"

namespace ivale::ui {

void installQtFrontend() {
    std::fprintf(stderr, "This build has no Qt front end: no windows will be shown.\n");
}

QWidget* qtControlWidget(int, int) { return nullptr; }
QWidget* qtPanelWidget(int) { return nullptr; }
void setQtPrintToFile(const std::string&) {}
void setQtPacingClock(long long (*)()) {}

}  // namespace ivale::ui
