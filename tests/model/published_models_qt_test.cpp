// The Qt front end draws the published-model panel (offscreen): the list
// shows every supplied entry and the buttons beside it. With IVALE_SCREENSHOT_DIR set,
// the picture is saved there as published-models.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "core/panels.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

TEST(PublishedModelsQt, DrawsTheListAndItsButtons) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    ui::displayPanel(panelHandle);
    ui::displayPanel(panelHandlePubMod);

    QWidget* panel = ui::qtPanelWidget(panelHandlePubMod);
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    auto* list = qobject_cast<QListWidget*>(ui::qtControlWidget(panelHandlePubMod, PUBMOD_MODELLIST));
    ASSERT_NE(list, nullptr);
    int items = 0;
    ui::getNumListItems(panelHandlePubMod, PUBMOD_MODELLIST, items);
    EXPECT_EQ(list->count(), items);
    EXPECT_GT(items, 7);   // the supplied models and their family headings
    EXPECT_TRUE(list->isVisible());
    for (int button : {PUBMOD_UPLOAD, PUBMOD_PUBMED, PUBMOD_CLOSE}) {
        QWidget* w = ui::qtControlWidget(panelHandlePubMod, button);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->geometry().intersects(list->geometry()));
    }
    const QImage shot = panel->grab().toImage();
    if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR")) {
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/published-models.png")));
    }
}

}  // namespace
}  // namespace ivale
