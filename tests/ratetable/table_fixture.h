// Test fixture: every panel of the program loaded in the headless run time,
// and before each test an empty model in both forms, the grid active, no
// parameter file read and the constraint records at their defaults.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shared/shared_state.h"
#include "core/settings_panels.h"
#include "core/startup.h"
#include "shared/files_state.h"
#include "kemodel_uir.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "tests/program_fixture.h"

namespace ivale {

class TableFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram());
    }
    void SetUp() override {
        initSharedState();  // zero matrices, default constraint records
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int s = 1; s <= NUM_STATES; ++s) {
            setStateSwitch(s, 0);
            stateLabel[s][0] = '\0';
            std::snprintf(tableStateLabel[s], STATE_LABEL_SIZE, "%d", s);
            conductance[s] = 0.0f;
            monitoredstate[s] = 0;
            ui::setCtrlVal(panelHandle, MAIN_MONITOR1 + s - 1, 0);
        }
        cfgfilename[0] = '\0';
        cfgdescription[0] = '\0';
        ui::resetTextBox(panelHandle, MAIN_CFGFILENAME, "");
        ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, "");
        i_ModelInterface = 1;
        version = 1;
        MDL_FILE = 0;
        currenttransition = 0;
        for (int panel : {panelHandleRates, panelHandleConc, panelHandleConstraints, panelHandleLoop})
            ui::hidePanel(panel);
        SetTableKValues();
        SetupKTabkeConc();
        SetTableStateNames();
        SetKValues();
        SetupModel();
        ui::test::clearPopups();
        ui::test::clearAnswers();
    }

    // The settings of a plain run: `length` samples at `interval` ms, the
    // open probability, one pass, nothing saved or analysed afterwards;
    // shown on the main panel.
    static void plainRunSettings(int length, float interval) {
        ul_length = length;
        adinterval = interval;
        i_pApS = 3;
        numpasses = 1;
        i_runinterval = 0;
        CALCEQUILPROB = 0;
        AUTOSAVE = 0;
        i_autoanalyze = 0;
        SetModValues();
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
    static float cell(int i, int j) {
        float v = -1.0f;
        ui::getCtrlVal(panelHandleRates, tableRateCell(i, j), v);
        return v;
    }
    static int cellColour(int i, int j) {
        int c = -1;
        ui::getCtrlAttribute(panelHandleRates, tableRateCell(i, j), ui::ATTR_TEXT_BGCOLOR, c);
        return c;
    }
    static int indicator(int i, int j) {
        int v = -1;
        ui::getCtrlVal(panelHandleRates, tableDependenceIndicator(i, j), v);
        return v;
    }
    static std::string text(int panel, int ctrl) {
        std::string t;
        ui::getCtrlVal(panel, ctrl, t);
        return t;
    }
    static bool shown(int panel) {
        int v = 0;
        ui::getPanelAttribute(panel, ui::ATTR_VISIBLE, v);
        return v == 1;
    }
    // Grid link between neighbours a and b (either order) with the rates
    // a -> b and b -> a, both states switched on.
    static void gridRates(int a, int b, double ab, double ba) {
        const int n = gridLinkBetween(a, b);
        ASSERT_NE(n, 0) << a << "-" << b;
        const bool up = gridLinks[n].lower == a;
        *gridRateOn[n] = up ? ab : ba;
        *gridRateOff[n] = up ? ba : ab;
        setStateSwitch(a, 1);
        setStateSwitch(b, 1);
    }
};

}  // namespace ivale
