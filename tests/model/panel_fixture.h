// Test fixture: the shared state, and the panels that the grid model, the
// settings and the output trace use, loaded in the headless run time.
#pragma once

#include <gtest/gtest.h>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"

namespace ivale {

class PanelFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram({.onlyPanels = {{&panelHandle, MAIN},
                                                          {&panelHandleStim, STIM},
                                                          {&panelHandleAn, ANALYSIS},
                                                          {&panelHandleConc, CONC},
                                                          {&panelHandleConduct, CONDUCT},
                                                          {&panelHandleInitCond, INITCOND},
                                                          {&panelHandleNoise, NOISE},
                                                          {&panelHandleTable, VALUETABLE}}}));
        ui::insertTableRows(panelHandleStim, STIM_SWEEPTABLE, -1, 6);
    }
    void SetUp() override {
        ui::test::clearPopups();
        ui::test::clearAnswers();
    }
};

}  // namespace ivale
