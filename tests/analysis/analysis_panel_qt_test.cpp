// The Qt front end draws the analysis panel (offscreen) with an analysed
// response: graph with its trace, markers and fitted curve, the settings,
// readouts and the results table. With IVALE_SCREENSHOT_DIR set the picture
// is also saved there as analysis-panel.png.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QTableView>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/analyze_event.h"
#include "analysis/dose_response.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "shared/datafile_state.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

// The panels under Qt, once per test program.
void startOnce() {
    static const bool started = static_cast<bool>(ivale::testing::startPanelsUnderQt());
    ASSERT_TRUE(started);
}

TEST(AnalysisPanelQt, DrawsAnAnalysedResponse) {
    startOnce();
    for (int c : {1, 2, 3, 4, 9}) {
        int colour = 0;
        ui::getCursorAttribute(panelHandleAn, ANALYSIS_GRAPH, c, ui::ATTR_CURSOR_COLOR, colour);
        (c == 1 ? cursorcolor1 : c == 2 ? cursorcolor2 : c == 3 ? cursorcolor3 : c == 4 ? cursorcolor4 : cursorcolor9) =
            colour;
    }

    // A current response: fast rise, decay with 4 ms, a little noise.
    adinterval = 0.01f;
    ul_length = 6000;
    for (int i = 0; i < ul_length; ++i) {
        const double t = (i - 1000) * 0.01;
        const double r = t < 0 ? 0.0 : -80.0 * (std::exp(-t / 4.0) - std::exp(-t / 0.3));
        fp_output[i] = static_cast<float>(r + 0.5 * std::sin(i * 0.7));
    }
    DATAPRESENT = 1;
    copyToBuffer(datafilename, "/data/cell2.abf");
    i_analysisunits = 2;
    baselinepos = 2.0f;
    numbaselinepts = 500;
    analysispos = 9.0f;
    numpeaksearchpts = 800;
    numpeakavepts = 5;
    latencypos = 9.0f;
    expmodel = 1;
    numfitpts = 150;
    parse = 20;
    SetAnValues();
    i_analysislength = ul_length;
    ui::displayPanel(panelHandle);
    SetupAnalysisPanel();
    AnalyzeEvent();
    AnalyzeEvent();

    QWidget* panel = ui::qtPanelWidget(panelHandleAn);
    ASSERT_NE(panel, nullptr);
    QWidget* window = panel->window();
    window->resize(1280, 800);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.width(), 1280);

    for (int c : {ANALYSIS_GRAPH, ANALYSIS_RESULTS, ANALYSIS_DRGRAPH, ANALYSIS_ANALYZE, ANALYSIS_BASELINEPOS,
                  ANALYSIS_TIMESTRIP, ANALYSIS_AMPSTRIP, ANALYSIS_FITMODEL}) {
        QWidget* w = ui::qtControlWidget(panelHandleAn, c);
        ASSERT_NE(w, nullptr) << c;
        EXPECT_TRUE(w->isVisible()) << c;
        EXPECT_GT(w->width(), 10) << c;
    }
    // The graph shows something besides its background.
    QWidget* graph = ui::qtControlWidget(panelHandleAn, ANALYSIS_GRAPH);
    const QImage g = graph->grab().toImage();
    const QColor background = g.pixelColor(g.width() / 2, 3);
    int differing = 0;
    for (int x = 20; x < g.width() - 20; x += 5)
        for (int y = 20; y < g.height() - 20; y += 5) differing += g.pixelColor(x, y) != background;
    EXPECT_GT(differing, 100);
    // Two rows in the table.
    EXPECT_EQ(itableposition, 3);

    if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR")) {
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/analysis-panel.png")));
    }
}

// Concentrations typed or measured in the micromolar range and below are
// shown as numbers that read back as themselves, not as "0.00"; typed in
// scientific notation, a concentration is taken as typed.
TEST(AnalysisPanelQt, DoseResponseTableShowsMicromolarConcentrations) {
    startOnce();
    const float concentrations[] = {1e-6f, 1e-5f, 1e-7f, 3.5e-9f, 2.5e-3f};
    for (int i = 0; i < 100; ++i) doseresponse_conc[i] = doseresponse_data[i] = 0.0f;
    for (int i = 0; i < 5; ++i) {
        doseresponse_conc[i] = concentrations[i];
        doseresponse_data[i] = -100.0f * static_cast<float>(i + 1);
    }
    ShowDRPanel();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    auto* table = qobject_cast<QTableView*>(ui::qtControlWidget(panelHandleDR, DR_DRTABLE));
    ASSERT_NE(table, nullptr);
    QAbstractItemModel* model = table->model();
    auto shown = [&](int row, int column) { return model->data(model->index(row, column)).toString(); };
    for (int i = 0; i < 5; ++i) {
        const QString text = shown(i, 0);
        EXPECT_NEAR(text.toDouble(), concentrations[i], concentrations[i] * 1e-3) << text.toStdString();
    }
    EXPECT_NEAR(shown(0, 1).toDouble(), -100.0, 1e-9) << shown(0, 1).toStdString();
    // Typed into a cell as a user types it.
    ASSERT_TRUE(model->setData(model->index(5, 0), QString("4.7e-8"), Qt::EditRole));
    EXPECT_NEAR(shown(5, 0).toDouble(), 4.7e-8, 4.7e-11) << shown(5, 0).toStdString();
    double typed = 0.0;
    ui::getTableCellVal(panelHandleDR, DR_DRTABLE, {6, 1}, typed);
    EXPECT_NEAR(typed, 4.7e-8, 1e-14);
    ui::hidePanel(panelHandleDR);
}

}  // namespace
}  // namespace ivale
