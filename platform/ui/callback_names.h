// Registers one callback under a family of numbered names, e.g.
// "FxnK1on" .. "FxnK31on" or "OnOff_State_1" .. "OnOff_State_20": the
// resource file binds each member of a control family by its own name, and
// the callback tells the members apart by their control id.
#pragma once

#include <deque>
#include <string>

#include "platform/ui/ui.h"

namespace ivale {

inline bool registerNumberedCallbacks(const std::string& prefix, const std::string& suffix,
                                      int first, int last, ui::CtrlCallback fn) {
    // the names live as long as the program, whatever the registry keeps
    static std::deque<std::string> names;
    bool ok = true;
    for (int n = first; n <= last; ++n) {
        names.push_back(prefix + std::to_string(n) + suffix);
        ok = ui::registerCallback(names.back().c_str(), fn) && ok;
    }
    return ok;
}

}  // namespace ivale
