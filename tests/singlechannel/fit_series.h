// A series of fits from many starts, each judged against the optimum its
// test computes independently: a fit ends at the optimum, or it says in a
// "! Warning" that its result is not to be trusted.
#pragma once

#include <cstdio>
#include <string>

#include "platform/ui/ui_test.h"

namespace ivale::testing {

// A "! Warning" shown since the popups were last cleared says that a fit's
// result is not to be trusted.
inline bool saysNotToBeTrusted() {
    for (const auto& p : ui::test::popups())
        if (p.title == "! Warning" && p.text.find("not to be trusted") != std::string::npos) return true;
    return false;
}

struct FitSeries {
    int fits = 0, atOptimum = 0, marked = 0;
    // Counts the fit just ended, whose result box shows `result`; true when
    // it is at the optimum or says it is not to be trusted, and shows 1
    // (converged) only without such a warning.
    bool record(bool atTheOptimum, int result) {
        const bool doubted = saysNotToBeTrusted();
        ++fits;
        atOptimum += atTheOptimum;
        marked += doubted && !atTheOptimum;
        return (atTheOptimum || doubted) && !(doubted && result == 1);
    }
    void report(const char* optimum) const {
        std::printf("[   INFO   ] %d of %d fits at the %s, %d away from it and marked\n", atOptimum, fits, optimum,
                    marked);
    }
};

}  // namespace ivale::testing
