// Series-resistance and capacitance correction: the correction undoes the
// error of a simulated whole-cell recording, the edge cases of the linear
// and table corrections, the current-voltage table file, the RC filter
// simulation against the step response of the RC network, and the corrected
// ABF file written from a template.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "shared/datafile_state.h"
#include "shared/rc_state.h"
#include "singlechannel/rscm.h"
#include "tests/singlechannel/panel_fixture.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

class RscmTest : public SingleChannelFixture {
protected:
    void SetUp() override {
        SingleChannelFixture::SetUp();
        f_Rs = 1e7f;
        f_Cm = 1e-11f;
        f_Rm = 1e9f;
        f_RC_voltage = -0.1f;
        f_RC_Vreversal = 0.0f;
        f_RC_volt_corr = f_RC_cap_corr = 1.0f;
        f_Fc_corr = 100000.0f;
        SetRCValues();
        loadDefaultIVTable();
        RSCM_IV = 0;
        RC_CORRECTED = RC_FILTERED = 0;
        adinterval = 0.01f;
    }
    void trace(const std::vector<float>& values) {
        ul_length = static_cast<int>(values.size());
        std::copy(values.begin(), values.end(), fp_output);
    }
};

// A recording with series resistance Rs and capacitance Cm of a conductance
// G(t) at holding potential Vh: the membrane sits at Vm = Vh - I Rs and the
// recorded current is G (Vm - Vrev) + Cm dVm/dt. Full correction (with the
// lag corner far above the sampling rate) gives back G (Vh - Vrev).
TEST_F(RscmTest, CorrectionUndoesASimulatedSeriesResistanceError) {
    const double rs = 1e7, cm = 2e-11, vh = -0.08, vrev = 0.01, dt = 1e-5;
    f_Cm = static_cast<float>(cm);
    f_RC_voltage = static_cast<float>(vh);
    f_RC_Vreversal = static_cast<float>(vrev);
    const int n = 3000;
    std::vector<float> recorded(n);
    std::vector<double> truth(n);
    double vmPrevious = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = (i - 500) * dt * 1000.0;   // ms after the onset
        const double g = t < 0 ? 1e-9 : 1e-9 + 2e-8 * (std::exp(-t / 5.0) - std::exp(-t / 0.3));   // S
        truth[i] = 1e12 * g * (vh - vrev);
        // steady state before the onset, so the first sample carries no
        // capacitive current
        if (i == 0) vmPrevious = vh - g * (vh - vrev) / (1 + g * rs) * rs;
        const double current = (g * (vh - vrev) + cm * (vh - vmPrevious) / dt) / (1 + g * rs + cm * rs / dt);
        vmPrevious = vh - current * rs;
        recorded[i] = static_cast<float>(1e12 * current);
    }
    trace(recorded);
    double before = 0.0;
    for (int i = 0; i < n; ++i) before = std::max(before, std::fabs(fp_output[i] - truth[i]));
    EXPECT_GT(before, 100.0);   // the error is large: up to a fifth of the current
    RsCorrection3(1.0f, 1.0f, 1e12f);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(fp_output[i], truth[i], 2e-4 * std::fabs(truth[i]) + 0.01) << i;
}

// The capacitive correction passes through a one-pole low-pass of corner
// Fc: each sample's correction is the capacitive current Cm dVm/dt of every
// sample so far weighted by (1 - a) a^(age in samples), a = exp(-2 pi dt Fc)
// (the filter's impulse response, summed here sample by sample). At a corner
// far above the sampling rate the whole capacitive current of each sample is
// corrected. Both with the voltage factor of a linear current-voltage
// relation applied after.
TEST_F(RscmTest, CapacitiveCorrectionThroughAOnePoleLowPass) {
    const double rs = f_Rs, cm = f_Cm, vh = f_RC_voltage, vrev = f_RC_Vreversal, dt = 1e-5;
    const double fracV = 0.5, fracC = 0.8;
    const int n = 400;
    std::vector<float> wave(n);
    for (int i = 0; i < n; ++i)
        wave[i] = static_cast<float>((i >= 50 && i < 250 ? -800.0 : -100.0) + 300.0 * std::sin(i * 0.07));
    struct Case {
        const char* name;
        float corner;   // Hz
    };
    for (const Case c : {Case{"1 kHz", 1000.0f}, Case{"far above the sampling rate", 1e12f}}) {
        SCOPED_TRACE(c.name);
        std::vector<double> vm(n), capacitive(n, 0.0);
        for (int i = 0; i < n; ++i) vm[i] = vh - 1e-12 * wave[i] * rs;
        for (int i = 1; i < n; ++i) capacitive[i] = cm * (vm[i] - vm[i - 1]) / dt;
        const double a = std::exp(-2.0 * M_PI * dt * c.corner);
        trace(wave);
        RsCorrection3(static_cast<float>(fracV), static_cast<float>(fracC), c.corner);
        double largestCorrection = 0.0;
        for (int i = 0; i < n; ++i) {
            double lagged = 0.0;
            for (int j = 1; j <= i; ++j) lagged += (1.0 - a) * std::pow(a, i - j) * capacitive[j];
            if (c.corner > 1e9f) ASSERT_NEAR(lagged, capacitive[i], 1e-12 * std::fabs(capacitive[i]));
            const double factor = 1.0 - fracV + fracV * (vh - vrev) / (vm[i] - vrev);
            const double expected = (wave[i] - 1e12 * fracC * lagged) * factor;
            ASSERT_NEAR(fp_output[i], expected, 1e-5 * std::fabs(expected) + 1e-3) << "sample " << i;
            largestCorrection = std::max(largestCorrection, std::fabs(1e12 * fracC * lagged));
        }
        EXPECT_GT(largestCorrection, 100.0) << "the correction is not lost in the tolerance";
    }
}

