// Start-up of the program without the event loop, on the headless front end:
// the start condition of the shared state, the formatted tables, and the exit
// codes of a missing or broken resource file.
#include "core/startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "analysis/analysis_state.h"
#include "core/table_commands.h"
#include "shared/parameter_commands.h"
#include "shared/shared_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"
#include "tests/file_error_text.h"
#include "tests/stuck_pipe_guard.h"
#include "tests/program_fixture.h"
#include "tests/core/run/three_state_chain.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A program directory of its own holding copies of the two resource files
// and no "config.mod".
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ivale_startup_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing::copyProgramFiles(dir);
        ui::setProgramDirectory(dir.string());
        uit::resetPanels();
        uit::clearAnswers();
        uit::clearPopups();
    }
    void TearDown() override {
        uit::resetPanels();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
        fs::remove_all(dir);
    }
    int start() {
        static char name[] = "Ivale";
        char* argv[] = {name, nullptr};
        return startup(1, argv);
    }
    fs::path dir;
};

TEST_F(StartupTest, WithoutConfigFileEverySettingKeepsItsStartValue) {
    ASSERT_EQ(start(), 0);

    // The reader offered another parameter file twice; both were cancelled.
    int fileDialogs = 0;
    for (const auto& popup : uit::popups()) fileDialogs += popup.kind == uit::PopupKind::FileSelect;
    EXPECT_EQ(fileDialogs, 2);
    EXPECT_STREQ(cfgfilename, "");   // config.mod was not read: no parameter file is current
    EXPECT_EQ(fs::path(helpfilename), dir / "Ivale.hlp");
    EXPECT_EQ(fs::path(pathName), fs::current_path());

    EXPECT_EQ(ul_length, 10240);
    EXPECT_EQ(adinterval, 0.01f);
    EXPECT_EQ(i_IntegrateMonteCarlo, 1);
    EXPECT_STREQ(currentpanel, "MN");
    for (int n = 1; n <= 31; ++n) {
        EXPECT_EQ(*gridRateOn[n], 0.0) << n;
        EXPECT_EQ(*gridRateOff[n], 0.0) << n;
    }
    for (int s = 1; s <= 20; ++s) {
        EXPECT_EQ(*stateSwitch[s], 0) << s;
        EXPECT_EQ(iSonoff[s], 0) << s;
    }
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            ASSERT_EQ(k[i][j], 0.0f);
            ASSERT_EQ(Tk[i][j], 0.0f);
        }
    for (int n = 1; n <= 60; ++n) {
        EXPECT_EQ(iconstraints[n][0], 0);
        EXPECT_EQ(iconstraints[n][5], 2);
        EXPECT_EQ(fconstraints[n], 1.0f);
    }
    for (int n = 1; n <= 40; ++n) {
        EXPECT_EQ(iloopconstraints[n][0], 0);
        EXPECT_EQ(iloopconstraints[n][9], 1);
        EXPECT_EQ(iloopconstraints[n][10], 1);
    }
    EXPECT_EQ(sc_hiloparameter[11][0], 0.05);
    EXPECT_EQ(sc_hiloparameter[11][1], 100000.0);
    for (int p : {1, 3, 5, 7, 9}) {
        EXPECT_EQ(sc_hiloparameter[p][0], 0.01);
        EXPECT_EQ(sc_hiloparameter[p][1], 100000.0);
    }
    EXPECT_EQ(an_hiloparameter[2][1], 10000.0);
    EXPECT_EQ(varsub_hiloparameter[8][1], 10000.0);
    EXPECT_EQ(spec_hiloparameter[4][0], 1e-12);
    EXPECT_EQ(i_RC_numIVpts, 3);

    // Every panel loaded, only the main panel shown, maximised.
    EXPECT_EQ(uit::loadedPanels().size(), 30u);
    EXPECT_EQ(uit::visiblePanelCount(), 1);
    int zoom = -1;
    ui::getPanelAttribute(panelHandle, ui::ATTR_WINDOW_ZOOM, zoom);
    EXPECT_EQ(zoom, ui::WINDOW_MAXIMIZE);
    for (int* handle : {&panelHandle, &panelHandleStim, &panelHandleAn, &panelHandleStimFitParam,
                        &panelHandleRates})
        EXPECT_GT(*handle, 0);

    // Analysis cursors as the panel file lays them out.
    EXPECT_EQ(dzoomx1, 0.0);
    EXPECT_EQ(dzoomx2, 10240.0);
    EXPECT_EQ(dzoomy2, 1.0);
    EXPECT_EQ(x1, 500.0);
    EXPECT_EQ(x2, 1000.0);
    EXPECT_EQ(cursorcolor1, ui::COLOR_BLUE);
    EXPECT_EQ(cursorcolor2, ui::COLOR_BLUE);
    EXPECT_EQ(cursorcolor3, ui::COLOR_RED);
    EXPECT_EQ(cursorcolor4, ui::COLOR_RED);
    EXPECT_EQ(cursorcolor9, 0xFF00FF);
}

