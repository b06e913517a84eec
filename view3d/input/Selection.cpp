#include "view3d/input/Selection.h"

#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "view3d/ViewHost.h"

namespace view3d::input {

namespace {

void Report(TMyOpenGL& view, int id, int face)
{
    if (view.selectionCallback)
        view.selectionCallback(view.selectionCallbackData, id, face);
}

void ClearSelection(TMyOpenGL& view)
{
    view.selectedId = -1;
    view.selectedFace = -1;
}

// The designer's own walls are not for selecting.
bool IsDesignerWall(TMyOpenGL& view, int id)
{
    if (view.sceneMode != 2)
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
    view.selectedId = id;
    view.selectedFace = face;
    if (IsDesignerWall(view, id)) {
        ClearSelection(view);
        Report(view, -1, -1);
        return false;
    }
    view.Render(true, false);
    if (view.selectionCallback) {
        Report(view, view.selectedId, view.selectedFace);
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
    view.selectedId = id;
    view.selectedFace = -1;
    if (TViewHost* host = view.GetHost())
        host->EnableSelectionCommands();
    return true;
}

}  // namespace view3d::input
