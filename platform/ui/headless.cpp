// Headless front end (no windows): popups answered from a queued script and
// recorded, simulated user input, timers ticked on request. Also the test
// interface of ui_test.h.
#include <deque>

#include "platform/ui/runtime.h"
#include "platform/ui/ui_test.h"

namespace ivale::ui {
namespace detail {
namespace {

// Holds all the state that the headless frontend and the test interface share. Popups take answers
// from the front of `answers` and append to `records`. `run` drains `actions`. `mouseState`
// reports the mouse fields, and `printPanel` fills `prints` and returns `printResult`.
struct HeadlessState {
    std::deque<test::Answer> answers;
    std::vector<test::PopupRecord> records;
    std::vector<test::HelpRequest> helpRequests;
    std::deque<void (*)()> actions;
    int mouseX = 0, mouseY = 0;
    bool left = false, right = false;
    int quitCode = 0;
    bool quitRequested = false;
    std::vector<test::PrintRecord> prints;
    int printResult = UI_OK;
    test::PopupObserver observer = nullptr;
};

// The function-local static is built on first use and lives for the whole program, so the frontend
// and every test function below see the same single instance.
HeadlessState& hs() {
    static HeadlessState s;
    return s;
}

// The record is stored before the observer is called, so an observer that reads popups() already
// finds this popup as the last entry. Popups without file fields keep the defaults "", -1 and "".
void record(test::PopupKind kind, const std::string& title, const std::string& text,
            const std::string& typeList = "", int mode = -1, const std::string& directory = "") {
    hs().records.push_back(test::PopupRecord{kind, title, text, typeList, mode, directory});
    if (hs().observer) hs().observer(hs().records.back());
}

// Pops the oldest scripted answer into `a`. On an empty queue it returns false and leaves `a`
// untouched, and every caller then treats the popup as declined or cancelled.
bool takeAnswer(test::Answer& a) {
    if (hs().answers.empty()) return false;
    a = hs().answers.front();
    hs().answers.pop_front();
    return true;
}

class HeadlessFrontend : public Frontend {
public:
    bool start(int, char**) override { return true; }

    // Runs queued actions oldest first until the queue is empty or an action calls quit. An action
    // may queue more actions, and those run in the same loop. The flag is cleared on entry and
    // exit so a stale quit cannot stop a later run. quitCode is never reset, so a run without quit
    // returns the last code set. Example: with A and B queued, A calls quit(3); B stays queued and
    // run returns 3.
    int run() override {
        hs().quitRequested = false;
        while (!hs().actions.empty() && !hs().quitRequested) {
            auto action = hs().actions.front();
            hs().actions.pop_front();
            if (action) action();
        }
        hs().quitRequested = false;
        return hs().quitCode;
    }

    // Only sets the flag: the current action finishes, and run stops before the next one.
    void quit(int code) override {
        hs().quitCode = code;
        hs().quitRequested = true;
    }

    void processEvents() override {}
    void processDraw() override {}

    void messagePopup(const std::string& title, const std::string& text) override {
        record(test::PopupKind::Message, title, text);
        // A message takes an answer only when an Ok is next in the script.
        if (!hs().answers.empty() && hs().answers.front().kind == test::Answer::Ok)
            hs().answers.pop_front();
    }

    // Yes or Ok gives 1. No, Cancel or any other kind is still consumed and gives 0, as does an
    // empty queue.
    int confirmPopup(const std::string& title, const std::string& text) override {
        record(test::PopupKind::Confirm, title, text);
        test::Answer a;
        if (!takeAnswer(a)) return 0;
        return a.kind == test::Answer::Yes || a.kind == test::Answer::Ok ? 1 : 0;
    }

    // Text and File answers fill `response`. Ok or Yes accepts with an empty response. Anything
    // else returns 0 and leaves `response` as it was.
    int promptPopup(const std::string& title, const std::string& text, std::string& response,
                    int) override {
        record(test::PopupKind::Prompt, title, text);
        test::Answer a;
        if (!takeAnswer(a)) return 0;
        if (a.kind == test::Answer::Text || a.kind == test::Answer::File) {
            response = a.text;
            return 1;
        }
        if (a.kind == test::Answer::Ok || a.kind == test::Answer::Yes) {
            response.clear();
            return 1;
        }
        return 0;
    }

