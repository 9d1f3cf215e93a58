// Commands that change the model and settings as a whole, with memory running
// out at every step of each (an allocation refused as by an exhausted heap):
// File > Read Parameters, Import QUB Model and Read Stimulus, and a run of
// each method. Afterwards the state is the one before the command, or the
// one the command gives when nothing runs out, never a mix; the panels show
// it; and the message says which ("was not ..." or "was ..."). A command
// that was done is never told that it was ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <functional>
#include <new>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings_panels.h"
#include "core/simulation_run.h"
#include "files/parameter_file.h"
#include "files/qub_model.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/files_state.h"
#include "shared/held_trace.h"
#include "shared/interface_state.h"
#include "shared/model_state.h"
#include "shared/parameter_commands.h"
#include "shared/panels.h"
#include "shared/parameter_file_parts.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"
#include "tests/failing_heap.h"
#include "tests/files/parameter_file_state.h"
#include "tests/program_fixture.h"
#include "tests/temp_folder.h"

namespace ivale {

extern int QUB_MDL_xcoordinates[21];
extern int QUB_MDL_ycoordinates[21];

namespace {

namespace uit = ui::test;

// A digest of a block of memory.
std::uint64_t digest(const void* data, std::size_t size) {
    return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(data), size));
}

// Everything a command here may change: every global of the parameter
// file, the current files' names, the model form, the stimulus protocol and
// the trace.
std::vector<std::string> programState() {
    std::vector<std::string> s = paramtest::stateDump();
    auto put = [&s](const char* name, const std::string& value) { s.push_back(std::string(name) + "=" + value); };
    put("cfgfilename", cfgfilename);
    put("stimulusfilename", stimulusfilename);
    put("MDL_FILE", std::to_string(MDL_FILE));
    put("i_ModelInterface", std::to_string(i_ModelInterface));
    put("QUB x", std::to_string(digest(QUB_MDL_xcoordinates, sizeof QUB_MDL_xcoordinates)));
    put("QUB y", std::to_string(digest(QUB_MDL_ycoordinates, sizeof QUB_MDL_ycoordinates)));
    put("wave_limitcodes", std::to_string(digest(wave_limitcodes, sizeof wave_limitcodes)));
    put("STIMULUS_PROFILE_LOADED", std::to_string(STIMULUS_PROFILE_LOADED));
    put("STIMULUS_PRESENT", std::to_string(STIMULUS_PRESENT));
    // The samples of the protocol a run of the record would read.
    const std::size_t samples = std::size_t(std::clamp(ul_length + 1, 1, 200001));
    for (const float* row : fp_stim) put("fp_stim", std::to_string(digest(row, sizeof(float) * samples)));
    put("DATAPRESENT", std::to_string(DATAPRESENT));
    put("fp_output", std::to_string(digest(fp_output, sizeof(float) * 200001)));
    return s;
}

// The state once the panels were read into the globals, as a save reads
// them: the same state when every panel shows it. The form a panel shows
// but no save reads (the waveform fit's 2D/3D switch, the rate table's
// panel in view) is added.
std::vector<std::string> stateAsThePanelsShowIt() {
    for (void (*step)() : parameterFileParts().takeFromPanels) step();
    std::vector<std::string> s = programState();
    int form = -1, tableShown = -1;
    if (panelHandleFitData > 0) ui::getCtrlVal(panelHandleFitData, FITDATA_MODEL2D, form);
    if (panelHandleRates > 0) ui::getPanelAttribute(panelHandleRates, ui::ATTR_VISIBLE, tableShown);
    s.push_back("2D/3D switch=" + std::to_string(form));
    s.push_back("rate table in view=" + std::to_string(tableShown));
    return s;
}

// The first line where two states differ, or empty.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return a[i] + " / " + b[i];
    return a.size() == b.size() ? std::string() : "another number of entries";
}

