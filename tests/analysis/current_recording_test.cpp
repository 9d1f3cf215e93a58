// Exports and loads of analysis results (fitted curves, variance points,
// spectra, the Popen mesh, histograms and dwell lists) leave the recording
// that was read the current one:
// after each of them the episode buttons, the next-episode analysis and the
// table still read the recording. A load that fails changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/results_table.h"
#include "singlechannel/dwell_histograms.h"
#include "shared/rc_state.h"
#include "singlechannel/sc_state.h"
#include "singlechannel/variance_state.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

constexpr int RECORD = 10240;   // samples per episode of the recording

class CurrentRecording : public AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        loadResponse();   // the analysis settings; the trace is replaced by the read
        AUTOSAVE = 0;
        AUTORSCM = 0;
        READANDPARSE = 0;
        RESULTSFILE = 0;
        ClearTable();
        copyToBuffer(currentpanel, "AN");
        testing::AbfSpec s;
        s.format = 1;
        s.sweeps = 2;
        s.samplesPerChannel = RECORD;
        recording_ = path("cell.abf");
        ASSERT_TRUE(testing::writeBytes(recording_, testing::makeAbf(s)));
        ui::test::queueFile(recording_);
        ASSERT_EQ(0, ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_READDATA));
        expectEpisode(1);
        ui::test::clearPopups();
    }
    static void press(int panel, int control) { fireEvent(panel, control, ui::EVENT_COMMIT); }
    // The trace holds the whole episode of the recording.
    static void expectEpisode(int episode) {
        EXPECT_EQ(ul_length, RECORD);
        EXPECT_EQ(currentsection, episode);
        for (long i : {0L, 1L, 5000L, RECORD - 1L})
            EXPECT_EQ(fp_output[i], testing::abfFloatPattern(episode, 0, i)) << "sample " << i;
    }
    void expectRecordingCurrent() { EXPECT_EQ(std::string(datafilename), recording_); }
    std::string writePairs(const std::string& name, const std::vector<std::pair<float, float>>& pairs) {
        std::ofstream out(path(name));
        for (const auto& [x, y] : pairs) out << x << ", " << y << "\n";
        return path(name);
    }
    // Loads of a missing file and of a file without a pair through the load
    // button: each is reported once, and what `state` gathers stays as it was.
    template <typename State>
    void expectFailedLoadsChangeNothing(int panel, int loadButton, State state) {
        const std::vector<float> before = state();
        std::ofstream(path("words.asc")) << "x, y\nno numbers here\n";
        for (const std::string& bad : {path("missing.asc"), path("words.asc")}) {
            SCOPED_TRACE(bad);
            ui::test::clearPopups();
            ui::test::queueFile(bad);
            press(panel, loadButton);
            EXPECT_EQ(popupsTitled("! File error"), 1);
            EXPECT_TRUE(state() == before);
        }
    }
    std::string recording_;
};

TEST_F(CurrentRecording, FittedCurveExportKeepsTheRecording) {
    press(panelHandleAn, ANALYSIS_ANALYZE);
    ASSERT_GT(i_numfitplotpts, 0);
    ui::test::queueFile(path("fit.asc"), true);
    press(panelHandleAn, ANALYSIS_EXPORTFIT);
    ASSERT_TRUE(std::filesystem::exists(path("fit.asc")));
    expectRecordingCurrent();

    // The next episode is the recording's second, analysed into row 2 under
    // the recording's name; the episode buttons read the recording too.
    press(panelHandleAn, ANALYSIS_ANALYZENEXT);
    expectEpisode(2);
    EXPECT_EQ(cell<std::string>(2, 2), "cell.abf");
    EXPECT_EQ(cell<int>(2, 3), 2);
    press(panelHandleAn, ANALYSIS_HOME);
    expectEpisode(1);
    EXPECT_EQ(popupsTitled("! File error"), 0);
}

