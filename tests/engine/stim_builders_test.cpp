// Stimulus builders against hand-computed samples.
#include "engine/stim_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ivale {
namespace {

using Profile = std::vector<float>;

// A 10-sample record at 1 ms per sample, so sample i lies at i ms.
constexpr int kLen = 10;
constexpr float kDt = 1.0f;

void expectProfile(const Profile& got, const std::vector<double>& want, double tol = 1e-6) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "sample " << i;
}

struct StepCase {
    const char* name;
    float start, stop;
    int ramp;
    std::vector<double> want;
};

TEST(StimBuilders, ManualStepAndRampWindows) {
    const StepCase cases[] = {
        {"step inside", 2, 5, 0, {0, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"step off the start", -3, 2, 0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"step off the end", 8, 15, 0, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"step off both ends", -5, 50, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"step wholly before", -9, -2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"step wholly after", 12, 20, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"stop before start", 6, 3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ramp over 4 samples", 2, 6, 1, {0, 0, 0, 0.25, 0.5, 0.75, 0, 0, 0, 0}},
        // The ramp keeps its own time: it enters the record half way up.
        {"ramp off the start", -2, 2, 1, {0.5, 0.75, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ramp off the end", 8, 12, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.25}},
        {"ramp stop before start", 6, 3, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p(kLen, 0.0f);
        EXPECT_EQ(addManualStep(p.data(), kLen, kDt, c.start, c.stop, 1.0f, c.ramp),
                  StimBuild::Ok);
        expectProfile(p, c.want);
    }
}

TEST(StimBuilders, StepAddsToProfileAndTwiceDoubles) {
    Profile p(kLen, 0.5f);
    addManualStep(p.data(), kLen, kDt, 2, 4, 1.0f, 0);
    addManualStep(p.data(), kLen, kDt, 2, 4, 1.0f, 0);
    expectProfile(p, {0.5, 0.5, 2.5, 2.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
}

TEST(StimBuilders, StepOnTheRealTimeBase) {
    // 1 ms to 99 ms at 0.01 ms: samples 100 .. 9899, whatever the float 0.01 is.
    Profile p(10240, 0.0f);
    addManualStep(p.data(), 10240, 0.01f, 1.0f, 99.0f, 0.005f, 0);
    EXPECT_EQ(p[99], 0.0f);
    EXPECT_EQ(p[100], 0.005f);
    EXPECT_EQ(p[9899], 0.005f);
    EXPECT_EQ(p[9900], 0.0f);
}

TEST(StimBuilders, ExponentialStep) {
    const double A = 2.0, tr = 1.0, td = 2.0;
    std::vector<double> want(kLen, 0.0);
    // Rise on samples 2..4 (t = 0, 1, 2), decay from sample 5 (t = 0 ..).
    for (int i = 2; i < 5; ++i) want[i] = A * (1.0 - std::exp(-(i - 2) / tr));
    for (int i = 5; i < kLen; ++i) want[i] = A * std::exp(-(i - 5) / td);
    Profile p(kLen, 0.0f);
    EXPECT_EQ(addExpStep(p.data(), kLen, kDt, 2, 5, A, tr, td), StimBuild::Ok);
    expectProfile(p, want);
}

TEST(StimBuilders, ExponentialStepOffTheStart) {
    // Window -2 .. 1 ms: only sample 0 of the rise is in the record, at t = 2.
    const double A = 1.0, tr = 1.5, td = 3.0;
    std::vector<double> want(kLen, 0.0);
    want[0] = A * (1.0 - std::exp(-2.0 / tr));
    for (int i = 1; i < kLen; ++i) want[i] = A * std::exp(-(i - 1) / td);
    Profile p(kLen, 0.0f);
    EXPECT_EQ(addExpStep(p.data(), kLen, kDt, -2, 1, A, tr, td), StimBuild::Ok);
    expectProfile(p, want);

    // The stop before the record too: only the decay, already under way.
    Profile q(kLen, 0.0f);
    EXPECT_EQ(addExpStep(q.data(), kLen, kDt, -6, -3, A, tr, td), StimBuild::Ok);
    for (int i = 0; i < kLen; ++i) EXPECT_NEAR(q[i], A * std::exp(-(i + 3) / td), 1e-6);
}

TEST(StimBuilders, ExponentialStepStopPastEndAddsNothing) {
    for (float stop : {10.0f, 11.0f, 500.0f}) {
        Profile p(kLen, 0.25f);
        EXPECT_EQ(addExpStep(p.data(), kLen, kDt, 2, stop, 1.0f, 1.0f, 1.0f),
                  StimBuild::StopPastEnd);
        expectProfile(p, std::vector<double>(kLen, 0.25));
    }
}

TEST(StimBuilders, ExponentialStepStopBeforeStartAddsOnlyTheDecay) {
    Profile p(kLen, 0.0f);
    addExpStep(p.data(), kLen, kDt, 6, 3, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], 0.0f);
    for (int i = 3; i < kLen; ++i) EXPECT_NEAR(p[i], std::exp(-(i - 3.0)), 1e-6);
}

TEST(StimBuilders, ExponentialStepZeroTimeConstantsAreSquareEdges) {
    // A zero time constant would divide 0 by 0 at the edge sample.
    Profile p(kLen, 0.0f);
    addExpStep(p.data(), kLen, kDt, 2, 5, 1.0f, 0.0f, 0.0f);
    expectProfile(p, {0, 0, 1, 1, 1, 0, 0, 0, 0, 0});
}

TEST(StimBuilders, ExponentialWaveformRows) {
    struct Row {
        const char* name;
        int components, rise;
        float tauRise;
        double (*value)(double t);
    };
    // A1 = 2, A2 = 0.5, tau1 = 3, tau2 = 7, offset 0.25 (V or M).
    const Row rows[] = {
        {"one component, rise", 1, 1, 0.5f,
         [](double t) { return 2 * std::exp(-t / 3) - 2 * std::exp(-t / 0.5) + 0.25; }},
        {"one component", 1, 0, 0.5f, [](double t) { return 2 * std::exp(-t / 3) + 0.25; }},
        {"two components, rise", 2, 1, 0.5f,
         [](double t) {
             return -2.5 * std::exp(-t / 0.5) + 2 * std::exp(-t / 3) + 0.5 * std::exp(-t / 7) +
                    0.25;
         }},
        {"two components", 2, 0, 0.5f,
         [](double t) { return 2 * std::exp(-t / 3) + 0.5 * std::exp(-t / 7) + 0.25; }},
        // The rise switch off ignores a zero rise time constant.
        {"one component, zero rise tau unused", 1, 0, 0.0f,
         [](double t) { return 2 * std::exp(-t / 3) + 0.25; }},
        {"one component, rise tau 0", 1, 1, 0.0f, [](double) { return 0.0; }},
        {"three components", 3, 0, 0.5f, [](double) { return 0.0; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ExpWaveform w;
        w.components = r.components;
        w.rise = r.rise;
        w.amplitude1 = 2.0f;
        w.amplitude2 = 0.5f;
        w.tau1 = 3.0f;
        w.tau2 = 7.0f;
        w.tauRise = r.tauRise;
        w.offset = 0.25f;
        Profile p(kLen, 0.0f);
        EXPECT_EQ(addExpWaveform(p.data(), kLen, kDt, 4, w), StimBuild::Ok);
        std::vector<double> want(kLen, 0.0);
        const bool defined = r.value(0.0) != 0.0;
        for (int i = 4; i < kLen && defined; ++i) want[i] = r.value(i - 4.0);
        expectProfile(p, want);
    }
}

TEST(StimBuilders, ExponentialWaveformStartsAtItsOffsetWithARise) {
    // The offset is the steady-state value added to the sum: a waveform with a
    // rising phase starts from it and returns to it.
    ExpWaveform w;
    w.rise = 1;
    w.amplitude1 = 1.0f;
    w.tau1 = 2.0f;
    w.tauRise = 0.5f;
    w.offset = -0.07f;
    Profile p(200, 0.0f);
    addExpWaveform(p.data(), 200, 0.5f, 10.0f, w);
    EXPECT_NEAR(p[20], -0.07, 1e-7);
    EXPECT_NEAR(p[199], -0.07, 1e-6);
}

TEST(StimBuilders, ExponentialWaveformOffTheStart) {
    ExpWaveform w;
    w.amplitude1 = 1.0f;
    w.tau1 = 2.0f;
    w.offset = 0.0f;
    Profile p(kLen, 0.0f);
    addExpWaveform(p.data(), kLen, kDt, -3, w);
    for (int i = 0; i < kLen; ++i) EXPECT_NEAR(p[i], std::exp(-(i + 3) / 2.0), 1e-6);
    Profile q(kLen, 0.0f);
    addExpWaveform(q.data(), kLen, kDt, 40, w);
    expectProfile(q, std::vector<double>(kLen, 0.0));
}

TEST(StimBuilders, SquarePulseTrain) {
    PulseTrain t;
    t.shape = 0;
    t.edges = 0;
    t.amplitude = 1.0f;
    t.stepStart = 0.0f;
    t.stepStop = 1.0f;   // one sample per pulse
    t.start = 1.0f;
    t.interval = 3.0f;
    t.steps = 5;   // pulses at 1, 4, 7; 10 and 13 lie past the record
    Profile p(kLen, 0.0f);
    EXPECT_EQ(addPulseTrain(p.data(), kLen, kDt, t), StimBuild::Ok);
    expectProfile(p, {0, 1, 0, 0, 1, 0, 0, 1, 0, 0});

    // Pulses of 3 samples: the one at 7 would end at 10, past the record, and is skipped.
    t.stepStop = 3.0f;
    Profile q(kLen, 0.0f);
    addPulseTrain(q.data(), kLen, kDt, t);
    expectProfile(q, {0, 1, 1, 1, 1, 1, 1, 0, 0, 0});

    // A train that starts before the record: the pulse at -2 is cut to nothing.
    t.stepStop = 1.0f;
    t.start = -2.0f;
    Profile r(kLen, 0.0f);
    addPulseTrain(r.data(), kLen, kDt, t);
    expectProfile(r, {0, 1, 0, 0, 1, 0, 0, 1, 0, 0});
}

TEST(StimBuilders, ExponentialEdgedPulseTrainSuperimposes) {
    PulseTrain t;
    t.shape = 0;
    t.edges = 1;
    t.amplitude = 1.0f;
    t.stepStart = 0.0f;
    t.stepStop = 2.0f;
    t.tauRise = 1.0f;
    t.tauDecay = 2.0f;
    t.start = 0.0f;
    t.interval = 4.0f;
    t.steps = 2;   // pulses at 0 and 4
    std::vector<double> want(kLen, 0.0);
    for (int s : {0, 4}) {
        for (int i = s; i < s + 2; ++i) want[i] += 1.0 - std::exp(-(i - s) / 1.0);
        for (int i = s + 2; i < kLen; ++i) want[i] += std::exp(-(i - s - 2) / 2.0);
    }
    Profile p(kLen, 0.0f);
    addPulseTrain(p.data(), kLen, kDt, t);
    expectProfile(p, want);
}

TEST(StimBuilders, ExponentialPulseTrainStartsEachPulseAtTheOffset) {
    PulseTrain t;
    t.shape = 1;
    t.wave.components = 1;
    t.wave.rise = 1;
    t.wave.amplitude1 = 1.0f;
    t.wave.tau1 = 2.0f;
    t.wave.tauRise = 0.5f;
    t.wave.offset = 0.1f;
    t.start = 2.0f;
    t.interval = 5.0f;
    t.steps = 3;   // pulses at 2 and 7; 12 is past the record
    auto pulse = [&](double tt) {
        return std::exp(-tt / 2.0) - std::exp(-tt / 0.5) + 0.1;
    };
    std::vector<double> want(kLen, 0.0);
    for (int s : {2, 7})
        for (int i = s; i < kLen; ++i) want[i] += pulse(i - s);
    Profile p(kLen, 0.0f);
    addPulseTrain(p.data(), kLen, kDt, t);
    expectProfile(p, want);
    EXPECT_NEAR(p[2], 0.1, 1e-7);   // the first pulse starts at the offset
}

TEST(StimBuilders, RefusesNonPositiveIntervals) {
    Profile p(kLen, 0.0f);
    ExpWaveform w;
    PulseTrain t;
    for (float dt : {0.0f, -0.01f, NAN}) {
        EXPECT_EQ(addManualStep(p.data(), kLen, dt, 0, 5, 1, 0), StimBuild::BadSampleInterval);
        EXPECT_EQ(addExpStep(p.data(), kLen, dt, 0, 5, 1, 1, 1), StimBuild::BadSampleInterval);
        EXPECT_EQ(addExpWaveform(p.data(), kLen, dt, 0, w), StimBuild::BadSampleInterval);
        EXPECT_EQ(addPulseTrain(p.data(), kLen, dt, t), StimBuild::BadSampleInterval);
    }
    for (float ti : {0.0f, -3.0f}) {
        t.interval = ti;
        EXPECT_EQ(addPulseTrain(p.data(), kLen, kDt, t), StimBuild::BadTrainInterval);
    }
    expectProfile(p, std::vector<double>(kLen, 0.0));
}

TEST(StimBuilders, LongTrainPastTheRecordStopsEarly) {
    PulseTrain t;
    t.shape = 0;
    t.edges = 0;
    t.stepStart = 0;
    t.stepStop = 1;
    t.amplitude = 1;
    t.start = 0;
    t.interval = 1;
    t.steps = 2000000000;   // would take seconds if every pulse were visited
    Profile p(kLen, 0.0f);
    addPulseTrain(p.data(), kLen, kDt, t);
    expectProfile(p, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0});
}

}  // namespace
}  // namespace ivale
