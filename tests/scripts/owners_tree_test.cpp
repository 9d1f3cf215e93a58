// The ownership check (scripts/owners --check ROOT BUILD) on a copy of the
// system's own tree, with the build's compile lines: the copy as it is holds,
// and each form of a write outside an owner, written into the copy one at a
// time, fails it. The compiled results of the build's own check are taken
// along (a copy of its cache), so each form compiles only what it touches.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ivale {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs `command`; its exit status, with both streams in `output`.
int run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The compile lines with the copy's top in place of the source tree's,
// wherever a path begins with it.
std::string movedTo(std::string commands, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = commands.find(from, at)) != std::string::npos;) {
        const char next = at + from.size() < commands.size() ? commands[at + from.size()] : '\0';
        if (next == '/' || next == ' ' || next == '"' || next == '\\') {
            commands.replace(at, from.size(), to);
            at += to.size();
        } else {
            at += from.size();
        }
    }
    return commands;
}

class OwnersTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch() = fs::temp_directory_path() / ("ivale_owners_tree_" + std::to_string(::getpid()));
        fs::remove_all(scratch());
        const fs::path source = IVALE_SOURCE_DIR, build = IVALE_BUILD_DIR;
        std::string files;
        if (run("git -c safe.directory='*' -C '" + source.string() + "' ls-files --cached --others --exclude-standard",
                files) != 0)
            return;
        std::istringstream list(files);
        for (std::string file; std::getline(list, file);) {
            if (!fs::is_regular_file(source / file)) continue;
            fs::create_directories((root() / file).parent_path());
            fs::copy_file(source / file, root() / file);
        }
        // The build's generated headers where its compile lines look for them.
        const std::string relative = fs::relative(build, source).string();
        if (relative.rfind("..", 0) != 0) {
            fs::create_directories((root() / relative).parent_path());
            fs::create_directory_symlink(build, root() / relative);
        }
        writeFile(scratch() / "build" / "compile_commands.json",
                  movedTo(readFile(build / "compile_commands.json"), source.string(), root().string()));
        if (fs::is_directory(build / "owners-cache")) fs::copy(build / "owners-cache", scratch() / "cache");
        copied() = true;
    }
    static void TearDownTestSuite() { fs::remove_all(scratch()); }

    static fs::path& scratch() {
        static fs::path path;
        return path;
    }
    static fs::path root() { return scratch() / "tree"; }
    static bool& copied() {
        static bool done = false;
        return done;
    }

    void SetUp() override {
        if (!copied()) GTEST_SKIP() << "git cannot list the source tree";
    }

    // The check of the tree at `top`, with the build folder and the cache at
    // `beside`: the command that runs it.
    static std::string checkCommand(const fs::path& top, const fs::path& beside) {
        return "cd '" + top.string() + "' && IVALE_OWNERS_CACHE='" + (beside / "cache").string() +
               "' scripts/owners --check . '" + (beside / "build").string() + "' 2>&1";
    }
    int check(std::string& said) const { return run(checkCommand(root(), scratch()), said); }

    // A copy of the copy for one form (its files linked, not copied; the
    // form's files replace their links), with its own compile lines and
    // cache: the checks of the forms run side by side.
    static fs::path formTree(int n) {
        const fs::path top = scratch() / ("form" + std::to_string(n));
        fs::create_directories(top);
        std::string said;
        run("cp -al '" + root().string() + "' '" + (top / "tree").string() + "' && cp -r '" + (scratch() / "cache").string() +
                "' '" + (top / "cache").string() + "'",
            said);
        writeFile(top / "build" / "compile_commands.json",
                  movedTo(readFile(scratch() / "build" / "compile_commands.json"), root().string(), (top / "tree").string()));
        return top;
    }
};

// One form of a write: files written into the copy (a file that is there
// already is changed back afterwards), and the file the check names.
struct Form {
    const char* what;
    std::vector<std::pair<const char*, std::string>> files;
    const char* named;
};

// A function added at the end of a file of the core that is no owner's: the
// includes before it, the body in it (an include there is compiled in the
// function).
std::string leaf(const std::string& includes, const std::string& body) {
    return readFile(fs::path(IVALE_SOURCE_DIR) / "core/about_panel.cpp") + includes +
           "namespace ivale {\nvoid ownersTreeForm() {\n" + body + "}\n}  // namespace ivale\n";
}

const std::string STIM = "#include <cstdio>\n#include <cstring>\n#include <sstream>\n#include \"shared/sim_settings.h\"\n"
                         "#include \"shared/interface_state.h\"\n";

