// Episode navigation across a multi-episode file, and the partial-read panel
// driven through its controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "shared/shared_state.h"
#include "shared/trace_commands.h"
#include "shared/datafile_state.h"
#include "analysis/episodes.h"
#include "shared/files_state.h"
#include "shared/partial_read.h"
#include "model_uir.h"
#include "shared/rc_state.h"
#include "tests/files/panels_fixture.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

using testing::popupShown;
namespace uit = ui::test;

class EpisodeTest : public testing::PanelsTest {
protected:
    // SetUp writes a ten-sweep ABF file of 200 samples per channel and points datafilename at it.
    // It then reads episode 1 into fp_output with READANDPARSE and AUTORSCM off, so each test
    // starts from the file's own first episode.
    void SetUp() override {
        PanelsTest::SetUp();
        READANDPARSE = 0;
        AUTORSCM = 0;
        std::strcpy(currentpanel, "AN");
        testing::AbfSpec s;
        s.version = 1.5f;
        s.format = 1;
        s.sweeps = 10;
        s.samplesPerChannel = 200;
        // ASSERT_TRUE ends SetUp here if the path cannot be copied into datafilename, so no read
        // runs on a stale name.
        ASSERT_TRUE(copyToBuffer(datafilename, tmp.writeBytes("ten.abf", testing::makeAbf(s))));
        // currentsection is set before the read, so the reader takes episode 1; the first test
        // checks this through shownEpisode.
        currentsection = 1;
        ASSERT_TRUE(stfileread32(fp_output, MAXDATAPTS));
    }
    // The episode fp_output holds, by its first samples.
    static int shownEpisode() {
        // Samples 0 and 5 of channel 0 are compared with the writer's pattern for each of the ten
        // episodes. The result is 0 when none matches, as after fp_output is overwritten or
        // corrected.
        for (int e = 1; e <= 10; ++e)
            if (fp_output[0] == testing::abfFloatPattern(e, 0, 0) && fp_output[5] == testing::abfFloatPattern(e, 0, 5))
                return e;
        return 0;
    }
    // press sends a commit event, so the control's callback runs as for a click. type only sets
    // the value with no event, so nothing is read until a later press.
    static void press(int panel, int button) { uit::fireEvent(panel, button, ui::EVENT_COMMIT); }
    static void type(int panel, int box, int episode) { ui::setCtrlVal(panel, box, episode); }
};

TEST_F(EpisodeTest, NavigationWrapsAroundTheFile) {
    ASSERT_EQ(1, shownEpisode());
    EXPECT_EQ(10, numepisodes);
    press(panelHandleAn, ANALYSIS_LASTSECTION);   // previous from 1: the last
    EXPECT_EQ(10, currentsection);
    EXPECT_EQ(10, shownEpisode());
    press(panelHandleAn, ANALYSIS_NEXTSECTION);   // next from 10: the first
    EXPECT_EQ(1, shownEpisode());
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    EXPECT_EQ(2, shownEpisode());
    press(panelHandleAn, ANALYSIS_END);
    EXPECT_EQ(10, shownEpisode());
    press(panelHandleAn, ANALYSIS_HOME);
    EXPECT_EQ(1, shownEpisode());

    type(panelHandleAn, ANALYSIS_EPISODE, 0);   // typed 0: the last
    press(panelHandleAn, ANALYSIS_SECTIONREAD);
    EXPECT_EQ(10, shownEpisode());
    type(panelHandleAn, ANALYSIS_EPISODE, 15);   // typed past the end: the first
    press(panelHandleAn, ANALYSIS_SECTIONREAD);
    EXPECT_EQ(1, shownEpisode());
    type(panelHandleAn, ANALYSIS_EPISODE, 7);
    press(panelHandleAn, ANALYSIS_SECTIONREAD);
    EXPECT_EQ(7, shownEpisode());
    // The read was started from the analysis panel, yet the variance panel's box also shows 7.
    int box = 0;
    ui::getCtrlVal(panelHandleVar, VAR_EPISODE, box);
    EXPECT_EQ(7, box) << "every episode box follows";

    // The variance panel's buttons take its own box.
    type(panelHandleVar, VAR_EPISODE, 4);
    // Next from the typed 4 gives 5, not 8, so the press counts from that panel's box rather than
    // from currentsection, which is still 7.
    press(panelHandleVar, VAR_NEXTSECTION);
    EXPECT_EQ(5, shownEpisode());
    // No step of the navigation, including the wrapped and out-of-range ones, showed a message.
    EXPECT_TRUE(uit::popups().empty());
}

