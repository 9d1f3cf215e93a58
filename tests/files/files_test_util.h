// Helpers of the data-file tests: a temporary folder, fixture paths, the
// headless run time and the popups it recorded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"

namespace ivale::testing {

inline std::string fixturePath(const char* name) {
    return std::string(IVALE_TESTDATA_DIR) + "/abf/" + name;
}

#define IVALE_REQUIRE_FIXTURE(path) \
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "test data not found: " << (path)

class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("ivale_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string writeText(const std::string& name, const std::string& text) const {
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
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Starts the headless run time once and clears scripted answers, popups and
// the folders the file dialogs remember.
inline void resetHeadless() {
    startRunTime();
    ui::test::clearAnswers();
    ui::test::clearPopups();
    ui::test::forgetSettings();
}

// Titles and texts of the popups shown since the last reset.
inline std::vector<std::string> popupTexts() {
    std::vector<std::string> out;
    for (const auto& p : ui::test::popups()) out.push_back(p.title + ": " + p.text);
    return out;
}

inline bool popupShown(const std::string& title, const std::string& text) {
    for (const auto& p : ui::test::popups())
        if (p.title == title && p.text == text) return true;
    return false;
}

}  // namespace ivale::testing
