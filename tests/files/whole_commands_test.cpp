// Every command that reads, loads, saves, fits or computes a result, with
// memory running out at each allocation it makes (tests/files/command_memory.h):
// the state before it or the state it gives, the message saying which, no
// temporary file left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/abf_layout.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/files_state.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "shared/wavefit_state.h"
#include "wavefit/wavefit_settings.h"
#include "wavefit/fit_display.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "core/settings_panels.h"
#include "shared/sim_settings.h"
#include "shared/model_state.h"
#include "shared/ratetable_state.h"
#include "shared/file_command.h"
#include "wavefit/slot_loading.h"
#include "shared/traces.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/dwell_histograms_2d.h"
#include "singlechannel/dwell_imports.h"
#include "singlechannel/rscm.h"
#include "singlechannel/sc_state.h"
#include "analysis/analysis_state.h"
#include "analysis/results_table.h"
#include "analysis/analysis_panel.h"
#include "shared/fit_state.h"
#include "engine/random_numbers.h"
#include "core/table_commands.h"
#include "shared/parameter_commands.h"
#include "shared/rc_state.h"
#include "shared/shared_state.h"
#include "tests/wavefit/slot_one.h"
#include "tests/files/command_memory.h"
#include "tests/files/panels_fixture.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

namespace uit = ui::test;
using testing::MemoryCase;

void menu(int item) { uit::fireMenu(ui::getPanelMenuBar(panelHandle), item); }

class WholeCommands : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        AUTOSAVE = 0;
        READANDPARSE = 0;
        AUTORSCM = 0;
        copyToBuffer(currentpanel, "MN");
        // The recording in place before each command, and the files the
        // commands read: small ones, of another length and interval.
        testing::AbfSpec old;
        old.mode = 3;
        old.format = 1;
        old.samplesPerChannel = 300;
        old.intervalUs = 10.0f;
        files.old = tmp.writeBytes("old.abf", testing::makeAbf(old));
        testing::AbfSpec abf;
        abf.mode = 5;
        abf.sweeps = 2;
        abf.samplesPerChannel = 120;
        abf.intervalUs = 20.0f;
        files.abf = tmp.writeBytes("new.abf", testing::makeAbf(abf));
        std::string atf = "ATF 1.0\n0 2\n\"Time (s)\" \"Current (pA)\"\n";
        for (int i = 0; i < 150; ++i) atf += std::to_string(5e-5 * i) + " " + std::to_string(0.5 * i - 20.0) + "\n";
        files.atf = tmp.writeText("new.atf", atf);
        std::string text;
        for (int i = 0; i < 140; ++i) text += std::to_string(0.25 * (i % 17) - 1.0) + "\n";
        files.text = tmp.writeText("new.asc", text);
    }

    // The recording read before the command, shown on the main panel.
    void oldRecording() const {
        uit::clearAnswers();
        uit::queueFile(files.old);
        menu(MAINMENU_FILE_READDATA);
        ASSERT_STREQ(datafilename, files.old.c_str());
    }

    // The fitting slots empty, their text box too, beside the old recording.
    void emptySlotsBeside() const {
        oldRecording();
        FxnClearWaveforms();
        recountSlots();
        ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, "");
    }

    struct {
        std::string old, abf, atf, text;
    } files;
};

// The text of a file, or that there is none; an ABF file without the time
// its header says it was written at.
std::vector<std::string> fileText(const std::string& path) {
    if (!std::filesystem::exists(path)) return {"<no file>"};
    std::string text = testing::readText(path);
    if (text.rfind("ABF", 0) == 0 && text.size() >= abf::START_TIME + 4) {
        text.replace(abf::START_DATE, 4, 4, '\0');
        text.replace(abf::START_TIME, 4, 4, '\0');
    }
    return {text};
}

const std::vector<std::string> kDataNotRead = {"it was not read"};

TEST_F(WholeCommands, ReadDataOfEachKind) {
    struct Kind {
        const char* name;
        std::string path;
        std::vector<bool> answers;   // a text file is imported after questions
    };
    // ATF: imported, its times evenly spaced; text: imported, its first
    // value a sample.
    for (const Kind& k : {Kind{"ABF", files.abf, {}}, Kind{"ATF", files.atf, {true, true}},
                          Kind{"text", files.text, {true, false}}}) {
        MemoryCase c;
        c.name = std::string("Read Data, ") + k.name;
        c.before = [&] {
            oldRecording();
            uit::queueFile(k.path);
            for (bool yes : k.answers) yes ? uit::queueYes() : uit::queueNo();
        };
        c.give = [] { menu(MAINMENU_FILE_READDATA); };
        c.notDone = kDataNotRead;
        c.done = "it was read";
        checkEveryAllocation(c);
    }
}

