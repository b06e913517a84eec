#include "viewinput/Selection.h"

#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "view3d/ViewHost.h"

namespace tessavo::viewinput {

namespace {

// The designer's own walls are not for selecting.
bool IsDesignerWall(TMyOpenGL& view, const TObject3D* o)
{
    return view.State().InCupboardDesigner() && o && o->Name == view3d::kWallName;
}

}  // namespace

bool SelectObjectAt(TMyOpenGL& view, int x, int y)
{
    int face = -1, id = -1;
    if (!view.FindObject(x, y, 0, nullptr, &face, &id))
        return false;
    TObject3D* object = view.FindObjectById(id);
    if (IsDesignerWall(view, object)) {
        view.State().Deselect();
        return false;
    }
    if (view.State().HasObservers()) {
        view.State().Select(object, face);
        view.Render(true, false);
    } else {
        view.State().ClearSelection();
        view.Render(true, false);
    }
    return true;
}

bool SelectElementAt(TMyOpenGL& view, int x, int y)
{
    int face = -1, id = -1;
    TObject3D* object = view.FindObject(x, y, 0, nullptr, &face, &id) ? view.FindObjectById(id) : nullptr;
    if (!object || IsDesignerWall(view, object)) {
        view.State().Deselect();
        return false;
    }
    view.State().Select(object, -1);
    if (TViewHost* host = view.GetHost())
        host->EnableSelectionCommands();
    return true;
}

}  // namespace tessavo::viewinput
