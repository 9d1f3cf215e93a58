// Dwell-time files: QUB DWT files written and read back, resolutions and
// derived files, bad files refused with nothing changed, EKDIST captures,
// one-column lists, conditional open times and the 2-D histograms.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/montecarlo.h"
#include "shared/dwell_list.h"
#include "files/dwell_lists.h"
#include "singlechannel/dwell_histograms_2d.h"
#include "singlechannel/dwell_imports.h"
#include "singlechannel/dwell_list_files.h"
#include "tests/singlechannel/sc_fixture.h"
#include "tests/file_error_text.h"

namespace ivale::testing {
namespace {

std::vector<float> listOf(const float* list, float count) {
    return std::vector<float>(list, list + static_cast<int>(count));
}

std::vector<std::string> linesOf(const std::string& path) {
    std::istringstream in(readText(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A DWT file from segments of (class, duration) pairs.
std::string dwtText(const std::vector<std::vector<std::pair<int, float>>>& segments, const char* eol = "\n") {
    std::string text;
    int s = 0;
    for (const auto& seg : segments) {
        text += "Segment: " + std::to_string(++s) + " Dwells: " + std::to_string(seg.size()) +
                "  Sampling(ms): 0.001" + eol;
        for (const auto& [cls, d] : seg) {
            char line[64];
            std::snprintf(line, sizeof line, "%d\t%f", cls, d);
            text += std::string(line) + eol;
        }
    }
    return text;
}

// Monte Carlo style dwell list: per channel a start marker, then (tag, ms).
void setDwellList(const std::vector<std::vector<std::pair<float, float>>>& channels) {
    i_numdwt = 0;
    i_numdwt_segments = 1;
    for (const auto& ch : channels) {
        dwtChannelStart();
        for (const auto& [tag, d] : ch) dwtAppend(d, tag);
    }
    dwtSegmentEnd();
}

class DwellFiles : public ScTest {
protected:
    void SetUp() override {
        ScTest::SetUp();
        f_openres = f_closedres = 0.0f;
    }
    // Lists that a refused file must leave as they are.
    void setSentinels() {
        setList(f_opentimes, f_numopens, {9.0f, 9.5f});
        setList(f_closedtimes, f_numcloses, {7.0f});
        f_opentimes0[0] = 9.0f;
        i_numrawopens0 = 1;
        i_numrawopens2 = 4;
    }
    void expectSentinels() {
        EXPECT_EQ(listOf(f_opentimes, f_numopens), (std::vector<float>{9.0f, 9.5f}));
        EXPECT_EQ(listOf(f_closedtimes, f_numcloses), (std::vector<float>{7.0f}));
        EXPECT_EQ(i_numrawopens0, 1);
        EXPECT_EQ(i_numrawopens2, 4);
    }
};

TEST_F(DwellFiles, MonteCarloListWrittenAndReadBackExactly) {
    // Channel 1: an opening through two open states (classes 1 and 2), a
    // closed period, another opening; channel 2: two openings.
    setDwellList({{{2.0f, 0.5f}, {3.0f, 0.25f}, {DWT_CLOSED, 2.0f}, {2.0f, 1.5f}},
                  {{2.0f, 0.75f}, {DWT_CLOSED, 4.0f}, {2.0f, 0.125f}}});
    const std::string path = tmp.path("run.dwt");
    ASSERT_EQ(ExportDWTFile(path.c_str()), 1);
    const std::vector<std::string> expected = {
        "Segment: 1 Dwells: 4  Sampling(ms): 0.001  Start(ms): 1000 ClassCount: 2   0.000000 0.500000 1.00000 1.0000",
        "1\t0.500000",
        "2\t0.250000",
        "0\t2.000000",
        "1\t1.500000",
        "Segment: 2 Dwells: 3  Sampling(ms): 0.001  Start(ms): 2000 ClassCount: 2   0.000000 0.500000 1.00000 1.0000",
        "1\t0.750000",
        "0\t4.000000",
        "1\t0.125000"};
    EXPECT_EQ(linesOf(path), expected);

    setSentinels();
    EXPECT_EQ(importdwtfile(path.c_str(), 1), 0);
    // The lists a Monte Carlo run keeps: openings through two states are one
    // opening; openings of different channels are never joined.
    EXPECT_EQ(listOf(f_opentimes, f_numopens), (std::vector<float>{0.75f, 1.5f, 0.75f, 0.125f}));
    EXPECT_EQ(listOf(f_closedtimes, f_numcloses), (std::vector<float>{2.0f, 4.0f}));
    EXPECT_EQ(listOf(f_opentimes0, i_numrawopens0), listOf(f_opentimes, f_numopens));
    EXPECT_EQ(listOf(f_opentimes1, i_numrawopens1), (std::vector<float>{0.5f, 1.5f, 0.75f, 0.125f}));
    EXPECT_EQ(listOf(f_opentimes2, i_numrawopens2), (std::vector<float>{0.25f}));
    EXPECT_FLOAT_EQ(max_activation, 4.875f);
    EXPECT_TRUE(ui::test::popups().empty());

    // Consecutive dwells of one class are summed into one line.
    setDwellList({{{DWT_CLOSED, 1.0f}, {DWT_CLOSED, 2.5f}, {2.0f, 3.0f}, {DWT_CLOSED, 4.0f}}});
    ExportDWTFile(path.c_str());
    const auto lines = linesOf(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "0\t3.500000");
    EXPECT_EQ(lines[0].rfind("Segment: 1 Dwells: 3 ", 0), 0u);
    // A dwell list without an end marker is written up to its count only.
    i_numdwt = 3;
    f_dwtfile[1][3] = 0.0f;
    ExportDWTFile(path.c_str());
    EXPECT_EQ(linesOf(path).size(), 2u);
    // A file that cannot be written is reported.
    ui::test::clearPopups();
    EXPECT_EQ(ExportDWTFile(tmp.path("missing/run.dwt").c_str()), 0);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder(tmp.path("missing/run.dwt"))));
}

TEST_F(DwellFiles, ResolutionJoinsShortDwellsToTheirNeighbours) {
    const struct {
        const char* name;
        float openres, closedres;
        std::vector<std::pair<int, float>> dwells;
        std::vector<float> opens, closes;
    } cases[] = {
        {"short opening inside a closing", 0.1f, 0.1f, {{0, 5.0f}, {1, 0.05f}, {0, 3.0f}}, {}, {8.05f}},
        {"short closing inside an opening", 0.1f, 0.1f, {{1, 2.0f}, {0, 0.05f}, {1, 1.0f}}, {3.05f}, {}},
        {"short first dwell dropped", 0.1f, 0.1f, {{1, 0.05f}, {0, 2.0f}, {1, 1.0f}}, {1.0f}, {2.0f}},
        {"consecutive openings joined", 0.1f, 0.1f, {{1, 1.0f}, {2, 0.5f}, {0, 1.0f}}, {1.5f}, {1.0f}},
    };
    for (const auto& c : cases) {
        f_openres = c.openres;
        f_closedres = c.closedres;
        const std::string path = tmp.writeText("case.dwt", dwtText({c.dwells}));
        importdwtfile(path.c_str(), 1);
        const auto opens = listOf(f_opentimes, f_numopens), closes = listOf(f_closedtimes, f_numcloses);
        ASSERT_EQ(opens.size(), c.opens.size()) << c.name;
        ASSERT_EQ(closes.size(), c.closes.size()) << c.name;
        for (std::size_t i = 0; i < opens.size(); ++i) EXPECT_FLOAT_EQ(opens[i], c.opens[i]) << c.name;
        for (std::size_t i = 0; i < closes.size(); ++i) EXPECT_FLOAT_EQ(closes[i], c.closes[i]) << c.name;
    }
    // Appending (reset 0) adds to the lists; CR LF line ends are read too.
    f_openres = f_closedres = 0.1f;
    const std::string path = tmp.writeText("crlf.dwt", dwtText({{{0, 1.0f}, {1, 2.0f}}}, "\r\n"));
    importdwtfile(path.c_str(), 0);
    EXPECT_EQ(f_numopens, 2.0f);
    EXPECT_FLOAT_EQ(f_opentimes[1], 2.0f);
    EXPECT_FLOAT_EQ(f_closedtimes[0], 1.0f);
}

TEST_F(DwellFiles, DerivedFilesFollowTheOptions) {
    DWT_All = DWT_IO = DWT_LO = DWT_Po = DWT_Act = 1;
    DWT_First = DWT_Last = 0;
    DWT_DELAY = 0.5f;
    // An .all file that already holds 7 segments: new ones are numbered from 8.
    tmp.writeText("out.all", dwtText(std::vector<std::vector<std::pair<int, float>>>(7, {{0, 1.0f}})));
    const std::string input = tmp.writeText(
        "in.dwt", dwtText({{{1, 1.0f}, {0, 2.0f}, {1, 3.0f}, {0, 4.0f}}, {{1, 5.0f}, {0, 6.0f}}}));
    ui::test::queueFile(tmp.path("out.all"));
    importdwtfile(input.c_str(), 1);
    const auto all = linesOf(tmp.path("out.all"));
    // The 2-dwell segment is left out (neither end kept); of the first, the two
    // middle dwells are written.
    ASSERT_EQ(all.size(), 14u + 3u);
    EXPECT_EQ(all[14], "Segment: 8 Dwells: 2");
    EXPECT_EQ(all[15], "0      2.000000");
    EXPECT_EQ(all[16], "1      3.000000");
    EXPECT_EQ(linesOf(tmp.path("out.IO")),
              (std::vector<std::string>{"ATF 1.0", "2 1", "\"Type=\"", "\"Comment=\"", "\"Initial Open Interval (ms)\"",
                                        "1.000000"}));
    EXPECT_EQ(linesOf(tmp.path("out.IC")).back(), "2.000000");
    EXPECT_EQ(linesOf(tmp.path("out.LO")).back(), "3.000000");
    EXPECT_EQ(linesOf(tmp.path("out.LC")).back(), "4.000000");
    const auto act = linesOf(tmp.path("out.act"));
    ASSERT_EQ(act.size(), 7u);
    EXPECT_EQ(act[5], "1.000000e+01");
    EXPECT_EQ(act[6], "1.100000e+01");
    const auto po = linesOf(tmp.path("out.po"));
    EXPECT_EQ(po[5], "4.000000e-01");
    // A second import appends without a second header.
    ui::test::queueFile(tmp.path("out.all"));
    importdwtfile(input.c_str(), 1);
    EXPECT_EQ(linesOf(tmp.path("out.IO")).size(), 7u);

    // With both ends kept the delay goes to the first dwell.
    DWT_First = DWT_Last = 1;
    DWT_IO = DWT_LO = DWT_Po = DWT_Act = 0;
    ui::test::queueFile(tmp.path("two.all"));
    importdwtfile(input.c_str(), 1);
    EXPECT_EQ(linesOf(tmp.path("two.all"))[1], "1      1.500000");

    // Writing .all onto the file being read is refused; so is a cancelled
    // popup, with the lists unchanged.
    setSentinels();
    const std::string same = tmp.writeText("same.all", dwtText({{{1, 1.0f}}}));
    ui::test::queueFile(same);
    importdwtfile(same.c_str(), 1);
    EXPECT_TRUE(popupShown("! Warning", "You cannot write export intervals to the same file you are reading."));
    ui::test::queueCancel();
    importdwtfile(input.c_str(), 1);
    expectSentinels();
    EXPECT_EQ(linesOf(same).size(), 2u);
}

TEST_F(DwellFiles, DerivedFileNamesKeepDotsInFolderNames) {
    DWT_Act = 1;
    std::filesystem::create_directories(tmp.path("run.2"));
    const std::string input = tmp.writeText("in.dwt", dwtText({{{1, 1.0f}}}));
    ui::test::queueFile(tmp.path("run.2/cell"));
    importdwtfile(input.c_str(), 1);
    EXPECT_TRUE(std::filesystem::exists(tmp.path("run.2/cell.act")));
    EXPECT_FALSE(std::filesystem::exists(tmp.path("run.act")));
}

TEST_F(DwellFiles, BadDwtFilesAreRefusedWithNothingChanged) {
    const struct {
        const char* name;
        const char* text;
        const char* where;
    } bad[] = {
        {"bad01_empty.dwt", "", "no \"Segment:\" line"},
        {"bad02_header_text.dwt", "QUB idealized data\nSegment: 1 Dwells: 1\n0 1.0\n", "line 1:"},
        {"bad03_segment_line.dwt", "Segment: one Dwells: 2\n0 1\n1 2\n", "line 1:"},
        {"bad04_dwell_line.dwt", "Segment: 1 Dwells: 2\n0 1.5\nopen 2.0\n", "line 3:"},
        {"bad05_too_few.dwt", "Segment: 1 Dwells: 3\n0 1\n1 2\nSegment: 2 Dwells: 1\n0 1\n", "line 4:"},
        {"bad06_too_many.dwt", "Segment: 1 Dwells: 1\n0 1\n1 2\n", "line 3:"},
        {"bad07_cut_short.dwt", "Segment: 1 Dwells: 2\n0 1\n", "end of file"},
        {"bad08_not_a_number.dwt", "Segment: 1 Dwells: 1\n0 nan\n", "line 2:"},
        {"bad09_real_class.dwt", "Segment: 1 Dwells: 1\n1.0 2.5\n", "line 2:"},
        {"bad10_negative_count.dwt", "Segment: 1 Dwells: -1\n", "line 1:"},
        // Durations are decimal numbers, each a whole field, as every reader
        // takes them: "0x10" is not 16 ms, "1,5" not 1.5.
        {"bad12_hex_duration.dwt", "Segment: 1 Dwells: 2\n0 1.5\n1 0x10\n", "line 3:"},
        {"bad13_comma_duration.dwt", "Segment: 1 Dwells: 1\n0 1,5\n", "line 2:"},
        {"bad14_duration_and_word.dwt", "Segment: 1 Dwells: 1\n0 2.5ms\n", "line 2:"},
    };
    for (const auto& b : bad) {
        setSentinels();
        ui::test::clearPopups();
        const std::string path = tmp.writeText(b.name, b.text);
        EXPECT_EQ(importdwtfile(path.c_str(), 1), -1) << b.name;
        ASSERT_EQ(ui::test::popups().size(), 1u) << b.name;
        const auto popup = ui::test::lastPopup();
        EXPECT_EQ(popup.title, "! File error") << b.name;
        EXPECT_NE(popup.text.find(b.where), std::string::npos) << b.name << ": " << popup.text;
        EXPECT_NE(popup.text.find("Nothing was changed."), std::string::npos) << b.name;
        expectSentinels();
        // The conditional import and the 2-D histograms refuse it as well.
        EXPECT_EQ(dwtcorrelationsfile(path.c_str(), 0), -1) << b.name;
        EXPECT_EQ(DDDdwtfile(path.c_str(), 1), -1) << b.name;
        expectSentinels();
    }
    ui::test::clearPopups();
    EXPECT_EQ(importdwtfile(tmp.path("bad11_missing.dwt").c_str(), 1), -1);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedMissing(tmp.path("bad11_missing.dwt"))));
    expectSentinels();
}

TEST_F(DwellFiles, DwtDialogReadsSeveralFilesOrNone) {
    const std::string a = tmp.writeText("a.dwt", dwtText({{{1, 1.0f}, {0, 2.0f}, {1, 3.0f}}}));
    const std::string b = tmp.writeText("b.dwt", dwtText({{{1, 4.0f}}}));
    const std::string c = tmp.writeText("c.dwt", dwtText({{{1, 5.0f}}}));
    setSentinels();
    ui::test::fireEvent(panelHandleSC, SC_IMPORTDWT, ui::EVENT_COMMIT);
    int append = 0;
    ui::getCtrlVal(panelHandleDWT, DWT_APPEND, append);
    EXPECT_EQ(append, 1);
    ui::test::queueAnswer({ui::test::Answer::Files, "", {a, b, c}});
    ui::test::fireEvent(panelHandleDWT, DWT_OK, ui::EVENT_COMMIT);
    EXPECT_EQ(listOf(f_opentimes, f_numopens), (std::vector<float>{1.0f, 3.0f, 4.0f, 5.0f}));
    EXPECT_STREQ(datafilename, a.c_str());
    std::string shown;
    ui::getCtrlVal(panelHandleSC, SC_DATAFILE, shown);
    EXPECT_EQ(shown, a);
    EXPECT_EQ(DWT_Append, 0);
    ui::getCtrlVal(panelHandleDWT, DWT_APPEND, append);
    EXPECT_EQ(append, 0);
    double intervals = 0.0;
    ui::getCtrlVal(panelHandleSC, SC_OPENNUM, intervals);
    EXPECT_EQ(intervals, 4.0);

    // One bad file among several: none is read.
    const std::string bad = tmp.writeText("bad.dwt", "Segment: 1 Dwells: 2\n1 1.0\n");
    setSentinels();
    ui::test::queueAnswer({ui::test::Answer::Files, "", {a, bad}});
    ui::test::fireEvent(panelHandleDWT, DWT_OK, ui::EVENT_COMMIT);
    expectSentinels();

    // Cancelled in the file popup: the options stay as chosen, the working
    // list selector shows 0 and nothing is redrawn.
    ui::setCtrlVal(panelHandleSC, SC_WORKLIST, 2);
    ui::setCtrlVal(panelHandleDWT, DWT_ALL, 1);
    ui::deleteGraphPlot(panelHandleSC, SC_OPENGRAPH, -1);
    ui::test::queueCancel();
    ui::test::fireEvent(panelHandleDWT, DWT_OK, ui::EVENT_COMMIT);
    EXPECT_EQ(DWT_All, 1);
    int worklist = -1, plots = -1;
    ui::getCtrlVal(panelHandleSC, SC_WORKLIST, worklist);
    ui::getNumGraphPlots(panelHandleSC, SC_OPENGRAPH, plots);
    EXPECT_EQ(worklist, 0);
    EXPECT_EQ(plots, 0);
}

TEST_F(DwellFiles, EkdistCapturesBecomeTheDwellList) {
    // One continuous list; the repeated index 2 counts once.
    const std::string capture = tmp.writeText("capture.txt",
                                              "EKDIST results\n"
                                              "  1   0.500   2.00\n"
                                              "  2   1.500   0.00\n"
                                              "  2   1.500   0.00\n"
                                              "  3   0.250   2.00\n");
    setList(f_opentimes, f_numopens, {1.0f});
    ui::test::queueFile(capture);
    ui::test::queueNo();
    ui::test::queueYes();
    ui::test::queueFile(tmp.path("capture.dwt"));
    FxnSCImportEKDIST(panelHandleSC, SC_IMPORTEKDIST, ui::EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(i_numdwt, 4);
    EXPECT_EQ(f_dwtfile[1][0], DWT_CHANNEL_START);
    EXPECT_EQ(f_dwtfile[0][0], 0.0f);
    EXPECT_EQ(std::vector<float>(f_dwtfile[0] + 1, f_dwtfile[0] + 4), (std::vector<float>{0.5f, 1.5f, 0.25f}));
    EXPECT_EQ(std::vector<float>(f_dwtfile[1] + 1, f_dwtfile[1] + 4), (std::vector<float>{2.0f, 1.0f, 2.0f}));
    EXPECT_EQ(f_numopens, 0.0f);
    const auto lines = linesOf(tmp.path("capture.dwt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Segment: 0 Dwells: 3 ", 0), 0u);
    EXPECT_EQ(lines[3], "1\t0.250000");
    // The export popup offers the capture's name with ".dwt".
    bool offered = false;
    for (const auto& p : ui::test::popups()) offered = offered || p.text == "capture.dwt";
    EXPECT_TRUE(offered);

    // Bursts: each "BURS" heading is followed by five lines; the previous
    // burst loses its last two entries and a new segment starts.
    const std::string bursts = tmp.writeText("bursts.txt",
                                             "BURST 1\nh\nh\nh\nh\nh\n"
                                             "1 0.5 1.0 0\n2 2.0 0.0 0\n3 0.3 1.0 0\n4 9.0 0.0 0\n"
                                             "BURST 2\nh\nh\nh\nh\nh\n"
                                             "4 0.6 1.0 0\n5 1.1 0.0 0\n");
    ui::test::queueFile(bursts);
    ui::test::queueYes();
    ui::test::queueCancel();
    FxnSCImportEKDIST(panelHandleSC, SC_IMPORTEKDIST, ui::EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(i_numdwt, 6);
    EXPECT_EQ(std::vector<float>(f_dwtfile[1], f_dwtfile[1] + 6),
              (std::vector<float>{DWT_CHANNEL_START, 2.0f, 1.0f, DWT_CHANNEL_START, 2.0f, 1.0f}));
    EXPECT_EQ(std::vector<float>(f_dwtfile[0], f_dwtfile[0] + 6), (std::vector<float>{1.0f, 0.5f, 2.0f, 2.0f, 0.6f, 1.1f}));

    // A capture without intervals changes nothing.
    const std::string empty = tmp.writeText("empty.txt", "nothing to see\n");
    ui::test::clearPopups();
    ui::test::queueFile(empty);
    ui::test::queueNo();
    ui::test::queueYes();
    FxnSCImportEKDIST(panelHandleSC, SC_IMPORTEKDIST, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(i_numdwt, 6);
    EXPECT_EQ(f_dwtfile[0][1], 0.5f);
    EXPECT_EQ(ui::test::lastPopup().title, "! File error");
    FxnSCImportEKDIST(panelHandleSC, SC_IMPORTEKDIST, ui::EVENT_RIGHT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(ui::test::lastPopup().text,
              "Import single channel dwell time values from EKDIST screen capture text file .");
}

// Every dwell-time import that reads its file names the data file after it,
// and the single-channel panel's data-file box says so; a file refused
// leaves both.
TEST_F(DwellFiles, ADwellFileReadIsTheDataFileTheSingleChannelPanelShows) {
    const std::string ekdist = tmp.writeText("capture.txt", "EKDIST results\n  1   0.500   2.00\n  2   1.500   0.00\n");
    const std::string conditional =
        tmp.writeText("cond.dwt", dwtText({{{1, 2.0f}, {0, 0.5f}, {1, 3.0f}, {0, 5.0f}, {1, 4.0f}}}));
    const struct {
        const char* what;
        std::string file;
        std::function<void(const std::string&)> import;
    } cases[] = {
        {"Import EKDIST", ekdist,
         [](const std::string& file) {
             ui::test::queueFile(file);
             ui::test::queueNo();
             ui::test::queueYes();     // one continuous list
             ui::test::queueCancel();  // no DWT export
             ui::test::fireEvent(panelHandleSC, SC_IMPORTEKDIST, ui::EVENT_COMMIT);
         }},
        {"Import conditional openings", conditional,
         [](const std::string& file) {
             ui::test::queueFile(file);
             ui::test::fireEvent(panelHandleCorr, CORR_IMPORT, ui::EVENT_COMMIT);
         }},
    };
    testing::keep(datafilename);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        copyToBuffer(datafilename, "/data/recording.abf");
        ui::setCtrlVal(panelHandleSC, SC_DATAFILE, datafilename);
        // Refused: nothing named.
        c.import(tmp.writeText("refused.txt", "nothing to see\n"));
        ui::test::clearAnswers();
        std::string shown;
        ui::getCtrlVal(panelHandleSC, SC_DATAFILE, shown);
        EXPECT_EQ(shown, "/data/recording.abf");
        EXPECT_STREQ(datafilename, "/data/recording.abf");
        // Read: the file is the data file, and shown.
        c.import(c.file);
        ui::test::clearAnswers();
        EXPECT_EQ(std::string(datafilename), c.file);
        ui::getCtrlVal(panelHandleSC, SC_DATAFILE, shown);
        EXPECT_EQ(shown, c.file);
    }
}

TEST_F(DwellFiles, OneColumnListsAreReadOrRefusedWhole) {
    std::vector<float> list(1000, 1.0f);
    std::string values;
    for (int i = 1; i <= 20; ++i) values += std::to_string(i * 0.5) + "\n";
    const std::string plain = tmp.writeText("plain.txt", values);
    // Appended after 500 values already loaded.
    EXPECT_EQ(importascii(list.data(), plain.c_str(), 0, 500.0f), 520);
    EXPECT_EQ(list[500], 0.5f);
    EXPECT_EQ(list[519], 10.0f);
    EXPECT_EQ(list[499], 1.0f);
    // ATF header, one column.
    const std::string atf = tmp.writeText("list.atf", "ATF 1.0\r\n2 1\r\n\"Type=\"\r\n\"Comment=\"\r\n\"Open Times (ms)\"\r\n"
                                                      "2.5\r\n3.5\r\n");
    EXPECT_EQ(importascii(list.data(), atf.c_str(), 1, 520.0f), 2);
    EXPECT_EQ(list[1], 3.5f);
    // Two columns: a warning and the first value of each row.
    const std::string two = tmp.writeText("two.atf", "ATF 1.0\n2 2\n\"Type=\"\n\"Comment=\"\n\"a\" \"b\"\n1 10\n2 20\n3 30\n");
    EXPECT_EQ(importascii(list.data(), two.c_str(), 1, 0.0f), 3);
    EXPECT_TRUE(popupShown("! Warning", "You cannot import more than 1 column ascii files with this option"));
    EXPECT_EQ(list[2], 3.0f);
    // A single value: no list.
    EXPECT_EQ(importascii(list.data(), tmp.writeText("one.txt", "4.0\n").c_str(), 1, 3.0f), 0);
    // Refused: a line that is not a number, or a file that does not open;
    // the count stays and nothing is stored.
    list.assign(1000, 1.0f);
    ui::test::clearPopups();
    EXPECT_EQ(importascii(list.data(), tmp.writeText("bad.txt", "1.0\n2.0\nthree\n").c_str(), 1, 42.0f), 42);
    EXPECT_EQ(list[0], 1.0f);
    EXPECT_EQ(ui::test::lastPopup().title, "! File error");
    EXPECT_NE(ui::test::lastPopup().text.find("line 3"), std::string::npos);
    EXPECT_EQ(importascii(list.data(), tmp.path("nofile.txt").c_str(), 1, 42.0f), 42);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedMissing(tmp.path("nofile.txt"))));
}

// An interval is a number only when its whole field is one: a line that
// holds more, or a notation the lists do not use, refuses the list naming
// the line, plain or as the first column of an ATF file of two columns.
TEST_F(DwellFiles, OneColumnListsTakeNoNumberTheLineDoesNotHold) {
    const char* damagedFields[] = {"2.5abc", "1,5", "2.5 7", "1e", "1e+", "0x10", "3 ms"};
    for (const char* damaged : damagedFields) {
        for (const bool atf : {false, true}) {
            // In a file of columns a blank ends the first field.
            if (atf && std::string(damaged).find(' ') != std::string::npos) continue;
            SCOPED_TRACE(std::string(damaged) + (atf ? " (ATF)" : ""));
            const std::string head = atf ? "ATF 1.0\n0 2\n\"a\"\t\"b\"\n" : "";
            const std::string row = std::string(damaged) + (atf ? "\t9\n" : "\n");
            const int line = atf ? 6 : 3;
            const std::string path =
                tmp.writeText("damaged.txt", head + (atf ? "1.5\t9\n2.5\t9\n" : "1.5\n2.5\n") + row + "4.5\n");
            std::vector<float> list(1000, 1.0f);
            ui::test::clearPopups();
            EXPECT_EQ(importascii(list.data(), path.c_str(), 1, 42.0f), 42);
            EXPECT_EQ(list[0], 1.0f);
            EXPECT_EQ(ui::test::lastPopup().title, "! File error");
            EXPECT_NE(ui::test::lastPopup().text.find("line " + std::to_string(line) + ": not a number."),
                      std::string::npos)
                << ui::test::lastPopup().text;
        }
    }
    // Blanks around a number, and the further columns of an ATF file, are
    // no part of it.
    std::vector<float> list(1000, 1.0f);
    EXPECT_EQ(importascii(list.data(), tmp.writeText("blanks.txt", " 1.5 \n2.5\t\n").c_str(), 1, 0.0f), 2);
    EXPECT_EQ(list[0], 1.5f);
    EXPECT_EQ(list[1], 2.5f);
    const std::string atf = tmp.writeText("columns.atf", "ATF 1.0\n0 3\n\"a\" \"b\" \"c\"\n 1.5\t2,5 x\n2.5 7 8\n");
    EXPECT_EQ(importascii(list.data(), atf.c_str(), 1, 0.0f), 2);
    EXPECT_EQ(list[0], 1.5f);
    EXPECT_EQ(list[1], 2.5f);
}

TEST_F(DwellFiles, AsciiImportThroughTheHistogramDialog) {
    const std::string path = tmp.writeText("opens.txt", "1.0\n2.0\n3.0\n");
    setList(f_opentimes, f_numopens, std::vector<float>(500, 0.25f));
    ui::test::fireEvent(panelHandleSC, SC_IMPORTASCII, ui::EVENT_COMMIT);
    ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 1);
    ui::setCtrlVal(panelHandleHisto, HISTO_DESTINATION, 0);
    ui::test::queueFile(path);
    ui::test::fireEvent(panelHandleHisto, HISTO_OK, ui::EVENT_COMMIT);
    EXPECT_EQ(close_histo, 1);
    EXPECT_EQ(f_numopens, 503.0f);
    EXPECT_EQ(f_opentimes[502], 3.0f);
    EXPECT_EQ(i_numrawopens0, 503);
    EXPECT_EQ(f_opentimes0[500], 1.0f);
    // The dialog shows the choices next time; two kinds at once are refused.
    ui::test::fireEvent(panelHandleSC, SC_IMPORTASCII, ui::EVENT_COMMIT);
    int open = 0;
    ui::getCtrlVal(panelHandleHisto, HISTO_OPEN, open);
    EXPECT_EQ(open, 1);
    ui::setCtrlVal(panelHandleHisto, HISTO_CLOSED, 1);
    ui::test::fireEvent(panelHandleHisto, HISTO_OK, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupShown("! Warning", "You must import each array of channel open/closed/burst/etc times individually."));
    EXPECT_EQ(f_numopens, 503.0f);
}

TEST_F(DwellFiles, ConditionalOpenTimesByTheAdjacentClosedTime) {
    f_minclosedcorr = 0.1f;
    f_maxclosedcorr = 1.0f;
    f_corropenres = 0.05f;
    const std::string path = tmp.writeText(
        "cond.dwt", dwtText({{{1, 2.0f}, {0, 0.5f}, {1, 3.0f}, {0, 5.0f}, {1, 4.0f}, {0, 0.1f}, {1, 0.04f}},
                             {{1, 6.0f}, {0, 1.0f}, {1, 7.0f}}}));
    setList(f_closedtimes, f_numcloses, {8.0f});
    i_precedecorr = 1;
    dwtcorrelationsfile(path.c_str(), 0);
    EXPECT_EQ(listOf(f_opentimes, f_numopens), (std::vector<float>{3.0f}));   // 0.04 is too short; 1.0 is not < 1
    EXPECT_EQ(listOf(f_opentimes0, i_numrawopens0), (std::vector<float>{3.0f}));
    EXPECT_EQ(f_numcloses, 1.0f);
    i_precedecorr = 0;
    dwtcorrelationsfile(path.c_str(), 0);
    EXPECT_EQ(listOf(f_opentimes, f_numopens), (std::vector<float>{2.0f, 4.0f}));
    // An opening that begins a segment counts as preceded by 0 ms.
    i_precedecorr = 1;
    f_minclosedcorr = 0.0f;
    dwtcorrelationsfile(path.c_str(), 0);
    EXPECT_EQ(listOf(f_opentimes, f_numopens), (std::vector<float>{2.0f, 3.0f, 6.0f}));
}

TEST_F(DwellFiles, TwoDimensionalHistogramsCountTimeAndDuration) {
    LOGLIN = 0;
    ui::setCtrlVal(panelHandleSC, SC_TSTART, 0.0f);
    ui::setCtrlVal(panelHandleSC, SC_MAXACT, 10.0f);
    ui::setCtrlVal(panelHandleSC, SC_NUMTIMEBINS, 5);
    ui::setCtrlVal(panelHandleSC, SC_OSTART, 0.0f);
    ui::setCtrlVal(panelHandleSC, SC_OSTOP, 4.0f);
    ui::setCtrlVal(panelHandleSC, SC_NUMOBINS, 4);
    ui::setCtrlVal(panelHandleSC, SC_CSTART, 0.0f);
    ui::setCtrlVal(panelHandleSC, SC_CSTOP, 10.0f);
    ui::setCtrlVal(panelHandleSC, SC_NUMCBINS, 2);
    // Open 1.5 ends at 1.5 (time bin 0, duration bin 1); closed 3 ends at 4.5
    // (time bin 2, duration bin 0); open 0.5 ends at 5.0 (time bin 2, duration 0).
    const std::string path = tmp.writeText("ddd.dwt", dwtText({{{1, 1.5f}, {0, 3.0f}, {1, 0.5f}}}));
    ASSERT_EQ(DDDdwtfile(path.c_str(), 1), 0);
    EXPECT_EQ(i_totopens, 2);
    EXPECT_EQ(i_totcloses, 1);
    EXPECT_EQ(ohistogram[0][1], 1.0f);
    EXPECT_EQ(ohistogram[2][0], 1.0f);
    EXPECT_EQ(chistogram[2][0], 1.0f);
    float width = 0.0f;
    ui::getCtrlVal(panelHandleSC, SC_TBIN, width);
    EXPECT_EQ(width, 2.0f);
    std::strcpy(datafilename, tmp.path("cell.3d").c_str());
    DDDdwtout(datafilename);
    const auto open = linesOf(tmp.path("cell.o3d"));
    ASSERT_EQ(open.size(), 1u + 5u * 4u);
    EXPECT_EQ(open[0], "time,duration,#open");
    EXPECT_EQ(open[1 + 0 * 4 + 1], "1.000000, 1.500000, 1.000000 ");
    EXPECT_EQ(linesOf(tmp.path("cell.c3d")).size(), 1u + 5u * 2u);
    // The 3-D export builds them from the last DWT file imported.
    importdwtfile(path.c_str(), 1);
    ui::test::queueFile(tmp.path("again.3d"));
    ui::test::fireEvent(panelHandleSC, SC_EXPORT3D, ui::EVENT_COMMIT);
    EXPECT_EQ(linesOf(tmp.path("again.o3d")), open);
}

}  // namespace
}  // namespace ivale::testing
