#pragma once
// What the 3D view needs of the project document, which sits above it: the
// document implements it and hands it to the renderer together with itself
// (TMyOpenGL::SetDocument). view3d never includes document/.

#include "geometry/Punkt.h"

class TMyOpenGL;
class TWalls;

class TViewDocument {
public:
    virtual ~TViewDocument() = default;
    // Every ordinary frame clears the "lighting view shown" flag.
    virtual void ClearLitViewShown() = 0;
    // The room's walls (dimension lines); null while there are none.
    virtual const TWalls* GetWalls() = 0;
    // Plan bounding box (left, top, right, bottom, plan units) of the
    // footprint of the element being dragged in from the catalogue; false
    // when no element is being dragged.
    virtual bool GetDraggedFootprintBox(int box[4]) = 0;
    // The same for the selected element; false when no element is selected.
    virtual bool GetSelectedFootprintBox(int box[4]) = 0;
    // Plan point (plan units) to scene point (metres).
    virtual Punkt PlanToWorldPoint(float px, float py) = 0;
};

// Something drawn into the frame at a fixed point of the main pass, with the
// frame's matrices current (the dragged catalogue element).
class TSceneOverlay {
public:
    virtual ~TSceneOverlay() = default;
    virtual void Draw(TMyOpenGL& view) = 0;
};
