// The waveform-average panel, driven through its controls: set-up and window
// repair, unit labels, cursor moves, averaging shifted copies of one response
// under each alignment (the average must be the response itself), counts at
// the record edges, the normalised average, baseline correction, the
// least-squares search, clearing, the three exports read back digit for
// digit, episode navigation over a multi-episode ABF file, and the errors.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_cursors.h"
#include "analysis/trace_transforms.h"
#include "analysis/wave_average.h"
#include "analysis/wave_panel.h"
#include "core/settings_panels.h"
#include "shared/sim_settings.h"
#include "files/datafile_read.h"
#include "shared/held_trace.h"
#include "shared/rc_state.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/files/write_failures.h"
#include "tests/sweepio/abf_writer.h"
#include "tests/file_error_text.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

constexpr int LENGTH = 4000;
constexpr float DT = 0.01f;
constexpr float BASE = 5.0f;
constexpr float AMPLITUDE = -80.0f;
constexpr int REFERENCE_ONSET = 1180;   // the reference episode rises here...
constexpr int RISE = 20;                // ...linearly over 20 samples to its peak at 1200
constexpr double DECAY = 300.0;         // samples

// The response with its onset at `onset`: baseline, a linear rise of RISE
// samples, then an exponential decay back to the baseline.
float response(int i, int onset) {
    if (i < onset) return BASE;
    if (i < onset + RISE) return BASE + AMPLITUDE * static_cast<float>(i - onset) / RISE;
    return static_cast<float>(BASE + AMPLITUDE * std::exp(-(i - onset - RISE) / DECAY));
}