TEST_F(EpisodeTest, TypingTheCurrentEpisodeRereadsNothing) {
    // fp_output[0] is overwritten first. Any reread would restore the file's pattern, so a value
    // still at -99 shows that nothing was read.
    fp_output[0] = -99.0f;
    type(panelHandleAn, ANALYSIS_EPISODE, 1);
    press(panelHandleAn, ANALYSIS_SECTIONREAD);
    EXPECT_EQ(-99.0f, fp_output[0]);
}

TEST_F(EpisodeTest, AutomaticCorrectionMarksEveryNewEpisode) {
    AUTORSCM = 1;
    // RC_CORRECTED is cleared first, so the 1 checked below can only come from this press.
    RC_CORRECTED = 0;
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    EXPECT_EQ(2, currentsection);   // the trace itself is corrected, so no longer the file's pattern
    EXPECT_EQ(1, RC_CORRECTED);
    AUTORSCM = 0;
}

TEST_F(EpisodeTest, AFailedReadKeepsTheEpisodeShown) {
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    ASSERT_EQ(2, currentsection);
    // With the file gone, the next read fails. The test then checks that the episode, the trace,
    // the episode box and exactly one message all stay as for episode 2.
    std::filesystem::remove(tmp.path("ten.abf"));
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    EXPECT_EQ(2, currentsection);
    EXPECT_EQ(2, shownEpisode());
    int box = 0;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_EPISODE, box);
    EXPECT_EQ(2, box);
    EXPECT_EQ(1u, uit::popups().size());

    // An empty file name is refused with its own message before any read is tried.
    datafilename[0] = '\0';
    uit::clearPopups();
    press(panelHandleAn, ANALYSIS_HOME);
    EXPECT_TRUE(popupShown("!", "No data file is loaded; there is no episode to read."));
}

// With the automatic series-resistance correction on, a read that fails
// leaves the corrected episode as it was: it is not corrected a second time,
// from any of the commands that read an episode.
TEST_F(EpisodeTest, AFailedReadDoesNotCorrectTheTraceAgain) {
    AUTORSCM = 1;
    DATAPRESENT = 1;
    expmodel = 0;
    AUTOSAVEMEASURES = 0;
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    ASSERT_EQ(2, currentsection);
    ASSERT_EQ(1, RC_CORRECTED);
    // One episode is 200 samples; this copy holds the corrected trace, which each failed read
    // below must leave equal.
    const std::vector<float> corrected(fp_output, fp_output + 200);
    // The corrected trace differs from the file's pattern. So an unchanged trace later shows that
    // no second correction ran, and not merely that nothing was read.
    ASSERT_NE(testing::abfFloatPattern(2, 0, 0), corrected[0]) << "the episode was corrected";
    std::filesystem::remove(tmp.path("ten.abf"));
    const struct {
        const char* what;
        int panel, control;
    } reads[] = {{"next", panelHandleAn, ANALYSIS_NEXTSECTION},
                 {"previous", panelHandleAn, ANALYSIS_LASTSECTION},
                 {"first", panelHandleAn, ANALYSIS_HOME},
                 {"last", panelHandleVar, VAR_END},
                 {"analyse next", panelHandleAn, ANALYSIS_ANALYZENEXT},
                 {"automatic analysis", panelHandleAn, ANALYSIS_AUTOANALYZE}};
    // Popups are cleared for each command, so the count of one checks that each failed read gives
    // just its own message.
    for (const auto& r : reads) {
        SCOPED_TRACE(r.what);
        uit::clearPopups();
        press(r.panel, r.control);
        EXPECT_EQ(2, currentsection);
        EXPECT_EQ(1, RC_CORRECTED);
        EXPECT_EQ(200, ul_length);
        EXPECT_TRUE(std::equal(corrected.begin(), corrected.end(), fp_output));
        EXPECT_EQ(1u, uit::popups().size()) << "the reader's message";
    }
    AUTORSCM = 0;
}

TEST_F(EpisodeTest, HelpTexts) {
    uit::fireEvent(panelHandleAn, ANALYSIS_LASTSECTION, ui::EVENT_RIGHT_CLICK);
    EXPECT_TRUE(popupShown("? Help", "Read previous section of multi-episode file.\n\nPageDown is a hot-key that "
                                     "activates this button."));
    EXPECT_EQ(1, shownEpisode()) << "a right click reads nothing";
}

