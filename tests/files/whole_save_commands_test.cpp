// The saves and exports of the table of commands with memory running out at
// every step (tests/files/command_memory.h): a file and the program's names
// for it as they were, or the file written whole and named; the files of an
// export of several written together or not at all; an export offered after
// an import written or said not written.
#include <gtest/gtest.h>

#include "tests/files/whole_commands.h"

namespace ivale {
namespace {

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
    check(c, output);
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
    check(c);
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
        c.panelsLeftOut = {panelHandleHisto};   // the dialog the export is given in
        check(c);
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
        c.spreadOverTheBuild = save.spread;
        check(c, path);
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
        check(c, path);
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
    check(c, table);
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
    check(c, exported);
}

}  // namespace
}  // namespace ivale
