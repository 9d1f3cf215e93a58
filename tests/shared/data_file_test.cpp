// The data file's name and episode count as the panels show them: every box
// that names the data file names the file held after each command, and a
// command that holds no new file (a refused read, an export with nothing to
// write) names none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file_menu.h"
#include "model_uir.h"
#include "shared/datafile_state.h"
#include "shared/shared_state.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/files/panels_fixture.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

namespace uit = ui::test;

class DataFileNames : public testing::PanelsTest {
protected:
    std::string recording(const std::string& name, int sweeps) {
        testing::AbfSpec s;
        s.sweeps = sweeps;
        s.samplesPerChannel = 400;
        return tmp.writeBytes(name, testing::makeAbf(s));
    }
    struct Box {
        const int* panel;
        int control;
    };
    static constexpr Box boxes[] = {{&panelHandleVar, VAR_DATAFILE},  {&panelHandleSpec, SPEC_DATAFILE},
                                    {&panelHandleAn, ANALYSIS_DATAFILE}, {&panelHandleWave, WAVE_DATAFILE},
                                    {&panelHandleRC, RC_DATAFILE},     {&panelHandleSC, SC_DATAFILE}};
    static std::string text(int panel, int control) {
        std::string s;
        ui::getCtrlVal(panel, control, s);
        return s;
    }
};

TEST_F(DataFileNames, AReadNamesTheFileInEveryDataFileBoxAndARefusedOneInNone) {
    AUTOSAVE = 0;
    for (const Box& b : boxes) ui::displayPanel(*b.panel);
    ASSERT_TRUE(readDataFile(recording("first.abf", 2)));
    const std::string second = recording("second.abf", 3);
    ASSERT_TRUE(readDataFile(second));
    EXPECT_EQ(numepisodes, 3);
    for (const Box& b : boxes) EXPECT_EQ(text(*b.panel, b.control), second) << "box " << b.control;
    const std::string damaged = tmp.writeBytes("damaged.abf", std::vector<unsigned char>(100, 7));
    uit::queueYes();   // read as a text trace: refused as one
    EXPECT_FALSE(readDataFile(damaged));
    EXPECT_EQ(std::string(datafilename), second);
    for (const Box& b : boxes) EXPECT_EQ(text(*b.panel, b.control), second) << "box " << b.control;
    for (const Box& b : boxes) ui::hidePanel(*b.panel);
}

// A new data file holds one episode unless its read counts more: after a
// recording of three episodes, a run (whose data file is the parameter
// file's) leaves no episodes 2 and 3 for Next Section to read from it.
TEST_F(DataFileNames, ANewDataFileHoldsTheEpisodesItsReadCounts) {
    AUTOSAVE = 0;
    ASSERT_TRUE(readDataFile(recording("three.abf", 3)));
    ASSERT_EQ(numepisodes, 3);
    testing::typeThreeStateChain();
    uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(std::string(datafilename), std::string(cfgfilename));
    EXPECT_EQ(numepisodes, 1);
    ASSERT_TRUE(readDataFile(recording("two.abf", 2)));
    EXPECT_EQ(numepisodes, 2);
}

TEST_F(DataFileNames, ExportOpenTimesWithNoTimesSaysSoAndNamesNothing) {
    AUTOSAVE = 0;
    f_numopens = f_numcloses = f_numlatencies = 0.0f;
    ASSERT_TRUE(copyToBuffer(exportfilename, tmp.path("before.ops")));
    uit::clearPopups();
    uit::queueFile(tmp.path("runs.ops"), true);
    FxnExportOpenTimes(0, 0, nullptr, 0);
    ASSERT_EQ(uit::popups().size(), 2u);
    EXPECT_EQ(uit::popups()[0].title, "Export Open Times as ATF ASCII File");
    EXPECT_EQ(uit::popups()[1].title, "! Warning");
    EXPECT_NE(uit::popups()[1].text.find("no open times, closed times or latencies to export"), std::string::npos);
    EXPECT_EQ(std::string(exportfilename), tmp.path("before.ops"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path("runs.ops")));
    uit::clearAnswers();
}

}  // namespace
}  // namespace ivale
