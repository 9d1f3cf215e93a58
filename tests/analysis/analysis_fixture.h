// Test fixture of the response-analysis panel: the shared state and every
// panel loaded in the headless run time, and a synthetic response to analyse.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/analysis/response_windows.h"
#include "tests/program_fixture.h"

namespace ivale {

// The synthetic response: a baseline of 1.0 pA, a linear fall over 10 samples
// from sample 1000 to the peak of -99 pA at sample 1010, then a single
// exponential decay with a time constant of 5 ms back to the baseline.
constexpr float RESPONSE_BASE = 1.0f;
constexpr float RESPONSE_AMP = -100.0f;
constexpr double RESPONSE_TAU = 5.0;
constexpr int RESPONSE_STEP = 1000;
constexpr int RESPONSE_PEAK = 1010;

inline double responseAt(int i) {
    if (i < RESPONSE_STEP) return RESPONSE_BASE;
    if (i < RESPONSE_PEAK) return RESPONSE_BASE + RESPONSE_AMP * (i - RESPONSE_STEP) / 10.0;
    return RESPONSE_BASE + RESPONSE_AMP * std::exp(-(i - RESPONSE_PEAK) * 0.01 / RESPONSE_TAU);
}

class AnalysisFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram());
        // Start-up reads the window-cursor colours from the panel as laid out.
        for (int c : {1, 2, 3, 4, 9}) {
            int colour = 0;
            ui::getCursorAttribute(panelHandleAn, ANALYSIS_GRAPH, c, ui::ATTR_CURSOR_COLOR, colour);
            (c == 1 ? cursorcolor1 : c == 2 ? cursorcolor2 : c == 3 ? cursorcolor3 : c == 4 ? cursorcolor4
                                                                                           : cursorcolor9) = colour;
        }
    }
    void SetUp() override {
        ui::test::clearPopups();
        ui::test::clearAnswers();
        seed1 = 1234.0;
        seed2 = 5678.0;
        seed3 = 9012.0;
        dir_ = std::filesystem::temp_directory_path() /
               ("ivale_an_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The synthetic response as the current trace, with the settings that
    // measure it (shown on the panel, which the analysis reads).
    static void loadResponse() {
        adinterval = 0.01f;
        ul_length = 10240;
        for (int i = 0; i < ul_length; ++i) fp_output[i] = static_cast<float>(responseAt(i));
        holdTrace();
        DATAPRESENT = 1;
        testing::useResponseWindows();
        expmodel = 1;
        numfitpts = 200;
        parse = 20;
        startfitpts = 0;
        numdualfitpts = 0;
        numiterations = 1000;
        numrestarts = 2;
        anfractolerance = 1e-9;
        i_analysisunits = 2;
        SetAnValues();
    }

    static int popupsTitled(const std::string& title) {
        int n = 0;
        for (const auto& p : ui::test::popups()) n += p.title == title;
        return n;
    }
    static bool popupShown(const std::string& title, const std::string& text) {
        for (const auto& p : ui::test::popups())
            if (p.title == title && p.text == text) return true;
        return false;
    }

    template <typename T>
    static T cell(int row, int column) {
        T v{};
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {row, column}, v);
        return v;
    }

    std::filesystem::path dir_;
};

}  // namespace ivale
