// Test fixture of the variance, spectrum and RC correction tests: the shared
// state and every panel loaded in the headless run time, a temporary folder,
// and helpers to place graph cursors and count popups.
#pragma once

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "analysis/simplex.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"

namespace ivale {

class SingleChannelFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram());
    }
    void SetUp() override {
        ui::test::clearPopups();
        ui::test::clearAnswers();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
        seed1 = 1234.0;
        seed2 = 5678.0;
        seed3 = 9012.0;
        numiterations = 300;
        numrestarts = 2;
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("ivale_sc_") + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static int popupsWith(const std::string& title, const std::string& text) {
        int n = 0;
        for (const auto& p : ui::test::popups()) n += p.title == title && p.text == text;
        return n;
    }
    static void cursors(int panel, int graph, int first, double a, double b) {
        ui::setGraphCursor(panel, graph, first, a, 0.0);
        ui::setGraphCursor(panel, graph, first + 1, b, 0.0);
    }
    static int commit(int panel, int control) { return ui::test::fireEvent(panel, control, ui::EVENT_COMMIT); }
    template <typename T>
    static T value(int panel, int control) {
        T v{};
        ui::getCtrlVal(panel, control, v);
        return v;
    }

    // 1 - SSE / SST of the points the engine fitted last (rows 1 and 2 of
    // fitarray), computed here in double.
    static double goodnessOfOwnPoints() {
        const int n = numfitpts;
        double mean = 0.0;
        for (int i = 0; i < n; ++i) mean += fitarray[1][i];
        mean /= n;
        double sse = 0.0, sst = 0.0;
        for (int i = 0; i < n; ++i) {
            sse += (static_cast<double>(fitarray[2][i]) - fitarray[1][i]) * (static_cast<double>(fitarray[2][i]) - fitarray[1][i]);
            sst += (fitarray[1][i] - mean) * (fitarray[1][i] - mean);
        }
        return 1.0 - sse / sst;
    }

    std::filesystem::path dir_;
};

}  // namespace ivale
