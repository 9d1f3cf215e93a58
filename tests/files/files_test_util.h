// Helpers of the data-file tests: a temporary folder (tests/temp_folder.h),
// fixture paths, the headless run time and the popups it recorded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"
#include "tests/temp_folder.h"

namespace ivale::testing {

inline std::string fixturePath(const char* name) {
    return std::string(IVALE_TESTDATA_DIR) + "/abf/" + name;
}

#define IVALE_REQUIRE_FIXTURE(path) \
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "test data not found: " << (path)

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

// A binary stimulus file's bytes: the interval (ms), the sample count n it
// claims, and `written` samples of each of the seven profiles.
inline std::vector<unsigned char> stimulusFileBytes(float interval, std::int32_t n, int written) {
    std::vector<unsigned char> b(8 + 4 * 7 * std::size_t(written), 0);
    std::memcpy(b.data(), &interval, 4);
    std::memcpy(b.data() + 4, &n, 4);
    for (std::size_t i = 0; i < 7 * std::size_t(written); ++i) {
        const float v = 1e-3f * float(i % 97);
        std::memcpy(b.data() + 8 + 4 * i, &v, 4);
    }
    return b;
}

inline bool popupShown(const std::string& title, const std::string& text) {
    for (const auto& p : ui::test::popups())
        if (p.title == title && p.text == text) return true;
    return false;
}

}  // namespace ivale::testing
