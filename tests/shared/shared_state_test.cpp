// Start values of the shared state, and what the start-up steps before the
// run time (seeding, allocation, default tables) leave in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/analysis_state.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "shared/files_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"
#include "tests/core/proc_memory.h"

namespace ivale {
namespace {

// Must run before the start-up test below, since initSharedState sets i_RC_numIVpts to 3 and
// reseeds seed1 to seed3 from the clock, so in the other order these checks would fail.
TEST(SharedState, StartValuesOfTheCatalogue) {
    EXPECT_EQ(MAXDATAPTS, 2000001);
    EXPECT_EQ(ul_length, 10240);
    EXPECT_EQ(adinterval, 0.01f);
    EXPECT_EQ(i_IntegrateMonteCarlo, 1);
    EXPECT_EQ(i_pApS, 1);
    EXPECT_EQ(f_integrationsteps, 0.005f);
    EXPECT_EQ(zero, 1e-12f);
    EXPECT_EQ(openstate, 3);
    EXPECT_EQ(STOPRUN, 1);
    EXPECT_EQ(WAVEEQUILPROB, 1);
    EXPECT_EQ(d_randnum, 1.0);
    EXPECT_EQ(AutoStepStop, 99.0f);
    EXPECT_EQ(ExpTauRise, 0.1f);
    EXPECT_EQ(train_start, 100.0f);
    EXPECT_EQ(i_numstimuluswritepts, 2000001);
    EXPECT_EQ(f_STD, 1.0f);
    EXPECT_EQ(Fc_cutoff, 2.0f);
    EXPECT_EQ(AUTOSAVEFILETYPE, 1);
    EXPECT_EQ(temperature, 25.0f);
    EXPECT_EQ(i_ModelInterface, 1);
    EXPECT_EQ(MULTIPLESUBUNITS, 1);
    EXPECT_EQ(INHOUSE, 1);
    EXPECT_STREQ(State1Label, "     ");
    EXPECT_STREQ(State2Label, "");
    EXPECT_STREQ(TState1Label, "1");
    EXPECT_STREQ(TState20Label, "20");
    EXPECT_STREQ(tableStateLabel[13], "13");
    // These compare addresses, not contents: the numbered tables must point at the matching
    // globals, so entry 20 of stateLabel is State20Label itself and entry 31 of gridRateOn is
    // &K31on.
    EXPECT_EQ(stateLabel[20], State20Label);
    EXPECT_EQ(gridRateOn[31], &K31on);
    EXPECT_EQ(gridRateOffConc[7], &K7off_conc);
    EXPECT_EQ(stateSwitch[20], &iS20onoff);
    EXPECT_EQ(drugName[6], c_drug6);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(currentsection, 1);
    EXPECT_EQ(RESCALE, 1);
    EXPECT_EQ(ZOOM, 0);
    EXPECT_EQ(baselinevariance, 1.0f);
    EXPECT_EQ(fpeak, 1.0f);
    EXPECT_EQ(f_Fc_corr, 100000.0f);
    EXPECT_EQ(i_RC_numIVpts, 0);
    EXPECT_EQ(AUTOFITPARMS, 1);
    EXPECT_EQ(WAVE_FITLIMITS, 1);
    EXPECT_EQ(seed1, 1.0);
    EXPECT_EQ(seed3, 3.0);
}

// Checks row p of a two-column table of lower and upper limits with exact equality, so each limit
// must be stored as exactly the double given, with no float rounding on the way.
void expectLimits(const double (*table)[2], int p, double lower, double upper) {
    EXPECT_EQ(table[p][0], lower) << "row " << p;
    EXPECT_EQ(table[p][1], upper) << "row " << p;
}

TEST(SharedState, StartupPreparesMatricesConstraintsAndDefaultTables) {
    // Leave marks that the start-up steps must clear.
    an_hiloparameter[40][1] = 5.0;
    varsub_hiloparameter[0][0] = 5.0;
    wave_hiloparameter[72][0] = 5.0;
    doseresponse_conc[99] = 5.0f;
    waveaveragearray[500000] = 5.0f;
    fp_output[MAXDATAPTS - 1] = 5.0f;

    // Resident memory is compared rather than allocated size, because pages count only once
    // written; writing zeros over the large untouched buffers would push the growth far past the
    // limit.
    const long before = ivale::testing::residentKb();
    initSharedState();
    const long grown = ivale::testing::residentKb() - before;
    // The output trace (8 MB) and wave-average store (4 MB) are cleared; the
    // 160 MB occupancy matrix and the 48 MB of run vectors stay untouched.
    EXPECT_LT(grown, 40 * 1024) << "kB";

    // The matrices are checked from 1 to 20 in both dimensions, so they are indexed from 1; index
    // 0 is not looked at.
    for (float** m : {k, kvolt1, kvolt2, Tk, Tkv1, Tkv2}) {
        ASSERT_NE(m, nullptr);
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j) ASSERT_EQ(m[i][j], 0.0f);
    }
    for (int** m : {kconc1, kconc6, kivolt, Tkc1, Tkc6, Tkvi}) {
        ASSERT_NE(m, nullptr);
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j) ASSERT_EQ(m[i][j], 0);
    }
    // Writing at MAXDATAPTS proves each vector holds at least MAXDATAPTS + 1 floats, and the value
    // is set back to 0 so no mark is left for later checks.
    for (float* v : {f_var, f_ave, fp_lastrun, f_var1, f_ave1, fp_lastrun1}) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v[1], 0.0f);
        v[MAXDATAPTS] = 1.0f;   // the last index exists
        v[MAXDATAPTS] = 0.0f;
    }
    ASSERT_NE(y, nullptr);
    // Only a reach check: y needs at least 21 rows of MAXDATAPTS + 2 floats for this write to stay
    // in bounds.
    y[20][MAXDATAPTS + 1] = 0.5f;
    ASSERT_NE(f_initialconditions, nullptr);

    // Every constraint row from 1 to 60 gets the same pattern: field 0 is 0, fields 1 to 4 are 1,
    // field 5 is 2, and the factor is 1.0.
    for (int n = 1; n <= 60; ++n) {
        const int expected[6] = {0, 1, 1, 1, 1, 2};
        for (int f = 0; f < 6; ++f) ASSERT_EQ(iconstraints[n][f], expected[f]) << n;
        ASSERT_EQ(fconstraints[n], 1.0f);
    }
    // Loop-constraint rows 1 to 40 have fields 0 to 8 at zero and fields 9 and 10 at one.
    for (int n = 1; n <= 40; ++n) {
        for (int f = 0; f <= 8; ++f) ASSERT_EQ(iloopconstraints[n][f], 0);
        ASSERT_EQ(iloopconstraints[n][9], 1);
        ASSERT_EQ(iloopconstraints[n][10], 1);
    }

    // Odd rows 1 to 9 and even rows 2 to 10 alternate between two limit pairs; row 11 has its own
    // lower limit.
    for (int p : {1, 3, 5, 7, 9}) expectLimits(sc_hiloparameter, p, 0.01, 100000.0);
    for (int p : {2, 4, 6, 8, 10}) expectLimits(sc_hiloparameter, p, 0.001, 100.0);
    expectLimits(sc_hiloparameter, 11, 0.05, 100000.0);
    expectLimits(an_hiloparameter, 1, 0.01, 100000.0);
    expectLimits(an_hiloparameter, 4, 0.001, 100000.0);
    expectLimits(an_hiloparameter, 5, 0.01, 10000.0);
    // Rows that were marked with 5.0 before start-up now read 0.0, showing the tables are cleared
    // as a whole and not only in the rows given defaults.
    expectLimits(an_hiloparameter, 40, 0.0, 0.0);
    expectLimits(varsub_hiloparameter, 0, 0.0, 0.0);
    expectLimits(varsub_hiloparameter, 4, 0.0, 1.0);
    expectLimits(varsub_hiloparameter, 7, 0.0, 100.0);
    expectLimits(varsub_hiloparameter, 8, 0.0, 10000.0);
    expectLimits(var1_hiloparameter, 1, -10.0, 10.0);
    expectLimits(var1_hiloparameter, 2, 0.0, 5000.0);
    expectLimits(spec_hiloparameter, 2, 1e-12, 1.0);
    expectLimits(spec_hiloparameter, 3, 0.001, 1.0);
    expectLimits(wave_hiloparameter, 72, 0.0, 0.0);
    expectLimits(DR_hiloparameter, 1, 0.0, 0.0);

    // Only the two end points of the three-point table are checked, in both rows; the middle
    // column is not.
    EXPECT_EQ(i_RC_numIVpts, 3);
    EXPECT_EQ(f_RC_IV[0][0], -0.3f);
    EXPECT_EQ(f_RC_IV[1][0], -100.0f);
    EXPECT_EQ(f_RC_IV[0][2], 0.3f);
    EXPECT_EQ(f_RC_IV[1][2], 100.0f);

    EXPECT_EQ(doseresponse_conc[99], 0.0f);
    EXPECT_EQ(waveaveragearray[500000], 0.0f);
    EXPECT_EQ(fp_output[MAXDATAPTS - 1], 0.0f);

    // Seeded from the clock: whole numbers below each component's modulus.
    for (double s : {seed1, seed2, seed3}) {
        // Equal to its own floor means each seed is a whole number, even though it is held as a
        // double.
        EXPECT_EQ(s, std::floor(s));
        EXPECT_GE(s, 0.0);
        EXPECT_LT(s, 30323.0);
    }
}

// An 8-byte buffer takes 7 characters plus the terminator; an 8-character string is refused and
// the old contents stay whole rather than being cut short.
TEST(SharedState, CopyToBufferRefusesWhatDoesNotFit) {
    char buffer[8] = "old";
    EXPECT_TRUE(copyToBuffer(buffer, "1234567"));
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_FALSE(copyToBuffer(buffer, "12345678"));
    EXPECT_STREQ(buffer, "1234567");
    // cfgfilename takes at most 259 characters, leaving one byte for the terminator.
    EXPECT_FALSE(copyToBuffer(cfgfilename, std::string(260, 'a')));
    EXPECT_TRUE(copyToBuffer(cfgfilename, std::string(259, 'a')));
}

}  // namespace
}  // namespace ivale
