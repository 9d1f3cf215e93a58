// The stimulus-list script run headless: a two-state model whose opening
// rate depends on drug 1, driven by two stored protocols of rising dose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <fstream>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "core/run_control.h"
#include "core/run_progress_panel.h"
#include "shared/shared_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "tests/core/run/run_fixture.h"
#include "tests/failing_heap.h"
#include "tests/file_error_text.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

class RunScript : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        // Closed state 1 opens to state 2 at 1e6 /M/s times the drug 1
        // concentration and closes at 100 /s; the output is the open
        // probability, integrated by fixed-step Runge-Kutta.
        for (int n = 1; n <= 31; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int s = 1; s <= 20; ++s) {
            setStateSwitch(s, s <= 2);
            monitoredstate[s] = s == 2;
            f_initialconditions[s] = s == 1 ? 1.0f : 0.0f;
        }
        K1on = 1e6;
        K1off = 100.0;
        K1on_conc = 1;
        kconc1[1][2] = 1;
        SetKValues();
        SetInitProbs();
        i_IntegrateMonteCarlo = 0;
        MULTIPLESUBUNITS = 0;
        CALCEQUILPROB = 0;
        AUTOSAVE = 0;
        i_pApS = 3;
        adinterval = 0.01f;
        ul_length = 2000;
        f_integrationsteps = 0.005f;
        STIM_MODE = 2;
        SetModValues();
        ui::setCtrlVal(panelHandle, MAIN_UNITS, 3);
        // Each response is measured from a baseline before the step (samples
        // 0 to 9) to the peak of 10 averaged samples searched from the step
        // to the end of the record; no exponential fit.
        baselinepos = 0.0f;
        numbaselinepts = 10;
        analysispos = 1.0f;
        numpeaksearchpts = 1890;
        numpeakavepts = 10;
        expmodel = 0;
        SetAnValues();
    }

    // A stimulus file at the current interval and length: drug 1 at `dose`
    // from 1 ms to the end.
    void writeProtocol(const std::string& name, float dose) {
        std::ofstream out(path(name), std::ios::binary);
        const float interval = adinterval;
        const std::int32_t n = ul_length + 1;
        out.write(reinterpret_cast<const char*>(&interval), 4);
        out.write(reinterpret_cast<const char*>(&n), 4);
        for (int p = 0; p < 7; ++p)
            for (int i = 0; i < n; ++i) {
                const float v = p == 1 && i >= 100 ? dose : (p == 0 ? -0.06f : 0.0f);
                out.write(reinterpret_cast<const char*>(&v), 4);
            }
    }
};

TEST_F(RunScript, TwoProtocolsGiveTwoDoseResponsePairs) {
    writeProtocol("low.stm", 1e-5f);
    writeProtocol("high.stm", 1e-4f);
    std::ofstream(path("list.ms")) << "MULTISTIM\n2 1\nlow.txt\nhigh.stm\n";
    doseresponse_data[7] = 3.0f;   // a point of an earlier curve
    doseresponse_conc[7] = 1.0f;
    ui::test::queueFile(path("list.ms"));
    fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);

    EXPECT_EQ(doseresponse_conc[0], 1e-5f);
    EXPECT_EQ(doseresponse_conc[1], 1e-4f);
    // Open probability at the end of a 19 ms step: k = 1e6 c + 100.
    const double pLow = 10.0 / 110.0, pHigh = 100.0 / 200.0;
    EXPECT_NEAR(doseresponse_data[0], pLow, 0.02);
    EXPECT_NEAR(doseresponse_data[1], pHigh, 0.02);
    // Each response is a row of the analysis results table: amplitude in
    // column 5, the baseline before the step in column 4.
    EXPECT_EQ(itableposition, 3);
    for (int row = 1; row <= 2; ++row) {
        float base = -1.0f, amp = 0.0f;
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {row, 4}, base);
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {row, 5}, amp);
        EXPECT_FLOAT_EQ(base, 0.0f) << row;
        EXPECT_FLOAT_EQ(amp, doseresponse_data[row - 1]) << row;
    }
    for (int i = 2; i < DOSE_RESPONSE_POINTS; ++i) {
        EXPECT_EQ(doseresponse_data[i], 0.0f) << i;
        EXPECT_EQ(doseresponse_conc[i], 0.0f) << i;
    }
    // The Hill fit starts from the last point.
    EXPECT_EQ(FITLIMITS, 1);
    EXPECT_DOUBLE_EQ(DR_Maximum, doseresponse_data[1]);
    EXPECT_DOUBLE_EQ(DR_EC50, doseresponse_conc[1] / 2.0);
    EXPECT_DOUBLE_EQ(DR_hiloparameter[1][0], 1e-12);
    EXPECT_DOUBLE_EQ(DR_hiloparameter[3][0], 0.1 * doseresponse_data[1]);
    EXPECT_DOUBLE_EQ(hiloparameter[3][1], 7.0 * doseresponse_data[1]);
    // The script's interval rule ends with the script.
    EXPECT_EQ(SCRIPT, 0);
}

