// The trace held keeps the interval it was recorded or simulated at. A
// recording at 0.02 ms, then a parameter file whose sample interval is
// 0.01 ms (the next run's): Analyze measures the recording as before the
// read, the analysis graph draws it where the main graph does, and the
// trace exports and saves write its own interval. A Monte Carlo run with
// automatic analysis after a recording of another interval measures the
// run's trace at the run's interval, also when its passes are drawn only at
// the run's end. Refresh after a parameter file or a recording of another
// interval builds the last run's trace again at the run's own times.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/analysis_cursors.h"
#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/wave_panel.h"
#include "core/settings_panels.h"
#include "engine/ms_to_samples.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/files_state.h"
#include "shared/held_trace.h"
#include "shared/parameter_commands.h"
#include "shared/shared_state.h"
#include "shared/fit_state.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/analysis/response_windows.h"
#include "tests/program_fixture.h"
#include "tests/sweepio/abf_header_bytes.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

namespace uit = ui::test;

// The recording: 4000 samples at 0.02 ms of a current at 1 pA that falls
// linearly over 10 samples from sample 500 (10 ms) to -99 pA at sample 510
// and decays back with a time constant of 5 ms.
constexpr float RECORDED_INTERVAL = 0.02f;
constexpr int RECORDED_SAMPLES = 4000;
constexpr double DECAY_TAU = 5.0;

float recordedAt(int i) {
    if (i < 500) return 1.0f;
    if (i < 510) return static_cast<float>(1.0 - 100.0 * (i - 500) / 10.0);
    return static_cast<float>(1.0 - 100.0 * std::exp(-(i - 510) * 0.02 / DECAY_TAU));
}

// The settings of the parameter file: a 0.01 ms grid of 5000 samples, and
// the windows the recording is measured with (positions in ms, lengths in
// samples, as the file keeps them): the response tests' windows with a
// baseline of 100 samples, which ends before the response.
void useFileSettings() {
    adinterval = 0.01f;
    ul_length = 5000;
    testing::useResponseWindows();
    numbaselinepts = 100;
    expmodel = 1;   // one exponential from the peak
    numfitpts = 400;
    parse = 2;
    startfitpts = 0;
    numdualfitpts = 0;
    numiterations = 1000;
    numrestarts = 2;
    anfractolerance = 1e-9;
    AUTOSAVEMEASURES = 0;
    wavebaselinepos = 2.0f;
    wavenumbaselinepts = 100;
    waveanalysispos = 9.0f;
    wavenumpeaksearchpts = 500;
    wavenumpeakavepts = 1;
}

// What Analyze measured, and the times the cursor readouts and the
// wave-average panel give.
struct Measures {
    double baseline, peak, risetime, peaklatency, riselatency, decay, halfwidth, integral, tau, amplitude;
    double cursorMs, wavePeakMs, waveRiseTime;
    int baselineSamples, searchSamples, waveBaselineSamples, waveSearchSamples;   // the windows measured
};

double box(int panel, int control) {
    double v = 0.0;
    ui::getCtrlVal(panel, control, v);
    return v;
}

double gainOf(int panel, int graph) {
    double gain = 0.0;
    ui::getCtrlAttribute(panel, graph, ui::ATTR_XAXIS_GAIN, gain);
    return gain;
}

// The times (data x times the axis gain) at which a graph draws the newest of
// its plots of n points.
std::vector<double> drawnTimes(int panel, int graph, int n) {
    std::vector<double> x, y, found;
    for (int h = 1; h < 5000; ++h)
        if (ui::getPlotData(panel, graph, h, x, y) == ui::UI_OK && static_cast<int>(x.size()) == n) found = x;
    for (double& t : found) t *= gainOf(panel, graph);
    return found;
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string l; std::getline(in, l);) all.push_back(l);
    return all;
}

enum class Kind { Abf, Text };
struct RecordingCase {
    const char* name;
    Kind kind;
};
void PrintTo(const RecordingCase& c, std::ostream* os) { *os << c.name; }

