// The help's waveform-fitting walk-through, done with the program's own
// controls under the Qt front end (offscreen), as a newcomer does it: a
// published model chosen and run, its response saved with File > Save Data
// as ABF and its stimulus with File > Save Stimulus (the whole protocol, far
// longer than a fitting slot holds), Tools > Waveform Fitting, the data box
// of slot 1 ticked and both files chosen in the dialogs that follow, Fit
// rates. The walk ends in a fit (a verdict, then the offer to save), never in
// an error; "Waveforms" counts no slot before the load and one after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/published_model_panel.h"
#include "model/published_models.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/wavefit_state.h"
#include "tests/qt_modal.h"
#include "tests/qt_program.h"
#include "tests/wavefit/fit_user_qt.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;

using testing::click;
using testing::settle;

void menu(int item) {
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), item);
    settle();
}

int intOf(int panel, int control) {
    int v = 0;
    ui::getCtrlVal(panel, control, v);
    return v;
}

// Answers every dialog while it lives, as a user following the help: each
// file dialog with the next file queued, the questions of a fit as a user
// who fits the recordings as they are and declines the log, the save and
// the export; every message is kept.
struct User {
    std::deque<std::string> files;
    std::vector<std::string> messages;   // "title: text" of every message box
    int statusAtSave = 0;                // the fitting panel's status when the save was offered
    QTimer timer;
    User() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                if (files.empty()) {
                    dialog->reject();
                    return;
                }
                testing::typeIntoFileDialog(dialog, QString::fromStdString(files.front()));
                files.pop_front();
                static_cast<QDialog*>(dialog)->accept();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            const std::string text = box->text().toStdString();
            messages.push_back(box->windowTitle().toStdString() + ": " + text);
            if (text == "Save parameter file?") ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, statusAtSave);
            if (QAbstractButton* no = box->button(QMessageBox::No)) {
                const bool yes = text.find("no parameter limits") != std::string::npos;
                (yes ? box->button(QMessageBox::Yes) : no)->click();
            } else {
                box->accept();
            }
        });
        timer.start(10);
    }
    bool said(const std::string& part) const {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST(FitWalkthroughQt, TheHelpsWalkThroughEndsInAFit) {
    ASSERT_TRUE(testing::showMainWindowUnderQt());
    settle();
    const fs::path dir = fs::temp_directory_path() / ("ivale_walkthrough_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string response = (dir / "response.abf").string(), stimulus = (dir / "response.stm").string();
    User user;

    // A published model, chosen from the list, and run.
    const PublishedModel& model = publishedModels().front();
    ASSERT_TRUE(fs::exists(fs::path(IVALE_RUNTIME_DIR) / model.file)) << model.file;
    ui::displayPanel(panelHandlePubMod);
    ui::setCtrlVal(panelHandlePubMod, PUBMOD_MODELLIST, model.code);
    FxnModListbox(panelHandlePubMod, PUBMOD_MODELLIST, ui::EVENT_COMMIT, nullptr, 0, 0);
    settle();
    click(panelHandle, MAIN_RUN);
    ASSERT_EQ(DATAPRESENT, 1);

    // The response and its stimulus saved from the File menu.
    user.files = {response};
    menu(MAINMENU_FILE_SAVEABF);
    user.files = {stimulus};
    menu(MAINMENU_FILE_SAVESTIM);
    ASSERT_TRUE(fs::exists(response));
    ASSERT_TRUE(fs::exists(stimulus));
    ASSERT_GT(fs::file_size(stimulus), 8u + 4u * 7u * SLOT_SAMPLES) << "the stimulus is longer than a slot";

    // Tools > Waveform Fitting: no slot loaded, and "Waveforms" says so.
    menu(MAINMENU_TOOLS_WAVEFIT);
    EXPECT_EQ(intOf(panelHandleFitData, FITDATA_NUMWAVES), 0);
    // 1. The data box of slot 1, then the recording and its stimulus.
    user.files = {response, stimulus};
    click(panelHandleFitData, FITDATA_DATA1);
    EXPECT_TRUE(user.files.empty()) << "both dialogs came";
    EXPECT_EQ(FITDATATRACE[1], 1);
    EXPECT_EQ(intOf(panelHandleFitData, FITDATA_STIM1), 1);
    EXPECT_EQ(intOf(panelHandleFitData, FITDATA_NUMWAVES), 1);
    for (const std::string& m : user.messages) ADD_FAILURE() << "loading the slot said " << m;

    // 5. Fit rates (a short search: the walk is checked, not the fit).
    ui::setCtrlVal(panelHandleFitData, FITDATA_ITERATIONS, 10);
    ui::setCtrlVal(panelHandleFitData, FITDATA_RESTARTS, 1);
    click(panelHandleFitData, FITDATA_START);
    settle();
    for (const std::string& m : user.messages) EXPECT_EQ(m.rfind("! Error", 0), std::string::npos) << m;
    // 6. The verdict, then the offer to save the fitted model.
    const int status = intOf(panelHandleFitData, FITDATA_STATUS);
    EXPECT_TRUE(status == 1 || status == 2) << status;
    EXPECT_TRUE(user.said("Save parameter file?"));
    EXPECT_EQ(user.statusAtSave, status) << "the verdict is shown before the question";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ivale
