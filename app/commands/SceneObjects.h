// Small look-ups on the scene's meshes that the tile commands share.
#pragma once

#include "model3d/Object3D.h"
#include "view3d/ObjectNames.h"

namespace tessavo::app {

inline bool IsWall(const TObject3D* o) { return o && platform::EqualsAsciiNoCase(o->Name, view3d::kWallName); }
inline bool IsFloor(const TObject3D* o) { return o && platform::EqualsAsciiNoCase(o->Name, view3d::kFloorName); }

// The layer at `index`, or null when the object has none there.
inline TObject3DLayer* LayerAt(const TObject3D* object, int index) {
    return object && index >= 0 && index < object->LayerCount() ? object->Layer(index) : nullptr;
}

}  // namespace tessavo::app
