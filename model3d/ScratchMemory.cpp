#include "model3d/ScratchMemory.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace scratch {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size on, an array comes from the kernel.
constexpr std::size_t kMappedBytes = std::size_t{4} << 20;
// The most the pool keeps, and the most blocks it keeps.
constexpr std::size_t kKeptBytes = std::size_t{16} << 20;
constexpr std::size_t kKeptBlocks = 16;

// Heap blocks are rounded up to a power of two, so an array of a similar
// size finds the block of an earlier one.
std::size_t HeapBlockBytes(std::size_t bytes) { return std::bit_ceil(std::max<std::size_t>(bytes, 4096)); }

class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool()
    {
        for (std::size_t i = 0; i < count; ++i)
            std::free(blocks[i].p);
    }

    // A kept block of exactly this size, or null.
    void* Reuse(std::size_t blockBytes)
    {
        for (std::size_t i = 0; i < count; ++i)
            if (blocks[i].bytes == blockBytes) {
                void* p = blocks[i].p;
                kept -= blockBytes;
                blocks[i] = blocks[--count];
                return p;
            }
        return nullptr;
    }

    void Keep(void* p, std::size_t blockBytes) noexcept
    {
        if (kept + blockBytes > kKeptBytes || count == kKeptBlocks) {
            std::free(p);
            return;
        }
        blocks[count++] = {p, blockBytes};
        kept += blockBytes;
    }

    std::size_t Kept() const { return kept; }

private:
    struct Block {
        void* p;
        std::size_t bytes;
    };
    Block blocks[kKeptBlocks] = {};
    std::size_t count = 0;
    std::size_t kept = 0;
};

thread_local Pool pool;

#if defined(__linux__)
std::size_t PageBytes()
{
    static const std::size_t page = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t{4096};
    }();
    return page;
}

std::size_t RoundUp(std::size_t bytes, std::size_t page) { return (bytes + page - 1) / page * page; }
#endif

}  // namespace

void* Take(std::size_t bytes, bool zeroed)
{
#if defined(__linux__)
    if (bytes >= kMappedBytes) {
        const std::size_t page = PageBytes();
        // Mapped with a huge page of room to start on a boundary; the pages
        // come zeroed.
        const std::size_t mapped = bytes + kHugePage;
        void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            throw std::bad_alloc();
        const auto at = reinterpret_cast<std::uintptr_t>(m);
        const std::uintptr_t aligned = (at + kHugePage - 1) & ~(kHugePage - 1);
        // Only the room around the array goes back at once.
        if (aligned > at)
            munmap(m, aligned - at);
        const std::uintptr_t end = at + mapped;
        const std::uintptr_t used = aligned + RoundUp(bytes, page);
        if (end > used)
            munmap(reinterpret_cast<void*>(used), end - used);
#if defined(MADV_HUGEPAGE)
        (void)madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // only advice
#endif
        return reinterpret_cast<void*>(aligned);
    }
#endif
    const std::size_t blockBytes = HeapBlockBytes(bytes);
    void* p = pool.Reuse(blockBytes);
    if (!p) {
        p = std::malloc(blockBytes);
        if (!p)
            throw std::bad_alloc();
    }
    if (zeroed)
        std::memset(p, 0, bytes);
    return p;
}

void Give(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
#if defined(__linux__)
    if (bytes >= kMappedBytes) {
        munmap(p, RoundUp(bytes, PageBytes()));
        return;
    }
#endif
    pool.Keep(p, HeapBlockBytes(bytes));
}

std::size_t KeptBytes() { return pool.Kept(); }

}  // namespace scratch
