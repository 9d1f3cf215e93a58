// The ownership check (scripts/owners --check, run by the suite as
// Ownership.OwnersAreTheOnlyWriters): a tree whose owned global is written
// only by its owner's file holds; a write anywhere else fails it, in plain
// sight without a build, and through a pointer or a writing call once the
// other files are compiled with the global const.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/scripts/script_tree.h"

namespace ivale {
namespace {

using testing::ScriptTree;

std::string sourceFile(const std::string& path) {
    std::ifstream in(std::string(IVALE_SOURCE_DIR) + "/" + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Owners : public ::testing::Test {
protected:
    Owners() {
        tree.write("shared/owned.h", sourceFile("shared/owned.h"));
        tree.write("shared/state.h",
                   "#pragma once\n#include \"shared/owned.h\"\n"
                   "extern IVALE_OWNED(AUTOSAVE_NAME) char autodatafilename[260];\n"
                   "bool takeAutosaveFile(const char* path);\n"
                   "void readName(char* into);\nvoid show(const char* text);\n");
        tree.write("shared/autosave_file.cpp",
                   "#include <cstring>\n#include \"shared/state.h\"\nchar autodatafilename[260];\n"
                   "bool takeAutosaveFile(const char* path) {\n"
                   "    if (std::strlen(path) >= sizeof autodatafilename) return false;\n"
                   "    std::strcpy(autodatafilename, path);\n    return true;\n}\n");
        files.push_back("shared/autosave_file.cpp");
        reader("core/run.cpp", "    show(autodatafilename);\n    if (autodatafilename[0] == 0) takeAutosaveFile(\"a.abf\");\n");
    }
    // A file of the tree that names the global inside a function.
    void reader(const std::string& path, const std::string& body) {
        tree.write(path, "#include <cstdio>\n#include <cstring>\n#include \"shared/state.h\"\nvoid use() {\n" + body + "}\n");
        files.push_back(path);
    }
    // The build folder's compile lines for every file written, as the build
    // exports them.
    void writeCompileCommands() {
        std::string json = "[\n";
        const std::string root = tree.root().string();
        for (std::size_t i = 0; i < files.size(); ++i) {
            json += "{\n  \"directory\": \"" + root + "\",\n  \"command\": \"" IVALE_CXX " -std=c++20 -DNAME=\\\"x\\\" -I" +
                    root + " -o build/" + std::to_string(i) + ".o -c " + root + "/" + files[i] + "\",\n  \"file\": \"" +
                    root + "/" + files[i] + "\",\n  \"output\": \"build/" + std::to_string(i) + ".o\"\n}" +
                    (i + 1 < files.size() ? ",\n" : "\n");
        }
        tree.write("build/compile_commands.json", json + "]\n");
    }
    int owners(const std::string& args) { return tree.run("scripts/owners " + args, said); }

    ScriptTree tree{"owners"};
    std::vector<std::string> files;
    std::string said;
};

TEST_F(Owners, ATreeWhoseGlobalOnlyItsOwnerWritesHolds) {
    EXPECT_EQ(owners("--check"), 0) << said;
    EXPECT_NE(said.find("autodatafilename (AUTOSAVE_NAME): shared/autosave_file.cpp"), std::string::npos) << said;
    writeCompileCommands();
    EXPECT_EQ(owners("--check . build"), 0) << said;
}

TEST_F(Owners, AWriteInPlainSightOutsideTheOwnerFails) {
    for (const std::string line :
         {"autodatafilename[0] = 0;", "autodatafilename [ 3 ]++;", "std::strcpy(autodatafilename, \"b\");",
          "std::snprintf(autodatafilename, 260, \"%s\", \"b\");", "memset( &autodatafilename[0], 0, 4);",
          "strncat(autodatafilename, \"b\", 1);"}) {
        SCOPED_TRACE(line);
        reader("model/grid.cpp", "    " + line + "\n");
        EXPECT_EQ(owners("--check"), 1) << said;
        EXPECT_NE(said.find("written outside AUTOSAVE_NAME: model/grid.cpp:5 autodatafilename"), std::string::npos)
            << said;
        EXPECT_NE(said.find("the ownership does not hold"), std::string::npos) << said;
    }
}

// A pointer, a reference or a call that writes through its argument is no
// write in plain sight: the compiled check finds it.
TEST_F(Owners, AWriteThroughAPointerOrACallFailsOnceCompiled) {
    for (const std::string body : {"    char* p = autodatafilename;\n    p[0] = 0;\n",
                                   "    readName(autodatafilename);\n",
                                   "    auto& name = autodatafilename;\n    name[1] = 'x';\n"}) {
        SCOPED_TRACE(body);
        files.assign({"shared/autosave_file.cpp"});
        reader("core/run.cpp", "    show(autodatafilename);\n");
        reader("model/grid.cpp", body);
        EXPECT_EQ(owners("--check"), 0) << said;
        writeCompileCommands();
        EXPECT_EQ(owners("--check . build"), 1) << said;
        EXPECT_NE(said.find("written outside its owner (compiled): model/grid.cpp"), std::string::npos) << said;
        EXPECT_EQ(said.find("core/run.cpp"), std::string::npos) << said;
    }
}

TEST_F(Owners, AGlobalOfAnOwnerWithNoFilesFails) {
    tree.write("shared/other.h", "#pragma once\n#include \"shared/owned.h\"\nextern IVALE_OWNED(NOBODY) int orphan;\n");
    EXPECT_EQ(owners("--check"), 1) << said;
    EXPECT_NE(said.find("owner NOBODY has no files in scripts/owners"), std::string::npos) << said;
}

}  // namespace
}  // namespace ivale