// The next episode of a recording of two: the trace and the episode shown
// as they were, or the next episode read whole.
TEST_F(WholeCommands, NextEpisode) {
    MemoryCase c;
    c.name = "the next episode";
    c.before = [&] {
        copyToBuffer(currentpanel, "AN");
        uit::queueFile(files.abf);
        menu(MAINMENU_FILE_READDATA);
        ASSERT_EQ(currentsection, 1);
    };
    c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_NEXTSECTION, ui::EVENT_COMMIT); };
    c.notDone = {"it was not read"};
    c.done = "it was read";
    checkEveryAllocation(c);
}

std::string programFile(const char* name) { return std::string(IVALE_RUNTIME_DIR) + "/" + name; }

// A table file names its parameter file and its data file, and holds its
// rows: memory running out leaves the table, the model, the trace and their
// files as they were, or all of the file's. (The reading of a parameter
// file, checked allocation by allocation with Read Parameters, is the bulk
// of the table that names one.)
TEST_F(WholeCommands, ReadTable) {
    std::string row = "new.abf 1 ";
    for (int m = 0; m < 18; ++m) row += std::to_string(0.5 * m) + " ";
    const std::string rows = "\nFilename Episode Base\n2\n" + row + "\n" + row + "\n";
    for (const bool parameters : {false, true}) {
        const std::string table = tmp.writeText(
            "new.tbl", "TABLE\n" + (parameters ? programFile("AMPA-RT92.mod") : "") + "\n" + files.abf + rows);
        MemoryCase c;
        c.name = parameters ? "Read Table, with its parameter file" : "Read Table";
        c.before = [&] {
            // Twice for a table with its parameter file: the analysis
            // panel's windows, cursors and readouts then follow this model
            // and recording, whatever the panel showed before.
            for (int times = parameters ? 2 : 1; times > 0; --times) {
                copyToBuffer(currentpanel, "AN");
                tablefilename[0] = '\0';
                ClearTable();
                itableposition = 1;
                i_analysislength = MAXDATAPTS;   // the whole of the trace read next
                if (parameters) {
                    ASSERT_TRUE(readNamedParameterFile(programFile("NMDA-LJ92.mod")));
                }
                oldRecording();
            }
            uit::queueFile(table);
        };
        c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_READTABLE, ui::EVENT_COMMIT); };
        c.notDone = {"it was not read"};
        c.done = "it was read";
        c.spreadOverTheBuild = parameters;
        checkEveryAllocation(c);
    }
}

// Dwell lists in place before an import: three open and two closed times,
// the first three of all classes, and an old data file.
void oldDwellLists(const std::string& dataFile) {
    f_numopens = 3;
    f_numcloses = 2;
    for (int i = 0; i < 3; ++i) f_opentimes[i] = f_opentimes0[i] = 1.5f + float(i);
    for (int i = 0; i < 2; ++i) f_closedtimes[i] = 0.5f + float(i);
    i_numrawopens0 = 3;
    copyToBuffer(datafilename, dataFile);
}

// Two DWT files imported together, each with its derived activation file:
// memory running out leaves the lists, their copy of all classes, the data
// file's name and the derived files as they were, or both files' whole.
TEST_F(WholeCommands, DwtImport) {
    const std::string t1 = tmp.writeText("T1.dwt", "Segment: 1 Dwells: 4\n0 1.0\n1 2.0\n0 0.5\n1 3.5\n");
    const std::string t2 = tmp.writeText("T2.dwt", "Segment: 1 Dwells: 3\n1 0.75\n0 1.25\n1 4.0\n");
    const std::string base = tmp.path("derived.all");
    const std::string activations = tmp.path("derived.act");
    tmp.writeText("derived.act", "ATF 1.0\n2 1\n\"Type=\"\n\"Comment=\"\n\"Activation\"\n1.0e+00\n");
    const std::string kept = testing::readText(activations);
    MemoryCase c;
    c.name = "DWT import of two files";
    c.before = [&] {
        oldDwellLists(files.old);
        tmp.writeText("derived.act", kept);
        DWT_Append = 1;
        DWT_Act = 1;
        uit::fireEvent(panelHandleSC, SC_IMPORTDWT, ui::EVENT_COMMIT);
        uit::queueAnswer({uit::Answer::Files, "", {t1, t2}});
        uit::queueFile(base);   // the derived files of T1
        uit::queueFile(base);   // and of T2
    };
    c.give = [] { uit::fireEvent(panelHandleDWT, DWT_OK, ui::EVENT_COMMIT); };
    c.notDone = {"it was not imported"};
    c.done = "it was imported";
    c.written = [activations] { return std::vector<std::string>{testing::readText(activations)}; };
    c.folder = tmp.dir().string();
    c.panelsLeftOut = {panelHandleDWT};   // the dialog the command is given in
    checkEveryAllocation(c);
    DWT_Act = 0;
}

