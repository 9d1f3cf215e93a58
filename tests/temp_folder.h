// A scratch folder of a test, removed with everything in it when the test
// is done, and the text of a file.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ivale::testing {

class TempFolder {
public:
    TempFolder() {
        // The counter is static, so each TempFolder in one process gets a new suffix, and the
        // process id keeps test processes apart: the first two folders of process 4242 are
        // ivale_files_4242_0 and ivale_files_4242_1.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("ivale_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor; the
        // folder is then simply left behind.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string writeText(const std::string& name, const std::string& text) const {
        // Binary mode writes the text byte for byte, with no newline translation; the full path is
        // returned for the test to pass on.
        std::ofstream f(path(name), std::ios::binary);
        f << text;
        return path(name);
    }
    std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::ofstream f(path(name), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path(name);
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

inline std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace ivale::testing
