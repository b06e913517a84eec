#pragma once
// Scratch arrays of plain values for one computation over a mesh (smoothing
// normals). A page fault costs more than the work done on the page, so:
// arrays of a few megabytes come from a pool the thread keeps between calls
// (the many layers of a model reuse the same pages); larger arrays come
// straight from the kernel on a 2 MB boundary, offered for huge pages, and go
// back when done.

#include <cstddef>
#include <new>
#include <type_traits>

namespace scratch {

// Memory for bytes bytes, zeroed when asked; Give it back with the same size.
void* Take(std::size_t bytes, bool zeroed);
void Give(void* p, std::size_t bytes) noexcept;

// Bytes the calling thread's pool keeps for later calls.
std::size_t KeptBytes();

}  // namespace scratch

template <typename T>
class ScratchArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // n elements, all bits zero when zeroed, otherwise left as found.
    ScratchArray(std::size_t n, bool zeroed) : bytes(Bytes(n)), data(static_cast<T*>(scratch::Take(bytes, zeroed))) {}
    ~ScratchArray() { scratch::Give(data, bytes); }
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
    std::size_t bytes;
    T* data;
};
