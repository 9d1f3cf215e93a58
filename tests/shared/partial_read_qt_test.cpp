// The partial-read panel drawn by the Qt front end for a long recording: the
// window values and the red window on the graph of the whole file. Writes
// partial-read.png beside the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <string>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "shared/datafile_state.h"
#include "shared/partial_read.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

TEST(PartialReadQt, PanelShowsTheWindowOfALongFile) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    ASSERT_TRUE(copyToBuffer(datafilename, "/data/long-recording.abf"));
    numsamples = 10000000;
    numchannels = 1;
    adinterval = 0.01f;
    i_readparse = 5;
    f_parseadinterval = 0.05f;
    i_parsereadpos = 2000000;
    f_parsereadattime = 20000.0f;
    i_parsereadpts = 1000000;
    f_parsereadtime = 50000.0f;
    SetParseValues();
    ui::displayPanel(panelHandleParse);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QWidget* window = ui::qtPanelWidget(panelHandleParse);
    ASSERT_NE(window, nullptr);
    const QImage image = window->grab().toImage();
    EXPECT_GT(image.width(), 0);
    EXPECT_TRUE(image.save(QString::fromStdString(std::string(IVALE_RUNTIME_DIR) + "/partial-read.png")));
    int plots = 0;
    ui::getNumGraphPlots(panelHandleParse, PARTREAD_GRAPH, plots);
    EXPECT_EQ(3, plots);
}

}  // namespace
}  // namespace ivale
