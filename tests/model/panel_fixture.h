// Test fixture: shared state and every panel loaded in the headless run time.
#pragma once

#include <gtest/gtest.h>

#include "core/startup.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"

namespace ivale {

class PanelFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initSharedState();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
        ASSERT_EQ(ui::initRunTime(0, nullptr), 0);
        ui::test::resetPanels();
        ASSERT_EQ(loadPanels(), 0);
        formatTables();
    }
    void SetUp() override {
        ui::test::clearPopups();
        ui::test::clearAnswers();
    }
};

}  // namespace ivale
