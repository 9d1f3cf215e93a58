// Shared fixture of the run-time tests: a started run time, the test
// resource file's panels, and a record of every callback call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "uitest_uir.h"

struct CallRecord {
    int panel, control, event;
    long data;
    int d1, d2;
};

// Every call of TestCtrlCb / TestPanelCb (control 0) in order.
std::vector<CallRecord>& calls();
// What TestCtrlCb does after recording its call (nothing unless a test sets it).
std::function<void()>& callbackAction();
// Every call of TestMenuCb: (menu bar, item, data, panel).
struct MenuCall {
    int bar, item;
    long data;
    int panel;
};
std::vector<MenuCall>& menuCalls();

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads a panel of uitest.uir; fails the test on error.
    int load(int resourceId, int parent = 0);
    // Events of one control, in order.
    std::vector<int> eventsOf(int control) const;
};
