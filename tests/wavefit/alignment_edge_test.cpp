// A rate fit whose alignment search ends at the edge of its range: the
// published AChR-CH82 model fitted to its own response (automatic step from
// 2 to 22 ms, fitted from 2 ms over 20 ms) with K6,7 started at 800 (the
// model's 500) and every other rate fixed, alignment on. With Sim. align at
// 4.5 ms the offsets tried (4.1 to 4.89 ms) all lie after the response's
// own start (2 ms): the best of them is the first, the curve is shifted
// against the data, and the fit ends away from 500. That fit is no
// converged one: the status is not 1 and the verdict names the alignment
// held at the edge of its search. With Sim. align at 2 ms, the start lies
// inside the search and the fit gives back 500. Without the mend the first
// fit reported status 1 at K6,7 of about 308, with no word of the alignment.
// A fit starts from a random simplex: each case runs from several seeds of
// the generator, and every run ends with a result of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "analysis/fit_doubts.h"
#include "shared/fit_state.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "tests/core/run/ch82_start.h"
#include "tests/run_seeds.h"
#include "wavefit/rate_objective.h"
#include "wavefit/wave_simplex.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {
namespace {

namespace uit = ui::test;

class AlignmentEdge : public Ch82Start {
protected:
    // The model's response in slot 1; the windows on the panel: baselines
    // from 0.5 ms (before the step), the fit from 2 ms over 2000 samples,
    // every fifth compared, alignment over 40 samples on each side of Sim.
    // align; 400 evaluations, 2 restarts, tolerance 1e-8.
    void prepare(float simAlignMs) {
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        ASSERT_EQ(DATAPRESENT, 1);
        loadRunIntoSlotOne();
        const struct {
            int control;
            double value;
        } settings[] = {{FITDATA_BASEPOS, 0.5},  {FITDATA_BASEPTS, 100},     {FITDATA_ALIGNPOS, 2.0},
                        {FITDATA_FITPTS, 2000},  {FITDATA_CONCBASEPOS, 0.5}, {FITDATA_CONCALIGNPOS, simAlignMs},
                        {FITDATA_ALIGNPTS, 40},  {FITDATA_ALIGNRANGE, 1},    {FITDATA_PARSE, 5},
                        {FITDATA_DUAL, 0},       {FITDATA_ITERATIONS, 400},  {FITDATA_RESTARTS, 2},
                        {FITDATA_TOLERANCE, 1e-8}, {FITDATA_ALIGN, 1},       {FITDATA_NORMALIZE, 0},
                        {FITDATA_ALIGNCHOICE, 0}, {FITDATA_AUTOLIMITS, 0}};
        for (const auto& s : settings) {
            if (s.control == FITDATA_TOLERANCE) {
                ui::setCtrlVal(panelHandleFitData, s.control, s.value);
            } else if (s.control == FITDATA_BASEPOS || s.control == FITDATA_ALIGNPOS ||
                       s.control == FITDATA_CONCBASEPOS || s.control == FITDATA_CONCALIGNPOS) {
                ui::setCtrlVal(panelHandleFitData, s.control, static_cast<float>(s.value));
            } else {
                ui::setCtrlVal(panelHandleFitData, s.control, static_cast<int>(s.value));
            }
        }
        GetWaveFitValues();
        // K6,7 from 800, every other rate held where the model has it.
        link = gridLinkBetween(6, 7);
        ASSERT_GT(link, 0);
        *gridRateOn[link] = 800.0;
        SetKValues();
        expmodel = 10;
        int codes[FIT_LIMIT_ROWS] = {};
        const int count = waveCandidateCodes(codes);
        for (int v = 1; v <= count; ++v) {
            wave_fixedvar[v] = codes[v] == link ? 0 : 1;
            if (codes[v] == link) {
                wave_hiloparameter[v][0] = 10.0;
                wave_hiloparameter[v][1] = 1e5;
            }
        }
        WAVE_FITLIMITS = WAVE_FIXED = 1;
        keepWaveLimitsWithRates(codes);
        SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
        uit::clearPopups();
    }
    // The rate fit as a user runs it: no normalising, no log, nothing saved
    // or exported.
    void fit() {
        uit::queueNo();    // normalise now? (no: fitted as they are)
        uit::queueNo();    // log?
        uit::queueNo();    // save the parameter file?
        uit::queueNo();    // export the fitted curves?
        uit::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
        uit::clearAnswers();
    }
    // A fit that ran to its end: converged or not, never left running or
    // stopped, with the evaluations it made counted.
    void expectEnded() const {
        EXPECT_TRUE(status() == 1 || status() == 2) << status();
        EXPECT_GT(waveFitEvaluations(), 0);
    }
    int status() const {
        int s = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, s);
        return s;
    }
    int link = 0;
};