// A one-column list of open times: the open list and its copy of all
// classes, and the data file's name, as they were or all of the file's.
TEST_F(WholeCommands, IntervalListImport) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::to_string(0.25 + 0.125 * i) + "\n";
    const std::string list = tmp.writeText("opens.txt", text);
    MemoryCase c;
    c.name = "text dwell-list import";
    c.before = [&] {
        oldDwellLists(files.old);
        uit::fireEvent(panelHandleSC, SC_IMPORTASCII, ui::EVENT_COMMIT);
        ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 1);
        ui::setCtrlVal(panelHandleHisto, HISTO_CLOSED, 0);
        ui::setCtrlVal(panelHandleHisto, HISTO_DESTINATION, 1);
        uit::queueFile(list);
    };
    c.give = [] { uit::fireEvent(panelHandleHisto, HISTO_OK, ui::EVENT_COMMIT); };
    c.notDone = {"it was not imported"};
    c.done = "it was imported";
    c.panelsLeftOut = {panelHandleHisto};   // the dialog the command is given in
    checkEveryAllocation(c);
}


// An EKDIST capture imported over a dwell list, then its export over an
// earlier one, which the user chose: the dwell list, the data file's name
// and the earlier export as they were; or the capture imported and its
// export as it was, told that it was not exported; or both done.
TEST_F(WholeCommands, EkdistImportAndItsExport) {
    std::string text;
    for (int i = 1; i <= 24; ++i)
        text += std::to_string(i) + " " + std::to_string(0.25 + 0.5 * i) + " " + (i % 2 ? "0.0" : "1.5") + "\n";
    const std::string capture = tmp.writeText("capture.txt", text);
    const std::string exported = tmp.path("capture.dwt");
    auto before = [&](bool exportChosen) {
        oldDwellLists(files.old);
        std::fill(f_dwtfile[0], f_dwtfile[0] + 3, 2.5f);
        std::fill(f_dwtfile[1], f_dwtfile[1] + 3, 1.0f);
        i_numdwt = 3;
        tmp.writeText("capture.dwt", "an earlier export\n");
        uit::queueFile(capture);
        uit::queueNo();    // not in bursts
        uit::queueYes();   // one continuous list
        if (exportChosen) {
            uit::queueFile(exported);   // the earlier export,
            uit::queueYes();            // replaced
        } else
            uit::queueCancel();
    };
    MemoryCase c;
    c.name = "EKDIST import and its export";
    c.before = [before] { before(true); };
    c.give = [] { uit::fireEvent(panelHandleSC, SC_IMPORTEKDIST, ui::EVENT_COMMIT); };
    c.notDone = {"it was not imported"};
    c.done = "it was";
    c.partly = {{{"it was not exported"}, [before] { before(false); }}};
    c.written = [exported] { return fileText(exported); };
    c.folder = tmp.dir().string();
    checkEveryAllocation(c);
}

// A waveform and its stimulus into fitting slot 1: the slots, the grid and
// the panel as they were, or both files loaded.
TEST_F(WholeCommands, SlotLoad) {
    const std::string stimulus = tmp.writeBytes("slot.stm", testing::stimulusFileBytes(0.01f, 240, 240));
    MemoryCase c;
    c.name = "slot load";
    c.before = [&] {
        emptySlotsBeside();
        uit::queueFile(files.abf);
        uit::queueFile(stimulus);
        uit::queueYes();   // the stimulus's interval
    };
    c.give = [] { uit::userSetValue(panelHandleFitData, FITDATA_DATA1, 1); };
    c.notDone = {"it was not loaded"};
    c.done = "it was loaded";
    checkEveryAllocation(c);
}

// A stimulus read into fitting slot 1 by its stimulus box, over the one a
// slot load gave it: the slot, the grid and the panel as they were, or the
// new stimulus taken at its own interval.
TEST_F(WholeCommands, SlotStimulus) {
    const std::string first = tmp.writeBytes("first.stm", testing::stimulusFileBytes(0.01f, 240, 240));
    const std::string second = tmp.writeBytes("second.stm", testing::stimulusFileBytes(0.04f, 180, 180));
    MemoryCase c;
    c.name = "slot stimulus";
    c.before = [&] {
        emptySlotsBeside();
        uit::queueFile(files.abf);
        uit::queueFile(first);
        uit::queueNo();   // the first stimulus's interval
        uit::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
        ASSERT_EQ(FitStimLength[1], 240);
        uit::queueFile(second);
        uit::queueYes();   // the second's interval
    };
    c.give = [] { uit::userSetValue(panelHandleFitData, FITDATA_STIM1, 1); };
    c.notDone = {"it was not read"};
    c.done = "it was read";
    checkEveryAllocation(c);
}

