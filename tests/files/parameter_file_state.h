// The program state a parameter file carries, listed independently of the
// file layout, the fillings the parameter-file tests give it, helpers that
// cut and edit a newest-layout text, and the fixture that starts the program
// headless in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shared/parameter_commands.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/interface_state.h"
#include "tests/files/files_test_util.h"
#include "tests/program_fixture.h"

namespace ivale::paramtest {

using ivale::testing::TempFolder;

// Every global a parameter file carries, as "name=value" lines (floats and
// doubles to the last digit).
std::vector<std::string> stateDump();
// Gives every carried global a value of its own, within the ranges the
// reader accepts; `seed` makes two fillings differ everywhere.
void fillState(int seed);
// Index of the first differing entry, for a readable failure.
void expectSameState(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

// The newest-layout text of the globals as they stand.
std::string formatted();
std::vector<std::string> splitLines(const std::string& text);
std::string joinLines(const std::vector<std::string>& lines);
// Index of a section's header line in a newest-layout file.
std::size_t headerIndex(const std::vector<std::string>& lines, const std::string& header);
// An older layout ("MOD", "2NV", "3NV") made from a newest-layout text.
std::string olderLayout(const std::string& newest, const std::string& tag);

// The 26 section headers of the newest layout, and the lines each holds
// after its header.
extern const char* const HEADERS[26];
extern const int SECTION_LINES[26];

// The program started headless in a folder of its own (no "config.mod"; the
// two offers of another file are cancelled).
class ParameterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        namespace uit = ui::test;
        testing::copyProgramFiles(folder.dir());
        ui::setProgramDirectory(folder.dir().string());
        uit::resetPanels();
        uit::clearAnswers();
        uit::clearPopups();
        ASSERT_EQ(start(), 0);
        uit::clearPopups();
    }
    void TearDown() override {
        ui::test::resetPanels();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    }
    static int start() {
        static char name[] = "Ivale";
        char* argv[] = {name, nullptr};
        return startup(1, argv);
    }
    // Reads `path` through read_parameters.
    static void read(const std::string& path) {
        ASSERT_TRUE(copyToBuffer(cfgfilename, path));
        read_parameters();
    }
    static bool refusedWithMessage() {
        for (const auto& p : ui::test::popups())
            if (p.title == "! File error" && p.text.find(" was not read: ") != std::string::npos &&
                p.text.find("unchanged") != std::string::npos)
                return true;
        return false;
    }
    TempFolder folder;
};

}  // namespace ivale::paramtest
