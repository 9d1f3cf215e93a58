// The Qt front end draws the published-model panel (offscreen): the list
// shows every supplied entry and the buttons beside it; a click loads an
// entry and a double-click loads the chosen one again. With IVALE_SCREENSHOT_DIR set,
// the picture is saved there as published-models.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "shared/panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "shared/parameter_commands.h"
#include "model/grid_model.h"
#include "core/published_model_panel.h"
#include "model/published_models.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/qt_modal.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;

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
    for (int button : {PUBMOD_UPLOAD, PUBMOD_PUBMED, PUBMOD_LOAD, PUBMOD_CLOSE}) {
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

// The entry chosen with a click is loaded; the same entry, which a click no
// longer chooses, is loaded again with a double-click, after the question
// that lets the user's change go.
TEST(PublishedModelsQt, AClickLoadsAModelAndADoubleClickLoadsTheSameOneAgain) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    const fs::path dir = fs::temp_directory_path() / ("ivale_pubmod_qt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ui::setProgramDirectory(dir.string());
    K1on = 812.25;
    std::string text, error;
    ASSERT_TRUE(paramfile::formatParameterFile(text, error)) << error;
    std::ofstream(dir / findPublishedModel(100)->file) << text;
    K1on = 0.0;
    SetKValues();
    ui::displayPanel(panelHandle);
    ui::displayPanel(panelHandlePubMod);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    auto* list = qobject_cast<QListWidget*>(ui::qtControlWidget(panelHandlePubMod, PUBMOD_MODELLIST));
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().contains("AChR-CH82")) row = i;
    ASSERT_GE(row, 0);
    const QPoint at = list->visualItemRect(list->item(row)).center();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(K1on, 812.25);
    EXPECT_EQ(std::string(cfgfilename), (dir / findPublishedModel(100)->file).string());
    EXPECT_FALSE(list->isVisible());

    // The user changes the model, then wants the published one back.
    ASSERT_EQ(ui::test::userSetValue(panelHandle, MAIN_K1ON, 5.0), 0);
    ui::displayPanel(panelHandlePubMod);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(list->currentRow(), row);
    // Enter on the question keeps the user's model: its default is No.
    int questions = 0;
    testing::whenModalOf<QMessageBox>([&questions](QMessageBox* box) {
        ++questions;
        EXPECT_TRUE(box->defaultButton() == box->button(QMessageBox::No));
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(K1on, 5.0);
    ui::displayPanel(panelHandlePubMod);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    questions = 0;
    testing::whenModalOf<QMessageBox>([&questions](QMessageBox* box) {
        ++questions;
        EXPECT_NE(box->text().indexOf("differ from AChR-CH82.mod"), -1) << box->text().toStdString();
        box->button(QMessageBox::Yes)->click();
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(K1on, 812.25);
    EXPECT_FALSE(list->isVisible());
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ivale