TEST_F(StartupTest, StimulusAndResultsTablesAreFormatted) {
    ASSERT_EQ(start(), 0);

    const int stim = panelHandleStim, sweeps = STIM_SWEEPTABLE;
    int rows = 0, columns = 0;
    ui::getNumTableRows(stim, sweeps, rows);
    ui::getNumTableColumns(stim, sweeps, columns);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(columns, 50);
    const char* labels[] = {"Concentration (M)", "Change/sweep (M)", "Drug# (1-6)",
                            "Voltage (V)", "Change/sweep (V)", "Duration (ms)"};
    for (int r = 1; r <= 6; ++r) {
        std::string text;
        ui::getTableCellVal(stim, sweeps, {r, 1}, text);
        EXPECT_EQ(text, labels[r - 1]);
        int type = -1, colour = -1;
        ui::getTableCellAttribute(stim, sweeps, {r, 1}, ui::ATTR_CELL_TYPE, type);
        EXPECT_EQ(type, ui::CELL_STRING);
        for (int c : {1, 2, 50}) {
            ui::getTableCellAttribute(stim, sweeps, {r, c}, ui::ATTR_TEXT_BGCOLOR, colour);
            EXPECT_EQ(colour, ui::COLOR_LIGHT_GRAY) << r << "," << c;
        }
        for (int c : {2, 25, 50}) {
            int precision = -1;
            ui::getTableCellAttribute(stim, sweeps, {r, c}, ui::ATTR_CELL_TYPE, type);
            ui::getTableCellAttribute(stim, sweeps, {r, c}, ui::ATTR_PRECISION, precision);
            EXPECT_EQ(type, ui::CELL_NUMERIC);
            EXPECT_EQ(precision, 3);
        }
    }
    // A sweep cell holds a real number.
    ASSERT_EQ(ui::setTableCellVal(stim, sweeps, {4, 2}, -0.0625), 0);
    double value = 0.0;
    ui::getTableCellVal(stim, sweeps, {4, 2}, value);
    EXPECT_EQ(value, -0.0625);

    const int an = panelHandleAn, results = ANALYSIS_RESULTS;
    ui::getNumTableRows(an, results, rows);
    ui::getNumTableColumns(an, results, columns);
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(columns, 21);
    struct Expected {
        int column, cellType, dataType, precision;
    };
    const Expected expected[] = {
        {1, ui::CELL_NUMERIC, ui::TYPE_INT, -1},  {2, ui::CELL_STRING, -1, -1},
        {3, ui::CELL_NUMERIC, ui::TYPE_INT, -1},  {4, ui::CELL_NUMERIC, ui::TYPE_FLOAT, 3},
        {16, ui::CELL_NUMERIC, ui::TYPE_FLOAT, 3}, {17, ui::CELL_NUMERIC, ui::TYPE_FLOAT, 0},
        {18, ui::CELL_NUMERIC, ui::TYPE_FLOAT, 3}, {21, ui::CELL_NUMERIC, ui::TYPE_FLOAT, 3},
    };
    for (int r : {1, 500, 1000})
        for (const auto& e : expected) {
            int type = -1, dataType = -1, precision = -1, colour = -1;
            ui::getTableCellAttribute(an, results, {r, e.column}, ui::ATTR_CELL_TYPE, type);
            EXPECT_EQ(type, e.cellType) << r << "," << e.column;
            if (e.dataType >= 0) {
                ui::getTableCellAttribute(an, results, {r, e.column}, ui::ATTR_CELL_DATA_TYPE, dataType);
                EXPECT_EQ(dataType, e.dataType) << r << "," << e.column;
            }
            if (e.precision >= 0) {
                ui::getTableCellAttribute(an, results, {r, e.column}, ui::ATTR_PRECISION, precision);
                EXPECT_EQ(precision, e.precision) << r << "," << e.column;
            }
            ui::getTableCellAttribute(an, results, {r, e.column}, ui::ATTR_TEXT_BGCOLOR, colour);
            EXPECT_EQ(colour, ui::COLOR_LIGHT_GRAY) << r << "," << e.column;
        }
    for (int c : {1, 21}) {
        int colour = -1;
        ui::getTableCellAttribute(an, ANALYSIS_RESULTSHEADER, {1, c}, ui::ATTR_TEXT_BGCOLOR, colour);
        EXPECT_EQ(colour, ui::COLOR_TRANSPARENT);
    }
}

