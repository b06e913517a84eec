#pragma once
// Where assigning the doors and windows to the walls they stand in
// (TObjectsManager::AssignInWallElementsToWalls with a pass) stands between
// two slices of an open: the walls near each part of the plan, and the next
// element to test.
#include <cstddef>
#include <memory>

class TWallCells;

struct TInWallPass {
    TInWallPass();
    ~TInWallPass();
    TInWallPass(const TInWallPass&) = delete;
    TInWallPass& operator=(const TInWallPass&) = delete;
    std::unique_ptr<TWallCells> cells;
    std::size_t next = 0;  // in the element list
};
