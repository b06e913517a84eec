#pragma once
// The catalogue element being dragged into the room, drawn where it would
// go before it is dropped: a copy of its model turned, mirrored and placed
// as the scene rebuild places elements, with a green box round it. Drawn by
// the view at its fixed point of the main pass (TMyOpenGL::
// SetDraggedElementOverlay) while the main window reports a catalogue drag.

#include "view3d/ViewDocument.h"

class TObjectsManager;

namespace tessavo::viewinput {

class TDraggedElementOverlay : public TSceneOverlay {
public:
    explicit TDraggedElementOverlay(TObjectsManager& document) : document(document) {}
    void Draw(TMyOpenGL& view) override;

private:
    TObjectsManager& document;
};

}  // namespace tessavo::viewinput
