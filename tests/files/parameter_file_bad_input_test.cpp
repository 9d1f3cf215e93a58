// Bad parameter files: refused whole with a message and nothing changed,
// damaged items kept and named, overlong names cut, a missing file offered
// again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shared/parameter_commands.h"
#include "shared/files_state.h"
#include "model_uir.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"

#include "tests/files/parameter_file_state.h"

namespace ivale::paramtest {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;
using ivale::testing::readText;

// ---------------------------------------------------------------- bad input

TEST_F(ParameterFileTest, BadFilesAreRefusedWithAMessageAndChangeNothing) {
    fillState(17);
    const std::string good = formatted();
    const auto goodLines = splitLines(good);
    auto withLine = [&goodLines](int section, int line, const std::string& text) {
        auto lines = goodLines;
        lines[headerIndex(lines, HEADERS[section - 1]) + std::size_t(line)] = text;
        return joinLines(lines);
    };
    struct Case {
        std::string what;
        std::string text;
    };
    // Files that are no parameter file, or that end early (a damaged item
    // alone does not refuse a file: see the next test).
    std::vector<Case> cases = {
        {"empty file", ""},
        {"blank lines only", "\n  \n\t\n"},
        {"unknown tag", "ABF binary\n" + good.substr(good.find('\n') + 1)},
        {"line far too long", withLine(11, 1, std::string(70000, '1'))},
        {"names marker missing", joinLines({goodLines.begin(), goodLines.begin() + long(headerIndex(goodLines, HEADERS[24]))})},
    };
    // Cut in the middle of every section, and right after its header.
    for (int s = 0; s < 26; ++s) {
        const std::size_t header = headerIndex(goodLines, HEADERS[s]);
        for (std::size_t keep : {header + 1, header + 1 + std::size_t(SECTION_LINES[s]) / 2}) {
            std::string text = joinLines({goodLines.begin(), goodLines.begin() + long(keep)});
            if (keep % 2) text.pop_back();   // some end without their last line end
            cases.push_back({std::string("cut in ") + HEADERS[s] + " at line " + std::to_string(keep), text});
        }
    }
    // Older layouts cut short too.
    for (const char* tag : {"MOD", "2NV", "3NV"}) {
        const std::string old = olderLayout(good, tag);
        cases.push_back({std::string(tag) + " cut", old.substr(0, old.size() * 2 / 3)});
        cases.push_back({std::string(tag) + " names cut", old.substr(0, old.find("[State names]") + 60)});
    }

    fillState(18);
    const auto before = stateDump();
    SetModValues();
    double shownLength = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, shownLength);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.writeText("bad.mod", c.text);
        uit::clearPopups();
        read(path);
        EXPECT_TRUE(refusedWithMessage()) << (uit::popups().empty() ? "no popup" : uit::popups().back().text);
        EXPECT_EQ(uit::popups().size(), 1u);
        // the section a file ends in is named once: "in the section \"...\""
        if (!uit::popups().empty()) {
            EXPECT_EQ(uit::popups().back().text.find("section section"), std::string::npos);
        }
        const auto after = stateDump();
        expectSameState(before, after);
        double length = 0.0;
        ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, length);
        EXPECT_EQ(length, shownLength) << "panels untouched";
    }
}

