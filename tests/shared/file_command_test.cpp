// Every command that reads or writes a file, and the program's file names:
// a refused read (a folder, an empty file, random bytes, a file cut short or
// a text of words) and a failed write (a file in place of a folder, a folder
// that cannot be written) leave every file name, the window title and the
// file boxes equal to a copy taken before; a read or a write that succeeded
// takes the new name and shows it. Then the sequences that went on with the
// name of a file that was not read: a save proposed, a table saved, a run;
// and the save of a published model, proposed where it can be saved.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/analyze_event.h"
#include "core/stimulus_file_commands.h"
#include "core/stimulus_protocol.h"
#include "core/table_commands.h"
#include "fileio/file_names.h"
#include "model_uir.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "shared/parameter_commands.h"
#include "shared/rc_state.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"
#include "shared/fit_state.h"
#include "singlechannel/variance_state.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/files/panels_fixture.h"
#include "tests/program_fixture.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;

std::string text(int panel, int control) {
    std::string s;
    ui::getCtrlVal(panel, control, s);
    return s;
}

std::string windowTitle() {
    std::string s;
    ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, s);
    return s;
}

// The program's file names, the window title and every box that shows a
// file name, by name.
using Names = std::map<std::string, std::string>;

Names fileNames() {
    Names n{{"parameter file", cfgfilename},      {"stimulus file", stimulusfilename},
            {"data file", datafilename},          {"table file", tablefilename},
            {"results file", resultsfilename},    {"export file", exportfilename},
            {"fit export file", vardatafilename}, {"IV table file", IVfilename},
            {"autosave file", autodatafilename},  {"results file begun", std::to_string(RESULTSFILE)},
            {"window title", windowTitle()}};
    const struct {
        const char* name;
        int panel, control;
    } boxes[] = {{"main: parameter file", panelHandle, MAIN_CFGFILENAME},
                 {"main: stimulus file", panelHandle, MAIN_STIMFILE},
                 {"stimulus: parameter file", panelHandleStim, STIM_CFGFILE},
                 {"stimulus: stimulus file", panelHandleStim, STIM_STIMFILE},
                 {"analysis: data file", panelHandleAn, ANALYSIS_DATAFILE},
                 {"analysis: results file", panelHandleAn, ANALYSIS_RESULTSFILETEXT},
                 {"wave average: data file", panelHandleWave, WAVE_DATAFILE},
                 {"variance: data file", panelHandleVar, VAR_DATAFILE},
                 {"variance: results file", panelHandleVar, VAR_RESULTSFILE},
                 {"spectrum: data file", panelHandleSpec, SPEC_DATAFILE},
                 {"correction: data file", panelHandleRC, RC_DATAFILE},
                 {"correction: IV table", panelHandleRC, RC_IVFILE},
                 {"single channel: data file", panelHandleSC, SC_DATAFILE},
                 {"single channel: results file", panelHandleSC, SC_RESULTSFILE}};
    for (const auto& b : boxes) n[b.name] = text(b.panel, b.control);
    return n;
}

// What differs, with both values.
std::string differences(const Names& before, const Names& after) {
    std::string out;
    for (const auto& [name, value] : before)
        if (after.at(name) != value) out += "\n  " + name + ": \"" + value + "\" -> \"" + after.at(name) + "\"";
    return out;
}

std::vector<unsigned char> randomBytes() {
    std::vector<unsigned char> b(4096);
    std::uint32_t x = 2463534242u;
    for (unsigned char& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<unsigned char>(x);
    }
    b[0] = 0xF3;   // no tag and no number
    return b;
}

void menu(int item) { uit::fireMenu(ui::getPanelMenuBar(panelHandle), item); }
void press(int panel, int control) { uit::fireEvent(panel, control, ui::EVENT_COMMIT); }

// The name the program keeps in each of its name buffers.
char* const kNameBuffers[] = {cfgfilename,    stimulusfilename, datafilename, tablefilename, resultsfilename,
                              exportfilename, vardatafilename,  IVfilename,   autodatafilename};

