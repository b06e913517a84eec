/*
 * Static forwarders that fetch the placement service from the given manager on each call and pass
 * the arguments on unchanged. They keep no state, so a test sees just the one step's result.
 */
#pragma once
// Placement's steps that move, turn or raise an element, which the document
// keeps to itself (each an edit of the model): the tests check one step alone.
#include "document/ObjectsManager.h"

class TPlacementTestAccess {
public:
    static bool TurnTowardsNearestWall(TObjectsManager& d, TElementEx* element, int px, int py)
    {
        return d.Services().Placement().TurnTowardsNearestWall(element, px, py);
    }
    // The point is a non-const reference, so the step may change it and callers need a variable.
    // In a 4000 by 3000 room, a door's point at (2000, 1500) gives false, at (2000, 900) true.
    static bool SnapIntoWallPlane(TObjectsManager& d, TElementEx* element, int px, Punkt& point, int py)
    {
        return d.Services().Placement().SnapIntoWallPlane(element, px, point, py);
    }
    static void MoveElementTo(TObjectsManager& d, TElementEx* element, int x, int y)
    {
        d.Services().Placement().MoveElementTo(element, x, y);
    }
    static bool SnapCupboardElevation(TObjectsManager& d, TElementEx* element)
    {
        return d.Services().Placement().SnapCupboardElevation(element);
    }
    // Cupboard first, part second: both have one type, so a swap still compiles.
    static bool SnapCode7Elevation(TObjectsManager& d, TElementEx* baseCupboard, TElementEx* part)
    {
        return d.Services().Placement().SnapCode7Elevation(baseCupboard, part);
    }
    static bool SnapCode5Elevation(TObjectsManager& d, TElementEx* baseCupboard, TElementEx* part)
    {
        return d.Services().Placement().SnapCode5Elevation(baseCupboard, part);
    }
    static bool SnapCode3Elevation(TObjectsManager& d, TElementEx* baseCupboard, TElementEx* part)
    {
        return d.Services().Placement().SnapCode3Elevation(baseCupboard, part);
    }
    // Here the part comes first, unlike in the elevation steps above.
    static bool PlaceCupboardPart(TObjectsManager& d, TElementEx* part, TElementEx* target, const Punkt& picked,
                                  int mousePlanY)
    {
        return d.Services().Placement().PlaceCupboardPart(part, target, picked, mousePlanY);
    }
};