// A fit list of two pairs (slots 1 and 3), with the parameter file it names
// or without one: the slots, the model, the settings and the panel as they
// were, or the whole list taken. (The reading of a parameter file, checked
// allocation by allocation with Read Parameters, is the bulk of the list
// that names one.)
TEST_F(WholeCommands, FitList) {
    testing::AbfSpec other;
    other.mode = 3;
    other.samplesPerChannel = 90;
    other.intervalUs = 40.0f;
    tmp.writeBytes("third.abf", testing::makeAbf(other));
    tmp.writeBytes("one.stm", testing::stimulusFileBytes(0.01f, 120, 120));
    tmp.writeBytes("three.stm", testing::stimulusFileBytes(0.05f, 90, 90));
    // The list's parameter file is found in the list's folder.
    std::filesystem::copy_file(programFile("AMPA-RT92.mod"), tmp.path("model.mod"));
    for (const bool parameters : {false, true}) {
        const std::string list =
            tmp.writeText("slots.lst", "LIST\n" + std::string(parameters ? "model.mod" : "") +
                                           "\n3\nnew.abf\none.stm\n\n\nthird.abf\nthree.stm\n");
        MemoryCase c;
        c.name = parameters ? "fit list, with its parameter file" : "fit list";
        c.before = [&] {
            if (parameters) {
                ASSERT_TRUE(readNamedParameterFile(programFile("NMDA-LJ92.mod")));
            }
            emptySlotsBeside();
            uit::queueFile(files.abf);
            uit::queueFile(tmp.path("three.stm"));
            uit::queueNo();   // its interval
            uit::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
            ASSERT_EQ(FITDATATRACE[1], 1);
            uit::queueFile(list);
            uit::queueYes();   // the first stimulus's interval
            uit::queueNo();    // the second's
        };
        c.give = [] { uit::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT); };
        // Given whole: the list's slots and parameter file, every question asked.
        c.before();
        c.give();
        EXPECT_EQ(uit::pendingAnswers(), 0);
        EXPECT_EQ(FITDATATRACE[1] + FITDATATRACE[2] + FITDATATRACE[3], 2);
        if (parameters) {
            EXPECT_EQ(std::string(cfgfilename), tmp.path("model.mod"));
        }
        c.notDone = {"it was not loaded"};
        c.done = "it was loaded";
        c.spreadOverTheBuild = parameters;
        checkEveryAllocation(c);
    }
}

// The two-column loads of the variance and spectrum panels, over the
// points of another file: the points, their count and the panel as they
// were, or the file's points.
TEST_F(WholeCommands, VarianceAndSpectrumLoads) {
    std::string older, newer;
    for (int i = 1; i <= 12; ++i) older += std::to_string(0.5 * i) + ", " + std::to_string(0.02 * i * i) + "\n";
    for (int i = 1; i <= 30; ++i) newer += std::to_string(0.25 * i) + ", " + std::to_string(1.0 / i) + "\n";
    const std::string before = tmp.writeText("older.asc", older);
    const std::string file = tmp.writeText("newer.asc", newer);
    struct Load {
        const char* name;
        int panel, button;
        const char* object;
    } loads[] = {{"variance load", panelHandleVar, VAR_LOAD, "the variance file"},
                 {"spectrum load", panelHandleSpec, SPEC_LOAD, "the spectrum file"}};
    for (const Load& load : loads) {
        MemoryCase c;
        c.name = load.name;
        c.before = [&] {
            uit::queueFile(before);
            uit::fireEvent(load.panel, load.button, ui::EVENT_COMMIT);
            uit::queueFile(file);
        };
        c.give = [&] { uit::fireEvent(load.panel, load.button, ui::EVENT_COMMIT); };
        c.notDone = {"it was not read"};
        c.done = "it was read";
        checkEveryAllocation(c);
    }
}


// The correction panel's current-voltage table read over another: the
// table, its file and the panel as they were, or the file's table.
TEST_F(WholeCommands, IVTableRead) {
    std::string older, newer;
    for (int i = 0; i < 6; ++i) older += std::to_string(-0.1 + 0.04 * i) + ", " + std::to_string(i - 2) + "\n";
    for (int i = 0; i < 40; ++i)
        newer += std::to_string(-0.2 + 0.01 * i) + ", " + std::to_string(std::tanh(10.0 * (0.01 * i - 0.2))) + "\n";
    const std::string before = tmp.writeText("older.iv", older);
    const std::string file = tmp.writeText("newer.iv", newer);
    MemoryCase c;
    c.name = "IV table read";
    c.before = [&] {
        SetupRCPanel();
        uit::queueFile(before);
        uit::fireEvent(panelHandleRC, RC_LOADIV, ui::EVENT_COMMIT);
        ASSERT_EQ(i_RC_numIVpts, 6);
        uit::queueFile(file);
    };
    c.give = [] { uit::fireEvent(panelHandleRC, RC_LOADIV, ui::EVENT_COMMIT); };
    c.notDone = {"it was not read"};
    c.done = "it was read";
    checkEveryAllocation(c);
}

