// The main window after a waveform fit and after a comparison (Run once) on
// the published AChR-CH82 model with its own response in slot 1: the trace
// it held before (the model's own run, on the record's length) is held and
// shown again, with what Refresh builds from; not the fit's last trial,
// simulated at the fit's own length (before the mend a record of 80 ms
// showed a trial of 88.4 ms).
#include <algorithm>
#include <vector>

#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "tests/core/run/ch82_start.h"

namespace ivale {
namespace {

class FitMainWindow : public Ch82Start {};

TEST_F(FitMainWindow, AfterAFitOrAComparisonTheMainWindowShowsTheRunItShowedBefore) {
    for (const int button : {FITDATA_START, FITDATA_ONESTEP}) {
        SCOPED_TRACE(button == FITDATA_START ? "Fit rates" : "Run once");
        ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        ASSERT_EQ(DATAPRESENT, 1);
        const int record = ul_length;
        const std::vector<float> run(fp_output, fp_output + record);
        MainGraphTrace before;
        ASSERT_TRUE(mainGraphTrace(before));
        ASSERT_EQ(before.length, record);
        loadRunIntoSlotOne();
        // a short fit over the first 3 ms: its trials run far shorter than the record
        ui::setCtrlVal(panelHandleFitData, FITDATA_ITERATIONS, 3);
        ui::setCtrlVal(panelHandleFitData, FITDATA_RESTARTS, 1);
        ui::setCtrlVal(panelHandleFitData, FITDATA_FITPTS, 300);
        ui::test::clearPopups();
        for (int i = 0; i < 5; ++i) ui::test::queueNo();   // normalise, log, save, export
        ui::test::fireEvent(panelHandleFitData, button, ui::EVENT_COMMIT);
        bool asked = false;
        for (const auto& p : ui::test::popups())
            asked = asked || p.text.find("export fitted curves") != std::string::npos;
        ASSERT_TRUE(asked) << "the command ran to its end";
        ui::test::clearAnswers();
        MainGraphTrace after;
        ASSERT_TRUE(mainGraphTrace(after));
        EXPECT_EQ(after.length, record) << "the sweep the main window shows";
        EXPECT_FLOAT_EQ(after.interval, before.interval);
        EXPECT_FALSE(after.recorded);
        EXPECT_EQ(traceLength(), record);
        EXPECT_EQ(DATAPRESENT, 1);
        EXPECT_TRUE(std::equal(run.begin(), run.end(), fp_output)) << "the trace held is the run's";
        EXPECT_EQ(ul_length, record);
    }
}

}  // namespace
}  // namespace ivale
