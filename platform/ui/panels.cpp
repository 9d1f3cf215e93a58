// Panels: loading from resource files, showing and hiding, modal popups,
// panel attributes, printing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "platform/ui/control_attrs.h"
#include "platform/ui/control_builder.h"
#include "platform/ui/runtime.h"

namespace ivale::ui {
namespace detail {
namespace {

// The modification time and size seen when the file was parsed, kept beside the parsed result that
// every later load of the same path shares.
struct CachedFile {
    std::filesystem::file_time_type mtime;
    std::uintmax_t size = 0;
    std::shared_ptr<const res::ResourceFile> file;
};

// Parsed files keyed by the path string as passed in, so one file reached by two spellings is
// parsed and held twice.
std::map<std::string, CachedFile>& fileCache() {
    static std::map<std::string, CachedFile> m;
    return m;
}

// Panel handles start at 1 and only grow; loadPanel takes a parent of 0 as no parent at all.
int& nextPanelHandle() {
    static int h = 1;
    return h;
}

// Installed popups, oldest first. The back is the popup on top, which removePopup takes when given
// no panel and getActivePanel returns before anything else.
std::vector<int>& popupStack() {
    static std::vector<int> s;
    return s;
}

// Counter of panel activations (Panel::raised).
unsigned long nextRaise() {
    // Pre-increment, so the first activation gets 1 and each later one a higher number;
    // getActivePanel picks the panel on screen with the highest.
    static unsigned long n = 0;
    return ++n;
}

// When set, checkCallback accepts any name, so panels whose callbacks no code registers still
// load, with null callbacks.
bool& lenientCallbacks() {
    static bool b = false;
    return b;
}

// Only the latest refusal is kept; a successful load does not clear it.
std::string& lastLoadFailureLine() {
    static std::string line;
    return line;
}

// The one line a refused load writes on standard error, kept for
// lastLoadFailure.
int refuseLoad(const std::string& line, int code) {
    lastLoadFailureLine() = line;
    std::fprintf(stderr, "%s\n", line.c_str());
    return code;
}

int loadFailure(const res::ParseError& e) { return refuseLoad(e.message(), e.code); }

// Parses `path` or takes it from the cache when the file did not change.
std::shared_ptr<const res::ResourceFile> resourceFile(const std::string& path, res::ParseError& err) {
    // When the file cannot be stat'ed, ec stays set, size is 0 and the cache is neither read nor
    // filled, so the parser runs and reports the problem.
    std::error_code ec;
    auto mtime = std::filesystem::last_write_time(path, ec);
    auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    if (!ec) {
        auto it = fileCache().find(path);
        // Both time and size must match, so a rewrite that keeps the time but changes the length
        // is still parsed again.
        if (it != fileCache().end() && it->second.mtime == mtime && it->second.size == size)
            return it->second.file;
    }
    auto f = std::make_shared<res::ResourceFile>();
    if (!res::parseResourceFile(path, *f, err)) {
        // A failed parse drops any older entry for the path, so a stale result is not served next
        // time.
        fileCache().erase(path);
        return nullptr;
    }
    if (!ec) fileCache()[path] = CachedFile{mtime, size, f};
    return f;
}

// Fills err with file, line and reason only on failure. Menu items are looked up among menu
// callbacks, everything else among panel callbacks.
bool checkCallback(const std::string& name, int line, const std::string& file, bool menu,
                   res::ParseError& err) {
    if (name.empty() || lenientCallbacks()) return true;
    if (menu ? findMenuCallback(name) != nullptr : findCallback(name) != nullptr) return true;
    err.file = file;
    err.line = line;
    err.reason = std::string("unknown ") + (menu ? "menu " : "") + "callback '" + name +
                 "' (no code registers it)";
    err.code = UI_ERR_UNKNOWN_CALLBACK;
    return false;
}

}  // namespace

bool unknownCallbacksAllowed() { return lenientCallbacks(); }
void setUnknownCallbacksAllowedImpl(bool allow) { lenientCallbacks() = allow; }

const std::vector<int>& activePopups() { return popupStack(); }

void forgetPopups() { popupStack().clear(); }

}  // namespace detail

using namespace detail;

int loadPanel(int parent, const std::string& file, int resourceId) {
    // Checks first, building after: the run time, the parent, parsing or cache, the declaration,
    // then every callback. A refused load leaves no panel, control or menu bar behind and uses no
    // handle.
    if (!runTimeStarted()) return refuseLoad(file + ": the user interface is not started", UI_ERR_NOT_STARTED);
    if (parent != 0 && !findPanel(parent))
        return refuseLoad(file + ": parent panel " + std::to_string(parent) + " does not exist",
                          UI_ERR_NO_SUCH_PANEL);
    // A bare name with no slash is taken from the program's folder; anything with a slash is used
    // as given.
    const std::string path =
        file.find('/') == std::string::npos ? fullPathInProgramDirectory(file) : file;
    res::ParseError err;
    auto rf = resourceFile(path, err);
    if (!rf) return loadFailure(err);

    const res::PanelDecl* decl = nullptr;
    // There is no break, so when several panels share the id the last one declared wins.
    for (const auto& p : rf->panels)
        if (p.id == resourceId) decl = &p;
    if (!decl) {
        err.file = path;
        err.line = 0;
        err.reason = "no panel with resource id " + std::to_string(resourceId);
        err.code = UI_ERR_NO_SUCH_PANEL;
        return loadFailure(err);
    }
    // Every callback must exist before anything is built.
    const res::MenuBarDecl* barDecl =
        decl->menuBarIndex >= 0 ? &rf->menuBars[decl->menuBarIndex] : nullptr;
    if (!checkCallback(res::settingText(decl->settings, "callback", ""), decl->line, path, false, err))
        return loadFailure(err);
    for (const auto& c : decl->controls)
        if (!checkCallback(res::settingText(c.settings, "callback", ""), c.line, path, false, err))
            return loadFailure(err);
    if (barDecl)
        for (const auto& m : barDecl->menus)
            for (const auto& it : m.items)
                if (!checkCallback(res::settingText(it.settings, "callback", ""), it.line, path, true,
                                   err))
                    return loadFailure(err);

    auto p = std::make_unique<Panel>();
    p->handle = nextPanelHandle()++;
    p->resourceId = resourceId;
    p->file = path;
    p->name = decl->name;
    p->parent = parent;
    p->title = decl->title;
    const auto& s = decl->settings;
    // Position and size keep the Panel's own defaults when the resource omits them.
    p->top = res::settingInt(s, "top", p->top);
    p->left = res::settingInt(s, "left", p->left);
    p->width = res::settingInt(s, "width", p->width);
    p->height = res::settingInt(s, "height", p->height);
    p->backColor = res::settingInt(s, "backcolor", COLOR_LIGHT_GRAY);
    p->modal = res::settingInt(s, "modal", 0) != 0;
    p->dimmed = res::settingInt(s, "dimmed", 0) != 0;
    p->callbackName = res::settingText(s, "callback", "");
    // After the checks above, a null callback here only happens while unknown callbacks are
    // allowed.
    p->callback = p->callbackName.empty() ? nullptr : findCallback(p->callbackName);
    p->callbackData = reinterpret_cast<void*>(static_cast<intptr_t>(res::settingInt(s, "data", 0)));
    const std::string closer = res::settingText(s, "close", "");
    for (const auto& cd : decl->controls) {
        auto c = buildControl(cd);
        if (!c->callbackName.empty()) c->callback = findCallback(c->callbackName);
        // The close control is named in the resource but stored by id; if several controls have
        // that name, the last one wins.
        if (!closer.empty() && c->name == closer) p->closeCtrl = c->id;
        p->byId[c->id] = c.get();
        p->controls.push_back(std::move(c));
    }
    // This runs once all controls exist, because a dimmed control's caption may be declared after
    // it.
    for (const auto& c : p->controls)
        if (Control* caption = c->dimmed ? captionOf(*p, *c) : nullptr) caption->dimmed = true;
    if (barDecl) p->menuBar = createMenuBar(*barDecl, p->handle);
    // The reference is taken before the map takes ownership, and the front end hears of the panel
    // only once it can be found by handle.
    Panel& ref = *p;
    panels()[p->handle] = std::move(p);
    frontend()->panelCreated(ref);
    return ref.handle;
}

// Only the cache's share is dropped: results still held elsewhere stay alive, and the next load
// parses again.
void forgetResourceFiles() { fileCache().clear(); }

std::string lastLoadFailure() { return lastLoadFailureLine(); }

int displayPanel(int panel) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    p->visible = true;
    // Showing also raises, so the panel shown last becomes the active one.
    p->raised = nextRaise();
    notifyPanel(*p, Change::PanelVisible);
    return UI_OK;
}

