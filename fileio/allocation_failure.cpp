#include "fileio/allocation_failure.h"

namespace ivale {

namespace {
// Allocations left before the one a test asked to fail (negative: none).
long allocationsBeforeFailure = -1;
}  // namespace

void failAllocationAfter(long successes) { allocationsBeforeFailure = successes < 0 ? -1 : successes; }

bool allocationFailureInjected() {
    if (allocationsBeforeFailure < 0) return false;
    return allocationsBeforeFailure-- == 0;
}

}  // namespace ivale