// How the copied resource files are spoiled, and what start-up must answer.
struct BrokenCase {
    const char* what;
    const char* file;
    enum { Remove, Garble, DropLastPanel, Pipe, Folder, NoPanels } damage;
    int exitCode;
    std::size_t panelsLoaded;
};

std::string withoutPanel(const std::string& text, const std::string& id) {
    const auto start = text.find("\npanel " + id + " ");
    const auto end = text.find("\nend", start);
    if (start == std::string::npos || end == std::string::npos) return text;
    return text.substr(0, start) + text.substr(end + 4);
}

TEST_F(StartupTest, AMissingOrBrokenResourceFileEndsStartUpBeforeAnyWindow) {
    const BrokenCase cases[] = {
        {"model.uir missing", "model.uir", BrokenCase::Remove, -1, 0},
        {"model.uir malformed", "model.uir", BrokenCase::Garble, -1, 0},
        {"29th panel missing", "model.uir", BrokenCase::DropLastPanel, ui::UI_ERR_NO_SUCH_PANEL, 28},
        {"KEMODEL.UIR missing", "KEMODEL.UIR", BrokenCase::Remove, ui::UI_ERR_FILE_NOT_FOUND, 29},
        {"KEMODEL.UIR malformed", "KEMODEL.UIR", BrokenCase::Garble, ui::UI_ERR_BAD_FILE, 29},
        // Not waited on, not read without end, not taken for a file without panels.
        {"model.uir a named pipe", "model.uir", BrokenCase::Pipe, -1, 0},
        {"KEMODEL.UIR a named pipe", "KEMODEL.UIR", BrokenCase::Pipe, ui::UI_ERR_FILE_NOT_FOUND, 29},
        {"KEMODEL.UIR a folder", "KEMODEL.UIR", BrokenCase::Folder, ui::UI_ERR_FILE_NOT_FOUND, 29},
        {"KEMODEL.UIR without panels", "KEMODEL.UIR", BrokenCase::NoPanels, ui::UI_ERR_BAD_FILE, 29},
    };
    const std::string original[2] = {readFile(dir / "model.uir"), readFile(dir / "KEMODEL.UIR")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"model.uir", "KEMODEL.UIR"}) fs::remove_all(dir / name);
        writeFile(dir / "model.uir", original[0]);
        writeFile(dir / "KEMODEL.UIR", original[1]);
        const fs::path target = dir / c.file;
        const std::string text = readFile(target);
        std::unique_ptr<testing::StuckPipeGuard> pipe;
        switch (c.damage) {
            case BrokenCase::Remove: fs::remove(target); break;
            case BrokenCase::Garble: writeFile(target, text + "\npanel BROKEN \"unterminated\n"); break;
            case BrokenCase::DropLastPanel: writeFile(target, withoutPanel(text, "STIMFITPARAM")); break;
            case BrokenCase::Pipe:
                fs::remove(target);
                pipe = std::make_unique<testing::StuckPipeGuard>(target.string());
                ASSERT_TRUE(pipe->made());
                break;
            case BrokenCase::Folder: fs::remove(target); fs::create_directory(target); break;
            case BrokenCase::NoPanels: writeFile(target, "# panels follow\n"); break;
        }
        uit::resetPanels();
        uit::clearPopups();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(start(), c.exitCode);
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        if (pipe) {
            EXPECT_FALSE(pipe->wasOpened()) << "start-up waited on the pipe";
        }
        EXPECT_EQ(uit::loadedPanels().size(), c.panelsLoaded);
        EXPECT_EQ(uit::visiblePanelCount(), 0);
        // The refused file is named on standard error, and in one message
        // (a program started from the desktop shows no standard error).
        ASSERT_EQ(uit::popups().size(), 1u) << "start-up ends with one message";
        const uit::PopupRecord said = uit::popups().front();
        EXPECT_EQ(said.kind, uit::PopupKind::Message);
        EXPECT_EQ(said.title, "! File error");
        EXPECT_NE(said.text.find((dir / c.file).string()), std::string::npos) << said.text;
        EXPECT_NE(stderrText.find(ui::lastLoadFailure()), std::string::npos) << stderrText;
        EXPECT_NE(said.text.find(ui::lastLoadFailure()), std::string::npos) << said.text;

        uit::resetPanels();
        static char name[] = "Ivale";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(runProgram(1, argv), c.exitCode);
    }
}

