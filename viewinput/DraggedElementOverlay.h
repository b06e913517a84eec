#pragma once
// The catalogue element being dragged into the room, drawn where it would
// go before it is dropped: a copy of its model turned, mirrored and placed
// as the scene rebuild places elements, with a green box round it. Drawn by
// the view at its fixed point of the main pass (TMyOpenGL::
// SetDraggedElementOverlay) while the main window reports a catalogue drag.

#include "document/DocumentFaces.h"
#include "view3d/ViewDocument.h"

class TObjectsManager;
class TModelEdits;
class TCommandServices;

namespace tessavo::viewinput {

class TDraggedElementOverlay : public TSceneOverlay {
public:
    explicit TDraggedElementOverlay(TObjectsManager& document)
        : edits(EditsOf(document)), services(ServicesOf(document)) {}
    void Draw(TMyOpenGL& view) override;

private:
    TModelEdits& edits;
    TCommandServices& services;
};

}  // namespace tessavo::viewinput
