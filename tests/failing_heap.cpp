// The replaced global operator new and delete of tests/failing_heap.h.
#include "tests/failing_heap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace ivale::testing {

namespace {

std::atomic<long> calls{0};
std::atomic<long> beforeFailure{-1};   // allocations left before the one that fails; -1: none
std::atomic<bool> failureCame{false};
std::atomic<bool> exhausted{false};
std::atomic<bool> exhaustAtFailure{false};   // the failure asked for exhausts the heap from there on
std::atomic<long long> freedBytes{0};  // given back since the heap was exhausted, not yet given out again
std::atomic<long> refused{0};

// Whether an allocation of `size` bytes is refused now.
bool refuse(std::size_t size) {
    calls.fetch_add(1, std::memory_order_relaxed);
    long left = beforeFailure.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (beforeFailure.compare_exchange_weak(left, left - 1)) {
            if (left == 0) {
                failureCame = true;
                if (exhaustAtFailure.exchange(false)) {
                    freedBytes = 0;
                    refused = 1;
                    exhausted = true;
                }
                return true;
            }
            break;
        }
    }
    if (!exhausted.load(std::memory_order_relaxed)) return false;
    long long freed = freedBytes.load();
    while (freed >= static_cast<long long>(size))
        if (freedBytes.compare_exchange_weak(freed, freed - static_cast<long long>(size))) return false;
    refused.fetch_add(1);
    return true;
}

void* allocate(std::size_t size, bool nothrow) {
    if (size == 0) size = 1;
    void* p = refuse(size) ? nullptr : std::malloc(size);
    if (!p && !nothrow) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::size_t alignment, bool nothrow) {
    if (size == 0) size = 1;
    void* p = nullptr;
    if (!refuse(size)) {
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        p = std::aligned_alloc(alignment, rounded);
    }
    if (!p && !nothrow) throw std::bad_alloc();
    return p;
}

void release(void* p) {
    if (!p) return;
    if (exhausted.load(std::memory_order_relaxed))
        freedBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

}  // namespace

long newCalls() { return calls.load(); }
void failNewAfter(long successes) {
    failureCame = false;
    exhaustAtFailure = false;
    beforeFailure = successes < 0 ? -1 : successes;
}
void exhaustHeapAfter(long successes) {
    failNewAfter(successes);
    exhaustAtFailure = successes >= 0;
}
bool newFailureCame() { return failureCame.load(); }
void exhaustHeap() {
    freedBytes = 0;
    refused = 0;
    exhausted = true;
}
void endExhaustion() {
    exhaustAtFailure = false;
    exhausted = false;
}
long refusedAllocations() { return refused.load(); }

}  // namespace ivale::testing

using ivale::testing::allocate;
using ivale::testing::allocateAligned;
using ivale::testing::release;

void* operator new(std::size_t size) { return allocate(size, false); }
void* operator new[](std::size_t size) { return allocate(size, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, true); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, std::size_t(a), false); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, std::size_t(a), false); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(size, std::size_t(a), true);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(size, std::size_t(a), true);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
