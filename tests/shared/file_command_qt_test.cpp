// The main window's title and its parameter-file box through the Qt front
// end, offscreen: after a parameter file refused through File > Read
// Parameters and after a save that failed, both still show the current
// parameter file, also once the panels are drawn again; a file saved is
// shown in both at once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/settings_panels.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/file_command.h"
#include "shared/parameter_commands.h"
#include "shared/shared_state.h"
#include "tests/qt_modal.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// What the window shows: its title and the text of the parameter-file box.
std::string shownTitle() { return ui::qtPanelWidget(panelHandle)->window()->windowTitle().toStdString(); }

std::string shownFileBox() {
    QWidget* box = ui::qtControlWidget(panelHandle, MAIN_CFGFILENAME);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText().toStdString();
    if (auto* rich = qobject_cast<QTextEdit*>(box)) return rich->toPlainText().toStdString();
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text().toStdString();
    ADD_FAILURE() << "the parameter-file box is no text widget";
    return {};
}

// Closes the next message box with its OK button, counting it.
void closeNextMessage(int& messages) {
    testing::whenModalOf<QMessageBox>([&messages](QMessageBox* box) {
        ++messages;
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
        else box->reject();
    });
}

class FileNamesQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::showMainWindowUnderQt());
        settle();
    }
};

TEST_F(FileNamesQt, TheTitleAndTheFileBoxKeepTheCurrentFileAfterARefusedReadOrAFailedSave) {
    const fs::path dir = fs::temp_directory_path() / ("ivale_file_names_qt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string current = (dir / "current.mod").string();
    ASSERT_TRUE(saveParameterFileAs(current));
    settle();
    ASSERT_EQ(shownTitle(), mainWindowTitle(current));
    ASSERT_EQ(shownFileBox(), current);

    // File > Read Parameters of a file that is no parameter file.
    std::ofstream(dir / "random.mod", std::ios::binary) << "\xF3\x01\x02 not a parameter file\n";
    int messages = 0;
    testing::whenModalOf<QFileDialog>([&dir, &messages](QFileDialog* dialog) {
        testing::typeIntoFileDialog(dialog, QString::fromStdString((dir / "random.mod").string()));
        static_cast<QDialog*>(dialog)->accept();
        closeNextMessage(messages);
    });
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_OPENPARAMS);
    settle();
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(std::string(cfgfilename), current);
    EXPECT_EQ(shownTitle(), mainWindowTitle(current));
    EXPECT_EQ(shownFileBox(), current);

    // A save where a folder is a file.
    std::ofstream(dir / "afile") << "a file where a folder belongs\n";
    closeNextMessage(messages);
    EXPECT_FALSE(saveParameterFileAs((dir / "afile" / "x.mod").string()));
    settle();
    EXPECT_EQ(messages, 2);

    // The panels drawn again show the same.
    SetModValues();
    settle();
    EXPECT_EQ(shownTitle(), mainWindowTitle(current));
    EXPECT_EQ(shownFileBox(), current);

    // A file saved is shown in both at once.
    const std::string saved = (dir / "saved.mod").string();
    ASSERT_TRUE(saveParameterFileAs(saved));
    settle();
    EXPECT_EQ(shownTitle(), mainWindowTitle(saved));
    EXPECT_EQ(shownFileBox(), saved);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ivale
