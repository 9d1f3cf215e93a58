// The program's window commands through the Qt front end, offscreen: the
// Quit button asks the quit question and ends the program on yes; Save
// Parameters proposes the current file in its folder and saves a name typed
// without ".mod" as a parameter file the *.mod filter shows; a save onto a
// file that is there asks first, and a supplied published model is never
// replaced.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "shared/shared_state.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "tests/qt_modal.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
using testing::whenModal;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}


class DesktopQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startPanelsUnderQt());
        ui::displayPanel(panelHandle);
        settle();
    }
};

int questionsAsked = 0;
bool sessionWentOn = false;

void answerQuitQuestion(QMessageBox::StandardButton answer, std::function<void()> then) {
    whenModal([answer, then](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        ++questionsAsked;
        EXPECT_EQ(box->text().toStdString(), "Are you ready to exit Ionvale ?");
        box->button(answer)->click();
        if (then) QTimer::singleShot(0, then);
    });
}

TEST_F(DesktopQt, TheQuitButtonAsksAndEndsTheProgramOnYes) {
    QWidget* quit = ui::qtControlWidget(panelHandle, MAIN_QUITBUTTON);
    ASSERT_NE(quit, nullptr);
    auto click = [quit] { QTest::mouseClick(quit, Qt::LeftButton); };
    // No: the program goes on, and a second press with yes ends it.
    answerQuitQuestion(QMessageBox::No, [click] {
        sessionWentOn = true;
        answerQuitQuestion(QMessageBox::Yes, nullptr);
        click();
    });
    QTimer::singleShot(0, click);
    // A program that does not quit is stopped with another code.
    QObject guard;
    QTimer::singleShot(10000, &guard, [] { ui::quitUserInterface(1); });
    EXPECT_EQ(ui::runUserInterface(), 0);
    EXPECT_EQ(questionsAsked, 2);
    EXPECT_TRUE(sessionWentOn);
}

TEST_F(DesktopQt, SaveParametersProposesTheCurrentFileAndAddsModToANameTyped) {
    const fs::path dir = fs::temp_directory_path() / ("ivale_desktop_qt_" + std::to_string(::getpid()));
    fs::create_directories(dir / "models");
    const fs::path current = dir / "gaba.mod";
    std::ofstream(current) << "MOD\n";
    copyToBuffer(cfgfilename, current.string());

    testing::FileDialogSeen seen;
    testing::answerFileDialog(seen, (dir / "models" / "threestate").string());
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_SAVEPARAMS);
    settle();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.folder, dir.string());
    EXPECT_EQ(seen.name, "gaba.mod");
    EXPECT_TRUE(fs::is_regular_file(dir / "models" / "threestate.mod"));
    EXPECT_FALSE(fs::exists(dir / "models" / "threestate"));
    EXPECT_EQ(std::string(cfgfilename), (dir / "models" / "threestate.mod").string());
    fs::remove_all(dir);
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the dialogs of one save showed: the replace question (or a message)
// and the file dialog opened again.
struct SaveSeen {
    std::string question;
    int questions = 0;
    testing::FileDialogSeen again;
};

// Answers a save's file dialog with `choice`, the question that follows
// with `answer` (a message box's only button when it has no yes or no),
// and the file dialog opened again with a cancel.
void answerSaveOverAFile(SaveSeen& seen, const std::string& choice, QMessageBox::StandardButton answer) {
    testing::whenModalOf<QFileDialog>([&seen, choice, answer](QFileDialog* dialog) {
        testing::typeIntoFileDialog(dialog, QString::fromStdString(choice));
        static_cast<QDialog*>(dialog)->accept();
        testing::whenModalOf<QMessageBox>([&seen, answer](QMessageBox* box) {
            ++seen.questions;
            seen.question = box->text().toStdString();
            QAbstractButton* button = box->button(answer);
            if (!button) button = box->button(QMessageBox::Ok);
            ASSERT_NE(button, nullptr);
            button->click();
            if (answer == QMessageBox::Yes) return;
            testing::answerFileDialog(seen.again, "");
        });
    });
}

