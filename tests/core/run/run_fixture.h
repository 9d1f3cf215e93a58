// Test fixture: the shared state and every panel loaded in the headless run
// time, as start-up leaves them before the parameter file is read.
#pragma once

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"

namespace ivale {

class RunFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram());
    }
    void SetUp() override {
        ui::test::clearPopups();
        ui::test::clearAnswers();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("ivale_run_") + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Chooses a published model from the list as a user does (a changed
    // model is let go).
    static void choosePublishedModel(int code) {
        ui::displayPanel(panelHandlePubMod);
        ui::test::queueYes();
        ASSERT_EQ(ui::test::userSetValue(panelHandlePubMod, PUBMOD_MODELLIST, code), 0);
        ui::test::clearAnswers();
    }

    // Count of popups with the given title.
    static int popupsTitled(const std::string& title) {
        int n = 0;
        for (const auto& p : ui::test::popups()) n += p.title == title;
        return n;
    }

    std::filesystem::path dir_;
};

}  // namespace ivale
