#include "platform/cleared_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

TEST(ClearMemory, ZeroesExactlyTheBlockWhateverItsPlaceAndSize) {
    // Small blocks, blocks that hold whole pages with ragged ends, and one that starts on a
    // page; bytes on either side stay as they were.
    const std::size_t page = 4096;
    struct Case {
        std::size_t offset;
        std::size_t size;
    };
    const Case cases[] = {
        {1, 10}, {0, 3 * page}, {7, 40 * page + 123}, {page - 1, 64 * page + 2}, {0, 100 * page}};
    for (const Case& c : cases) {
        std::vector<unsigned char> memory(c.offset + c.size + 3 * page, 0xAB);
        // Page-aligned base inside the vector, so that `offset` decides the alignment.
        auto address = reinterpret_cast<std::uintptr_t>(memory.data());
        std::size_t base = (page - address % page) % page;
        unsigned char* block = memory.data() + base + c.offset;
        ClearMemory(block, c.size);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < c.size; ++i) wrong += block[i] != 0;
        EXPECT_EQ(wrong, 0u) << c.offset << "+" << c.size;
        if (block > memory.data()) {
            EXPECT_EQ(block[-1], 0xAB) << c.offset << "+" << c.size;
        }
        EXPECT_EQ(block[c.size], 0xAB) << c.offset << "+" << c.size;
        // The memory stays writable.
        block[c.size / 2] = 1;
        EXPECT_EQ(block[c.size / 2], 1);
    }
}
