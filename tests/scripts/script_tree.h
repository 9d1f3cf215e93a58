// A source tree of a few lines made for a test of the floor checks
// (scripts/layers, scripts/calls): a scratch folder with a copy of the
// script under test, files written into it, and the script run there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace ivale::testing {

class ScriptTree {
public:
    // A tree with a copy of scripts/`script` (and of scripts/layers, whose
    // floors every check takes).
    explicit ScriptTree(const std::string& script) {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("ivale_tree_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "scripts");
        const std::filesystem::path scripts = std::filesystem::path(IVALE_SOURCE_DIR) / "scripts";
        for (const std::string& name : {script, std::string("layers")})
            std::filesystem::copy_file(scripts / name, root_ / "scripts" / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    ~ScriptTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScriptTree(const ScriptTree&) = delete;
    ScriptTree& operator=(const ScriptTree&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Writes `text` into the file at `path` (relative to the top of the tree).
    void write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path, std::ios::binary) << text;
    }

    // Runs `command` in the top of the tree; its exit status, with what it
    // wrote (both streams) in `output`.
    int run(const std::string& command, std::string& output) const {
        output.clear();
        const std::string line = "cd '" + root_.string() + "' && " + command + " 2>&1";
        FILE* pipe = ::popen(line.c_str(), "r");
        if (!pipe) return -1;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::filesystem::path root_;
};

}  // namespace ivale::testing