std::vector<float> episode(int shift) {
    std::vector<float> e(LENGTH);
    for (int i = 0; i < LENGTH; ++i) e[std::size_t(i)] = response(i, REFERENCE_ONSET + shift);
    return e;
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string printed(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6e", v);
    return text;
}

class WaveAverageTest : public AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        clearWaveStore();
        adinterval = DT;
        ul_length = LENGTH;
        i_analysislength = LENGTH;
        DATAPRESENT = 1;
        wavebaselinepos = 2.0f;
        wavenumbaselinepts = 500;
        waveanalysispos = 10.0f;
        wavenumpeaksearchpts = 600;
        wavenumpeakavepts = 1;
        wavefracrisestart = 0.2f;
        wavefracriseend = 0.8f;
        waveslopepoints = 2;
        waveriserange = 2;
        wavealignmode = 4;
        WAVERESCALE = 1;
        WAVEOVERLAP = 0;
        WAVEBASELINECORRECT = 0;
        WAVESHOWAVERAGETRACE = 0;
        AUTORSCM = 0;
        i_waveanalysisunits = 2;
        ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, LENGTH);
        ui::setCtrlVal(panelHandle, MAIN_ADINTERVAL, DT);
        SetWaveValues();
        ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, 0.0, 0.0);
        ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, LENGTH - 1, 0.0);
        copyToBuffer(currentpanel, "MN");
        show(0);
        fireMenuWaveform();
        ui::test::clearPopups();
    }

    static void fireMenuWaveform() {
        ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_WAVEFORM);
    }
    // Shows an episode as a read does: the trace, then the panel set up.
    static void show(int shift) {
        const std::vector<float> e = episode(shift);
        std::copy(e.begin(), e.end(), fp_output);
        SetupWaveAnalysisPanel();
    }
    static void add() { fireEvent(panelHandleWave, WAVE_ADD, ui::EVENT_COMMIT); }
    static int countBox() {
        int n = -1;
        ui::getCtrlVal(panelHandleWave, WAVE_COUNT, n);
        return n;
    }
    static double box(int control) {
        double v = 0.0;
        ui::getCtrlVal(panelHandleWave, control, v);
        return v;
    }
    static void setMode(int mode) { ui::setCtrlVal(panelHandleWave, WAVE_ALIGNMODE, mode); }
    // The average must be the reference episode wherever any episode counted
    // (to the rounding of the float sums: a few units in the last place).
    static void expectAverageIsReference() {
        const std::vector<float> reference = episode(0);
        int wrong = 0;
        for (int j = 0; j < LENGTH; ++j) {
            const double r = reference[std::size_t(j)];
            wrong += std::fabs(waveAverageAt(j) - r) > 4 * FLT_EPSILON * std::max(std::fabs(r), 1.0);
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(WaveAverageTest, MenuOpensThePanelAndMeasuresTheEpisode) {
    EXPECT_STREQ(currentpanel, "WV");
    EXPECT_EQ(i_analysislength, LENGTH);
    EXPECT_FLOAT_EQ(wavebaseline, BASE);
    EXPECT_FLOAT_EQ(wavepeak, BASE + AMPLITUDE);
    EXPECT_EQ(waveipeakposition, REFERENCE_ONSET + RISE);
    EXPECT_GE(wavesteepestrise, REFERENCE_ONSET);
    EXPECT_LE(wavesteepestrise, REFERENCE_ONSET + RISE);
    EXPECT_NEAR(box(WAVE_PEAKTIME), (REFERENCE_ONSET + RISE) * 0.01, 1e-4);
    EXPECT_DOUBLE_EQ(box(WAVE_PEAK), BASE + AMPLITUDE);
    // 20 % to 80 % of a linear 20-sample rise: 12 samples, 0.12 ms.
    EXPECT_NEAR(waverisetime, 0.12, 1e-4);
    std::string text;
    ui::getCtrlVal(panelHandleWave, WAVE_RECORDLENGTH, text);
    EXPECT_EQ(text, "4.000e+01ms");
    std::string yname;
    ui::getCtrlAttribute(panelHandleWave, WAVE_GRAPH, ui::ATTR_YNAME, yname);
    EXPECT_EQ(yname, "Current (pA)");
    // The view shows the full-trace cursors' range.
    double lo = 0, hi = 0;
    ui::getAxisRange(panelHandleWave, WAVE_GRAPH, ui::AXIS_X, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, LENGTH - 1);
}

TEST_F(WaveAverageTest, AxisDigitsAndWindowsPastTheRecordEnd) {
    struct Case {
        int length;
        int digits;
    };
    for (Case c : {Case{10240, 0}, Case{5000, 1}, Case{500, 2}}) {
        ul_length = c.length;
        SetupWaveAnalysisPanel();
        int digits = -1;
        ui::getCtrlAttribute(panelHandleWave, WAVE_GRAPH, ui::ATTR_XPRECISION, digits);
        EXPECT_EQ(digits, c.digits) << c.length;
    }
    // 100 samples: the default baseline window (1 ms, 50 samples) moves to
    // 0.45 ms; the peak search to the record start over 90 samples.
    ul_length = 100;
    wavebaselinepos = 1.0f;
    wavenumbaselinepts = 50;
    SetWaveValues();
    SetupWaveAnalysisPanel();
    EXPECT_NEAR(wavebaselinepos, 0.45, 1e-6);
    EXPECT_EQ(wavenumbaselinepts, 50);
    EXPECT_NEAR(box(WAVE_BASELINELEN), 0.5, 1e-9);
    EXPECT_EQ(waveanalysispos, 0.0f);
    EXPECT_EQ(wavenumpeaksearchpts, 90);
    // 30 samples: no window starts before the record.
    ul_length = 30;
    SetupWaveAnalysisPanel();
    EXPECT_EQ(wavebaselinepos, 0.0f);
    EXPECT_EQ(wavenumbaselinepts, 25);
    EXPECT_EQ(wavenumpeaksearchpts, 20);
}

TEST_F(WaveAverageTest, SettingsRoundTripThroughTheBoxes) {
    for (float interval : {0.01f, 0.02f, 0.005f, 0.03f}) {
        adinterval = interval;
        for (int count : {1, 7, 50, 333, 3999}) {
            wavenumbaselinepts = count;
            wavenumpeaksearchpts = count + 1;
            SetWaveValues();
            wavenumbaselinepts = wavenumpeaksearchpts = -1;
            GetWaveValues();
            EXPECT_EQ(wavenumbaselinepts, count) << interval;
            EXPECT_EQ(wavenumpeaksearchpts, count + 1) << interval;
        }
    }
}

TEST_F(WaveAverageTest, UnitSelectorSetsLabelsAndTheOutputUnitForCodesZeroToThree) {
    i_pApS = 1;
    ui::test::userSetValue(panelHandleWave, WAVE_UNITS, 5);
    std::string label, yname;
    ui::getCtrlVal(panelHandleWave, WAVE_CAPMAX, label);
    ui::getCtrlAttribute(panelHandleWave, WAVE_GRAPH, ui::ATTR_YNAME, yname);
    EXPECT_EQ(label, "Max (mV)");
    EXPECT_EQ(yname, "Voltage (mV)");
    EXPECT_EQ(i_pApS, 1);
    ui::test::userSetValue(panelHandleWave, WAVE_UNITS, 2);
    EXPECT_EQ(i_pApS, 2);
    // With auto rescale off the y name carries the gain arrows and the factor
    // boxes appear.
    ui::test::userSetValue(panelHandleWave, WAVE_RESCALESW, 0);
    ui::getCtrlAttribute(panelHandleWave, WAVE_GRAPH, ui::ATTR_YNAME, yname);
    EXPECT_EQ(yname, "<-gain   Current (pA)   gain->");
    int visible = 0;
    ui::getCtrlAttribute(panelHandleWave, WAVE_YMINFACTOR, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(waveUnitLabels(7), nullptr);
}

// Each alignment mode: the reference and two copies shifted by +37 and -23
// samples average to the reference itself, with the counts the shifts give.
TEST_F(WaveAverageTest, ShiftedCopiesAlignToTheSameAverageInEveryMode) {
    for (int mode = 1; mode <= 4; ++mode) {
        clearWaveStore();
        setMode(mode);
        for (int shift : {0, 37, -23}) {
            show(shift);
            if (mode == 2) {
                // The measuring cursor on the copy's peak.
                ui::setGraphCursor(panelHandleWave, WAVE_GRAPH, 7, REFERENCE_ONSET + RISE + shift, BASE + AMPLITUDE);
            }
            add();
        }
        SCOPED_TRACE(mode);
        EXPECT_EQ(wavenumaveragetraces, 3);
        EXPECT_EQ(countBox(), 3);
        expectAverageIsReference();
        // The last 37 samples have no source in the +37 copy, the first 23
        // none in the -23 copy.
        EXPECT_EQ(wavecounterarray[0], 2.0f);
        EXPECT_EQ(wavecounterarray[22], 2.0f);
        EXPECT_EQ(wavecounterarray[23], 3.0f);
        EXPECT_EQ(wavecounterarray[LENGTH - 38], 3.0f);
        EXPECT_EQ(wavecounterarray[LENGTH - 37], 2.0f);
        EXPECT_EQ(wavecounterarray[LENGTH - 1], 2.0f);
        EXPECT_EQ(wavecounterarray[LENGTH], 0.0f);
    }
    EXPECT_TRUE(ui::test::popups().empty());
}

TEST_F(WaveAverageTest, PeakAlignmentShiftsTheSecondEpisodeByFifty) {
    setMode(4);
    show(0);
    add();
    EXPECT_EQ(wavealignmentposition, 1200);
    show(50);
    EXPECT_EQ(waveipeakposition, 1250);
    add();
    for (int j : {0, 1000, 1200, LENGTH - 51}) EXPECT_EQ(wavecounterarray[j], 2.0f) << j;
    for (int j : {LENGTH - 50, LENGTH - 1}) EXPECT_EQ(wavecounterarray[j], 1.0f) << j;
    expectAverageIsReference();
    // Normalised average: 100 at the peak, 0 on the baseline.
    EXPECT_FLOAT_EQ(waveNormalizedAt(1200), 100.0f);
    EXPECT_FLOAT_EQ(waveNormalizedAt(100), 0.0f);
    float highest = 0.0f;
    for (int j = 0; j < LENGTH; ++j) highest = std::max(highest, waveNormalizedAt(j));
    EXPECT_FLOAT_EQ(highest, 100.0f);
}

TEST_F(WaveAverageTest, BaselineCorrectionSubtractsEachEpisodesBaseline) {
    ui::setCtrlVal(panelHandleWave, WAVE_BASELINECORRECT, 1);
    show(0);
    add();
    show(10);
    add();
    const std::vector<float> reference = episode(0);
    for (int j : {0, 500, 1190, 1200, 2000}) EXPECT_FLOAT_EQ(waveAverageAt(j), reference[std::size_t(j)] - BASE) << j;
    // The normalised sum always subtracts the baseline.
    EXPECT_FLOAT_EQ(waveNormalizedAt(1200), 100.0f);
}

TEST_F(WaveAverageTest, OneEpisodeWithoutBaselineExportsItselfAndOneHundredAtThePeak) {
    // Baseline 0, peak 10: the normalised export holds 100 at the peak.
    for (int i = 0; i < LENGTH; ++i) fp_output[i] = i >= 1500 && i < 1600 ? 10.0f * (1.0f - (i - 1500) / 100.0f) : 0.0f;
    SetupWaveAnalysisPanel();
    EXPECT_EQ(wavepeak, 10.0f);
    EXPECT_EQ(wavebaseline, 0.0f);
    add();
    const std::string average = path("trace.ave"), normalised = path("trace.nrm");
    ui::test::queueFile(average, true);
    fireEvent(panelHandleWave, WAVE_EXPORTAVERAGE, ui::EVENT_COMMIT);
    ui::test::queueFile(normalised, true);
    fireEvent(panelHandleWave, WAVE_EXPORTNORM, ui::EVENT_COMMIT);
    const std::vector<std::string> a = lines(average), n = lines(normalised);
    ASSERT_EQ(a.size(), std::size_t(LENGTH + 1));
    ASSERT_EQ(n.size(), std::size_t(LENGTH + 1));
    EXPECT_EQ(a[0], "0.01");
    EXPECT_EQ(n[0], "0.01");
    for (int j = 0; j < LENGTH; ++j) {
        ASSERT_EQ(a[std::size_t(j) + 1], printed(fp_output[j])) << j;
        ASSERT_EQ(n[std::size_t(j) + 1], printed(static_cast<float>(10.0 * fp_output[j]))) << j;
    }
    EXPECT_EQ(n[1501], "1.000000e+02");
    EXPECT_EQ(std::string(exportfilename), normalised);
}

TEST_F(WaveAverageTest, ExportsAppendBlocksAndSamplesWithoutEpisodesAreZero) {
    setMode(4);
    show(0);
    add();
    show(100);
    add();
    const std::string file = path("twice.ave");
    for (int k = 0; k < 2; ++k) {
        ui::test::queueFile(file, k == 0);
        fireEvent(panelHandleWave, WAVE_EXPORTAVERAGE, ui::EVENT_COMMIT);
    }
    const std::vector<std::string> a = lines(file);
    ASSERT_EQ(a.size(), std::size_t(2 * (LENGTH + 1)));
    EXPECT_EQ(a[0], "0.01");
    EXPECT_EQ(a[std::size_t(LENGTH) + 1], "0.01");
    const std::vector<float> reference = episode(0);
    for (int j = 0; j < LENGTH; ++j) ASSERT_EQ(a[std::size_t(j) + 1], printed(reference[std::size_t(j)])) << j;

    // A store sample that no episode reached exports 0, not 0 / 0.
    clearWaveStore();
    wavenumaveragetraces = 1;
    wavealignmentposition = 1200;
    waveaveragearray[0] = 0.0f;
    const std::string empty = path("empty.ave");
    ui::test::queueFile(empty, true);
    fireEvent(panelHandleWave, WAVE_EXPORTAVERAGE, ui::EVENT_COMMIT);
    const std::vector<std::string> e = lines(empty);
    ASSERT_EQ(e.size(), std::size_t(LENGTH + 1));
    EXPECT_EQ(e[1], "0.000000e+00");
}

TEST_F(WaveAverageTest, TraceExportWritesTheSamplesBetweenTheFullTraceCursors) {
    show(0);
    ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, 1150.0, 0.0);
    ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, 1250.0, 0.0);
    const std::string file = path("view.asc");
    ui::test::queueFile(file, true);
    fireEvent(panelHandleWave, WAVE_EXPORTTRACE, ui::EVENT_COMMIT);
    std::vector<std::string> t = lines(file);
    ASSERT_EQ(t.size(), 101u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(t[std::size_t(i) + 1], printed(fp_output[1150 + i]));
    // Cursor 2 left of cursor 1: only the interval line.
    ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, 1000.0, 0.0);
    const std::string reversed = path("reversed.asc");
    ui::test::queueFile(reversed, true);
    fireEvent(panelHandleWave, WAVE_EXPORTTRACE, ui::EVENT_COMMIT);
    EXPECT_EQ(lines(reversed), std::vector<std::string>{"0.01"});
    // A cursor beyond the record: the export stops at the record end.
    ui::setCursorAttribute(panelHandleWave, WAVE_COMPRESSED, 2, ui::ATTR_CURSOR_MODE, ui::CURSOR_FREE);
    ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, LENGTH - 3, 0.0);
    ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, 3.0 * LENGTH, 0.0);
    const std::string past = path("past.asc");
    ui::test::queueFile(past, true);
    fireEvent(panelHandleWave, WAVE_EXPORTTRACE, ui::EVENT_COMMIT);
    EXPECT_EQ(lines(past).size(), 4u);
}

