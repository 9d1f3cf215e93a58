// Printing through the Qt front end (offscreen): the print command of the
// main window renders the panel in view into a PDF file, on white, and puts
// the panel's colour back; printing to PDF proposes a file that can be
// written. With IVALE_SCREENSHOT_DIR set, the printed file
// is also kept there as printed-main-panel.pdf.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/printing.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/qt_modal.h"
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

// Print to PDF proposes the parameter file's name with ".pdf" in the folder
// a PDF was last printed to: a name that can be written, which printing to
// takes as it stands, and whose folder is proposed the next time.
TEST(PrintingQt, PrintToPdfProposesTheParameterFilesNameInTheFolderLastUsed) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    ui::displayPanel(panelHandle);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ui::setQtPrintToFile("");
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is installed: the dialog starts on it";
    const auto dir = std::filesystem::temp_directory_path() / ("ivale_print_pdf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "pdfs");
    std::filesystem::create_directories(dir / "models");
    copyToBuffer(cfgfilename, (dir / "models" / "threestate.mod").string());
    ui::storeSetting("lastFolder/pdf", (dir / "pdfs").string());

    // The dialog prints only to the name expected: another one may not be
    // writable, and the dialog would then stay open over its warning.
    const std::string expected = (dir / "pdfs" / "threestate.pdf").string();
    std::string proposed;
    ivale::testing::whenModalOf<QPrintDialog>([&proposed, expected](QPrintDialog* dialog) {
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) proposed = file->text().toStdString();
        if (proposed == expected) dialog->accept();
        else dialog->reject();
    });
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_PRINTSETUP);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(proposed, expected);
    EXPECT_EQ("%PDF", fileStart(expected, 4));
    for (const auto& p : ui::test::popups()) EXPECT_NE(p.title, "! Error") << p.text;

    // Printed elsewhere, that folder is proposed next.
    std::filesystem::create_directories(dir / "elsewhere");
    ivale::testing::whenModalOf<QPrintDialog>([&dir](QPrintDialog* dialog) {
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(QString::fromStdString((dir / "elsewhere" / "figure.pdf").string()));
        dialog->accept();
    });
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_PRINTSETUP);
    EXPECT_EQ("%PDF", fileStart((dir / "elsewhere" / "figure.pdf").string(), 4));
    ivale::testing::whenModalOf<QPrintDialog>([&proposed](QPrintDialog* dialog) {
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) proposed = file->text().toStdString();
        dialog->reject();
    });
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_PRINTSETUP);
    EXPECT_EQ(proposed, (dir / "elsewhere" / "threestate.pdf").string());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace ivale