    // The spec is recorded in the text slot. File or Text yields FILE_NEW or FILE_EXISTING
    // depending on fileIsNew. Files yields its first path as existing. An empty Files, any other
    // kind or an empty queue cancels and leaves `path` unchanged.
    int fileSelectPopup(const std::string& directory, const std::string& spec, const std::string& typeList,
                        const std::string& title, int mode, std::string& path) override {
        record(test::PopupKind::FileSelect, title, spec, typeList, mode, directory);
        test::Answer a;
        if (!takeAnswer(a)) return FILE_CANCELLED;
        if (a.kind == test::Answer::File || a.kind == test::Answer::Text) {
            path = a.text;
            return a.fileIsNew ? FILE_NEW : FILE_EXISTING;
        }
        if (a.kind == test::Answer::Files && !a.files.empty()) {
            path = a.files.front();
            return FILE_EXISTING;
        }
        return FILE_CANCELLED;
    }

    int multiFileSelectPopup(const std::string& directory, const std::string& spec, const std::string& typeList,
                             const std::string& title, std::vector<std::string>& paths) override {
        // Always recorded with mode FILE_OPEN. A Files answer overwrites `paths` even when its
        // list is empty, and that case is reported as cancelled.
        record(test::PopupKind::MultiFileSelect, title, spec, typeList, FILE_OPEN, directory);
        test::Answer a;
        if (!takeAnswer(a)) return FILE_CANCELLED;
        if (a.kind == test::Answer::Files) {
            paths = a.files;
            return paths.empty() ? FILE_CANCELLED : FILE_EXISTING;
        }
        if (a.kind == test::Answer::File) {
            paths = {a.text};
            return FILE_EXISTING;
        }
        return FILE_CANCELLED;
    }

    // Help requests are kept apart from popup records and consume no scripted answer.
    void helpRequested(const std::string& path, int context) override {
        hs().helpRequests.push_back(test::HelpRequest{path, context});
    }

    void helpPopup(const std::string& title, const std::string& text) override {
        record(test::PopupKind::Help, title, text);
    }

    // Reports whatever setMouseState last stored, for any panel, and always succeeds.
    bool mouseState(Panel&, int& x, int& y, bool& left, bool& right) override {
        x = hs().mouseX;
        y = hs().mouseY;
        left = hs().left;
        right = hs().right;
        return true;
    }

