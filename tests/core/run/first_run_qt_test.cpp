// The first run of the README through the Qt front end, offscreen: three
// states switched on, rates typed, the start state set, Run pressed, then
// the adaptive method and Run again. The main window is saved as
// first-run.png beside the program (the README's picture comes from it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <string>

#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "core/stimulus_panel.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(FirstRunQt, ResponseIsDrawnInTheMainWindow) {
    ASSERT_TRUE(ivale::testing::showMainWindowUnderQt());
    settle();

    ivale::testing::typeThreeStateChain();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    userSetValue(panelHandle, MAIN_METHOD, 2);
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    settle();

    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_EQ(plots, 2);
    EXPECT_TRUE(ui::test::popups().empty());

    QWidget* window = ui::qtPanelWidget(panelHandle);
    ASSERT_NE(window, nullptr);
    const QImage image = window->grab().toImage();
    EXPECT_GT(image.width(), 0);
    EXPECT_TRUE(image.save(QString::fromStdString(std::string(IVALE_RUNTIME_DIR) + "/first-run.png")));
}

}  // namespace
}  // namespace ivale