// The random starts of the fits: the generator's seeds of runs 0 to 3.
constexpr int STARTS = 4;

TEST_F(AlignmentEdge, AnAlignmentHeldAtTheEdgeOfItsSearchIsNoConvergedFit) {
    for (int start = 0; start < STARTS; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        if (start > 0) {
            TearDown();
            SetUp();
        }
        prepare(4.5f);
        testing::useRunSeeds(start);
        fit();
        expectEnded();
        const double fitted = *gridRateOn[link];
        const std::string said = fitDoubtText(lastFitDoubts, 10);
        EXPECT_NE(status(), 1) << "K6,7 " << fitted << ": " << said;
        ASSERT_FALSE(lastFitDoubts.own.empty()) << "K6,7 " << fitted << ": " << said;
        EXPECT_NE(said.find("slot 1 aligned at the edge of its alignment search"), std::string::npos) << said;
        EXPECT_NE(said.find("Sim. align"), std::string::npos) << said;
        // The advice names only what moves the search: Align range, which
        // every reading of the panel sets back to one, does not.
        EXPECT_NE(said.find("raise Align points"), std::string::npos) << said;
        EXPECT_EQ(said.find("Align range"), std::string::npos) << said;
    }
}

// Align range is set back to one whenever the panel is read, whatever its
// box shows, so a fit searches the same offsets with a range of 1 or 5; the
// help says so and says what widens the search. Without the mend the verdict
// and the help advised widening Align range.
TEST_F(AlignmentEdge, AlignRangeWidensNothingAndTheHelpSaysSo) {
    long long first[2] = {}, last[2] = {};
    for (int k = 0; k < 2; ++k) {
        ui::setCtrlVal(panelHandleFitData, FITDATA_ALIGNRANGE, k == 0 ? 1 : 5);
        GetWaveFitValues();
        alignmentSearch(1, first[k], last[k]);
    }
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(last[0], last[1]);
    std::ifstream help(std::string(IVALE_SOURCE_DIR) + "/resources/Ivale.hlp");
    ASSERT_TRUE(help.good());
    std::string text((std::istreambuf_iterator<char>(help)), std::istreambuf_iterator<char>());
    for (char& c : text)
        if (c == '\n') c = ' ';
    std::string words;   // the text with runs of blanks as one
    for (char c : text)
        if (!(c == ' ' && !words.empty() && words.back() == ' ')) words += c;
    EXPECT_NE(words.find("Align range does not widen the search"), std::string::npos);
    EXPECT_NE(words.find("raise Align points to search further"), std::string::npos);
    EXPECT_EQ(words.find("with a wider range"), std::string::npos);
}

TEST_F(AlignmentEdge, WithSimAlignInsideTheSearchTheFitGivesBackTheModelsRate) {
    for (int start = 0; start < STARTS; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        if (start > 0) {
            TearDown();
            SetUp();
        }
        prepare(2.0f);
        testing::useRunSeeds(start);
        fit();
        expectEnded();
        const double fitted = *gridRateOn[link];
        EXPECT_NEAR(fitted, 500.0, 0.5) << fitDoubtText(lastFitDoubts, 10);
        EXPECT_EQ(status(), 1) << fitDoubtText(lastFitDoubts, 10);
        EXPECT_TRUE(lastFitDoubts.own.empty());
    }
}

}  // namespace
}  // namespace ivale
