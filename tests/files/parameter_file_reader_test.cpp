// The parameter-file reader: older layouts, tags and descriptions, the
// replacements it makes of values out of range, and the names marker in its
// place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/parameter_commands.h"
#include "shared/files_state.h"
#include "shared/shared_state.h"
#include "shared/ratetable_state.h"
#include "singlechannel/sc_state.h"
#include "shared/wavefit_state.h"

#include "shared/autosave_file.h"
#include "tests/files/parameter_file_state.h"

namespace ivale::paramtest {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;
using ivale::testing::readText;

// ---------------------------------------------------------------- older layouts


TEST_F(ParameterFileTest, OlderLayoutsReadWhatTheyHoldAndLeaveTheRest) {
    // `tag` heads the older file, `version` is what the read must set, and `fitRows` and
    // `windowSlots` bound the fit rows and wavefit slots that layout holds.
    struct Case {
        const char* tag;
        int version;
        int fitRows;
        int windowSlots;
    };
    // MOD must read as version 1 with 36 fit rows, 2NV as version 2 with 72, and 3NV as version 3
    // with 72 rows and 15 window slots.
    for (const Case c : {Case{"MOD", 1, 36, 5}, Case{"2NV", 2, 72, 5}, Case{"3NV", 3, 72, 15}}) {
        SCOPED_TRACE(c.tag);
        fillState(10);
        const auto fileState = stateDump();
        const std::string path = folder.writeText(std::string(c.tag) + ".mod", olderLayout(formatted(), c.tag));
        // State 11 differs from the file's state 10, so each entry shows whether it came from the
        // file or kept its value.
        fillState(11);
        const auto before = stateDump();
        uit::clearPopups();
        read(path);
        // ASSERT ends the case on any message, since a warning would make the entry-by-entry
        // comparison meaningless.
        ASSERT_TRUE(uit::popups().empty()) << ivale::testing::popupTexts().front();
        const auto after = stateDump();
        EXPECT_EQ(version, c.version);
        EXPECT_STREQ(cfgdescription, "an older model");
        // Everything the older file holds came from it; what it does not hold
        // (fit rows past its count, window slots past 5, the table's state
        // names) kept the value it had.
        auto fromFile = [&](const std::string& entry) {
            auto has = [&entry](const char* stem) { return entry.rfind(stem, 0) == 0; };
            if (has("tableStateLabel")) return false;
            for (const char* stem : {"limits[", "fixedvar[", "wave_fixedvar[", "fvparameters[", "wave_fvparameters["}) {
                if (!has(stem)) continue;
                // The number after '[' is taken modulo 100, and stoi stops at the ']'. For
                // example, "limits[137]=..." gives 37, which is beyond MOD's 36 rows, so that
                // entry keeps its earlier value; under 2NV it comes from the file.
                const int v = std::stoi(entry.substr(entry.find('[') + 1)) % 100;
                return v <= c.fitRows;
            }
            for (const char* stem : {"f_wavefit", "i_wavefit"}) {
                if (!has(stem)) continue;
                // Wavefit entries compare their index directly with the slot count. Index 6 comes
                // from the file under 3NV's 15 slots but keeps its value under 5.
                return std::stoi(entry.substr(entry.find('[') + 1)) <= c.windowSlots;
            }
            return true;
        };
        // The description and version were checked above and differ from state 10 by design, so
        // they are left out of this comparison.
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i].rfind("cfgdescription=", 0) != 0 && after[i].rfind("version=", 0) != 0) {
                EXPECT_EQ(after[i], fromFile(after[i]) ? fileState[i] : before[i]);
            }
    }
}

// ---------------------------------------------------------------- tags and replacements