// Correct ABF File on a recording of two episodes, written to a new file:
// the trace, its data file, the panels and the folder as they were (no
// corrected file, no temporary), or the corrected recording held and
// written whole.
TEST_F(WholeCommands, CorrectABFFile) {
    const std::string output = tmp.path("corrected.abf");
    MemoryCase c;
    c.name = "Correct ABF File";
    c.before = [&] {
        std::filesystem::remove(output);
        oldRecording();
        SetupRCPanel();
        uit::queueFile(files.abf);
        uit::queueFile(output, true);
    };
    c.give = [] { uit::fireEvent(panelHandleRC, RC_FILECORRECT, ui::EVENT_COMMIT); };
    c.notDone = {"it was not corrected"};
    c.done = "it was corrected";
    c.written = [output] { return fileText(output); };
    c.folder = tmp.dir().string();
    checkEveryAllocation(c);
}

// The 3-D export fills the 2-D histograms from the last DWT file imported
// and writes them over an earlier export: the histograms, their counts, the
// panel and both files as they were, or the histograms of the file and both
// files written whole (never one file of the pair new and the other old).
TEST_F(WholeCommands, ThreeDimensionalExport) {
    std::string dwt = "Segment: 1 Dwells: 12\n";
    for (int i = 0; i < 12; ++i) dwt += std::to_string(i % 2) + " " + std::to_string(0.5 + 0.75 * i) + "\n";
    const std::string file = tmp.writeText("last.dwt", dwt);
    const std::string output = tmp.path("histograms.3d");
    MemoryCase c;
    c.name = "3-D export";
    c.before = [&] {
        for (const char* ext : {".o3d", ".c3d"})
            tmp.writeText(std::string("histograms") + ext, std::string("an earlier export ") + ext + "\n");
        std::memset(ohistogram, 0, sizeof ohistogram);
        std::memset(chistogram, 0, sizeof chistogram);
        i_totopens = i_totcloses = 0;
        lastdwtimportpath = file;
        uit::queueFile(output);
    };
    c.give = [] { uit::fireEvent(panelHandleSC, SC_EXPORT3D, ui::EVENT_COMMIT); };
    c.notDone = {"it was not exported"};
    c.done = "it was exported";
    c.written = [this] {
        std::vector<std::string> both = fileText(tmp.path("histograms.o3d"));
        both.push_back(fileText(tmp.path("histograms.c3d")).front());
        return both;
    };
    c.folder = tmp.dir().string();
    checkEveryAllocation(c);
}

// The exports of several files, over files of the same names there before:
// the open, closed and latency lists (File > Export Open Times), and the
// open and closed histograms with their outlines (the single-channel
// panel): every file as it was, or every file written whole, never some.
TEST_F(WholeCommands, ExportsOfSeveralFiles) {
    struct Export {
        const char* name;
        std::vector<const char*> extensions;
        std::function<void()> give;
    };
    const Export exports[] = {
        {"open, closed and latency lists", {".ops", ".sht", ".lat"},
         [] { menu(MAINMENU_FILE_EXPORTOPEN); }},
        {"histograms and their outlines", {".f-o", ".h-o", ".f-c", ".h-c"},
         [] {
             uit::fireEvent(panelHandleSC, SC_EXPORTHISTO, ui::EVENT_COMMIT);
             ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 1);
             ui::setCtrlVal(panelHandleHisto, HISTO_CLOSED, 1);
             uit::fireEvent(panelHandleHisto, HISTO_OK, ui::EVENT_COMMIT);
         }},
    };
    for (const Export& e : exports) {
        MemoryCase c;
        c.name = e.name;
        c.before = [&] {
            oldDwellLists(files.old);
            for (int i = 0; i < 4; ++i) f_latencies[i] = 0.25f * float(i + 1);
            f_numlatencies = 4;
            PlotHistogram();
            for (const char* ext : e.extensions)
                tmp.writeText(std::string("lists") + ext, std::string("an earlier export ") + ext + "\n");
            uit::queueFile(tmp.path("lists.ops"));
            uit::queueYes();   // replace it
        };
        c.give = e.give;
        c.notDone = {"it was not exported", "it was not saved"};
        c.done = "it was";
        c.written = [&] {
            std::vector<std::string> texts;
            for (const char* ext : e.extensions) texts.push_back(fileText(tmp.path(std::string("lists") + ext)).front());
            return texts;
        };
        c.folder = tmp.dir().string();
        c.panelsLeftOut = {panelHandleHisto};   // the dialog the export is given in
        checkEveryAllocation(c);
    }
}

