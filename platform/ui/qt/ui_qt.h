// Qt 6 Widgets front end of the panel run time (what users run).
#pragma once

#include <string>

class QWidget;

namespace ivale::ui {

// Makes the Qt front end the one initRunTime starts. Call before initRunTime.
void installQtFrontend();

// The widget that shows a control / a panel (tests and benchmarks); null
// when the Qt front end is not running or the ids are unknown.
QWidget* qtControlWidget(int panel, int ctrl);
QWidget* qtPanelWidget(int panel);

// Sends every print to this PDF file without a print dialog (tests; an
// empty path restores the dialog).
void setQtPrintToFile(const std::string& pdfPath);

}  // namespace ivale::ui
