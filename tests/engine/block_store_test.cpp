// The block store: values stay where they were put while the store grows
// over many blocks, and a store cleared and filled again reuses its blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/block_store.h"

namespace ivale {
namespace {

TEST(BlockStore, ValuesStayInPlaceAcrossBlocks) {
    BlockStore<std::int64_t> store;
    const std::size_t count = 3 * BlockStore<std::int64_t>::BLOCK_SIZE + 17;
    std::vector<std::int64_t*> where;
    for (std::size_t i = 0; i < count; ++i) {
        store.push(static_cast<std::int64_t>(i) * 7 - 3);
        where.push_back(&store[i]);
    }
    ASSERT_EQ(store.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(store[i], static_cast<std::int64_t>(i) * 7 - 3) << i;
        ASSERT_EQ(where[i], &store[i]) << i;
    }
}

TEST(BlockStore, RunsAreWholeAndStartANewBlockWhenTheyDoNotFit) {
    BlockStore<float> store;
    const std::size_t block = BlockStore<float>::BLOCK_SIZE;
    std::vector<float*> runs;
    for (std::size_t r = 0; r < block / 30 + 10; ++r) {
        float* run = store.take(60);
        for (int k = 0; k < 60; ++k) run[k] = static_cast<float>(r) + 0.01f * k;
        runs.push_back(run);
    }
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (int k = 0; k < 60; ++k) ASSERT_EQ(runs[r][k], static_cast<float>(r) + 0.01f * k) << r << " " << k;
    // A run never straddles two blocks: its values lie side by side.
    const std::uintptr_t blockBytes = LARGE_PAGE_BYTES;
    for (float* run : runs) {
        const auto first = reinterpret_cast<std::uintptr_t>(run), last = reinterpret_cast<std::uintptr_t>(run + 59);
        EXPECT_EQ(first / blockBytes, last / blockBytes);
    }
}

TEST(BlockStore, ClearedStoreReusesItsBlocks) {
    BlockStore<double> store;
    const std::size_t count = 2 * BlockStore<double>::BLOCK_SIZE + 5;
    std::vector<double*> before;
    for (std::size_t i = 0; i < count; ++i) {
        store.push(1.0);
        before.push_back(&store[i]);
    }
    store.clear();
    EXPECT_TRUE(store.empty());
    for (std::size_t i = 0; i < count; ++i) {
        store.push(static_cast<double>(i));
        ASSERT_EQ(&store[i], before[i]) << i;
        ASSERT_EQ(store[i], static_cast<double>(i));
    }
}

}  // namespace
}  // namespace ivale
