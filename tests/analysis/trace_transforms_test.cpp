// Trace transforms (add, multiply, keep every n-th sample), the redraw of
// every graph panel, and the two exports of the analysis panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/trace_transforms.h"
#include "core/settings_panels.h"
#include "files/ascii_traces.h"
#include "files/trace_questions.h"
#include "files/trace_read.h"
#include "shared/held_trace.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/file_error_text.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

// Each test starts with a held record of 10240 samples at 0.01 ms whose values cycle through -2 to
// 4 (sample i is i % 7 - 2), with the transform panel opened so its controls can be fired.
class TraceTransformTest : public AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        adinterval = 0.01f;
        ul_length = 10240;
        // The cycle of seven makes every sample's expected value easy to recompute; for example,
        // sample 3 is 1 and sample 10239 (10239 % 7 = 5) is 3.
        for (int i = 0; i < ul_length; ++i) fp_output[i] = static_cast<float>(i % 7) - 2.0f;
        // A sentinel one past the record, which the add and multiply test checks afterwards so a
        // transform running one sample too far would show.
        fp_output[ul_length] = 99.0f;   // beyond the record: untouched
        DATAPRESENT = 1;
        ZOOM = 0;
        PARSE = 0;
        SetModValues();
        // Opened through the menu, as a user would, so the panel the tests fire on is the one the
        // program set up.
        ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_TRANSFORM);
    }
    static std::vector<std::string> lines(const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(TraceTransformTest, AddAndMultiplyChangeEverySampleOfTheRecord) {
    ui::setCtrlVal(panelHandleTransform, TRANSFORM_ADDCONST, 1.5);
    fireEvent(panelHandleTransform, TRANSFORM_ADD, ui::EVENT_COMMIT);
    EXPECT_EQ(f_add_constant, 1.5f);
    ui::setCtrlVal(panelHandleTransform, TRANSFORM_MULTCONST, -2.0);
    fireEvent(panelHandleTransform, TRANSFORM_MULTIPLY, ui::EVENT_COMMIT);
    // Add runs before multiply, so each sample becomes (v + 1.5) * -2; sample 3 gives (1 + 1.5) *
    // -2 = -5, the value checked on the plot below.
    for (int i = 0; i < ul_length; ++i) ASSERT_EQ(fp_output[i], ((i % 7) - 2.0f + 1.5f) * -2.0f) << i;
    EXPECT_EQ(fp_output[ul_length], 99.0f);
    // The main and analysis graphs show the transformed trace.
    std::vector<double> x, y;
    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    ASSERT_EQ(plots, 1);
    // Plot handles are not known in advance, so handles are tried in turn until one returns data.
    for (int p = 1; p < 64 && x.empty(); ++p) ui::getPlotData(panelHandle, MAIN_GRAPH, p, x, y);
    ASSERT_EQ(y.size(), 10240u);
    EXPECT_EQ(y[3], (1.0 + 1.5) * -2.0);
}

TEST_F(TraceTransformTest, AddingZeroStillRedrawsEveryPanel) {
    // Every plot is removed from both graphs first, so a count of one afterwards can only come
    // from the redraw that adding zero triggers.
    ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
    ui::deleteGraphPlot(panelHandleAn, ANALYSIS_GRAPH, -1);
    ui::setCtrlVal(panelHandleTransform, TRANSFORM_ADDCONST, 0.0);
    fireEvent(panelHandleTransform, TRANSFORM_ADD, ui::EVENT_COMMIT);
    int main = 0, analysis = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, main);
    ui::getNumGraphPlots(panelHandleAn, ANALYSIS_GRAPH, analysis);
    EXPECT_EQ(main, 1);
    EXPECT_EQ(analysis, 1);
}

TEST_F(TraceTransformTest, KeepingEveryThirdSampleTriplesTheInterval) {
    ui::setCtrlVal(panelHandleTransform, TRANSFORM_PARSECONST, 3);
    fireEvent(panelHandleTransform, TRANSFORM_PARSEDATA, ui::EVENT_COMMIT);
    // Keeping indices 0, 3, …, 10239 leaves 3414 samples (3 * 3413 = 10239), and the interval
    // grows threefold from 0.01 to 0.03 ms.
    EXPECT_EQ(ul_length, 3414);
    EXPECT_EQ(i_analysislength, 3414);
    EXPECT_FLOAT_EQ(adinterval, 0.03f);
    EXPECT_EQ(PARSE, 1);
    // New sample j is old sample 3j, so its value is (3j) % 7 - 2.
    for (int j = 0; j < ul_length; ++j) ASSERT_EQ(fp_output[j], static_cast<float>((3 * j) % 7) - 2.0f) << j;
    // The record no longer matches the simulation's grid, so a refresh would rebuild it at the
    // wrong interval; the warning says so.
    EXPECT_TRUE(popupShown("! Warning", "The time interval has been changed since last simulation; do NOT refresh data."));
    int points = 0;
    ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, points);
    EXPECT_EQ(points, 3414);
    // A step below 1 changes nothing.
    EXPECT_FALSE(keepEveryNth(0));
    EXPECT_EQ(ul_length, 3414);
}

