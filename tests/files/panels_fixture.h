// Test base of the data-file tests that need the program's panels: the shared
// state, the headless run time with every panel loaded and the tables
// formatted once per test program, the program directory at the build's run
// time folder (resource and template files), and a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/files/files_test_util.h"
#include "tests/program_fixture.h"

namespace ivale::testing {

class PanelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool loaded = false;
        if (loaded) return;
        ASSERT_TRUE(startProgram());
        loaded = true;
    }
    void SetUp() override {
        resetHeadless();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    }
    void TearDown() override { ui::test::clearAnswers(); }
    TempFolder tmp;
};

}  // namespace ivale::testing
