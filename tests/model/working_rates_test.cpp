// The working rate matrix: loading from and unloading into the grid model,
// and the effective rate of a transition under drugs and voltage.
#include <gtest/gtest.h>

#include <cmath>

#include "model/working_rates.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model/grid_links.h"

namespace ivale {
namespace {

class RateMatrix : public ::testing::Test {
protected:
    void SetUp() override {
        initSharedState();
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            *gridRateOn[n] = 100.0 * n + 0.1;
            *gridRateOff[n] = 1000.0 * n + 0.7;
        }
        for (int s = 1; s <= NUM_STATES; ++s) *stateSwitch[s] = iSonoff[s] = 1;
        temperature = 25.0f;
        for (int row = 0; row < NUM_STIM_PROFILES; ++row) fp_stim[row][7] = 0.0f;
    }
};

TEST_F(RateMatrix, LoadPlacesEveryLinkInBothDirections) {
    k[1][7] = 5.0f;  // no grid link: cleared by kload
    kload();
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        EXPECT_EQ(k[gridLinks[n].lower][gridLinks[n].higher], static_cast<float>(*gridRateOn[n]));
        EXPECT_EQ(k[gridLinks[n].higher][gridLinks[n].lower], static_cast<float>(*gridRateOff[n]));
    }
    EXPECT_EQ(k[1][7], 0.0f);
    int nonzero = 0;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) nonzero += k[i][j] != 0.0f;
    EXPECT_EQ(nonzero, 62);
    EXPECT_EQ(k[11][16], static_cast<float>(K23on));
    EXPECT_EQ(k[16][11], static_cast<float>(K23off));
}

TEST_F(RateMatrix, SwitchedOffStateDropsItsLinksButKeepsStoredRates) {
    iS7onoff = iSonoff[7] = 0;
    kload();
    for (int j = 1; j <= NUM_STATES; ++j) {
        EXPECT_EQ(k[7][j], 0.0f);
        EXPECT_EQ(k[j][7], 0.0f);
    }
    EXPECT_EQ(K6on, 600.1);  // 2 -> 7 is kept in the grid model
    // Unloading leaves the links of a switched-off state as stored, keeps the
    // double value of every rate k still holds as loaded and takes a rate
    // changed in k; entries of k that are no link are dropped.
    k[1][7] = 3.0f;
    k[3][2] = 12.5f;  // link 2, backward
    kunload();
    EXPECT_EQ(K6on, 600.1);
    EXPECT_EQ(K6off, 6000.7);
    EXPECT_EQ(K15on, 1500.1);  // 7 -> 12
    EXPECT_EQ(K1on, 100.1);
    EXPECT_EQ(K31off, 31000.7);
    EXPECT_EQ(K2off, 12.5);
    EXPECT_EQ(K2on, 200.1);
}

TEST_F(RateMatrix, RoundTripIsExactForRepresentableRates) {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        *gridRateOn[n] = 0.5 * n;
        *gridRateOff[n] = 1024.0 + n;
    }
    kload();
    kunload();
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        EXPECT_EQ(*gridRateOn[n], 0.5 * n);
        EXPECT_EQ(*gridRateOff[n], 1024.0 + n);
    }
}

struct RateCase {
    const char* what;
    int drugs;        // bit c: drug c flagged
    int voltMode;
    float z;
    float volts;
    float conc[7];
    float expectedFactor;
};

