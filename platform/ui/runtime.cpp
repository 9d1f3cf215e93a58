// Run time: start-up, the front end, callbacks by name, event dispatch, the
// event loop and the program directory.
#include "platform/ui/runtime.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <iostream>
#include <vector>

#include "fileio/point_numbers.h"

namespace ivale::ui {
namespace detail {
namespace {

struct RunTime {
    std::unique_ptr<Frontend> fe;
    bool started = false;
    std::map<int, std::unique_ptr<Panel>> panels;
    std::string programDir;
    std::vector<std::string> arguments;
    std::chrono::steady_clock::time_point lastEvents{};
    int busyLevels = 0;              // nested long work
    int stopPanel = 0, stopCtrl = 0; // the stop control of the outermost work
    std::size_t popupsAtBusy = 0;    // popups installed before the work began
    struct Busy {
        int levels, stopPanel, stopCtrl;
        std::size_t popupsAtBusy;
    };
    std::vector<Busy> suspended;
};

RunTime& rt() {
    static RunTime r;
    return r;
}

std::map<std::string, CtrlCallback>& ctrlRegistry() {
    static std::map<std::string, CtrlCallback> m;
    return m;
}
std::map<std::string, MenuCallback>& menuRegistry() {
    static std::map<std::string, MenuCallback> m;
    return m;
}

}  // namespace

Frontend* frontend() {
    if (!rt().fe) rt().fe = makeHeadlessFrontend();
    return rt().fe.get();
}

void installFrontend(std::unique_ptr<Frontend> fe) {
    if (rt().started) return;
    rt().fe = std::move(fe);
}

std::map<int, std::unique_ptr<Panel>>& panels() { return rt().panels; }

Panel* findPanel(int handle) {
    auto it = rt().panels.find(handle);
    return it == rt().panels.end() ? nullptr : it->second.get();
}

Control* Panel::find(int id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

int lookup(int panel, int ctrl, Panel*& p, Control*& c) {
    if (!rt().started) return UI_ERR_NOT_STARTED;
    p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    c = p->find(ctrl);
    if (!c) return UI_ERR_NO_SUCH_CONTROL;
    return UI_OK;
}

int lookupKind(int panel, int ctrl, int kind, Panel*& p, Control*& c) {
    int r = lookup(panel, ctrl, p, c);
    if (r < 0) return r;
    return c->kind == kind ? UI_OK : UI_ERR_WRONG_TYPE;
}

Found lookup(int panel, int ctrl) {
    Found f;
    f.err = lookup(panel, ctrl, f.p, f.c);
    return f;
}

Found lookupKind(int panel, int ctrl, int kind) {
    Found f;
    f.err = lookupKind(panel, ctrl, kind, f.p, f.c);
    return f;
}

void notify(Panel& p, Control& c, Change what, int a, int b, int cc, int d) {
    frontend()->controlChanged(p, c, what, a, b, cc, d);
}

void notifyPanel(Panel& p, Change what) { frontend()->panelChanged(p, what); }

namespace {

// What a command that memory ended is told, made at start-up: the heap
// may have nothing left for it when it is shown.
const std::string kCommandOutOfMemory = "Not enough memory for this command. The command was ended; save your work.";

// The message of a command that memory ended, shown without taking from the
// exhausted heap (memoryMessage): the prepared text, or one naming what
// could not be had.
void commandOutOfMemory(const char* what, const std::string& name, const std::bad_alloc& e) noexcept {
    // Standard error is unbuffered: this takes nothing from the heap.
    std::fprintf(stderr, "%s %s: %s\n", what, name.c_str(), e.what());
    const char* detail = e.what();
    if (std::strcmp(detail, std::bad_alloc().what()) == 0) {
        memoryMessage("! Error", kCommandOutOfMemory);
        return;
    }
    memoryMessage("! Error", [detail] {
        return "Not enough memory for this command: " + std::string(detail) +
               ". The command was ended; save your work.";
    });
}

// Runs a program callback; an exception stops here, reported on stderr with
// the callback's name (`what` says which kind of callback it is). Memory the
// command could not have is also told in a window: a program started from the
// desktop has no standard error to read, and the user goes on from there.
template <class Call>
int guardedCall(const char* what, const std::string& name, Call call) {
    // A reserve let go of for a message, and not given back then by a heap
    // still short, is taken again before the next command.
    if (!memoryReserveHeld()) keepMemoryReserve();
    try {
        return call();
    } catch (const std::bad_alloc& e) {
        commandOutOfMemory(what, name, e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s %s: %s\n", what, name.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "%s %s: unexpected exception\n", what, name.c_str());
    }
    return 0;
}

}  // namespace

bool busyStopControl(int& panel, int& ctrl) {
    if (rt().busyLevels == 0 || rt().stopPanel == 0) return false;
    panel = rt().stopPanel;
    ctrl = rt().stopCtrl;
    return true;
}

bool panelLiveWhileBusy(const Panel& p) {
    if (rt().busyLevels == 0) return true;
    // A popup the work itself installed (the innermost one) takes input.
    const auto& popups = activePopups();
    return popups.size() > rt().popupsAtBusy && popups.back() == p.handle;
}

bool liveWhileBusy(const Panel& p, const Control& c) {
    if (rt().busyLevels == 0) return true;
    if (p.handle == rt().stopPanel && c.id == rt().stopCtrl) return true;
    return panelLiveWhileBusy(p);
}

int dispatchEvent(Panel& p, Control& c, int event, int data1, int data2) {
    if (!c.callback) return 0;
    if (event != EVENT_TIMER_TICK && !liveWhileBusy(p, c)) return 0;
    return guardedCall("callback", c.callbackName, [&] {
        return c.callback(p.handle, c.id, event, c.callbackData, data1, data2);
    });
}

bool userMayOperate(const Panel& p, const Control& c) {
    return !c.dimmed && !p.dimmed && c.mode != CTRL_INDICATOR && liveWhileBusy(p, c);
}

void sendUserEvents(Panel& p, Control& c, int d1, int d2) {
    const int panel = p.handle, ctrl = c.id, mode = c.mode;
    dispatchEvent(p, c, EVENT_VAL_CHANGED, d1, d2);
    // The callback may have reset the panels (tests): look the control up again.
    if (mode != CTRL_HOT) return;
    auto [r, p2, c2] = lookup(panel, ctrl);
    if (r == UI_OK) dispatchEvent(*p2, *c2, EVENT_COMMIT, d1, d2);
}

int dispatchPanelEvent(Panel& p, int event, int data1, int data2) {
    if (!panelLiveWhileBusy(p)) {
        // A window closed while work runs stays: say why, and how to end the work.
        if (event == EVENT_CLOSE)
            frontend()->messagePopup("! Warning", rt().stopPanel != 0 ? kBusyClose : kBusyCloseNoStop);
        return 0;
    }
    const int handle = p.handle, closer = p.closeCtrl;
    int result = 0;
    if (p.callback)
        result = guardedCall("callback", p.callbackName, [&] {
            return p.callback(p.handle, 0, event, p.callbackData, data1, data2);
        });
    // Closing the window does what the panel's own closing control (Done,
    // Return, Close) does when clicked, and nothing while that control cannot
    // be clicked. A panel without one is answered by its own controls only.
    if (event == EVENT_CLOSE && closer != 0) {
        auto [r, p2, c] = lookup(handle, closer);   // the callback may have changed the panels
        if (r == UI_OK && userMayOperate(*p2, *c) && c->visible && c->mode == CTRL_HOT)
            dispatchEvent(*p2, *c, EVENT_COMMIT);
    }
    return result;
}

int dispatchMenu(MenuBar& bar, int item) {
    MenuItemState* it = bar.find(item);
    if (!it || it->isMenu || it->separator) return UI_ERR_NO_SUCH_CONTROL;
    if (!it->callback) return UI_OK;
    if (rt().busyLevels > 0) return UI_OK;
    guardedCall("menu callback", it->callbackName, [&] {
        it->callback(bar.handle, item, it->callbackData, bar.panel);
        return 0;
    });
    return UI_OK;
}

void resetRunTime() {
    auto& ps = rt().panels;
    for (auto& [h, p] : ps) frontend()->panelDestroyed(*p);
    ps.clear();
    resetMenuBars();
    forgetPopups();
    rt().busyLevels = rt().stopPanel = rt().stopCtrl = 0;
    rt().suspended.clear();
}

}  // namespace detail

using namespace detail;

bool registerCallback(const char* name, CtrlCallback fn) {
    if (!name || !fn) return false;
    ctrlRegistry()[name] = fn;
    return true;
}

bool registerMenuCallback(const char* name, MenuCallback fn) {
    if (!name || !fn) return false;
    menuRegistry()[name] = fn;
    return true;
}

CtrlCallback findCallback(const std::string& name) {
    auto it = ctrlRegistry().find(name);
    return it == ctrlRegistry().end() ? nullptr : it->second;
}

MenuCallback findMenuCallback(const std::string& name) {
    auto it = menuRegistry().find(name);
    return it == menuRegistry().end() ? nullptr : it->second;
}

int initRunTime(int argc, char** argv) {
    if (!rt().started && !frontend()->start(argc, argv)) {
        std::fprintf(stderr, "The user interface could not be started.\n");
        return UI_ERR_NOT_STARTED;
    }
    // The Qt front end set the C library's locale from the environment:
    // numbers keep their decimal point in every text the program converts.
    useDecimalPoint();
    keepMemoryReserve();
    rt().arguments = frontend()->programArguments(argc, argv);
    rt().started = true;
    return UI_OK;
}

std::vector<std::string> programArguments() { return rt().arguments; }

std::vector<std::string> programArguments(int argc, char** argv) {
    return frontend()->programArguments(argc, argv);
}

bool runTimeStarted() { return rt().started; }

int runUserInterface() {
    if (!rt().started) return UI_ERR_NOT_STARTED;
    return frontend()->run();
}

void quitUserInterface(int code) {
    if (!rt().started) return;
    frontend()->quit(code);
}

void processSystemEvents() {
    if (!rt().started) return;
    // Long computations call this between steps, often: let the front end
    // look at its queue at most every few milliseconds.
    auto now = std::chrono::steady_clock::now();
    if (now - rt().lastEvents < std::chrono::milliseconds(5)) return;
    rt().lastEvents = now;
    frontend()->processEvents();
}

void beginBusy(int stopPanel, int stopCtrl) {
    if (rt().busyLevels++ == 0) {
        rt().stopPanel = stopPanel;
        rt().stopCtrl = stopCtrl;
        rt().popupsAtBusy = activePopups().size();
    }
}

void endBusy() {
    if (rt().busyLevels == 0) return;
    if (rt().busyLevels == 1 && rt().started) {
        // Clicks made during the last moments of the work are still queued:
        // they arrive now, while busy, and are refused rather than run later.
        rt().lastEvents = {};
        frontend()->processEvents();
    }
    if (--rt().busyLevels == 0) {
        rt().stopPanel = rt().stopCtrl = 0;
        if (rt().started) frontend()->busyEnded();
    }
}

bool isBusy() { return rt().busyLevels > 0; }

void requestBusyStop() {
    if (rt().busyLevels == 0 || rt().stopPanel == 0) return;
    userSetNumeric(rt().stopPanel, rt().stopCtrl, 1);
}

void suspendBusy() {
    rt().suspended.push_back({rt().busyLevels, rt().stopPanel, rt().stopCtrl, rt().popupsAtBusy});
    rt().busyLevels = rt().stopPanel = rt().stopCtrl = 0;
}

void resumeBusy() {
    if (rt().suspended.empty()) return;
    const RunTime::Busy b = rt().suspended.back();
    rt().suspended.pop_back();
    rt().busyLevels = b.levels;
    rt().stopPanel = b.stopPanel;
    rt().stopCtrl = b.stopCtrl;
    rt().popupsAtBusy = b.popupsAtBusy;
}

void processDrawEvents() {
    if (!rt().started) return;
    frontend()->processDraw();
}

std::string programFilesDirectory(const std::string& executableDirectory) {
#ifdef IVALE_INSTALLED_FILES_DIR
    // Installed, the program sits in a bin folder and its files in the data
    // folder of the same prefix; in the build folder they lie beside it.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path installed = fs::path(executableDirectory) / IVALE_INSTALLED_FILES_DIR;
    if (!fs::exists(fs::path(executableDirectory) / "model.uir", ec) && fs::is_directory(installed, ec))
        return installed.lexically_normal().string();
#endif
    return executableDirectory;
}

std::string programDirectory() {
    if (rt().programDir.empty()) {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) rt().programDir = programFilesDirectory(exe.parent_path().string());
        else rt().programDir = std::filesystem::current_path(ec).string();
    }
    return rt().programDir;
}

std::string fullPathInProgramDirectory(const std::string& fileName) {
    return (std::filesystem::path(programDirectory()) / fileName).string();
}

void setProgramDirectory(const std::string& directory) { rt().programDir = directory; }

}  // namespace ivale::ui
