// The stimulus a run uses after something else changed the sample interval:
// the automatic step is made in ms at the interval of each run (data reads of
// text and binary files, a typed interval), also on the Q panel and on the
// stimulus panel's graph, while manual protocols and the protocols of a
// script keep their samples. The model is the published AChR-CH82 scheme as
// the program ships it (automatic step on drug 1 from 2 to 22 ms).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/q_panel.h"
#include "core/run_control.h"
#include "core/stimulus_panel.h"
#include "engine/ms_to_samples.h"
#include "platform/ui/runtime.h"
#include "shared/files_state.h"
#include "shared/shared_state.h"
#include "tests/core/run/run_fixture.h"

namespace ivale {
namespace {

namespace uit = ui::test;

constexpr int CH82 = 100;   // its code in the published-model list

// What a run made of the automatic step: where the step ends and the
// response at times around it.
struct RunView {
    double stepEndMs = 0;   // one sample past the last sample of the step
    double peak = 0;
    std::vector<double> response;   // at kTimes
};
const double kTimes[] = {3.0, 12.0, 21.0, 23.0, 25.0, 30.0, 40.0};

class RunStimulus : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        AUTOSAVE = 0;
        copyToBuffer(cfgfilename, path("current.mod"));
        copyToBuffer(currentpanel, "MN");
    }
    void TearDown() override {
        ui::hidePanel(panelHandleStim);
        ui::hidePanel(panelHandlePubMod);
        uit::clearAnswers();
        RunFixture::TearDown();
    }

    // Chooses the model from the published-model list as a user does.
    static void loadCH82() {
        choosePublishedModel(CH82);
        ASSERT_EQ(STIM_MODE, STIM_MODE_AUTOMATIC);
        ASSERT_EQ(autodrugvolt, 0);
        ASSERT_FLOAT_EQ(adinterval, 0.01f);
        ASSERT_FLOAT_EQ(AutoStepStart, 2.0f);
        ASSERT_FLOAT_EQ(AutoStepStop, 22.0f);
        ASSERT_EQ(i_IntegrateMonteCarlo, 0);   // RK fixed
        uit::clearPopups();
    }

    static double stepEndMs(const float* profile, int n) {
        int last = -1;
        for (int i = 0; i < n; ++i)
            if (profile[i] > 0.0f) last = i;
        return (last + 1) * double(adinterval);
    }

    static RunView run() {
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        EXPECT_EQ(DATAPRESENT, 1);
        RunView v;
        v.stepEndMs = stepEndMs(fp_stim[1], ul_length);
        for (int i = 0; i < ul_length; ++i) v.peak = std::max(v.peak, double(fp_output[i]));
        for (double t : kTimes) v.response.push_back(fp_output[msToSamples(t, adinterval)]);
        return v;
    }

    // The same run before and after: the step ends at the same time (within
    // one sample of the coarser grid) and the response follows it.
    static void expectSameRun(const RunView& before, const RunView& after, float intervalBefore) {
        const double sample = std::max<double>(adinterval, intervalBefore);
        EXPECT_NEAR(after.stepEndMs, before.stepEndMs, sample + 1e-9);
        EXPECT_NEAR(after.peak, before.peak, 0.01 * before.peak);
        for (std::size_t i = 0; i < before.response.size(); ++i)
            EXPECT_NEAR(after.response[i], before.response[i], 0.02 * before.peak) << "at " << kTimes[i] << " ms";
    }

    // The equilibrium open probability the Q panel gives at a time in ms.
    static double equilibriumOpenAt(double ms) {
        SolveQ(0, qSampleOfTime(ms));
        double open = 0;
        for (int s = 1; s <= NUM_STATES; ++s)
            if (monitoredstate[s]) open += q_probabilities[s];
        return open;
    }

    std::string textTrace(float interval, int samples) {
        std::ofstream out(path("trace.txt"), std::ios::binary);
        out << interval << "\n";
        for (int i = 0; i < samples; ++i) out << (i % 7) * 0.5 << "\n";
        return path("trace.txt");
    }

    static void readData(const std::string& file, int yesAnswers) {
        uit::queueFile(file);
        for (int i = 0; i < yesAnswers; ++i) uit::queueYes();
        ASSERT_EQ(0, uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_READDATA));
        uit::clearAnswers();
    }
};

std::string fixture(const char* name) { return std::string(IVALE_TESTDATA_DIR) + "/abf/" + name; }

