// Every command that reads, loads, saves, fits or computes a result, with
// memory running out at each allocation it makes (tests/files/command_memory.h):
// the state before it or the state it gives, the message saying which, no
// temporary file left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/files_state.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "analysis/analysis_state.h"
#include "analysis/results_table.h"
#include "core/table_commands.h"
#include "shared/parameter_commands.h"
#include "shared/rc_state.h"
#include "shared/shared_state.h"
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

    struct {
        std::string old, abf, atf, text;
    } files;
};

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
            // Twice: the analysis panel's windows, cursors and readouts then
            // follow this model and recording, whatever the panel showed
            // before.
            for (int twice = 0; twice < 2; ++twice) {
                copyToBuffer(currentpanel, "AN");
                tablefilename[0] = '\0';
                ClearTable();
                itableposition = 1;
                i_analysislength = MAXDATAPTS;   // the whole of the trace read next
                if (parameters) ASSERT_TRUE(readNamedParameterFile(programFile("NMDA-LJ92.mod")));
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

}  // namespace
}  // namespace ivale