// ---------------------------------------------------------------- a file on the command line

// A parameter file holding the start values with K1on = `rate`.
std::string parameterFileText(double rate) {
    initSharedState();   // the matrices the file holds
    const double before = K1on;
    K1on = rate;
    std::string text, error;
    EXPECT_TRUE(paramfile::formatParameterFile(text, error)) << error;
    K1on = before;
    return text;
}

// A "KDW" recording of one pass of `n` samples, 0.05 ms apart.
std::string kdwRecording(int n) {
    std::string b(2048 + 4 * n, '\0');
    b.replace(0, 3, "KDW");
    const std::int32_t passes = 1, points = n;
    const float interval = 0.05f;
    std::memcpy(b.data() + 32, &passes, 4);
    std::memcpy(b.data() + 48, &points, 4);
    std::memcpy(b.data() + 128, &interval, 4);
    for (int i = 0; i < n; ++i) {
        const float v = 0.25f * float(i);
        std::memcpy(b.data() + 2048 + 4 * i, &v, 4);
    }
    return b;
}

int startWith(std::vector<std::string> arguments) {
    static char name[] = "Ivale";
    std::vector<char*> argv{name};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return startup(int(argv.size()) - 1, argv.data());
}

int fileDialogsShown() {
    int n = 0;
    for (const auto& popup : uit::popups()) n += popup.kind == uit::PopupKind::FileSelect;
    return n;
}

std::string messagesShown() {
    std::string all;
    for (const auto& popup : uit::popups())
        if (popup.kind == uit::PopupKind::Message) all += popup.title + ": " + popup.text + "\n";
    return all;
}

TEST_F(StartupTest, AParameterFileNamedOnTheCommandLineIsReadInPlaceOfTheQuestion) {
    // By its extension, or by its tag whatever its name.
    for (const char* name : {"gaba.mod", "gaba-settings.txt"}) {
        SCOPED_TRACE(name);
        writeFile(dir / name, parameterFileText(4321.0));
        K1on = 0.0;
        uit::resetPanels();
        uit::clearPopups();
        ASSERT_EQ(startWith({(dir / name).string()}), 0);
        EXPECT_EQ(fileDialogsShown(), 0);
        EXPECT_EQ(messagesShown(), "");
        EXPECT_EQ(fs::path(cfgfilename), dir / name);
        EXPECT_EQ(K1on, 4321.0);
        std::string title;
        ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, title);
        EXPECT_NE(title.find((dir / name).string()), std::string::npos) << title;
        EXPECT_EQ(title.rfind("Ionvale", 0), 0u) << title;
    }
}