// Done stores the typed constants without applying them, which is why sample 3 still holds its
// original 1.
TEST_F(TraceTransformTest, DoneKeepsTheTypedConstants) {
    ui::setCtrlVal(panelHandleTransform, TRANSFORM_ADDCONST, 4.0);
    ui::setCtrlVal(panelHandleTransform, TRANSFORM_PARSECONST, 5);
    fireEvent(panelHandleTransform, TRANSFORM_DONE, ui::EVENT_COMMIT);
    EXPECT_EQ(f_add_constant, 4.0f);
    EXPECT_EQ(f_parse_constant, 5);
    EXPECT_EQ(fp_output[3], 1.0f);
}

// An interval that six digits do not hold (1/30 ms) is exported in the
// shortest text that reads back as the same float, by strtof and by the
// program's own text reader alike; so is every other interval.
TEST_F(TraceTransformTest, TraceExportIntervalReadsBackAsTheSameFloat) {
    // 1/30 needs more than six significant digits to read back exactly; the others cover ordinary,
    // repeating, long, tiny and large intervals.
    for (const float interval : {1.0f / 30.0f, 0.01f, 1.0f / 3.0f, 0.0123456789f, 1e-6f, 2.5e5f}) {
        SCOPED_TRACE(interval);
        adinterval = interval;
        ul_length = 200;
        SetModValues();
        holdTrace();
        const std::string file = path("interval.asc");
        // Any file left by an earlier interval is removed so that the count of 201 lines sees this
        // export alone.
        std::remove(file.c_str());
        ui::test::queueFile(file, true);
        fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
        const std::vector<std::string> l = lines(file);
        ASSERT_EQ(l.size(), 201u);
        EXPECT_EQ(std::strtof(l[0].c_str(), nullptr), interval) << l[0];
        EXPECT_LE(l[0].size(), 13u) << l[0];
        TraceRead read;
        TraceQuestions yes;
        // Answering yes makes the reader take the first line as the interval rather than as a
        // sample.
        yes.confirm = [](const std::string&, const std::string&) { return true; };   // the first value is the interval
        ASSERT_TRUE(readTextTrace(file, MAXDATAPTS, yes, read).ok);
        ASSERT_TRUE(read.intervalMs.has_value());
        EXPECT_EQ(*read.intervalMs, interval);
        EXPECT_EQ(read.values.size(), 200u);
    }
}

TEST_F(TraceTransformTest, TraceExportWritesTheIntervalThenTheRecord) {
    const std::string file = path("trace.asc");
    ui::test::queueFile(file, true);
    fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
    std::vector<std::string> l = lines(file);
    // One line for the interval followed by one for each of the 10240 samples.
    ASSERT_EQ(l.size(), 10241u);
    EXPECT_EQ(l[0], "0.01");
    EXPECT_EQ(l[1], "-2.000000e+00");
    EXPECT_EQ(l[10240], "3.000000e+00");   // sample 10239
    // A second export is appended.
    ui::test::queueFile(file);
    fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
    // Two full exports of 10241 lines each, 20482 in all.
    EXPECT_EQ(lines(file).size(), 20482u);
}

TEST_F(TraceTransformTest, ZoomedExportTakesTheBoxInEitherDirection) {
    ZOOM = 1;
    // Both orders of the box give the same 1000 samples, starting at sample 1000, whose value is
    // 1000 % 7 - 2 = 4.
    for (auto [a, b] : {std::pair{2000.7, 1000.2}, std::pair{1000.2, 2000.7}}) {
        dzoomx1 = a;
        dzoomx2 = b;
        const std::string file = path("zoom" + std::to_string(int(a)) + ".asc");
        ui::test::queueFile(file, true);
        fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
        std::vector<std::string> l = lines(file);
        ASSERT_EQ(l.size(), 1001u);
        EXPECT_EQ(l[1], "4.000000e+00");   // sample 1000
    }
    // A box of no width exports the interval alone; one reaching before the
    // record or past it exports the samples of the record only.
    dzoomx1 = dzoomx2 = 500.0;
    ui::test::queueFile(path("empty.asc"), true);
    fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
    EXPECT_EQ(lines(path("empty.asc")).size(), 1u);
    // The box is clipped to the record's samples 0 to 10239, giving 10240 samples plus the
    // interval line.
    dzoomx1 = -300.0;
    dzoomx2 = 20000.0;
    ui::test::queueFile(path("wide.asc"), true);
    fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
    EXPECT_EQ(lines(path("wide.asc")).size(), 10241u);
}

TEST_F(TraceTransformTest, ExportToAnUnwritablePlaceIsReported) {
    // The folder does not exist, so the open fails and the file error names the missing folder.
    ui::test::queueFile(path("no/such/folder/trace.asc"), true);
    fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder(path("no/such/folder/trace.asc"))));
    // Cancelling the fitted-curve export keeps the data-file name.
    copyToBuffer(datafilename, "/data/keep.abf");
    ui::test::queueCancel();
    fireEvent(panelHandleAn, ANALYSIS_EXPORTFIT, ui::EVENT_COMMIT);
    EXPECT_STREQ(datafilename, "/data/keep.abf");
    // An export leaves the data file in use the current one.
    ui::test::queueFile(path("fit.asc"), true);
    fireEvent(panelHandleAn, ANALYSIS_EXPORTFIT, ui::EVENT_COMMIT);
    EXPECT_STREQ(datafilename, "/data/keep.abf");
    EXPECT_TRUE(std::filesystem::exists(path("fit.asc")));
}

}  // namespace
}  // namespace ivale
