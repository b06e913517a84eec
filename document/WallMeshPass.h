#pragma once
// Where making the walls' meshes stands between two slices of an open
// (TObjectsManager::CreateWalls3D with a pass): the walls made so far, the
// mesh of the one being made, its decorative tiles still to hang on it, and
// the walls whose tiles are fitted to their grids so far. A wall of
// thousands of openings or of a hundred thousand decorative tiles takes
// many slices; the scene is half-way meanwhile.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "walls/Walls.h"

class TLoadedTileTextureListItem;
class TObject3D;
class TObject3DLayer;
class TTileObject3DLayer;
class TVirtualGridCreator;
class TWallSegment;

// One wall's decorative tiles fitted to its grids as they are now: the grids
// placed, then each tile's faces made again (a few at a time), then the ones
// that still have a cell hung on the mesh and the others taken off.
struct TWallInsertsRelay {
    int stage = 0;  // 0: the grids, 1: the faces, 2: hung on the mesh
    int zone = 0;
    TTileObject3DLayer* last = nullptr;  // the last tile of the zone done
    TVirtualGridCreator* grids[6] = {};
    std::vector<std::pair<TTileObject3DLayer*, int>> kept;  // with their zones
    std::vector<TTileObject3DLayer*> gone;
    // Hanging them: where the mesh's layers lie (once those gone are taken
    // off), and how many of the kept are hung so far.
    TMeshLayerPlaces onMesh;
    std::size_t hung = 0;
    bool attached = false;
};

struct TWallMeshPass {
    bool begun = false;
    std::size_t next = 0;     // the next wall to make
    std::unique_ptr<TWallMeshBuild> building;  // wall next - 1's mesh, begun
    bool hanging = false;     // the tiles of wall next - 1 are being hung
    int zone = 0;             // on which of its zones
    TLoadedTileTextureListItem* item = nullptr;  // the last listed tile hung there
    TMeshLayerPlaces onMesh;  // where the mesh's layers lie
    std::size_t relaid = 0;   // the next wall whose tiles are fitted
    TWallInsertsRelay relay;  // that wall's, begun
    std::unique_ptr<TTileLayer3DList::AddingMany> adding;
    // Walls whose meshes fit them keep them (a rebuild after edits of
    // shapes alone); those kept.
    bool keepFitting = false;
    std::unordered_set<const TWallSegment*> kept;
};

// The walls made again for files that came (TObjectsManager::TakeArrivedFiles),
// one at a time over turns of the event loop: each wall's mesh made in a
// turn, then its decorative tiles fitted and hung on it over as many as it
// takes. An edit between two turns (or a mesh made anew meanwhile) has the
// wall's tiles fitted again from the start.
struct TArrivedWallsPass {
    std::vector<TWallSegment*> due;  // still to make, in turn
    TWallSegment* wall = nullptr;    // the one whose tiles are being fitted
    const TObject3D* mesh = nullptr; // its mesh they are fitted to
    TWallInsertsRelay relay;
    std::uint64_t edits = 0;         // the model's edits begun at the last slice
    bool Pending() const { return wall || !due.empty(); }
};