TEST_F(WaveAverageTest, ExportFailuresAreReportedAndCancelWritesNothing) {
    show(0);
    add();
    ui::test::queueFile(path("no/such/folder/x.ave"), true);
    fireEvent(panelHandleWave, WAVE_EXPORTAVERAGE, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder(path("no/such/folder/x.ave"))));
    {
        // A full disk made in a scratch folder: the export says nothing was
        // saved, and the file holds what it held.
        testing::FullDisk disk(path("disk"), 1);
        const std::string full = path("disk") + "/full.ave";
        std::ofstream(full) << "old\n";
        disk.fill();
        ui::test::clearPopups();
        ui::test::queueFile(full, false);
        fireEvent(panelHandleWave, WAVE_EXPORTNORM, ui::EVENT_COMMIT);
        disk.release();
        ASSERT_EQ(popupsTitled("! File error"), 1);
        EXPECT_NE(ui::test::lastPopup().text.find("nothing was saved"), std::string::npos);
        EXPECT_EQ(lines(full).size(), 1u);
    }
    ui::test::clearPopups();
    ui::test::queueCancel();
    fireEvent(panelHandleWave, WAVE_EXPORTTRACE, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::popups().size(), 1u);   // the file dialog only
}

TEST_F(WaveAverageTest, ClearingAsksFirstAndEmptiesTheStore) {
    show(0);
    add();
    ui::test::queueNo();
    fireEvent(panelHandleWave, WAVE_CLEAR, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupShown("! Warning", "This will erase all data saved as averages. Do you want to continue?"));
    EXPECT_EQ(wavenumaveragetraces, 1);
    EXPECT_EQ(wavecounterarray[10], 1.0f);
    ui::test::queueYes();
    fireEvent(panelHandleWave, WAVE_CLEAR, ui::EVENT_COMMIT);
    EXPECT_EQ(wavenumaveragetraces, 0);
    EXPECT_EQ(wavealignmentposition, 0);
    EXPECT_EQ(countBox(), 0);
    for (int j : {0, 1200, LENGTH - 1, WAVE_AVERAGE_CAPACITY - 1}) {
        EXPECT_EQ(waveaveragearray[j], 0.0f);
        EXPECT_EQ(wavecounterarray[j], 0.0f);
        EXPECT_EQ(wavenormalizearray[j], 0.0f);
    }
    // The next episode starts a new reference.
    setMode(4);
    show(60);
    add();
    EXPECT_EQ(wavealignmentposition, 1260);
}

