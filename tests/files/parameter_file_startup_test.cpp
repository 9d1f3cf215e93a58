// Start-up with and without "config.mod" in the program folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/shared_state.h"

#include "tests/files/parameter_file_state.h"

namespace ivale::paramtest {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;
using ivale::testing::readText;

// ---------------------------------------------------------------- start-up

TEST_F(ParameterFileTest, StartUpReadsConfigModFromTheProgramFolder) {
    fillState(21);
    const std::string text = formatted();
    const auto saved = stateDump();
    folder.writeText("config.mod", text);
    uit::resetPanels();
    uit::clearPopups();
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(uit::popups().empty());
    expectSameState(saved, stateDump());
    EXPECT_EQ(fs::path(cfgfilename), folder.dir() / "config.mod");
    double shown = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K5ON, shown);
    EXPECT_EQ(shown, K5on);
}

// A named pipe called "config.mod" is not read (it would block start-up
// until something wrote into it): start-up goes on as without the file.
TEST_F(ParameterFileTest, StartUpWithAPipeNamedConfigModDoesNotWaitForIt) {
    uit::resetPanels();
    ASSERT_EQ(start(), 0);
    const auto withoutFile = stateDump();
    ASSERT_EQ(0, ::mkfifo((folder.dir() / "config.mod").c_str(), 0600));
    uit::resetPanels();
    uit::clearPopups();
    ::alarm(60);
    ASSERT_EQ(start(), 0);
    ::alarm(0);
    int dialogs = 0;
    for (const auto& p : uit::popups()) dialogs += p.kind == uit::PopupKind::FileSelect;
    EXPECT_EQ(dialogs, 2);
    expectSameState(withoutFile, stateDump());
}

TEST_F(ParameterFileTest, StartUpWithABrokenConfigModStartsAsWithoutOne) {
    // Start-up without "config.mod" once more (what it leaves depends a little
    // on what came before it), then with a broken one: the same state.
    uit::resetPanels();
    ASSERT_EQ(start(), 0);
    const auto withoutFile = stateDump();
    std::string text = formatted();
    folder.writeText("config.mod", text.substr(0, text.size() / 2));
    uit::resetPanels();
    uit::clearPopups();
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(refusedWithMessage());
    expectSameState(withoutFile, stateDump());
}

}  // namespace
}  // namespace ivale::paramtest
