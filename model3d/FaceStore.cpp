#include "model3d/FaceStore.h"

#include <algorithm>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Blocks of at least this size start on a 2 MB boundary and are offered to the
// kernel for huge pages: a large model then costs a few hundred page faults
// instead of hundreds of thousands.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlockBytes = 2 * kHugePage;
// The first block of a store that grows face by face.
constexpr std::size_t kFirstBlockFaces = 4;

std::align_val_t BlockAlignment(std::size_t bytes)
{
    return std::align_val_t{bytes >= kLargeBlockBytes ? kHugePage : alignof(TFace3D)};
}

}  // namespace

TFaceStore::~TFaceStore() { Clear(); }

void TFaceStore::AddBlock(std::size_t capacity)
{
    const std::size_t bytes = capacity * sizeof(TFace3D);
    void* p = ::operator new(bytes, BlockAlignment(bytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kLargeBlockBytes)
        (void)madvise(p, bytes, MADV_HUGEPAGE);  // only advice: refused, the block works as it is
#endif
    Block b;
    b.data = static_cast<TFace3D*>(p);
    b.capacity = capacity;
    try {
        blocks.push_back(b);
    } catch (...) {
        ::operator delete(p, BlockAlignment(bytes));
        throw;
    }
}

void TFaceStore::Reserve(std::size_t n)
{
    if (n == 0)
        return;
    if (!blocks.empty() && blocks.back().capacity - blocks.back().used >= n)
        return;
    // Whatever room the last block had left stays unused: untouched memory.
    AddBlock(n);
}

TFace3D* TFaceStore::Make()
{
    if (blocks.empty() || blocks.back().used == blocks.back().capacity)
        AddBlock(std::max(kFirstBlockFaces, made));  // the store doubles
    Block& b = blocks.back();
    TFace3D* f = ::new (static_cast<void*>(b.data + b.used)) TFace3D;
    ++b.used;
    ++made;
    return f;
}

void TFaceStore::Adopt(TFace3D* face)
{
    if (face)
        adopted.emplace_back(face);
}

std::unique_ptr<TFace3D> TFaceStore::ReleaseAdopted(TFace3D* face)
{
    for (auto it = adopted.rbegin(); it != adopted.rend(); ++it)
        if (it->get() == face) {
            std::unique_ptr<TFace3D> out = std::move(*it);
            adopted.erase(std::next(it).base());
            return out;
        }
    return nullptr;
}

void TFaceStore::Clear(bool keepAdopted)
{
    for (Block& b : blocks) {
        std::destroy_n(b.data, b.used);
        ::operator delete(static_cast<void*>(b.data), BlockAlignment(b.capacity * sizeof(TFace3D)));
    }
    blocks.clear();
    blocks.shrink_to_fit();
    made = 0;
    if (keepAdopted)
        for (auto& f : adopted)
            (void)f.release();
    adopted.clear();
    adopted.shrink_to_fit();
}

std::size_t TFaceStore::BytesHeld() const
{
    std::size_t bytes = blocks.capacity() * sizeof(Block) + adopted.capacity() * sizeof(adopted[0]);
    for (const Block& b : blocks)
        bytes += b.capacity * sizeof(TFace3D);
    return bytes + adopted.size() * sizeof(TFace3D);
}
