// Warnings a computation returns with its result: the caller shows them (as
// popups with the given title, in order) or keeps them quiet.
#pragma once

#include <string>
#include <vector>

namespace ivale {

struct Warning {
    std::string title;  // the popup's kind: "!", "! Warning", "! Integration Error", ...
    std::string text;
    // Memory ended the computation: the caller, who knows what the
    // computation changed before, adds what was kept.
    bool memory = false;
};
using Warnings = std::vector<Warning>;

}  // namespace ivale
