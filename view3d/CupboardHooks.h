#pragma once
// What the 3D view needs of the cupboard designer in its cupboard mode
// (TSceneMode::CupboardDesigner). The designer implements it and the document hands it to the
// renderer with the mode (TMyOpenGL::SetCupboardHooks).

#include <vector>

#include "geometry/Punkt.h"

class TMyOpenGL;
class TObject3D;

class TCupboardViewHooks {
public:
    virtual ~TCupboardViewHooks() = default;
    // The designer's scene list: the view's current scene in that mode. The
    // renderer adds to it and destroys what it deletes from it.
    virtual std::vector<TObject3D*>& SceneObjects() = 0;
    // Frame highlights, drawn at the end of every mode-2 frame (not previews).
    virtual void DrawFrameHighlights(TMyOpenGL& view) = 0;
    // Objects left out of the colour-ID image: parts related to the selected
    // cupboard, type-7 parts while a type-5 part is dragged, type-15 parts.
    virtual bool IsHiddenFromIdImage(const TObject3D* object) = 0;
    // A picked point (metres) on face `face` of layer `layer` may be changed
    // for the placement of cupboards (base cupboards, type code 0).
    virtual void AdjustPickedPoint(const TObject3D* object, int layer, int face, Punkt& point) = 0;
};
