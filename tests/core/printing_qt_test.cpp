// Printing through the Qt front end (offscreen): the print command of the
// main window renders the panel in view into a PDF file, on white, and puts
// the panel's colour back. With IVALE_SCREENSHOT_DIR set, the printed file
// is also kept there as printed-main-panel.pdf.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/printing.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

std::string fileStart(const std::string& path, std::size_t n) {
    std::ifstream f(path, std::ios::binary);
    std::string s(n, '\0');
    f.read(s.data(), std::streamsize(n));
    s.resize(std::size_t(f.gcount()));
    return s;
}

TEST(PrintingQt, PrintCommandWritesThePanelInViewToPdf) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    formatTables();
    ui::displayPanel(panelHandle);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    const auto dir = std::filesystem::temp_directory_path() / ("ivale_print_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "panel.pdf").string();
    ui::setQtPrintToFile(pdf);

    const int grey = ui::makeColor(190, 190, 200);
    ui::setPanelAttribute(panelHandle, ui::ATTR_BACKCOLOR, grey);
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_PRINTSETUP);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ("%PDF", fileStart(pdf, 4));
    EXPECT_GT(std::filesystem::file_size(pdf), 10000u);   // a picture, not an empty page
    int colour = 0;
    ui::getPanelAttribute(panelHandle, ui::ATTR_BACKCOLOR, colour);
    EXPECT_EQ(grey, colour);
    if (const char* keep = std::getenv("IVALE_SCREENSHOT_DIR")) {
        std::error_code ignored;
        std::filesystem::copy_file(pdf, std::filesystem::path(keep) / "printed-main-panel.pdf",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }

    // The stimulus panel's print button: its own panel.
    std::filesystem::remove(pdf);
    ui::displayPanel(panelHandleStim);
    ui::test::fireEvent(panelHandleStim, STIM_PRINT, ui::EVENT_COMMIT);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(panelHandleStim, ui::getActivePanel());

    ui::setQtPrintToFile("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace ivale
