#pragma once
// Where a pass that makes the meshes of placed elements stands between two
// slices (TObjectsManager::RebuildElementMeshes): the next position in the
// element list, and the catalogue elements found without a model, asked for
// once a pass and not once for each of their placed copies; and whether the
// pass has put a mesh into the scene or taken one out.
#include <cstddef>
#include <vector>

class TElement;

struct TElementMeshPass {
    std::size_t next = 0;
    std::vector<const TElement*> withoutModel;
    bool sceneChanged = false;
};
