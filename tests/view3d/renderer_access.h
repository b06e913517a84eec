#pragma once
// What the renderer keeps to itself and its tests read: the compiled display
// lists per scene position, the position index and the picking counter.
#include "view3d/MyOpenGL.h"

class TMyOpenGLTestAccess {
public:
    static auto& Slots(TMyOpenGL& view) { return view.listSlots; }
    static const auto& IndexX(const TMyOpenGL& view) { return view.positionIndexX; }
    static const auto& IndexY(const TMyOpenGL& view) { return view.positionIndexY; }
    static int NextPickingId(const TMyOpenGL& view) { return view.nextPickingId; }
    static int FloorBitmapTexture(const TMyOpenGL& view) { return view.floorBitmapTexture; }
};