class FileNamesTest : public testing::PanelsTest {
public:
    void SetUp() override {
        PanelsTest::SetUp();
        for (char* name : kNameBuffers) testing::keep(name, PATH_BUFFER_SIZE);
        testing::keep(RESULTSFILE);
        testing::keep(currentpanel);
        AUTOSAVE = 0;
        AUTORSCM = 0;
        READANDPARSE = 0;
        copyToBuffer(currentpanel, "MN");
        makeFiles();
        // Every name set and shown, each its own file.
        ASSERT_TRUE(saveParameterFileAs(tmp.path("current.mod")));
        copyToBuffer(stimulusfilename, tmp.path("current.stm"));
        copyToBuffer(datafilename, tmp.path("current.abf"));
        copyToBuffer(tablefilename, tmp.path("current.tbl"));
        copyToBuffer(resultsfilename, tmp.path("current.res"));
        copyToBuffer(exportfilename, tmp.path("current.lat"));
        copyToBuffer(vardatafilename, tmp.path("current.asc"));
        copyToBuffer(IVfilename, tmp.path("current.iv"));
        copyToBuffer(autodatafilename, tmp.path("runs.abf"));
        RESULTSFILE = 0;
        showStimulusFileName();
        showDataFileName();
        showResultsFile(resultsfilename);
        ui::setCtrlVal(panelHandleSC, SC_RESULTSFILE, resultsfilename);
        ui::setCtrlVal(panelHandleVar, VAR_RESULTSFILE, resultsfilename);
        ui::setCtrlVal(panelHandleRC, RC_IVFILE, IVfilename);
        // Something for every export to write.
        ui::setCtrlVal(panelHandleStim, STIM_NUMWRITEPTS, 1000);
        f_numopens = f_numcloses = f_numlatencies = 2.0f;
        for (int i = 0; i < 2; ++i) f_opentimes[i] = f_closedtimes[i] = f_latencies[i] = 1.5f + float(i);
        i_numfitplotpts = 100;
        for (int i = 0; i < 100; ++i) xarray[i] = float(i), yarray[i] = 1.0f + float(i);
        numvardatapts = 5;
        numfitpts = 5;
        for (int i = 0; i < 5; ++i) fit_current[i] = float(i + 1), fit_variance[i] = 0.1f * float(i + 1);
        uit::clearPopups();
        uit::clearAnswers();
    }
    void TearDown() override {
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
        f_numopens = f_numcloses = f_numlatencies = 0.0f;
        numvardatapts = 0;
        PanelsTest::TearDown();
    }

    // Readable files of every kind; the published model in a program folder
    // of its own.
    void makeFiles() {
        ASSERT_TRUE(saveParameterFileAs(tmp.path("good.mod")));
        good["mod"] = tmp.path("good.mod");
        ASSERT_EQ(1, binarystimwrite(tmp.path("good.stm"), 500));
        good["stm"] = tmp.path("good.stm");
        good["abf"] = tmp.writeBytes("good.abf", testing::makeAbf(testing::AbfSpec{}));
        std::string trace = "0.01\n", stimulus = "0.01\n";
        for (int i = 0; i < 150; ++i) trace += std::to_string(0.5 * i) + "\n";
        for (int i = 0; i < 200; ++i) stimulus += std::to_string(-0.06 + 1e-4 * i) + "\n";
        good["asc"] = tmp.writeText("good.asc", trace);
        good["stimulus text"] = tmp.writeText("good_stimulus.asc", stimulus);
        std::string row = "good.abf 1 ";
        for (int m = 0; m < 18; ++m) row += "1.000000 ";
        good["tbl"] = tmp.writeText("good.tbl", "TABLE\n" + good["mod"] + "\n" + good["abf"] +
                                                    "\nFilename Episode Base\n1\n" + row + "\n");
        good["iv"] = tmp.writeText("good.iv", "-0.1, 1\n-0.05, 1\n0, 1\n0.05, 1\n0.1, 1\n");
        fs::create_directories(tmp.dir() / "program");
    }

