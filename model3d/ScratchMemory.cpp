#include "model3d/ScratchMemory.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace scratch {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size on, a block is mapped from the kernel in whole huge pages.
constexpr std::size_t kMappedBytes = std::size_t{1} << 20;
// The most the pool keeps, and the most blocks it keeps.
constexpr std::size_t kKeptBytes = std::size_t{32} << 20;
constexpr std::size_t kKeptBlocks = 16;

bool Mapped(std::size_t blockBytes)
{
#if defined(__linux__)
    return blockBytes >= kMappedBytes;
#else
    (void)blockBytes;
    return false;
#endif
}

// Small blocks are rounded up to a power of two and large ones to whole huge
// pages, so an array of a similar size finds the block of an earlier one.
std::size_t BlockBytes(std::size_t bytes)
{
    if (bytes < kMappedBytes || !Mapped(kMappedBytes))
        return std::bit_ceil(std::max<std::size_t>(bytes, 4096));
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void* Allocate(std::size_t blockBytes)
{
#if defined(__linux__)
    if (Mapped(blockBytes)) {
        // A huge page more than needed, so the block can start on a boundary;
        // the room before and after goes back at once. The pages come zeroed.
        const std::size_t mapped = blockBytes + kHugePage;
        void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            throw std::bad_alloc();
        const auto at = reinterpret_cast<std::uintptr_t>(m);
        const std::uintptr_t aligned = (at + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > at)
            munmap(m, aligned - at);
        if (at + mapped > aligned + blockBytes)
            munmap(reinterpret_cast<void*>(aligned + blockBytes), at + mapped - (aligned + blockBytes));
#if defined(MADV_HUGEPAGE)
        (void)madvise(reinterpret_cast<void*>(aligned), blockBytes, MADV_HUGEPAGE);  // only advice
#endif
        return reinterpret_cast<void*>(aligned);
    }
#endif
    void* p = std::malloc(blockBytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void Release(Block b) noexcept
{
#if defined(__linux__)
    if (Mapped(b.bytes)) {
        munmap(b.p, b.bytes);
        return;
    }
#endif
    std::free(b.p);
}

class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool()
    {
        for (std::size_t i = 0; i < count; ++i)
            Release(blocks[i]);
    }

    // The smallest kept block of at least blockBytes and at most twice that,
    // taken out of the pool; an empty block when there is none.
    Block Reuse(std::size_t blockBytes)
    {
        std::size_t best = count;
        for (std::size_t i = 0; i < count; ++i)
            if (blocks[i].bytes >= blockBytes && blocks[i].bytes / 2 <= blockBytes &&
                (best == count || blocks[i].bytes < blocks[best].bytes))
                best = i;
        if (best == count)
            return {};
        const Block b = blocks[best];
        kept -= b.bytes;
        blocks[best] = blocks[--count];
        return b;
    }

    // Kept for later when it fits; the oldest blocks make room for a new
    // one, so the pool holds what the last computations used.
    void Keep(Block b) noexcept
    {
        if (b.bytes > kKeptBytes) {
            Release(b);
            return;
        }
        while (count > 0 && (kept + b.bytes > kKeptBytes || count == kKeptBlocks)) {
            Release(blocks[0]);
            kept -= blocks[0].bytes;
            std::move(blocks + 1, blocks + count, blocks);
            --count;
        }
        blocks[count++] = b;
        kept += b.bytes;
    }

    std::size_t Kept() const { return kept; }

private:
    Block blocks[kKeptBlocks] = {};  // oldest first
    std::size_t count = 0;
    std::size_t kept = 0;
};

thread_local Pool pool;

}  // namespace

Block Take(std::size_t bytes, bool zeroed)
{
    const std::size_t blockBytes = BlockBytes(bytes);
    Block b = pool.Reuse(blockBytes);
    if (b.p) {
        if (zeroed)
            std::memset(b.p, 0, bytes);
        return b;
    }
    b.p = Allocate(blockBytes);
    b.bytes = blockBytes;
    if (zeroed && !Mapped(blockBytes))
        std::memset(b.p, 0, bytes);
    return b;
}

void Give(Block block) noexcept
{
    if (block.p)
        pool.Keep(block);
}

std::size_t KeptBytes() { return pool.Kept(); }

}  // namespace scratch
