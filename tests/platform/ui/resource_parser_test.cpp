// The resource-file parser, the generated header and the refusal of bad files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ui/resource_parser.h"
#include "tests/files/write_failures.h"
#include "tests/stuck_pipe_guard.h"
#include "ui_fixture.h"

namespace res = ivale::ui::res;
namespace ui = ivale::ui;

TEST(ResourceHeader, IdsAreStableAndFamiliesConsecutive) {
    // Panels and menu bars count from 1, controls and menu entries from 2,
    // in file order.
    EXPECT_EQ(MAIN, 1);
    EXPECT_EQ(TABLES, 2);
    EXPECT_EQ(GRAPHS, 3);
    EXPECT_EQ(MAIN_DBL, 2);
    EXPECT_EQ(MAIN_FLT, MAIN_DBL + 1);
    // A one-index family: member n is MAIN_S1ON + n - 1.
    EXPECT_EQ(MAIN_S2ON, MAIN_S1ON + 1);
    EXPECT_EQ(MAIN_S4ON, MAIN_S1ON + 3);
    EXPECT_EQ(MAIN_TICK, MAIN_S4ON + 1);
    // Two indices with a condition: 12 members in loop order, second index fastest.
    EXPECT_EQ(TABLES_K0102, TABLES_RESULTS + 1);
    EXPECT_EQ(TABLES_K0104, TABLES_K0102 + 2);
    EXPECT_EQ(TABLES_K0201, TABLES_K0102 + 3);
    EXPECT_EQ(TABLES_K0403, TABLES_K0102 + 11);
    EXPECT_EQ(GRAPHS_TRACE, TABLES_K0403 + 1);
    EXPECT_EQ(BAR, 1);
    EXPECT_EQ(BAR_FILE, 2);
    EXPECT_EQ(BAR_FILE_OPEN, 3);
    EXPECT_EQ(BAR_FILE_AUTOSAVE, 4);
    EXPECT_EQ(BAR_HELP_ABOUT, 6);
}

TEST(ResourceParser, FamiliesSubstituteIdsLabelsCallbacksAndArithmetic) {
    const std::string text =
        "define W = 40   # a constant\r\n"
        "panel P \"Families #1\" width=300\r\n"
        "  for n=1..3: toggle K{n}ON \"K{n}on\" left={10 + (n-1)*W} callback=FxnK{n}on \\\r\n"
        "              data={n % 2 == 0 ? 100 : -n}\r\n"
        "  for i=1..3, j=1..3 if i != j && i + j != 4: button dep{i:02}{j:02} \"{i:3}\" "
        "textcolor=#FF0000 callback=fxndep{i:02}{j:02} data={100*i+j}\r\n"
        "end\r\n";
    res::ResourceFile f;
    res::ParseError e;
    ASSERT_TRUE(res::parseResourceText(text, "mem.uir", f, e)) << e.message();
    ASSERT_EQ(f.panels.size(), 1u);
    const auto& p = f.panels[0];
    EXPECT_EQ(p.title, "Families #1");
    ASSERT_EQ(p.controls.size(), 3u + 4u);
    EXPECT_EQ(p.controls[1].name, "K2ON");
    EXPECT_EQ(p.controls[1].label, "K2on");
    EXPECT_EQ(res::settingText(p.controls[1].settings, "callback", ""), "FxnK2on");
    EXPECT_EQ(res::settingInt(p.controls[1].settings, "left", 0), 50);
    EXPECT_EQ(res::settingInt(p.controls[1].settings, "data", 0), 100);
    EXPECT_EQ(res::settingInt(p.controls[2].settings, "data", 0), -3);
    // (1,2) (2,1) (2,3) (3,2): pairs with i + j == 4 are left out.
    std::vector<std::string> names;
    for (size_t k = 3; k < p.controls.size(); ++k) names.push_back(p.controls[k].name);
    EXPECT_EQ(names, (std::vector<std::string>{"dep0102", "dep0201", "dep0203", "dep0302"}));
    EXPECT_EQ(p.controls[3].label, "  1");
    EXPECT_EQ(res::settingInt(p.controls[3].settings, "textcolor", 0), 0xFF0000);
    EXPECT_EQ(res::settingText(p.controls[6].settings, "callback", ""), "fxndep0302");
    EXPECT_EQ(res::settingInt(p.controls[6].settings, "data", 0), 302);
    for (size_t k = 1; k < p.controls.size(); ++k) EXPECT_EQ(p.controls[k].id, p.controls[k - 1].id + 1);
}

