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

// Paces the showings of long work (qt_views.h, "Views that show changes
// later") on this clock, in ms, instead of the front end's own: a test that
// holds it still sees what waits shown only when it asks for a redraw or
// moves the clock on; the next showing is due at once on a clock set anew.
// Null: the front end's own clock.
void setQtPacingClock(long long (*clock)());

}  // namespace ivale::ui