// What one command is: how the old state is put in place, how the command
// is given (its answers queued), and the words of its messages.
struct Command {
    const char* name;
    std::function<void()> before;   // the old state, the settings the command starts from, its answers queued
    std::function<void()> give;     // the command, as the user gives it
    std::vector<std::string> notDone;   // a message holding one of these: the old state
    const char* done;               // a message holding this: the new one
};

bool says(const std::string& message, const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        if (message.find(t) != std::string::npos) return true;
    return false;
}

// How memory running out at one step ended.
struct Outcome {
    bool failed = false;           // the refused allocation came
    std::string memoryMessage;     // the message that says so, if any
};

// The allocations refused, of the `steps` a command makes: the first ones
// one by one, the rest evenly to the last ones (each point runs the whole
// command), and the allocation after the last.
std::vector<long> stepsToFail(long steps) {
    std::vector<long> points;
    for (long k = 0; k < steps && k < 12; ++k) points.push_back(k);
    for (long k = 12; k < steps - 8; k += std::max(1L, steps / 100)) points.push_back(k);
    for (long k = std::max(12L, steps - 8); k <= steps; ++k) points.push_back(k);
    return points;
}

class MemoryCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testing::startProgram()); }
    void TearDown() override {
        testing::failNewAfter(-1);
        uit::clearAnswers();
        uit::clearPopups();
    }

    // Runs the command with the allocation after `successes` refused (-1:
    // none), or with every one from there on when `exhaust`, and tells how
    // it ended.
    static Outcome give(const Command& c, long successes, bool exhaust = false) {
        uit::clearAnswers();
        c.before();
        uit::clearPopups();
        if (exhaust)
            testing::exhaustHeapAfter(successes);
        else
            testing::failNewAfter(successes);
        try {
            c.give();
        } catch (const std::bad_alloc&) {
            testing::endExhaustion();
            testing::failNewAfter(-1);
            ADD_FAILURE() << "memory running out left the command at allocation " << successes;
        }
        testing::endExhaustion();
        Outcome o;
        o.failed = testing::newFailureCame();
        testing::failNewAfter(-1);
        for (const auto& p : uit::popups())
            if (p.text.find("memory") != std::string::npos || p.text.find("Memory") != std::string::npos)
                o.memoryMessage += (o.memoryMessage.empty() ? "" : "\n") + p.text;
        return o;
    }

    // Checks a command at allocations spread over all it makes: the first
    // ones one by one, then evenly to the last ones.
    void checkAtEveryStep(const Command& c) {
        SCOPED_TRACE(c.name);
        // The old state and the new one, each as its panels show it.
        // What the panels show is told by what reading them gives.
        uit::clearAnswers();
        c.before();
        const std::vector<std::string> oldState = programState();
        const std::vector<std::string> oldPanels = stateAsThePanelsShowIt();
        const long start = testing::newCalls();
        const Outcome clean = give(c, -1);
        const long steps = testing::newCalls() - start;
        ASSERT_FALSE(clean.failed);
        ASSERT_EQ(clean.memoryMessage, "");
        const std::vector<std::string> newState = programState();
        const std::vector<std::string> newPanels = stateAsThePanelsShowIt();
        ASSERT_NE(firstDifference(oldState, newState), "") << "the command changed nothing";
        ASSERT_GT(steps, 10);

        int oldOnes = 0, newOnes = 0;
        for (long k : stepsToFail(steps)) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(steps));
            const Outcome o = give(c, k);
            const std::vector<std::string> state = programState();
            const bool isOld = firstDifference(state, oldState).empty();
            const bool isNew = firstDifference(state, newState).empty();
            EXPECT_TRUE(isOld || isNew) << "a mix: " << firstDifference(state, isOld ? oldState : newState)
                                        << " (new: " << firstDifference(state, newState) << ")\n"
                                        << o.memoryMessage;
            EXPECT_EQ(o.memoryMessage.find("The command was ended"), std::string::npos) << o.memoryMessage;
            if (!o.failed) {
                EXPECT_TRUE(isNew);
                continue;
            }
            if (says(o.memoryMessage, c.notDone)) {
                EXPECT_TRUE(isOld) << o.memoryMessage << "\n" << firstDifference(state, oldState);
                ++oldOnes;
            } else {
                EXPECT_TRUE(isNew) << (o.memoryMessage.empty() ? "no message" : o.memoryMessage) << "\n"
                                   << firstDifference(state, newState);
                if (!o.memoryMessage.empty()) {
                    EXPECT_NE(o.memoryMessage.find(c.done), std::string::npos) << o.memoryMessage;
                }
                ++newOnes;
            }
            // The panels show the state the message names.
            EXPECT_EQ(firstDifference(stateAsThePanelsShowIt(), isOld ? oldPanels : newPanels), "")
                << "the panels show another state";
        }
        EXPECT_GT(oldOnes, 0);
    }

    // A run at allocations spread over all it makes: the model and the
    // settings are as they were whatever happens; the trace is as it was
    // when the message says the run was not done, no data when it says the
    // run was ended, and the run's whole trace when no message came.
    void checkRunAtEveryStep(const Command& c) {
        SCOPED_TRACE(c.name);
        auto model = [] {
            std::vector<std::string> s = programState();
            s.resize(s.size() - 2);   // not the trace
            return s;
        };
        auto trace = [] { return digest(fp_output, sizeof(float) * 200001) ^ std::uint64_t(DATAPRESENT); };
        uit::clearAnswers();
        c.before();
        const std::vector<std::string> before = model();
        const std::uint64_t traceBefore = trace();
        const long start = testing::newCalls();
        const Outcome clean = give(c, -1);
        const long steps = testing::newCalls() - start;
        ASSERT_FALSE(clean.failed);
        ASSERT_EQ(clean.memoryMessage, "");
        ASSERT_EQ(DATAPRESENT, 1);
        const std::uint64_t traceRun = trace();
        ASSERT_NE(traceRun, traceBefore);
        // What a run sets of the settings (the analysis length of its trace).
        const std::vector<std::string> afterRun = model();
        int notDone = 0, ended = 0;
        for (long k : stepsToFail(steps)) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(steps));
            const Outcome o = give(c, k);
            const std::vector<std::string> now = model();
            EXPECT_TRUE(firstDifference(now, before).empty() || firstDifference(now, afterRun).empty())
                << firstDifference(now, before) << " (after a run: " << firstDifference(now, afterRun) << ")\n"
                << o.memoryMessage;
            EXPECT_EQ(o.memoryMessage.find("The command was ended"), std::string::npos) << o.memoryMessage;
            // Memory, not a rate, ended the run.
            EXPECT_EQ(o.memoryMessage.find("too fast"), std::string::npos) << o.memoryMessage;
            if (says(o.memoryMessage, c.notDone)) {
                EXPECT_EQ(trace(), traceBefore) << o.memoryMessage;
                EXPECT_NE(o.memoryMessage.find("the model, the settings and the trace are as they were"),
                          std::string::npos);
                ++notDone;
            } else if (o.memoryMessage.find(c.done) != std::string::npos) {
                EXPECT_EQ(DATAPRESENT, 0) << o.memoryMessage;
                EXPECT_TRUE(o.memoryMessage.find("the trace was cleared for the run and holds no data") !=
                                std::string::npos ||
                            o.memoryMessage.find("the trace shown is the part of the run made before memory ran "
                                                 "out, and is not kept as data") != std::string::npos)
                    << o.memoryMessage;
                ++ended;
            } else {
                EXPECT_EQ(trace(), traceRun) << (o.memoryMessage.empty() ? "no message" : o.memoryMessage);
            }
        }
        EXPECT_GT(notDone + ended, 0);
    }

    // The same with operator new failing, then malloc as well.
    void checkRunBothWays(const Command& c) {
        for (const bool mallocToo : {false, true}) {
            SCOPED_TRACE(mallocToo ? "malloc failing too" : "operator new failing");
            testing::failMallocToo(mallocToo);
            checkRunAtEveryStep(c);
            testing::failMallocToo(false);
        }
    }

    testing::TempFolder tmp;
};