// Loops expand a small file into many members: the loops of a file run
// through at most MAX_RESOURCE_LOOP_MEMBERS members (those an `if` drops
// included), so loops whose ranges multiply are refused at once, naming the
// loop's line, before they grow beyond memory.
TEST(ResourceParser, LoopExpansionIsBounded) {
    const std::string head = "panel P \"P\" width=300\n";
    struct Case {
        std::string loops;
        int line;   // of the refusal; 0: parsed
    };
    const Case cases[] = {
        {"  for a=1..100000, b=1..100000: label L{a}_{b} \"x\"\n", 2},
        {"  for a=1..100000, b=1..100000 if a < 0: label L{a}_{b} \"x\"\n", 2},
        {"  for a=1..40000: label A{a} \"x\"\n  for a=1..40000: label B{a} \"x\"\n"
         "  for a=1..40000: label C{a} \"x\"\n",
         4},
        {"  for a=1..1000, b=1..100 if a < 0: label L{a}_{b} \"x\"\n  label LAST \"x\"\n", 0},
        {"  for a=1..50000: label A{a} \"x\"\n  for a=1..50000: label B{a} \"x\"\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops.substr(0, 60));
        res::ResourceFile f;
        res::ParseError e;
        ::alarm(60);   // an expansion without end ends the test program
        const bool parsed = res::parseResourceText(head + c.loops + "end\n", "loops.uir", f, e);
        ::alarm(0);
        EXPECT_EQ(parsed, c.line == 0) << e.message();
        if (c.line == 0) continue;
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.message(), "loops.uir:" + std::to_string(c.line) +
                                   ": the loops of the file expand to more than 100000 members with this one, "
                                   "more than a resource file declares");
    }
}

// A range's size is judged whatever its bounds: bounds far apart, whose
// difference a 64-bit integer does not hold, are refused as too large, never
// run through (with an empty inner range nothing else would end them).
TEST(ResourceParser, LoopRangesOfAnySizeAreJudged) {
    const std::string head = "panel P \"P\" width=300\n";
    for (const char* loop : {"  for a=-9000000000000000000..9000000000000000000, b=1..0: label L{a}_{b} \"x\"\n",
                             "  for a=1..2, b=-9000000000000000000..9000000000000000000: label L{a}_{b} \"x\"\n",
                             "  for a=-9000000000000000000..9000000000000000000: label L{a} \"x\"\n"}) {
        SCOPED_TRACE(loop);
        res::ResourceFile f;
        res::ParseError e;
        ::alarm(60);   // a loop without end ends the test program
        EXPECT_FALSE(res::parseResourceText(head + loop + "end\n", "far.uir", f, e));
        ::alarm(0);
        EXPECT_EQ(e.message(), "far.uir:2: loop range too large");
    }
}