// A save onto a file that is there asks, as the desktop does; no opens the
// file dialog again on that name and leaves the file byte for byte; yes
// replaces it. For parameter and stimulus files alike: they go through the
// one dialog path.
TEST_F(DesktopQt, SavingOverAFileThatIsThereAsksAndNoKeepsItByteForByte) {
    const fs::path dir = fs::temp_directory_path() / ("ivale_desktop_replace_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string old = "old contents kept\n\x01\x02\r\n";
    copyToBuffer(cfgfilename, (dir / "other.mod").string());
    copyToBuffer(stimulusfilename, (dir / "other.stm").string());
    const struct {
        int item;
        const char* name;
    } cases[] = {{MAINMENU_FILE_SAVEPARAMS, "AChR-CH82.mod"}, {MAINMENU_FILE_SAVESTIM, "sim1.stm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        std::ofstream(file, std::ios::binary) << old;
        SaveSeen seen;
        answerSaveOverAFile(seen, file.string(), QMessageBox::No);
        ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), c.item);
        settle();
        EXPECT_EQ(seen.questions, 1);
        EXPECT_EQ(seen.question, std::string(c.name) + " already exists.\nDo you want to replace it?");
        ASSERT_TRUE(seen.again.shown);
        EXPECT_EQ(seen.again.folder, dir.string());
        EXPECT_EQ(seen.again.name, c.name);
        EXPECT_EQ(fileText(file), old);
    }
    EXPECT_EQ(std::string(cfgfilename), (dir / "other.mod").string());

    SaveSeen seen;
    answerSaveOverAFile(seen, (dir / "AChR-CH82.mod").string(), QMessageBox::Yes);
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_SAVEPARAMS);
    settle();
    EXPECT_EQ(seen.questions, 1);
    EXPECT_EQ(fileText(dir / "AChR-CH82.mod").substr(0, 4), "4NV ");
    fs::remove_all(dir);
}

// Enter on the replace question keeps the old file: No is the default
// button, so a save onto a file that is there never replaces it by a key
// pressed in passing; the file dialog opens again on the name.
TEST_F(DesktopQt, EnterOnTheReplaceQuestionKeepsTheOldFile) {
    const fs::path dir = fs::temp_directory_path() / ("ivale_desktop_enter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "kept.mod";
    const std::string old = "old contents kept\n\x01\x02\r\n";
    std::ofstream(file, std::ios::binary) << old;
    copyToBuffer(cfgfilename, (dir / "other.mod").string());

    SaveSeen seen;
    bool defaultIsNo = false;
    testing::whenModalOf<QFileDialog>([&seen, &defaultIsNo, &file](QFileDialog* dialog) {
        testing::typeIntoFileDialog(dialog, QString::fromStdString(file.string()));
        static_cast<QDialog*>(dialog)->accept();
        testing::whenModalOf<QMessageBox>([&seen, &defaultIsNo](QMessageBox* box) {
            ++seen.questions;
            seen.question = box->text().toStdString();
            defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            // The dialog opened again is cancelled; a question that took
            // Enter as yes opens none.
            if (defaultIsNo) testing::answerFileDialog(seen.again, "");
            QTest::keyClick(box, Qt::Key_Return);
        });
    });
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_SAVEPARAMS);
    settle();
    EXPECT_EQ(seen.questions, 1);
    EXPECT_EQ(seen.question, "kept.mod already exists.\nDo you want to replace it?");
    EXPECT_TRUE(defaultIsNo);
    EXPECT_TRUE(seen.again.shown);
    EXPECT_EQ(fileText(file), old);
    EXPECT_EQ(std::string(cfgfilename), (dir / "other.mod").string());
    fs::remove_all(dir);
}

// A published model supplied with the program is never replaced: the save
// says so and the file dialog opens again, in another folder.
TEST_F(DesktopQt, APublishedModelSuppliedWithTheProgramIsNeverReplaced) {
    const fs::path dir = fs::temp_directory_path() / ("ivale_desktop_shipped_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ui::setProgramDirectory(dir.string());
    const fs::path shipped = dir / "AChR-CH82.mod";
    std::ofstream(shipped, std::ios::binary) << "4NV shipped\n";
    copyToBuffer(cfgfilename, shipped.string());
    SaveSeen seen;
    answerSaveOverAFile(seen, shipped.string(), QMessageBox::No);
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_SAVEPARAMS);
    settle();
    EXPECT_EQ(seen.questions, 1);
    EXPECT_EQ(seen.question,
              "AChR-CH82.mod is a published model supplied with the program and is never replaced.\n"
              "Choose another name.");
    ASSERT_TRUE(seen.again.shown);
    EXPECT_NE(seen.again.folder, dir.string());
    EXPECT_EQ(seen.again.name, "AChR-CH82.mod");
    EXPECT_EQ(fileText(shipped), "4NV shipped\n");
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    fs::remove_all(dir);
}

// The keyboard reaches every menu and every entry: each title of the menu
// bar and each entry of a menu has a key (Alt+letter) of its own, so that
// pressing it opens that one and no other (two entries sharing a key only
// take turns being marked). Case does not tell keys apart.
TEST_F(DesktopQt, EveryMenuGivesEachEntryAKeyOfItsOwn) {
    auto* window = qobject_cast<QMainWindow*>(ui::qtPanelWidget(panelHandle)->window());
    ASSERT_NE(window, nullptr);
    const auto keyOf = [](const QAction* a) { return QKeySequence::mnemonic(a->text()).toString().toLower(); };
    // One row per list of entries: the bar's titles, then each menu's entries.
    std::vector<std::pair<QString, QList<QAction*>>> lists = {{"menu bar", window->menuBar()->actions()}};
    for (QAction* m : window->menuBar()->actions())
        if (m->menu()) lists.emplace_back(m->text().remove('&'), m->menu()->actions());
    ASSERT_GE(lists.size(), 6u);
    for (const auto& [name, actions] : lists) {
        SCOPED_TRACE(name.toStdString());
        std::map<QString, QString> taken;
        for (const QAction* a : actions) {
            if (a->isSeparator()) continue;
            const QString key = keyOf(a);
            EXPECT_FALSE(key.isEmpty()) << a->text().toStdString() << " has no key";
            if (key.isEmpty()) continue;
            const auto [it, added] = taken.emplace(key, a->text());
            EXPECT_TRUE(added) << it->second.toStdString() << " and " << a->text().toStdString() << " share "
                               << key.toStdString();
        }
    }
}

