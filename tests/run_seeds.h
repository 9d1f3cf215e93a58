// The random generator's seeds of run k of a test or benchmark that starts
// fits from many places, as a clock would seed them: every run its own
// start simplex, the same for every build.
#pragma once

#include "engine/random_numbers.h"

namespace ivale::testing {

inline void useRunSeeds(int k) {
    seed1 = 1000.0 + 37.0 * k;
    seed2 = 2000.0 + 53.0 * k;
    seed3 = 3000.0 + 71.0 * k;
}

}  // namespace ivale::testing
