// One stimulus protocol everywhere: after any step, the protocol in place
// (the stimulus block and its mode) is what every panel shows of it and what
// a run uses. The mode ring shows the mode; the stimulus file boxes of the
// stimulus and main panels name the stimulus file in mode 4 and nothing in
// the other modes, and the file named holds the protocol; the automatic
// protocol is what its settings say; the stimulus panel's graph (when shown)
// draws the block at the current grid; the Q panel (when shown) lists the
// equilibrium of the protocol at its time; a run uses the block as shown and
// leaves it as it is.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/q_panel.h"
#include "core/stimulus_panel.h"
#include "engine/ms_to_samples.h"
#include "model_uir.h"
#include "platform/ui/runtime.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/shared_state.h"

namespace ivale::protocoltest {

template <typename T>
T shown(int panel, int control) {
    T value{};
    ui::getCtrlVal(panel, control, value);
    return value;
}

inline bool panelShown(int panel) {
    int visible = 0;
    return panel > 0 && ui::getPanelAttribute(panel, ui::ATTR_VISIBLE, visible) == ui::UI_OK && visible != 0;
}

// What the stimulus panel's graph draws: its last plot's values and the
// time gain of its axis (ms per sample).
struct GraphView {
    std::vector<double> y;
    double gain = 0.0;
    bool plotted = false;
};

inline GraphView stimulusGraph() {
    GraphView view;
    const ui::detail::Panel* p = ui::detail::findPanel(panelHandleStim);
    const ui::detail::Control* graph = p ? p->find(STIM_GRAPH) : nullptr;
    if (!graph || !graph->graph || graph->graph->plots.empty()) return view;
    std::vector<double> x;
    view.plotted = ui::getPlotData(panelHandleStim, STIM_GRAPH, graph->graph->plots.back()->handle, x, view.y) ==
                   ui::UI_OK;
    view.gain = graph->graph->x.gain;
    return view;
}

// The first n samples of every profile of the block.
inline std::vector<std::vector<float>> blockRecord(int n) {
    std::vector<std::vector<float>> rows;
    for (const float* row : fp_stim) rows.emplace_back(row, row + std::clamp(n, 0, MAXDATAPTS));
    return rows;
}

// A binary stimulus file: its interval, samples per profile and the seven
// profiles one after the other. False when the file is no such file.
inline bool readStimulusFile(const std::string& path, float& interval, std::int32_t& n, std::vector<float>& values) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(&interval), 4) || !in.read(reinterpret_cast<char*>(&n), 4) || n < 1 ||
        size != 8 + std::streamoff(n) * NUM_STIM_PROFILES * 4)
        return false;
    values.resize(std::size_t(n) * NUM_STIM_PROFILES);
    if (!in.read(reinterpret_cast<char*>(values.data()), std::streamsize(values.size() * 4))) return false;
    return in.peek() == std::char_traits<char>::eof();
}

// A one-column stimulus file: its values after the interval.
inline std::vector<float> readColumnFile(const std::string& path) {
    std::ifstream in(path);
    std::vector<float> values;
    double interval = 0.0, v = 0.0;
    if (!(in >> interval)) return values;
    while (in >> v) values.push_back(float(v));
    return values;
}

// Profile p of the block holds `values` and nothing after them in the record.
inline bool profileHolds(int p, const float* values, int count) {
    const int n = std::clamp(ul_length, 0, MAXDATAPTS);
    for (int i = 0; i < n; ++i)
        if (fp_stim[p][i] != (i < count ? values[i] : 0.0f)) return false;
    return true;
}

// Mode 4: the stimulus file named holds the protocol in place (a binary file
// every profile, a one-column file one of them).
inline void expectFileHeld() {
    const std::string file = stimulusfilename;
    ASSERT_FALSE(file.empty()) << "mode 4 names no file";
    float interval = 0.0f;
    std::int32_t n = 0;
    std::vector<float> values;
    if (readStimulusFile(file, interval, n, values)) {
        for (int p = 0; p < NUM_STIM_PROFILES; ++p)
            EXPECT_TRUE(profileHolds(p, values.data() + std::size_t(p) * n, n))
                << "profile " << p << " is not the one of " << file;
        return;
    }
    const std::vector<float> column = readColumnFile(file);
    ASSERT_FALSE(column.empty()) << file << " holds no stimulus";
    bool held = false;
    for (int p = 0; p < NUM_STIM_PROFILES && !held; ++p) held = profileHolds(p, column.data(), int(column.size()));
    EXPECT_TRUE(held) << "no profile is the one of " << file;
}

// Samples closer than this to an edge of the automatic step may be smoothed
// by a filter (a Gaussian kernel at 0.5 kHz or more reaches less far).
constexpr int FILTER_REACH = 150;