int hidePanel(int panel) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    // A popup is hidden through removePopup so that it also leaves the popup stack.
    if (p->popup) return removePopup(panel);
    p->visible = false;
    notifyPanel(*p, Change::PanelVisible);
    return UI_OK;
}

int installPopup(int panel) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    // Installing an installed popup does not push it twice, but it raises it and notifies again.
    if (!p->popup) popupStack().push_back(panel);
    p->popup = true;
    p->visible = true;
    p->raised = nextRaise();
    notifyPanel(*p, Change::PanelPopup);
    return UI_OK;
}

int removePopup(int panel) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    auto& st = popupStack();
    // A panel of 0 or less means the top popup; with none installed this succeeds doing nothing.
    if (panel <= 0) {
        if (st.empty()) return UI_OK;
        panel = st.back();
    }
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    // The panel is removed wherever it sits in the stack, and a panel that was never a popup is
    // still hidden.
    std::erase(st, panel);
    p->popup = false;
    p->visible = false;
    notifyPanel(*p, Change::PanelPopup);
    return UI_OK;
}

// The overloads default to showing the dialog and to no document name.
int printPanel(int panel) { return printPanel(panel, 1); }

int printPanel(int panel, int showDialog) { return printPanel(panel, showDialog, ""); }

namespace {

// The folder a PDF print is proposed in: the one kept for PDF files, else
// the current folder when it may be written, else the user's home folder.
std::string pdfFolder() {
    if (std::string kept = keptFolder("pdf"); !kept.empty()) return kept;
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec && ::access(here.c_str(), W_OK) == 0) return here.string();
    const char* home = std::getenv("HOME");
    // When the current folder cannot be written and HOME is unset or empty, the current folder is
    // still proposed.
    return home && *home ? std::string(home) : here.string();
}

}  // namespace