class TraceInterval : public ::testing::TestWithParam<RecordingCase> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testing::startProgram()); }
    void SetUp() override {
        uit::clearPopups();
        uit::clearAnswers();
        dir_ = std::filesystem::temp_directory_path() /
               ("ivale_trace_interval_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        AUTOSAVE = 0;
        RESULTSFILE = 0;
        copyToBuffer(currentpanel, "MN");
    }
    void TearDown() override {
        uit::clearAnswers();
        for (int panel : {panelHandleAn, panelHandleWave}) ui::hidePanel(panel);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void menu(int item) { ASSERT_EQ(0, uit::fireMenu(ui::getPanelMenuBar(panelHandle), item)); }

    // The recording as a gap-free ABF file of float samples.
    std::string abfRecording() {
        testing::AbfSpec s;
        s.mode = 3;
        s.format = 1;
        s.samplesPerChannel = RECORDED_SAMPLES;
        s.intervalUs = 1000.0f * RECORDED_INTERVAL;
        s.units = "pA";
        std::vector<unsigned char> bytes = testing::makeAbf(s);
        for (int i = 0; i < RECORDED_SAMPLES; ++i) {
            const float v = recordedAt(i);
            std::memcpy(bytes.data() + 6144 + 4 * std::size_t(i), &v, 4);   // after the 6144-byte header
        }
        const std::string file = path("recording.abf");
        EXPECT_TRUE(testing::writeBytes(file, bytes));
        return file;
    }

    // The recording as a text trace whose first value is its interval.
    std::string textRecording() {
        const std::string file = path("recording.txt");
        std::ofstream out(file);
        out << RECORDED_INTERVAL << "\n";
        char value[32];
        for (int i = 0; i < RECORDED_SAMPLES; ++i) {
            std::snprintf(value, sizeof value, "%.9g\n", static_cast<double>(recordedAt(i)));
            out << value;
        }
        return file;
    }

    void readRecording(Kind kind) {
        uit::queueFile(kind == Kind::Abf ? abfRecording() : textRecording());
        if (kind == Kind::Text) {
            uit::queueYes();   // a text file
            uit::queueYes();   // its first value is the interval
        }
        menu(MAINMENU_FILE_READDATA);
        uit::clearAnswers();
    }

    // A parameter file with the 0.01 ms settings, read once so that the
    // windows in place are the file's.
    std::string fileOfSettings() {
        useFileSettings();
        SetModValues();
        SetAnValues();
        SetWaveValues();
        const std::string file = path("fine.mod");
        EXPECT_TRUE(saveParameterFileAs(file));
        EXPECT_TRUE(readParameterFileAt(file));
        return file;
    }

    // Analyze on the analysis panel, a free cursor moved to sample 1000, and
    // the wave-average panel's measures.
    Measures analyze() {
        SetupAnalysisPanel();
        uit::clearPopups();
        uit::fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
        Measures m{baseline, fpeak, risetime, peaklatency, riselatency, fdecay, f_halfwidth, integral, tau1,
                   amplitude1, 0.0, 0.0, 0.0, numbaselinepts, numpeaksearchpts, 0, 0};
        uit::userMoveGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 7, 1000.0, fp_output[1000]);
        showCursorReadouts();
        m.cursorMs = box(panelHandleAn, ANALYSIS_X1MS);
        SetupWaveAnalysisPanel();
        m.wavePeakMs = box(panelHandleWave, WAVE_PEAKTIME);
        m.waveRiseTime = waverisetime;
        m.waveBaselineSamples = wavenumbaselinepts;
        m.waveSearchSamples = wavenumpeaksearchpts;
        return m;
    }

    std::filesystem::path dir_;
};