TEST_F(WaveAverageTest, EpisodesThatCannotBeAlignedAreNotAdded) {
    // Nothing to add.
    DATAPRESENT = 0;
    add();
    EXPECT_EQ(popupsTitled("! Error"), 1);
    EXPECT_EQ(wavenumaveragetraces, 0);
    DATAPRESENT = 1;

    // Least squares whose search window runs past the record end.
    setMode(1);
    show(0);
    add();
    ASSERT_EQ(wavenumaveragetraces, 1);
    ui::setCtrlVal(panelHandleWave, WAVE_RISERANGE, 400);   // c = 12 x 400 samples
    ui::test::clearPopups();
    add();
    EXPECT_TRUE(popupShown("! Error", "Searching position in data record exceeds file length."));
    EXPECT_EQ(wavenumaveragetraces, 1);
    EXPECT_EQ(wavecounterarray[100], 1.0f);

    // A shift that moves the whole episode out of the store.
    setMode(4);
    wavealignmentposition = 10 * LENGTH;
    ui::test::clearPopups();
    add();
    EXPECT_EQ(popupsTitled("! Error"), 1);
    EXPECT_EQ(wavenumaveragetraces, 1);
    EXPECT_EQ(wavecounterarray[100], 1.0f);
}

TEST(WaveAlignSearch, FindsTheShiftOfACopyAndRefusesWindowsOutsideTheRecord) {
    // Template: one episode as percentages of its amplitude at baseline 2.
    std::vector<float> templ(LENGTH), counts(LENGTH, 1.0f), trace(LENGTH);
    auto shape = [](int i, int onset) { return i < onset ? 0.0 : (i < onset + 30 ? (i - onset) / 30.0 : 1.0); };
    for (int i = 0; i < LENGTH; ++i) {
        templ[std::size_t(i)] = static_cast<float>(100.0 * shape(i, 1000));
        trace[std::size_t(i)] = static_cast<float>(2.0 + 8.0 * shape(i, 1017));
    }
    // The copy rises 17 samples later: the template's centre 1015 is found at 1032.
    const auto found = waveAlignSearch(trace.data(), LENGTH, templ.data(), counts.data(), 1030, 60, 1015, 30, 2.0f,
                                       10.0f);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, 1032);
    // Samples of count 0 take no part; with every count 0 the first candidate wins.
    std::vector<float> none(LENGTH, 0.0f);
    EXPECT_EQ(*waveAlignSearch(trace.data(), LENGTH, templ.data(), none.data(), 1030, 60, 1015, 30, 2.0f, 10.0f),
              1000 + 15);
    // Candidate or template windows past the record end, or empty widths.
    EXPECT_FALSE(waveAlignSearch(trace.data(), LENGTH, templ.data(), counts.data(), LENGTH - 40, 60, 1015, 30, 2.0f,
                                 10.0f));
    EXPECT_FALSE(waveAlignSearch(trace.data(), LENGTH, templ.data(), counts.data(), 1030, 60, LENGTH - 5, 30, 2.0f,
                                 10.0f));
    EXPECT_FALSE(waveAlignSearch(trace.data(), LENGTH, templ.data(), counts.data(), 1030, 0, 1015, 30, 2.0f, 10.0f));
}

