// Stimulus-list scripts: reading, name resolution, dose search and the start
// of the Hill fit.
#include "core/stim_script.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ivale {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named from the process id and the test name, so tests running at
// the same time never share files; TearDown removes the folder and everything written into it.
class ScriptFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ivale_script_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Each call overwrites list.ms, so one test can read several scripts in turn; binary mode
    // keeps the \r\n line ends exactly as written.
    std::string write(const std::string& text) {
        const fs::path p = dir_ / "list.ms";
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Builds the full path a bare name should resolve to, since names in a script are taken
    // relative to the script's own folder.
    std::string in(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(ScriptFile, CountAloneTakesDosesFromDrugOne) {
    StimScript s;
    // A count line with no second number leaves the profile at 1.
    ASSERT_EQ(readStimScript(write("MULTISTIM\n3\na.stm\nb.stm\nc.stm\n"), s), ScriptRead::Ok);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.profile, 1);
    EXPECT_EQ(s.stimFiles, (std::vector<std::string>{in("a.stm"), in("b.stm"), in("c.stm")}));
}

TEST_F(ScriptFile, CountAndProfileAreLimited) {
    // Only the first word of the header line is checked. Of the 25 names, only 20 are read because
    // the count is clamped to 20, and the profile 9 is clamped to 6.
    std::string text = "MULTISTIM and anything after\n25 9\n";
    for (int i = 0; i < 25; ++i) {
        text += 'p';
        text += std::to_string(i);
        text += ".stm\n";
    }
    StimScript s;
    ASSERT_EQ(readStimScript(write(text), s), ScriptRead::Ok);
    EXPECT_EQ(s.count, 20);
    EXPECT_EQ(s.profile, 6);
    EXPECT_EQ(s.stimFiles.size(), 20u);
    // A negative profile, -4, is clamped up to 0.
    ASSERT_EQ(readStimScript(write("MULTISTIM\n2 -4\na\nb\n"), s), ScriptRead::Ok);
    EXPECT_EQ(s.profile, 0);
}

TEST_F(ScriptFile, NegativeCountRunsNothing) {
    StimScript s;
    // A negative count is reported, and no names are listed.
    EXPECT_EQ(readStimScript(write("MULTISTIM\n-1 0\na.stm\n"), s), ScriptRead::NegativeCount);
    EXPECT_TRUE(s.stimFiles.empty());
}

TEST_F(ScriptFile, WrongHeaderMissingCountAndMissingFile) {
    StimScript s;
    // A header one letter short, a count that is not a number and a missing count line each give
    // WrongFormat; a script that does not exist gives CannotOpen instead.
    EXPECT_EQ(readStimScript(write("MULTISTI\n1\na.stm\n"), s), ScriptRead::WrongFormat);
    EXPECT_EQ(readStimScript(write("MULTISTIM\nnone\na.stm\n"), s), ScriptRead::WrongFormat);
    EXPECT_EQ(readStimScript(write("MULTISTIM\n"), s), ScriptRead::WrongFormat);
    EXPECT_EQ(readStimScript(in("absent.ms"), s), ScriptRead::CannotOpen);
}

TEST_F(ScriptFile, NamesGetStmInTheScriptFolderAndCrLfIsAccepted) {
    StimScript s;
    // Only the last extension is replaced, so "fourth.a.b" becomes "fourth.a.stm", and the dot in
    // the folder "up.v2" is kept. "sub/second" has no extension and gets ".stm". Trailing spaces
    // and \r are dropped.
    ASSERT_EQ(readStimScript(write("MULTISTIM\r\n4 0\r\nfirst.txt\r\nsub/second\r\n"
                                   "../up.v2/third.dat  \r\nfourth.a.b\r\n"),
                             s),
              ScriptRead::Ok);
    EXPECT_EQ(s.stimFiles,
              (std::vector<std::string>{in("first.stm"), in("sub/second.stm"),
                                        in("../up.v2/third.stm"), in("fourth.a.stm")}));
}

TEST_F(ScriptFile, FewerNamesThanCountListsThoseThereAre) {
    StimScript s;
    // The last name has no newline after it, and the count stays 5 even though only 2 names are
    // listed.
    ASSERT_EQ(readStimScript(write("MULTISTIM\n5 1\na.stm\nb.stm"), s), ScriptRead::Ok);
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(s.stimFiles.size(), 2u);
}

TEST_F(ScriptFile, LongPathsAreNotCut) {
    // A 300-character stem checks that the whole name survives into the resolved path.
    const std::string stem(300, 'x');
    StimScript s;
    ASSERT_EQ(readStimScript(write("MULTISTIM\n1\n" + stem + ".txt\n"), s), ScriptRead::Ok);
    ASSERT_EQ(s.stimFiles.size(), 1u);
    EXPECT_EQ(s.stimFiles[0], in(stem + ".stm"));
}

TEST(ScriptDose, LargestMagnitudeSigned) {
    const std::vector<float> outward = {0.0f, 0.001f, 0.003f, 0.002f};
    EXPECT_EQ(scriptDose(outward.data(), 4), 0.003f);
    // A holding potential of -80 mV throughout with a step to -20 mV: the dose
    // is the sample of largest magnitude, not the last sample searched.
    const std::vector<float> negative = {-0.08f, -0.08f, -0.02f, -0.02f, -0.08f};
    // The magnitude 0.08 beats 0.02, so -0.08 is returned with its sign.
    EXPECT_EQ(scriptDose(negative.data(), 5), -0.08f);
    const std::vector<float> inward = {0.0f, -0.5f, 0.2f, -0.1f};
    // -0.5 wins over 0.2 because it has the larger magnitude, and the negative sign is kept.
    EXPECT_EQ(scriptDose(inward.data(), 4), -0.5f);
    // Only the first n samples count.
    EXPECT_EQ(scriptDose(outward.data(), 2), 0.001f);
    // A count of zero searches nothing and gives 0.
    EXPECT_EQ(scriptDose(outward.data(), 0), 0.0f);
}

TEST(DoseFitStart, LimitPairsAreOrderedForInwardResponses) {
    // For the arguments (10, 1e-4, 2), the maximum is limited to 1..70 and the minimum to 0..2,
    // the EC50 seed is half the second argument, and the slope seed is 1.
    const DoseFitStart out = doseFitStart(10.0f, 1e-4f, 2.0f);
    EXPECT_DOUBLE_EQ(out.maxLower, 1.0);
    EXPECT_DOUBLE_EQ(out.maxUpper, 70.0);
    EXPECT_DOUBLE_EQ(out.minLower, 0.0);
    EXPECT_DOUBLE_EQ(out.minUpper, 2.0);
    EXPECT_DOUBLE_EQ(out.seedMaximum, 10.0);
    EXPECT_DOUBLE_EQ(out.seedEC50, 1e-4f / 2.0);
    EXPECT_DOUBLE_EQ(out.seedSlope, 1.0);

    // With a negative maximum and minimum, each limit pair is mirrored so that lower stays at or
    // below upper: -70..-1 and -2..0.
    const DoseFitStart in = doseFitStart(-10.0f, 1e-4f, -2.0f);
    EXPECT_DOUBLE_EQ(in.maxLower, -70.0);
    EXPECT_DOUBLE_EQ(in.maxUpper, -1.0);
    EXPECT_DOUBLE_EQ(in.minLower, -2.0);
    EXPECT_DOUBLE_EQ(in.minUpper, 0.0);
    EXPECT_LE(in.slopeLower, in.slopeUpper);

    // When the second argument is zero, the EC50 seed is 0.01 rather than zero.
    EXPECT_DOUBLE_EQ(doseFitStart(1.0f, 0.0f, 0.0f).seedEC50, 0.01);
}

}  // namespace
}  // namespace ivale