TEST_F(StartupTest, AParameterFileThatCannotBeReadIsReportedAndStartUpGoesOnWithoutIt) {
    writeFile(dir / "notes.mod", "these are notes, not parameters\n");
    for (const char* name : {"missing.mod", "notes.mod"}) {
        SCOPED_TRACE(name);
        K1on = 0.0;
        uit::resetPanels();
        uit::clearPopups();
        ASSERT_EQ(startWith({(dir / name).string()}), 0);
        // The File menu's message, naming the file...
        const std::string messages = messagesShown();
        EXPECT_NE(messages.find("! File error: The parameter file " + (dir / name).string() + " was not read"),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find("The model and settings are unchanged."), std::string::npos) << messages;
        // ...then the start of a program named no file: config.mod, asked for
        // twice, and no parameter file current.
        EXPECT_EQ(fileDialogsShown(), 2);
        EXPECT_STREQ(cfgfilename, "");
        EXPECT_EQ(K1on, 0.0);
        EXPECT_EQ(uit::visiblePanelCount(), 1);
    }
}

TEST_F(StartupTest, ADataFileNamedOnTheCommandLineIsReadAfterTheDefaultParameters) {
    writeFile(dir / "config.mod", parameterFileText(17.0));
    writeFile(dir / "cell.kdw", kdwRecording(500));
    K1on = 0.0;
    ASSERT_EQ(startWith({(dir / "cell.kdw").string()}), 0);
    EXPECT_EQ(fileDialogsShown(), 0);
    // The reader's note on a recording that is not ABF, nothing else.
    EXPECT_EQ(messagesShown().find("! "), std::string::npos) << messagesShown();
    EXPECT_EQ(K1on, 17.0);                                 // config.mod was read first
    EXPECT_EQ(fs::path(cfgfilename), dir / "config.mod");
    EXPECT_EQ(fs::path(datafilename), dir / "cell.kdw");
    EXPECT_EQ(DATAPRESENT, 1);
    EXPECT_EQ(SIMULATED, 0);
    EXPECT_EQ(ul_length, 500);
    EXPECT_FLOAT_EQ(adinterval, 0.05f);
    EXPECT_FLOAT_EQ(fp_output[499], 0.25f * 499);

    // Without config.mod the recording is read and nothing is asked.
    fs::remove(dir / "config.mod");
    uit::resetPanels();
    uit::clearPopups();
    ASSERT_EQ(startWith({(dir / "cell.kdw").string()}), 0);
    EXPECT_EQ(fileDialogsShown(), 0);
    EXPECT_EQ(DATAPRESENT, 1);
}

TEST_F(StartupTest, ADataFileThatCannotBeReadIsReportedAndStartUpGoesOnWithoutIt) {
    DATAPRESENT = 0;
    datafilename[0] = '\0';
    ASSERT_EQ(startWith({(dir / "gone.abf").string()}), 0);
    const std::string messages = messagesShown();
    EXPECT_NE(messages.find("! File error: IO Error 100"), std::string::npos) << messages;
    // The report names the file and the system's reason.
    EXPECT_NE(messages.find("! File error: " + testing::fileOpenFailedMissing((dir / "gone.abf").string())),
              std::string::npos)
        << messages;
    EXPECT_EQ(fileDialogsShown(), 2);                      // as without it: config.mod asked for
    // The questions of a start without it come first; the message follows
    // them, once the main window is shown.
    ASSERT_EQ(uit::popups().size(), 3u);
    EXPECT_EQ(uit::popups()[0].kind, uit::PopupKind::FileSelect);
    EXPECT_EQ(uit::popups()[1].kind, uit::PopupKind::FileSelect);
    EXPECT_EQ(uit::popups()[2].title, "! File error");
    EXPECT_EQ(DATAPRESENT, 0);
    EXPECT_STREQ(datafilename, "");
    EXPECT_EQ(uit::visiblePanelCount(), 1);

    // A text file read after the same question as the File menu asks: no
    // keeps the trace away.
    writeFile(dir / "config.mod", parameterFileText(17.0));
    writeFile(dir / "trace.txt", "1\n2\n3\n");
    uit::resetPanels();
    uit::clearPopups();
    uit::queueNo();
    ASSERT_EQ(startWith({(dir / "trace.txt").string()}), 0);
    ASSERT_FALSE(uit::popups().empty());
    EXPECT_EQ(uit::lastPopup().title, "Import File");
    EXPECT_EQ(DATAPRESENT, 0);
    EXPECT_STREQ(datafilename, "");
}