// The saves and exports: the file and the program's names for it as they
// were (the old file whole), or the file saved and named, and never a
// hidden temporary file left beside it.
TEST_F(WholeCommands, Saves) {
    struct Save {
        const char* name;
        int item;                    // of the File menu
        const char* file;
        std::vector<bool> answers;   // after the file dialog
        bool spread;                 // a save of the whole parameter file
    };
    const Save saves[] = {
        {"Save ABF", MAINMENU_FILE_SAVEABF, "saved.abf", {true}, false},
        {"Save ASCII", MAINMENU_FILE_SAVEASCII, "saved.asc", {true}, false},
        {"Export QUB", MAINMENU_FILE_EXPORTQUB, "saved.mdl", {true}, false},
        {"Save Parameters", MAINMENU_FILE_SAVEPARAMS, "saved.mod", {true}, true},
    };
    for (const Save& save : saves) {
        const std::string path = tmp.path(save.file);
        MemoryCase c;
        c.name = save.name;
        c.before = [&] {
            oldRecording();
            cfgfilename[0] = '\0';
            showParameterFileName();
            tmp.writeText(save.file, "the file before the save\n");
            uit::queueFile(path);
            for (bool yes : save.answers) yes ? uit::queueYes() : uit::queueNo();
        };
        c.give = [&save] { menu(save.item); };
        c.notDone = {"it was not saved", "it was not exported"};
        c.done = "it was";
        c.written = [path] { return fileText(path); };
        c.folder = tmp.dir().string();
        c.spreadOverTheBuild = save.spread;
        checkEveryAllocation(c);
    }
}

// The stimulus panel's Save (the binary file of 300 points, which then
// names the stimulus file) and its ASCII export of one profile, over files
// there before: the file and the stimulus file's name as they were, or the
// file written whole (and named, for Save).
TEST_F(WholeCommands, StimulusPanelSaves) {
    struct Save {
        const char* name;
        int control;
        const char* file;
    };
    const Save saves[] = {{"stimulus panel Save", STIM_SAVE, "saved.stm"},
                          {"stimulus panel ASCII export", STIM_EXPORT, "saved.asc"}};
    for (const Save& save : saves) {
        const std::string path = tmp.path(save.file);
        MemoryCase c;
        c.name = save.name;
        c.before = [&] {
            oldRecording();
            ui::setCtrlVal(panelHandleStim, STIM_NUMWRITEPTS, 300);
            tmp.writeText(save.file, "the file before the save\n");
            uit::queueFile(path);
            uit::queueYes();   // replace it
        };
        c.give = [&save] { uit::fireEvent(panelHandleStim, save.control, ui::EVENT_COMMIT); };
        c.notDone = {"it was not saved", "it was not exported"};
        c.done = "it was";
        c.written = [path] { return fileText(path); };
        c.folder = tmp.dir().string();
        checkEveryAllocation(c);
    }
}

// Save table on the analysis panel: the table file named after the data
// file, there before, replaced when the user says so: the file and the
// table file's name as they were, or the table written whole and named.
TEST_F(WholeCommands, SaveTable) {
    const std::string table = tmp.path("old.tbl");
    MemoryCase c;
    c.name = "Save table";
    c.before = [&] {
        copyToBuffer(currentpanel, "AN");
        tablefilename[0] = '\0';
        ClearTable();
        itableposition = 1;
        i_analysislength = MAXDATAPTS;
        AUTOSAVEMEASURES = 0;
        expmodel = 0;
        SetAnValues();
        oldRecording();
        uit::fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
        ASSERT_EQ(itableposition, 2);
        tmp.writeText("old.tbl", "the table before the save\n");
        uit::queueYes();   // replace it
    };
    c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_SAVETABLE, ui::EVENT_COMMIT); };
    c.notDone = {"it was not saved"};
    c.done = "it was saved";
    c.written = [table] { return fileText(table); };
    c.folder = tmp.dir().string();
    checkEveryAllocation(c);
}

