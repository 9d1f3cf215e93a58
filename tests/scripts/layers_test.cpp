// The floor check of the include lines (scripts/layers --check, run by the
// suite as Layering.FloorsHold): a tree whose includes keep to the floors
// holds, and an include that climbs fails it in whatever form it is written,
// in a file git tracks or in one it does not track yet.
#include <gtest/gtest.h>

#include <string>

#include "tests/scripts/script_tree.h"

namespace ivale {
namespace {

using testing::ScriptTree;

// A small tree that holds: each folder includes its own floor and the ones
// below, in every form, and analysis includes core, a climb the map keeps.
void writeGoodTree(const ScriptTree& tree) {
    tree.write("fileio/safe_write.h", "#pragma once\n");
    tree.write("engine/rates.h", "#pragma once\n#include \"fileio/safe_write.h\"\n");
    tree.write("shared/state.h", "#pragma once\n");
    tree.write("shared/state.cpp",
               "#include \"shared/state.h\"\n#include <vector>\n#include <engine/rates.h>\n"
               "#include \"../fileio/safe_write.h\"\n#include \"state.h\"\n");
    tree.write("core/startup.h", "#pragma once\n#include \"shared/state.h\"\n");
    tree.write("analysis/panel.cpp", "#include \"core/startup.h\"\n");
    tree.write("tests/shared/state_test.cpp", "#include \"core/startup.h\"\n");
}

TEST(Layers, ATreeWhoseIncludesKeepToTheFloorsHolds) {
    ScriptTree tree("layers");
    writeGoodTree(tree);
    std::string said;
    EXPECT_EQ(tree.run("scripts/layers --check", said), 0) << said;
    EXPECT_NE(said.find("include lines that climb:      1 (outside the kept pairs: 0)"), std::string::npos) << said;
}

TEST(Layers, AnIncludeThatClimbsFailsInEveryForm) {
    for (const std::string line : {"#include \"core/startup.h\"", "#include <core/startup.h>",
                                   "#include \"../core/startup.h\"", "  #  include <core/startup.h>",
                                   "#include \"./../core/startup.h\"", "#include \"../shared/../core/startup.h\""}) {
        SCOPED_TRACE(line);
        ScriptTree tree("layers");
        writeGoodTree(tree);
        tree.write("shared/climbs.cpp", "#include \"shared/state.h\"\n" + line + "\n");
        std::string said;
        EXPECT_EQ(tree.run("scripts/layers --check", said), 1) << said;
        EXPECT_NE(said.find("climbs: shared/climbs.cpp -> core/startup.h"), std::string::npos) << said;
        EXPECT_NE(said.find("the layering does not hold"), std::string::npos) << said;
    }
}

// A quoted name found beside the including file is that file: a folder's
// own header named without its folder stays in the folder, and one of a
// higher folder reached that way climbs.
TEST(Layers, AQuotedNameIsFoundBesideTheIncludingFileFirst) {
    ScriptTree tree("layers");
    writeGoodTree(tree);
    tree.write("core/run/run.h", "#pragma once\n");
    tree.write("core/run/run.cpp", "#include \"run.h\"\n#include \"../startup.h\"\n");
    std::string said;
    EXPECT_EQ(tree.run("scripts/layers --check", said), 0) << said;
    tree.write("shared/panels/panel.cpp", "#include \"../../core/run/run.h\"\n");
    EXPECT_EQ(tree.run("scripts/layers --check", said), 1) << said;
    EXPECT_NE(said.find("climbs: shared/panels/panel.cpp -> core/run/run.h"), std::string::npos) << said;
}

TEST(Layers, AnIncludeThatClimbsInAFileGitDoesNotTrackYetFails) {
    ScriptTree tree("layers");
    writeGoodTree(tree);
    std::string said;
    if (tree.run("git init -q . && git add -A && git -c user.name=t -c user.email=t@t commit -qm tree", said) != 0)
        GTEST_SKIP() << "no git to make a repository with: " << said;
    ASSERT_EQ(tree.run("scripts/layers --check", said), 0) << said;
    tree.write("shared/new.cpp", "#include \"core/startup.h\"\n");
    EXPECT_EQ(tree.run("scripts/layers --check", said), 1) << said;
    EXPECT_NE(said.find("climbs: shared/new.cpp -> core/startup.h"), std::string::npos) << said;
    // A file git is told to ignore is no source of the tree.
    tree.write(".gitignore", "shared/new.cpp\n");
    EXPECT_EQ(tree.run("scripts/layers --check", said), 0) << said;
}

TEST(Layers, AnEngineOrFileLibraryFileThatIncludesPanelCodeFailsInEveryForm) {
    for (const std::string line : {"#include \"platform/ui/ui.h\"", "#include <platform/ui/ui.h>",
                                   "#include \"../platform/ui/ui.h\"", "#include \"model_uir.h\""}) {
        SCOPED_TRACE(line);
        ScriptTree tree("layers");
        writeGoodTree(tree);
        tree.write("platform/ui/ui.h", "#pragma once\n");
        tree.write("files/reader.cpp", line + "\n");
        std::string said;
        EXPECT_EQ(tree.run("scripts/layers --check", said), 1) << said;
        EXPECT_NE(said.find("engine and file library files that include panel code: 1"), std::string::npos) << said;
    }
}

TEST(Layers, AFileOverEightHundredLinesFails) {
    ScriptTree tree("layers");
    writeGoodTree(tree);
    std::string said;
    tree.write("engine/long.cpp", std::string(800, '\n'));
    EXPECT_EQ(tree.run("scripts/layers --check", said), 0) << said;
    tree.write("engine/long.cpp", std::string(801, '\n'));
    EXPECT_EQ(tree.run("scripts/layers --check", said), 1) << said;
    EXPECT_NE(said.find("engine/long.cpp 801"), std::string::npos) << said;
}

}  // namespace
}  // namespace ivale
