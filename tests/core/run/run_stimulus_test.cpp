// The stimulus a run uses after something else changed the sample interval:
// the automatic step is made in ms at the interval of each run (data reads of
// text and binary files, a typed interval), also on the Q panel and on the
// stimulus panel's graph, while manual protocols and the protocols of a
// script keep their samples. The model is the published AChR-CH82 scheme as
// the program ships it (automatic step on drug 1 from 2 to 22 ms).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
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
#include "shared/wavefit_state.h"
#include "shared/files_state.h"
#include "shared/parameter_commands.h"
#include "shared/shared_state.h"
#include "tests/core/run/ch82_start.h"

namespace ivale {
namespace {

namespace uit = ui::test;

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

// ---------------------------------------------------------------- one protocol

// The drug step of a protocol: its first time and the time one sample past
// its last, in ms.
struct StepWindow {
    double startMs = -1, stopMs = -1;
};

StepWindow windowOf(const std::vector<double>& y, double interval) {
    int first = -1, last = -1;
    for (int i = 0; i < int(y.size()); ++i)
        if (y[i] > 0.0) {
            if (first < 0) first = i;
            last = i;
        }
    return first < 0 ? StepWindow{} : StepWindow{first * interval, (last + 1) * interval};
}

// The step the next run uses as the block holds it (profile 1, the record).
StepWindow blockWindow() { return windowOf(std::vector<double>(fp_stim[1], fp_stim[1] + ul_length), adinterval); }

// The step the stimulus panel's graph shows, at the graph's time axis.
StepWindow panelGraphWindow() {
    const ui::detail::Panel* p = ui::detail::findPanel(panelHandleStim);
    const ui::detail::Control* graph = p ? p->find(STIM_GRAPH) : nullptr;
    if (!graph || !graph->graph || graph->graph->plots.empty()) return {};
    std::vector<double> x, y;
    if (ui::getPlotData(panelHandleStim, STIM_GRAPH, graph->graph->plots.back()->handle, x, y) != ui::UI_OK) return {};
    return windowOf(y, graph->graph->x.gain);
}

// The open probability at equilibrium the Q panel gives at sample t.
double qOpenAtSample(int t) {
    SolveQ(0, t);
    double open = 0;
    for (int s = 1; s <= NUM_STATES; ++s)
        if (monitoredstate[s]) open += q_probabilities[s];
    return open;
}

// The step as the Q panel sees it: the samples at which the equilibrium
// lies nearer to the one under the drug (sampled at `insideMs`) than to
// the one without it (at sample 1), edges found to the sample.
StepWindow qPanelWindow(double insideMs) {
    const double without = qOpenAtSample(1), with = qOpenAtSample(qSampleOfTime(insideMs));
    if (std::fabs(with - without) < 1e-3) return {};
    auto inStep = [&](int t) { return std::fabs(qOpenAtSample(t) - with) < std::fabs(qOpenAtSample(t) - without); };
    const int stride = 10;
    int first = -1, last = -1;
    for (int t = 1; t < ul_length; t += stride)
        if (inStep(t)) {
            if (first < 0) first = t;
            last = t;
        }
    if (first < 0) return {};
    // The edges to the sample: the first in-step sample and the last one.
    int lo = std::max(first - stride, 0), hi = first;   // lo outside (or 0), hi inside
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (inStep(mid) ? hi : lo) = mid;
    }
    first = hi;
    lo = last;
    hi = std::min(last + stride, ul_length);   // lo inside, hi outside (or the end)
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (inStep(mid) ? lo : hi) = mid;
    }
    return {first * double(adinterval), (lo + 1) * double(adinterval)};
}

// What a control of a panel shows.
template <typename T>
T shown(int panel, int control) {
    T value{};
    ui::getCtrlVal(panel, control, value);
    return value;
}

// What the program should hold and show: the stimulus mode, the stimulus
// file (for mode 4; no file is named in the other modes) and the step.
struct Protocol {
    int mode;
    std::string file;
    double startMs, stopMs;
};

void expectWindow(const StepWindow& w, const Protocol& p, const char* what) {
    const double sample = adinterval + 1e-6;
    EXPECT_NEAR(w.startMs, p.startMs, sample) << what;
    EXPECT_NEAR(w.stopMs, p.stopMs, sample) << what;
}