// The conditional open times of the correlations panel from a DWT file: the
// open lists and the data file's name as they were, or the file's openings
// that a closed time of 0.1 to 1 ms precedes.
TEST_F(WholeCommands, ConditionalImport) {
    std::string dwt = "Segment: 1 Dwells: 16\n";
    for (int i = 0; i < 16; ++i) dwt += std::to_string(i % 2) + " " + std::to_string(0.2 + 0.15 * i) + "\n";
    const std::string file = tmp.writeText("cond.dwt", dwt);
    MemoryCase c;
    c.name = "conditional import";
    c.before = [&] {
        oldDwellLists(files.old);
        uit::queueFile(file);
    };
    c.give = [] { uit::fireEvent(panelHandleCorr, CORR_IMPORT, ui::EVENT_COMMIT); };
    c.notDone = {"it was not imported"};
    c.done = "it was imported";
    checkEveryAllocation(c);
}

// A published model read from the list: the model and settings as they
// were, or the published file's.
TEST_F(WholeCommands, PublishedModel) {
    MemoryCase c;
    c.name = "a published model";
    c.before = [&] {
        ASSERT_TRUE(readNamedParameterFile(programFile("NMDA-LJ92.mod")));
        ui::displayPanel(panelHandlePubMod);
        ui::setCtrlVal(panelHandlePubMod, PUBMOD_MODELLIST, 100);
    };
    c.give = [] { uit::fireEvent(panelHandlePubMod, PUBMOD_LOAD, ui::EVENT_COMMIT); };
    c.notDone = {"it was not read"};
    c.done = "it was read";
    c.spreadOverTheBuild = true;
    checkEveryAllocation(c);
}

// Analyze on the analysis panel, with a one-exponential fit: the measures,
// the fit, their readouts and the results table as they were, or the whole
// of the analysis.
TEST_F(WholeCommands, Analyze) {
    MemoryCase c;
    c.name = "Analyze";
    c.before = [&] {
        copyToBuffer(currentpanel, "AN");
        ClearTable();
        i_analysislength = MAXDATAPTS;
        AUTOSAVEMEASURES = 0;
        expmodel = 1;
        SetAnValues();
        // The fit starts from the same seeds each time.
        amplitude1 = amplitude2 = tau1 = tau2 = offset = 0.0;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
        // The measures of another recording in place, then this one read.
        uit::queueFile(files.abf);
        menu(MAINMENU_FILE_READDATA);
        uit::fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
        oldRecording();
    };
    c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT); };
    c.notDone = {"it was not analysed"};
    c.done = "it was analysed";
    checkEveryAllocation(c);
}

// The dose-response template analysis of the analysis panel, over the
// curve of an analysis before: the points, the previous curve, the Hill
// fit and its readouts as they were, or the template's points and their
// fit.
TEST_F(WholeCommands, DoseResponseTemplate) {
    std::string lines;
    for (int k = 0; k < 7; ++k)
        lines += std::to_string(40 * k + 5) + ", " + std::to_string(40 * k + 35) + ", " + std::to_string(1e-6 * (k + 1)) +
                 "\n";
    tmp.writeText("proto.tmp", lines);
    MemoryCase c;
    c.name = "dose-response template analysis";
    c.before = [&] {
        copyToBuffer(currentpanel, "AN");
        oldRecording();
        copyToBuffer(stimulusfilename, tmp.path("proto.stm"));   // its template is proto.tmp
        for (float* points : {doseresponse_conc, doseresponse_data, lastdoseresponse_conc, lastdoseresponse_data,
                              fit_doseresponse_data})
            std::fill_n(points, DOSE_RESPONSE_POINTS, 0.0f);
        doseresponse_num = lastdoseresponse_num = 2;
        for (int i = 0; i < 2; ++i) {
            doseresponse_conc[i] = lastdoseresponse_conc[i] = 1e-5f * float(i + 1);
            doseresponse_data[i] = 0.5f * float(i + 1);
            lastdoseresponse_data[i] = 0.25f * float(i + 1);
        }
        DR_EC50 = 1e-5;
        DR_Hill_Slope = 1.0;
        DR_Maximum = 1.0;
        DR_Minimum = 0.0;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
    };
    c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_DRANALYZE, ui::EVENT_COMMIT); };
    c.notDone = {"it was not analysed"};
    c.done = "it was analysed";
    checkEveryAllocation(c);
}

