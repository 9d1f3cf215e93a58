// Test base of the single-channel tests: every panel loaded headless (once
// per program), the single-channel settings, lists and panel put back to
// their start values before each test, and helpers to fill the dwell lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analysis/simplex.h"
#include "shared/shared_state.h"
#include "shared/files_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"
#include "tests/files/panels_fixture.h"

namespace ivale::testing {

inline void resetSingleChannel() {
    f_numopens = f_numcloses = f_numlatencies = 0.0f;
    for (int k = 0; k <= NUM_AMPLITUDE_CLASSES; ++k) *classOpenCounts[k] = 0;
    i_numdwt = 0;
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) {
        *sc_taus[i] = 0.0f;
        *sc_areas[i] = 0.0f;
        *sc_tauonoffs[i] = i == 1;
    }
    sc_xmin = 0.05f;
    sc_xmax = 1000.0f;
    f_scnumsimevents = sc_predictedevents = 0.0f;
    sc_numiterations = 500;
    sc_numrestarts = 5;
    sc_tolerance = 1e-6f;
    i_workinghistogram = 0;
    i_scnumfitevents = 0;
    f_openres = f_closedres = 0.1f;
    f_minclosedcorr = 0.1f;
    f_maxclosedcorr = 1.0f;
    i_precedecorr = 1;
    f_criticalcorrelation = 0.5f;
    f_corropenres = 0.05f;
    DWT_Append = DWT_First = DWT_Last = 1;
    DWT_All = DWT_Po = DWT_Act = DWT_IO = DWT_LO = 0;
    DWT_DELAY = 0.0f;
    exportopenhisto = exportclosedhisto = his_destination = exportmischisto = 0;
    LOGLIN_OPEN = PDF = 0;
    SC_CUMULATIVE = 0.0f;
    SetSCFitValues();
    SetupSCTaus();
    for (int id : {SC_LOGLIN, SC_PDF, SC_CUMULSWITCH}) ui::setCtrlVal(panelHandleSC, id, 0);
    ui::setCtrlVal(panelHandleSC, SC_OPENBINS, 100);
    ui::setCtrlVal(panelHandleSC, SC_CLOSEDBINS, 100);
    ui::setCtrlVal(panelHandleSC, SC_WORKLIST, 0);
    ui::setCtrlVal(panelHandleSC, SC_STOP, 1);
    datafilename[0] = '\0';
    resultsfilename[0] = '\0';
    FITLIMITS = 1;
    FIXED = 0;
    expmodel = 8;
    seed1 = 1234.0;
    seed2 = 5678.0;
    seed3 = 9012.0;
}

class ScTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        resetSingleChannel();
        ui::test::clearPopups();
    }
};

// Fills a dwell list with `values` and sets its counter.
inline void setList(float* list, float& count, const std::vector<float>& values) {
    std::copy(values.begin(), values.end(), list);
    count = static_cast<float>(values.size());
}

// n dwell times drawn from a mixture of exponentials (time constants in ms,
// weights summing to 1) with a fixed seed.
inline std::vector<float> exponentialDwells(int n, const std::vector<double>& taus, const std::vector<double>& weights,
                                            unsigned seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<float> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        double u = uniform(generator), acc = 0.0;
        std::size_t c = 0;
        while (c + 1 < taus.size() && u > (acc += weights[c])) ++c;
        std::exponential_distribution<double> dwell(1.0 / taus[c]);
        out.push_back(static_cast<float>(dwell(generator)));
    }
    return out;
}

inline std::vector<std::string> textBoxLines(int panel, int ctrl) {
    int n = 0;
    ui::getNumTextBoxLines(panel, ctrl, n);
    std::vector<std::string> lines(n);
    for (int i = 0; i < n; ++i) ui::getTextBoxLine(panel, ctrl, i, lines[i]);
    return lines;
}

}  // namespace ivale::testing