// A test run keeps what the desktop stores (Qt's file-dialog history here)
// in a scratch folder of its own, never in the configuration of the user
// who runs the tests.
TEST_F(DesktopQt, WhatADialogKeepsGoesToTheTestsOwnConfigurationFolder) {
    const fs::path config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    EXPECT_EQ(config, fs::temp_directory_path() / ("ivale_test_config_" + std::to_string(::getpid())));
    testing::FileDialogSeen seen;
    testing::answerFileDialog(seen, "");
    std::string path;
    EXPECT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod", "Load Parameters", ui::FILE_OPEN, path),
              ui::FILE_CANCELLED);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(fs::is_regular_file(config / "QtProject.conf"));
}

// A switch's caption is a label of its own, named CAP and the switch's name:
// it is dimmed with the switch, and looks it. Multi subunits on dims Reseed,
// Show all runs and Equil. start, captions and all; off, they are live again.
// A control that its resource file dims has its caption dimmed from the start.
TEST_F(DesktopQt, ACaptionIsDimmedWithItsSwitch) {
    struct Switch {
        const char* name;
        int control, caption;
    };
    const Switch switches[] = {{"Reseed", MAIN_RESEED, MAIN_CAPRESEED},
                               {"Show all runs", MAIN_SHOWALL, MAIN_CAPSHOWALL},
                               {"Equil. start", MAIN_EQUILSTART, MAIN_CAPEQUILSTART}};
    // The darkest grey of a caption's pixels, and how far it stands from the
    // lightest (its background).
    int contrast = 0;
    auto darkestOf = [&contrast](QWidget* w) {
        settle();
        const QImage image = w->grab().toImage();
        int darkest = 255, lightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
                lightest = std::max(lightest, qGray(image.pixel(x, y)));
            }
        contrast = lightest - darkest;
        return darkest;
    };
    ui::test::userSetValue(panelHandle, MAIN_METHOD, 1);   // Monte Carlo: Reseed is live without subunits
    ui::test::userSetValue(panelHandle, MAIN_MULTISUB, 0);
    std::map<int, int> live;
    for (const Switch& s : switches) {
        QWidget* caption = ui::qtControlWidget(panelHandle, s.caption);
        ASSERT_NE(caption, nullptr) << s.name;
        ASSERT_TRUE(caption->isEnabled()) << s.name;
        live[s.caption] = darkestOf(caption);
    }
    ui::test::userSetValue(panelHandle, MAIN_MULTISUB, 1);
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        int dimmed = 0;
        ui::getCtrlAttribute(panelHandle, s.control, ui::ATTR_DIMMED, dimmed);
        ASSERT_EQ(dimmed, 1);
        ui::getCtrlAttribute(panelHandle, s.caption, ui::ATTR_DIMMED, dimmed);
        EXPECT_EQ(dimmed, 1);
        QWidget* caption = ui::qtControlWidget(panelHandle, s.caption);
        EXPECT_FALSE(caption->isEnabled());
        EXPECT_GT(darkestOf(caption), live[s.caption] + 40) << "live " << live[s.caption];
        // Dimmed, not gone: the words still stand out from the panel.
        EXPECT_GE(contrast, 50);
    }
    ui::test::userSetValue(panelHandle, MAIN_MULTISUB, 0);
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        QWidget* caption = ui::qtControlWidget(panelHandle, s.caption);
        EXPECT_TRUE(caption->isEnabled());
        EXPECT_EQ(darkestOf(caption), live[s.caption]);
    }
    ui::test::userSetValue(panelHandle, MAIN_MULTISUB, 1);
    ui::test::userSetValue(panelHandle, MAIN_METHOD, 0);

    const int spec = ui::loadPanel(0, std::string(IVALE_SOURCE_DIR) + "/resources/model.uir", SPEC);
    ASSERT_GT(spec, 0);
    int dimmed = 0;
    ui::getCtrlAttribute(spec, SPEC_FC2, ui::ATTR_DIMMED, dimmed);
    ASSERT_EQ(dimmed, 1);
    ui::getCtrlAttribute(spec, SPEC_CAPFC2, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
}

}  // namespace
}  // namespace ivale