// Within the rounding of floats (times to 1e-5 of a sample, values to 1e-5
// relative).
void expectSame(const Measures& after, const Measures& before) {
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 * (std::fabs(b) + 1e-3); };
    const struct {
        const char* name;
        double a, b;
    } pairs[] = {{"baseline", after.baseline, before.baseline},
                 {"peak", after.peak, before.peak},
                 {"rise time", after.risetime, before.risetime},
                 {"peak latency", after.peaklatency, before.peaklatency},
                 {"rise latency", after.riselatency, before.riselatency},
                 {"decay time", after.decay, before.decay},
                 {"half width", after.halfwidth, before.halfwidth},
                 {"integral", after.integral, before.integral},
                 {"fitted tau", after.tau, before.tau},
                 {"fitted amplitude", after.amplitude, before.amplitude},
                 {"cursor time", after.cursorMs, before.cursorMs},
                 {"wave-average peak time", after.wavePeakMs, before.wavePeakMs},
                 {"wave-average rise time", after.waveRiseTime, before.waveRiseTime}};
    for (const auto& p : pairs) EXPECT_PRED2(near, p.a, p.b) << p.name;
    EXPECT_EQ(after.baselineSamples, before.baselineSamples);
    EXPECT_EQ(after.searchSamples, before.searchSamples);
    EXPECT_EQ(after.waveBaselineSamples, before.waveBaselineSamples);
    EXPECT_EQ(after.waveSearchSamples, before.waveSearchSamples);
}