TEST_F(RateMatrix, EffectiveRateTable) {
    const float voltFactor25 = static_cast<float>(std::exp(11603.0 * 0.025f / 298.16));
    const RateCase cases[] = {
        {"constant", 0, 0, 0.0f, 0.0f, {0, 0, 0, 0, 0, 0, 0}, 1.0f},
        {"one drug", 1 << 1, 0, 0.0f, 0.0f, {0, 1e-6f, 0, 0, 0, 0, 0}, 1e-6f},
        {"two drugs multiply", (1 << 2) | (1 << 5), 0, 0.0f, 0.0f, {0, 0, 2e-3f, 0, 0, 4.0f, 0}, 2e-3f * 4.0f},
        {"flagged drug at 0", 1 << 3, 0, 0.0f, 0.0f, {0, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f}, 0.0f},
        {"unflagged drug ignored", 0, 0, 0.0f, 0.0f, {0, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f}, 1.0f},
        {"voltage mode 2 inert", 0, 2, 1.0f, 0.025f, {0, 0, 0, 0, 0, 0, 0}, 1.0f},
        {"voltage mode 1 at 0 V", 0, 1, 3.0f, 0.0f, {0, 0, 0, 0, 0, 0, 0}, 1.0f},
        {"voltage mode 1 at 25 mV", 0, 1, 1.0f, 0.025f, {0, 0, 0, 0, 0, 0, 0}, voltFactor25},
        {"drug and voltage", 1 << 6, 1, 1.0f, 0.025f, {0, 0, 0, 0, 0, 0, 0.5f}, 0.5f * voltFactor25},
    };
    for (const RateCase& c : cases) {
        k[2][3] = 400.0f;
        for (int d = 1; d <= 6; ++d) (*kconc[d])[2][3] = (c.drugs >> d) & 1;
        kivolt[2][3] = c.voltMode;
        kvolt1[2][3] = c.z;
        fp_stim[0][7] = c.volts;
        for (int d = 1; d <= 6; ++d) fp_stim[d][7] = c.conc[d];
        EXPECT_FLOAT_EQ(effectiveRate(workingRateSet(), fp_stim, 2, 3, 7), c.expectedFactor * 400.0f) << c.what;

        LiveRates live;
        live.build(workingRateSet(), fp_stim);
        live.update(7);
        EXPECT_EQ(live.eff[0], effectiveRate(workingRateSet(), fp_stim, 2, 3, 7)) << c.what;
    }
    EXPECT_NEAR(voltFactor25, 2.645562f, 2e-6f);
    EXPECT_EQ(voltageFactor(1.0f, 0.0f, temperature), 1.0);
}

TEST_F(RateMatrix, LiveRatesFollowTheStimulusOnlyWhenItChanges) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) k[i][j] = 0.0f;
    k[1][2] = 100.0f;
    kivolt[1][2] = 1;
    kvolt1[1][2] = -1.0f;
    k[2][1] = 50.0f;
    kconc1[2][1] = 1;
    for (int t = 0; t < 10; ++t) {
        fp_stim[0][t] = t < 5 ? -0.06f : 0.02f;
        fp_stim[1][t] = t < 3 ? 0.0f : 1e-3f;
    }
    LiveRates live;
    live.build(workingRateSet(), fp_stim);
    ASSERT_EQ(live.count, 2);
    EXPECT_TRUE(live.update(0));
    EXPECT_FALSE(live.update(1));  // nothing changed
    EXPECT_EQ(live.eff[1], 0.0f);
    EXPECT_TRUE(live.update(3));   // drug arrives
    EXPECT_EQ(live.eff[1], 50.0f * 1e-3f);
    EXPECT_TRUE(live.update(6));   // voltage step
    EXPECT_EQ(live.eff[0], effectiveRate(workingRateSet(), fp_stim, 1, 2, 6));
    EXPECT_FALSE(live.update(9));
}

TEST_F(RateMatrix, FinitenessCheckFindsOverflowingRates) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) k[i][j] = 0.0f;
    k[3][4] = 10.0f;
    kivolt[3][4] = 1;
    kvolt1[3][4] = 50.0f;
    for (int t = 0; t < 100; ++t) fp_stim[0][t] = 0.0f;
    LiveRates live;
    live.build(workingRateSet(), fp_stim);
    int from = 0, to = 0;
    EXPECT_TRUE(ratesFiniteOver(live, 0, 99, from, to));
    fp_stim[0][40] = 0.5f;  // exp(11603 * 50 * 0.5 / 298) overflows
    EXPECT_FALSE(ratesFiniteOver(live, 0, 99, from, to));
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 4);
    fp_stim[0][40] = 0.0f;
    k[3][4] = std::nanf("");
    live.build(workingRateSet(), fp_stim);
    EXPECT_FALSE(ratesFiniteOver(live, 0, 99, from, to));
}

