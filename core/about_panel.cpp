// The About panel and its curve animation.
#include "core/about_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/ui/help_callbacks.h"
#include "core/help_topics.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "fileio/regular_file.h"
#include "fileio/text_lines.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "fileio/text_fields.h"

namespace ivale {

// The table is sized to ABOUT_TABLE_SIZE zeros before any check, so a missing or unreadable file
// still leaves a full-size table that passes drawAboutFrame's size test. Each entry keeps `last`
// unless its line scans as a finite float. For example, lines "2", "abc", "5" and then the end of
// the file give 2, 2, 5, 5, 5 and so on.
bool readAboutTable(const std::string& path, std::vector<float>& table) {
    table.assign(ABOUT_TABLE_SIZE, 0.0f);
    if (!isRegularFile(path)) return false;
    std::ifstream in(path);
    if (!in) return false;
    TextLines lines(in);
    std::string line;
    float last = 0.0f;
    for (int i = 0; i < ABOUT_TABLE_SIZE; ++i) {
        float value = 0.0f;
        if (lines.next(line) && scannedFloat(line.c_str(), value) == Field::Ok && std::isfinite(value))
            last = value;
        table[i] = last;
    }
    return true;
}

// Needs `position` in 0..ABOUT_LAST_POSITION and a table at least ABOUT_LAST_POSITION+1 long.
// Wrapping goes to 1, not 0, so entry 0 is drawn only in frames that start at 0. For example, from
// 3400 the window takes 3400..3450 (51 values), then 1..669, and the function returns 670.
int fillAboutWindow(const std::vector<float>& table, int position, float* window) {
    for (int i = 0; i < ABOUT_WINDOW_SIZE; ++i) {
        window[i] = table[position];
        position = position == ABOUT_LAST_POSITION ? 1 : position + 1;
    }
    return position;
}

namespace {

// The animation's table and the position of the next frame, kept while it runs.
struct Animation {
    std::vector<float> table;
    int position = 0;
};

// This function-local static keeps the table and the next position between timer ticks.
Animation& animation() {
    static Animation a;
    return a;
}

void setTimer(bool on) {
    ui::setCtrlAttribute(panelHandleAbout, ABOUTBOX_ANIMTIMER, ui::ATTR_ENABLED, on ? 1 : 0);
}

// Fixes the axes to the table's range so that the frames do not rescale.
void scaleAboutGraph(const std::vector<float>& table) {
    // Only positions 0..ABOUT_LAST_POSITION are ever drawn, so the entries after it are left out
    // of the range.
    const auto [lo, hi] = std::minmax_element(table.begin(), table.begin() + ABOUT_LAST_POSITION + 1);
    double ymin = *lo, ymax = *hi;
    // A flat table, such as the zeros from a missing file, would give a zero span. It is widened
    // to -1..1 instead.
    if (!(ymax > ymin)) {
        ymin -= 1.0;
        ymax += 1.0;
    }
    // Adds a 5% margin on each side: a range of 0..2 gives an axis of -0.1..2.1.
    const double margin = 0.05 * (ymax - ymin);
    ui::setAxisScalingMode(panelHandleAbout, ABOUTBOX_ANIMATION, ui::AXIS_X, ui::SCALE_MANUAL, 0.0,
                           ABOUT_WINDOW_SIZE - 1);
    ui::setAxisScalingMode(panelHandleAbout, ABOUTBOX_ANIMATION, ui::AXIS_Y, ui::SCALE_MANUAL,
                           ymin - margin, ymax + margin);
}

// ABOUT and the timer are cleared before the table is freed. A tick that still arrives finds ABOUT
// not 1 or an empty table, and turns the timer off again.
void stopAbout() {
    ABOUT = 0;
    setTimer(false);
    ui::hidePanel(panelHandleAbout);
    animation().table.clear();
    animation().table.shrink_to_fit();
}

}  // namespace

void drawAboutFrame() {
    Animation& a = animation();
    // This also catches a tick that arrives after stopAbout has emptied the table; in either case
    // the timer is disabled and nothing is drawn.
    if (ABOUT != 1 || a.table.size() != static_cast<std::size_t>(ABOUT_TABLE_SIZE)) {
        setTimer(false);
        return;
    }
    std::vector<float> window(ABOUT_WINDOW_SIZE);
    ui::deleteGraphPlot(panelHandleAbout, ABOUTBOX_ANIMATION, -1);
    a.position = fillAboutWindow(a.table, a.position, window.data());
    ui::plotY(panelHandleAbout, ABOUTBOX_ANIMATION, window.data(), ABOUT_WINDOW_SIZE,
              ui::PLOT_THIN_LINE, ui::makeColor(0, 0, 128));
}

void AboutModel(int, int, void*, int) {
    // A path too long for pathName is only reported. The table is still read from the full `path`.
    const std::string path = ui::fullPathInProgramDirectory("face.sys");
    if (!copyToBuffer(pathName, path))
        std::fprintf(stderr, "Path of the About animation data is longer than %d characters: %s\n",
                     PATH_BUFFER_SIZE - 1, path.c_str());
    // A missing file leaves a flat curve; the panel shows all the same.
    Animation& a = animation();
    readAboutTable(path, a.table);
    // Each showing restarts the curve at entry 0.
    a.position = 0;
    scaleAboutGraph(a.table);
    ui::displayPanel(panelHandleAbout);
    // ABOUT must be 1 before the first frame, or drawAboutFrame would switch the timer off.
    ABOUT = 1;
    drawAboutFrame();
    setTimer(true);
}
UI_MENU_CALLBACK(AboutModel);

int FxnExitAbout(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) stopAbout();
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Close the About panel.");
    return 0;
}
UI_CALLBACK(FxnExitAbout);

int FxnTechSupport(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        stopAbout();
        showHelpTopic(HELP_TECH_SUPPORT);
    }
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Close the About panel and show how to report a problem.");
    return 0;
}
UI_CALLBACK(FxnTechSupport);

int FxnAboutTimer(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_TIMER_TICK) drawAboutFrame();
    return 0;
}
UI_CALLBACK(FxnAboutTimer);

}  // namespace ivale