TEST_P(TraceInterval, ARecordingIsMeasuredDrawnAndWrittenAtItsIntervalAfterAParameterFileOfAnother) {
    const std::string settings = fileOfSettings();
    readRecording(GetParam().kind);
    ASSERT_FLOAT_EQ(adinterval, RECORDED_INTERVAL);
    ASSERT_EQ(ul_length, RECORDED_SAMPLES);
    for (int i : {0, 505, 510, 3999}) ASSERT_NEAR(fp_output[i], recordedAt(i), 1e-4) << i;

    const Measures before = analyze();
    // The windows the file gives, in samples of the recording.
    EXPECT_EQ(before.baselineSamples, 100);
    EXPECT_EQ(before.searchSamples, 500);
    EXPECT_EQ(before.waveBaselineSamples, 100);
    EXPECT_EQ(before.waveSearchSamples, 500);
    // What the recording holds, measured independently of the program: the
    // decay's time constant, the 10-90 % rise of the 0.2 ms ramp, the peak
    // at 10.2 ms, 1.2 ms after the latency origin, the free cursor at 20 ms.
    EXPECT_NEAR(before.tau, DECAY_TAU, 1e-3 * DECAY_TAU);
    EXPECT_NEAR(before.risetime, 0.8 * 10 * RECORDED_INTERVAL, 1e-4);
    EXPECT_NEAR(before.peaklatency, 510 * RECORDED_INTERVAL - 9.0, 1e-4);
    EXPECT_NEAR(before.decay, -std::log(0.38) * DECAY_TAU, RECORDED_INTERVAL);
    EXPECT_NEAR(before.cursorMs, 1000 * RECORDED_INTERVAL, 1e-6);
    EXPECT_NEAR(before.wavePeakMs, 510 * RECORDED_INTERVAL, 1e-4);

    // The parameter file: the settings for the next run change, the
    // recording held does not. (The recording's read changed the settings
    // since the last parameter file: they may be replaced.)
    uit::queueFile(settings);
    uit::queueYes();
    menu(MAINMENU_FILE_OPENPARAMS);
    ASSERT_FLOAT_EQ(adinterval, 0.01f);
    ASSERT_EQ(ul_length, 5000);
    EXPECT_FLOAT_EQ(traceInterval(), RECORDED_INTERVAL);
    EXPECT_EQ(traceLength(), RECORDED_SAMPLES);

    expectSame(analyze(), before);
    EXPECT_NEAR(box(panelHandleAn, ANALYSIS_ADINTERVAL), RECORDED_INTERVAL, 1e-7);
    EXPECT_EQ(static_cast<int>(box(panelHandleAn, ANALYSIS_NUMPOINTS)), RECORDED_SAMPLES);
    EXPECT_NEAR(box(panelHandleWave, WAVE_ADINTERVAL), RECORDED_INTERVAL, 1e-7);

    // The analysis graph draws every sample where the main graph does, at the
    // time it was recorded.
    const std::vector<double> analysed = drawnTimes(panelHandleAn, ANALYSIS_GRAPH, RECORDED_SAMPLES);
    const std::vector<double> shown = drawnTimes(panelHandle, MAIN_GRAPH, RECORDED_SAMPLES);
    EXPECT_EQ(analysed.size(), std::size_t(RECORDED_SAMPLES)) << "the analysis graph draws the recording";
    EXPECT_EQ(shown.size(), std::size_t(RECORDED_SAMPLES)) << "the main graph draws the recording";
    if (analysed.size() == std::size_t(RECORDED_SAMPLES) && shown.size() == std::size_t(RECORDED_SAMPLES)) {
        for (int i : {0, 1, 510, 2000, 3999}) {
            EXPECT_NEAR(analysed[i], shown[i], 1e-9) << i;
            EXPECT_NEAR(analysed[i], i * double(RECORDED_INTERVAL), 1e-6) << i;
        }
    }

    // Every write of the trace gives the recording's own interval: the trace
    // export, the fitted curve's times, the text save and the ABF save.
    const std::string exported = path("export.asc");
    uit::queueFile(exported, true);
    uit::fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
    std::vector<std::string> l = lines(exported);
    EXPECT_EQ(l.size(), std::size_t(RECORDED_SAMPLES + 1)) << "the export of the trace";
    EXPECT_EQ(l.empty() ? "" : l[0], "0.02") << "the export of the trace";

    const std::string curve = path("curve.asc");
    uit::queueFile(curve, true);
    uit::fireEvent(panelHandleAn, ANALYSIS_EXPORTFIT, ui::EVENT_COMMIT);
    l = lines(curve);
    ASSERT_GT(i_numfitplotpts, 1);
    ASSERT_GE(l.size(), std::size_t(i_numfitplotpts));
    const double lastTime = std::strtod(l.back().c_str(), nullptr);
    EXPECT_NEAR(lastTime, xarray[i_numfitplotpts - 1] * RECORDED_INTERVAL / 1000.0, 1e-9) << "the fitted curve";

    const std::string text = path("saved.asc");
    uit::queueFile(text, true);
    uit::queueNo();   // not ATF
    menu(MAINMENU_FILE_SAVEASCII);
    l = lines(text);
    EXPECT_EQ(l.size(), std::size_t(RECORDED_SAMPLES + 1)) << "the text save";
    EXPECT_NEAR(l.empty() ? 0.0 : std::strtod(l[0].c_str(), nullptr), RECORDED_INTERVAL, 1e-9) << "the text save";

    const std::string binary = path("saved.abf");
    uit::queueFile(binary, true);
    menu(MAINMENU_FILE_SAVEABF);
    const testing::AbfHeaderBytes header = testing::abfHeaderOf(binary);
    ASSERT_TRUE(header.read);
    EXPECT_FLOAT_EQ(header.intervalUs, 1000.0f * RECORDED_INTERVAL) << "the ABF save";
    EXPECT_EQ(header.samples, RECORDED_SAMPLES) << "the ABF save";
}

INSTANTIATE_TEST_SUITE_P(Recordings, TraceInterval,
                         ::testing::Values(RecordingCase{"Abf", Kind::Abf}, RecordingCase{"Text", Kind::Text}),
                         [](const ::testing::TestParamInfo<RecordingCase>& info) { return info.param.name; });

// A Monte Carlo run with automatic analysis after a recording at 0.02 ms:
// each run's analysis measures the run's trace at the run's 0.01 ms, whether
// the run is drawn as it ends or, for subunit passes, only at the run's end
// (each pass is analysed before it joins the trace, so the trace held at the
// end is the one the last analysis measured only for whole runs). Checked
// against the run's trace measured in the test.
struct RunCase {
    const char* name;
    int subunits;
    bool lastAnalysedIsHeld;
};

