// Scratch arrays: zeroed when asked, whether the memory is new, reused from
// the thread's pool or mapped from the kernel; the pool keeps a bounded amount.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "model3d/ScratchMemory.h"

namespace {

bool AllZero(const std::uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

TEST(ScratchMemory, ZeroedArraysAreZeroWhereverTheMemoryComesFrom)
{
    // Small (heap, then reused from the pool) and large (mapped) sizes; each
    // taken, scribbled over, given back, and taken again zeroed.
    for (std::size_t bytes : {std::size_t{1}, std::size_t{4096}, std::size_t{300'000}, std::size_t{3'000'000},
                              std::size_t{6'000'000}}) {
        SCOPED_TRACE(bytes);
        for (int round = 0; round < 3; ++round) {
            const scratch::Block b = scratch::Take(bytes, true);
            ASSERT_NE(b.p, nullptr);
            ASSERT_GE(b.bytes, bytes);
            auto* p = static_cast<std::uint8_t*>(b.p);
            EXPECT_TRUE(AllZero(p, bytes));
            std::memset(p, 0xAB, b.bytes);
            scratch::Give(b);
        }
    }
    // Through the array type: elements written, the next zeroed array of the
    // same size reads zero again.
    for (int round = 0; round < 2; ++round) {
        ScratchArray<std::uint32_t> a(50'000, true);
        for (std::size_t i = 0; i < 50'000; ++i) {
            ASSERT_EQ(a[i], 0u);
            a[i] = 0xFFFFFFFFu;
        }
    }
}

TEST(ScratchMemory, LargeArraysStartOnAHugePageBoundaryAndThePoolStaysBounded)
{
    {
        ScratchArray<double> big(1'000'000, false);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&big[0]) % (std::size_t{2} << 20), 0u);
        big[999'999] = 1.0;  // the whole array is usable
    }
    // Many arrays alive at once, then all given back: the pool keeps at most 32 MB.
    {
        std::vector<std::unique_ptr<ScratchArray<std::uint8_t>>> alive;
        for (int i = 0; i < 40; ++i)
            alive.push_back(std::make_unique<ScratchArray<std::uint8_t>>(std::size_t{1} << 21, false));
    }
    EXPECT_LE(scratch::KeptBytes(), std::size_t{32} << 20);
    EXPECT_GT(scratch::KeptBytes(), 0u);
    // Another thread has a pool of its own, empty to begin with.
    std::size_t other = 1;
    std::thread([&] { other = scratch::KeptBytes(); }).join();
    EXPECT_EQ(other, 0u);
}

}  // namespace
