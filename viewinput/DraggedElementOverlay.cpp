#include "viewinput/DraggedElementOverlay.h"

#include <GL/gl.h>

#include <cmath>

#include "catalogue/ElementEx.h"
#include "document/DocumentModel.h"
#include "document/ModelEdits.h"
#include "document/CommandServices.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ViewHost.h"

namespace tessavo::viewinput {

void TDraggedElementOverlay::Draw(TMyOpenGL& view)
{
    TElementEx* e = services.DraggedElement();
    if (!e || !e->IsPlaced() || (e->X == 0.0f && e->Y == 0.0f))
        return;
    TViewHost* host = view.GetHost();
    if (!host || !host->IsCatalogueDragInProgress())
        return;
    TElement* catalogueElement = e->GetCatalogueElement();
    TObject3D* model = catalogueElement ? catalogueElement->GetModel() : nullptr;
    if (!model)
        return;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    TObject3D copy;
    copy.Assign(model);
    copy.SetRotation(0.0f, 0.0f, 360.0f - e->Angle);
    copy.ApplyRotation();
    copy.MirrorX(0.0f);
    const float px = std::trunc(e->X), py = std::trunc(e->Y);
    const float ox = std::trunc(edits.Model().PlanOffsetX()), oy = std::trunc(edits.Model().PlanOffsetY());
    const float s = edits.Model().PlanScale();
    copy.SetPosition(-((px - ox) / s) - 150.0f, (py - oy) / s + 150.0f, e->Elevation);
    copy.PrepareGlassLayers();
    copy.Draw(false, false, false, false, -1);
    // A layer index outside the list boxes the whole object.
    copy.DrawSelectionOutline(view.State().SelectedFace() >= 0 ? view.State().SelectedFace() : -1, 0.0f, 1.0f, 0.0f, 2.0f);
    glPopAttrib();
}

}  // namespace tessavo::viewinput
