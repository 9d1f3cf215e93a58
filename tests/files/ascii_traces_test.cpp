// ASCII, ATF and two-column text traces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "shared/shared_state.h"
#include "analysis/simplex.h"
#include "shared/trace_commands.h"
#include "shared/datafile_state.h"
#include "files/ascii_traces.h"
#include "fileio/read_result.h"
#include "tests/files/files_test_util.h"
#include "tests/files/write_failures.h"
#include "tests/file_error_text.h"
#include "singlechannel/pair_files.h"
#include "core/trace_writes.h"

namespace ivale {
namespace {

using testing::popupShown;
using testing::TempFolder;

class AsciiTraceTest : public ::testing::Test {
protected:
    // Resets the headless state, fills the buffer with -7, and sets the interval, length and
    // episode count to marker values, so a refused read can be shown to change nothing.
    void SetUp() override {
        testing::resetHeadless();
        buffer.assign(5000, -7.0f);
        adinterval = 0.01f;
        ul_length = 1234;
        numepisodes = 9;
    }
    // The trace and settings as a refused read must leave them.
    void expectUnchanged() {
        EXPECT_EQ(-7.0f, buffer[0]);
        EXPECT_EQ(-7.0f, buffer[3]);
        EXPECT_FLOAT_EQ(0.01f, adinterval);
        EXPECT_EQ(1234, ul_length);
        EXPECT_EQ(9, numepisodes);
    }
    static std::string lines(int n, double first, double step) {
        std::ostringstream s;
        for (int i = 0; i < n; ++i) s << first + i * step << "\n";
        return s.str();
    }
    // Reads path into the whole buffer, passing its size, 5000, as the limit.
    int read(const std::string& path) { return floatasciiread(buffer.data(), path.c_str(), int(buffer.size())); }