int printPanel(int panel, int showDialog, const std::string& documentName) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    // The proposed file: the document's name (its last path component, so
    // that no folder name comes along) with ".pdf".
    std::string name = std::filesystem::path(documentName).filename().string();
    // For example, "/tmp/report" gives "report", proposed as report.pdf in the PDF folder.
    if (name.empty()) name = "Ionvale";
    const std::string proposed = (std::filesystem::path(pdfFolder()) / (name + ".pdf")).string();
    std::string printed;
    const int result = frontend()->printPanel(*p, showDialog ? 1 : 0, proposed, printed);
    // When the front end reports a written file, its folder becomes the one kept for PDF files, so
    // the next print is proposed there.
    if (!printed.empty()) keepFolderOf("pdf", printed);
    return result;
}

int getActivePanel() {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    // The top popup wins regardless of raise counters.
    if (!popupStack().empty()) return popupStack().back();
    // A panel is on screen when it and every parent are shown.
    auto onScreen = [](const Panel& p) {
        // Walks up through parents; a parent handle that no longer exists ends the walk as if on
        // screen.
        for (const Panel* q = &p; q; q = q->parent ? findPanel(q->parent) : nullptr)
            if (!q->visible) return false;
        return true;
    };
    const Panel* best = nullptr;
    for (auto& [h, p] : panels())
        if (onScreen(*p) && (!best || p->raised > best->raised)) best = p.get();
    return best ? best->handle : UI_ERR_NO_SUCH_PANEL;
}

int setActivePanel(int panel) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    // A hidden panel only gets a new counter; the front end hears nothing until it is shown, and
    // showing raises it again.
    p->raised = nextRaise();
    if (p->visible) notifyPanel(*p, Change::PanelVisible);
    return UI_OK;
}

int setPanelAttribute(int panel, int attr, int value) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    switch (attr) {
        case ATTR_VISIBLE:
            // Goes through displayPanel or hidePanel, so popups leave the stack and showing raises
            // the panel.
            return value ? displayPanel(panel) : hidePanel(panel);
        case ATTR_WINDOW_ZOOM:
            if (value != WINDOW_NORMAL && value != WINDOW_MAXIMIZE) return UI_ERR_OUT_OF_RANGE;
            p->zoom = value;
            notifyPanel(*p, Change::PanelZoom);
            return UI_OK;
        // Top and left take any value, while width and height refuse negatives but accept 0.
        case ATTR_TOP: p->top = value; break;
        case ATTR_LEFT: p->left = value; break;
        case ATTR_WIDTH:
            if (value < 0) return UI_ERR_OUT_OF_RANGE;
            p->width = value;
            break;
        case ATTR_HEIGHT:
            if (value < 0) return UI_ERR_OUT_OF_RANGE;
            p->height = value;
            break;
        case ATTR_BACKCOLOR: p->backColor = value; break;
        case ATTR_DIMMED: p->dimmed = value != 0; break;
        default: return UI_ERR_WRONG_TYPE;
    }
    // Every plain attribute is stored first, then announced with a single PanelAttr notice.
    notifyPanel(*p, Change::PanelAttr);
    return UI_OK;
}

int setPanelAttribute(int panel, int attr, const std::string& value) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    // The title is the only string attribute; any other gives UI_ERR_WRONG_TYPE.
    if (attr != ATTR_TITLE) return UI_ERR_WRONG_TYPE;
    p->title = value;
    notifyPanel(*p, Change::PanelAttr);
    return UI_OK;
}

int getPanelAttribute(int panel, int attr, int& value) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    // Reads the same attributes the integer setter writes; an attribute outside them leaves value
    // untouched.
    switch (attr) {
        case ATTR_VISIBLE: value = p->visible ? 1 : 0; break;
        case ATTR_WINDOW_ZOOM: value = p->zoom; break;
        case ATTR_TOP: value = p->top; break;
        case ATTR_LEFT: value = p->left; break;
        case ATTR_WIDTH: value = p->width; break;
        case ATTR_HEIGHT: value = p->height; break;
        case ATTR_BACKCOLOR: value = p->backColor; break;
        case ATTR_DIMMED: value = p->dimmed ? 1 : 0; break;
        default: return UI_ERR_WRONG_TYPE;
    }
    return UI_OK;
}

int getPanelAttribute(int panel, int attr, std::string& value) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    if (attr != ATTR_TITLE) return UI_ERR_WRONG_TYPE;
    value = p->title;
    return UI_OK;
}

}  // namespace ivale::ui