TEST_F(WaveAverageTest, CursorMovesSetTheWindows) {
    show(0);
    ui::test::userMoveGraphCursor(panelHandleWave, WAVE_GRAPH, 1, 300.0, BASE);
    EXPECT_NEAR(wavebaselinepos, 3.0, 1e-6);
    EXPECT_NEAR(box(WAVE_BASELINEPOS), 3.0, 1e-6);
    ui::test::userMoveGraphCursor(panelHandleWave, WAVE_GRAPH, 2, 700.0, BASE);
    EXPECT_EQ(wavenumbaselinepts, 400);
    // Cursor 2 left of cursor 1 keeps the width.
    ui::test::userMoveGraphCursor(panelHandleWave, WAVE_GRAPH, 2, 100.0, BASE);
    EXPECT_EQ(wavenumbaselinepts, 400);
    ui::test::userMoveGraphCursor(panelHandleWave, WAVE_GRAPH, 4, 1500.0, fp_output[1500]);
    EXPECT_EQ(wavenumpeaksearchpts, 500);
    double x = 0, y = 0;
    ui::getGraphCursor(panelHandleWave, WAVE_GRAPH, 4, x, y);
    EXPECT_EQ(x, 1500.0);
    // The full-trace cursors choose the view and restart every window there.
    ui::test::userMoveGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, 1100.0, 0.0);
    ui::test::userMoveGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, 1900.0, 0.0);
    double lo = 0, hi = 0;
    ui::getAxisRange(panelHandleWave, WAVE_GRAPH, ui::AXIS_X, lo, hi);
    EXPECT_EQ(lo, 1100.0);
    EXPECT_EQ(hi, 1900.0);
    EXPECT_NEAR(wavebaselinepos, 11.0, 1e-5);
    EXPECT_NEAR(waveanalysispos, 11.0, 1e-5);
    EXPECT_NEAR(wavelatencypos, 11.0, 1e-5);
    EXPECT_EQ(wavenumpeaksearchpts, 800);
}