// A file of several episodes is corrected whole, its episodes end to end:
// each episode is corrected as if it were alone, the filter at rest at its
// start and no capacitive current taken from the jump between the end of one
// episode and the start of the next.
TEST_F(RscmTest, EachEpisodeOfAFileIsCorrectedFromRest) {
    const int length = 300;
    std::vector<float> episode[2];
    for (int e = 0; e < 2; ++e) {
        episode[e].resize(length);
        for (int i = 0; i < length; ++i)
            episode[e][i] = static_cast<float>((i >= 40 && i < 200 ? -900.0 + 300.0 * e : -50.0 - 400.0 * e) +
                                               150.0 * std::sin(i * (0.05 + 0.03 * e)));
    }
    std::vector<float> alone[2];
    for (int e = 0; e < 2; ++e) {
        trace(episode[e]);
        RsCorrection3(0.5f, 0.8f, 1000.0f);
        alone[e].assign(fp_output, fp_output + length);
    }
    std::vector<float> both(episode[0]);
    both.insert(both.end(), episode[1].begin(), episode[1].end());
    trace(both);
    RsCorrection3(0.5f, 0.8f, 1000.0f, 2);
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < length; ++i)
            ASSERT_FLOAT_EQ(fp_output[e * length + i], alone[e][i]) << "episode " << e + 1 << ", sample " << i;
}

// Correction > Correct ABF File of a recording of three episodes writes each
// episode as the correction of that episode alone gives it: the capacitive
// correction's low-pass (corner 2 kHz, sampled every 20 us, so its state
// carries over many samples) starts from rest at each episode, and the jump
// from the end of one episode to the start of the next is no change of the
// membrane potential.
TEST_F(RscmTest, CorrectingAFileOfSeveralEpisodesCorrectsEachEpisodeAlone) {
    constexpr int EPISODES = 3, SAMPLES = 400;
    f_RC_volt_corr = 0.5f;
    f_RC_cap_corr = 0.8f;
    f_Fc_corr = 2000.0f;
    SetRCValues();
    testing::AbfSpec input;
    input.format = 1;
    input.mode = 5;
    input.sweeps = EPISODES;
    input.samplesPerChannel = SAMPLES;
    input.intervalUs = 20.0f;
    ASSERT_TRUE(testing::writeBytes(path("three.abf"), testing::makeAbf(input)));
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);   // its episodic template
    ui::test::queueFile(path("three.abf"));
    ui::test::queueFile(path("corrected.abf"), true);
    commit(panelHandleRC, RC_FILECORRECT);
    ASSERT_EQ(ul_length, EPISODES * SAMPLES);

    std::ifstream file(path("corrected.abf"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 512u);
    std::int32_t block = 0;
    std::memcpy(&block, bytes.data() + 40, 4);
    const std::size_t data = 512u * std::size_t(block);
    ASSERT_GE(bytes.size(), data + 4u * EPISODES * SAMPLES);
    for (int e = 0; e < EPISODES; ++e) {
        std::vector<float> episode(SAMPLES);
        for (int i = 0; i < SAMPLES; ++i) episode[std::size_t(i)] = testing::abfFloatPattern(e + 1, 0, i);
        trace(episode);
        RsCorrection3(f_RC_volt_corr, f_RC_cap_corr, f_Fc_corr);
        for (int i = 0; i < SAMPLES; ++i) {
            float written = 0.0f;
            std::memcpy(&written, bytes.data() + data + 4u * std::size_t(e * SAMPLES + i), 4);
            ASSERT_FLOAT_EQ(written, fp_output[i]) << "episode " << e + 1 << ", sample " << i;
        }
    }
}