std::string programFile(const char* name) { return std::string(IVALE_RUNTIME_DIR) + "/" + name; }

// The model and settings of a published file, read as start-up reads one,
// with the grid form active and no model or stimulus file read before.
void readModel(const char* name) {
    i_ModelInterface = 1;
    if (panelHandleRates > 0) ui::hidePanel(panelHandleRates);
    std::fill(std::begin(QUB_MDL_xcoordinates), std::end(QUB_MDL_xcoordinates), 0);
    std::fill(std::begin(QUB_MDL_ycoordinates), std::end(QUB_MDL_ycoordinates), 0);
    stimulusfilename[0] = '\0';
    for (float* row : fp_stim) std::fill(row, row + 200001, 0.0f);
    ASSERT_TRUE(readNamedParameterFile(programFile(name)));
}

// File > Read Parameters of a published model over another.
Command readParameters() {
    return {"Read Parameters",
            [] {
                readModel("AMPA-RT92.mod");
                uit::queueFile(programFile("NMDA-LJ92.mod"));
            },
            [] { uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_OPENPARAMS); },
            {"it was not read"},
            "it was read"};
}

TEST_F(MemoryCommands, ReadParametersLeavesTheOldModelOrTheNewOne) { checkAtEveryStep(readParameters()); }

// Memory running out at each allocation in turn between the reading of the
// file into the globals and the moment the file is taken whole (every one
// of them refused, none left out, as a sample of the whole command would):
// the model and the settings are as they were, shown as they were, and the
// message says the file was not read. The window starts no sooner than the
// allocations of the file's question, of the comparison of the model in
// force with its file and of the reading of the file aside (counted here
// alone) are made, and ends at the first allocation whose refusal leaves
// the file read.
TEST_F(MemoryCommands, ReadParametersPutsAllBackWhenMemoryRunsOutBetweenReadingAndTakingTheFile) {
    const Command c = readParameters();
    uit::clearAnswers();
    c.before();
    const long startOfReading = testing::newCalls();
    ASSERT_TRUE(paramfile::readParameterFile(programFile("NMDA-LJ92.mod"), parameterFileParts().sections)
                    .refusal.empty());
    const long reading = testing::newCalls() - startOfReading;
    static long asked = -1;
    asked = -1;
    c.before();
    // The command first compares the model in force with the file it was
    // read from (the same here: nothing is asked), then reads.
    const long startOfComparing = testing::newCalls();
    ASSERT_FALSE(modelDiffersFromFile());
    const long comparing = testing::newCalls() - startOfComparing;
    const std::vector<std::string> oldState = programState();
    const std::vector<std::string> oldPanels = stateAsThePanelsShowIt();
    uit::clearPopups();
    const auto previous = uit::observePopups([](const uit::PopupRecord& popup) {
        if (popup.kind == uit::PopupKind::FileSelect) asked = testing::newCalls();
    });
    const long start = testing::newCalls();
    c.give();
    uit::observePopups(previous);
    ASSERT_GE(asked, start) << "no file was asked for";
    ASSERT_NE(firstDifference(programState(), oldState), "") << "the command changed nothing";

    long refused = 0;
    for (long k = asked - start + comparing + reading;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        const Outcome o = give(c, k);
        ASSERT_TRUE(o.failed) << "the command ended before the file was taken";
        if (!says(o.memoryMessage, c.notDone)) {
            EXPECT_NE(o.memoryMessage.find(c.done), std::string::npos) << o.memoryMessage;
            break;
        }
        ++refused;
        ASSERT_EQ(firstDifference(programState(), oldState), "") << o.memoryMessage;
        ASSERT_EQ(firstDifference(stateAsThePanelsShowIt(), oldPanels), "") << "the panels show another state";
    }
    EXPECT_GT(refused, 0);
}

