// The trace the main graph shows and the panels that act on it: after a
// recording and then a run at another interval, the variance, spectrum and
// series-resistance panels show the interval of the run's trace, the one
// they act on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/shared_state.h"
#include "singlechannel/rscm.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/program_fixture.h"

namespace ivale {

void FxnVarianceMenu(int, int, void*, int);
void FxnSpectralMenu(int, int, void*, int);

namespace {

namespace uit = ui::test;

class MainGraphTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testing::startProgram()); }
    void SetUp() override {
        uit::clearPopups();
        uit::clearAnswers();
        dir_ = std::filesystem::temp_directory_path() / ("ivale_main_graph_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        AUTOSAVE = 0;
        copyToBuffer(currentpanel, "MN");
    }
    void TearDown() override {
        uit::clearAnswers();
        for (int panel : {panelHandleVar, panelHandleSpec, panelHandleRC}) ui::hidePanel(panel);
        std::filesystem::remove_all(dir_);
    }

    // A text trace of `samples` values at `interval` ms, read through the
    // File menu.
    void readTextTrace(float interval, int samples) {
        const std::string file = (dir_ / "trace.txt").string();
        {
            std::ofstream out(file, std::ios::binary);
            out << interval << "\n";
            for (int i = 0; i < samples; ++i) out << (i % 7) * 0.5 << "\n";
        }
        uit::queueFile(file);
        uit::queueYes();   // a text file
        uit::queueYes();
        ASSERT_EQ(0, uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_READDATA));
        uit::clearAnswers();
    }

    std::filesystem::path dir_;
};

float box(int panel, int control) {
    float value = 0.0f;
    ui::getCtrlVal(panel, control, value);
    return value;
}

TEST_F(MainGraphTest, PanelsThatActOnTheTraceShowItsInterval) {
    readTextTrace(0.02f, 3000);
    ASSERT_FLOAT_EQ(adinterval, 0.02f);
    struct Box {
        const char* panel;
        int handle, control;
    };
    const Box boxes[] = {{"variance", panelHandleVar, VAR_ADINTERVAL},
                         {"spectrum", panelHandleSpec, SPEC_ADINTERVAL},
                         {"series resistance", panelHandleRC, RC_ADINTERVAL}};
    for (const Box& b : boxes) EXPECT_FLOAT_EQ(box(b.handle, b.control), 0.02f) << b.panel;

    // A run at 0.01 ms: the trace now held is the run's.
    testing::typeThreeStateChain();
    uit::userSetValue(panelHandle, MAIN_ADINTERVAL, 0.01);
    uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    ASSERT_EQ(DATAPRESENT, 1);
    ASSERT_FLOAT_EQ(adinterval, 0.01f);
    for (const Box& b : boxes) EXPECT_FLOAT_EQ(box(b.handle, b.control), 0.01f) << b.panel << ", after the run";
    // And when each panel is opened.
    FxnVarianceMenu(0, 0, nullptr, 0);
    FxnSpectralMenu(0, 0, nullptr, 0);
    SetupRCPanel();
    for (const Box& b : boxes) EXPECT_FLOAT_EQ(box(b.handle, b.control), 0.01f) << b.panel << ", opened";
}

}  // namespace
}  // namespace ivale
