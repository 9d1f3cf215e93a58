// Allocation failures that tests ask for. The numerics' allocators and the
// graphs' copies of their plots ask here before they take a block, so that a
// test can make any one of them fail as an exhausted heap does and see the
// failure told and the program go on.
#pragma once

namespace ivale {

// The next `successes` allocations that ask succeed and the one after fails,
// once; a negative count takes a pending failure back.
void failAllocationAfter(long successes);

// Whether the allocation about to be made is the one a test asked to fail
// (each call counts one allocation while a failure is pending).
bool allocationFailureInjected();

}  // namespace ivale
