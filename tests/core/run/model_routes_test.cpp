// Every route into the model, each followed by File > Save Parameters and a
// second program process that starts with the file saved, runs it and writes
// what it ran: the second process runs the form the first one ran, with that
// form's editor in view, and its trace is the first process's to the last
// bit (the fixed-step method). And the waveform-fitting panel, opened and
// closed, leaves a run on the form whose editor is in view.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shared/held_trace.h"
#include "kemodel_uir.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "tests/core/run/ch82_start.h"

namespace ivale {
namespace {

namespace uit = ui::test;

constexpr int LJ92 = 901;   // NMDA-LJ92's code in the published-model list

// The second process: the parameter file it starts with and the file it
// writes what it ran into.
constexpr const char* OPEN_FILE = "IVALE_MODEL_ROUTES_OPEN";
constexpr const char* RAN_FILE = "IVALE_MODEL_ROUTES_RAN";

// What a process ran: the active form, whether the rate-table editor is in
// view, the messages the run gave, and the trace.
struct Ran {
    int form = -1;
    bool tableEditorShown = false;
    std::string messages;
    std::vector<float> trace;
};

bool shown(int panel) {
    int visible = 0;
    ui::getPanelAttribute(panel, ui::ATTR_VISIBLE, visible);
    return visible != 0;
}

// Runs the model in place (the Run button) and takes what it ran.
Ran runNow() {
    uit::clearPopups();
    uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    Ran r;
    r.form = i_ModelInterface;
    r.tableEditorShown = shown(panelHandleRates);
    for (const auto& p : uit::popups())
        if (p.kind == uit::PopupKind::Message) r.messages += p.title + ": " + p.text + "\n";
    r.trace.assign(fp_output, fp_output + traceLength());
    return r;
}

void writeRan(const std::string& path, const Ran& r) {
    std::ofstream out(path, std::ios::binary);
    out << r.form << " " << r.tableEditorShown << " " << r.trace.size() << "\n" << r.messages << "\x01";
    out.write(reinterpret_cast<const char*>(r.trace.data()), std::streamsize(r.trace.size() * sizeof(float)));
}

Ran readRan(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ran r;
    std::size_t n = 0;
    std::istringstream head(all.substr(0, all.find('\n')));
    head >> r.form >> r.tableEditorShown >> n;
    const std::size_t messages = all.find('\n') + 1, samples = all.find('\x01', messages) + 1;
    if (samples == 0 || samples + n * sizeof(float) != all.size()) return Ran{};
    r.messages = all.substr(messages, samples - 1 - messages);
    r.trace.resize(n);
    std::memcpy(r.trace.data(), all.data() + samples, n * sizeof(float));
    return r;
}

// A second program process, started with `file` as the program is started
// with a file named on the command line: what it ran.
Ran runInSecondProcess(const std::string& file, const std::string& ran) {
    std::remove(ran.c_str());
    const std::string command = std::string(OPEN_FILE) + "='" + file + "' " + RAN_FILE + "='" + ran + "' /proc/" +
                                std::to_string(::getpid()) + "/exe --gtest_filter='ModelRoutesSecondProcess.*' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe && std::fgets(buffer.data(), int(buffer.size()), pipe.get())) output += buffer.data();
    EXPECT_EQ(::pclose(pipe.release()), 0) << output;
    return readRan(ran);
}

TEST(ModelRoutesSecondProcess, StartsWithTheFileAndRunsIt) {
    const char* file = std::getenv(OPEN_FILE);
    const char* ran = std::getenv(RAN_FILE);
    if (!file || !ran) GTEST_SKIP() << "only in the second process of ModelRoutes";
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    static char name[] = "Ivale";
    std::string named = file;
    char* argv[] = {name, named.data(), nullptr};
    ASSERT_EQ(startup(2, argv), 0);
    ASSERT_STREQ(cfgfilename, file);
    writeRan(ran, runNow());
}

class ModelRoutes : public Ch82Start {
protected:
    void menu(int item) { uit::fireMenu(ui::getPanelMenuBar(panelHandle), item); }
    void menuWithFile(int item, const std::string& file) {
        uit::queueFile(file, true);
        // Read Parameters replaces the model and settings shown: yes when asked.
        if (item == MAINMENU_FILE_OPENPARAMS) uit::queueYes();
        menu(item);
        uit::clearAnswers();
    }
    void menuYes(int item) {
        uit::queueYes();
        menu(item);
        uit::clearAnswers();
    }