// Memory running out at allocations spread over a script of two protocols
// (operator new failing, then malloc as well): the script ends at the
// protocol memory ended (its reading, its run or its measuring), saying so
// and naming the script and the protocol, with the points of the protocols
// before it as a script with memory to spare gives them and none from there
// on; a run that memory ended tells no rate too fast, and nothing is told
// "ended" by the program's last resort.
TEST_F(RunScript, MemoryRunningOutEndsTheScriptWhereItRanOutAndSaysWhere) {
    writeProtocol("low.stm", 1e-5f);
    writeProtocol("high.stm", 1e-4f);
    const std::string list = path("list.ms");
    std::ofstream(list) << "MULTISTIM\n2 1\nlow.stm\nhigh.stm\n";
    for (const bool mallocToo : {false, true}) {
        SCOPED_TRACE(mallocToo ? "malloc failing too" : "operator new failing");
        testing::failMallocToo(mallocToo);
        const long start = testing::newCalls();
        ASSERT_EQ(runStimScript(list), 2);
        const long steps = testing::newCalls() - start;
        const float clean[2] = {doseresponse_data[0], doseresponse_data[1]};
        ASSERT_GT(clean[0], 0.0f);
        ASSERT_GT(clean[1], clean[0]);
        int endedAt[3] = {}, runsEnded = 0;
        for (long k = 0; k <= steps; k += std::max(1L, steps / 150)) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(steps));
            ui::test::clearPopups();
            testing::failNewAfter(k);
            try {
                runStimScript(list);
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << "memory running out left the script";
            }
            const bool failed = testing::newFailureCame();
            testing::failNewAfter(-1);
            std::string said, all;
            for (const auto& p : ui::test::popups()) {
                all += p.text + "\n";
                if (p.text.find("emory") != std::string::npos) said += p.text + "\n";
            }
            EXPECT_EQ(said.find("The command was ended"), std::string::npos) << said;
            EXPECT_EQ(all.find("too fast"), std::string::npos) << all;
            int ended = 0;
            for (int p = 1; p <= 2; ++p)
                if (said.find("run the script " + list + " to its end: it ended at protocol " + std::to_string(p) +
                              " of 2") != std::string::npos)
                    ended = p;
            ++endedAt[ended];
            // A run that memory ended: the script's message says what the
            // run kept.
            if (said.find(" The run was ") != std::string::npos) {
                EXPECT_GT(ended, 0) << said;
                ++runsEnded;
            }
            if (ended > 0) {
                for (int j = 0; j < 2; ++j)
                    EXPECT_EQ(doseresponse_data[j], j < ended - 1 ? clean[j] : 0.0f) << "point " << j << "\n" << said;
            } else if (said.find("it was not read") != std::string::npos) {
                EXPECT_NE(said.find("Not enough memory to read a script") == std::string::npos
                              ? said.find("read the script " + list)
                              : 0,
                          std::string::npos)
                    << said;
            } else if (!said.empty() && said.find("it is left out of the graph") == std::string::npos) {
                // Memory ran short while the points were shown: every
                // protocol was measured.
                EXPECT_NE(said.find("every protocol was run and measured"), std::string::npos) << said;
                EXPECT_EQ(doseresponse_data[0], clean[0]);
                EXPECT_EQ(doseresponse_data[1], clean[1]);
            } else {
                EXPECT_EQ(doseresponse_data[0], clean[0]) << failed;
                EXPECT_EQ(doseresponse_data[1], clean[1]) << failed;
            }
            if (::testing::Test::HasFailure()) break;
        }
        testing::failMallocToo(false);
        EXPECT_GT(endedAt[1], 0);
        EXPECT_GT(endedAt[2], 0);
        EXPECT_GT(runsEnded, 0);
    }
}

