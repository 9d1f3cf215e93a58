// The "? Help" popup that every control answers a right click with, and the
// form of a callback that does nothing but that.
#pragma once

#include "platform/ui/ui.h"

namespace ivale {

inline int helpPopup(const char* text) {
    ui::messagePopup("? Help", text);
    return 0;
}

// The body of a control callback: a commit runs the action; a right click
// shows the help text when there is one.
template <typename Action>
int onCommit(int event, const char* help, Action action) {
    if (event == ui::EVENT_COMMIT)
        action();
    else if (event == ui::EVENT_RIGHT_CLICK && help != nullptr)
        helpPopup(help);
    return 0;
}

}  // namespace ivale

// Defines and registers a control callback that only shows its help text.
#define IVALE_HELP_ONLY_CALLBACK(name, text)                                \
    int name(int, int, int event, void*, int, int) {                        \
        if (event == ::ivale::ui::EVENT_RIGHT_CLICK) ::ivale::helpPopup(text); \
        return 0;                                                           \
    }                                                                       \
    UI_CALLBACK(name)