TEST_F(ParameterFileTest, TagsAndDescriptions) {
    struct Case {
        const char* firstLine;
        // With 0, the read must be refused and leave `version` as it was.
        int version;            // 0: refused
        const char* description;
    };
    const Case cases[] = {
        {"4NV plain", 4, "plain"},
        {"4NVX text", 4, "text"},
        {"MODEL text", 1, "L text"},
        {"\n\n   \t4NV after blank lines", 4, "after blank lines"},
        // a byte-order mark before the tag, as some editors save UTF-8
        {"\xEF\xBB\xBF" "4NV with a byte-order mark", 4, "with a byte-order mark"},
        {"\xEF\xBB\xBF" "MOD with a byte-order mark", 1, "with a byte-order mark"},
        {"4NV  two blanks", 4, " two blanks"},
        {"2NVX", 0, ""},
        {"3NVX", 0, ""},
        {"5NV new", 0, ""},
        {"mod lower case", 0, ""},
    };
    fillState(12);
    // Version-1 cases take their body from the MOD layout, since a MOD tag over a newest-layout
    // body would not read as version 1.
    const std::string newest = formatted(), mod = olderLayout(newest, "MOD");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const std::string& body = c.version == 1 ? mod : newest;
        // The body keeps everything from its first newline on, and the case's text replaces only
        // the tag line. In the blank-lines case, that text itself puts the tag on the third line.
        const std::string text = c.firstLine + body.substr(body.find('\n'));
        const std::string path = folder.writeText("tag.mod", text);
        // The value 9 is one no case expects, so a refused read shows up as a version left
        // unchanged.
        version = 9;
        uit::clearPopups();
        read(path);
        if (c.version == 0) {
            EXPECT_TRUE(refusedWithMessage());
            EXPECT_EQ(version, 9);
        } else {
            EXPECT_TRUE(uit::popups().empty());
            EXPECT_EQ(version, c.version);
            EXPECT_STREQ(cfgdescription, c.description);
        }
    }
}

// One line of a newest-layout file changed, and what the reader makes of it.
struct Replacement {
    const char* what;
    int section;      // 1..26
    int line;         // line within the section, from 1
    const char* text;
    // Checked after the read: for example, a switch written as 2 reads as 1, -12.5 for a grid rate
    // reads as 12.5, and a latencyfrac of 1.5 reads as 0.1.
    std::function<bool()> holds;
};

