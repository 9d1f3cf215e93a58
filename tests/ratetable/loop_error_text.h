// The loop error popup's text as the user reads it: the system's sentence,
// then the loop and the state or rate at fault.
#pragma once

#include <string>

namespace ivale::testing {

inline std::string loopErrorText(int loop, const std::string& fault) {
    return "There is an error in the specification of the loop constraints or loop rate constants. Loop " +
           std::to_string(loop) + ": " + fault;
}

}  // namespace ivale::testing