// The check over a stretch of samples against the plain path it replaces:
// every effective rate formed at every sample, a float that is not finite
// refusing. Factors beyond a float refuse a rate a double would hold; factors
// whose largest values never meet at one sample do not.
TEST_F(RateMatrix, FinitenessCheckFollowsTheRateAsFormedInSinglePrecision) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        float k;                  // rate 3 -> 4
        float z;                  // its valence (0: no voltage dependence)
        bool drug1, drug2;        // flagged drugs
        float volts[2];           // voltage in the first and the second half
        float drugs[2][2];        // drug 1 and drug 2 (M) in the first and the second half
        bool finite;              // the plain path's answer
    };
    const Case cases[] = {
        {"valence 24 at +100 mV", 0.001f, 24.0f, false, false, {0.1f, 0.1f}, {}, false},
        {"valence 1 at 2.4 V in the second half", 0.001f, 1.0f, false, false, {0.0f, 2.4f}, {}, false},
        {"valence -1 at -2.4 V", 0.001f, -1.0f, false, false, {-2.4f, 0.0f}, {}, false},
        {"valence -1 at +2.4 V", 0.001f, -1.0f, false, false, {2.4f, 0.0f}, {}, true},
        {"1e-20 on two drugs at 1e25 M", 1e-20f, 0.0f, true, true, {}, {{1e25f, 1e25f}, {1e25f, 1e25f}}, false},
        {"two drugs at 1e25 M, never at once", 1e-20f, 0.0f, true, true, {}, {{1e25f, 0.0f}, {0.0f, 1e25f}}, true},
        {"drug and voltage, never at once", 1e-20f, 24.0f, true, false, {0.0f, 0.1f}, {{1e25f, 0.0f}, {}}, true},
        {"3e38 at 1.2 M", 3e38f, 0.0f, true, false, {}, {{1.0f, 1.2f}, {}}, false},
        {"3e38 at 1 M", 3e38f, 0.0f, true, false, {}, {{1.0f, 1.0f}, {}}, true},
        {"NaN voltage", 100.0f, 1.0f, false, false, {0.0f, nan}, {}, false},
        {"NaN concentration of a rate with no drug", 100.0f, 0.0f, false, false, {}, {{nan, nan}, {}}, true},
    };
    const int samples = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) {
                k[i][j] = 0.0f;
                kivolt[i][j] = 0;
                kconc1[i][j] = kconc2[i][j] = 0;
            }
        k[1][2] = 50.0f;
        k[3][4] = c.k;
        kivolt[3][4] = c.z != 0.0f;
        kvolt1[3][4] = c.z;
        kconc1[3][4] = c.drug1;
        kconc2[3][4] = c.drug2;
        for (int t = 0; t < samples; ++t) {
            const int half = t < samples / 2 ? 0 : 1;
            fp_stim[0][t] = c.volts[half];
            fp_stim[1][t] = c.drugs[0][half];
            fp_stim[2][t] = c.drugs[1][half];
        }
        bool plain = true;
        for (int t = 0; t < samples; ++t)
            for (int i = 1; i <= NUM_STATES; ++i)
                for (int j = 1; j <= NUM_STATES; ++j)
                    if (k[i][j] != 0.0f && !std::isfinite(effectiveRate(workingRateSet(), fp_stim, i, j, t)))
                        plain = false;
        ASSERT_EQ(plain, c.finite);
        LiveRates live;
        live.build(workingRateSet(), fp_stim);
        int from = 0, to = 0;
        EXPECT_EQ(ratesFiniteOver(live, 0, samples - 1, from, to), c.finite);
        if (!c.finite) {
            EXPECT_EQ(from, 3);
            EXPECT_EQ(to, 4);
        }
    }
}

}  // namespace
}  // namespace ivale