// ---------------------------------------------------------------- partial read
class PartialReadPanelTest : public testing::PanelsTest {
protected:
    // N is ten million samples of one channel at an interval of 0.01.
    static constexpr int N = 10000000;
    void SetUp() override {
        PanelsTest::SetUp();
        numsamples = N;
        numchannels = 1;
        adinterval = 0.01f;
        PARSEMAXPTSREAD = 0;
        // Skip factor 5 gives a parse interval of 0.01 * 5 = 0.05. 2,000,000 points * 5 = N, so
        // the window starts at 0 and covers the whole file. f_parsereadtime is 2,000,000 * 0.05 =
        // 100000.
        i_readparse = 5;
        f_parseadinterval = 0.05f;
        i_parsereadpos = 0;
        i_parsereadpts = 2000000;
        f_parsereadtime = 100000.0f;
        f_parsereadattime = 0.0f;
        // SetParseValues shows these globals on the panel; the tests read them back from its
        // controls.
        SetParseValues();
    }
    // userSetValue goes through the control's callback, so each edit reruns the panel's rules, as
    // the tests below check.
    static void typeInt(int ctrl, int v) { uit::userSetValue(panelHandleParse, ctrl, v); }
    static void typeReal(int ctrl, double v) { uit::userSetValue(panelHandleParse, ctrl, v); }
    // The red window lines on the panel's graph: x from and to.
    static std::pair<double, double> window() {
        std::vector<double> x, y;
        int plots = 0;
        ui::getNumGraphPlots(panelHandleParse, PARTREAD_GRAPH, plots);
        EXPECT_EQ(3, plots);
        // Plot handles grow with every redraw: the window is the last one.
        for (int h = 1; h < 10000; ++h) {
            std::vector<double> hx, hy;
            if (ui::getPlotData(panelHandleParse, PARTREAD_GRAPH, h, hx, hy) >= 0) {
                x = hx;
                y = hy;
            }
        }
        return x.size() == 2 ? std::pair{x[0], x[1]} : std::pair{-1.0, -1.0};
    }
};

TEST_F(PartialReadPanelTest, FirstOpeningOfALongFile) {
    // The reader's proposal for 10,000,000 samples of one channel.
    EXPECT_EQ(5, proposedSkipFactor(N));
    int skip = 0, pts = 0, perChannel = 0;
    ui::getCtrlVal(panelHandleParse, PARTREAD_PARSEREAD, skip);
    ui::getCtrlVal(panelHandleParse, PARTREAD_NUMPTSREAD, pts);
    ui::getCtrlVal(panelHandleParse, PARTREAD_NUMDATAPTSFILE, perChannel);
    EXPECT_EQ(5, skip);
    EXPECT_EQ(2000000, pts);
    EXPECT_EQ(N, perChannel);
    // As fractions of the file, the window runs from position 0 to 2,000,000 * 5 / N = 1.
    const auto w = window();
    EXPECT_DOUBLE_EQ(0.0, w.first);
    EXPECT_DOUBLE_EQ(1.0, w.second);
}

TEST_F(PartialReadPanelTest, WindowRuleOnEveryEdit) {
    // Skip 1 brings the parse interval down to adinterval, 0.01. Reading at N - 100 leaves 100
    // samples, so the point count drops to 100 and the window starts at (N - 100) / N.
    typeInt(PARTREAD_PARSEREAD, 1);
    EXPECT_FLOAT_EQ(0.01f, f_parseadinterval);
    typeInt(PARTREAD_READAT, N - 100);
    EXPECT_EQ(100, i_parsereadpts);
    auto w = window();
    EXPECT_DOUBLE_EQ(double(N - 100) / N, w.first);
    EXPECT_DOUBLE_EQ(1.0, w.second);

    typeInt(PARTREAD_READAT, 0);
    uit::clearPopups();
    // 3,000,000 is above what the box takes, so it is coerced to 2,000,000 with a message that
    // names the typed value.
    typeInt(PARTREAD_NUMPTSREAD, 3000000);   // coerced (and said), then the rule
    EXPECT_EQ(2000000, i_parsereadpts);
    ASSERT_EQ(1u, uit::popups().size());
    EXPECT_NE(std::string::npos, uit::popups()[0].text.find("The value 3000000 is outside what this box takes"))
        << uit::popups()[0].text;
    uit::clearPopups();

    typeInt(PARTREAD_PARSEREAD, 10);
    // With skip 10, the interval is set to 0.02 and pushed to the panel. A duration of 50 then
    // gives 50 / 0.02 = 2500 points, and the duration box keeps 50.
    i_parsereadpts = 0;
    f_parseadinterval = 0.02f;
    SetParseValues();
    typeReal(PARTREAD_READTIME, 50.0);
    EXPECT_EQ(2500, i_parsereadpts);
    double duration = 0;
    ui::getCtrlVal(panelHandleParse, PARTREAD_READTIME, duration);
    EXPECT_DOUBLE_EQ(50.0, duration);

    // With PARSEMAXPTSREAD on, the point count becomes the most the rest of the file allows: (N -
    // 1000) / 3 = 3,333,000, capped at 2,000,000. No message is shown for this.
    PARSEMAXPTSREAD = 1;
    SetParseValues();
    typeInt(PARTREAD_READAT, 1000);
    typeInt(PARTREAD_PARSEREAD, 3);
    EXPECT_EQ(std::min(2000000, (N - 1000) / 3), i_parsereadpts);
    EXPECT_TRUE(uit::popups().empty());
}

