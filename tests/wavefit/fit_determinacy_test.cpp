// What a rate fit calls determined, on the help's walk-through: the
// published AChR-CH82 model run with its own agonist jump, the response
// saved with File > Save Data as ABF and its stimulus with File > Save
// Stimulus, both loaded into slot 1 through its data box, a rate typed off
// its value, Fit rates with the panel's settings. The tests' own exact
// solution (matrix exponentials, exact_grid_model.h) measures what the data
// determine: the change of the waveform over the compared samples for a
// change of a tenth along each direction of the logarithms of the free
// rates (the singular vectors of its Jacobian), against the rounding of the
// recording's float samples.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/fit_doubts.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_model.h"
#include "shared/model_state.h"
#include "shared/wavefit_state.h"
#include "tests/core/run/ch82_start.h"
#include "tests/run_seeds.h"
#include "tests/wavefit/exact_grid_model.h"

namespace ivale {
namespace {

namespace uit = ui::test;
using wavefittest::ExactGridModel;

// The loop whose balancing rate K6,1 the published file sets.
const std::vector<int> LOOP = {1, 2, 7, 6};

class FitDeterminacy : public Ch82Start {
protected:
    void SetUp() override {
        Ch82Start::SetUp();
        truth_ = ExactGridModel(6, 1).gridRates();
    }

    // The walk-through up to Fit rates: Run, the two saves, Tools > Waveform
    // Fitting, the data box of slot 1 with both files chosen.
    void runAndLoadSlotOne() {
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        ASSERT_EQ(DATAPRESENT, 1);
        auto menu = [](int item) { uit::fireMenu(ui::getPanelMenuBar(panelHandle), item); };
        uit::queueFile(path("response.abf"));
        menu(MAINMENU_FILE_SAVEABF);
        uit::queueFile(path("response.stm"));
        menu(MAINMENU_FILE_SAVESTIM);
        menu(MAINMENU_TOOLS_WAVEFIT);
        uit::queueFile(path("response.abf"));
        uit::queueFile(path("response.stm"));
        uit::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
        ASSERT_EQ(FITDATATRACE[1], 1);
        ASSERT_GT(FitStimLength[1], 0);
        uit::clearPopups();
    }
    // Fit rates, fitting the recording as it is, without a log, a save or
    // an export.
    static void fitRates() {
        uit::queueNo();   // normalise now?
        uit::queueNo();   // log?
        uit::queueNo();   // save the parameter file?
        uit::queueNo();   // export the fitted curves?
        uit::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
        EXPECT_EQ(uit::pendingAnswers(), 0);
        uit::clearAnswers();
    }
    static int status() {
        int s = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, s);
        return s;
    }
    static int statusColour() {
        int c = 0;
        ui::getCtrlAttribute(panelHandleFitData, FITDATA_STATUS, ui::ATTR_TEXT_COLOR, c);
        return c;
    }
    // The verdict names `rate` (as "K2,1") as not determined by the
    // waveforms: in its clause, with its value.
    static bool named(const std::string& rate) {
        for (const std::string& clause : lastFitDoubts.checkedUndeterminedText)
            if (clause.find("do not determine") != std::string::npos && clause.find(rate + " of ") != std::string::npos)
                return true;
        return false;
    }

    // The compared samples of slot 1: the fitted window from Fit start,
    // every Decimation-th sample.
    static std::vector<int> compared() {
        std::vector<int> at;
        const int start = static_cast<int>(f_wavefitalignpos[1] / adinterval);
        for (int i = 0; i < i_wavefitnumfitpts[1]; i += std::max(wave_parse, 1)) at.push_back(start + i);
        return at;
    }
    static std::vector<float> drug1() { return {fp_conc_fit[1][1], fp_conc_fit[1][1] + FitDataLength[1]}; }
    // One unit of the rounding of the recording's float samples, as the
    // root mean square over the compared samples.
    static double roundingOfTheRecording() {
        double squares = 0.0;
        for (int i : compared()) squares += static_cast<double>(fp_output_fit[1][i]) * fp_output_fit[1][i];
        return FLT_EPSILON * std::sqrt(squares / static_cast<double>(compared().size()));
    }
    // Root mean square over the compared samples of a - b.
    static double rmsDifference(const std::vector<double>& a, const std::vector<double>& b) {
        double squares = 0.0;
        for (int i : compared()) squares += (a[i] - b[i]) * (a[i] - b[i]);
        return std::sqrt(squares / static_cast<double>(compared().size()));
    }