    TempFolder tmp;
    std::vector<float> buffer;
};

TEST(GetWords, SplitsInPlaceAndTheLastWordRunsOnAtTheLimit) {
    // Spaces, tabs and a trailing carriage return all separate words, and leading blanks are
    // skipped, so four words come out.
    char line[] = "  0.5\t1.5  2.5 3.5\r";
    char* words[8];
    ASSERT_EQ(4, getwords(line, words, 8));
    EXPECT_STREQ("0.5", words[0]);
    EXPECT_STREQ("1.5", words[1]);
    EXPECT_STREQ("3.5", words[3]);
    char line2[] = "a b c d";
    // With a limit of 2 the second word runs on to the end of the line and takes the rest, b c d.
    ASSERT_EQ(2, getwords(line2, words, 2));
    EXPECT_STREQ("a", words[0]);
    EXPECT_STREQ("b c d", words[1]);
    // A line holding only blanks yields no words.
    char empty[] = "   \t ";
    EXPECT_EQ(0, getwords(empty, words, 8));
}

TEST_F(AsciiTraceTest, SingleColumnWithAndWithoutTheIntervalLine) {
    const std::string path = tmp.writeText("a.asc", "0.05\r\n" + lines(150, 1.0, 1.0));
    // Answering yes takes the first line, 0.05, as the interval and keeps the 150 values below it
    // as the trace.
    ui::test::queueYes();
    EXPECT_EQ(1, read(path));
    EXPECT_FLOAT_EQ(0.05f, adinterval);
    EXPECT_EQ(150, ul_length);
    EXPECT_EQ(1.0f, buffer[0]);
    EXPECT_EQ(150.0f, buffer[149]);
    EXPECT_EQ(1, numepisodes);
    EXPECT_TRUE(popupShown("Get ADinterval", "Read First Value of 1-column Ascii file as AD interval in ms ?"));

    adinterval = 0.01f;
    // Answering no keeps the old interval and reads 0.05 as the first of 151 samples.
    ui::test::queueNo();
    EXPECT_EQ(1, read(path));
    EXPECT_FLOAT_EQ(0.01f, adinterval);
    EXPECT_EQ(151, ul_length);
    EXPECT_EQ(0.05f, buffer[0]);
    EXPECT_EQ(1.0f, buffer[1]);
}

TEST_F(AsciiTraceTest, IntervalLineIsKeptWithinItsLimits) {
    // The first line is held within 1e-6 to 1e6 ms, so 1e-9 is raised to 1e-6 and 5e7 is lowered
    // to 1e6.
    for (auto [text, expected] : {std::pair{"1e-9", 1e-6f}, std::pair{"5e7", 1e6f}}) {
        ui::test::queueYes();
        read(tmp.writeText("i.asc", std::string(text) + "\n" + lines(120, 0, 1)));
        EXPECT_FLOAT_EQ(expected, adinterval) << text;
    }
}

TEST_F(AsciiTraceTest, ResultTellsWhetherAtLeast100ValuesWereRead) {
    ui::test::queueNo();
    // 99 values are read and kept, yet the result is 0. 100 values give 1, and the two blank lines
    // after them add no samples.
    EXPECT_EQ(0, read(tmp.writeText("99.asc", lines(99, 1, 1))));
    EXPECT_EQ(99, ul_length);
    ui::test::queueNo();
    EXPECT_EQ(1, read(tmp.writeText("100.asc", lines(100, 1, 1) + "\n\n")));
    EXPECT_EQ(100, ul_length);   // blank lines at the end hold no sample
}

TEST_F(AsciiTraceTest, UnreadableLineRepeatsThePreviousValue) {
    ui::test::queueNo();
    read(tmp.writeText("x.asc", "1\n2\nabc\n4\n"));
    EXPECT_EQ(4, ul_length);
    EXPECT_EQ(2.0f, buffer[2]);
    EXPECT_EQ(4.0f, buffer[3]);
}

TEST_F(AsciiTraceTest, TheProgramsOwnAtfFileReadsBack) {
    // A long interval that is not a short decimal, written and read again.
    adinterval = 0.7777778f;
    // Samples are rounded to float, so read-back values are compared within 1e-4.
    ul_length = 3000;
    for (int i = 0; i < ul_length; ++i) fp_output[i] = float(std::sin(i * 0.01) * 100.0);
    const std::string path = tmp.path("own.atf");
    // The first question picks the format, and yes writes an ATF file whose text starts as checked
    // below.
    ui::test::queueYes();   // ATF format
    asciidatawrite(path.c_str());
    const std::string text = testing::readText(path);
    EXPECT_EQ(0u, text.find("ATF 1.0\n2 2\n\"Type=\"\n\"Comment=\"\n\"Time (s)\" \""));

    adinterval = 0.01f;
    ul_length = 5;
    ui::test::clearPopups();
    // Reading a two-column file asks whether the time steps are equal, and yes takes the step as
    // the interval.
    ui::test::queueYes();   // equal intervals
    EXPECT_EQ(1, read(path));
    EXPECT_TRUE(popupShown("? Two column input file", "Are the time intervals (in s) equal for all samples"));
    EXPECT_NEAR(0.7777778, adinterval, 1e-6);
    EXPECT_EQ(3000, ul_length);
    for (int i : {0, 1, 2, 1500, 2999})
        EXPECT_NEAR(std::sin(i * 0.01) * 100.0, buffer[std::size_t(i)], 1e-4);
    // The time of the last row is exact to a small fraction of the interval.
    const std::string lastRow = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_NEAR(2999 * double(0.7777778f) / 1000.0, std::stod(lastRow), 1e-9);
}

TEST_F(AsciiTraceTest, TheProgramsOwnSingleColumnFileReadsBack) {
    adinterval = 0.7777778f;
    ul_length = 200;
    for (int i = 0; i < ul_length; ++i) fp_output[i] = float(i) * 0.5f;
    const std::string path = tmp.path("own.asc");
    // Without ATF, the file's first line holds the interval, and the read takes it back as exactly
    // the same float.
    ui::test::queueNo();   // not ATF
    asciidatawrite(path.c_str());
    adinterval = 0.01f;
    ui::test::queueYes();  // first line is the interval
    EXPECT_EQ(1, read(path));
    EXPECT_EQ(0.7777778f, adinterval);
    EXPECT_EQ(200, ul_length);
    EXPECT_EQ(99.5f, buffer[199]);
}

// The interval line is the shortest text that reads back as the same float:
// 0.01 ms is written "0.01", not "9.99999978e-03".
TEST_F(AsciiTraceTest, TheIntervalLineIsTheShortestTextOfItsFloat) {
    const struct {
        float interval;
        const char* line;
    } cases[] = {{0.01f, "0.01"}, {0.02f, "0.02"}, {1.0f / 30.0f, "0.033333335"}, {0.7777778f, "0.7777778"},
                 {1e-6f, "1e-06"}, {250.0f, "250"}};
    ul_length = 100;
    for (int i = 0; i < ul_length; ++i) fp_output[i] = float(i);
    // Each interval is written as the first line of a fresh single-column file, and only that line
    // is compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        adinterval = c.interval;
        const std::string path = tmp.path("interval.asc");
        ui::test::queueNo();   // not ATF
        asciidatawrite(path.c_str());
        const std::string text = testing::readText(path);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.line);
    }
}