    // The model's own QUB export imported into the rate table.
    void importOwnQubExport() {
        menuWithFile(MAINMENU_FILE_EXPORTQUB, path("own.mdl"));
        menuWithFile(MAINMENU_FILE_IMPORTQUB, path("own.mdl"));
        ASSERT_EQ(i_ModelInterface, 0);
    }
    // The first rate of the table above 0, doubled in its cell.
    void doubleFirstTableRate() {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j)
                if (i != j && Tk[i][j] > 0.0f) {
                    ASSERT_EQ(uit::userSetValue(panelHandleRates, tableRateCell(i, j), 2.0 * Tk[i][j]), 0);
                    return;
                }
        FAIL() << "no rate in the table";
    }
    // The first grid rate of a link between switched-on states, doubled in its box.
    void doubleFirstGridRate() {
        for (int n = 1; n <= 31; ++n)
            if (*gridRateOn[n] > 0.0) {
                ASSERT_EQ(uit::userSetValue(panelHandle, MAIN_K1ON + n - 1, 2.0 * *gridRateOn[n]), 0);
                return;
            }
        FAIL() << "no rate in the grid";
    }
    void openAndCloseFittingPanel() {
        menu(MAINMENU_TOOLS_WAVEFIT);
        ASSERT_TRUE(shown(panelHandleFitData));
        uit::fireEvent(panelHandleFitData, FITDATA_DONE, ui::EVENT_COMMIT);
        ASSERT_FALSE(shown(panelHandleFitData));
    }

    struct Route {
        const char* what;
        int model;
        std::function<void()> take;
        bool zeroTrace = false;   // the route leaves no state monitored
    };
    std::vector<Route> routes() {
        return {
            {"QUB import of the model's own export", CH82, [this] { importOwnQubExport(); }},
            {"table edit", CH82,
             [this] {
                 menu(MAINMENU_MODEL_TABLEEDITOR);
                 doubleFirstTableRate();
             }},
            {"grid edit with the table editor open", LJ92,
             [this] {
                 menu(MAINMENU_MODEL_TABLEEDITOR);
                 doubleFirstGridRate();
             }},
            {"published model chosen with the table editor open", CH82,
             [this] {
                 menu(MAINMENU_MODEL_TABLEEDITOR);
                 doubleFirstTableRate();
                 choosePublishedModel(LJ92);
             }},
            {"grid model cleared with the table editor open", CH82,
             [this] {
                 menu(MAINMENU_MODEL_TABLEEDITOR);
                 menuYes(MAINMENU_MODEL_CLEAR2D);
             },
             true},
            {"table edited and taken into the grid", CH82,
             [this] {
                 menu(MAINMENU_MODEL_TABLEEDITOR);
                 doubleFirstTableRate();
                 menu(MAINMENU_MODEL_TOGRID);
             }},
            {"fitting panel opened and closed after a QUB import", CH82,
             [this] {
                 importOwnQubExport();
                 openAndCloseFittingPanel();
             }},
            {"fitting panel opened and closed on the grid", LJ92, [this] { openAndCloseFittingPanel(); }},
        };
    }
};

TEST_F(ModelRoutes, ASavedFileRunsInASecondProcessAsItRanInTheFirst) {
    int n = 0;
    for (const Route& route : routes()) {
        SCOPED_TRACE(route.what);
        choosePublishedModel(route.model);
        ASSERT_EQ(i_IntegrateMonteCarlo, 0) << "the published models run the fixed-step method";
        route.take();
        const Ran first = runNow();
        // A run takes the form whose editor is in view.
        EXPECT_EQ(first.tableEditorShown, first.form == 0);
        const std::string file = path("route" + std::to_string(++n) + ".mod");
        menuWithFile(MAINMENU_FILE_SAVEPARAMS, file);
        ASSERT_STREQ(cfgfilename, file.c_str());

        const Ran second = runInSecondProcess(file, path("ran" + std::to_string(n)));
        EXPECT_EQ(second.form, first.form);
        EXPECT_EQ(second.tableEditorShown, first.tableEditorShown);
        EXPECT_EQ(second.messages, first.messages);
        ASSERT_EQ(second.trace.size(), first.trace.size());
        EXPECT_EQ(std::memcmp(second.trace.data(), first.trace.data(), first.trace.size() * sizeof(float)), 0)
            << "the traces differ";
        // The run is the model's (clearing the grid clears the monitored
        // states the two forms share: that run is a trace of zeros).
        float peak = 0.0f;
        for (float v : first.trace) peak = std::max(peak, v);
        if (route.zeroTrace)
            EXPECT_EQ(peak, 0.0f);
        else
            EXPECT_GT(peak, 0.1f) << first.messages;
    }
}

// Opened with the table active, the fitting panel's 2D/3D switch shows the
// table; closed again, a run is the table's run as before. A change made on
// the switch makes its form the active one, with that form's editor in view.
TEST_F(ModelRoutes, TheFittingPanelShowsTheActiveFormAndARunAfterItUsesIt) {
    importOwnQubExport();
    const Ran before = runNow();
    ASSERT_EQ(before.messages, "");

    menu(MAINMENU_TOOLS_WAVEFIT);
    int switchShows = -1;
    ui::getCtrlVal(panelHandleFitData, FITDATA_MODEL2D, switchShows);
    EXPECT_EQ(switchShows, 0) << "the switch shows the rate table";
    uit::fireEvent(panelHandleFitData, FITDATA_DONE, ui::EVENT_COMMIT);
    const Ran after = runNow();
    EXPECT_EQ(after.form, 0);
    EXPECT_TRUE(after.tableEditorShown);
    EXPECT_EQ(after.messages, "");
    ASSERT_EQ(after.trace.size(), before.trace.size());
    EXPECT_EQ(std::memcmp(after.trace.data(), before.trace.data(), before.trace.size() * sizeof(float)), 0);

    // The switch turned to the grid on the panel: the grid editor in view.
    menu(MAINMENU_TOOLS_WAVEFIT);
    ASSERT_EQ(uit::userSetValue(panelHandleFitData, FITDATA_MODEL2D, 1), 0);
    EXPECT_EQ(i_ModelInterface, 1);
    EXPECT_FALSE(shown(panelHandleRates));
    ASSERT_EQ(uit::userSetValue(panelHandleFitData, FITDATA_MODEL2D, 0), 0);
    EXPECT_EQ(i_ModelInterface, 0);
    EXPECT_TRUE(shown(panelHandleRates));
    uit::fireEvent(panelHandleFitData, FITDATA_DONE, ui::EVENT_COMMIT);
    const Ran back = runNow();
    EXPECT_EQ(back.messages, "");
    EXPECT_EQ(std::memcmp(back.trace.data(), before.trace.data(), before.trace.size() * sizeof(float)), 0);
}


// The rate-table window closed (its quit button or its close box) leaves the
// table the model in use; the next run shows its editor again, so the model
// that runs is the one on screen.
TEST_F(ModelRoutes, ARunWithTheTableActiveShowsItsEditorAfterItsWindowWasClosed) {
    importOwnQubExport();
    const Ran before = runNow();
    ASSERT_EQ(before.messages, "");
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "quit button");
        if (closeBox)
            uit::firePanelEvent(panelHandleRates, ui::EVENT_CLOSE);
        else
            uit::fireEvent(panelHandleRates, RATES_QUIT, ui::EVENT_COMMIT);
        ASSERT_FALSE(shown(panelHandleRates));
        const Ran after = runNow();
        EXPECT_EQ(after.form, 0);
        EXPECT_TRUE(after.tableEditorShown);
        EXPECT_EQ(after.messages, "");
        EXPECT_EQ(std::memcmp(after.trace.data(), before.trace.data(), before.trace.size() * sizeof(float)), 0);
    }
}