TEST_F(OwnersTree, TheTreeHoldsAndEachFormOfAWriteOutsideAnOwnerFailsIt) {
    std::string said;
    ASSERT_EQ(check(said), 0) << said;

    const std::vector<Form> forms = {
        {"memcpy into an owned buffer through a cast",
         {{"core/about_panel.cpp", leaf(STIM, "    std::memcpy((char*)stimulusfilename, \"x\", 2);\n")}},
         "core/about_panel.cpp"},
        {"memset of an owned global through a cast",
         {{"core/about_panel.cpp", leaf(STIM, "    std::memset((void*)&STIM_MODE, 0, sizeof(int));\n")}},
         "core/about_panel.cpp"},
        {"const_cast", {{"core/about_panel.cpp", leaf(STIM, "    const_cast<int&>(STIM_MODE) = 2;\n")}},
         "core/about_panel.cpp"},
        {"sscanf into an owned global",
         {{"core/about_panel.cpp", leaf(STIM, "    std::sscanf(\"3\", \"%d\", &STIM_MODE);\n")}}, "core/about_panel.cpp"},
        {"a stream read into an owned global",
         {{"core/about_panel.cpp", leaf(STIM, "    std::istringstream in(\"3\");\n    in >> *(int*)&STIM_MODE;\n")}},
         "core/about_panel.cpp"},
        {"a macro in a new header",
         {{"core/protocol_mode.h", "#pragma once\n#include \"shared/sim_settings.h\"\n#define PROTOCOL_MODE ivale::STIM_MODE\n"},
          {"core/about_panel.cpp", leaf("#include \"core/protocol_mode.h\"\n", "    PROTOCOL_MODE = 3;\n")}},
         "core/about_panel.cpp"},
        {"an .inc",
         {{"core/mode.inc", "    STIM_MODE = 4;\n"}, {"core/about_panel.cpp", leaf(STIM, "#include \"core/mode.inc\"\n")}},
         "core/mode.inc"},
        {"an included .cpp",
         {{"core/mode_write.cpp", "int* mode = &ivale::STIM_MODE;\n*mode = 4;\n"},
          {"core/about_panel.cpp", leaf(STIM, "#include \"core/mode_write.cpp\"\n")}},
         "core/mode_write.cpp"},
        {"a new .cpp with its own extern declaration handing out a reference",
         {{"core/mode_reference.cpp", "namespace ivale {\nextern int STIM_MODE;\nint& modeReference() { return STIM_MODE; }\n}\n"},
          {"core/about_panel.cpp", leaf("namespace ivale { int& modeReference(); }\n", "    modeReference() = 3;\n")}},
         "core/mode_reference.cpp"},
        {"a pointer global set in the owner's file and written through in another",
         {{"shared/stimulus_block.cpp",
           replaced(readFile(fs::path(IVALE_SOURCE_DIR) / "shared/stimulus_block.cpp"), "float LPFilterCutoff = 1.0f;\n",
                    "float LPFilterCutoff = 1.0f;\nint* modeHandle = &STIM_MODE;\n")},
          {"core/about_panel.cpp", leaf("namespace ivale { extern int* modeHandle; }\n", "    *modeHandle = 2;\n")}},
         "shared/stimulus_block.cpp"},
        {"a pointer global set through a cast in another file",
         {{"core/about_panel.cpp",
           leaf(STIM + "namespace ivale { int* modeHandle = (int*)&STIM_MODE; }\n", "    *modeHandle = 2;\n")}},
         "core/about_panel.cpp"},
        {"a grid rate through its pointer table",
         {{"core/about_panel.cpp", leaf("#include \"shared/model_state.h\"\n", "    double* rate = gridRateOn[1];\n    *rate = 5.0;\n")}},
         "core/about_panel.cpp"},
        {"the active form set in place",
         {{"core/about_panel.cpp", leaf("#include \"shared/model_state.h\"\n", "    i_ModelInterface = 0;\n")}},
         "core/about_panel.cpp"},
        {"two rows of the rate table swapped",
         {{"core/about_panel.cpp",
           leaf("#include <utility>\n#include \"shared/ratetable_state.h\"\n", "    std::swap(Tk[1], Tk[2]);\n")}},
         "core/about_panel.cpp"},
        {"the rows of a dependence matrix reversed in place",
         {{"core/about_panel.cpp",
           leaf("#include <algorithm>\n#include \"shared/model_state.h\"\n", "    std::reverse(kconc1 + 1, kconc1 + 21);\n")}},
         "core/about_panel.cpp"},
        {"the trace's samples through a pointer",
         {{"core/about_panel.cpp", leaf("#include \"shared/traces.h\"\n", "    float* samples = fp_output;\n    samples[0] = 1.0f;\n")}},
         "core/about_panel.cpp"},
    };
    struct Running {
        FILE* pipe;
        std::string said;
    };
    std::vector<Running> running;
    for (std::size_t n = 0; n < forms.size(); ++n) {
        const fs::path top = formTree(int(n));
        for (const auto& [file, text] : forms[n].files) {
            const fs::path path = top / "tree" / file;
            fs::remove(path);   // a link to the copy's file is not written through
            writeFile(path, text);
        }
        running.push_back({::popen(checkCommand(top / "tree", top).c_str(), "r"), {}});
    }
    for (std::size_t n = 0; n < forms.size(); ++n) {
        SCOPED_TRACE(forms[n].what);
        Running& r = running[n];
        ASSERT_NE(r.pipe, nullptr);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, r.pipe)) > 0;) r.said.append(buffer, got);
        const int status = ::pclose(r.pipe);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << r.said;
        EXPECT_NE(r.said.find(forms[n].named), std::string::npos) << r.said;
        EXPECT_NE(r.said.find("the ownership does not hold"), std::string::npos) << r.said;
    }
    // The copy itself is as it was.
    ASSERT_EQ(check(said), 0) << said;
}

}  // namespace
}  // namespace ivale