TEST_F(MemoryCommands, ImportQubLeavesTheOldModelOrTheNewOne) {
    const std::string path = tmp.writeText(
        "four.mdl",
        "1 Number of Channels\n2 Number of Classes\nAmp Sd Color (conductance info)\n0.000000 1.000000 0\n"
        "1.200000 1.000000 1\n4 Number of States\nPr Color x y (state info)\n1.000000 0 10 20 \n0.000000 0 30 20 \n"
        "0.000000 0 50 20 \n0.000000 1 70 20 \n3 Number of Connections\n1 2 1000.000000 0.000000 1 500.000000 "
        "0.000000 0 \n2 3 300.000000 0.500000 0 100.000000 0.000000 0 \n3 4 2000.000000 0.000000 0 800.000000 "
        "-0.500000 0 \n0 Number of Constrain Parameters\n");
    const Command c{"Import QUB",
                    [path] {
                        readModel("AMPA-RT92.mod");
                        f_voltage = -60.0f;
                        f_voltage_rev = 0.0f;
                        SetModValues();
                        uit::queueFile(path);
                    },
                    [] { uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_IMPORTQUB); },
                    {"it was not imported"}, "it was imported"};
    checkAtEveryStep(c);
}

// Memory running out at the import's last message, after the model was
// taken with the table as the active form: the import was done, the message
// says so, and every panel that shows the form (the waveform fit's 2D/3D
// switch, the rate table's panel) shows the table, as after an import that
// memory did not end.
TEST_F(MemoryCommands, AnImportThatMemoryEndsLateShowsTheNewFormOnEveryPanel) {
    // Gives equal holding and reversal potentials a message after the model
    // was shown.
    const std::string path = tmp.writeText(
        "two.mdl",
        "1 Number of Channels\n2 Number of Classes\nAmp Sd Color (conductance info)\n0.000000 1.000000 0\n"
        "1.200000 1.000000 1\n2 Number of States\nPr Color x y (state info)\n1.000000 0 10 20 \n0.000000 1 30 20 \n"
        "1 Number of Connections\n1 2 1000.000000 0.000000 0 500.000000 0.000000 0 \n"
        "0 Number of Constrain Parameters\n");
    auto before = [] {
        readModel("AMPA-RT92.mod");
        f_voltage = -60.0f;
        f_voltage_rev = -60.0f;
        SetModValues();
        ASSERT_EQ(i_ModelInterface, 1);
    };
    before();
    uit::queueFile(path);
    uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_IMPORTQUB);
    ASSERT_EQ(i_ModelInterface, 0);
    const std::vector<std::string> imported = stateAsThePanelsShowIt();
    before();
    static bool thrown = false;
    thrown = false;
    const auto previous = uit::observePopups([](const uit::PopupRecord& popup) {
        if (!thrown && popup.title == "! Warning" && popup.text.find("give no conductances") != std::string::npos) {
            thrown = true;
            throw std::bad_alloc();
        }
    });
    uit::clearPopups();
    uit::queueFile(path);
    uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_IMPORTQUB);
    uit::observePopups(previous);
    ASSERT_TRUE(thrown);
    ASSERT_FALSE(uit::popups().empty());
    EXPECT_NE(uit::popups().back().text.find("it was imported"), std::string::npos) << uit::popups().back().text;
    EXPECT_EQ(i_ModelInterface, 0);
    EXPECT_EQ(firstDifference(stateAsThePanelsShowIt(), imported), "");
}