TEST_F(ParameterFileTest, OutOfRangeValuesAreReplacedAsBefore) {
    const Replacement cases[] = {
        {"record length 10240", 11, 3, "10240", [] { return ul_length == 10240 && i_analysislength == 10240; }},
        {"record length 1", 11, 3, "1", [] { return ul_length == 1 && i_analysislength == 1; }},
        {"record length 2000000", 11, 3, "2000000", [] { return ul_length == 2000000; }},
        {"record length at the trace capacity", 11, 3, "2000001", [] { return ul_length == MAXDATAPTS; }},
        {"wave_parse 0", 20, 3, "0 0 0 10.0", [] { return wave_parse == 1; }},
        {"wave_parse 5000", 20, 3, "0 5000 0 10.0", [] { return wave_parse == 1000; }},
        {"wave_parse 2", 20, 3, "0 2 0 10.0", [] { return wave_parse == 2; }},
        {"f_autofilter 0", 20, 3, "0 2 0 0", [] { return f_autofilter == 10.0f; }},
        {"f_autofilter 20", 20, 3, "0 2 0 20", [] { return f_autofilter == 20.0f; }},
        {"switch 2", 1, 4, "2 0 1.0 0.0", [] { return iS4onoff == 1 && iSonoff[4] == 1; }},
        {"switch -1", 1, 4, "-1 0 1.0 0.0", [] { return iS4onoff == 1; }},
        {"AUTOSAVE 2", 11, 12, "0 2 1", [] { return AUTOSAVE == 0 && AUTOSAVEFILETYPE == 1; }},
        {"train_step_exp 5", 14, 18, "0 5 3 1 1.0 2.0", [] { return train_step_exp == 1 && train_steps == 3; }},
        {"negative grid rate", 3, 2, "-12.5", [] { return K2on == 12.5; }},
        {"Fc_cutoff 0", 12, 7, "0 0 0 0 0 0", [] { return Fc_cutoff == 0.0f; }},
        {"Fc_cutoff 50", 12, 7, "0 50 0 0 0 0", [] { return Fc_cutoff == 50.0f; }},
        {"Fc_cutoff -1", 12, 7, "0 -1 0 -2 0 -3", [] { return Fc_cutoff == 5.0f && f_STD == 0.0f && f_ampstd == 0.0f; }},
        {"latencyfrac 1", 15, 6, "0.1 1", [] { return latencyfrac == 1.0f; }},
        {"latencyfrac 1.5", 15, 6, "0.1 1.5", [] { return latencyfrac == 0.1f; }},
        {"FitLimXFold 2", 12, 4, "1 1 1 1 0 0 2", [] { return FitLimXFold == 2.0f; }},
        {"FitLimXFold 1.5", 12, 4, "1 1 1 1 0 0 1.5", [] { return FitLimXFold == 2.0f; }},
        {"RK5 precision 1e-9", 12, 1, "5e-3 1e-9", [] { return f_integrationsteps_RK5 == 1e-5f; }},
        {"RK5 precision missing", 12, 1, "5e-3", [] { return f_integrationsteps_RK5 == 5e-5f && f_integrationsteps == 5e-3f; }},
        {"autodrugvolt missing", 14, 19, "1", [] { return autofilter == 1 && autodrugvolt == 0; }},
        {"subunits missing", 11, 8, "1", [] { return i_reseedsimulation == 1 && MULTIPLESUBUNITS == 0; }},
        {"analysis flags missing", 15, 2, "7", [] { return numpeakavepts == 7 && AUTOSAVEMEASURES == 0 && VERIFYMEASURES == 0; }},
        {"sc_tolerance 0", 16, 6, "0.00025 0", [] { return fractolerance == 0.00025 && sc_tolerance == 0.00025f; }},
        {"single conductance missing", 13, 2, "", [] { return conductance[0] == 0.0f; }},
        {"table cell numbers ignored", 21, 2, "9 9 3.5 0 0 0 0 0 0 0 0 0", [] { return Tk[1][2] == 3.5f && Tk[9][9] != 3.5f; }},
        {"text after the numbers", 11, 1, "2 method", [] { return i_IntegrateMonteCarlo == 2; }},
        {"a plus sign", 11, 2, "+4", [] { return numpasses == 4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fillState(13);
        auto lines = splitLines(formatted());
        // The replaced line sits at the header's index plus `line`, the same position at()
        // computes in the edits test.
        lines[headerIndex(lines, HEADERS[c.section - 1]) + std::size_t(c.line)] = c.text;
        const std::string path = folder.writeText("range.mod", joinLines(lines));
        // Each case reads into the same state 14, so nothing the previous case read carries over.
        fillState(14);
        uit::clearPopups();
        read(path);
        // Replacements happen without a message. Any popup fails the case and is shown.
        EXPECT_TRUE(uit::popups().empty()) << ivale::testing::popupTexts().front();
        EXPECT_TRUE(c.holds());
    }
}

// A file read with autosave on, where no file is chosen for it (a fresh
// start), leaves autosave off: no run then tries to append to no file.
TEST_F(ParameterFileTest, AutosaveOnWithNoFileChosenIsReadAsOff) {
    fillState(17);
    // The file is written with autosave on. Only the chosen autosave file differs between the two
    // reads below.
    AUTOSAVE = 1;
    const std::string path = folder.writeText("autosave.mod", formatted());
    // With no file chosen, reading the file must leave autosave off even though the file holds 1.
    takeAutosaveFile("");
    AUTOSAVE = 0;
    read(path);
    EXPECT_EQ(AUTOSAVE, 0);
    // Once a file is chosen, the same file read again turns autosave on.
    takeAutosaveFile("chosen.abf");
    read(path);
    EXPECT_EQ(AUTOSAVE, 1);
}

// Lines between the multi-stimulus table and the line beginning with 20
// are passed over: the names after it are read as written, and so is
// everything else.
TEST_F(ParameterFileTest, LinesBeforeTheNamesMarkerArePassedOver) {
    fillState(15);
    const auto written = stateDump();
    auto lines = splitLines(formatted());
    // HEADERS[24] is section 25's header, the names marker. Three lines that belong to no section
    // go just before it.
    const std::size_t marker = headerIndex(lines, HEADERS[24]);
    lines.insert(lines.begin() + long(marker), {"[spare]", "", "1 2 3"});
    const std::string path = folder.writeText("extra.mod", joinLines(lines));
    fillState(16);
    uit::clearPopups();
    read(path);
    // A message would mean the extra lines were not simply passed over, and its text is shown.
    EXPECT_TRUE(uit::popups().empty()) << uit::lastPopup().text;
    expectSameState(written, stateDump());
}

}  // namespace
}  // namespace ivale::paramtest
