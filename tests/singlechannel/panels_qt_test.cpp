// The variance and spectrum panels built and drawn by the Qt front end,
// offscreen, with a channel-ensemble trace analysed on each, and the RC
// correction panel showing it. With IVALE_SCREENSHOT_DIR set the pictures
// are saved there as variance-panel.png, spectrum-panel.png and
// rc-panel.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <random>
#include <string>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "engine/random_numbers.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "singlechannel/rscm.h"
#include "singlechannel/variance_state.h"
#include "tests/qt_program.h"

namespace ivale {

void FxnVarianceMenu(int, int, void*, int);
void FxnSpectralMenu(int, int, void*, int);

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Pixels of the rectangle that differ from its top-left pixel.
int drawnPixels(const QImage& image, int left, int top, int width, int height) {
    const QColor first = image.pixelColor(left, top);
    int differing = 0;
    for (int x = left; x < left + width; x += 3)
        for (int y = top; y < top + height; y += 3) differing += image.pixelColor(x, y) != first;
    return differing;
}

QImage grabPanel(int panel, const char* name) {
    QWidget* widget = ui::qtPanelWidget(panel);
    EXPECT_NE(widget, nullptr);
    if (!widget) return {};
    widget->window()->resize(1280, 800);
    settle();
    const QImage image = widget->grab().toImage();
    if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR")) {
        EXPECT_TRUE(image.save(QString::fromStdString(std::string(dir) + "/" + name)));
    }
    return image;
}

// A nonstationary record: 50 channels of 1 pA opening with a probability
// that rises and falls, sampled independently every 10 us.
void ensembleTrace() {
    adinterval = 0.01f;
    ul_length = 60000;
    std::mt19937 generator(1);
    for (int i = 0; i < ul_length; ++i) {
        const double t = i / 60000.0;
        std::binomial_distribution<int> open(50, 0.9 * std::sin(3.14159 * t) * std::sin(3.14159 * t) + 0.02);
        fp_output[i] = static_cast<float>(open(generator));
    }
    DATAPRESENT = 1;
}

TEST(SingleChannelPanelsQt, VarianceAndSpectrumPanelsDraw) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    ui::displayPanel(panelHandle);
    ensembleTrace();

    FxnVarianceMenu(0, 0, nullptr, 0);
    const int v = panelHandleVar;
    ui::setGraphCursor(v, VAR_DATAGRAPH, 1, 2000, 0);
    ui::setGraphCursor(v, VAR_DATAGRAPH, 2, 58000, 0);
    ui::setGraphCursor(v, VAR_DATAGRAPH, 3, 0, 0);
    ui::setGraphCursor(v, VAR_DATAGRAPH, 4, 1500, 0);
    ui::test::userSetValue(v, VAR_NUMFRACTIONS, 40);
    ui::test::fireEvent(v, VAR_CALC, ui::EVENT_COMMIT);
    // The fit's random start simplex from fixed seeds, so that every run
    // draws the same one. These seeds once sent the parabola's N through 0
    // to about -2e6, reported converged there with a goodness of fit below
    // 0, and the warning stopped the test.
    seed1 = 21992;
    seed2 = 29749;
    seed3 = 6124;
    ui::test::fireEvent(v, VAR_FIT1, ui::EVENT_COMMIT);
    EXPECT_EQ(numvardatapts, 40);
    EXPECT_TRUE(ui::test::popups().empty());
    settle();
    QWidget* calc = ui::qtControlWidget(v, VAR_CALC);
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->isVisible());
    EXPECT_TRUE(ui::qtControlWidget(v, VAR_POPENCONTROL)->isVisible());
    const QImage variance = grabPanel(v, "variance-panel.png");
    EXPECT_GT(drawnPixels(variance, 20, 20, 600, 310), 200);    // the trace and its filtered copy
    EXPECT_GT(drawnPixels(variance, 20, 360, 600, 320), 100);   // the variance points and the fit

    FxnSpectralMenu(0, 0, nullptr, 0);
    const int s = panelHandleSpec;
    ui::setGraphCursor(s, SPEC_DATAGRAPH, 1, 10000, 0);
    ui::setGraphCursor(s, SPEC_DATAGRAPH, 2, 50000, 0);
    ui::setGraphCursor(s, SPEC_DATAGRAPH, 3, 50000, 0);
    ui::setGraphCursor(s, SPEC_DATAGRAPH, 4, 59000, 0);
    ui::test::fireEvent(s, SPEC_SPECTRUM, ui::EVENT_COMMIT);
    EXPECT_EQ(SPECDATA, 2);
    EXPECT_TRUE(ui::test::popups().empty());
    settle();
    EXPECT_FALSE(ui::qtControlWidget(v, VAR_CALC)->isVisible());   // the variance panel is hidden
    const QImage spectrum = grabPanel(s, "spectrum-panel.png");
    EXPECT_GT(drawnPixels(spectrum, 20, 20, 600, 210), 200);
    EXPECT_GT(drawnPixels(spectrum, 20, 260, 600, 200), 50);

    // the RC correction panel with the trace and the default table
    SetupRCPanel();
    settle();
    const QImage rc = grabPanel(panelHandleRC, "rc-panel.png");
    EXPECT_GT(drawnPixels(rc, 20, 20, 870, 470), 200);
    EXPECT_GT(drawnPixels(rc, 920, 250, 320, 240), 20);
}

}  // namespace
}  // namespace ivale