TEST_F(RscmTest, LinearCorrectionEdgeCases) {
    // defaults: -100 pA gives Vm = -0.099 V and becomes -100 x 0.1 / 0.099
    trace({-100.0f, -100.0f, -100.0f});
    RsCorrection3(1.0f, 1.0f, f_Fc_corr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(fp_output[i], -101.0101f, 1e-3);   // constant: no capacitive term
    // fractions 0 and 0 change nothing
    const std::vector<float> wave{0.0f, -50.0f, -200.0f, 30.0f, 0.0f};
    trace(wave);
    RsCorrection3(0.0f, 0.0f, f_Fc_corr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fp_output[i], wave[i]);
    // the first sample never gets a capacitive term
    trace({-400.0f, 0.0f});
    RsCorrection3(0.0f, 1.0f, f_Fc_corr);
    EXPECT_EQ(fp_output[0], -400.0f);
    EXPECT_NE(fp_output[1], 0.0f);
    // holding at the reversal potential: every sample that is not 0 becomes 0
    f_RC_Vreversal = f_RC_voltage;
    trace({-10.0f, 0.0f, 25.0f});
    RsCorrection3(1.0f, 0.0f, f_Fc_corr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fp_output[i], 0.0f);
}

// With the default table (a line through 0 V) the table correction is the
// linear one through 0 V; above the table the last segment is extended, so
// no sample is divided by a table current of 0.
TEST_F(RscmTest, TableCorrectionMatchesTheLinearOne) {
    std::vector<float> wave;
    for (int i = 0; i < 200; ++i) wave.push_back(static_cast<float>(-2000.0 * std::sin(i * 0.05)));
    trace(wave);
    RsCorrection3(0.8f, 0.5f, 5000.0f);
    const std::vector<float> linear(fp_output, fp_output + 200);
    trace(wave);
    RsCorrection4(0.8f, 0.5f, 5000.0f);
    for (int i = 0; i < 200; ++i) EXPECT_NEAR(fp_output[i], linear[i], 1e-3 * std::fabs(linear[i]) + 1e-3);
    EXPECT_NEAR(ivTableCurrent(0.45), 150.0, 1e-4);   // above the last point
    EXPECT_NEAR(ivTableCurrent(-0.45), -150.0, 1e-4);  // below the first
    // a holding potential far past the table: still finite
    f_RC_voltage = 0.5f;
    trace(wave);
    RsCorrection4(1.0f, 0.0f, 5000.0f);
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(std::isfinite(fp_output[i]));
}

TEST_F(RscmTest, CurrentVoltageTableFiles) {
    auto write = [&](const std::string& name, int lines, const std::string& tail = "") {
        std::ofstream out(path(name));
        for (int i = 0; i < lines; ++i) out << (i - 2) * 0.05 << ", " << (i - 2) * 3.0 << "\r\n";
        out << tail;
        return path(name);
    };
    EXPECT_EQ(readIVTable(write("long.iv", 3000)), 2048);
    EXPECT_EQ(i_RC_numIVpts, 2048);
    EXPECT_EQ(RSCM_IV, 1);
    EXPECT_FLOAT_EQ(f_RC_IV[1][2047], 2045 * 3.0f);
    // blank lines and lone numbers add nothing; a line of letters ends the table
    EXPECT_EQ(readIVTable(write("mixed.iv", 6, "\n0.9\nvolts, amps\n1.0, 2.0\n")), 6);
    EXPECT_FLOAT_EQ(f_RC_IV[0][5], 0.15f);

    // through the panel
    ui::test::queueFile(write("panel.iv", 7));
    commit(panelHandleRC, RC_LOADIV);
    EXPECT_EQ(value<int>(panelHandleRC, RC_NUMIVPTS), 7);
    EXPECT_EQ(value<std::string>(panelHandleRC, RC_IVFILE), path("panel.iv"));
    EXPECT_EQ(RSCM_IV, 1);
    int plots = 0;
    ui::getNumGraphPlots(panelHandleRC, RC_IVGRAPH, plots);
    EXPECT_EQ(plots, 1);

    // Too few points, or no file: said in a popup, and the table, its name and
    // the nonlinear flag stay as they were, for both flag values.
    for (const int flag : {1, 0}) {
        RSCM_IV = flag;
        for (const std::string& bad : {write("four.iv", 4), path("missing.iv")}) {
            SCOPED_TRACE(bad);
            ui::test::clearPopups();
            ui::test::queueFile(bad);
            commit(panelHandleRC, RC_LOADIV);
            EXPECT_EQ(ui::test::lastPopup().title, "! File error");
            EXPECT_EQ(i_RC_numIVpts, 7);
            EXPECT_EQ(RSCM_IV, flag);
            EXPECT_FLOAT_EQ(f_RC_IV[1][6], 4 * 3.0f);
            EXPECT_EQ(std::string(IVfilename), path("panel.iv"));
            EXPECT_EQ(value<int>(panelHandleRC, RC_NUMIVPTS), 7);
        }
    }
    RSCM_IV = 0;
}

// A 10 mV step through Rs = 10 MOhm into Cm = 10 pF and Rm = 1 GOhm: the
// current jumps to about 10 mV / Rs (1 nA) and relaxes with the time
// constant Rs Rm / (Rs + Rm) Cm to 10 mV / (Rs + Rm).
TEST_F(RscmTest, VoltageStepGivesTheCapacitiveTransient) {
    f_RC_voltage = 0.0f;
    std::vector<float> step(1000, 0.0f);
    std::fill(step.begin() + 100, step.end(), 10.0f);   // mV
    trace(step);
    VOLTSPAIN = 0;
    rcfilterfxn1();
    const double rs = 1e7, rm = 1e9, cm = 1e-11, dt = 1e-5;
    const double tau = rs * rm / (rs + rm) * cm;
    EXPECT_NEAR(fp_output[50], 0.0, 1e-9);
    const double jump = 1e12 * 0.01 / rs * rm / (rs + rm) * (1 - std::exp(-dt / tau)) / (dt / tau);
    EXPECT_NEAR(fp_output[100], jump + 1e12 * 0.01 / (rs + rm), 1e-2);
    EXPECT_NEAR(fp_output[100], 951.6, 0.1);   // 941.7 capacitive + 9.9 steady
    const double steady = 1e12 * 0.01 / (rs + rm);
    const double ratio = (fp_output[121] - steady) / (fp_output[120] - steady);
    EXPECT_NEAR(ratio, std::exp(-dt / tau), 1e-4);
    EXPECT_NEAR(fp_output[999], steady, 1e-3);

    // conductance input: a steady conductance gives the steady current of
    // the divider G (Vh - Vrev) gs / (G + gs)
    f_RC_voltage = -0.06f;
    trace(std::vector<float>(500, 1000.0f));   // pS
    VOLTSPAIN = 2;
    rcfilterfxn1();
    const double g = 1.0 / rm + 1e-9, gs = 1.0 / rs;
    EXPECT_NEAR(fp_output[499], 1e12 * -0.06 * g * gs / (g + gs), 1e-3);
}

TEST_F(RscmTest, ButtonsCorrectOnceAndShowTheState) {
    trace({-100.0f, -100.0f});
    ui::test::queueYes();
    commit(panelHandleRC, RC_CORRECTLIN);
    EXPECT_EQ(RC_CORRECTED, 1);
    EXPECT_NEAR(fp_output[0], -101.0101f, 1e-3);
    EXPECT_EQ(value<std::string>(panelHandleRC, RC_RSCMSTATUS), "RsCm Corrected");
    int colour = 0;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_RSCMSTATUS, ui::ATTR_TEXT_COLOR, colour);
    EXPECT_EQ(colour, 0x008000);
    EXPECT_EQ(std::string(currentpanel), "RC");
    const std::string before = lastpanel;
    ui::test::queueYes();
    commit(panelHandleRC, RC_CORRECTLIN);
    EXPECT_EQ(ui::test::lastPopup().text, "Data has already been corrected for series resistance errors");
    EXPECT_NEAR(fp_output[0], -101.0101f, 1e-3);
    EXPECT_EQ(std::string(lastpanel), before);   // a refresh keeps the panel to return to
    commit(panelHandleRC, RC_DONE);
    EXPECT_EQ(std::string(currentpanel), before);

    // the table correction needs a loaded table; "no" changes nothing
    RC_CORRECTED = 0;
    ui::test::queueYes();
    commit(panelHandleRC, RC_CORRECTNONLIN);
    EXPECT_EQ(ui::test::lastPopup().text, "No IV curve loaded for correction.");
    ui::test::queueNo();
    commit(panelHandleRC, RC_CORRECTLIN);
    EXPECT_EQ(RC_CORRECTED, 0);
    // the lag box follows the corner: 1 / (2 pi 100000 Hz)
    ui::test::userSetValue(panelHandleRC, RC_FC, 100000.0);
    EXPECT_NEAR(value<double>(panelHandleRC, RC_LAGTAU), 1.5915494e-6, 1e-12);
}

