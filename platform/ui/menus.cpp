// Menu bars: created with their panel from the resource file; items carry
// dimmed and checked states and a menu callback.
#include "platform/ui/runtime.h"

namespace ivale::ui {
namespace detail {
namespace {

// Every live menu bar, keyed by its handle. The map owns each bar, so erasing or clearing it
// destroys the bar and leaves any pointer from findMenuBar dangling.
std::map<int, std::unique_ptr<MenuBar>>& bars() {
    static std::map<int, std::unique_ptr<MenuBar>> m;
    return m;
}

// Handles start at 1 and only grow, so a destroyed bar's handle is never handed out again, even
// after resetMenuBars.
int& nextBarHandle() {
    static int h = 1;
    return h;
}

}  // namespace

// A linear search over the flat entry list. Separators are skipped, so their ids never match,
// while menu headers can be found and so can take the dimmed attribute.
MenuItemState* MenuBar::find(int id) {
    for (auto& e : entries)
        if (e.id == id && !e.separator) return &e;
    return nullptr;
}

MenuBar* findMenuBar(int handle) {
    auto it = bars().find(handle);
    return it == bars().end() ? nullptr : it->second.get();
}

// Flattens the declaration into one list, each menu's header entry followed by its items, so two
// menus of three items give eight entries. Missing item settings fall back to empty or zero, and
// an unregistered callback name gives a null callback.
int createMenuBar(const res::MenuBarDecl& decl, int panel) {
    auto bar = std::make_unique<MenuBar>();
    bar->handle = nextBarHandle()++;
    bar->panel = panel;
    bar->name = decl.name;
    for (const auto& m : decl.menus) {
        MenuItemState ms;
        ms.id = m.id;
        ms.name = m.name;
        ms.label = m.label;
        ms.isMenu = true;
        bar->entries.push_back(ms);
        for (const auto& it : m.items) {
            MenuItemState is;
            is.id = it.id;
            is.name = it.name;
            is.label = it.label;
            is.separator = it.separator;
            is.key = res::settingText(it.settings, "key", "");
            is.checked = res::settingInt(it.settings, "checked", 0) != 0;
            is.dimmed = res::settingInt(it.settings, "dimmed", 0) != 0;
            is.callbackName = res::settingText(it.settings, "callback", "");
            is.callback = is.callbackName.empty() ? nullptr : findMenuCallback(is.callbackName);
            // The integer "data" setting travels inside the pointer-sized callback data; it is not
            // an address.
            is.callbackData =
                reinterpret_cast<void*>(static_cast<intptr_t>(res::settingInt(it.settings, "data", 0)));
            bar->entries.push_back(is);
        }
    }
    // The handle is read before the move, because bar is null afterwards.
    const int h = bar->handle;
    bars()[h] = std::move(bar);
    return h;
}

void destroyMenuBar(int handle) { bars().erase(handle); }

void resetMenuBars() { bars().clear(); }

}  // namespace detail

using namespace detail;

int getPanelMenuBar(int panel) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    return p->menuBar;
}

int setMenuBarAttribute(int menuBar, int item, int attr, int value) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    MenuBar* bar = findMenuBar(menuBar);
    if (!bar) return UI_ERR_NO_SUCH_PANEL;
    MenuItemState* it = bar->find(item);
    if (!it) return UI_ERR_NO_SUCH_CONTROL;
    // Menu headers can only be dimmed: asking to check one gives UI_ERR_WRONG_TYPE, as does any
    // other attribute.
    if (attr == ATTR_DIMMED) it->dimmed = value != 0;
    else if (attr == ATTR_CHECKED && !it->isMenu) it->checked = value != 0;
    else return UI_ERR_WRONG_TYPE;
    frontend()->menuChanged(*bar, item);
    return UI_OK;
}

int getMenuBarAttribute(int menuBar, int item, int attr, int& value) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    MenuBar* bar = findMenuBar(menuBar);
    if (!bar) return UI_ERR_NO_SUCH_PANEL;
    MenuItemState* it = bar->find(item);
    if (!it) return UI_ERR_NO_SUCH_CONTROL;
    if (attr == ATTR_DIMMED) value = it->dimmed ? 1 : 0;
    else if (attr == ATTR_CHECKED && !it->isMenu) value = it->checked ? 1 : 0;
    else return UI_ERR_WRONG_TYPE;
    return UI_OK;
}

}  // namespace ivale::ui
