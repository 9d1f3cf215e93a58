// Parameter files: a full state written and read back to the last digit,
// with either line end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/shared_state.h"
#include "shared/parameter_commands.h"
#include "shared/files_state.h"
#include "model_uir.h"

#include "tests/files/parameter_file_state.h"

namespace ivale::paramtest {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;
using ivale::testing::readText;

// ---------------------------------------------------------------- round trip

TEST_F(ParameterFileTest, AFullStateWrittenAndReadBackIsTheSameToTheLastDigit) {
    fillState(1);
    const auto saved = stateDump();
    const std::string text = formatted();
    const std::string path = folder.writeText("full.mod", text);

    fillState(2);   // every field different now
    version = 1;
    read(path);
    EXPECT_TRUE(uit::popups().empty()) << ivale::testing::popupTexts().front();
    expectSameState(saved, stateDump());
    EXPECT_EQ(MDL_FILE, 0);

    // The panels show what was read: saving through them gives the same file.
    ASSERT_TRUE(copyToBuffer(cfgfilename, folder.path("again.mod")));
    write_parameters();
    EXPECT_TRUE(uit::popups().empty());
    EXPECT_EQ(readText(folder.path("again.mod")), text);
    double sweepCell = 0.0;
    ui::getTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{3, 7}, sweepCell);
    EXPECT_EQ(float(sweepCell), fst[5][2]);
}

TEST_F(ParameterFileTest, WindowsLineEndsReadAsTheSameState) {
    fillState(3);
    const auto saved = stateDump();
    std::string crlf;
    for (char c : formatted()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string path = folder.writeText("windows.mod", crlf);
    fillState(4);
    read(path);
    EXPECT_TRUE(uit::popups().empty());
    expectSameState(saved, stateDump());
    EXPECT_EQ(std::string(stateLabel[1]).find('\r'), std::string::npos);
}

}  // namespace
}  // namespace ivale::paramtest