// The form line of a parameter file (after the reserved 1 of the first
// reserved line of "[extra storage space]"): a file with it opens in its
// form with that form's editor in view, whatever form was active; a file
// without it (as every file written before it) or with a number that is no
// form leaves the active form as it is; the fit's own line of the form is
// read and dropped.
TEST_F(ModelRoutes, AFileWithItsFormOpensInItAndAFileWithoutItKeepsTheFormInPlace) {
    const std::string saved = path("ch82.mod");
    menuWithFile(MAINMENU_FILE_SAVEPARAMS, saved);
    std::ifstream in(saved, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t extra = text.find("[extra storage space]\n");
    ASSERT_NE(extra, std::string::npos);
    std::size_t line = extra;
    for (int n = 0; n < 8; ++n) line = text.find('\n', line) + 1;
    ASSERT_EQ(text.compare(line, 4, "1 1\n"), 0) << "the grid ran";
    // The fit's line of the form (line 4 of the section) set to the table, too.
    std::size_t fitLine = extra;
    for (int n = 0; n < 4; ++n) fitLine = text.find('\n', fitLine) + 1;
    auto withFormLine = [&](const std::string& formLine) {
        std::string t = text;
        t.replace(line, 4, formLine + "\n");
        const std::size_t blank = t.find(' ', fitLine);
        t[blank + 1] = '0';
        return t;
    };
    struct Case {
        const char* what;
        const char* formLine;
        int activeBefore;
        int formAfter;
    };
    const Case cases[] = {
        {"no form, grid active", "1", 1, 1},    {"no form, table active", "1", 0, 0},
        {"the table, grid active", "1 0", 1, 0}, {"the grid, table active", "1 1", 0, 1},
        {"the table, table active", "1 0", 0, 0}, {"no form but a 7", "1 7", 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu(c.activeBefore == 0 ? MAINMENU_MODEL_TABLEEDITOR : MAINMENU_MODEL_GRIDEDITOR);
        ASSERT_EQ(i_ModelInterface, c.activeBefore);
        const std::string file = path("form" + std::to_string(++n) + ".mod");
        std::ofstream(file, std::ios::binary) << withFormLine(c.formLine);
        uit::clearPopups();
        menuWithFile(MAINMENU_FILE_OPENPARAMS, file);
        ASSERT_STREQ(cfgfilename, file.c_str());
        EXPECT_EQ(i_ModelInterface, c.formAfter);
        EXPECT_EQ(shown(panelHandleRates), c.formAfter == 0);
        EXPECT_EQ(wave_ModelInterface, c.formAfter) << "the fit takes the active form";
        for (const auto& p : uit::popups()) EXPECT_NE(p.kind, uit::PopupKind::Message) << p.text;
    }
}

}  // namespace
}  // namespace ivale