static int plotCount(int graph) {
    int n = -1;
    ui::getNumGraphPlots(panelHandleWave, graph, n);
    return n;
}

TEST_F(WaveAverageTest, AverageDrawingRedrawsAndScaling) {
    setMode(4);
    show(0);
    add();
    show(30);
    // The average is drawn from the store (sum / count) without changing it.
    const int before = plotCount(WAVE_GRAPH);
    fireEvent(panelHandleWave, WAVE_SHOWAVERAGE, ui::EVENT_COMMIT);
    ASSERT_EQ(plotCount(WAVE_GRAPH), before + 1);
    EXPECT_EQ(wavecounterarray[1200], 1.0f);
    // With the switch on the set-up draws the average under the trace.
    ui::test::userSetValue(panelHandleWave, WAVE_SHOWAVESW, 1);
    EXPECT_EQ(WAVESHOWAVERAGETRACE, 1);
    const int withAverage = plotCount(WAVE_GRAPH);
    // Redrawing every panel replaces the wave graphs' plots, never adds to them.
    Update_Graph_Panels();
    Update_Graph_Panels();
    EXPECT_EQ(plotCount(WAVE_COMPRESSED), 1);
    EXPECT_LE(plotCount(WAVE_GRAPH), withAverage);
    // Factor boxes scale the recorded y range while auto rescale is off.
    ui::test::userSetValue(panelHandleWave, WAVE_RESCALESW, 0);
    EXPECT_EQ(WAVERESCALE, 0);
    const double ymin = d_waveymin, ymax = d_waveymax;
    ui::test::userSetValue(panelHandleWave, WAVE_YMINFACTOR, 2.0);
    double lo = 0, hi = 0;
    ui::getAxisRange(panelHandleWave, WAVE_GRAPH, ui::AXIS_Y, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 2.0 * ymin);
    ui::test::userSetValue(panelHandleWave, WAVE_YMAXFACTOR, 0.5);
    ui::getAxisRange(panelHandleWave, WAVE_GRAPH, ui::AXIS_Y, lo, hi);
    EXPECT_DOUBLE_EQ(hi, 0.5 * ymax);
    // Full scale: the whole record, the full-trace cursors at its ends.
    ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, 800.0, 0.0);
    fireEvent(panelHandleWave, WAVE_FULLSCALE, ui::EVENT_COMMIT);
    EXPECT_EQ(i_analysislength, LENGTH);
    double cx = -1, cy = 0;
    ui::getGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, cx, cy);
    EXPECT_EQ(cx, 0.0);
    ui::getGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, cx, cy);
    EXPECT_EQ(cx, LENGTH - 1);
}

TEST_F(WaveAverageTest, WidthBoxesKeepTheWindowsInsideTheRecord) {
    ui::test::userSetValue(panelHandleWave, WAVE_PEAKSEARCHLEN, 100.0);   // 10000 samples from 10 ms
    EXPECT_EQ(wavenumpeaksearchpts, LENGTH - 1000 - 10);
    EXPECT_NEAR(box(WAVE_PEAKSEARCHLEN), (LENGTH - 1010) * 0.01, 1e-9);
    ui::test::userSetValue(panelHandleWave, WAVE_BASELINELEN, 1.5);
    EXPECT_EQ(wavenumbaselinepts, 150);
}

TEST_F(WaveAverageTest, HelpLinesAndTheHelpButton) {
    struct Case {
        int control;
        const char* text;
    };
    for (Case c : {Case{WAVE_READ, "Read Binary or Ascii file."},
                   Case{WAVE_ADD, "Add the current sweep to average and read next section of multi-episode file.\n\n"},
                   Case{WAVE_CLEAR, "Clear all averaged sweeps; reset averaging..\n\n"},
                   Case{WAVE_RISERANGE, "Multiple of number of rise points over which to compare waveform rising "
                                        "phases for least squares alignment."},
                   Case{WAVE_LATENCYPOS, "Position of ursor from which to make latency measuremnts (ms)."},
                   Case{WAVE_DONE, "Close Waveform Analysis Panel"},
                   Case{WAVE_HELP, "Align, average, export waveforms."}}) {
        ui::test::clearPopups();
        fireEvent(panelHandleWave, c.control, ui::EVENT_RIGHT_CLICK);
        EXPECT_TRUE(popupShown("? Help", c.text)) << c.text;
    }
    ui::test::clearPopups();
    fireEvent(panelHandleWave, WAVE_HELP, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupShown("? Help", "Align, average, export waveforms."));
    // Done reads the boxes, hides the panel and returns to the last panel.
    copyToBuffer(lastpanel, "AN");
    fireEvent(panelHandleWave, WAVE_DONE, ui::EVENT_COMMIT);
    EXPECT_STREQ(currentpanel, "AN");
}