    // The directions of the logarithms of the free rates (all but those
    // listed in `fixed` and the balanced one) at `rates`, the weakest first:
    // the singular vectors of d(waveform)/d(ln rate) over the compared
    // samples by central differences of the exact solution, and the root
    // mean square change of the waveform a sample for a change of a tenth
    // along each.
    struct Directions {
        std::vector<int> rates;   // the free rates, as indices into the model's
        std::vector<double> perSample;
        Eigen::MatrixXd vectors;   // a column per direction
    };
    static Directions directions(const ExactGridModel& exact, const std::vector<double>& rates,
                                 const std::vector<std::string>& fixed) {
        Directions d;
        for (int r = 0; r < exact.count(); ++r)
            if (!exact.balanced(r) && std::find(fixed.begin(), fixed.end(), exact.name(r)) == fixed.end())
                d.rates.push_back(r);
        const std::vector<int> at = compared();
        const std::vector<float> c = drug1();
        Eigen::MatrixXd J(at.size(), d.rates.size());
        for (std::size_t f = 0; f < d.rates.size(); ++f) {
            std::vector<double> up = rates, down = rates;
            up[d.rates[f]] *= std::exp(1e-4);
            down[d.rates[f]] *= std::exp(-1e-4);
            const std::vector<double> a = exact.openProbability(exact.balance(up, LOOP), c, adinterval);
            const std::vector<double> b = exact.openProbability(exact.balance(down, LOOP), c, adinterval);
            for (std::size_t i = 0; i < at.size(); ++i) J(i, f) = (a[at[i]] - b[at[i]]) / 2e-4;
        }
        const Eigen::JacobiSVD<Eigen::MatrixXd> svd(J, Eigen::ComputeThinV);
        const Eigen::Index n = svd.singularValues().size();
        d.vectors.resize(n, n);
        for (Eigen::Index k = 0; k < n; ++k) {
            d.perSample.push_back(TENTH_OF_A_RATE * svd.singularValues()(n - 1 - k) / std::sqrt(double(at.size())));
            d.vectors.col(k) = svd.matrixV().col(n - 1 - k);
        }
        return d;
    }
    static constexpr double TENTH_OF_A_RATE = 0.1;   // in ln k