TEST_F(AsciiTraceTest, TwoColumnFilesThatCannotBeUsedAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        std::string rows;
        bool equalAnswer;
    };
    // After the ATF tag, the second line gives two header records, Type and Comment, and two
    // columns, time and I.
    const std::string header = "ATF 1.0\n2 2\n\"Type=\"\n\"Comment=\"\n\"Time (s)\" \"I\"\n";
    // Each case ends in a refusal that changes nothing: a no to the equal-interval question, a
    // second step unlike the first, a step too long or zero, times that fall, or a time that is
    // not a number.
    const std::vector<Case> cases = {
        {"declined", "0 1\n0.001 2\n0.002 3\n", false},
        {"second interval longer", "0 1\n0.001 2\n0.0025 3\n", true},
        {"second interval shorter", "0 1\n0.001 2\n0.0015 3\n", true},
        {"step of 1e6 s", "0 1\n1e6 2\n2e6 3\n", true},
        {"zero step", "0 1\n0 2\n0 3\n", true},
        {"decreasing time", "0.002 1\n0.001 2\n0 3\n", true},
        {"no time", "x 1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::test::clearPopups();
        if (c.equalAnswer) ui::test::queueYes();
        else ui::test::queueNo();
        EXPECT_EQ(0, read(tmp.writeText("bad.atf", header + c.rows)));
        expectUnchanged();
        ASSERT_FALSE(ui::test::popups().empty());
        EXPECT_EQ("! Incomaptible format", ui::test::lastPopup().title);
    }
}

TEST_F(AsciiTraceTest, MultiColumnEpisodesAreStoredEndToEnd) {
    // The header gives one record and three columns, and rows step by 1e-4 s, which is 0.1 ms.
    // Columns A and B become two episodes of 500 samples each, with B starting at index 500.
    std::ostringstream s;
    s << "ATF\t1.0\r\n1\t3\r\n\"Comment=\"\r\n\"Time (s)\"\t\"A\"\t\"B\"\r\n";
    for (int r = 0; r < 500; ++r) s << r * 1e-4 << "\t" << r << "\t" << 1000 + r << "\r\n";
    EXPECT_EQ(1, read(tmp.writeText("three.atf", s.str())));
    EXPECT_EQ(2, numepisodes);
    EXPECT_EQ(1000, ul_length);
    EXPECT_FLOAT_EQ(0.1f, adinterval);
    EXPECT_EQ(0.0f, buffer[0]);
    EXPECT_EQ(499.0f, buffer[499]);
    EXPECT_EQ(1000.0f, buffer[500]);
    EXPECT_EQ(1499.0f, buffer[999]);
    EXPECT_EQ(-7.0f, buffer[1000]);   // nothing past the episodes
}

TEST_F(AsciiTraceTest, MultiColumnFilesNeedIncreasingTimesAtAUsableInterval) {
    // Rows that repeat a time, step back, or step by 1e-12 s or by 2000 s are each refused and
    // change nothing.
    const std::string header = "ATF 1.0\n0 3\n\"t\" \"a\" \"b\"\n";
    for (const std::string rows : {"0 1 2\n0 1 2\n0 1 2\n", "0 1 2\n1 1 2\n0.5 1 2\n",
                                   "0 1 2\n1e-12 1 2\n2e-12 1 2\n", "0 1 2\n2000 1 2\n4000 1 2\n"}) {
        ui::test::clearPopups();
        EXPECT_EQ(0, read(tmp.writeText("m.atf", header + rows))) << rows;
        expectUnchanged();
        EXPECT_EQ("! Incomaptible format", ui::test::lastPopup().title);
    }
    // A file wider than the trace can hold is refused whole.
    std::ostringstream big;
    big << header;
    // 3000 rows of two data columns need 6000 samples, more than the 5000 the buffer holds, so the
    // whole file is refused.
    for (int r = 0; r < 3000; ++r) big << r * 1e-3 << " 1 2\n";
    ui::test::clearPopups();
    EXPECT_EQ(0, read(tmp.writeText("big.atf", big.str())));
    expectUnchanged();
    EXPECT_EQ("Read Error!", ui::test::lastPopup().title);
}

