// Linked into every test program: what Qt and the program keep in the
// user's configuration folder (file-dialog history, window places, the last
// folder of each kind of file) goes to a scratch folder of this process,
// removed at exit. A test run never reads or changes the configuration of
// the user who runs it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

struct ScratchConfiguration {
    std::filesystem::path folder;
    ScratchConfiguration() {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec) / ("ivale_test_config_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder, ec);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~ScratchConfiguration() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const ScratchConfiguration scratchConfiguration;

}  // namespace