// A damaged item keeps the value it had (the items of its line before it are
// read; a value a range test refuses puts its whole line back), every other
// line is read, and one warning afterwards names each damaged line.
TEST_F(ParameterFileTest, ADamagedItemKeepsItsValueAndTheRestOfTheFileIsRead) {
    fillState(17);
    const std::string good = formatted();
    const auto fileState = stateDump();
    const auto goodLines = splitLines(good);
    struct Case {
        const char* what;
        int section;   // 1..26
        int line;      // within the section, from 1
        int word;      // the item replaced by `text` (from 0); -1: the whole line
        std::string text;
        std::vector<std::string> kept;   // state entries (by name) that keep their values
    };
    const std::vector<Case> cases = {
        {"text for a rate", 3, 5, 0, "fast", {"Kon[5]="}},
        {"text in the middle of a line", 11, 12, 1, "yes", {"AUTOSAVE=", "AUTOSAVEFILETYPE="}},
        {"fraction in an int before more items", 11, 12, 0, ".5", {"i_autoanalyze=", "AUTOSAVE=", "AUTOSAVEFILETYPE="}},
        {"fractional int alone", 11, 2, -1, "7.9", {"numpasses="}},
        {"decimal comma", 3, 6, -1, "2,5", {"Kon[6]="}},
        {"letter after a number", 13, 1, -1, "0.01x", {"adinterval="}},
        {"infinite", 17, 3, 0, "inf", {"limits[2][1]", "limits[102][1]", "limits[202][1]", "limits[302][1]",
                                       "limits[402][1]", "limits[502][1]", "limits[602][1]"}},
        {"float too large", 1, 1, 2, "1e39", {"conductance[1]=", "f_initialconditions[1]="}},
        {"int too large", 11, 2, 0, "99999999999", {"numpasses="}},
        {"record length above the trace capacity", 11, 3, 0, "3000000", {"ul_length=", "i_analysislength="}},
        {"record length one above the trace capacity", 11, 3, 0, "2000002", {"ul_length=", "i_analysislength="}},
        {"record length 0", 11, 3, 0, "0", {"ul_length=", "i_analysislength="}},
        {"record length negative", 11, 3, 0, "-10240", {"ul_length=", "i_analysislength="}},
        {"sample interval zero", 13, 1, 0, "0.0", {"adinterval="}},
        {"open state 21", 11, 6, 0, "21", {"openstate="}},
        {"stimulus mode 9", 14, 1, 0, "9", {"STIM_MODE="}},
        {"stimulus mode -1", 14, 1, 0, "-1", {"STIM_MODE="}},
        {"constraint state 21", 22, 4, -1, "1 21 2 3 4 2 1.0 ", {"iconstraints[4][", "fconstraints[4]="}},
        {"loop state -1", 23, 40, -1, "1 1 2 -1 0 0 0 0 0 1 2", {"iloopconstraints[40]["}},
        // a table rate below 0 (from state 1 to state 2): the whole cell kept
        {"table rate -250", 21, 2, 2, "-250.000000",
         {"Tk[1][2]=", "Tkc[10102]=", "Tkc[20102]=", "Tkc[30102]=", "Tkc[40102]=", "Tkc[50102]=", "Tkc[60102]=",
          "Tkvi[1][2]=", "Tkv1[1][2]=", "Tkv2[1][2]="}},
    };
    // The line with one item damaged: ".5" is put after the item's own digits.
    auto damage = [](const std::string& line, int word, const std::string& text) {
        if (word < 0) return text;
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        words.at(std::size_t(word)) = text == ".5" ? words[std::size_t(word)] + text : text;
        std::string out;
        for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = goodLines;
        const std::size_t at = headerIndex(lines, HEADERS[c.section - 1]) + std::size_t(c.line);
        lines[at] = damage(lines[at], c.word, c.text);
        const std::string path = folder.writeText("damaged.mod", joinLines(lines));
        fillState(18);
        const auto before = stateDump();
        uit::clearPopups();
        read(path);
        ASSERT_EQ(uit::popups().size(), 1u);
        EXPECT_EQ(uit::popups()[0].title, "! Warning");
        const std::string& text = uit::popups()[0].text;
        EXPECT_NE(text.find("one line is damaged"), std::string::npos) << text;
        EXPECT_NE(text.find("\nline " + std::to_string(at + 1) + " ("), std::string::npos) << text;
        const auto after = stateDump();
        int keptEntries = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool kept = std::any_of(c.kept.begin(), c.kept.end(),
                                          [&](const std::string& stem) { return after[i].rfind(stem, 0) == 0; });
            keptEntries += kept;
            EXPECT_EQ(after[i], kept ? before[i] : fileState[i]);
        }
        EXPECT_GT(keptEntries, 0);
    }
}

TEST_F(ParameterFileTest, OverlongNamesAreCutToTheirSlotAndNamed) {
    fillState(17);
    auto lines = splitLines(formatted());
    lines[headerIndex(lines, HEADERS[25]) + 3] = std::string(20, 'n');
    lines[headerIndex(lines, HEADERS[1]) + 6] = std::string(32, 'd');
    lines[0] = "4NV " + std::string(300, 'x');
    const std::string path = folder.writeText("names.mod", joinLines(lines));
    fillState(18);
    uit::clearPopups();
    read(path);
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_NE(uit::popups()[0].text.find("3 lines are damaged"), std::string::npos) << uit::popups()[0].text;
    EXPECT_EQ(std::string(stateLabel[3]), std::string(19, 'n'));
    EXPECT_EQ(std::string(drugName[6]), std::string(31, 'd'));
    EXPECT_EQ(std::string(cfgdescription), std::string(299, 'x'));
}

TEST_F(ParameterFileTest, AMissingFileOffersAnotherOneTwiceThenGivesUp) {
    fillState(19);
    const auto before = stateDump();
    fillState(20);
    const std::string other = folder.writeText("other.mod", formatted());
    const auto otherState = stateDump();
    fillState(19);

    // Both offers cancelled: nothing changes, no message.
    read(folder.path("missing.mod"));
    int dialogs = 0;
    for (const auto& p : uit::popups()) dialogs += p.kind == uit::PopupKind::FileSelect;
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(uit::popups().size(), 2u);
    expectSameState(before, stateDump());

    // A file chosen in the second offer is read.
    uit::clearPopups();
    uit::queueFile(folder.path("still-missing.mod"));
    uit::queueFile(other);
    read(folder.path("missing.mod"));
    EXPECT_EQ(fs::path(cfgfilename), fs::path(other));
    expectSameState(otherState, stateDump());
}

}  // namespace
}  // namespace ivale::paramtest