    // The damaged files a read is given, of the kind of `good` (binary files
    // also cut in half; text files also a text of words).
    std::vector<std::pair<std::string, std::string>> refusedFiles(const std::string& kind, bool binary) {
        const std::string ext = fs::path(good.at(kind)).extension().string();
        fs::create_directories(tmp.dir() / ("folder" + ext));
        std::vector<std::pair<std::string, std::string>> files = {
            {"a folder", tmp.path("folder" + ext)},
            {"an empty file", tmp.writeText("empty" + ext, "")},
            {"random bytes", tmp.writeBytes("random" + ext, randomBytes())},
            {"a text of words", tmp.writeText("words" + ext, "abc def\r\nghi\r\n")}};
        if (binary) {
            const std::string whole = testing::readText(good.at(kind));
            files.push_back({"a file cut in half", tmp.writeText("cut" + ext, whole.substr(0, whole.size() / 2))});
        }
        return files;
    }

    std::map<std::string, std::string> good;
    fs::path folder() const { return tmp.dir(); }
};

// ---------------------------------------------------------------- the commands

using Run = std::function<std::string(FileNamesTest&, const std::string& path)>;

// A command given the file at `path` through its dialog (or, after
// `prepare`, as the file it names after the data file); returns the name it
// is to take when it succeeds. `name` is the name (of fileNames()) it takes.
struct Command {
    const char* title;
    const char* name;
    const char* kind;   // a key of FileNamesTest::good, or the extension a write is given
    bool binary;
    Run run;
    void (*prepare)(const std::string& path) = nullptr;
};

Run throughMenu(int item, bool yes = false) {
    return [item, yes](FileNamesTest&, const std::string& path) {
        uit::queueFile(path, !fs::exists(path));
        if (yes) uit::queueYes();
        menu(item);
        return path;
    };
}

Run throughButton(const int& panel, int control, bool yes = false) {
    return [&panel, control, yes](FileNamesTest&, const std::string& path) {
        uit::queueFile(path, !fs::exists(path));
        if (yes) uit::queueYes();
        press(panel, control);
        return path;
    };
}

// The published model AChR-CH82.mod of the program's folder holds what the
// file at `path` holds (a folder for a folder), and is chosen in the list.
std::string throughPublishedModelList(FileNamesTest& t, const std::string& path) {
    const fs::path program = t.folder() / "program", model = program / "AChR-CH82.mod";
    ui::setProgramDirectory(program.string());
    fs::remove_all(model);
    if (fs::is_directory(path))
        fs::create_directories(model);
    else
        fs::copy_file(path, model);
    ui::setCtrlVal(panelHandlePubMod, PUBMOD_MODELLIST, 100);
    uit::queueYes();   // the model shown may go (asked only when it differs from its file)
    press(panelHandlePubMod, PUBMOD_LOAD);
    uit::clearAnswers();
    return model.string();
}

// Files named after the data file: the data file is named so that the
// file named after it is the one at `path`.
void nameTheDataFileFor(const std::string& path) { copyToBuffer(datafilename, derivedFileName(path, ".abf")); }

Run directly(void (*command)()) {
    return [command](FileNamesTest&, const std::string& path) {
        command();
        return path;
    };
}

const Command kReads[] = {
    {"File > Read Parameters", "parameter file", "mod", true, throughMenu(MAINMENU_FILE_OPENPARAMS)},
    {"Published model list", "parameter file", "mod", true, throughPublishedModelList},
    {"File > Read Stimulus", "stimulus file", "stm", true, throughMenu(MAINMENU_FILE_OPENSTIM)},
    {"Stimulus panel Load", "stimulus file", "stm", true, throughButton(panelHandleStim, STIM_LOAD)},
    {"Stimulus panel Import", "stimulus file", "stimulus text", false, throughButton(panelHandleStim, STIM_IMPORT)},
    {"File > Read Data, binary", "data file", "abf", true, throughMenu(MAINMENU_FILE_READDATA, true)},
    {"File > Read Data, text", "data file", "asc", false, throughMenu(MAINMENU_FILE_READDATA, true)},
    {"File > Read ASCII Data", "data file", "asc", false, throughMenu(MAINMENU_FILE_READASCII)},
    {"Analysis > Read table", "table file", "tbl", false, throughButton(panelHandleAn, ANALYSIS_READTABLE, true)},
    {"Correction > Load IV table", "IV table file", "iv", false, throughButton(panelHandleRC, RC_LOADIV)},
};