TEST_F(MemoryCommands, ReadStimulusLeavesTheOldProtocolOrTheNewOne) {
    // A protocol of another interval and length, both taken at the questions.
    const int n = 5001;
    std::string bytes(8 + 4 * 7 * std::size_t(n), '\0');
    const float interval = 0.02f;
    std::memcpy(bytes.data(), &interval, 4);
    std::memcpy(bytes.data() + 4, &n, 4);
    for (int p = 0; p < 7; ++p)
        for (int t = 0; t < n; ++t) {
            const float v = p == 0 ? -0.06f + 1e-6f * float(t) : (t > 100 && t < 2000 ? 1e-3f * float(p) : 0.0f);
            std::memcpy(bytes.data() + 8 + 4 * (std::size_t(p) * n + t), &v, 4);
        }
    const std::string path = tmp.writeBytes("step.stm", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    const Command c{"Read Stimulus",
                    [path] {
                        readModel("AMPA-RT92.mod");
                        uit::queueFile(path);
                        uit::queueYes();   // the new interval
                        uit::queueYes();   // the new number of points
                    },
                    [] { uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_OPENSTIM); },
                    // the reader's own word for a file it had no memory for
                    {"it was not read", "nothing was read"}, "it was read"};
    checkAtEveryStep(c);
}