// Arithmetic beyond the 64-bit integers is refused naming the file, the line
// and the step that overflows, never wrapped round (a define doubled to 2^69
// would be 0) nor left to the machine (LLONG_MIN / -1 traps); what has a
// 64-bit result is computed right, to the last member of a loop that ends at
// the largest integer.
TEST(ResourceParser, ArithmeticBeyondTheIntegersIsRefusedNamingTheLine) {
    const std::string min = "(-9223372036854775807-1)";
    const std::string range = " is beyond the 64-bit integers (-9223372036854775808 to 9223372036854775807)";
    struct Case {
        std::string lines;   // after the panel line
        std::string reason;  // of the refusal at line 3; empty: parsed
    };
    const Case cases[] = {
        {"  label L \"x\" top={" + min + "/-1}\n",
         "bad expression '" + min + "/-1': overflow: -9223372036854775808 / -1" + range},
        {"  label L \"x\" top={-" + min + "}\n",
         "bad expression '-" + min + "': overflow: -(-9223372036854775808)" + range},
        {"  label L \"x\" top={A*A*A*A*A*A*A}\n",
         "bad expression 'A*A*A*A*A*A*A': overflow: 1000000000000000000 * 1000" + range},
        {"  label L \"x\" top={9223372036854775807+1}\n",
         "bad expression '9223372036854775807+1': overflow: 9223372036854775807 + 1" + range},
        {"  label L \"x\" top={" + min + "-1}\n",
         "bad expression '" + min + "-1': overflow: -9223372036854775808 - 1" + range},
        {"  for n=9223372036854775807..9223372036854775807: label L{n+1} \"x\"\n",
         "bad expression 'n+1': overflow: 9223372036854775807 + 1" + range},
        // % -1 has the remainder 0; the loop's one member is its last integer.
        {"  label L \"x\" top={" + min + "%-1}\n", ""},
        {"  for n=9223372036854775807..9223372036854775807: label L{n} \"x\"\n", ""},
        {"  for n=" + min + ".." + min + "+1: label L{n+9223372036854775807+1} \"x\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        res::ResourceFile f;
        res::ParseError e;
        ::alarm(60);   // a loop without end ends the test program
        const bool parsed =
            res::parseResourceText("define A = 1000\npanel P \"P\" width=300\n" + c.lines + "end\n", "wide.uir", f, e);
        ::alarm(0);
        ASSERT_EQ(parsed, c.reason.empty()) << e.message();
        if (!parsed) {
            EXPECT_EQ(e.message(), "wide.uir:3: " + c.reason);
            continue;
        }
        ASSERT_EQ(f.panels.size(), 1u);
        ASSERT_FALSE(f.panels[0].controls.empty());
    }
    // The computed cases, member by member.
    res::ResourceFile f;
    res::ParseError e;
    ASSERT_TRUE(res::parseResourceText("panel P \"P\" width=300\n  label L \"x\" top={" + min +
                                           "%-1}\n  for n=9223372036854775807..9223372036854775807: label M{n} \"x\"\n"
                                           "  for n=" + min + ".." + min + "+1: label N{n+9223372036854775807+1} \"x\"\n"
                                           "  label O \"{" + min + "}\"\nend\n",
                                       "wide.uir", f, e))
        << e.message();
    const auto& controls = f.panels[0].controls;
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(res::settingInt(controls[0].settings, "top", -1), 0);
    EXPECT_EQ(controls[1].name, "M9223372036854775807");
    EXPECT_EQ(controls[2].name, "N0");
    EXPECT_EQ(controls[3].name, "N1");
    EXPECT_EQ(controls[4].label, "-9223372036854775808");
    // A define doubled beyond the integers is refused where it is defined.
    std::string doubling = "define D0 = 1\n";
    for (int k = 1; k <= 69; ++k)
        doubling += "define D" + std::to_string(k) + " = D" + std::to_string(k - 1) + " + D" + std::to_string(k - 1) + "\n";
    EXPECT_FALSE(res::parseResourceText(doubling + "panel P \"P\"\n  for n=1..D69: label L{n} \"x\"\nend\n", "wide.uir", f, e));
    EXPECT_EQ(e.message(), "wide.uir:64: bad expression ' D62 + D62': overflow: 4611686018427387904 + 4611686018427387904" +
                               range);
}

// Lines end at LF, CR LF or a CR alone: the same file with each parses alike.
TEST(ResourceParser, EveryLineEndIsALineEnd) {
    const std::string text =
        "define W = 40\n"
        "panel P \"Ends\" width=300\n"
        "  for n=1..3: toggle K{n}ON \"K{n}on\" left={10 + (n-1)*W} \\\n"
        "              data={n}\n"
        "  label NOTE \"note\"\n"
        "end\n";
    for (const char* end : {"\n", "\r\n", "\r"}) {
        std::string withEnds;
        for (char ch : text) withEnds += ch == '\n' ? std::string(end) : std::string(1, ch);
        res::ResourceFile f;
        res::ParseError e;
        ASSERT_TRUE(res::parseResourceText(withEnds, "ends.uir", f, e)) << e.message();
        ASSERT_EQ(f.panels.size(), 1u);
        ASSERT_EQ(f.panels[0].controls.size(), 4u);
        EXPECT_EQ(res::settingInt(f.panels[0].controls[2].settings, "left", 0), 90);
        EXPECT_EQ(f.panels[0].controls[3].name, "NOTE");
    }
    // A line too long for a text file is refused, naming it.
    res::ResourceFile f;
    res::ParseError e;
    EXPECT_FALSE(res::parseResourceText("panel P \"P\"\r" + std::string(70000, 'x') + "\rend\r", "long.uir", f, e));
    EXPECT_EQ(e.message(), "long.uir:2: line 2 is longer than 65536 characters");
}

TEST(ResourceParser, Expressions) {
    struct Case {
        const char* text;
        long long value;
    };
    const Case ok[] = {{"1+2*3", 7},     {"(1+2)*3", 9},         {"7/2", 3},
                       {"-7/2", -3},     {"-7%3", -1},           {"2<3 && 3>=3", 1},
                       {"0 ? 5 : 6", 6}, {"!0 + !7", 1},         {"1==2 || 2!=2", 0},
                       {"n*10+m", 34},   {"n > 2 ? n : m", 3},   {"0x10 - 010", 6}};
    std::map<std::string, long long> names{{"n", 3}, {"m", 4}};
    for (const auto& c : ok) {
        long long v = 0;
        std::string why;
        EXPECT_TRUE(res::evalExpression(c.text, names, v, why)) << c.text << ": " << why;
        EXPECT_EQ(v, c.value) << c.text;
    }
    for (const char* bad : {"1/0", "5%(n-3)", "2+", "x", "3.5", "(1", "1 ? 2"}) {
        long long v = 0;
        std::string why;
        EXPECT_FALSE(res::evalExpression(bad, names, v, why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

TEST(ResourceParser, HeaderNames) {
    EXPECT_EQ(res::headerNameFor("model.uir"), "model_uir.h");
    EXPECT_EQ(res::headerNameFor("/x/y/KEMODEL.UIR"), "kemodel_uir.h");
}

TEST(ResourceParser, GeneratedHeaderMatchesIds) {
    res::ResourceFile f;
    res::ParseError e;
    ASSERT_TRUE(res::parseResourceFile(std::string(UITEST_DIR) + "/uitest.uir", f, e)) << e.message();
    const std::string h = res::generateHeader(f, "uitest.uir");
    EXPECT_NE(h.find("constexpr int MAIN_S3ON = " + std::to_string(MAIN_S3ON) + ";"), std::string::npos);
    EXPECT_NE(h.find("constexpr int BAR_FILE_OPEN = 3;"), std::string::npos);
}

// Each bad file is refused at load with a negative code and one stderr line
// naming the file, the line and the reason; nothing of it stays loaded.
TEST_F(UiTest, BadResourceFilesAreRefused) {
    struct Case {
        const char* file;
        int code;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"bad01_syntax.uir", ui::UI_ERR_BAD_FILE, 3, "value expected after 'left='"},
        {"bad02_unknown_kind.uir", ui::UI_ERR_BAD_FILE, 4, "unknown control kind or keyword 'slider'"},
        {"bad03_duplicate.uir", ui::UI_ERR_BAD_FILE, 4, "duplicate identifier 'P_A'"},
        {"bad04_unknown_callback.uir", ui::UI_ERR_UNKNOWN_CALLBACK, 3,
         "unknown callback 'NoSuchCallbackAnywhere'"},
        {"bad05_bad_default.uir", ui::UI_ERR_BAD_FILE, 2, "integer expected, found '1.5'"},
        {"bad06_division_by_zero.uir", ui::UI_ERR_BAD_FILE, 2, "division by zero"},
        {"bad07_cursor_beyond.uir", ui::UI_ERR_BAD_FILE, 3, "cursor 3 but the graph has 2 cursors"},
        {"bad08_no_end.uir", ui::UI_ERR_BAD_FILE, 2, "panel 'P' has no 'end'"},
        {"bad09_unterminated_text.uir", ui::UI_ERR_BAD_FILE, 2, "unterminated text"},
        {"bad10_duplicate_family.uir", ui::UI_ERR_BAD_FILE, 3, "duplicate identifier 'P_K11'"},
        {"bad11_missing.uir", ui::UI_ERR_FILE_NOT_FOUND, 0, "cannot open the resource file"},
        {"bad12_unknown_closer.uir", ui::UI_ERR_BAD_FILE, 1,
         "panel 'P' closes by control 'NOSUCH' that it does not declare"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(UITEST_DIR) + "/bad/" + c.file;
        testing::internal::CaptureStderr();
        const int r = ui::loadPanel(0, path, 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.code) << c.file;
        const std::string where = c.line ? path + ":" + std::to_string(c.line) + ": " : path + ": ";
        EXPECT_EQ(err.find(where), 0u) << c.file << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.file << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.file;
        EXPECT_TRUE(ui::test::loadedPanels().empty()) << c.file;
        EXPECT_EQ(ui::test::visiblePanelCount(), 0) << c.file;
    }
    // A valid file asked for a panel it does not declare.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui::loadPanel(0, "uitest.uir", 99), ui::UI_ERR_NO_SUCH_PANEL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no panel with resource id 99"),
              std::string::npos);
}

// Only a regular text file that declares panels is a resource file: a named
// pipe is refused without waiting for a writer, a device and a folder are
// refused unread, a file of zero bytes is refused at its first block, and a
// file without panels is refused as a missing one is, naming the reason.
TEST_F(UiTest, AResourceFileThatIsNoRegularFileWithPanelsIsRefused) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ivale_uir_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string pipe = (dir / "pipe.uir").string(), device = (dir / "device.uir").string(),
                      folder = (dir / "folder.uir").string(), zeros = (dir / "zeros.uir").string(),
                      empty = (dir / "empty.uir").string(), menusOnly = (dir / "menus.uir").string(),
                      huge = (dir / "huge.uir").string();
    ivale::testing::StuckPipeGuard guard(pipe);
    ASSERT_TRUE(guard.made());
    ASSERT_FALSE(ivale::testing::makeScratchDevice(device).empty());
    fs::create_directory(folder);
    { std::ofstream(zeros, std::ios::binary) << std::string(1 << 20, '\0'); }
    { std::ofstream(empty, std::ios::binary); }
    { std::ofstream(menusOnly) << "menubar BAR\n  menu FILE \"File\"\n    item QUIT \"Quit\"\nend\n"; }
    // (sparse: it takes no room on the disk)
    { std::ofstream(huge, std::ios::binary) << "panel P \"P\" width=10 height=10\n"; }
    fs::resize_file(huge, res::MAX_RESOURCE_FILE_BYTES + 1);
    struct Case {
        std::string path;
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {pipe, ui::UI_ERR_FILE_NOT_FOUND, "is not a regular file"},
        {device, ui::UI_ERR_FILE_NOT_FOUND, "is not a regular file"},
        {folder, ui::UI_ERR_FILE_NOT_FOUND, "is a folder"},
        {zeros, ui::UI_ERR_BAD_FILE, "zero byte"},
        {empty, ui::UI_ERR_BAD_FILE, "declares no panels"},
        {menusOnly, ui::UI_ERR_BAD_FILE, "declares no panels"},
        {huge, ui::UI_ERR_BAD_FILE, "larger than a resource file can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        const int r = ui::loadPanel(0, c.path, 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.code);
        EXPECT_EQ(err.find(c.path + ": "), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_TRUE(ui::test::loadedPanels().empty());
        res::ResourceFile f;
        res::ParseError e;
        EXPECT_FALSE(res::parseResourceFile(c.path, f, e));
        EXPECT_EQ(e.code, c.code);
    }
    EXPECT_FALSE(guard.wasOpened()) << "the pipe was opened and waited on";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A text file beyond the size a resource file can have is refused before it
// is held in memory; up to the limit it is parsed (the limit made small here).
TEST_F(UiTest, AResourceFileLargerThanTheLimitIsRefused) {
    namespace fs = std::filesystem;
    const std::string good = std::string(UITEST_DIR) + "/uitest.uir";
    const std::uintmax_t size = fs::file_size(good);
    struct Case {
        std::uintmax_t limit;
        bool read;
    };
    for (const Case c : {Case{size, true}, Case{size - 1, false}, Case{1000, false}}) {
        SCOPED_TRACE(c.limit);
        res::ResourceFile f;
        res::ParseError e;
        EXPECT_EQ(res::parseResourceFile(good, f, e, c.limit), c.read) << e.message();
        if (c.read) continue;
        EXPECT_EQ(e.code, ui::UI_ERR_BAD_FILE);
        EXPECT_NE(e.reason.find("larger than a resource file can be (at most " + std::to_string(c.limit) + " bytes)"),
                  std::string::npos)
            << e.reason;
        EXPECT_TRUE(f.panels.empty());
    }
}

TEST_F(UiTest, UnknownCallbacksCanBeAllowedForLayoutTests) {
    const std::string path = std::string(UITEST_DIR) + "/bad/bad04_unknown_callback.uir";
    ui::test::setUnknownCallbacksAllowed(true);
    const int h = ui::loadPanel(0, path, 1);
    ui::test::setUnknownCallbacksAllowed(false);
    EXPECT_GT(h, 0);
}
