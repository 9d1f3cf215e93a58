// Test fixture: the shared state, and the panels that the grid model, the
// settings and the output trace use, loaded in the headless run time.
#pragma once

#include <gtest/gtest.h>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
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
        panelHandle = ui::loadPanel(0, "model.uir", MAIN);
        ASSERT_GT(panelHandle, 0);
        const struct {
            int* handle;
            int id;
        } children[] = {{&panelHandleStim, STIM},        {&panelHandleAn, ANALYSIS},
                        {&panelHandleConc, CONC},        {&panelHandleConduct, CONDUCT},
                        {&panelHandleInitCond, INITCOND}, {&panelHandleNoise, NOISE},
                        {&panelHandleTable, VALUETABLE}};
        for (const auto& c : children) {
            *c.handle = ui::loadPanel(panelHandle, "model.uir", c.id);
            ASSERT_GT(*c.handle, 0);
        }
        ui::insertTableRows(panelHandleStim, STIM_SWEEPTABLE, -1, 6);
    }
    void SetUp() override {
        ui::test::clearPopups();
        ui::test::clearAnswers();
    }
};

}  // namespace ivale
