// Small edits of a parameter file, as a user or another tool makes them: the
// file reads as the same model; or it is refused, naming the line, and
// nothing changes; or the damaged line is named and what it does not hold as
// one number keeps the value it had. Nothing is taken that a line does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/files/parameter_file_state.h"

namespace ivale::paramtest {
namespace {

namespace uit = ui::test;

using Lines = std::vector<std::string>;

// Index (from 0) of line `line` of section `section` (1..26; line 0 is its header).
std::size_t at(const Lines& lines, int section, int line) {
    return headerIndex(lines, HEADERS[section - 1]) + std::size_t(line);
}

// The line with word `word` (from 0) replaced.
std::string withWord(const std::string& line, std::size_t word, const std::string& text) {
    // The words are the runs between spaces. Any number of spaces counts as one break, and tabs
    // are not breaks. For example, "  1 2.0  3" splits into {"1","2.0","3"}.
    Lines words;
    for (std::size_t pos = line.find_first_not_of(' '); pos != std::string::npos;
         pos = line.find_first_not_of(' ', pos)) {
        // After the last word, find returns npos, and min caps it at the line's size so that
        // substr takes the rest of the line.
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        words.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    // at() throws if the line has fewer words than `word`. The line is then rejoined with single
    // spaces and loses its leading blanks: replacing word 1 of "  1 2.0  3" with "2,5" gives "1
    // 2,5 3".
    words.at(word) = text;
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Formats one double with a printf format. snprintf cuts off output past 63 characters, so the
// result is always a terminated string.
std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Same means no message and the file's model is read. Refused means one message and the state from
// before the read is untouched. Damaged means one warning, the `kept` entries keep their earlier
// values and every other entry takes the file's value.
enum class Outcome { Same, Refused, Damaged };

struct Edit {
    const char* what;
    // Each edit is applied to a fresh copy of the unedited lines.
    std::function<void(Lines&)> edit;   // applied to the lines of the file read
    Outcome outcome;
    // The line (from 1) the message names, from the unedited lines.
    std::function<std::size_t(const Lines&)> named;
    // Each stem is matched against the start of a dump entry, so "Kon[2]=" matches that one entry
    // and not "Kon[20]=".
    Lines kept;   // Damaged: entries (by the start of their name) that keep their values
};

TEST_F(ParameterFileTest, SmallEditsReadAsTheSameModelOrAreNamed) {
    const std::vector<Edit> edits = {
        // a line missing or one too many: refused at the first header out of place
        {"blank line before the grid names", [](Lines& l) { l.insert(l.begin() + long(at(l, 26, 0)), ""); },
         Outcome::Refused, [](const Lines& l) { return at(l, 26, 0) + 1; }, {}},
        {"blank line among the rates", [](Lines& l) { l.insert(l.begin() + long(at(l, 3, 5)), ""); },
         Outcome::Refused, [](const Lines& l) { return at(l, 3, 5) + 1; }, {}},
        {"blank line before the names marker", [](Lines& l) { l.insert(l.begin() + long(at(l, 25, 0)), ""); },
         Outcome::Same, nullptr, {}},
        {"blank line among the multi-stimulus lines", [](Lines& l) { l.insert(l.begin() + long(at(l, 24, 30)), ""); },
         Outcome::Refused, [](const Lines& l) { return at(l, 24, 30) + 1; }, {}},
        {"blank line among the rate-table cells",
         [](Lines& l) { l.insert(l.begin() + long(at(l, 21, 7)), ""); }, Outcome::Refused,
         [](const Lines& l) { return at(l, 21, 7) + 1; }, {}},
        {"a rate line deleted", [](Lines& l) { l.erase(l.begin() + long(at(l, 3, 10))); }, Outcome::Refused,
         [](const Lines& l) { return at(l, 4, 0); }, {}},
        {"a table name deleted", [](Lines& l) { l.erase(l.begin() + long(at(l, 25, 3))); }, Outcome::Refused,
         [](const Lines& l) { return at(l, 26, 0); }, {}},
        {"a multi-stimulus line deleted", [](Lines& l) { l.erase(l.begin() + long(at(l, 24, 10))); },
         Outcome::Refused, [](const Lines& l) { return at(l, 25, 0); }, {}},
        {"a header deleted", [](Lines& l) { l.erase(l.begin() + long(at(l, 12, 0))); }, Outcome::Refused,
         [](const Lines& l) { return at(l, 12, 0) + 1; }, {}},
        {"a name line doubled", [](Lines& l) {
             // Inserting the copy at the same index puts the duplicate before the original. Every
             // later line then sits one place lower, so section 3's header is out of place.
             const std::string name = l[at(l, 2, 3)];
             l.insert(l.begin() + long(at(l, 2, 3)), name);
         },
         Outcome::Refused, [](const Lines& l) { return at(l, 3, 0) + 1; }, {}},
        {"blank line among the grid names", [](Lines& l) { l.insert(l.begin() + long(at(l, 26, 5)), ""); },
         Outcome::Refused, [](const Lines& l) { return l.size() + 1; }, {}},
        {"a grid name doubled", [](Lines& l) { l.insert(l.begin() + long(at(l, 26, 20)), l[at(l, 26, 20)]); },
         Outcome::Refused, [](const Lines& l) { return l.size() + 1; }, {}},
        {"blank lines after the last name", [](Lines& l) { l.insert(l.end(), {"", " \t", ""}); }, Outcome::Same,
         nullptr, {}},
        {"the last line deleted", [](Lines& l) { l.pop_back(); }, Outcome::Refused,
         [](const Lines& l) { return l.size() - 1; }, {}},

        // a field that is not one number: named, and its value kept
        {"2,5 for a rate", [](Lines& l) { l[at(l, 3, 2)] = "2,5"; }, Outcome::Damaged,
         [](const Lines& l) { return at(l, 3, 2) + 1; }, {"Kon[2]="}},
        {"2,5 for the sample interval", [](Lines& l) { l[at(l, 13, 1)] = "2,5"; }, Outcome::Damaged,
         [](const Lines& l) { return at(l, 13, 1) + 1; }, {"adinterval="}},
        {"3000,5 for a constraint factor", [](Lines& l) { l[at(l, 22, 1)] = withWord(l[at(l, 22, 1)], 6, "3000,5"); },
         Outcome::Damaged, [](const Lines& l) { return at(l, 22, 1) + 1; }, {"fconstraints[1]="}},
        {"2.5x for the temperature", [](Lines& l) { l[at(l, 12, 2)] = "2.5x"; }, Outcome::Damaged,
         [](const Lines& l) { return at(l, 12, 2) + 1; }, {"temperature="}},
        {"7.9 for a count", [](Lines& l) { l[at(l, 11, 2)] = "7.9"; }, Outcome::Damaged,
         [](const Lines& l) { return at(l, 11, 2) + 1; }, {"numpasses="}},
        {"a damaged value mid-line", [](Lines& l) { l[at(l, 1, 4)] = withWord(l[at(l, 1, 4)], 2, "2,5"); },
         Outcome::Damaged, [](const Lines& l) { return at(l, 1, 4) + 1; },
         {"conductance[4]=", "f_initialconditions[4]="}},
        {"a damaged value before one a short line presets",
         [](Lines& l) { l[at(l, 12, 1)] = withWord(l[at(l, 12, 1)], 0, "2,5"); }, Outcome::Damaged,
         [](const Lines& l) { return at(l, 12, 1) + 1; }, {"f_integrationsteps=", "f_integrationsteps_RK5="}},
        {"a fraction mid-line", [](Lines& l) { l[at(l, 11, 12)] = withWord(l[at(l, 11, 12)], 1, "0.5"); },
         Outcome::Damaged, [](const Lines& l) { return at(l, 11, 12) + 1; }, {"AUTOSAVE=", "AUTOSAVEFILETYPE="}},
        {"a fraction first on its line", [](Lines& l) { l[at(l, 11, 12)] = withWord(l[at(l, 11, 12)], 0, "1.5"); },
         Outcome::Damaged, [](const Lines& l) { return at(l, 11, 12) + 1; },
         {"i_autoanalyze=", "AUTOSAVE=", "AUTOSAVEFILETYPE="}},

        // the same model in other words
        {"blanks around names",
         [](Lines& l) {
             // Blanks and tabs are added before and after name lines of sections 26, 25 and 2. The
             // case passes only if the reader drops them from the names.
             l[at(l, 26, 3)] = "  " + l[at(l, 26, 3)] + " \t";
             l[at(l, 25, 20)] = "\t" + l[at(l, 25, 20)];
             l[at(l, 2, 1)] = l[at(l, 2, 1)] + "   ";
         },
         Outcome::Same, nullptr, {}},
        {"blanks around headers and numbers",
         [](Lines& l) {
             const std::size_t header = at(l, 3, 0);
             l[header + 7] = "\t " + l[header + 7] + "  ";
             l[header] = "  " + l[header] + " ";
         },
         Outcome::Same, nullptr, {}},
        {"more digits and exponents",
         [](Lines& l) {
             // Each value is parsed from its written text and printed again with more digits or in
             // exponent form. Same then holds only if the reader turns both spellings into the
             // same stored value.
             l[at(l, 3, 2)] = printed("%.25e", std::stod(l[at(l, 3, 2)]));
             l[at(l, 7, 4)] = printed("%.20f", std::stod(l[at(l, 7, 4)]));
             l[at(l, 13, 1)] = printed("%.12e", std::stod(l[at(l, 13, 1)]));
         },
         Outcome::Same, nullptr, {}},
        {"CR LF line ends", [](Lines& l) { for (auto& line : l) line += '\r'; }, Outcome::Same, nullptr, {}},
    };

    // State 21 is what the file holds and the dump expected for Same. State 22, dumped as
    // `before`, is what a refused read must leave.
    fillState(21);
    const std::string good = formatted();
    const auto fileState = stateDump();
    const Lines goodLines = splitLines(good);
    fillState(22);
    const auto before = stateDump();
    // Each edit starts from the unedited lines and a refilled state 22, so no case depends on what
    // an earlier read left.
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        Lines lines = goodLines;
        e.edit(lines);
        const std::string path = folder.writeText("edited.mod", joinLines(lines));
        fillState(22);
        uit::clearPopups();
        read(path);
        const auto after = stateDump();
        if (e.outcome == Outcome::Same) {
            // gtest builds the streamed message only on failure, so front() is called only when
            // there is a popup to show.
            EXPECT_TRUE(uit::popups().empty()) << ivale::testing::popupTexts().front();
            expectSameState(fileState, after);
            continue;
        }
        // Refused and Damaged both need exactly one message. With none or several, the checks on
        // popups()[0] below would mean nothing.
        if (uit::popups().size() != 1u) {
            ADD_FAILURE() << uit::popups().size() << " messages, not one";
            continue;
        }
        const std::string& text = uit::popups()[0].text;
        const std::string line = "line " + std::to_string(e.named(goodLines));
        const std::size_t found = text.find(line);
        EXPECT_TRUE(found != std::string::npos && !std::isdigit(static_cast<unsigned char>(text[found + line.size()])))
            << "names " << line << ": " << text;
        if (e.outcome == Outcome::Refused) {
            EXPECT_TRUE(refusedWithMessage()) << text;
            expectSameState(before, after);
            continue;
        }
        EXPECT_EQ(uit::popups()[0].title, "! Warning");
        EXPECT_NE(text.find("one line is damaged"), std::string::npos) << text;
        int keptEntries = 0;
        // Dumps are compared entry by entry at the same index, which relies on stateDump listing
        // entries in the same order each time.
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool kept = std::any_of(e.kept.begin(), e.kept.end(),
                                          [&](const std::string& stem) { return after[i].rfind(stem, 0) == 0; });
            // Only kept entries whose earlier value differs from the file's are counted. A kept
            // entry that happens to equal the file's value would otherwise pass the check above
            // without showing anything was kept.
            keptEntries += kept && before[i] != fileState[i];
            EXPECT_EQ(after[i], kept ? before[i] : fileState[i]);
        }
        // The count must equal the number of stems. For "a damaged value mid-line", both
        // "conductance[4]=" and "f_initialconditions[4]=" must each match an entry that kept a
        // value different from the file's.
        EXPECT_EQ(keptEntries, int(e.kept.size())) << "each kept entry differs in the file";
    }
}

// A file whose lines end in CR alone reads as the same model.
TEST_F(ParameterFileTest, LinesEndingInCarriageReturnsReadAsTheSameModel) {
    fillState(23);
    std::string text = formatted();
    const auto fileState = stateDump();
    // Every '\n' becomes '\r', so no line feed is left anywhere in the text.
    std::replace(text.begin(), text.end(), '\n', '\r');
    const std::string path = folder.writeText("mac.mod", text);
    // A different state is filled before reading, so a read that took nothing from the file fails
    // expectSameState.
    fillState(24);
    uit::clearPopups();
    read(path);
    EXPECT_TRUE(uit::popups().empty()) << ivale::testing::popupTexts().front();
    expectSameState(fileState, stateDump());
}

}  // namespace
}  // namespace ivale::paramtest
