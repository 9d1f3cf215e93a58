// The Qt front end renders the waveform-fitting panel with a loaded slot
// (offscreen). With IVALE_SCREENSHOT_DIR set, the picture is also saved there
// as waveform-fitting.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <string>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_display.h"
#include "shared/wavefit_state.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

TEST(FitPanelQt, RendersASlotWithItsCursorsAndRows) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    adinterval = 0.01f;
    // Fills slot 1 with 3000 samples at adinterval spacing, so t runs from -5 to 24.99. Both
    // traces are zero before t = 0, so the stimulus and the response start together at sample 500.
    for (int i = 0; i < 3000; ++i) {
        const double t = i * 0.01 - 5.0;
        // A difference of exponentials that is 0 at t = 0 and negative after it, because the 8
        // decay outlasts the 0.6 one.
        fp_output_fit[1][i] = t < 0 ? 0.0f : static_cast<float>(-80.0 * (std::exp(-t / 8.0) - std::exp(-t / 0.6)));
        // A step of 1e-3 from t = 0 onward.
        fp_conc_fit[1][1][i] = t < 0 ? 0.0f : 1e-3f;
    }
    slotDataWritten[1] = slotStimWritten[1] = true;
    // These lengths match the 3000 samples written above.
    FitDataLength[1] = FitStimLength[1] = 3000;
    FITDATATRACE[1] = i_numcurves_to_fit[1] = 1;
    ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_DATAFILE1, "cell1.abf");
    ui::setCtrlVal(panelHandleFitData, FITDATA_STIMFILE1, "pulse.stm");
    ui::setCtrlVal(panelHandleFitData, FITDATA_PROFILE, 1);
    ui::displayPanel(panelHandle);
    SetupFittingPanel();

    QWidget* panel = ui::qtPanelWidget(panelHandleFitData);
    ASSERT_NE(panel, nullptr);
    QWidget* window = panel->window();
    window->resize(1280, 800);
    // Several passes let the resize and the layout settle before the grab.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_GT(shot.width(), 0);
    // The graphs, FITDATA_DATA15, the Start button and the text box must all be shown after the
    // resize.
    for (int c : {FITDATA_FITGRAPH, FITDATA_STIMGRAPH, FITDATA_DATA15, FITDATA_START, FITDATA_TEXTBOX}) {
        QWidget* w = ui::qtControlWidget(panelHandleFitData, c);
        ASSERT_NE(w, nullptr) << c;
        EXPECT_TRUE(w->isVisible()) << c;
    }
    // Saving is optional; without the variable the test still passes.
    if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR")) {
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/waveform-fitting.png")));
    }
}

}  // namespace
}  // namespace ivale
