#pragma once
// TFaceStore: where a layer's faces live. Faces the layer makes itself are
// built in place in blocks (a block per reservation, so a mesh read from a
// file is one allocation, not one per face); faces handed over on the heap are
// kept as they are. No face ever moves: a face's address stays valid until
// the store lets it go.

#include <cstddef>
#include <memory>
#include <vector>

#include "model3d/Face3D.h"

class TFaceStore {
public:
    TFaceStore() = default;
    ~TFaceStore();
    TFaceStore(const TFaceStore&) = delete;
    TFaceStore& operator=(const TFaceStore&) = delete;

    // Room for n more faces made by Make without another allocation.
    void Reserve(std::size_t n);
    // A default-constructed face in the store's own blocks.
    TFace3D* Make();
    // Takes over a face made with new.
    void Adopt(TFace3D* face);
    // The face back as its owner's, when it was adopted; null for a face made
    // in place (it stays, unused, until the store is cleared).
    std::unique_ptr<TFace3D> ReleaseAdopted(TFace3D* face);
    // Every face destroyed and every block freed. With keepAdopted the adopted
    // faces are let go without deleting (whoever handed them over still holds them).
    void Clear(bool keepAdopted = false);
    // Bytes the store holds: the blocks (made or not) and the adopted faces.
    std::size_t BytesHeld() const;

private:
    struct Block {
        TFace3D* data = nullptr;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };
    void AddBlock(std::size_t capacity);

    std::vector<Block> blocks;  // Make fills the last one
    std::vector<std::unique_ptr<TFace3D>> adopted;
    std::size_t made = 0;  // faces made in place, all blocks together
};