TEST_F(PartialReadPanelTest, PositionsBeyondTheEnd) {
    typeInt(PARTREAD_READAT, 100);
    uit::clearPopups();
    // Position N is one past the last sample, 0..N-1, so it is refused.
    typeInt(PARTREAD_READAT, N);
    EXPECT_TRUE(popupShown("! Read error", "Position specified is beyond end of file"));
    EXPECT_EQ(0, i_parsereadpos);
    EXPECT_FLOAT_EQ(0.0f, f_parsereadattime);

    uit::clearPopups();
    // The same end reached by time is taken without a message; it leaves zero points to read.
    typeReal(PARTREAD_READATTIME, double(N) * 0.01);   // exactly on sample N
    EXPECT_TRUE(uit::popups().empty());
    EXPECT_EQ(N, i_parsereadpos);
    EXPECT_EQ(0, i_parsereadpts);
}

TEST_F(PartialReadPanelTest, OkAndCancel) {
    typeInt(PARTREAD_READAT, 400);
    typeReal(PARTREAD_READTIME, 33.0);
    // i_parsereadpos is reset first, so the 400 checked after OK must come from the panel's
    // controls.
    i_parsereadpos = 0;
    PARSEREADY = 0;
    uit::fireEvent(panelHandleParse, PARTREAD_OK, ui::EVENT_COMMIT);
    EXPECT_EQ(1, PARSEREADY);
    EXPECT_EQ(400, i_parsereadpos) << "OK copies the controls";
    EXPECT_FLOAT_EQ(33.0f, f_parsereadtime);
    PARSEREADY = 0;
    uit::fireEvent(panelHandleParse, PARTREAD_CANCEL, ui::EVENT_COMMIT);
    // Cancel sets PARSEREADY to 2, where OK set it to 1.
    EXPECT_EQ(2, PARSEREADY);
    uit::fireEvent(panelHandleParse, PARTREAD_PARSEADINTERVAL, ui::EVENT_RIGHT_CLICK);
    EXPECT_TRUE(popupShown("? Help", "Interval taking into accound skipped points."));
}

// A reader waiting on the real panel: the user's answer comes through the
// panel's own controls.
int answerThroughThePanel() {
    // The user's answer is skip 2, start at sample 10 and 30 points, then OK. The function returns
    // the PARSEREADY that OK leaves.
    uit::userSetValue(panelHandleParse, PARTREAD_PARSEREAD, 2);
    uit::userSetValue(panelHandleParse, PARTREAD_READAT, 10);
    uit::userSetValue(panelHandleParse, PARTREAD_NUMPTSREAD, 30);
    uit::fireEvent(panelHandleParse, PARTREAD_OK, ui::EVENT_COMMIT);
    return PARSEREADY;
}

TEST_F(PartialReadPanelTest, ReaderTakesTheWindowChosenOnThePanel) {
    testing::AbfSpec s;
    s.version = 1.5f;
    s.format = 1;
    s.mode = 3;
    s.samplesPerChannel = 1000;
    ASSERT_TRUE(copyToBuffer(datafilename, tmp.writeBytes("gf.abf", testing::makeAbf(s))));
    // With READANDPARSE on, the reader asks for its window through the panel runner set next.
    READANDPARSE = 1;
    setPartialReadPanelRunner(answerThroughThePanel);
    std::vector<float> v(MAXDATAPTS);
    EXPECT_TRUE(stfileread32(v.data(), MAXDATAPTS));
    // The runner and READANDPARSE are reset before the checks, so a failed expectation leaves no
    // runner for later tests.
    setPartialReadPanelRunner(nullptr);
    READANDPARSE = 0;
    ASSERT_EQ(30, ul_length);
    // Point k is file sample 10 + 2k: the reader starts at 10 and takes every second sample, e.g.
    // k = 29 is sample 68.
    for (int k = 0; k < 30; ++k) EXPECT_EQ(testing::abfFloatPattern(1, 0, 10 + 2 * k), v[std::size_t(k)]);
    EXPECT_FLOAT_EQ(0.02f, adinterval);
}

}  // namespace
}  // namespace ivale
