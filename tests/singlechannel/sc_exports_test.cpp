// Analysis exports: histogram tables and outlines, fitted curves, dwell lists
// and the mean-variance series; names derived from the data-file name;
// failures reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_exports.h"
#include "singlechannel/sc_exports.h"
#include "tests/singlechannel/sc_fixture.h"
#include "analysis/analysis_state.h"
#include "tests/file_error_text.h"

namespace ivale::testing {
namespace {

std::vector<std::string> linesOf(const std::string& path) {
    std::istringstream in(readText(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Exports : public ScTest {};

TEST_F(Exports, HistogramTableAndOutline) {
    setList(f_opentimes, f_numopens, {0.5f, 1.5f, 1.6f, 3.9f});
    setList(f_closedtimes, f_numcloses, {2.0f});
    ui::setCtrlVal(panelHandleSC, SC_OPENBINS, 4);
    ui::setCtrlVal(panelHandleSC, SC_CLOSEDBINS, 3);
    PlotHistogram();
    exportopenhisto = 1;
    exportclosedhisto = 1;
    exporthistogram(tmp.path("cell.sc").c_str());
    const auto table = linesOf(tmp.path("cell.f-o"));
    // Every bin the histogram counts in, the longest dwell's bin n too: the
    // rows add up to the number of dwells.
    ASSERT_EQ(table.size(), 1u + 4u + 1u);
    EXPECT_EQ(table[0], "bin start (ms),bin stop (ms),open frequency");
    EXPECT_EQ(table[1], "0.000000e+00,9.750000e-01,1.000000e+00");
    EXPECT_EQ(table[2], "9.750000e-01,1.950000e+00,2.000000e+00");
    EXPECT_EQ(table[5], "3.900000e+00,4.875000e+00,1.000000e+00");
    const auto outline = linesOf(tmp.path("cell.h-o"));
    ASSERT_EQ(outline.size(), 5u + 2u * 4u + 2u);
    EXPECT_EQ(outline[4], "\"Time (ms)\" \"Open Frequency per bin\"");
    EXPECT_EQ(outline[5], "0.000000e+00 0.000000e+00");
    EXPECT_EQ(outline[6], "0.000000e+00 1.000000e+00");
    EXPECT_EQ(outline[7], "9.750000e-01 1.000000e+00");
    EXPECT_EQ(outline[8], "9.750000e-01 2.000000e+00");
    EXPECT_EQ(outline.back(), "3.900000e+00 1.000000e+00");   // the last row carries bin n
    EXPECT_EQ(linesOf(tmp.path("cell.f-c")).size(), 1u + 3u + 1u);
    EXPECT_EQ(linesOf(tmp.path("cell.h-c")).size(), 5u + 2u * 3u + 2u);

    // Neither kind chosen: no file, no message.
    exportopenhisto = exportclosedhisto = 0;
    exporthistogram(tmp.path("none.sc").c_str());
    EXPECT_FALSE(std::filesystem::exists(tmp.path("none.f-o")));
    EXPECT_TRUE(ui::test::popups().empty());

    // A name without a dot is taken whole; a dot in a folder name stays.
    exportopenhisto = 1;
    exporthistogram(tmp.path("plain").c_str());
    EXPECT_TRUE(std::filesystem::exists(tmp.path("plain.f-o")));
    std::filesystem::create_directories(tmp.path("day.1"));
    exporthistogram(tmp.path("day.1/cell").c_str());
    EXPECT_TRUE(std::filesystem::exists(tmp.path("day.1/cell.h-o")));

    // The table cannot be written: one popup and no other file.
    exportclosedhisto = 1;
    exporthistogram(tmp.path("nofolder/cell.sc").c_str());
    EXPECT_EQ(ui::test::popups().size(), 1u);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder(tmp.path("nofolder/cell.f-o"))));
}

TEST_F(Exports, HistogramDialogAsksForTheFileAndWritesTheChosenKinds) {
    setList(f_opentimes, f_numopens, {1.0f, 2.0f});
    PlotHistogram();
    exportopenhisto = exportclosedhisto = 1;
    ui::test::fireEvent(panelHandleSC, SC_EXPORTHISTO, ui::EVENT_COMMIT);
    int open = 1, dimmed = 0;
    ui::getCtrlVal(panelHandleHisto, HISTO_OPEN, open);
    ui::getCtrlAttribute(panelHandleHisto, HISTO_DESTINATION, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(dimmed, 1);
    ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 1);
    ui::test::queueFile(tmp.path("dialog.sc"), true);
    ui::test::fireEvent(panelHandleHisto, HISTO_OK, ui::EVENT_COMMIT);
    EXPECT_TRUE(std::filesystem::exists(tmp.path("dialog.h-o")));
    EXPECT_FALSE(std::filesystem::exists(tmp.path("dialog.h-c")));
}

// 100 dwells histogrammed in 100 bins and exported from the dialog: the bin
// table counts every dwell, the longest too.
TEST_F(Exports, BinTableCountsEveryDwellOfTheHistogram) {
    std::vector<float> dwells(100);
    for (int i = 0; i < 100; ++i) dwells[std::size_t(i)] = 0.5f + 0.25f * float((i * 37) % 100);
    setList(f_opentimes, f_numopens, dwells);
    setList(f_closedtimes, f_numcloses, dwells);
    ui::setCtrlVal(panelHandleSC, SC_OPENBINS, 100);
    ui::setCtrlVal(panelHandleSC, SC_CLOSEDBINS, 100);
    PlotHistogram();
    exportopenhisto = exportclosedhisto = 0;
    ui::test::fireEvent(panelHandleSC, SC_EXPORTHISTO, ui::EVENT_COMMIT);
    ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 1);
    ui::setCtrlVal(panelHandleHisto, HISTO_CLOSED, 1);
    ui::test::queueFile(tmp.path("hundred.sc"), true);
    ui::test::fireEvent(panelHandleHisto, HISTO_OK, ui::EVENT_COMMIT);
    for (const char* table : {"hundred.f-o", "hundred.f-c"}) {
        SCOPED_TRACE(table);
        const auto lines = linesOf(tmp.path(table));
        ASSERT_GE(lines.size(), 2u);
        double total = 0.0, lastStop = 0.0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            double start = 0, stop = 0, count = 0;
            ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf,%lf,%lf", &start, &stop, &count), 3);
            total += count;
            lastStop = stop;
        }
        EXPECT_EQ(total, 100.0);
        EXPECT_GT(lastStop, *std::max_element(dwells.begin(), dwells.end()));
    }
}

TEST_F(Exports, FittedCurvesDwellListsAndVariance) {
    // Analysis panel curve: x in samples times the interval, in seconds.
    adinterval = 0.5f;
    xarray[0] = 400.0f;
    yarray[0] = -3.0f;
    i_numfitplotpts = 1;
    exportexpfit(tmp.path("fit.asc").c_str());
    auto lines = linesOf(tmp.path("fit.asc"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "\"Time (s)\" \"Simulated Data\"");
    EXPECT_EQ(lines[5], "2.0000000e-01 -3.0000000e+00");
    adinterval = 0.01f;

    // Single-channel curve: always 17,000 rows.
    fitarray[0][16999] = 12.5f;
    fitarray[2][16999] = 0.25f;
    exportscfit(tmp.path("sim.sc").c_str());
    lines = linesOf(tmp.path("sim.sc"));
    ASSERT_EQ(lines.size(), 5u + 17000u);
    EXPECT_EQ(lines.back(), "1.2500000e+01 2.5000000e-01");

    // Dwell lists: only non-empty lists get a file.
    setList(f_opentimes, f_numopens, {1.5f, 2.5f});
    setList(f_latencies, f_numlatencies, {0.25f});
    f_numcloses = 0.0f;
    tmp.writeText("run.sht", "keep me");
    exportopentimes(tmp.path("run.ops").c_str());
    EXPECT_EQ(linesOf(tmp.path("run.ops")),
              (std::vector<std::string>{"ATF 1.0", "2 1", "\"Type=\"", "\"Comment=\"", "\"Open Times (ms)\"",
                                        "1.500000e+00", "2.500000e+00"}));
    EXPECT_EQ(readText(tmp.path("run.sht")), "keep me");
    EXPECT_EQ(linesOf(tmp.path("run.lat")).back(), "2.500000e-01");
    exportclosedtimes(tmp.path("closed.sht").c_str());
    EXPECT_EQ(linesOf(tmp.path("closed.sht")).size(), 5u);   // the header alone
    exportlatencies(tmp.path("lat.lat").c_str());
    EXPECT_EQ(linesOf(tmp.path("lat.lat")).back(), "2.500000e-01");

    // Mean and variance: samples with a zero mean or a variance not above
    // 0.0001 give no line.
    ul_length = 4;
    const float means[5] = {0.0f, -2.0f, 0.0f, 1.0f, 3.0f};
    const float vars[5] = {0.0f, 0.5f, 1.0f, 0.0001f, 2.0f};
    for (int i = 1; i <= 4; ++i) {
        f_ave1[i] = means[i];
        f_var1[i] = vars[i];
    }
    exportvariance(tmp.path("series.var").c_str());
    EXPECT_EQ(readText(tmp.path("series.var")), "-2.000000e+00, 5.000000e-01,\n3.000000e+00, 2.000000e+00,\n");
    ul_length = 10240;
}

}  // namespace
}  // namespace ivale::testing
