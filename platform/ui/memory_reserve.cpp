// The memory kept aside for the messages that tell that memory ran out. See
// "Memory that ran out" in ui.h.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/ui/runtime.h"

namespace ivale::ui {

namespace {

// Enough for a message window and its text, however the heap stands: the
// block is never written, so it takes address space but no memory of its
// own until it is let go of.
constexpr std::size_t RESERVE_BYTES = std::size_t(16) << 20;

void*& reserve() {
    static void* block = nullptr;
    return block;
}

}  // namespace

void keepMemoryReserve() noexcept {
    if (reserve()) return;
    reserve() = ::operator new(RESERVE_BYTES, std::nothrow);
}

void letGoOfMemoryReserve() noexcept {
    ::operator delete(reserve());
    reserve() = nullptr;
}

bool memoryReserveHeld() noexcept { return reserve() != nullptr; }

void memoryMessageLost(const char* title) noexcept {
    // Standard error takes the text without a buffer of the heap's.
    std::fputs(title, stderr);
    std::fputs(": not enough memory even to say that memory ran out\n", stderr);
}

void memoryMessage(const char* title, const std::string& prepared) noexcept {
    letGoOfMemoryReserve();
    try {
        const std::string t = title;
        detail::frontend()->messagePopup(t, prepared);
    } catch (...) {
        memoryMessageLost(title);
    }
    keepMemoryReserve();
}

}  // namespace ivale::ui