// ---------------------------------------------------------------- episodes of a data file

class WaveEpisodesTest : public WaveAverageTest {
protected:
    // Three episodes of the response shifted by 0, +40 and -25 samples, in a
    // float-format episodic ABF file sampled at 10 us.
    std::string writeFile() {
        testing::AbfSpec spec;
        spec.format = 1;
        spec.sweeps = 3;
        spec.samplesPerChannel = LENGTH;
        spec.intervalUs = 10.0f;
        std::vector<unsigned char> bytes = testing::makeAbf(spec);
        const int shifts[3] = {0, 40, -25};
        for (int s = 0; s < 3; ++s) {
            const std::vector<float> e = episode(shifts[s]);
            std::memcpy(bytes.data() + 6144 + std::size_t(s) * LENGTH * 4, e.data(), std::size_t(LENGTH) * 4);
        }
        const std::string file = path("episodes.abf");
        EXPECT_TRUE(testing::writeBytes(file, bytes));
        return file;
    }
    static int episodeBox() {
        int n = 0;
        ui::getCtrlVal(panelHandleWave, WAVE_EPISODE, n);
        return n;
    }
};

TEST_F(WaveEpisodesTest, ReadNavigateAndAverageEveryEpisode) {
    const std::string file = writeFile();
    ui::test::queueFile(file);
    fireEvent(panelHandleWave, WAVE_READ, ui::EVENT_COMMIT);
    ASSERT_EQ(ul_length, LENGTH);
    ASSERT_EQ(numepisodes, 3);
    EXPECT_EQ(currentsection, 1);
    EXPECT_STREQ(currentpanel, "WV");
    ASSERT_EQ(fp_output[REFERENCE_ONSET + RISE], BASE + AMPLITUDE);
    // The windows start at 2.5 % of the record and run to its half.
    double x = 0, y = 0;
    ui::getGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, x, y);
    EXPECT_EQ(x, 100.0);
    ui::getGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, x, y);
    EXPECT_EQ(x, 2000.0);
    EXPECT_NEAR(wavebaselinepos, 1.0, 1e-6);
    EXPECT_EQ(wavenumpeaksearchpts, 1900);
    EXPECT_EQ(waveipeakposition, 1200);

    // Previous from the first episode wraps to the last, next from the last to the first.
    fireEvent(panelHandleWave, WAVE_LASTSECTION, ui::EVENT_COMMIT);
    EXPECT_EQ(currentsection, 3);
    EXPECT_EQ(episodeBox(), 3);
    EXPECT_EQ(waveipeakposition, 1175);
    fireEvent(panelHandleWave, WAVE_NEXTSECTION, ui::EVENT_COMMIT);
    EXPECT_EQ(currentsection, 1);
    EXPECT_EQ(waveipeakposition, 1200);
    // Typing the episode shown reads nothing but measures again.
    fp_output[REFERENCE_ONSET + RISE] = 0.0f;
    ui::test::userSetValue(panelHandleWave, WAVE_EPISODE, 1);
    EXPECT_EQ(fp_output[REFERENCE_ONSET + RISE], 0.0f);
    EXPECT_EQ(waveipeakposition, REFERENCE_ONSET + RISE + 1);
    ui::test::userSetValue(panelHandleWave, WAVE_EPISODE, 2);
    EXPECT_EQ(currentsection, 2);
    EXPECT_EQ(waveipeakposition, 1240);
    fireEvent(panelHandleWave, WAVE_NEXTSECTION, ui::EVENT_COMMIT);
    fireEvent(panelHandleWave, WAVE_NEXTSECTION, ui::EVENT_COMMIT);
    ASSERT_EQ(currentsection, 1);

    // Add and next over all three, aligned on the peak (mode 4) and by least
    // squares (mode 1): each time the average is the first episode.
    for (int mode : {4, 1}) {
        clearWaveStore();
        setMode(mode);
        for (int k = 0; k < 3; ++k) fireEvent(panelHandleWave, WAVE_ADDNEXT, ui::EVENT_COMMIT);
        SCOPED_TRACE(mode);
        EXPECT_EQ(currentsection, 1);
        EXPECT_EQ(wavenumaveragetraces, 3);
        expectAverageIsReference();
        EXPECT_EQ(wavecounterarray[24], 2.0f);
        EXPECT_EQ(wavecounterarray[25], 3.0f);
        EXPECT_EQ(wavecounterarray[LENGTH - 41], 3.0f);
        EXPECT_EQ(wavecounterarray[LENGTH - 40], 2.0f);
    }
}

