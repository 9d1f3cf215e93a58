// Dwell-time fits of three components under a limit set on one time
// constant (one-sided, or a range), judged against the maximum of the
// likelihood within the limits computed here apart from the fit: EM for
// truncated data with each time constant's M-step kept within its limits,
// from several starts in every order of their components, each end polished
// by Newton's method within the limits (dwell_likelihood_maximum.h).
//
// A limit set on one component's row and not on the others' makes the order
// of the components matter: the maximum within the limits may put the
// component the limit would hold in another row, or hold it on the far side
// of its range. A fit that ends on a limit goes on from its components in
// their other orders and from the start its intervals give (with the held
// time constant on the other side of its range), and ends at the maximum
// within the limits (where two orders of its components come within a
// fraction of a unit of each other, either), naming a limit only where it
// ends on it and the likelihood rises beyond it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "shared/panels.h"
#include "singlechannel/dwell_fit.h"
#include "singlechannel/dwell_start.h"
#include "tests/run_seeds.h"
#include "tests/singlechannel/dwell_likelihood_maximum.h"
#include "tests/singlechannel/fit_series.h"
#include "tests/singlechannel/sc_fixture.h"

namespace ivale::testing {
namespace {

class DwellLimits : public ScTest {};

// 10,000 open times of 0.1, 1 and 10 ms (20, 30 and 50 %; draw 40 + start)
// fitted with three components between 0.2 and 50 ms from the panel's
// defaults (start simplex `start`), one time constant's row limited as each
// case says, the others 0.01 to 100,000 ms. From these starts a search
// that kept the end of its first run ends on the limit 4 to 49 units of
// log-likelihood below the maximum within the limits (where no limit holds
// anything, or where Tau2 lies on its upper limit, not its lower), and a
// verdict that names every row on a limit says "Tau1 at its lower limit",
// "Tau3 at its upper limit" or "Tau2 at its lower limit". With Tau2 from
// 0.3 to 0.8 ms the maximum lies on the upper limit with a fast component
// mostly below the range's start: from starts 8 and 15 a fit that goes on
// only from Tau2 set between the middle of its range and its upper limit,
// where a component of about 1 ms beside it shares its intervals, or that
// takes an end a few digits off the lower limit for one inside the range,
// stays on the lower limit 2 and 5 units below it.
TEST_F(DwellLimits, AFitOnALimitGoesOnToTheMaximumWithinItsLimits) {
    keep(sc_hiloparameter);
    struct Case {
        const char* what;
        int row;
        double lo, hi;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"Tau1 at least 0.4 ms", 1, 0.4, 100000.0, {0, 4}},
        {"Tau3 from 1 to 10 ms", 5, 1.0, 10.0, {4, 5}},
        {"Tau2 from 0.3 to 0.8 ms", 3, 0.3, 0.8, {2, 4, 8, 15}},
    };
    const Mixture truth{{0.1, 1.0, 10.0}, {0.2, 0.3, 0.5}};
    for (const Case& c : cases) {
        for (int start : c.starts) {
            SCOPED_TRACE(::testing::Message() << c.what << ", start " << start);
            resetSingleChannel();
            for (int r = 1; r <= 5; ++r) {
                sc_hiloparameter[r][0] = r % 2 ? 0.01 : 0.001;
                sc_hiloparameter[r][1] = r % 2 ? 100000.0 : 100.0;
            }
            sc_hiloparameter[c.row][0] = c.lo;
            sc_hiloparameter[c.row][1] = c.hi;
            const std::vector<float> dwells = exponentialDwells(10000, truth.taus, truth.weights, 40u + start);
            setList(f_opentimes, f_numopens, dwells);
            ui::setCtrlVal(panelHandleSC, SC_XMIN, 0.2f);
            ui::setCtrlVal(panelHandleSC, SC_XMAX, 50.0f);
            ui::test::userSetValue(panelHandleSC, SC_TAUON2, 1);
            ui::test::userSetValue(panelHandleSC, SC_TAUON3, 1);
            useRunSeeds(start);
            ui::test::clearPopups();
            ui::test::fireEvent(panelHandleSC, SC_FIT, ui::EVENT_COMMIT);
            const Mixture fit{{sc_tau1, sc_tau2, sc_tau3},
                              {sc_area1 / 100.0, sc_area2 / 100.0, sc_area3 / 100.0}};

            const TruncatedMixtureLikelihood likelihood(dwells, sc_xmin, sc_xmax);
            std::vector<double> lower, upper;
            for (int r = 1; r <= 5; r += 2) {
                lower.push_back(sc_hiloparameter[r][0]);
                upper.push_back(sc_hiloparameter[r][1]);
            }
            const auto maximum = likelihood.boundedMaximum({truth}, lower, upper);
            EXPECT_GT(likelihood.logLikelihood(fit), maximum.logLikelihood - 0.5)
                << "the maximum within the limits at " << maximum.best.taus[0] << ", " << maximum.best.taus[1]
                << ", " << maximum.best.taus[2] << " ms; the fit ends at " << fit.taus[0] << ", " << fit.taus[1]
                << ", " << fit.taus[2] << " ms";
            // A limit is named only where the fit ends on it (to the fit's
            // tolerance) and the likelihood, computed here, rises beyond it.
            const std::string said = saysNotToBeTrusted() ? ui::test::lastPopup().text : "";
            if (said.empty()) continue;
            const int k = (c.row + 1) / 2;
            const bool atUpper = said.find("upper") != std::string::npos;
            const double limit = atUpper ? c.hi : c.lo;
            // The limit, and nothing else held by one (a component mostly
            // below the range may follow, named as undetermined).
            const std::string limitSaid = "Fit result not to be trusted: Tau" + std::to_string(k) + " at its " +
                                          (atUpper ? "upper" : "lower") + " limit";
            EXPECT_EQ(said.substr(0, limitSaid.size() + 1), limitSaid + (said.size() > limitSaid.size() + 1 ? ";" : "."));
            EXPECT_EQ(said.find(" limit", limitSaid.size()), std::string::npos) << said;
            EXPECT_NEAR(fit.taus[k - 1], limit, 0.01 * limit);
            Mixture onIt = fit, beyond = fit;
            onIt.taus[k - 1] = limit;
            beyond.taus[k - 1] = atUpper ? 1.001 * limit : 0.999 * limit;
            EXPECT_GT(likelihood.logLikelihood(beyond), likelihood.logLikelihood(onIt));
        }
    }
}

// A limit typed as a range from 0 (Tau3 at most 6 ms as 0 to 6 ms, Tau1
// and Tau2 at most 2 ms): the intervals of 0.1, 1 and 10 ms put Tau3 near
// its upper limit, where a fit ends; the start they give with Tau3 away
// from that limit lies on the other side of its range (below its middle),
// not the plain start again.
TEST_F(DwellLimits, TheStartAwayFromALimitFromZeroLiesOnTheOtherSideOfItsRange) {
    keep(sc_hiloparameter);
    for (int r = 1; r <= 5; ++r) {
        sc_hiloparameter[r][0] = r % 2 ? 0.01 : 0.001;
        sc_hiloparameter[r][1] = r % 2 ? 2.0 : 100.0;
    }
    sc_hiloparameter[5][0] = 0.0;
    sc_hiloparameter[5][1] = 6.0;
    const std::vector<float> dwells = exponentialDwells(10000, {0.1, 1.0, 10.0}, {0.2, 0.3, 0.5}, 40u);
    setList(f_opentimes, f_numopens, dwells);
    ui::setCtrlVal(panelHandleSC, SC_XMIN, 0.2f);
    ui::setCtrlVal(panelHandleSC, SC_XMAX, 50.0f);
    ui::test::userSetValue(panelHandleSC, SC_TAUON2, 1);
    ui::test::userSetValue(panelHandleSC, SC_TAUON3, 1);

    std::vector<double> plain, away;
    ASSERT_TRUE(dwellGridStart(plain));
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_GT(plain[4], 3.0) << "the plain start puts Tau3 near its upper limit";
    const DwellGridAway fromUpper{3, false, false};
    ASSERT_TRUE(dwellGridStart(away, &fromUpper));
    ASSERT_EQ(away.size(), 5u);
    EXPECT_LT(away[4], 3.0) << "Tau1 " << away[0] << ", Tau2 " << away[2] << ", Tau3 " << away[4] << " ms";
}

}  // namespace
}  // namespace ivale::testing