TEST_F(StartupTest, TheCommandLineTakesOneFileAndNoUnknownOption) {
    // A name relative to the current folder, beginning with "-".
    writeFile(dir / "-odd.mod", parameterFileText(99.0));
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--bogus"}, 2},
        {{"-odd.mod"}, 2},
        {{"gaba.mod", "-odd.mod"}, 2},
        {{"gaba.mod", "other.mod"}, 2},
        {{"--", "-odd.mod"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        K1on = 0.0;
        uit::resetPanels();
        uit::clearPopups();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(startWith(c.arguments), c.status);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (c.status == 2) {
            EXPECT_NE(err.find("Try 'Ivale --help'."), std::string::npos) << err;
            EXPECT_TRUE(uit::loadedPanels().empty());
            EXPECT_EQ(K1on, 0.0);
        } else {
            EXPECT_EQ(K1on, 99.0);
            EXPECT_EQ(fs::path(cfgfilename), dir / "-odd.mod");   // kept as a full path
        }
    }
    fs::current_path(before);
}

// Where the program names a parameter file, a data file or a table: the
// window title and the file boxes of every panel.
std::vector<std::pair<std::string, std::string>> namesShown() {
    std::string title;
    ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, title);
    std::vector<std::pair<std::string, std::string>> shown{{"window title", title},
                                                           {"parameter file", cfgfilename},
                                                           {"data file", datafilename}};
    const struct {
        const char* name;
        int panel, control;
    } boxes[] = {{"main: parameter file", panelHandle, MAIN_CFGFILENAME},
                 {"stimulus: parameter file", panelHandleStim, STIM_CFGFILE},
                 {"single channel: parameter file", panelHandleSC, SC_PARFILE},
                 {"analysis: data file", panelHandleAn, ANALYSIS_DATAFILE},
                 {"variance: data file", panelHandleVar, VAR_DATAFILE},
                 {"spectrum: data file", panelHandleSpec, SPEC_DATAFILE},
                 {"single channel: data file", panelHandleSC, SC_DATAFILE}};
    for (const auto& b : boxes) {
        std::string text;
        ui::getCtrlVal(b.panel, b.control, text);
        shown.emplace_back(b.name, text);
    }
    return shown;
}

