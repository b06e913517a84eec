#include "viewinput/Selection.h"

#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "view3d/ViewHost.h"

namespace view3d::input {

namespace {

void Report(TMyOpenGL& view, int id, int face)
{
    view.State().NotifySelection(id, face);
}

void ClearSelection(TMyOpenGL& view)
{
    view.State().ClearSelection();
}

// The designer's own walls are not for selecting.
bool IsDesignerWall(TMyOpenGL& view, int id)
{
    if (!view.State().InCupboardDesigner())
        return false;
    const TObject3D* o = view.FindObjectById(id);
    return o && o->Name == view3d::kWallName;
}

}  // namespace

bool SelectObjectAt(TMyOpenGL& view, int x, int y)
{
    int face = -1, id = -1;
    if (!view.FindObject(x, y, 0, nullptr, &face, &id))
        return false;
    view.State().selectedId = id;
    view.State().selectedFace = face;
    if (IsDesignerWall(view, id)) {
        ClearSelection(view);
        Report(view, -1, -1);
        return false;
    }
    view.Render(true, false);
    if (view.State().HasObservers()) {
        Report(view, view.State().selectedId, view.State().selectedFace);
    } else {
        ClearSelection(view);
        view.Render(true, false);
    }
    return true;
}

bool SelectElementAt(TMyOpenGL& view, int x, int y)
{
    int face = -1, id = -1;
    if (!view.FindObject(x, y, 0, nullptr, &face, &id) || IsDesignerWall(view, id)) {
        ClearSelection(view);
        Report(view, -1, -1);
        return false;
    }
    view.State().selectedId = id;
    view.State().selectedFace = -1;
    if (TViewHost* host = view.GetHost())
        host->EnableSelectionCommands();
    return true;
}

}  // namespace view3d::input