TEST_F(CurrentRecording, VarianceFilesKeepTheRecordingAndFailedLoadsChangeNothing) {
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_TOOLS_VARIANCE);
    const int vr = panelHandleVar;
    for (int control : {VAR_SUBTRACT, VAR_FILTERED, VAR_POPENMODE}) ui::setCtrlVal(vr, control, 0);
    ui::setGraphCursor(vr, VAR_DATAGRAPH, 1, 1000.0, 0.0);
    ui::setGraphCursor(vr, VAR_DATAGRAPH, 2, 9000.0, 0.0);
    ui::setGraphCursor(vr, VAR_DATAGRAPH, 3, 0.0, 0.0);
    ui::setGraphCursor(vr, VAR_DATAGRAPH, 4, 1000.0, 0.0);
    ui::setCtrlVal(vr, VAR_NUMFRACTIONS, 25);
    press(vr, VAR_CALC);
    ASSERT_EQ(numvardatapts, 25);
    // A missing file, and a file without a pair: reported, nothing changes.
    expectFailedLoadsChangeNothing(vr, VAR_LOAD, [] {
        std::vector<float> state(fit_current, fit_current + VARDATA_CAPACITY);
        state.insert(state.end(), fit_variance, fit_variance + VARDATA_CAPACITY);
        state.push_back(static_cast<float>(numvardatapts));
        state.push_back(static_cast<float>(VARDATA));
        return state;
    });

    // A good load and every export leave the recording current.
    ui::test::queueFile(writePairs("pairs.asc", {{1.0f, 0.5f}, {2.0f, 0.75f}, {3.0f, 0.5f}}));
    press(vr, VAR_LOAD);
    EXPECT_EQ(numvardatapts, 3);
    EXPECT_EQ(fit_variance[1], 0.75f);
    EXPECT_EQ(fit_current[3], 0.0f);
    expectRecordingCurrent();
    ui::test::queueFile(path("points.asc"), true);
    press(vr, VAR_EXPORTVAR);
    ui::test::queueFile(path("curve.asc"), true);
    press(vr, VAR_EXPORTFIT);
    EXPECT_TRUE(std::filesystem::exists(path("points.asc")));
    EXPECT_TRUE(std::filesystem::exists(path("curve.asc")));
    expectRecordingCurrent();

    // The Popen mesh: a cancel is silent, an export keeps the recording.
    ui::setCtrlVal(vr, VAR_POPENMODE, 1);
    press(vr, VAR_CURVE);
    ui::test::clearPopups();
    ui::test::queueCancel();
    press(vr, VAR_MESH);
    EXPECT_EQ(ui::test::popups().size(), 1u) << "the file selection only";
    ui::test::queueFile(path("mesh.po"), true);
    press(vr, VAR_MESH);
    EXPECT_TRUE(std::filesystem::exists(path("mesh.po")));
    expectRecordingCurrent();
    ui::setCtrlVal(vr, VAR_POPENMODE, 0);

    press(vr, VAR_NEXTSECTION);
    expectEpisode(2);
}

TEST_F(CurrentRecording, SpectrumFilesKeepTheRecordingAndFailedLoadsChangeNothing) {
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_TOOLS_SPECTRUM);
    const int sp = panelHandleSpec;
    ui::setCtrlVal(sp, SPEC_NUMPOINTS, 256);
    ui::setCtrlVal(sp, SPEC_DISPLAY, 3);
    ui::setCtrlVal(sp, SPEC_RANGE, 0);
    ui::setGraphCursor(sp, SPEC_DATAGRAPH, 1, 0.0, 0.0);
    ui::setGraphCursor(sp, SPEC_DATAGRAPH, 2, 10000.0, 0.0);
    ui::setGraphCursor(sp, SPEC_DATAGRAPH, 3, 0.0, 0.0);
    ui::setGraphCursor(sp, SPEC_DATAGRAPH, 4, 2000.0, 0.0);
    press(sp, SPEC_SPECTRUM);
    ASSERT_EQ(numspecdatapts, 256);
    expectFailedLoadsChangeNothing(sp, SPEC_LOAD, [] {
        std::vector<float> state(fit_frequency, fit_frequency + VARDATA_CAPACITY);
        state.insert(state.end(), fit_spectrum3, fit_spectrum3 + VARDATA_CAPACITY);
        state.push_back(static_cast<float>(numspecdatapts));
        state.push_back(static_cast<float>(i_numspectralpts));
        state.push_back(static_cast<float>(SPECDATA));
        return state;
    });

    ui::test::queueFile(writePairs("spectrum.asc", {{0.5f, 0.08f}, {1.0f, 0.05f}, {2.0f, 0.02f}, {4.0f, 0.006f}}));
    press(sp, SPEC_LOAD);
    EXPECT_EQ(numspecdatapts, 4);
    expectRecordingCurrent();
    ui::test::queueFile(path("shown.asc"), true);
    press(sp, SPEC_EXPORTSPEC);
    EXPECT_TRUE(std::filesystem::exists(path("shown.asc")));
    expectRecordingCurrent();

    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    expectEpisode(2);
}

TEST_F(CurrentRecording, DwellExportsKeepTheRecording) {
    for (int i = 0; i < 50; ++i) f_opentimes[i] = f_closedtimes[i] = f_latencies[i] = 0.1f + 0.2f * float(i);
    f_numopens = f_numcloses = f_numlatencies = 50.0f;
    PlotHistogram();
    // The histogram dialog, the fitted-curve button of the single-channel panel
    // and the three dwell-list exports of the File menu.
    fireEvent(panelHandleSC, SC_EXPORTHISTO, ui::EVENT_COMMIT);
    ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 1);
    ui::test::queueFile(path("dwells.sc"), true);
    press(panelHandleHisto, HISTO_OK);
    ui::test::queueFile(path("curve.sc"), true);
    press(panelHandleSC, SC_EXPORTSIM);
    const int menu = ui::getPanelMenuBar(panelHandle);
    const struct {
        int item;
        const char* file;
    } lists[] = {{MAINMENU_FILE_EXPORTOPEN, "all.ops"},
                 {MAINMENU_FILE_EXPORTCLOSED, "closed.sht"},
                 {MAINMENU_FILE_EXPORTLAT, "first.lat"}};
    for (const auto& l : lists) {
        ui::test::queueFile(path(l.file), true);
        ui::test::fireMenu(menu, l.item);
    }
    for (const char* written : {"dwells.f-o", "dwells.h-o", "curve.sc", "all.ops", "all.sht", "all.lat", "closed.sht",
                                "first.lat"})
        EXPECT_TRUE(std::filesystem::exists(path(written))) << written;
    expectRecordingCurrent();
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    expectEpisode(2);
}

}  // namespace
}  // namespace ivale