const Command kWrites[] = {
    {"File > Save Parameters", "parameter file", "mod", false, throughMenu(MAINMENU_FILE_SAVEPARAMS)},
    {"File > Save Stimulus", "stimulus file", "stm", true, throughMenu(MAINMENU_FILE_SAVESTIM)},
    {"Stimulus panel Save", "stimulus file", "stm", true, throughButton(panelHandleStim, STIM_SAVE)},
    {"File > Save ASCII Data", "data file", "asc", false, throughMenu(MAINMENU_FILE_SAVEASCII)},
    {"File > Save Data as Binary", "data file", "abf", true, throughMenu(MAINMENU_FILE_SAVEABF)},
    {"Analysis > Save table", "table file", "tbl", false,
     directly([] { press(panelHandleAn, ANALYSIS_SAVETABLE); }), nameTheDataFileFor},
    {"Analysis results", "results file", "res", false, directly(saveanalysisresults), nameTheDataFileFor},
    {"Single channel > Write results", "results file", "res", false, throughButton(panelHandleSC, SC_WRITERESULTS)},
    {"Variance > Write results", "results file", "res", false, throughButton(panelHandleVar, VAR_WRITEVAR)},
    {"File > Export Latencies", "export file", "lat", false, throughMenu(MAINMENU_FILE_EXPORTLAT)},
    {"File > Export Open Times", "export file", "ops", false, throughMenu(MAINMENU_FILE_EXPORTOPEN)},
    {"File > Export Closed Times", "export file", "sht", false, throughMenu(MAINMENU_FILE_EXPORTCLOSED)},
    {"File > Export model table", "export file", "txt", false, throughMenu(MAINMENU_FILE_EXPORTMODELTABLE)},
    {"Analysis > Export fit", "export file", "asc", false, throughButton(panelHandleAn, ANALYSIS_EXPORTFIT)},
    {"Analysis > Export trace", "export file", "asc", false, throughButton(panelHandleAn, ANALYSIS_EXPORTTRACE)},
    {"Single channel > Export fit curve", "export file", "sc", false, throughButton(panelHandleSC, SC_EXPORTSIM)},
    {"Variance > Export variance", "export file", "asc", false, throughButton(panelHandleVar, VAR_EXPORTVAR)},
    {"Variance > Export fit", "fit export file", "asc", false, throughButton(panelHandleVar, VAR_EXPORTFIT)},
    {"Spectrum > Export fit", "fit export file", "asc", false, throughButton(panelHandleSpec, SPEC_EXPORTFIT)},
};

std::string testName(const char* title) {
    std::string s;
    for (const char* c = title; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) s += *c;
    return s;
}

// ---------------------------------------------------------------- reads

class FileRead : public FileNamesTest, public ::testing::WithParamInterface<int> {};

TEST_P(FileRead, ARefusedFileKeepsEveryNameAndAReadFileTakesItsOwn) {
    const Command& c = kReads[GetParam()];
    for (const auto& [what, path] : refusedFiles(c.kind, c.binary)) {
        SCOPED_TRACE(what);
        uit::clearPopups();
        const Names before = fileNames();
        c.run(*this, path);
        uit::clearAnswers();
        EXPECT_EQ("", differences(before, fileNames()));
    }
    const std::string named = c.run(*this, good.at(c.kind));
    uit::clearAnswers();
    const Names after = fileNames();
    EXPECT_EQ(after.at(c.name), named) << ::testing::PrintToString(testing::popupTexts());
    if (std::string(c.name) == "parameter file") {
        EXPECT_EQ(after.at("window title"), mainWindowTitle(named));
        EXPECT_EQ(after.at("main: parameter file"), named);
    }
    if (std::string(c.name) == "stimulus file") EXPECT_EQ(after.at("main: stimulus file"), named);
    if (std::string(c.name) == "data file") EXPECT_EQ(after.at("variance: data file"), named);
}