TEST_F(WaveEpisodesTest, StepsWithoutAFileAreRefused) {
    datafilename[0] = '\0';
    numepisodes = 0;
    fireEvent(panelHandleWave, WAVE_NEXTSECTION, ui::EVENT_COMMIT);
    EXPECT_EQ(popupsTitled("!"), 1);
    // Cancelling the read leaves the trace and the windows.
    ui::test::clearPopups();
    const float before = fp_output[1200];
    ui::test::queueCancel();
    fireEvent(panelHandleWave, WAVE_READ, ui::EVENT_COMMIT);
    EXPECT_EQ(fp_output[1200], before);
    EXPECT_EQ(ul_length, LENGTH);
}


// Episodes of two intervals never make one average: an episode read at
// another interval than the average's is refused with a message, and the
// average keeps its own interval and samples in its exports and is drawn at
// its own times over the episode shown.
TEST_F(WaveEpisodesTest, AnEpisodeOfAnotherIntervalIsRefused) {
    struct Case {
        float first, second;   // ms
        int samples;
        double onsetMs;
    };
    for (const Case c : {Case{0.01f, 0.02f, LENGTH, 10.0}, Case{0.005f, 0.1f, 800, 2.0}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        // The same response (a 0.2 ms linear rise from onsetMs, then a decay
        // of 3 ms) sampled at each interval.
        auto at = [&](double t) {
            if (t < c.onsetMs) return BASE;
            if (t < c.onsetMs + 0.2) return static_cast<float>(BASE + AMPLITUDE * (t - c.onsetMs) / 0.2);
            return static_cast<float>(BASE + AMPLITUDE * std::exp(-(t - c.onsetMs - 0.2) / 3.0));
        };
        auto file = [&](const char* name, float interval) {
            testing::AbfSpec spec;
            spec.mode = 3;
            spec.format = 1;
            spec.samplesPerChannel = c.samples;
            spec.intervalUs = 1000.0f * interval;
            std::vector<unsigned char> bytes = testing::makeAbf(spec);
            for (int i = 0; i < c.samples; ++i) {
                const float v = at(i * static_cast<double>(interval));
                std::memcpy(bytes.data() + 6144 + 4 * std::size_t(i), &v, 4);
            }
            EXPECT_TRUE(testing::writeBytes(path(name), bytes));
            return path(name);
        };
        clearWaveStore();
        setMode(4);
        ui::test::queueFile(file("first.abf", c.first));
        fireEvent(panelHandleWave, WAVE_READ, ui::EVENT_COMMIT);
        ASSERT_FLOAT_EQ(traceInterval(), c.first);
        const std::vector<float> firstEpisode(fp_output, fp_output + c.samples);
        add();
        ASSERT_EQ(wavenumaveragetraces, 1);

        ui::test::queueFile(file("second.abf", c.second));
        fireEvent(panelHandleWave, WAVE_READ, ui::EVENT_COMMIT);
        ASSERT_FLOAT_EQ(traceInterval(), c.second);
        ui::test::clearPopups();
        add();
        EXPECT_EQ(wavenumaveragetraces, 1);
        EXPECT_EQ(countBox(), 1);
        ASSERT_EQ(popupsTitled("! Error"), 1);
        EXPECT_NE(ui::test::lastPopup().text.find("it was not added to the average"), std::string::npos)
            << ui::test::lastPopup().text;

        // The average: the first episode, at its interval, over its samples.
        const std::string exported = path("average" + std::to_string(c.samples) + ".ave");
        ui::test::queueFile(exported, true);
        fireEvent(panelHandleWave, WAVE_EXPORTAVERAGE, ui::EVENT_COMMIT);
        const std::vector<std::string> a = lines(exported);
        ASSERT_EQ(a.size(), std::size_t(c.samples) + 1);
        EXPECT_EQ(std::strtof(a[0].c_str(), nullptr), c.first);
        int peak = 0;
        for (int j = 0; j < c.samples; ++j) {
            ASSERT_EQ(a[std::size_t(j) + 1], printed(firstEpisode[std::size_t(j)])) << j;
            if (std::fabs(firstEpisode[std::size_t(j)] - BASE) > std::fabs(firstEpisode[std::size_t(peak)] - BASE))
                peak = j;
        }
        EXPECT_NEAR(peak * double(c.first), c.onsetMs + 0.2, c.first);

        // Drawn over the second episode at the average's own times.
        fireEvent(panelHandleWave, WAVE_SHOWAVERAGE, ui::EVENT_COMMIT);
        // The newest plot (handles count up per graph).
        std::vector<double> x, y;
        for (int h = 1; h < 10000; ++h) {
            std::vector<double> hx, hy;
            if (ui::getPlotData(panelHandleWave, WAVE_GRAPH, h, hx, hy) == ui::UI_OK) x = hx, y = hy;
        }
        ASSERT_EQ(x.size(), std::size_t(c.samples));
        double gain = 0.0;
        ui::getCtrlAttribute(panelHandleWave, WAVE_GRAPH, ui::ATTR_XAXIS_GAIN, gain);
        for (int j : {1, peak, c.samples - 1})
            EXPECT_NEAR(x[std::size_t(j)] * gain, j * double(c.first), 1e-6 * c.samples * c.first) << j;
    }
}

}  // namespace
}  // namespace ivale