    std::vector<double> truth_;
};

// The walk-through as the help gives it, from the model's own rates, and
// with K1,2 typed at 1500 (the model's own 3000) from three starts of the
// fit's random simplex. Each ends at rates whose exact waveform differs from
// the truth's by a few units of the rounding of the recording's float
// samples, those from K1,2 typed with K2,1 or K1,6 well off the truth: one
// agonist pulse does not determine them at the data's precision. The exact
// solution says so: along its weakest direction a tenth changes the
// waveform by less than that rounding a sample. The fit ends with status 2
// in red and names the rates that take a real part in that direction, with
// the advice that fits under another concentration or protocol determine
// them, and names none of the rates that take no part in the two weakest
// directions: a condition number alone (1.8e4 here) would call each fit
// converged with every rate determined.
TEST_F(FitDeterminacy, TheWalkThroughsFitNamesTheRatesOnePulseDoesNotDetermine) {
    runAndLoadSlotOne();
    const ExactGridModel exact(6, 1);
    ASSERT_EQ(exact.count(), 10);
    const std::vector<double> balanced = exact.balance(truth_, LOOP);
    for (int r = 0; r < exact.count(); ++r) {
        ASSERT_NEAR(balanced[r], truth_[r], 1e-9 * truth_[r]) << exact.name(r);
    }
    // The exact solution is the model the program ran.
    const std::vector<double> atTruth = exact.openProbability(truth_, drug1(), adinterval);
    for (int i : compared()) ASSERT_NEAR(atTruth[i], fp_output_fit[1][i], 5e-6) << "sample " << i;
    const double rounding = roundingOfTheRecording();

    struct Case {
        double k12;   // K1,2 typed (0: the model's own)
        int start;
    };
    for (const Case c : {Case{0.0, 0}, Case{1500.0, 0}, Case{1500.0, 1}, Case{1500.0, 3}}) {
        SCOPED_TRACE(::testing::Message() << "K1,2 typed at " << c.k12 << ", start " << c.start);
        testing::useRunSeeds(c.start);
        if (c.k12 > 0.0) uit::userSetValue(panelHandle, MAIN_K1ON, c.k12);
        fitRates();
        const std::string said = fitDoubtText(lastFitDoubts, 10);
        const std::vector<double> fitted = exact.balance(exact.gridRates(), LOOP);

        // The data cannot tell the fitted rates from the truth.
        const std::vector<double> atFit = exact.openProbability(fitted, drug1(), adinterval);
        EXPECT_LT(rmsDifference(atFit, atTruth), 10.0 * rounding);
        const int k21 = exact.find(2, 1), k16 = exact.find(1, 6);
        const double off = std::max(std::fabs(std::log(fitted[k21] / truth_[k21])),
                                    std::fabs(std::log(fitted[k16] / truth_[k16])));
        EXPECT_TRUE(c.k12 == 0.0 || off > std::log(1.1)) << "K2,1 or K1,6 a tenth or more off the truth: " << off;

        // Along the weakest direction a tenth changes the waveform by less
        // than the rounding of the recording.
        const Directions d = directions(exact, fitted, {});
        ASSERT_EQ(d.rates.size(), 9u);
        EXPECT_LT(d.perSample[0], rounding);

        EXPECT_EQ(status(), 2) << said;
        EXPECT_EQ(statusColour(), ui::COLOR_RED);
        for (std::size_t f = 0; f < d.rates.size(); ++f) {
            const std::string rate = exact.name(d.rates[f]);
            const double weakest = std::fabs(d.vectors(f, 0)), next = std::fabs(d.vectors(f, 1));
            EXPECT_TRUE(named(rate) || weakest < 0.5) << rate << ": " << said;
            EXPECT_TRUE(!named(rate) || weakest >= 0.1 || next >= 0.1) << rate << ": " << said;
        }
        EXPECT_TRUE(named("K2,1")) << said;
        EXPECT_TRUE(named("K1,6")) << said;
        EXPECT_NE(said.find("the fitted waveforms do not determine them (fit them together with waveforms at another "
                            "concentration or under another protocol)"),
                  std::string::npos)
            << said;

        // The next start begins from the model's own rates again.
        for (int r = 0; r < exact.count(); ++r) {
            const ExactGridModel::Rate& rate = exact.rates()[r];
            const int link = gridLinkBetween(rate.from, rate.to);
            (rate.from < rate.to ? *gridRateOn[link] : *gridRateOff[link]) = truth_[r];
        }
        SetKValues();
    }
}

// The same walk-through with the rates the pulse does not determine (K1,2,
// K2,1 and K1,6) fixed at the model's values on the fit-limits panel: along
// every direction of the free rates a tenth changes the exact waveform by
// more than ten times the rounding of the recording's samples. Fitted from
// the model's own rates, and again with K2,3 typed at 1500 (the model's own
// 2000), the fit ends at the truth with status 1 in black and says nothing
// against it.
TEST_F(FitDeterminacy, ExactDataThatDetermineEveryFreeRateEndConvergedAndUnmarked) {
    runAndLoadSlotOne();
    const ExactGridModel exact(6, 1);
    uit::fireEvent(panelHandleFitData, FITDATA_FITLIMITS, ui::EVENT_COMMIT);
    for (const int row : {1, 2, 5}) uit::userSetValue(panelHandleFitParam, FITPARAM_FIXED1 + row - 1, 1);
    uit::fireEvent(panelHandleFitParam, FITPARAM_RETURN, ui::EVENT_COMMIT);
    const Directions d = directions(exact, truth_, {"K1,2", "K2,1", "K1,6"});
    ASSERT_EQ(d.rates.size(), 6u);
    EXPECT_GT(d.perSample[0], 10.0 * roundingOfTheRecording());

    for (const double k23 : {0.0, 1500.0}) {
        SCOPED_TRACE(::testing::Message() << "K2,3 typed at " << k23);
        testing::useRunSeeds(0);
        if (k23 > 0.0) uit::userSetValue(panelHandle, MAIN_K2ON, k23);
        fitRates();
        const std::string said = fitDoubtText(lastFitDoubts, 10);
        EXPECT_EQ(status(), 1) << said;
        EXPECT_EQ(statusColour(), ui::COLOR_BLACK);
        EXPECT_FALSE(lastFitDoubts.any()) << said;
        const std::vector<double> fitted = exact.gridRates();
        for (int r = 0; r < exact.count(); ++r) EXPECT_NEAR(fitted[r], truth_[r], 5e-3 * truth_[r]) << exact.name(r);
    }
}

}  // namespace
}  // namespace ivale
