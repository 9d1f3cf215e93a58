/*
 * Records every callback the run time makes into the test panels, so tests can check which events
 * arrived and in what order. The records and the follow-up action live in function-local statics
 * that outlast each test, so SetUp empties them and resets the panels and popups. TestPanelCb
 * forwards to TestCtrlCb, so panel and control events share one ordered list.
 */
#include "ui_fixture.h"

namespace ui = ivale::ui;

std::vector<CallRecord>& calls() {
    static std::vector<CallRecord> v;
    return v;
}

std::function<void()>& callbackAction() {
    static std::function<void()> action;
    return action;
}

std::vector<MenuCall>& menuCalls() {
    static std::vector<MenuCall> v;
    return v;
}

int TestCtrlCb(int panel, int control, int event, void* data, int d1, int d2) {
    // The data pointer is stored as an integer, so tests compare the value that was passed and
    // never dereference it.
    calls().push_back({panel, control, event, static_cast<long>(reinterpret_cast<intptr_t>(data)), d1, d2});
    // The action runs after the record, so a callback it fires in turn is recorded after this one.
    if (callbackAction()) callbackAction()();
    return 0;
}
UI_CALLBACK(TestCtrlCb);

int TestPanelCb(int panel, int control, int event, void* data, int d1, int d2) {
    return TestCtrlCb(panel, control, event, data, d1, d2);
}
UI_CALLBACK(TestPanelCb);

void TestMenuCb(int bar, int item, void* data, int panel) {
    menuCalls().push_back({bar, item, static_cast<long>(reinterpret_cast<intptr_t>(data)), panel});
}
UI_MENU_CALLBACK(TestMenuCb);

void UiTest::SetUp() {
    ASSERT_EQ(ui::initRunTime(0, nullptr), 0);
    ui::setProgramDirectory(UITEST_DIR);
    ui::test::resetPanels();
    ui::test::clearPopups();
    ui::test::clearAnswers();
    calls().clear();
    // Cleared here and in TearDown so that an action set by an earlier test never fires.
    callbackAction() = nullptr;
    menuCalls().clear();
}

void UiTest::TearDown() {
    callbackAction() = nullptr;
    ui::test::resetPanels();
}

int UiTest::load(int resourceId, int parent) {
    int h = ui::loadPanel(parent, "uitest.uir", resourceId);
    // EXPECT rather than ASSERT: the test is marked failed, but it still gets the handle and goes
    // on.
    EXPECT_GT(h, 0) << "loading panel " << resourceId;
    return h;
}

std::vector<int> UiTest::eventsOf(int control) const {
    std::vector<int> out;
    for (const auto& c : calls())
        if (c.control == control) out.push_back(c.event);
    return out;
}