// A run by `method` (0 fixed step, 1 Monte Carlo, 2 adaptive) of the model
// of a published file, two passes of 20 channels for Monte Carlo.
Command runOf(int method) {
    return {method == 0 ? "a run, fixed step" : method == 2 ? "a run, adaptive" : "a run, Monte Carlo",
            [method] {
                // The trace before the run, held before the model is read.
                ul_length = 3000;
                adinterval = 0.01f;
                for (int t = 0; t < 200001; ++t) fp_output[t] = 0.5f;
                DATAPRESENT = 1;
                holdTrace();
                readModel("AMPA-RT92.mod");
                i_IntegrateMonteCarlo = method;
                ul_length = 3000;
                ul_numevents = 20;
                numpasses = 2;
                MULTIPLESUBUNITS = 0;
                i_reseedsimulation = 0;
                i_autoanalyze = 0;
                AUTOSAVE = 0;
                seed1 = 1234.0;
                seed2 = 2345.0;
                seed3 = 3456.0;
                SetModValues();
            },
            [] { uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT); },
            {"The run was not done"},
            "The run was ended"};
}

TEST_F(MemoryCommands, AFixedStepRunLeavesTheModelAndSaysWhatItKept) { checkRunBothWays(runOf(0)); }
TEST_F(MemoryCommands, AnAdaptiveRunLeavesTheModelAndSaysWhatItKept) { checkRunBothWays(runOf(2)); }
TEST_F(MemoryCommands, AMonteCarloRunLeavesTheModelAndSaysWhatItKept) { checkRunBothWays(runOf(1)); }

// A run that memory ends on a heap that stays exhausted from there on, by
// each method: the message is the run's own and says what it kept (made
// with the memory kept for messages let go of), never the catch-all of a
// command that was ended.
TEST_F(MemoryCommands, ARunOnAnExhaustedHeapSaysWhatItKept) {
    for (int method : {0, 2, 1}) {
        const Command c = runOf(method);
        SCOPED_TRACE(c.name);
        uit::clearAnswers();
        c.before();
        const long start = testing::newCalls();
        ASSERT_FALSE(give(c, -1).failed);
        const long steps = testing::newCalls() - start;
        int runsOwn = 0;
        const std::vector<long> points = stepsToFail(steps);
        for (std::size_t i = 0; i < points.size(); i += 3) {
            SCOPED_TRACE("allocation " + std::to_string(points[i]) + " of " + std::to_string(steps));
            const Outcome o = give(c, points[i], true);
            if (!o.failed) continue;
            EXPECT_NE(o.memoryMessage, "");
            EXPECT_EQ(o.memoryMessage.find("The command was ended"), std::string::npos) << o.memoryMessage;
            if (o.memoryMessage.find("Not enough memory for this run") != std::string::npos) {
                EXPECT_TRUE(says(o.memoryMessage, {"The run was not done", "The run was ended"})) << o.memoryMessage;
                ++runsOwn;
            }
        }
        EXPECT_GT(runsOwn, 0);
    }
}

}  // namespace
}  // namespace ivale