TEST_F(RunScript, VoltageDoseIsTheSampleOfLargestMagnitude) {
    writeProtocol("a.stm", 1e-5f);
    std::ofstream(path("v.ms")) << "MULTISTIM\n1 0\na.stm\n";
    ASSERT_EQ(runStimScript(path("v.ms")), 1);
    EXPECT_FLOAT_EQ(doseresponse_conc[0], -0.06f);
}

TEST_F(RunScript, NegativeCountRunsAndShowsNothing) {
    doseresponse_data[0] = 2.0f;
    std::ofstream(path("n.ms")) << "MULTISTIM\n-1 0\na.stm\n";
    ui::test::queueFile(path("n.ms"));
    fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);
    EXPECT_EQ(doseresponse_data[0], 2.0f);
    EXPECT_EQ(SCRIPT, 0);
}

TEST_F(RunScript, WrongHeaderAndMissingScriptAreReportedACancelIsNot) {
    // A cancelled dialog is the user's choice: nothing follows it.
    ui::test::clearPopups();
    ui::test::queueCancel();
    fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_EQ(ui::test::lastPopup().kind, ui::test::PopupKind::FileSelect);
    EXPECT_EQ(SCRIPT, 0);
    std::ofstream(path("bad.ms")) << "STIMLIST\n1\na.stm\n";
    ui::test::queueFile(path("bad.ms"));
    fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::lastPopup().text, testing::wrongFileFormat(path("bad.ms")));
    ui::test::queueFile(path("absent.ms"));
    fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::lastPopup().text, testing::fileOpenFailedMissing(path("absent.ms")));
    EXPECT_EQ(SCRIPT, 0);
}


TEST_F(RunScript, StopEndsTheRunningProtocolAndTheScriptKeepingTheFinishedPoints) {
    writeProtocol("low.stm", 1e-5f);
    writeProtocol("mid.stm", 3e-5f);
    writeProtocol("high.stm", 1e-4f);
    std::ofstream(path("three.ms")) << "MULTISTIM\n3 1\nlow.stm\nmid.stm\nhigh.stm\n";
    // Stop is clicked once the first protocol has been measured: at the
    // first progress point of the second one's run.
    RunProgressHooks hooks = mainPanelProgressHooks();
    hooks.processEvents = [] {};
    hooks.readStopToggle = [] { return doseresponse_conc[0] != 0.0f ? 1 : 0; };
    const RunProgressHooks kept = setRunProgressHooks(hooks);
    ui::test::queueFile(path("three.ms"));
    fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);
    setRunProgressHooks(kept);

    // The first response is measured; the stopped run is no response and
    // the third protocol never runs.
    EXPECT_NEAR(doseresponse_data[0], 10.0 / 110.0, 0.02);
    EXPECT_EQ(doseresponse_conc[0], 1e-5f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(doseresponse_data[i], 0.0f) << i;
        EXPECT_EQ(doseresponse_conc[i], 0.0f) << i;
    }
    int interrupted = 0;
    for (const auto& p : ui::test::popups()) interrupted += p.text == "Simulation Interrupted by User";
    EXPECT_EQ(interrupted, 1);
    // The dose-response panel gets the curve of the finished protocols.
    EXPECT_DOUBLE_EQ(DR_Maximum, doseresponse_data[0]);
    int stop = 0;
    ui::getCtrlVal(panelHandle, MAIN_STOP, stop);
    EXPECT_EQ(stop, 1);
}

}  // namespace
}  // namespace ivale