class AutoAnalysisInterval : public TraceInterval {};

TEST_F(AutoAnalysisInterval, AMonteCarloRunIsAnalysedAtItsOwnInterval) {
    for (const RunCase& c : {RunCase{"runs drawn as they end", 0, true}, RunCase{"subunit passes", 1, false}}) {
        SCOPED_TRACE(c.name);
        readRecording(Kind::Abf);
        ASSERT_FLOAT_EQ(traceInterval(), RECORDED_INTERVAL);

        testing::typeThreeStateChain();
        uit::userSetValue(panelHandle, MAIN_METHOD, 1);   // Monte Carlo
        uit::userSetValue(panelHandle, MAIN_MULTISUB, c.subunits);
        uit::userSetValue(panelHandle, MAIN_NUMCHANNELS, 50);
        uit::userSetValue(panelHandle, MAIN_NUMRUNS, 2);
        uit::userSetValue(panelHandle, MAIN_ADINTERVAL, 0.01);
        uit::userSetValue(panelHandle, MAIN_NUMPOINTS, 3000);
        uit::userSetValue(panelHandle, MAIN_AUTOANALYZE, 1);
        baselinepos = 1.0f;
        numbaselinepts = 50;
        analysispos = 2.0f;
        numpeaksearchpts = 500;
        numpeakavepts = 1;
        latencypos = 2.0f;
        expmodel = 0;
        SetAnValues();
        uit::clearPopups();
        uit::queueCancel();   // no results file
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        uit::clearAnswers();
        ASSERT_FLOAT_EQ(adinterval, 0.01f);
        ASSERT_GE(i_numanalyzedevents, 1);
        EXPECT_FLOAT_EQ(traceInterval(), 0.01f);
        EXPECT_EQ(traceLength(), 3000);

        // Times of the last analysis at 0.01 ms a sample.
        const double dt = 0.01;
        const int a = msToSamples(analysispos, dt);
        EXPECT_NEAR(peaklatency, ipeakposition * dt - latencypos, 1e-5);
        EXPECT_GE(ipeakposition, a);
        EXPECT_LE(ipeakposition, a + numpeaksearchpts);
        if (!c.lastAnalysedIsHeld) continue;
        // Its measures of the trace now held.
        const int n = 3000 - 1 - a;
        double area = 0.0;
        for (int i = a; i < a + n; ++i) area += 0.5 * ((fp_output[i] - baseline) + (fp_output[i + 1] - baseline));
        EXPECT_NEAR(integral, area * dt, 1e-4 * (std::fabs(area * dt) + 1e-3));
        double mean = 0.0;
        const int b = msToSamples(baselinepos, dt);
        for (int i = b; i < b + numbaselinepts; ++i) mean += fp_output[i];
        EXPECT_NEAR(baseline, mean / numbaselinepts, 1e-5);
        EXPECT_NEAR(fpeak, fp_output[ipeakposition], 1e-6);
    }
}


// ---------------------------------------------------------------- Refresh

// Refresh builds the last run's trace again from its occupancies, in the unit
// the panels give, on the run's own grid and with the run's method and
// stimulus: after a parameter file of another interval, length and holding
// potential, and after a recording of another interval, it holds the run's
// samples at the run's times (a current follows the voltage the run had,
// whatever the protocol became since).
struct RefreshCase {
    const char* name;
    int method;          // 0 fixed step, 2 adaptive
    int unit;            // 2 pA, 3 probability
    bool afterRecording; // a recording read, else a parameter file
};

