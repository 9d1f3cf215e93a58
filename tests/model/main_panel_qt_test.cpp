// The Qt front end renders the main panel with the grid model (offscreen).
// With IVALE_SCREENSHOT_DIR set, the picture is also saved there as
// main-panel.png (docs/main-panel.png is made this way at 1280 x 800).
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/output_trace.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

// A receptor with two binding steps, opening and desensitisation: states 1 to 4
// along the first row, two desensitised states below states 2 and 3.
void exampleModel() {
    const char* names[21] = {};
    names[1] = "R";
    names[2] = "AR";
    names[3] = "A2R";
    names[4] = "A2R*";
    names[7] = "AD";
    names[8] = "A2D";
    for (int s = 1; s <= 20; ++s) {
        setStateSwitch(s, names[s] != nullptr);
        copyToField(stateLabel[s], STATE_LABEL_SIZE, names[s] ? names[s] : "");
    }
    K1on = 2.0e7;  // binding: M-1 s-1
    K1off = 1000.0;
    K2on = 1.0e7;
    K2off = 2000.0;
    K3on = 5000.0;  // opening
    K3off = 500.0;
    K6on = 50.0;  // desensitisation
    K6off = 5.0;
    K7on = 100.0;
    K7off = 10.0;
    K11on = 1.0e7;
    K11off = 100.0;
    kconc1[1][2] = kconc1[2][3] = kconc1[7][8] = 1;
    kivolt[4][3] = 1;  // closing depends on the voltage
    kvolt1[4][3] = -0.3f;
    conductance[4] = 20.0f;
    monitoredstate[4] = 1;
    i_pApS = 2;
    f_voltage = -60.0f;
    i_IntegrateMonteCarlo = 0;
    MULTIPLESUBUNITS = 0;
}

// A response of the open state to a concentration pulse, drawn as a run would.
void exampleTrace() {
    f_numchannels = 100.0f;
    for (int c = 1; c <= ul_length; ++c) {
        const double t = (c - 1) * adinterval - 5.0;  // ms after the pulse starts
        y[4][c] = t < 0 ? 0.0f : static_cast<float>(0.7 * (std::exp(-t / 8.0) - std::exp(-t / 0.6)));
    }
    for (int t = 0; t < ul_length; ++t) fp_stim[0][t] = -0.06f;
}

TEST(MainPanelQt, RendersTheGridModel) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    exampleModel();
    SetKValues();
    SetConductances();
    SetModValues();
    SetupModel();
    exampleTrace();
    PlotMainPanel(1);
    ui::displayPanel(panelHandle);

    QWidget* panel = ui::qtPanelWidget(panelHandle);
    ASSERT_NE(panel, nullptr);
    QWidget* window = panel->window();
    window->resize(1280, 800);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.width(), 1280);
    ASSERT_EQ(shot.height(), 800);

    // the grid shows its rate boxes: a switched-on link's box is drawn, a
    // hidden one is not
    QWidget* shown = ui::qtControlWidget(panelHandle, MAIN_K1ON);
    QWidget* hidden = ui::qtControlWidget(panelHandle, MAIN_K31ON);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_GE(shown->width(), 50);
    // a dependent rate's button is drawn in green, an independent one in black
    QWidget* dependent = ui::qtControlWidget(panelHandle, MAIN_DEP1ON);
    QWidget* independent = ui::qtControlWidget(panelHandle, MAIN_DEP1OFF);
    ASSERT_NE(dependent, nullptr);
    EXPECT_EQ(dependent->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 255, 0));
    EXPECT_EQ(independent->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 0));
    // more than one colour inside the grid area: something is drawn there
    const QColor first = shot.pixelColor(20, 60);
    int differing = 0;
    for (int x = 10; x < 780; x += 7)
        for (int yy = 40; yy < 420; yy += 7) differing += shot.pixelColor(x, yy) != first;
    EXPECT_GT(differing, 200);

    if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR")) {
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/main-panel.png")));
    }
}

}  // namespace
}  // namespace ivale
