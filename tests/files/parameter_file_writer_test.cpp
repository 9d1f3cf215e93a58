// The parameter-file writer: the newest layout line by line, numbers that
// read back exactly, what a save updates, and saves that fail.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "core/settings_panels.h"
#include "shared/parameter_commands.h"
#include "shared/files_state.h"
#include "model_uir.h"
#include "shared/shared_state.h"
#include "shared/wavefit_state.h"

#include "tests/files/parameter_file_state.h"

namespace ivale::paramtest {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;
using ivale::testing::readText;

// ---------------------------------------------------------------- the writer's file

TEST_F(ParameterFileTest, TheNewestLayoutHas1298LinesWithItsSectionHeaders) {
    // fillState(5) fills the state, and the assignments after it set up the cases checked below:
    // an empty description, a drug name ending in a line end, an empty third name and a negative
    // rate.
    fillState(5);
    cfgdescription[0] = '\0';
    std::snprintf(c_drug2, DRUG_NAME_SIZE, "Glycine\n");
    c_drug3[0] = '\0';
    K2on = -12.5;
    num_exponentials = 2;
    const auto lines = splitLines(formatted());
    // The first line holds the version tag and the description. With the description empty, it is
    // the tag and its trailing space alone.
    ASSERT_EQ(lines.size(), 1298u);
    EXPECT_EQ(lines[0], "4NV ");
    std::size_t at = 1;
    // Each header is followed by its section's SECTION_LINES lines, so the next header comes that
    // many lines plus one further on. A header at 1 over a 4-line section puts the next header at
    // 6.
    for (int s = 0; s < 26; ++s) {
        EXPECT_EQ(lines[at], HEADERS[s]) << "section " << s + 1;
        at += 1 + SECTION_LINES[s];
    }
    const std::size_t drugs = headerIndex(lines, HEADERS[1]);
    EXPECT_EQ(lines[drugs + 2], "Glycine");   // one line end, not two
    EXPECT_EQ(lines[drugs + 3], "");          // an empty name keeps its line
    const std::size_t on = headerIndex(lines, HEADERS[2]);
    // -12.5 keeps its value in six decimals, so it is written as -12.500000.
    EXPECT_EQ(lines[on + 2], "-12.500000");
    const std::size_t sim = headerIndex(lines, HEADERS[10]);
    // This line ends with a space after the number, and the line after it is a bare 0.
    EXPECT_EQ(lines[sim + 9], std::to_string(i_pApS) + " ");
    EXPECT_EQ(lines[sim + 10], "0");
    const std::size_t extra = headerIndex(lines, HEADERS[11]);
    // The first reserved line holds the form that ran after its 1; the others are 1.
    EXPECT_EQ(lines[extra + 8], "1 " + std::to_string(i_ModelInterface));
    for (int r = 9; r <= 20; ++r) EXPECT_EQ(lines[extra + r], "1");
    const std::size_t stim = headerIndex(lines, HEADERS[13]);
    EXPECT_EQ(lines[stim + 16], "2");
    const std::size_t wave = headerIndex(lines, HEADERS[19]);
    // The concentration baselines share one line. Each of its 15 numbers is read back with strtof
    // and compared as a float with slots 1 to 15 in turn, so the test holds the value and not its
    // spelling.
    std::istringstream concBaselines(lines[wave + 6]);
    for (int slot = 1; slot <= 15; ++slot) {
        std::string number;
        concBaselines >> number;
        EXPECT_EQ(std::strtof(number.c_str(), nullptr), f_wavefitconcbaselinepos[slot]) << slot;
    }
    for (int r = 11; r <= 30; ++r) EXPECT_EQ(lines[wave + r], "1.000000");
    for (int r = 31; r <= 45; ++r) EXPECT_EQ(lines[wave + r], "1");
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[21]) + 1].back(), ' ');
}

