// The floor check of the built objects (scripts/calls): an object that uses
// a symbol only a higher folder defines fails it, however the use was
// declared, unless the map keeps that climb; uses downward hold, and the
// object of a source no longer there is not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/scripts/script_tree.h"

namespace ivale {
namespace {

using testing::ScriptTree;

class Calls : public ::testing::Test {
protected:
    // Writes `text` as the source `path` and compiles it where the build
    // puts the system's objects.
    void compile(const std::string& path, const std::string& text) {
        tree.write(path, text);
        std::string said;
        const std::string object = "build/CMakeFiles/ivale_sys_others.dir/" + path + ".o";
        const std::string command = "mkdir -p \"$(dirname " + object + ")\" && " IVALE_CXX " -c " + path + " -o " + object;
        ASSERT_EQ(tree.run(command, said), 0) << said;
    }
    // A function `name` defined in `definer` and called in `user`, declared
    // there by hand.
    void defineAndCall(const std::string& name, const std::string& definer, const std::string& user) {
        compile(definer, "void " + name + "() {}\n");
        compile(user, "void " + name + "();\nvoid caller() { " + name + "(); }\n");
    }
    // scripts/calls `mode` on the tree's build folder: its exit status, and
    // what it said.
    int calls(const std::string& mode) { return tree.run("scripts/calls " + mode + " build", said); }

    ScriptTree tree{"calls"};
    std::string said;
};

TEST_F(Calls, UsesDownwardHold) {
    defineAndCall("resetState", "shared/state.cpp", "wavefit/fit.cpp");
    compile("fileio/count.cpp", "int sharedCount = 0;\n");
    compile("engine/rates.cpp", "extern int sharedCount;\nint rates() { return sharedCount; }\n");
    EXPECT_EQ(calls("--check"), 0) << said;
    EXPECT_NE(said.find("symbols used that climb:       0 (outside the kept pairs: 0)"), std::string::npos) << said;
}

TEST_F(Calls, ACallThatClimbsThroughADeclarationWrittenByHandFails) {
    defineAndCall("fitEverything", "wavefit/fit.cpp", "shared/commands.cpp");
    EXPECT_EQ(calls("--check"), 1) << said;
    EXPECT_NE(said.find("climbs: shared -> wavefit fitEverything()"), std::string::npos) << said;
}

TEST_F(Calls, AGlobalOfAHigherFolderIsAUseThatClimbs) {
    compile("wavefit/runs.cpp", "int fittedRuns = 0;\n");
    compile("model/grid.cpp", "extern int fittedRuns;\nint runs() { return fittedRuns; }\n");
    EXPECT_EQ(calls("--check"), 1) << said;
    EXPECT_NE(said.find("climbs: model -> wavefit fittedRuns"), std::string::npos) << said;
}

TEST_F(Calls, AClimbTheMapKeepsHolds) {
    defineAndCall("GetModValues", "core/settings.cpp", "analysis/panel.cpp");
    EXPECT_EQ(calls("--check"), 0) << said;
    EXPECT_NE(said.find("symbols used that climb:       1 (outside the kept pairs: 0)"), std::string::npos) << said;
    EXPECT_EQ(calls("-v"), 0) << said;
    EXPECT_NE(said.find("climbs: analysis -> core GetModValues()"), std::string::npos) << said;
}

TEST_F(Calls, TheObjectOfASourceNoLongerThereIsNotRead) {
    defineAndCall("fitEverything", "wavefit/fit.cpp", "shared/commands.cpp");
    std::filesystem::remove(tree.root() / "shared/commands.cpp");
    EXPECT_EQ(calls("--check"), 0) << said;
}

}  // namespace
}  // namespace ivale