// Whatever changed the interval, the next run makes the automatic step at
// the run's interval: from 2 to 22 ms as before, without the stimulus panel.
TEST_F(RunStimulus, AutomaticStepKeepsItsTimesAfterTheIntervalChanged) {
    struct Change {
        const char* name;
        const char* fixtureFile;   // needed recording, or nullptr
        float interval;            // the interval it leaves
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"text trace at 0.02 ms", nullptr, 0.02f, [this] { readData(textTrace(0.02f, 3000), 2); }},
        {"text trace at 0.05 ms", nullptr, 0.05f, [this] { readData(textTrace(0.05f, 1200), 2); }},
        {"text trace at 0.005 ms", nullptr, 0.005f, [this] { readData(textTrace(0.005f, 12000), 2); }},
        {"typed interval", nullptr, 0.02f,
         [] { uit::userSetValue(panelHandle, MAIN_ADINTERVAL, 0.02); }},
        {"ABF recording at 0.02 ms", "130618-1-12.abf", 0.02f,
         [] { readData(fixture("130618-1-12.abf"), 0); }},
        {"ATF recording at 0.05 ms", "model_vc_step.atf", 0.05f,
         [] { readData(fixture("model_vc_step.atf"), 1); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        if (c.fixtureFile && !std::filesystem::exists(fixture(c.fixtureFile))) {
            std::printf("skipped \"%s\": test data not found: %s\n", c.name, fixture(c.fixtureFile).c_str());
            continue;
        }
        loadCH82();
        const RunView before = run();
        ASSERT_NEAR(before.stepEndMs, 22.0, 1e-6);
        const double openBefore = equilibriumOpenAt(12.0), closedBefore = equilibriumOpenAt(30.0);
        ASSERT_GT(openBefore, 0.01);

        c.make();
        ASSERT_FLOAT_EQ(adinterval, c.interval);
        ASSERT_GE(ul_length * double(adinterval), 45.0);
        uit::clearPopups();
        // The Q panel reads the stimulus at a time as a run does.
        EXPECT_NEAR(equilibriumOpenAt(12.0), openBefore, 1e-6);
        EXPECT_NEAR(equilibriumOpenAt(30.0), closedBefore, 1e-6);
        const RunView after = run();
        EXPECT_TRUE(uit::popups().empty()) << uit::lastPopup().title << ": " << uit::lastPopup().text;
        expectSameRun(before, after, 0.01f);
    }
}

// The stimulus panel, open during the read, shows the step the run used.
TEST_F(RunStimulus, StimulusPanelShowsTheStepTheRunUsed) {
    loadCH82();
    SetupStimulusPanel();
    readData(textTrace(0.02f, 3000), 2);
    run();
    ui::detail::Panel* p = ui::detail::findPanel(panelHandleStim);
    ASSERT_NE(p, nullptr);
    const ui::detail::Control* graph = p->find(STIM_GRAPH);
    ASSERT_TRUE(graph && graph->graph && !graph->graph->plots.empty());
    std::vector<double> x, y;
    ASSERT_EQ(ui::UI_OK, ui::getPlotData(panelHandleStim, STIM_GRAPH, graph->graph->plots.back()->handle, x, y));
    ASSERT_EQ(int(y.size()), ul_length);
    int last = -1;
    for (int i = 0; i < int(y.size()); ++i)
        if (y[i] > 0.0) last = i;
    EXPECT_NEAR((last + 1) * graph->graph->x.gain, 22.0, 0.02 + 1e-9);
    std::string duration;
    ui::getCtrlVal(panelHandleStim, STIM_RECORDTIME, duration);
    EXPECT_EQ(duration, "6.000e+01ms");
}

// The step filtered on the panel after a read is the step of the next run,
// filtered, at the run's interval.
TEST_F(RunStimulus, StepFilteredAfterAReadIsTheOneThatRuns) {
    loadCH82();
    SetupStimulusPanel();
    readData(textTrace(0.02f, 3000), 2);
    ui::setCtrlVal(panelHandleStim, STIM_LPFC, 1.0f);   // kHz
    uit::fireEvent(panelHandleStim, STIM_FILTER, ui::EVENT_COMMIT);
    const int end = msToSamples(22.0, adinterval);
    const float amplitude = AutoStepAmplitude;
    EXPECT_GT(fp_stim[1][end - 1], 0.0f);
    EXPECT_LT(fp_stim[1][end - 1], 0.9f * amplitude);   // the falling edge is smoothed
    EXPECT_FLOAT_EQ(fp_stim[1][msToSamples(12.0, adinterval)], amplitude);
    const std::vector<float> filtered(fp_stim[1], fp_stim[1] + ul_length);
    run();
    EXPECT_TRUE(std::equal(filtered.begin(), filtered.end(), fp_stim[1]));
}

// A manual protocol is samples: a new interval leaves them where they are.
TEST_F(RunStimulus, ManualProtocolKeepsItsSamples) {
    loadCH82();
    ui::setCtrlVal(panelHandleStim, STIM_STIMMODE, STIM_MODE_MANUAL);
    STIM_MODE = STIM_MODE_MANUAL;
    const std::vector<float> drug(fp_stim[1], fp_stim[1] + 4000);
    readData(textTrace(0.02f, 3000), 2);
    run();
    EXPECT_EQ(STIM_MODE, STIM_MODE_MANUAL);
    EXPECT_TRUE(std::equal(drug.begin(), drug.end(), fp_stim[1]));
}

// A script run in the automatic mode after the interval changed runs the
// protocols it reads, not the automatic step.
TEST_F(RunStimulus, ScriptProtocolsAreRunAsRead) {
    loadCH82();
    readData(textTrace(0.02f, 3000), 2);
    const std::int32_t n = ul_length + 1;
    {
        std::ofstream out(path("late.stm"), std::ios::binary);
        const float interval = adinterval;
        out.write(reinterpret_cast<const char*>(&interval), 4);
        out.write(reinterpret_cast<const char*>(&n), 4);
        for (int p = 0; p < 7; ++p)
            for (int i = 0; i < n; ++i) {
                const float v = p == 1 && i >= 1500 && i < 2000 ? 1e-4f : 0.0f;   // 30 to 40 ms
                out.write(reinterpret_cast<const char*>(&v), 4);
            }
    }
    std::ofstream(path("list.ms")) << "MULTISTIM\n1 1\nlate.stm\n";
    SCRIPT = 1;
    EXPECT_EQ(1, runStimScript(path("list.ms")));
    SCRIPT = 0;
    EXPECT_NEAR(stepEndMs(fp_stim[1], ul_length), 40.0, 1e-6);
    EXPECT_EQ(fp_stim[1][1499], 0.0f);
    EXPECT_EQ(fp_stim[1][1500], 1e-4f);
    EXPECT_EQ(fp_output[msToSamples(25.0, adinterval)], 0.0f);   // nothing before the file's step
}

}  // namespace
}  // namespace ivale
