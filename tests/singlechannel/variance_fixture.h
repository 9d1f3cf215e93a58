// The variance panel's test fixture: the panel's boxes at known values,
// and a record of a channel ensemble filtered as the panel filters it.
#pragma once

#include <random>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "fitlimits/fit_limit_tables.h"
#include "shared/files_state.h"
#include "shared/rc_state.h"
#include "singlechannel/butterworth_filter.h"
#include "singlechannel/variance_settings.h"
#include "singlechannel/variance_state.h"
#include "tests/singlechannel/panel_fixture.h"

namespace ivale {

class VarianceTest : public SingleChannelFixture {
protected:
    void SetUp() override {
        SingleChannelFixture::SetUp();
        const int p = panelHandleVar;
        for (int control : {VAR_SUBTRACT, VAR_FILTERED, VAR_POPENMODE, VAR_BASEVARFIT})
            ui::setCtrlVal(p, control, 0);
        ui::setCtrlVal(p, VAR_UNITCURRENT, 1.0f);
        ui::setCtrlVal(p, VAR_PARABOLAN, 100.0f);
        ui::setCtrlVal(p, VAR_BASEVAR, 0.0f);
        const double sublevel[8] = {0.333, 0.333, 0.333, 10.0, 20.0, 30.0, 100.0, 0.1};
        const int boxes[8] = {VAR_P1, VAR_P2, VAR_P3, VAR_G1, VAR_G2, VAR_G3, VAR_NUMCHANNELS, VAR_VOLTAGE};
        for (int k = 0; k < 8; ++k) ui::setCtrlVal(p, boxes[k], sublevel[k]);
        var_popen_tot = 1.0;
        VAR_POPEN_CONTROL = 0;
        ui::setCtrlVal(p, VAR_POPENCONTROL, 0);
        BASEVARFIT = 0;
        VARDATA = 0;
        DATAPRESENT = 0;
        RESULTSFILE = 0;
        FITLIMITS = FIXED = 0;
        AUTOFITPARMS = 1;
        for (int v = 1; v <= 72; ++v) {
            ui::setCtrlVal(panelHandleFitParam, FITPARAM_FIXED1 + v - 1, 0);
            fixedvar[v] = 0;
        }
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_USELIMITS, 0);
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_USEFIXED, 0);
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_AUTOSEEDS, 1);
        ui::deleteGraphPlot(p, VAR_DATAGRAPH, -1);
        adinterval = 0.01f;
    }
    void region(double a, double b) { cursors(panelHandleVar, VAR_DATAGRAPH, 1, a, b); }
    void baselineRegion(double a, double b) { cursors(panelHandleVar, VAR_DATAGRAPH, 3, a, b); }
    // The calculation of `fractions` fractions of m samples from `start`
    // on the trace filtered at `corner` Hz; the popups of it alone kept.
    void calculateFiltered(double corner, int start, int m, int fractions);
    int fitGraphPlots() {
        int n = 0;
        ui::getNumGraphPlots(panelHandleVar, VAR_FITGRAPH, n);
        return n;
    }
};

// A record of N independent channels of unitary current i, channel by
// channel open with probability p(sample) at each sample (white noise of
// variance i^2 N p (1 - p)), in fp_output.
template <typename Popen>
void channelEnsemble(int samples, int channels, double unitary, unsigned seed, Popen popen) {
    ul_length = samples;
    std::mt19937 generator(seed);
    for (int i = 0; i < samples; ++i) {
        std::binomial_distribution<int> open(channels, popen(i));
        fp_output[i] = static_cast<float>(unitary * open(generator));
    }
}

// The variance panel's filter: the high-pass corner `corner` (Hz), the
// low-pass switch off, the filtered-data switch on; the trace is filtered.
inline void filterOnTheVariancePanel(double corner) {
    for (int panel : {panelHandleVar, panelHandleSpec}) {
        ui::setCtrlVal(panel, panel == panelHandleVar ? VAR_HIGHPASS : SPEC_HIGHPASS, corner);
        ui::setCtrlVal(panel, panel == panelHandleVar ? VAR_LOWPASSON : SPEC_LOWPASSON, 0);
    }
    ui::setCtrlVal(panelHandleVar, VAR_FILTERED, 1);
    DATAPRESENT = 1;
    BW_bandpass_filter();
}

inline void VarianceTest::calculateFiltered(double corner, int start, int m, int fractions) {
    filterOnTheVariancePanel(corner);
    region(start, start + fractions * m);
    ui::setCtrlVal(panelHandleVar, VAR_NUMFRACTIONS, fractions);
    ui::test::clearPopups();
    commit(panelHandleVar, VAR_CALC);
    ASSERT_EQ(numvardatapts, fractions);
}

inline bool saysTheFilterRings() {
    for (const auto& p : ui::test::popups())
        if (p.title == "! Warning" && p.text.find("still rings from steps in the response") != std::string::npos)
            return true;
    return false;
}

}  // namespace ivale