class RefreshInterval : public TraceInterval {
protected:
    // The three-state chain, its open state of 20 pS, and a parameter file
    // of it with 5000 samples at 0.02 ms holding at -100 mV.
    std::string chainAndCoarseSettings() {
        testing::typeThreeStateChain();
        uit::fireEvent(panelHandle, MAIN_CONDUCTSET, ui::EVENT_COMMIT);
        uit::userSetValue(panelHandleConduct, CONDUCT_G3, 20.0);
        uit::fireEvent(panelHandleConduct, CONDUCT_CLOSE, ui::EVENT_COMMIT);
        uit::userSetValue(panelHandle, MAIN_MULTISUB, 0);
        setGrid(0.02, 5000, -100.0);
        const std::string file = path("coarse.mod");
        EXPECT_TRUE(saveParameterFileAs(file));
        return file;
    }
    // A run of the chain at 0.01 ms for 8000 samples holding at -60 mV.
    void run(const RefreshCase& c) {
        uit::userSetValue(panelHandle, MAIN_METHOD, c.method);
        uit::userSetValue(panelHandle, MAIN_UNITS, c.unit);
        setGrid(0.01, 8000, -60.0);
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    }
    // The interval, length and holding potential typed on the main panel,
    // the voltage protocol following each.
    static void setGrid(double interval, int length, double holdMv) {
        for (int i = 0; i < 3; ++i) uit::queueYes();
        uit::userSetValue(panelHandle, MAIN_ADINTERVAL, interval);
        uit::userSetValue(panelHandle, MAIN_NUMPOINTS, length);
        uit::userSetValue(panelHandle, MAIN_VHOLD, holdMv);
        uit::clearAnswers();
    }
};

TEST_F(RefreshInterval, RefreshBuildsTheLastRunOnItsOwnGrid) {
    const std::string coarse = chainAndCoarseSettings();
    const RefreshCase cases[] = {
        {"fixed step in pA, then a parameter file", 0, 2, false},
        {"adaptive in probability, then a parameter file", 2, 3, false},
        {"adaptive in pA, then a recording", 2, 2, true},
        {"fixed step in probability, then a recording", 0, 3, true},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
        ASSERT_FLOAT_EQ(traceInterval(), 0.01f);
        ASSERT_EQ(traceLength(), 8000);
        const std::vector<float> made(fp_output, fp_output + 8000);
        ASSERT_GT(std::fabs(made[7999]), 0.0f);
        if (c.afterRecording) {
            readRecording(Kind::Abf);
            ASSERT_FLOAT_EQ(traceInterval(), RECORDED_INTERVAL);
        } else {
            uit::queueFile(coarse);
            uit::queueYes();   // the run's settings may be replaced
            menu(MAINMENU_FILE_OPENPARAMS);
            uit::clearAnswers();
            ASSERT_EQ(ul_length, 5000);
        }
        ASSERT_NE(adinterval, 0.01f);
        // The run's unit (the parameter file's is another), and another
        // holding potential for the next run's protocol.
        uit::userSetValue(panelHandle, MAIN_UNITS, c.unit);
        uit::queueYes();
        uit::userSetValue(panelHandle, MAIN_VHOLD, -100.0);
        uit::clearAnswers();
        ASSERT_FLOAT_EQ(fp_stim[0][100], -0.1f);

        uit::clearPopups();
        uit::fireEvent(panelHandle, MAIN_REFRESH, ui::EVENT_COMMIT);
        EXPECT_FLOAT_EQ(traceInterval(), 0.01f);
        EXPECT_EQ(traceLength(), 8000);
        int wrong = 0;
        for (int i = 0; i < 8000; ++i)
            wrong += !(std::fabs(fp_output[i] - made[std::size_t(i)]) <= 1e-6f * std::fabs(made[std::size_t(i)]));
        EXPECT_EQ(wrong, 0) << "samples unlike the run's";
        EXPECT_EQ(fp_output[8000], 0.0f);
        const std::vector<double> shown = drawnTimes(panelHandle, MAIN_GRAPH, 8000);
        ASSERT_EQ(shown.size(), 8000u) << "the main graph draws the run";
        for (int i : {0, 397, 7999}) EXPECT_NEAR(shown[std::size_t(i)], i * double(0.01f), 1e-9) << i;
        // The settings for the next run stay as the file or the recording left them.
        EXPECT_NE(adinterval, 0.01f);
    }
}

}  // namespace
}  // namespace ivale