// Mode 1: profiles 0 and 1 are the automatic step its settings describe, at
// the current grid (a filter smooths it only near its edges).
inline void expectAutomaticFromSettings() {
    const int n = std::clamp(ul_length, 0, MAXDATAPTS);
    const int s = msToSamples(AutoStepStart), e = msToSamples(AutoStepStop);
    const double hold = f_voltage / 1000.0;
    const bool onVoltage = autodrugvolt == 1;
    int wrong[2] = {-1, -1};
    for (int i = 0; i < n; ++i) {
        const bool inside = i >= s && i < e;
        const bool nearEdge = std::abs(i - s) < FILTER_REACH || std::abs(i - e) < FILTER_REACH;
        const double step = inside ? AutoStepAmplitude : 0.0;
        const double expected[2] = {hold + (onVoltage ? step : 0.0), onVoltage ? 0.0 : step};
        for (int p = 0; p < 2; ++p) {
            if (nearEdge && !(onVoltage && p == 1)) continue;
            const double tolerance = 1e-6 * (std::fabs(expected[p]) + std::fabs(double(AutoStepAmplitude)));
            if (wrong[p] < 0 && std::fabs(fp_stim[p][i] - expected[p]) > tolerance) wrong[p] = i;
        }
    }
    EXPECT_EQ(wrong[0], -1) << "the voltage differs from the automatic protocol at sample " << wrong[0] << ": "
                            << (wrong[0] >= 0 ? fp_stim[0][wrong[0]] : 0.0f);
    EXPECT_EQ(wrong[1], -1) << "drug 1 differs from the automatic protocol at sample " << wrong[1] << ": "
                            << (wrong[1] >= 0 ? fp_stim[1][wrong[1]] : 0.0f);
}

// The stimulus panel, when shown: its graph draws profile current_stim of
// the block at the current grid, its record time is the current one.
inline void expectStimulusPanelShowsTheBlock() {
    if (!panelShown(panelHandleStim)) return;
    const GraphView graph = stimulusGraph();
    ASSERT_TRUE(graph.plotted) << "the stimulus panel's graph draws nothing";
    EXPECT_DOUBLE_EQ(graph.gain, double(adinterval));
    ASSERT_EQ(int(graph.y.size()), ul_length);
    const int p = std::clamp(current_stim, 0, NUM_STIM_PROFILES - 1);
    int differs = -1;
    for (int i = 0; i < ul_length && differs < 0; ++i)
        if (graph.y[i] != double(fp_stim[p][i])) differs = i;
    EXPECT_EQ(differs, -1) << "the graph of profile " << p << " is not the block at sample " << differs;
    char duration[64];
    std::snprintf(duration, sizeof duration, "%.3ems", double(adinterval) * ul_length);
    EXPECT_EQ(shown<std::string>(panelHandleStim, STIM_RECORDTIME), duration);
}

inline std::vector<std::string> textBoxLines(int panel, int box) {
    int n = 0;
    ui::getNumTextBoxLines(panel, box, n);
    std::vector<std::string> lines(n);
    for (int i = 0; i < n; ++i) ui::getTextBoxLine(panel, box, i, lines[i]);
    return lines;
}

// The Q panel, when shown: what it lists is what a solve at its time gives
// for the protocol in place.
inline void expectQPanelCurrent() {
    if (!panelShown(panelHandleQ)) return;
    const std::vector<std::string> listed = textBoxLines(panelHandleQ, QMATRIX_RESULTS);
    SolveQ(1, qSampleOfTime(shown<double>(panelHandleQ, QMATRIX_TIME)));
    EXPECT_EQ(listed, textBoxLines(panelHandleQ, QMATRIX_RESULTS)) << "the Q panel listed another protocol";
}

// The mode ring, the file boxes and the file they name.
inline void expectModeAndNames() {
    EXPECT_EQ(shown<int>(panelHandleStim, STIM_STIMMODE), STIM_MODE);
    const std::string named = STIM_MODE == STIM_MODE_FILE ? std::string(stimulusfilename) : std::string();
    EXPECT_EQ(shown<std::string>(panelHandleStim, STIM_STIMFILE), named) << "the stimulus panel's file box";
    EXPECT_EQ(shown<std::string>(panelHandle, MAIN_STIMFILE), named) << "the main panel's file box";
    if (STIM_MODE == STIM_MODE_FILE) expectFileHeld();
    if (STIM_MODE == STIM_MODE_AUTOMATIC) expectAutomaticFromSettings();
    EXPECT_GE(STIM_MODE, STIM_MODE_NONE);
    EXPECT_LE(STIM_MODE, STIM_MODE_FILE);
}

// Everything above, then a run: it uses the block as shown, and after it
// everything still agrees.
inline void expectOneProtocol(const std::string& when) {
    SCOPED_TRACE(when);
    expectModeAndNames();
    expectStimulusPanelShowsTheBlock();
    expectQPanelCurrent();
    const int mode = STIM_MODE;
    const std::vector<std::vector<float>> before = blockRecord(ul_length);
    ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(STIM_MODE, mode) << "the run changed the mode";
    EXPECT_TRUE(before == blockRecord(ul_length)) << "the run used another stimulus than the one in place";
    expectModeAndNames();
    expectStimulusPanelShowsTheBlock();
}

}  // namespace ivale::protocoltest
