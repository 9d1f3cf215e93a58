// Storage for a record that grows value by value to a size not known in
// advance: fixed blocks of 2 MB, allocated as the record grows and never
// moved, so that growing copies nothing, and left uninitialised, since every
// value is written when it is taken. The system is asked for each block as
// one large page: a block's first write then costs one page fault, not 512
// (on a virtual machine a fault of a small page can cost 30 us, and a record
// of tens of megabytes spent more time in faults than in its integration).
// Clearing keeps the blocks: a record filled again reuses the memory it has
// already touched.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/allocators.h"

namespace ivale {

template <class T>
class BlockStore {
public:
    static constexpr std::size_t BLOCK_SIZE = LARGE_PAGE_BYTES / sizeof(T);  // values per block

    // Empties the store; its blocks stay for the next filling.
    void clear() {
        block_ = 0;
        used_ = 0;
        size_ = 0;
    }

    // Empties the store and hands its blocks back to the system.
    void release() {
        clear();
        blocks_.clear();
        blocks_.shrink_to_fit();
    }

    // Room for `count` values (at most BLOCK_SIZE) side by side, not
    // initialised. A run that does not fit the rest of the block starts the
    // next one. When the system has no memory for a new block, the
    // AllocationFailure of largePageBlock is thrown and the store is as it
    // was.
    T* take(std::size_t count) {
        if (used_ + count > BLOCK_SIZE) {
            ++block_;
            used_ = 0;
        }
        if (block_ == blocks_.size()) {
            // Held before the list grows: a list that cannot grow lets it go.
            std::unique_ptr<T, Free> block(static_cast<T*>(largePageBlock(LARGE_PAGE_BYTES)));
            blocks_.push_back(std::move(block));
        }
        T* out = blocks_[block_].get() + used_;
        used_ += count;
        size_ += count;
        return out;
    }

    // Appends one value. In a store filled only by `push`, value i is
    // (*this)[i].
    void push(const T& value) { *take(1) = value; }
    T& operator[](std::size_t i) { return blocks_[i / BLOCK_SIZE].get()[i % BLOCK_SIZE]; }
    const T& operator[](std::size_t i) const { return blocks_[i / BLOCK_SIZE].get()[i % BLOCK_SIZE]; }

    std::size_t size() const { return size_; }  // values taken since the last clear
    bool empty() const { return size_ == 0; }

private:
    struct Free {
        void operator()(T* block) const { std::free(block); }
    };
    std::vector<std::unique_ptr<T, Free>> blocks_;
    std::size_t block_ = 0;  // block being filled
    std::size_t used_ = 0;   // values taken from it
    std::size_t size_ = 0;
};

}  // namespace ivale