// The stimulus in place, the Q panel's, the stimulus panel's (its mode
// ring, its file box and the main panel's, its step boxes or its graph) and
// the next run's all describe the protocol p; opening the stimulus panel
// changes none of them.
void expectOneProtocol(const Protocol& p) {
    EXPECT_EQ(STIM_MODE, p.mode);
    if (p.mode == STIM_MODE_FILE) {
        EXPECT_EQ(std::string(stimulusfilename), p.file);
    }
    const std::string shownFile = p.mode == STIM_MODE_FILE ? p.file : "";
    auto expectPanels = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(shown<int>(panelHandleStim, STIM_STIMMODE), p.mode);
        EXPECT_EQ(shown<std::string>(panelHandleStim, STIM_STIMFILE), shownFile);
        EXPECT_EQ(shown<std::string>(panelHandle, MAIN_STIMFILE), shownFile);
        if (p.mode == STIM_MODE_AUTOMATIC) {
            EXPECT_NEAR(shown<double>(panelHandleStim, STIM_AUTOSTART), p.startMs, 1e-6);
            EXPECT_NEAR(shown<double>(panelHandleStim, STIM_AUTOSTOP), p.stopMs, 1e-6);
        }
    };
    expectPanels("before the stimulus panel is opened");
    int panelShown = 0;
    ui::getPanelAttribute(panelHandleStim, ui::ATTR_VISIBLE, panelShown);
    if (panelShown) {
        expectWindow(panelGraphWindow(), p, "the stimulus panel's graph, open all along");
        char duration[64];
        std::snprintf(duration, sizeof duration, "%.3ems", double(adinterval) * ul_length);
        EXPECT_EQ(shown<std::string>(panelHandleStim, STIM_RECORDTIME), duration);
    }
    expectWindow(qPanelWindow((p.startMs + p.stopMs) / 2), p, "the Q panel");
    uit::fireEvent(panelHandle, MAIN_STIMBUTTON, ui::EVENT_COMMIT);
    expectPanels("with the stimulus panel opened");
    expectWindow(panelGraphWindow(), p, "the stimulus panel's graph");
    expectWindow(blockWindow(), p, "the stimulus in place once the panel was opened");
    uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(DATAPRESENT, 1);
    expectWindow(blockWindow(), p, "the stimulus the run used");
    EXPECT_EQ(STIM_MODE, p.mode);
}

// After a script, a slot stimulus loaded for the waveform fit, a data read
// at another interval, a parameter file, a stimulus file of another length
// and a stimulus file then a data read: the run, the Q panel and the
// stimulus panel describe one protocol. A script leaves the last protocol it
// ran, as a file protocol naming its file; a slot has its own stimulus and
// leaves the main protocol alone; the automatic step keeps its times, a file
// protocol its samples.
TEST_F(RunStimulus, RunQPanelAndStimulusPanelDescribeOneProtocol) {
    struct Case {
        const char* what;
        std::function<Protocol()> make;
    };
    const float amplitude = 1e-4f;
    const std::vector<Case> cases = {
        {"a script of one stimulus file",
         [&] {
             const std::string file = path("step.stm");
             writeStepFile(file, adinterval, ul_length + 1, 500, 1500, amplitude);   // 5 to 15 ms
             std::ofstream(path("list.ms")) << "MULTISTIM\n1 1\nstep.stm\n";
             uit::queueFile(path("list.ms"));
             uit::fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);
             return Protocol{STIM_MODE_FILE, file, 5.0, 15.0};
         }},
        {"a slot stimulus at 0.05 ms, its interval declined, then a recording at 0.02 ms",
         [&] {
             writeStepFile(path("slot.stm"), 0.05f, 1001, 100, 300, amplitude);
             uit::queueFile(path("slot.stm"));
             uit::queueNo();   // keep the current interval
             uit::userSetValue(panelHandleFitData, FITDATA_STIM1, 1);
             EXPECT_EQ(FitStimLength[1], 1001);
             readData(textTrace(0.02f, 3000), 2);
             return Protocol{STIM_MODE_AUTOMATIC, "", 2.0, 22.0};
         }},
        {"a recording at 0.02 ms read with the stimulus panel open",
         [&] {
             SetupStimulusPanel();
             readData(textTrace(0.02f, 3000), 2);
             return Protocol{STIM_MODE_AUTOMATIC, "", 2.0, 22.0};
         }},
        {"a parameter file with the automatic step at 5 to 15 ms read with the stimulus panel open",
         [&] {
             AutoStepStart = 5.0f;
             AutoStepStop = 15.0f;
             SetModValues();
             const std::string settings = path("later.mod");
             EXPECT_TRUE(saveParameterFileAs(settings));
             loadCH82();
             SetupStimulusPanel();
             uit::queueFile(settings);
             uit::queueYes();   // let the changed model go, if asked
             uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_OPENPARAMS);
             return Protocol{STIM_MODE_AUTOMATIC, "", 5.0, 15.0};
         }},
        {"a stimulus file of another length, its length taken, over a filtered automatic step",
         [&] {
             SetupStimulusPanel();   // the step edited: drug 1
             uit::userSetValue(panelHandleStim, STIM_AUTOFILT, 1);
             const std::string file = path("longer.stm");
             writeStepFile(file, adinterval, ul_length + 1001, 500, 1500, amplitude);
             uit::queueFile(file);
             uit::queueYes();   // the file's length
             uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_OPENSTIM);
             ui::hidePanel(panelHandleStim);
             return Protocol{STIM_MODE_FILE, file, 5.0, 15.0};
         }},
        {"a stimulus file, then a recording at 0.02 ms read with the stimulus panel open",
         [&] {
             const std::string file = path("file.stm");
             writeStepFile(file, adinterval, ul_length + 1, 500, 1500, amplitude);   // 5 to 15 ms at 0.01
             uit::queueFile(file);
             uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_OPENSTIM);
             SetupStimulusPanel();
             readData(textTrace(0.02f, 3000), 2);
             return Protocol{STIM_MODE_FILE, file, 10.0, 30.0};   // the file's samples, at 0.02 ms
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadCH82();
        run();
        ui::hidePanel(panelHandleStim);
        const Protocol expected = c.make();
        uit::clearAnswers();
        expectOneProtocol(expected);
        ui::hidePanel(panelHandleStim);
    }
}

}  // namespace
}  // namespace ivale
