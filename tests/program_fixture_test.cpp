// The program fixture: a test that changes the program state and fails half
// way leaves nothing behind. Shown in a sub-run of this program whose first
// test changes carried and kept globals and fails before it could restore
// them, and whose next test finds them as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/startup.h"
#include "shared/model_state.h"
#include "shared/ratetable_state.h"
#include "shared/sim_settings.h"
#include "tests/program_fixture.h"

namespace ivale {
namespace {

constexpr const char* SUB_RUN = "IVALE_PROGRAM_FIXTURE_SUB_RUN";

bool inSubRun() { return std::getenv(SUB_RUN) != nullptr; }

// What the state was before the failing test (plain statics: no fixture
// keeps them).
int lengthBefore = 0;
float rateBefore = 0.0f, probabilityBefore = 0.0f;
std::string labelBefore;

TEST(ProgramFixtureSubRun, A_StartsTheState) {
    if (!inSubRun()) GTEST_SKIP() << "only in the sub-run of ProgramFixture.AFailedTestLeavesNoStateBehind";
    initSharedState();
    Tk[2][3] = 12.5f;
    q_probabilities[4] = 0.25f;
    lengthBefore = ul_length;
    rateBefore = Tk[2][3];
    probabilityBefore = q_probabilities[4];
    labelBefore = stateLabel[1];
}

TEST(ProgramFixtureSubRun, B_ChangesTheStateAndFailsHalfWay) {
    if (!inSubRun()) GTEST_SKIP() << "only in the sub-run of ProgramFixture.AFailedTestLeavesNoStateBehind";
    testing::keep(q_probabilities);   // not carried by the parameter file
    ul_length = lengthBefore + 777;
    Tk[2][3] = -1.0f;
    q_probabilities[4] = 0.75f;
    std::snprintf(stateLabel[1], STATE_LABEL_SIZE, "%s", "changed");
    ASSERT_TRUE(false) << "failed half way, as planned";
    ul_length = lengthBefore;   // the hand restore a failure skips
}

TEST(ProgramFixtureSubRun, C_FindsTheStateAsItWas) {
    if (!inSubRun()) GTEST_SKIP() << "only in the sub-run of ProgramFixture.AFailedTestLeavesNoStateBehind";
    EXPECT_EQ(ul_length, lengthBefore);
    EXPECT_EQ(Tk[2][3], rateBefore);
    EXPECT_EQ(q_probabilities[4], probabilityBefore);
    EXPECT_EQ(std::string(stateLabel[1]), labelBefore);
}

TEST(ProgramFixture, AFailedTestLeavesNoStateBehind) {
    if (inSubRun()) GTEST_SKIP();
    const std::string command = std::string(SUB_RUN) + "=1 /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter='ProgramFixtureSubRun.*' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe.get())) output += buffer.data();
    EXPECT_NE(::pclose(pipe.release()), 0) << "the failing test fails the sub-run";
    EXPECT_NE(output.find("[       OK ] ProgramFixtureSubRun.A_StartsTheState"), std::string::npos) << output;
    EXPECT_NE(output.find("[  FAILED  ] ProgramFixtureSubRun.B_ChangesTheStateAndFailsHalfWay"), std::string::npos)
        << output;
    EXPECT_NE(output.find("[       OK ] ProgramFixtureSubRun.C_FindsTheStateAsItWas"), std::string::npos) << output;
}

}  // namespace
}  // namespace ivale