TEST_F(AsciiTraceTest, RecordedAtfFixtureReadsAllEpisodes) {
    const std::string path = testing::fixturePath("model_vc_step.atf");
    IVALE_REQUIRE_FIXTURE(path);
    std::vector<float> trace(MAXDATAPTS, -7.0f);
    // The recorded file holds 20 episodes of 10000 rows at 0.05 ms. Row r of episode e lands at (e
    // − 1) × 10000 + (r − 1), so index 10000 is row 1 of episode 2 and index 199999 is the last
    // row of episode 20.
    EXPECT_EQ(1, floatasciiread(trace.data(), path.c_str(), MAXDATAPTS));
    EXPECT_EQ(20, numepisodes);
    EXPECT_EQ(200000, ul_length);
    EXPECT_NEAR(0.05, adinterval, 1e-6);
    EXPECT_NEAR(-140.137, trace[0], 1e-3);      // row 1, episode 1
    EXPECT_NEAR(-139.16, trace[10000], 1e-3);   // row 1, episode 2
    EXPECT_NEAR(-140.259, trace[1], 1e-3);      // row 2, episode 1
    EXPECT_NEAR(-139.282, trace[9999], 1e-3);   // last row, episode 1
    EXPECT_NEAR(-141.602, trace[199999], 1e-3); // last row, episode 20
    EXPECT_EQ(-7.0f, trace[200000]);
}

TEST_F(AsciiTraceTest, DamagedAndMissingFilesChangeNothing) {
    struct Case {
        const char* what;
        std::string text;
        const char* title;
    };
    // Empty files and ATF files with no columns or no rows are read errors. An ATF file with no
    // column line, or with a negative header count, is a file error. All of them leave the markers
    // as set.
    for (const Case& c : {Case{"empty", "", "Read Error!"},
                          Case{"ATF without column line", "ATF 1.0\n", "! File error"},
                          Case{"ATF with negative header count", "ATF 1.0\n-3 2\n", "! File error"},
                          Case{"ATF with no columns", "ATF 1.0\n0 0\n\"t\"\n1\n", "Read Error!"},
                          Case{"ATF with no rows", "ATF 1.0\n0 1\n\"t\"\n", "Read Error!"}}) {
        SCOPED_TRACE(c.what);
        ui::test::clearPopups();
        ui::test::queueNo();
        EXPECT_EQ(0, read(tmp.writeText("d.atf", c.text)));
        expectUnchanged();
        EXPECT_EQ(c.title, ui::test::lastPopup().title);
    }
    ui::test::clearPopups();
    // A missing file shows the standard open-failure text for its path and changes nothing.
    EXPECT_EQ(0, read(tmp.path("missing.asc")));
    expectUnchanged();
    EXPECT_EQ(testing::fileOpenFailedMissing(tmp.path("missing.asc")), ui::test::lastPopup().text);
}

TEST_F(AsciiTraceTest, LongFilesAreCutWithAMessage) {
    ui::test::queueNo();
    std::vector<float> small(50, 0.0f);
    // With a limit of 50 the read keeps 49 values, one fewer than the limit, and returns 0.
    EXPECT_EQ(0, floatasciiread(small.data(), tmp.writeText("l.asc", lines(80, 1, 1)).c_str(), 50));
    EXPECT_EQ(49, ul_length);
    // The cause is the trace's length, not memory.
    EXPECT_TRUE(popupShown("!", "The text file holds more than 49 values, the most a trace read from a text file "
                                "holds: only its first 49 were read."))
        << ui::test::lastPopup().text;
}

