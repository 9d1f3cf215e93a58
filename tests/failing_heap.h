// A heap that fails as an exhausted one does, for the test programs that
// link tests/failing_heap.cpp (it replaces the global operator new and
// delete of the whole program). Two ways:
//   - one allocation fails: the one after `successes` more (each operator
//     new counts one), once, as at the moment memory ran out;
//   - the heap is exhausted: every allocation fails, but memory freed since
//     (operator delete) is given out again, as a heap gives back what it got.
// malloc itself (and what the C library and Qt's containers take from it)
// is left alone unless asked for (failMallocToo): then every malloc, calloc
// and realloc counts and fails as an operator new does, as when the C
// library's own allocations (a stream's, a formatted number's) find the heap
// empty.
#pragma once

#include <cstddef>

namespace ivale::testing {

// Allocations through operator new since the program started.
long newCalls();
// The allocation after `successes` more fails, once; -1 takes it back.
void failNewAfter(long successes);
// Whether the failure asked for came (and went).
bool newFailureCame();
// From now on every allocation fails but what freed memory covers; and back.
void exhaustHeap();
// The same from the allocation after `successes` more on (failNewAfter's
// failure is the first refused); -1 takes it back.
void exhaustHeapAfter(long successes);
void endExhaustion();
// Allocations refused since exhaustHeap.
long refusedAllocations();
// Whether malloc, calloc and realloc count and fail as well (false at start).
void failMallocToo(bool on);
bool mallocFailsToo();

// Scope: malloc failing as well for its length.
class MallocFailingToo {
public:
    MallocFailingToo() { failMallocToo(true); }
    ~MallocFailingToo() { failMallocToo(false); }
    MallocFailingToo(const MallocFailingToo&) = delete;
    MallocFailingToo& operator=(const MallocFailingToo&) = delete;
};

// Scope: an exhausted heap for its length.
class ExhaustedHeap {
public:
    ExhaustedHeap() { exhaustHeap(); }
    ~ExhaustedHeap() { endExhaustion(); }
    ExhaustedHeap(const ExhaustedHeap&) = delete;
    ExhaustedHeap& operator=(const ExhaustedHeap&) = delete;
};

}  // namespace ivale::testing
