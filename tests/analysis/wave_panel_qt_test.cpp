// The Qt front end draws the waveform-average panel (offscreen) with a
// response, its measures and the average of three aligned copies shown over
// it. With IVALE_SCREENSHOT_DIR set the picture is also saved there as
// wave-average-panel.png.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/wave_average.h"
#include "analysis/wave_panel.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "shared/datafile_state.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

// Fills fp_output with a synthetic episode: flat at -20 plus a 0.8-amplitude sine ripple, with a
// downward difference-of-exponentials response starting at sample 1000 + shift. For shift 30 the
// onset is sample 1030, and the trough is about -80 roughly 84 samples later.
void showEpisode(int shift) {
    for (int i = 0; i < ul_length; ++i) {
        const double t = (i - 1000 - shift) * 0.01;
        const double r = t < 0 ? 0.0 : -80.0 * (std::exp(-t / 4.0) - std::exp(-t / 0.3));
        fp_output[i] = static_cast<float>(r - 20.0 + 0.8 * std::sin(i * 0.7 + shift));
    }
    // Called after the trace is filled, so the panel set-up sees this episode.
    SetupWaveAnalysisPanel();
}

TEST(WavePanelQt, DrawsTheEpisodeAndTheAverage) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());

    adinterval = 0.01f;
    ul_length = 5000;
    DATAPRESENT = 1;
    copyToBuffer(datafilename, "/data/cell7.abf");
    i_waveanalysisunits = 2;
    wavebaselinepos = 2.0f;
    wavenumbaselinepts = 500;
    waveanalysispos = 9.0f;
    wavenumpeaksearchpts = 1500;
    wavealignmode = 4;
    WAVESHOWAVERAGETRACE = 1;
    SetWaveValues();
    // The cursors at 500 and 3500 bracket all three onsets (980, 1000 and 1030).
    ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, 500.0, 0.0);
    ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, 3500.0, 0.0);
    ui::displayPanel(panelHandle);
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_WAVEFORM);
    // The shifts give three copies whose onsets differ by up to 50 samples, so the average has to
    // align them for the count to reach 3.
    for (int shift : {0, 30, -20}) {
        showEpisode(shift);
        averagetrace();
    }
    EXPECT_EQ(wavenumaveragetraces, 3);

    QWidget* panel = ui::qtPanelWidget(panelHandleWave);
    ASSERT_NE(panel, nullptr);
    QWidget* window = panel->window();
    window->resize(1280, 800);
    // Events are pumped several times so that the resize and layout have settled before the grab.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    const QImage shot = window->grab().toImage();
    // A width of 1280 confirms that the resize took effect.
    ASSERT_EQ(shot.width(), 1280);

    for (int c : {WAVE_GRAPH, WAVE_COMPRESSED, WAVE_ADD, WAVE_ADDNEXT, WAVE_EXPORTAVERAGE, WAVE_BASELINEPOS,
                  WAVE_ALIGNMODE, WAVE_EPISODE, WAVE_COUNT, WAVE_DONE}) {
        QWidget* w = ui::qtControlWidget(panelHandleWave, c);
        ASSERT_NE(w, nullptr) << c;
        EXPECT_TRUE(w->isVisible()) << c;
        EXPECT_GT(w->width(), 10) << c;
        // Every control lies inside the 1260 x 740 panel area.
        EXPECT_LE(w->x() + w->width(), 1260) << c;
        EXPECT_LE(w->y() + w->height(), 740) << c;
    }
    // Both graphs show something besides their background.
    for (int c : {WAVE_GRAPH, WAVE_COMPRESSED}) {
        QWidget* graph = ui::qtControlWidget(panelHandleWave, c);
        const QImage g = graph->grab().toImage();
        // The colour at row 3, mid-width, is taken as the graph's background.
        const QColor background = g.pixelColor(g.width() / 2, 3);
        int differing = 0;
        // Samples every fourth pixel, keeping 20 px from the sides and 10 px from the top and
        // bottom.
        for (int x = 20; x < g.width() - 20; x += 4)
            for (int y = 10; y < g.height() - 10; y += 4) differing += g.pixelColor(x, y) != background;
        EXPECT_GT(differing, 50) << c;
    }

    // The picture is saved only when the variable is set, so an ordinary run writes no file.
    if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR")) {
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/wave-average-panel.png")));
    }
}

}  // namespace
}  // namespace ivale