TEST_F(AsciiTraceTest, TwoColumnPairsReadUpToTheirLimit) {
    std::ostringstream s;
    for (int i = 0; i < 20000; ++i) s << i << ", " << 2 * i << "\r\n";
    const std::string path = tmp.writeText("v.txt", s.str());
    std::vector<float> x(17000), y(17000);
    expmodel = 7;
    // numdatapts is cleared first, so the check below shows that the read set it to the count.
    numdatapts = 0;
    // A limit of 17000 keeps 16999 pairs, one fewer than the limit, as the single-column read
    // does.
    EXPECT_EQ(16999, twocolumnasciiread(x.data(), y.data(), path.c_str(), 17000));
    EXPECT_EQ(16999, numdatapts);
    EXPECT_EQ(16998.0f, x[16998]);
    EXPECT_EQ(2 * 16998.0f, y[16998]);
    expmodel = 0;
}

// Variance and spectrum files: a line cut short ("0.3,", as a file cut in
// the middle of its last line ends) or damaged inside is passed over and
// named, every whole pair is read; LF and CR LF line ends alike.
TEST_F(AsciiTraceTest, PairFilesReadEveryWholeLineAndNameTheDamagedOnes) {
    struct Case {
        const char* name;
        int damagedLine;   // 1 .. 10
    };
    for (const Case c : {Case{"cut last line", 10}, Case{"damaged line inside", 4}}) {
        for (const std::string eol : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::string(c.name) + (eol == "\n" ? ", LF" : ", CR LF"));
            std::string text;
            for (int i = 1; i <= 10; ++i)
                text += i == c.damagedLine ? std::string("0.3,") + (i < 10 ? eol : "")
                                           : std::to_string(i) + ", " + std::to_string(10 * i) + eol;
            const std::string path = tmp.writeText("pairs.var", text);
            std::vector<float> xs, ys;
            const ReadResult r = readPairs(path, 17000, xs, ys);
            ASSERT_TRUE(r);
            EXPECT_EQ(std::vector<long long>{c.damagedLine}, r.damagedLines);
            ASSERT_EQ(9u, xs.size());
            EXPECT_EQ(c.damagedLine == 1 ? 2.0f : 1.0f, xs.front());
            EXPECT_EQ(c.damagedLine == 10 ? 90.0f : 100.0f, ys.back());

            std::vector<float> x(17000, -7.0f), y(17000, -7.0f);
            ui::test::clearPopups();
            EXPECT_EQ(9, loadPairsReplacing(x.data(), y.data(), path.c_str(), 17000));
            // The value x = 5 sits at index 3 when a line before it was dropped, and at index 4
            // otherwise.
            EXPECT_EQ(5.0f, x[c.damagedLine <= 5 ? 3 : 4]);
            EXPECT_TRUE(popupShown("! Warning", "The file " + path +
                                                    " was read, but one line is damaged (no pair of numbers \"x, y\") "
                                                    "and passed over:\nline " +
                                                    std::to_string(c.damagedLine) + ": \"0.3,\""))
                << ui::test::lastPopup().text;
        }
    }
    // Pairs beyond what the arrays hold are left with a note.
    std::vector<float> x(10), y(10);
    ui::test::clearPopups();
    std::string twelve;
    for (int i = 1; i <= 12; ++i) twelve += std::to_string(i) + ", " + std::to_string(i) + "\n";
    EXPECT_EQ(9, loadPairsReplacing(x.data(), y.data(), tmp.writeText("long.var", twelve).c_str(), 10));
    EXPECT_TRUE(popupShown("!", "The text file holds more than 9 pairs, the most the panel's table holds: only its "
                                "first 9 were read."))
        << ui::test::lastPopup().text;
}