// A waveform fit of a two-state model to one slot, a short one of another
// interval than the settings': the model, the settings, the trace and the
// slots as they were, and every panel showing them so (a trial that memory
// ends ends the fit), or the fit's result whole.
TEST_F(WholeCommands, WaveformFit) {
    const int samples = 120;
    MemoryCase c;
    c.name = "a waveform fit";
    c.before = [&] {
        copyToBuffer(currentpanel, "MN");
        // No trace held, the main graph empty.
        clearTraceSamples();
        setTracePresent(false);
        clearMainGraph();
        i_ModelInterface = 1;
        for (int n = 1; n <= 31; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int s = 1; s <= NUM_STATES; ++s) {
            *stateSwitch[s] = iSonoff[s] = s <= 2;
            f_initialconditions[s] = s == 1 ? 1.0f : 0.0f;
            monitoredstate[s] = s == 2;
        }
        *gridRateOn[gridLinkBetween(1, 2)] = 800.0;
        *gridRateOff[gridLinkBetween(1, 2)] = 200.0;
        adinterval = 0.05f;
        ul_length = 400;
        i_IntegrateMonteCarlo = 0;
        f_integrationsteps = 0.025f;
        MULTIPLESUBUNITS = 0;
        CALCEQUILPROB = WAVEEQUILPROB = 0;
        i_pApS = 3;
        AUTOSAVE = 0;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
        SetKValues();
        SetModValues();
        // The recording of slot 1: the open probability of rates 1000 and 100 /s.
        // (Its stimulus and the rest of its samples stay 0 from run to run.)
        for (int i = 0; i < samples; ++i) {
            const double t = i * 0.05 / 1000.0;
            fp_output_fit[1][i] = float(1000.0 / 1100.0 * (1.0 - std::exp(-1100.0 * t)));
        }
        testing::takeSlotOne(samples);
        // The settings' own interval is another than the slot's, and the
        // trials start from the equilibrium of the Q matrix (which they
        // solve at the slot's interval).
        adinterval = 0.01f;
        SetModValues();
        WAVEEQUILPROB = 1;
        for (int n = 1; n <= NUM_SLOTS; ++n) {
            f_wavefitbaselinepos[n] = 0.0f;
            i_wavefitnumbaselinepts[n] = 1;
            f_wavefitalignpos[n] = f_wavefitstartpos[n] = f_wavefitconcalignpos[n] = 0.5f;
            i_wavefitnumfitpts[n] = 80;
            i_wavefitnumalignpts[n] = 0;
        }
        WAVEFORMALIGN = 0;
        wave_numdualfitpts = 0;
        forgetWaveLimitRates();   // no limits remembered of the fit before
        for (int p = 0; p < FIT_LIMIT_ROWS; ++p) {
            wave_hiloparameter[p][0] = 1e-3;
            wave_hiloparameter[p][1] = 1e9;
            wave_fixedvar[p] = 0;
            wave_fvparameters[p] = 0.0;
        }
        WAVE_FITLIMITS = WAVE_FIXED = 1;
        WAVEFORM_NORMALIZED = 0;
        FITRATE = 1;   // the fit the button chooses
        FITSTIM = 0;
        expmodel = 10;
        wave_numiterations = 4;
        wave_numrestarts = 0;
        wave_parse = 1;
        fractolerance = 1e-10;
        PRINTLOG = 0;
        ui::setCtrlVal(panelHandleFitData, FITDATA_LOG, 0);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STOP, 0);
        ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, "");
        SetWaveFitValues();
        SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
        UpdateWaveFittingPanel();
        // The Q panel in view, solved for the model at the settings' interval.
        ui::hidePanel(panelHandleQ);
        ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 0);
        uit::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT);
        uit::queueNo();   // normalise now?
        uit::queueNo();   // log?
        uit::queueNo();   // save the parameter file?
        uit::queueNo();   // export the curves?
    };
    c.give = [] { uit::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT); };
    c.notDone = {"it was not fitted"};
    c.done = "it was fitted";
    // The analysis panel's readouts show the peaks the fit searches on its way.
    c.panelsLeftOut = {panelHandleAn};
    c.mallocPoints = 40;   // each point a whole fit
    checkEveryAllocation(c);
}

// The Q panel's solve: the states in use, the equilibrium it offers and its
// two text boxes as they were, or the whole of the solve.
TEST_F(WholeCommands, QPanel) {
    ASSERT_TRUE(readNamedParameterFile(programFile("AMPA-RT92.mod")));
    int inUse[NUM_STATES + 1];
    std::copy(std::begin(TkiSonoff), std::end(TkiSonoff), inUse);
    MemoryCase c;
    c.name = "the Q panel";
    c.before = [&] {
        std::copy(std::begin(inUse), std::end(inUse), TkiSonoff);
        std::fill(std::begin(q_probabilities), std::end(q_probabilities), 0.0f);
        ui::resetTextBox(panelHandleQ, QMATRIX_QTEXT, "");
        ui::resetTextBox(panelHandleQ, QMATRIX_RESULTS, "an earlier solve");
        ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 0);
        ui::hidePanel(panelHandleQ);
    };
    c.give = [] { uit::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT); };
    c.notDone = {"it was not solved"};
    c.done = "it was solved";
    checkEveryAllocation(c);
}

}  // namespace
}  // namespace ivale
