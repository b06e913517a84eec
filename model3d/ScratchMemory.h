#pragma once
// Scratch arrays of plain values for one computation over a mesh (smoothing
// normals). A page fault costs more than the work done on the page, so arrays
// of a megabyte or more come straight from the kernel in whole huge pages
// (offered as such), and the thread keeps the arrays it gave back, up to a
// bound, for its next computation: the many layers of a model reuse the same
// pages instead of faulting in new ones for each.

#include <cstddef>
#include <new>
#include <type_traits>

namespace scratch {

struct Block {
    void* p = nullptr;
    std::size_t bytes = 0;  // what the block holds; at least what was asked
};

// A block of at least bytes bytes, zeroed up to bytes when asked. Throws
// std::bad_alloc when there is no memory.
Block Take(std::size_t bytes, bool zeroed);
// Back to the thread's pool, or to the system when the pool is full.
void Give(Block block) noexcept;

// Bytes the calling thread's pool keeps for later computations.
std::size_t KeptBytes();

}  // namespace scratch

template <typename T>
class ScratchArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // n elements, all bits zero when zeroed, otherwise left as found.
    ScratchArray(std::size_t n, bool zeroed) : block(scratch::Take(Bytes(n), zeroed)), data(static_cast<T*>(block.p)) {}
    ~ScratchArray() { scratch::Give(block); }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T& operator[](std::size_t i) { return data[i]; }
    const T& operator[](std::size_t i) const { return data[i]; }

private:
    static std::size_t Bytes(std::size_t n)
    {
        // Bounded far below the overflow of the rounding done by Take.
        if (n > (std::size_t{1} << 46) / sizeof(T))
            throw std::bad_array_new_length();
        return (n == 0 ? 1 : n) * sizeof(T);
    }
    scratch::Block block;
    T* data;
};