// A field is a number only when the whole field is one: each damaged line
// of the table, put among whole pairs (and as the last line the end of the
// file cuts off), is named and passed over; every value read is one the
// file holds. The file written by the program and cut inside its last
// number keeps the pairs before the cut only.
TEST_F(AsciiTraceTest, PairFilesTakeNoNumberTheLineDoesNotHold) {
    // None of these lines is two whole numbers split by one comma: they hold trailing text,
    // exponents cut short, hex, empty fields, other separators or a third field.
    const char* damagedLines[] = {
        "2.5abc, 1", "1, 2.5abc", "1, 2.5 7", "2.5 7, 1", "1, 1e",   "1, 1e+", "1e, 1",   "1, 1,5",
        "1,5 , 2",   "1, 0x10",   "0x10, 1",  "1, ",      ", 1",     "1; 2",   "1 2",     "1, 2, 3",
        "1, 2, ,",   "1, 2 #",    "- , 1",    "1, .",     "1, +",    "1, e5",  "1, 2x,",
    };
    for (const char* damaged : damagedLines) {
        for (bool last : {false, true}) {
            SCOPED_TRACE(std::string(damaged) + (last ? " (last line)" : ""));
            std::string text = "1, 10\n2, 20\n";
            text += std::string(damaged) + (last ? "" : "\n3, 30\n");
            const std::string path = tmp.writeText("damaged.var", text);
            std::vector<float> xs, ys;
            const ReadResult r = readPairs(path, 17000, xs, ys);
            ASSERT_TRUE(r);
            EXPECT_EQ(std::vector<long long>{3}, r.damagedLines);
            const std::vector<float> x = last ? std::vector<float>{1, 2} : std::vector<float>{1, 2, 3};
            const std::vector<float> y = last ? std::vector<float>{10, 20} : std::vector<float>{10, 20, 30};
            EXPECT_EQ(x, xs);
            EXPECT_EQ(y, ys);
            ASSERT_EQ(1u, r.notes.size());
            EXPECT_NE(std::string::npos, r.notes[0].text.find("line 3: \"" + std::string(damaged) + "\""))
                << r.notes[0].text;
        }
    }

    // The program's own export, cut at every byte of its last line
    // ("5.000000e-01, 5.714286e-0" of 0.005714286): no pair but whole ones is
    // ever taken, and the cut line is named.
    float x[2] = {0.25f, 0.5f}, y[2] = {0.0025f, 0.005714286f};
    const std::string whole = tmp.path("whole.var");
    // The export writes each pair in six-decimal exponent form, so the second line holds 0.5 and
    // 0.005714286 rounded to 5.714286e-03.
    ASSERT_EQ(1, twocolumnasciiwrite(x, y, whole.c_str(), 2));
    const std::string text = testing::readText(whole);
    const std::size_t lastLine = text.find('\n') + 1;
    ASSERT_EQ("5.000000e-01, 5.714286e-03\n", text.substr(lastLine));
    for (std::size_t cut = lastLine + 1; cut < text.size(); ++cut) {
        SCOPED_TRACE(text.substr(lastLine, cut - lastLine));
        std::vector<float> xs, ys;
        const ReadResult r = readPairs(tmp.writeText("cut.var", text.substr(0, cut)), 17000, xs, ys);
        ASSERT_TRUE(r);
        EXPECT_EQ(std::vector<float>{0.25f}, xs);
        EXPECT_EQ(std::vector<float>{0.0025f}, ys);
        EXPECT_EQ(std::vector<long long>{2}, r.damagedLines);
    }
    std::vector<float> xs, ys;
    ASSERT_TRUE(readPairs(whole, 17000, xs, ys));
    EXPECT_EQ((std::vector<float>{0.0025f, 0.005714286f}), ys);

    // The run-variance export ends its lines with a comma: those are pairs.
    ASSERT_TRUE(readPairs(tmp.writeText("series.var", "1.0e+00, 2.0e-01,\n3.0e+00, 4.0e-01, \n"), 17000, xs, ys));
    EXPECT_EQ((std::vector<float>{1.0f, 3.0f}), xs);
    EXPECT_EQ((std::vector<float>{0.2f, 0.4f}), ys);
}

// Line ends of old Macintosh files (CR alone) are line ends: a file of 40
// pairs is read whole, through the reader and the spectrum load alike.
TEST_F(AsciiTraceTest, PairFilesWithCrLineEndsAreReadWhole) {
    for (const bool finalEnd : {true, false}) {
        std::string text;
        // Lines end in CR alone. Without finalEnd the 40th line has no line end.
        for (int i = 1; i <= 40; ++i) text += std::to_string(i) + ", " + std::to_string(2 * i) + (i < 40 || finalEnd ? "\r" : "");
        const std::string path = tmp.writeText("mac.var", text);
        std::vector<float> xs, ys;
        const ReadResult r = readPairs(path, 17000, xs, ys);
        ASSERT_TRUE(r);
        if (!finalEnd) {
            // The last line without its line end is named, as any cut line is.
            EXPECT_EQ(std::vector<long long>{40}, r.damagedLines);
            EXPECT_EQ(39u, xs.size());
            continue;
        }
        EXPECT_TRUE(r.damagedLines.empty());
        EXPECT_TRUE(r.notes.empty());
        ASSERT_EQ(40u, xs.size());
        for (int i = 1; i <= 40; ++i) {
            EXPECT_EQ(float(i), xs[std::size_t(i - 1)]);
            EXPECT_EQ(float(2 * i), ys[std::size_t(i - 1)]);
        }
        std::vector<float> x(17000, -7.0f), y(17000, -7.0f);
        ui::test::clearPopups();
        EXPECT_EQ(40, loadPairsReplacing(x.data(), y.data(), path.c_str(), 17000));
        EXPECT_TRUE(ui::test::popups().empty());
        EXPECT_EQ(80.0f, y[39]);
    }
}