// A start without "config.mod", both of its questions cancelled: the default
// file was never read, so no box, title, question, table or export names it,
// after a run, a data read, the question before a published model and a
// table saved (which reads back without asking for a parameter file). The
// first parameter file read is then named everywhere.
TEST_F(StartupTest, AStartWithoutConfigModNamesNoParameterFile) {
    fs::copy_file(fs::path(IVALE_RUNTIME_DIR) / "AChR-CH82.mod", dir / "AChR-CH82.mod");
    for (void* name : {static_cast<void*>(datafilename), static_cast<void*>(tablefilename),
                       static_cast<void*>(exportfilename)})
        testing::keep(name, PATH_BUFFER_SIZE);
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(fileDialogsShown(), 2);
    auto expectNoParameterFileNamed = [](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_STREQ(cfgfilename, "");
        for (const auto& [where, text] : namesShown())
            EXPECT_EQ(text.find("config.mod"), std::string::npos) << where << ": " << text;
        for (const auto& popup : uit::popups())
            EXPECT_EQ(popup.text.find("config.mod"), std::string::npos) << popup.title << ": " << popup.text;
    };
    std::string title;
    ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, title);
    EXPECT_EQ(title, "Ionvale (Right Click on any item for Help) Config filename: none");
    expectNoParameterFileNamed("the start");

    // A run: the simulated trace takes the parameter file's name, none.
    testing::typeThreeStateChain();
    uit::clearPopups();
    uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    ASSERT_EQ(DATAPRESENT, 1);
    expectNoParameterFileNamed("a run");
    EXPECT_STREQ(datafilename, "");

    // A data read.
    const std::string cell = (dir / "cell.kdw").string();
    writeFile(cell, kdwRecording(500));
    uit::clearPopups();
    uit::queueFile(cell);
    uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_READDATA);
    ASSERT_EQ(std::string(datafilename), cell);
    ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, title);
    EXPECT_EQ(title, "Ionvale (Right Click on any item for Help) Config filename: none");
    expectNoParameterFileNamed("a data read");

    // The model typed differs from the start's: the question before a
    // published model names no file. No keeps the model.
    uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_MODEL_PUBMODELS);
    ui::setCtrlVal(panelHandlePubMod, PUBMOD_MODELLIST, 100);
    uit::clearPopups();
    uit::queueNo();
    uit::fireEvent(panelHandlePubMod, PUBMOD_LOAD, ui::EVENT_COMMIT);
    ASSERT_FALSE(uit::popups().empty());
    EXPECT_EQ(uit::lastPopup().title, "Load Published Model");
    EXPECT_EQ(uit::lastPopup().text.rfind("The model and settings shown are saved in no parameter file.\n", 0), 0u)
        << uit::lastPopup().text;
    expectNoParameterFileNamed("the question before a published model");

    // The model exported as a table names no parameter file; the name
    // proposed for it and for a save is the default file's, a proposal only.
    uit::clearPopups();
    uit::queueCancel();
    uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_SAVEPARAMS);
    EXPECT_EQ(uit::lastPopup().text, "config.mod");
    uit::clearPopups();
    uit::queueFile((dir / "model.txt").string(), true);
    uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_EXPORTMODELTABLE);
    EXPECT_NE(readFile(dir / "model.txt").find("Configuration Model file: none\n"), std::string::npos);
    EXPECT_STREQ(cfgfilename, "");

    // A table saved names no parameter file, and reads back without a
    // question for one.
    uit::clearPopups();
    uit::fireEvent(panelHandleAn, ANALYSIS_SAVETABLE, ui::EVENT_COMMIT);
    const std::string table = readFile(dir / "cell.tbl");
    EXPECT_EQ(table.substr(0, table.find("Filename")), "TABLE\n\n" + cell + "\n");
    uit::clearPopups();
    uit::queueFile((dir / "cell.tbl").string());
    uit::fireEvent(panelHandleAn, ANALYSIS_READTABLE, ui::EVENT_COMMIT);
    EXPECT_EQ(fileDialogsShown(), 1) << "the table's own dialog only";
    EXPECT_EQ(messagesShown().find("! "), std::string::npos) << messagesShown();
    EXPECT_EQ(std::string(datafilename), cell);
    expectNoParameterFileNamed("the table read back");

    // The published model read is the first parameter file: named everywhere.
    const std::string model = (dir / "AChR-CH82.mod").string();
    uit::queueYes();
    uit::fireEvent(panelHandlePubMod, PUBMOD_LOAD, ui::EVENT_COMMIT);
    ASSERT_EQ(std::string(cfgfilename), model);
    ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, title);
    EXPECT_EQ(title, "Ionvale (Right Click on any item for Help) Config filename: " + model);
    std::string box;
    ui::getCtrlVal(panelHandle, MAIN_CFGFILENAME, box);
    EXPECT_EQ(box, model);
}

int quitConfirmed = 0;

TEST_F(StartupTest, TheProgramReturnsZeroAfterAConfirmedQuit) {
    uit::queueAction([] {
        // The main window's close, declined, then File > Quit, confirmed.
        uit::queueNo();
        uit::firePanelEvent(panelHandle, ui::EVENT_CLOSE);
        uit::queueYes();
        uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_QUIT);
        quitConfirmed = 1;
    });
    static char name[] = "Ivale";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(runProgram(1, argv), 0);
    EXPECT_EQ(quitConfirmed, 1);
    int confirms = 0;
    for (const auto& popup : uit::popups())
        if (popup.kind == uit::PopupKind::Confirm) {
            ++confirms;
            EXPECT_EQ(popup.title, "");
            EXPECT_EQ(popup.text, "Are you ready to exit Ionvale ?");
        }
    EXPECT_EQ(confirms, 2);
}

}  // namespace
}  // namespace ivale
