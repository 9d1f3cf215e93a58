// The replaced global operator new and delete, and malloc, calloc, realloc
// and free, of tests/failing_heap.h. Both take their memory from the C
// library's own allocator (its __libc_ entry points), so that an operator new
// counts once however malloc is set.
#include "tests/failing_heap.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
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
std::atomic<bool> mallocToo{false};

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

}  // namespace
}  // namespace ivale::testing

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace ivale::testing {
namespace {

void* allocate(std::size_t size, bool nothrow) {
    if (size == 0) size = 1;
    void* p = refuse(size) ? nullptr : __libc_malloc(size);
    if (!p && !nothrow) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::size_t alignment, bool nothrow) {
    if (size == 0) size = 1;
    void* p = nullptr;
    if (!refuse(size)) {
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        p = __libc_memalign(alignment, rounded);
    }
    if (!p && !nothrow) throw std::bad_alloc();
    return p;
}

void release(void* p) {
    if (!p) return;
    if (exhausted.load(std::memory_order_relaxed))
        freedBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}

// Whether a malloc of `size` bytes is refused now (counted only while malloc
// fails too).
bool refuseMalloc(std::size_t size) { return mallocToo.load(std::memory_order_relaxed) && refuse(size); }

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
void failMallocToo(bool on) { mallocToo = on; }
bool mallocFailsToo() { return mallocToo.load(); }

}  // namespace ivale::testing

using ivale::testing::allocate;
using ivale::testing::refuseMalloc;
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

// The C library's allocator, through the same count and failure while malloc
// fails too. (A refused one sets errno as the C library's own does.)
extern "C" {
void* malloc(std::size_t size) {
    if (refuseMalloc(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    if (refuseMalloc(count * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    // A realloc to nothing frees; one that grows a block asks for memory.
    if (p && size == 0) return __libc_realloc(p, size);
    if (refuseMalloc(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, size);
}
void free(void* p) {
    // Memory malloc gave back counts as freed only while malloc counts.
    if (ivale::testing::mallocFailsToo())
        release(p);
    else
        __libc_free(p);
}
}