    // Returns UI_OK until setPrintResult sets another result.
    int printPanel(Panel& p, int showDialog, const std::string& pdfFile, std::string&) override {
        hs().prints.push_back(test::PrintRecord{p.handle, showDialog, p.backColor, pdfFile});
        return hs().printResult;
    }
};

}  // namespace

std::unique_ptr<Frontend> makeHeadlessFrontend() { return std::make_unique<HeadlessFrontend>(); }

}  // namespace detail

namespace test {

using namespace detail;

// Answers are consumed in the order they are queued, one per answering popup.
void queueAnswer(const Answer& answer) { hs().answers.push_back(answer); }
PopupObserver observePopups(PopupObserver observer) {
    // The previous observer is returned so a caller can restore it afterwards.
    const PopupObserver previous = hs().observer;
    hs().observer = observer;
    return previous;
}
// These helpers build answers with empty text, no files and fileIsNew false.
void queueYes() { queueAnswer(Answer{Answer::Yes, "", {}, false}); }
void queueNo() { queueAnswer(Answer{Answer::No, "", {}, false}); }
void queueCancel() { queueAnswer(Answer{Answer::Cancel, "", {}, false}); }
void queueFile(const std::string& path, bool isNew) { queueAnswer(Answer{Answer::File, path, {}, isNew}); }
void queueText(const std::string& text) { queueAnswer(Answer{Answer::Text, text, {}, false}); }
int pendingAnswers() { return static_cast<int>(hs().answers.size()); }
void clearAnswers() { hs().answers.clear(); }

const std::vector<PopupRecord>& popups() { return hs().records; }
// Clears help requests together with popup records but leaves queued answers alone.
void clearPopups() {
    hs().records.clear();
    hs().helpRequests.clear();
}
const std::vector<HelpRequest>& helpRequests() { return hs().helpRequests; }
PopupRecord lastPopup() {
    // With no popups recorded, it returns a Message record with empty strings and mode -1.
    if (hs().records.empty()) return PopupRecord{PopupKind::Message, "", "", "", -1, ""};
    return hs().records.back();
}

int userSetValue(int panel, int ctrl, int value) { return userSetNumeric(panel, ctrl, value); }
int userSetValue(int panel, int ctrl, double value) { return userSetNumeric(panel, ctrl, value); }
int userSetValue(int panel, int ctrl, const std::string& value) { return userSetText(panel, ctrl, value); }

int userSetTableCell(int panel, int ctrl, int row, int column, double value) {
    return detail::userSetTableCell(panel, ctrl, row, column, value);
}

// The first call passes false and the second true. If the first call fails, its error is returned
// and the second call is skipped.
int userMoveGraphCursor(int panel, int ctrl, int cursor, double x, double y) {
    int r = userMoveCursor(panel, ctrl, cursor, x, y, false);
    if (r < 0) return r;
    return userMoveCursor(panel, ctrl, cursor, x, y, true);
}

int fireEvent(int panel, int ctrl, int event, int eventData1, int eventData2) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    // On a table, any event other than commit or value change whose two data values are both at
    // least 1 is routed as a cell click at that row and column. Everything else is dispatched
    // directly.
    if (c->kind == KIND_TABLE && event != EVENT_COMMIT && event != EVENT_VAL_CHANGED &&
        eventData1 >= 1 && eventData2 >= 1)
        return userClickTableCell(panel, ctrl, eventData1, eventData2, event);
    dispatchEvent(*p, *c, event, eventData1, eventData2);
    return UI_OK;
}

int firePanelEvent(int panel, int event) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    dispatchPanelEvent(*p, event);
    return UI_OK;
}

int fireMenu(int menuBar, int item) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    MenuBar* bar = findMenuBar(menuBar);
    // A missing menu bar is reported with the no-such-panel error.
    if (!bar) return UI_ERR_NO_SUCH_PANEL;
    return dispatchMenu(*bar, item);
}

void setMouseState(int panelX, int panelY, bool leftDown, bool rightDown) {
    hs().mouseX = panelX;
    hs().mouseY = panelY;
    hs().left = leftDown;
    hs().right = rightDown;
}

void tickTimers() {
    // Due timers are collected first because a tick callback may add or discard panels and
    // controls while the panels are being walked. Each timer is looked up again and its enabled
    // flag rechecked, so a timer discarded or disabled by an earlier tick in the same pass is
    // skipped.
    std::vector<std::pair<int, int>> due;
    for (auto& [h, p] : panels())
        for (auto& c : p->controls)
            if (c->kind == KIND_TIMER && c->enabled) due.emplace_back(h, c->id);
    for (auto [panel, ctrl] : due) {
        Panel* p;
        Control* c;
        if (lookup(panel, ctrl, p, c) == UI_OK && c->enabled) dispatchEvent(*p, *c, EVENT_TIMER_TICK);
    }
}

// A null action is accepted and skipped by run.
void queueAction(void (*action)()) { hs().actions.push_back(action); }

const std::vector<PrintRecord>& printRequests() { return hs().prints; }
void clearPrintRequests() { hs().prints.clear(); }
void setPrintResult(int result) { hs().printResult = result; }

int visiblePanelCount() {
    int n = 0;
    for (auto& [h, p] : panels())
        if (p->visible) ++n;
    return n;
}

std::vector<int> loadedPanels() {
    std::vector<int> out;
    for (auto& [h, p] : panels()) out.push_back(h);
    return out;
}

void resetPanels() { resetRunTime(); }

void setUnknownCallbacksAllowed(bool allow) { setUnknownCallbacksAllowedImpl(allow); }

}  // namespace test
}  // namespace ivale::ui