// Correcting a whole ABF file: a one-episode file goes into "GAPFREE.ABF"
// (mode 3), a three-episode file of 30000 samples into "EPISODE-10.ABF"
// (mode 5, 10000 samples per episode); the input path itself is refused.
TEST_F(RscmTest, CorrectedFileIsWrittenFromTheTemplate) {
    using testing::AbfSpec;
    AbfSpec templ;
    templ.format = 1;
    templ.mode = 3;
    templ.samplesPerChannel = 16;
    ASSERT_TRUE(testing::writeBytes(path("GAPFREE.ABF"), testing::makeAbf(templ)));
    templ.mode = 5;
    templ.sweeps = 10;
    ASSERT_TRUE(testing::writeBytes(path("EPISODE-10.ABF"), testing::makeAbf(templ)));
    ui::setProgramDirectory(dir_.string());

    struct Case {
        int mode, sweeps, samples;
        std::int16_t writtenMode;
        int perEpisode;
    } cases[] = {{3, 1, 5000, 3, 5000}, {5, 3, 10000, 5, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweeps);
        AbfSpec input;
        input.format = 1;
        input.mode = c.mode;
        input.sweeps = c.sweeps;
        input.samplesPerChannel = c.samples;
        input.intervalUs = 20.0f;
        const std::string in = path("in.abf"), out = path("out.abf");
        ASSERT_TRUE(testing::writeBytes(in, testing::makeAbf(input)));
        ui::test::queueFile(in);
        const bool there = std::filesystem::exists(out);
        ui::test::queueFile(out, !there);
        if (there) ui::test::queueYes();   // replace the file of the case before
        commit(panelHandleRC, RC_FILECORRECT);
        const int total = c.sweeps * c.samples;
        ASSERT_EQ(ul_length, total);
        EXPECT_EQ(RC_CORRECTED, 1);

        std::ifstream file(out, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 6144u + 4u * total);
        auto field = [&](std::size_t offset, auto zero) {
            decltype(zero) v;
            std::memcpy(&v, bytes.data() + offset, sizeof v);
            return v;
        };
        EXPECT_EQ(field(100, std::int16_t{}), 1);
        EXPECT_EQ(field(8, std::int16_t{}), c.writtenMode);
        EXPECT_EQ(field(10, std::int32_t{}), total);
        EXPECT_EQ(field(16, std::int32_t{}), c.sweeps);
        EXPECT_EQ(field(120, std::int16_t{}), 1);
        EXPECT_FLOAT_EQ(field(122, float{}), 20.0f);
        EXPECT_EQ(field(138, std::int32_t{}), c.perEpisode);
        const std::size_t data = 512u * field(40, std::int32_t{});
        for (int i : {0, 1, total / 2, total - 1}) EXPECT_EQ(field(data + 4u * i, float{}), fp_output[i]) << i;
    }
    // the program's own episodic template takes the three episodes as well
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    ui::test::queueFile(path("in.abf"));
    ui::test::queueFile(path("own.abf"), true);
    commit(panelHandleRC, RC_FILECORRECT);
    {
        std::ifstream own(path("own.abf"), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 512u);
        std::int16_t mode = 0;
        std::int32_t block = 0;
        std::memcpy(&mode, bytes.data() + 8, 2);
        std::memcpy(&block, bytes.data() + 40, 4);
        EXPECT_EQ(mode, 5);
        ASSERT_GE(bytes.size(), 512u * block + 4u * 30000);
        float last = 0.0f;
        std::memcpy(&last, bytes.data() + 512u * block + 4u * 29999, 4);
        EXPECT_EQ(last, fp_output[29999]);
    }
    // the input path itself is refused, even when the user lets it be replaced
    ui::test::queueFile(path("in.abf"));
    ui::test::queueFile(path("in.abf"));
    ui::test::queueYes();
    commit(panelHandleRC, RC_FILECORRECT);
    EXPECT_EQ(ui::test::lastPopup().text, "Cannot overwrite file; choose a different filename or location.");
    // no template beside the program: a message, no file
    ui::setProgramDirectory(path("nowhere"));
    ui::test::queueFile(path("in.abf"));
    ui::test::queueFile(path("other.abf"), true);
    commit(panelHandleRC, RC_FILECORRECT);
    EXPECT_EQ(ui::test::lastPopup().title, "!");
    EXPECT_FALSE(std::filesystem::exists(path("other.abf")));
}

}  // namespace
}  // namespace ivale