// A value six decimals would lose is written so that it reads back exactly.
TEST_F(ParameterFileTest, SmallValuesAreNotWrittenAsZero) {
    fillState(6);
    // All three values are below what six decimals show, so a plain %f would print each of them as
    // 0.000000.
    K1on = 4e-7;
    fst[0][0] = 1e-7f;
    AutoStepAmplitude = 1e-7f;
    const auto lines = splitLines(formatted());
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[2]) + 1], "4e-07");
    // This line holds more than one value, so only its first five characters are compared.
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[23]) + 1].substr(0, 5), "1e-07");
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[13]) + 2], "1.000000e-07");
}

TEST_F(ParameterFileTest, SavingUpdatesThePanelAndTheAnalysisSettings) {
    fillState(7);
    SetModValues();
    // The two-line description reaches the file's first line with its line ends turned into spaces
    // and the last one dropped.
    ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, "first line\nsecond line\n");
    numpeaksearchpts = 20;
    i_pApS = 2;
    i_analysisunits = 0;
    SetAnValues();   // the writer reads the analysis settings back from their panel
    const std::string path = folder.path("saved.mod");
    ASSERT_TRUE(copyToBuffer(cfgfilename, path));
    write_parameters();
    ASSERT_TRUE(uit::popups().empty());
    const auto lines = splitLines(readText(path));
    EXPECT_EQ(lines[0], "4NV first line second line");
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[14]) + 1], "20");
    // The file holds the 20 set above, yet after the save the global reads 500, and
    // i_analysisunits has taken the value of i_pApS.
    EXPECT_EQ(numpeaksearchpts, 500);
    EXPECT_EQ(i_analysisunits, i_pApS);
    std::string title;
    ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, title);
    EXPECT_EQ(title, "Ionvale (Right Click on any item for Help) Config filename: " + path);
    // Any name in the folder that contains .tmp counts as a temporary file left behind by the
    // save.
    for (const auto& entry : fs::directory_iterator(folder.dir()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "temporary file left";
}

// ---------------------------------------------------------------- writer failures

TEST_F(ParameterFileTest, AReadOnlyOrUncreatableFileIsReportedAndLeftAlone) {
    const std::string path = folder.writeText("locked.mod", "old contents\n");
    // Only read permission is left, so opening the file for writing is expected to fail.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    const std::pair<std::string, std::string> cases[] = {
        {path, "is a read-only file"},
        {folder.path("no/such/folder/x.mod"), "the folder " + folder.path("no/such/folder") + " is not there"}};
    for (const auto& [target, reason] : cases) {
        SCOPED_TRACE(target);
        // Popups are cleared for each case, so the count below is that case's alone.
        uit::clearPopups();
        ASSERT_TRUE(copyToBuffer(cfgfilename, target));
        write_parameters();
        ASSERT_EQ(uit::popups().size(), 1u);
        EXPECT_EQ(uit::popups()[0].title, "!");
        EXPECT_EQ(uit::popups()[0].text,
                  "Either file cannot be created (e.g. no space on disk) or cannot overwrite Read-only file.\n" +
                      target + ": " + reason);
    }
    EXPECT_EQ(readText(path), "old contents\n");
}

// A write that fails half way (here the file-size limit) keeps the old file
// whole, leaves no temporary file and says the file was not saved.
TEST_F(ParameterFileTest, AFailedWriteKeepsTheOldFile) {
    const std::string path = folder.writeText("kept.mod", "old contents\n");
    ASSERT_TRUE(copyToBuffer(cfgfilename, path));
    fillState(8);
    SetModValues();
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails instead and the writer sees the error.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // A filled state's file runs to tens of kilobytes, so a limit of 4096 bytes stops the write
    // part way.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    write_parameters();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(readText(path), "old contents\n");
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].title, "!");
    EXPECT_NE(uit::popups()[0].text.find("was not saved"), std::string::npos);
    int files = 0;
    // Every entry is counted whatever its name, so a leftover file of any name changes the count.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.dir())) ++files;
    EXPECT_EQ(files, 3) << "the two resource files and the old file only";
}

}  // namespace
}  // namespace ivale::paramtest