TEST_F(AsciiTraceTest, WritersReportFilesTheyCouldNotWrite) {
    float x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
    double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    const std::string path = tmp.path("pairs.txt");
    // Pairs are written one per line in six-decimal exponent form.
    EXPECT_EQ(1, twocolumnasciiwrite(x, y, path.c_str(), 3));
    EXPECT_EQ("1.000000e+00, 4.000000e+00\n2.000000e+00, 5.000000e+00\n3.000000e+00, 6.000000e+00\n",
              testing::readText(path));
    adinterval = 0.5f;
    // As the expected text shows, the double writer starts at index 1, writes 2 rows, and puts a
    // time column first that counts from 0 in steps of adinterval, 0.5.
    EXPECT_EQ(1, twocolumndoublewrite(a, b, path.c_str(), 1, 2));
    EXPECT_EQ("0.000000e+00, 2.000000e+00, 5.000000e+00\n5.000000e-01, 3.000000e+00, 6.000000e+00\n",
              testing::readText(path));
    ui::test::clearPopups();
    // A path in a folder that does not exist fails to open, so the writer returns 0 and shows the
    // standard no-folder message.
    EXPECT_EQ(0, twocolumnasciiwrite(x, y, tmp.path("no/such/dir.txt").c_str(), 3));
    EXPECT_EQ(testing::fileOpenFailedNoFolder(tmp.path("no/such/dir.txt")), ui::test::lastPopup().text);
    {
        // A full disk made in a scratch folder: the old file stays as it was.
        testing::FullDisk disk(tmp.path("disk"), 1);
        const std::string full = tmp.path("disk") + "/pairs.txt";
        std::ofstream(full) << "old\n";
        // The disk is filled after the old file is written, so writing 100000 pairs runs out of
        // space. The writer returns 0, and the old content remains.
        disk.fill();
        ui::test::clearPopups();
        std::vector<float> many(100000, 1.0f);
        EXPECT_EQ(0, twocolumnasciiwrite(many.data(), many.data(), full.c_str(), 100000));
        disk.release();
        EXPECT_EQ("! File error", ui::test::lastPopup().title);
        EXPECT_EQ("old\n", testing::readText(full));
    }
}

TEST_F(AsciiTraceTest, AutosaveAppendsOneBlockPerRun) {
    adinterval = 0.25f;
    ul_length = 3;
    fp_output[0] = 1;
    fp_output[1] = 2;
    fp_output[2] = 3;
    RK5_DATA = 0;
    const std::string path = tmp.path("auto.asc");
    // Each autosave appends a block of the interval line and then every sample, so two calls write
    // the same block twice.
    autoasciidatawrite(path.c_str());
    autoasciidatawrite(path.c_str());
    const std::string block = "0.25\n1.000000e+00\n2.000000e+00\n3.000000e+00\n";
    EXPECT_EQ(block + block, testing::readText(path));
    // With RK5_DATA at 2 the block is an ATF table of RKnumpts rows. Its times come from fp_x in
    // ms and are written as seconds, so 1.5 becomes 1.5000000000e-03.
    RK5_DATA = 2;
    RKnumpts = 2;
    fp_x[0] = 0.0f;
    fp_x[1] = 1.5f;
    autoasciidatawrite(path.c_str());
    EXPECT_NE(std::string::npos, testing::readText(path).find("ATF 1.0\n2 2\n"));
    EXPECT_NE(std::string::npos, testing::readText(path).find("1.5000000000e-03 2.000000e+00\n"));
    RK5_DATA = 0;
}

}  // namespace
}  // namespace ivale
