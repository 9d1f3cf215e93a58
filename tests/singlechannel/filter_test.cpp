// Butterworth filtering of the trace for the variance and spectrum panels:
// the corners shared by both panels, the Nyquist limit, the filtered trace
// against the analysis library's filters, the grey traces and the export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/aal/aal.h"
#include "singlechannel/butterworth_filter.h"
#include "singlechannel/variance_state.h"
#include "tests/singlechannel/panel_fixture.h"

namespace ivale {
namespace {

// Fixture whose trace is sampled every 0.01 (1000 / adinterval = 100 kHz, so Nyquist is 50 kHz): a
// 3.0 offset, a 200 Hz sine of amplitude 1 and a 20 kHz sine of amplitude 0.5. Both panels start
// with corners of 10 Hz and 4 kHz, low-pass switched off and filtered display on.
class FilterTest : public SingleChannelFixture {
protected:
    void SetUp() override {
        SingleChannelFixture::SetUp();
        adinterval = 0.01f;
        ul_length = 100000;
        // The 10 Hz high-pass removes the offset and the 4 kHz low-pass removes the 20 kHz tone,
        // so a band-passed trace keeps only the unit-amplitude 200 Hz sine.
        for (int i = 0; i < ul_length; ++i)
            fp_output[i] = static_cast<float>(3.0 + std::sin(2 * std::numbers::pi * 200.0 * i * 1e-5) +
                                              0.5 * std::sin(2 * std::numbers::pi * 20000.0 * i * 1e-5));
        DATAPRESENT = 1;
        // Both panels get the same corners, so every test starts from a consistent shared setting.
        for (int panel : {panelHandleVar, panelHandleSpec}) {
            ui::setCtrlVal(panel, panel == panelHandleVar ? VAR_HIGHPASS : SPEC_HIGHPASS, 10.0);
            ui::setCtrlVal(panel, panel == panelHandleVar ? VAR_LOWPASS : SPEC_LOWPASS, 4000.0);
            ui::setCtrlVal(panel, panel == panelHandleVar ? VAR_LOWPASSON : SPEC_LOWPASSON, 0);
        }
        ui::setCtrlVal(panelHandleVar, VAR_FILTERED, 1);
    }
    // Number of plots on a graph, used to tell whether the grey trace is drawn.
    static int plots(int panel, int graph) {
        int n = 0;
        ui::getNumGraphPlots(panel, graph, n);
        return n;
    }
};

// 60000 Hz is past the 50 kHz Nyquist limit, so the corner is reported and lowered to 49999 Hz on
// both panels.
TEST_F(FilterTest, LowPassCornerPastNyquistIsLowered) {
    ui::test::userSetValue(panelHandleSpec, SPEC_LOWPASS, 60000.0);
    EXPECT_EQ(ui::test::lastPopup().title, "!");
    EXPECT_EQ(ui::test::lastPopup().text, "Attempted cutoff frequency is past Nyquist frequency.");
    EXPECT_NEAR(value<double>(panelHandleSpec, SPEC_LOWPASS), 49999.0, 0.01);
    EXPECT_NEAR(value<double>(panelHandleVar, VAR_LOWPASS), 49999.0, 0.01);
    ui::test::clearPopups();
    // The variance panel's control triggers the same check, and the spectrum panel's value stays
    // at 49999 Hz.
    ui::test::userSetValue(panelHandleVar, VAR_LOWPASS, 70000.0);
    EXPECT_EQ(ui::test::lastPopup().text, "Attempted cutoff frequency is past Nyquist frequency.");
    EXPECT_NEAR(value<double>(panelHandleSpec, SPEC_LOWPASS), 49999.0, 0.01);
}

TEST_F(FilterTest, CornersAreSharedAndTheFilteredTraceFollowsThem) {
    ui::test::userSetValue(panelHandleVar, VAR_HIGHPASS, 50.0);
    EXPECT_EQ(value<double>(panelHandleSpec, SPEC_HIGHPASS), 50.0);
    ui::test::userSetValue(panelHandleSpec, SPEC_HIGHPASS, 20.0);
    EXPECT_EQ(value<double>(panelHandleVar, VAR_HIGHPASS), 20.0);
    EXPECT_EQ(d_BW_highpass, 20.0);

    // low-pass switch off: the high-passed trace alone, whatever the corner
    std::vector<double> x(fp_output, fp_output + ul_length), highPassed(ul_length);
    // Sample rate 1000 / 0.01 = 100000 Hz and order 8 match the panel's filter; every 997th sample
    // is compared.
    ASSERT_EQ(aal::Bw_HPF(x.data(), ul_length, 1000.0 / adinterval, 20.0, 8, highPassed.data()), aal::AAL_OK);
    for (int i = 0; i < ul_length; i += 997) EXPECT_FLOAT_EQ(f_filter[i], static_cast<float>(highPassed[i]));
    std::vector<double> expected = highPassed;

    // switch on: the band-pass follows, and the 20 kHz component is gone
    ui::test::userSetValue(panelHandleVar, VAR_LOWPASSON, 1);
    EXPECT_EQ(value<int>(panelHandleSpec, SPEC_LOWPASSON), 1);
    // The expectation is the band-pass applied in place to the already high-passed copy.
    ASSERT_EQ(aal::Bw_BPF(expected.data(), ul_length, 1000.0 / adinterval, 20.0, 4000.0, 8, expected.data()), aal::AAL_OK);
    double peak = 0.0;
    for (int i = 0; i < ul_length; i += 997) EXPECT_FLOAT_EQ(f_filter[i], static_cast<float>(expected[i]));
    // Samples from 80000 on skip the filter's start-up transient; with the 20 kHz tone gone, the
    // peak is the 200 Hz sine's amplitude of about 1.
    for (int i = 80000; i < ul_length; ++i) peak = std::max(peak, std::fabs(static_cast<double>(f_filter[i])));
    EXPECT_NEAR(peak, 1.0, 0.02);

    // a low-pass corner below the high-pass one is reported, and the trace
    // is only high-passed
    ui::test::clearPopups();
    // 5 Hz lies below the 20 Hz high-pass corner.
    ui::test::userSetValue(panelHandleVar, VAR_LOWPASS, 5.0);
    EXPECT_EQ(ui::test::lastPopup().title, "!");
    EXPECT_NE(ui::test::lastPopup().text.find("low-pass corner"), std::string::npos);
    for (int i = 0; i < ul_length; i += 997) EXPECT_FLOAT_EQ(f_filter[i], static_cast<float>(highPassed[i]));
}

TEST_F(FilterTest, GreyTraceFollowsTheFilteredDataSwitch) {
    BW_bandpass_filter();
    EXPECT_EQ(plots(panelHandleVar, VAR_DATAGRAPH), 2);
    EXPECT_EQ(plots(panelHandleSpec, SPEC_DATAGRAPH), 2);
    // Switching off the filtered display removes the second plot from the variance graph only.
    ui::test::userSetValue(panelHandleVar, VAR_FILTERED, 0);
    EXPECT_EQ(plots(panelHandleVar, VAR_DATAGRAPH), 1);
    EXPECT_EQ(plots(panelHandleSpec, SPEC_DATAGRAPH), 2);
    // without data nothing is rebuilt
    DATAPRESENT = 0;
    // With DATAPRESENT at 0, a changed input sample must leave f_filter untouched.
    const float kept = f_filter[100];
    fp_output[100] = 1e6f;
    BW_bandpass_filter();
    EXPECT_EQ(f_filter[100], kept);
}

TEST_F(FilterTest, ExportBetweenTheRedCursors) {
    BW_bandpass_filter();
    ui::deleteGraphPlot(panelHandleVar, VAR_DATAGRAPH, -1);
    // The cursors are given in reverse order (600, then 500), and the export still runs from
    // sample 500 for 100 samples.
    cursors(panelHandleVar, VAR_DATAGRAPH, 1, 600, 500);
    ui::test::queueFile(path("region.asc"), true);
    commit(panelHandleVar, VAR_EXPORTDATA);
    std::ifstream in(path("region.asc"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 100u);
    double t = -1, raw = 0, filtered = 0;
    ASSERT_EQ(std::sscanf(lines.front().c_str(), "%lf, %lf, %lf", &t, &raw, &filtered), 3);
    // Time restarts at 0 at the region's first sample and advances by adinterval, so the 100th
    // line reads 99 x 0.01 = 0.99.
    EXPECT_EQ(t, 0.0);
    EXPECT_NEAR(raw, fp_output[500], 1e-5);
    // Relative tolerance, plus a tiny absolute one for values near zero.
    EXPECT_NEAR(filtered, d_filter[500], 1e-5 * std::fabs(d_filter[500]) + 1e-9);
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%lf, %lf, %lf", &t, &raw, &filtered), 3);
    EXPECT_NEAR(t, 99 * 0.01, 1e-6);
    // the spectrum panel's button exports its own cursors' region
    ui::deleteGraphPlot(panelHandleSpec, SPEC_DATAGRAPH, -1);
    // Cursors at 0 and 10 select 10 samples, so the file has 10 lines.
    cursors(panelHandleSpec, SPEC_DATAGRAPH, 1, 0, 10);
    ui::test::queueFile(path("ten.asc"), true);
    commit(panelHandleSpec, SPEC_EXPORTDATA);
    std::ifstream ten(path("ten.asc"));
    int count = 0;
    for (std::string line; std::getline(ten, line);) ++count;
    EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace ivale
