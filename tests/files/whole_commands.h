// The fixture of the table of commands with memory running out at every
// step (tests/files/command_memory.h): the recording in place before each
// command, the files the commands read, and the states they start from.
#pragma once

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

namespace uit = ui::test;
using testing::MemoryCase;

inline void menu(int item) { uit::fireMenu(ui::getPanelMenuBar(panelHandle), item); }

// The text of a file, or that there is none; an ABF file without the time
// its header says it was written at.
inline std::vector<std::string> fileText(const std::string& path) {
    if (!std::filesystem::exists(path)) return {"<no file>"};
    std::string text = testing::readText(path);
    if (text.rfind("ABF", 0) == 0 && text.size() >= abf::START_TIME + 4) {
        text.replace(abf::START_DATE, 4, 4, '\0');
        text.replace(abf::START_TIME, 4, 4, '\0');
    }
    return {text};
}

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
        auto abfFile = [this](const char* name, int mode, int format, int samplesPerChannel, float intervalUs) {
            testing::AbfSpec spec;
            spec.mode = mode;
            spec.format = format;
            spec.sweeps = 2;
            spec.samplesPerChannel = samplesPerChannel;
            spec.intervalUs = intervalUs;
            return tmp.writeBytes(name, testing::makeAbf(spec));
        };
        files.old = abfFile("old.abf", 3, 1, 300, 10.0f);   // gap-free, float samples
        files.abf = abfFile("new.abf", 5, 0, 120, 20.0f);   // two episodes, integer samples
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

    // Memory running out at every step of the case, its files written in
    // the scratch folder; `file` the file it writes, whose text is checked.
    void check(MemoryCase c) const {
        c.folder = tmp.dir().string();
        checkEveryAllocation(c);
    }
    void check(MemoryCase c, const std::string& file) const {
        c.written = [file] { return fileText(file); };
        check(std::move(c));
    }

    struct {
        std::string old, abf, atf, text;
    } files;
};

inline std::string programFile(const char* name) { return std::string(IVALE_RUNTIME_DIR) + "/" + name; }

// Dwell lists in place before an import: three open and two closed times,
// the first three of all classes, and an old data file.
inline void oldDwellLists(const std::string& dataFile) {
    f_numopens = 3;
    f_numcloses = 2;
    for (int i = 0; i < 3; ++i) f_opentimes[i] = f_opentimes0[i] = 1.5f + float(i);
    for (int i = 0; i < 2; ++i) f_closedtimes[i] = 0.5f + float(i);
    i_numrawopens0 = 3;
    copyToBuffer(datafilename, dataFile);
}

}  // namespace ivale