INSTANTIATE_TEST_SUITE_P(EveryRead, FileRead, ::testing::Range(0, int(std::size(kReads))),
                         [](const auto& info) { return testName(kReads[info.param].title); });

// ---------------------------------------------------------------- writes

class FileWrite : public FileNamesTest, public ::testing::WithParamInterface<int> {};

TEST_P(FileWrite, AFailedWriteKeepsEveryNameAndAWrittenFileTakesItsOwn) {
    const Command& c = kWrites[GetParam()];
    const std::string ext = std::string(".") + c.kind;
    tmp.writeText("afile", "a file where a folder belongs\n");
    fs::create_directories(tmp.dir() / "locked");
    fs::permissions(tmp.dir() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::pair<std::string, std::string>> targets = {{"a file in place of a folder", tmp.path("afile/x" + ext)}};
    if (::geteuid() == 0)
        std::cerr << "the folder that cannot be written is skipped: the tests run as root, whom it does not stop\n";
    else
        targets.push_back({"a folder that cannot be written", tmp.path("locked/x" + ext)});
    for (const auto& [what, path] : targets) {
        SCOPED_TRACE(what);
        uit::clearPopups();
        if (c.prepare) c.prepare(path);
        const Names before = fileNames();
        c.run(*this, path);
        uit::clearAnswers();
        EXPECT_EQ("", differences(before, fileNames()));
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(uit::popups().empty()) << "the failure is reported";
        if (what == std::string("a file in place of a folder")) {
            const std::string said = ::testing::PrintToString(testing::popupTexts());
            EXPECT_NE(said.find(tmp.path("afile") + " is a file, not a folder"), std::string::npos) << said;
        }
    }
    fs::permissions(tmp.dir() / "locked", fs::perms::owner_all);

    fs::create_directories(tmp.dir() / "saved");
    if (c.prepare) c.prepare(tmp.path("saved/x" + ext));
    const int modeBefore = STIM_MODE;
    const std::string named = c.run(*this, tmp.path("saved/x" + ext));
    uit::clearAnswers();
    const Names after = fileNames();
    EXPECT_EQ(after.at(c.name), named) << ::testing::PrintToString(testing::popupTexts());
    EXPECT_TRUE(fs::exists(named));
    if (std::string(c.name) == "parameter file") {
        EXPECT_EQ(after.at("window title"), mainWindowTitle(named));
        EXPECT_EQ(after.at("main: parameter file"), named);
        EXPECT_EQ(after.at("stimulus: parameter file"), named);
    }
    // The boxes name the stimulus file of a protocol read from one (mode 4);
    // a protocol saved in another mode stays that mode's, named nowhere.
    if (std::string(c.name) == "stimulus file") {
        EXPECT_EQ(STIM_MODE, modeBefore) << "a save keeps the protocol's mode";
        EXPECT_EQ(after.at("stimulus: stimulus file"), modeBefore == STIM_MODE_FILE ? named : std::string());
    }
    if (std::string(c.name) == "data file") EXPECT_EQ(after.at("analysis: data file"), named);
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, FileWrite, ::testing::Range(0, int(std::size(kWrites))),
                         [](const auto& info) { return testName(kWrites[info.param].title); });

// ---------------------------------------------------------------- sequences

// A parameter file that was refused, or not saved, is no parameter file of
// what follows: a save proposes the current file, a table saved names the
// current file, and a run names its data after the current file.
TEST_F(FileNamesTest, WhatFollowsARefusedParameterFileNamesTheCurrentOne) {
    const std::string current = cfgfilename;
    uit::queueFile(tmp.writeBytes("random.mod", randomBytes()));
    menu(MAINMENU_FILE_OPENPARAMS);
    tmp.writeText("afile", "x\n");
    uit::queueFile(tmp.path("afile/x.mod"), true);
    menu(MAINMENU_FILE_SAVEPARAMS);
    ASSERT_STREQ(cfgfilename, current.c_str());

    uit::clearPopups();
    uit::queueCancel();
    menu(MAINMENU_FILE_SAVEPARAMS);
    EXPECT_EQ(uit::lastPopup().text, "current.mod");
    EXPECT_EQ(uit::lastPopup().directory, tmp.dir().string());

    copyToBuffer(datafilename, tmp.path("cell.abf"));
    press(panelHandleAn, ANALYSIS_SAVETABLE);
    const std::string table = testing::readText(tmp.path("cell.tbl"));
    EXPECT_EQ(table.substr(0, table.find('\n', 6) + 1), "TABLE\n" + current + "\n");
    EXPECT_EQ(std::string(tablefilename), tmp.path("cell.tbl"));

    testing::typeThreeStateChain();
    uit::clearPopups();
    press(panelHandle, MAIN_RUN);
    EXPECT_EQ(std::string(datafilename), current) << ::testing::PrintToString(testing::popupTexts());
}

// A failed stimulus save, then a stimulus read that is refused: the
// stimulus file stays the one read before, and the dose-response template
// is still named after it.
TEST_F(FileNamesTest, AStimulusNotSavedOrNotReadIsNotTheStimulusFile) {
    uit::queueFile(good.at("stm"));
    menu(MAINMENU_FILE_OPENSTIM);
    ASSERT_EQ(std::string(stimulusfilename), good.at("stm"));
    tmp.writeText("afile", "x\n");
    uit::queueFile(tmp.path("afile/x.stm"), true);
    menu(MAINMENU_FILE_SAVESTIM);
    uit::queueFile(tmp.writeText("empty.stm", ""));
    menu(MAINMENU_FILE_OPENSTIM);
    EXPECT_EQ(std::string(stimulusfilename), good.at("stm"));
    EXPECT_EQ(text(panelHandle, MAIN_STIMFILE), good.at("stm"));
}

// ---------------------------------------------------------------- published models

// The first save after a published model was read proposes the model's name
// where it can be saved: in the folder last used for parameter files, or
// the home folder (also when the program was started in its own folder),
// never the published file itself; and the save there succeeds.
TEST_F(FileNamesTest, TheSaveOfAPublishedModelProposesAFileItCanSave) {
    const fs::path program = tmp.dir() / "program", home = tmp.dir() / "home", models = tmp.dir() / "models";
    fs::create_directories(home);
    fs::create_directories(models);
    const char* const oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    const fs::path startedIn = fs::current_path();
    fs::current_path(program);
    throughPublishedModelList(*this, good.at("mod"));
    const std::string shipped = (program / "AChR-CH82.mod").string();
    ASSERT_EQ(std::string(cfgfilename), shipped);

    // The file and folder the save proposes (cancelled) after a parameter
    // file was asked for in `lastUsed` (none: no folder used yet).
    auto proposal = [](const fs::path& lastUsed) {
        if (!lastUsed.empty()) {
            uit::queueFile((lastUsed / "missing.mod").string());
            menu(MAINMENU_FILE_OPENPARAMS);
        }
        uit::clearPopups();
        uit::queueCancel();
        menu(MAINMENU_FILE_SAVEPARAMS);
        return uit::lastPopup().directory + "/" + uit::lastPopup().text;
    };
    const std::string inHome = (home / "AChR-CH82.mod").string();
    EXPECT_EQ(proposal({}), inHome) << "no folder used yet for parameter files";
    EXPECT_EQ(proposal(program), inHome) << "the program's folder last used";
    EXPECT_EQ(proposal(models), (models / "AChR-CH82.mod").string()) << "another folder last used";
    ASSERT_EQ(std::string(cfgfilename), shipped);

    // The proposal taken as it stands is saved.
    const std::string proposed = (models / "AChR-CH82.mod").string();
    uit::queueFile(proposed, true);
    menu(MAINMENU_FILE_SAVEPARAMS);
    EXPECT_TRUE(fs::is_regular_file(proposed));
    EXPECT_EQ(std::string(cfgfilename), proposed);

    fs::current_path(startedIn);
    if (oldHome)
        ::setenv("HOME", keptHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
}  // namespace ivale
