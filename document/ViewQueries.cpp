// Small queries of the views: the selected element, the plan scale and
// offsets, the camera pivot, scene lights and a free point for the walk camera.
#include "document/ObjectsManager.h"

#include <GL/gl.h>

#include <cmath>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

// The scene state knows the selection only as a picking number, with -1 for none; the element is
// the one whose mesh has that number as its PickingBase. The result is also null when the number
// belongs to nothing in the current list.
TElementEx* TObjectsManager::GetSelectedElement()
{
    if (!scene.Renderer() || scene.State().SelectedId() == -1)
        return nullptr;
    TElementLista* list = GetCurrentElementList();
    if (!list)
        return nullptr;
    for (TElement* e : list->Items()) {
        auto* p = dynamic_cast<TElementEx*>(e);
        if (p && p->Object3D && p->Object3D->PickingBase == scene.State().SelectedId())
            return p;
    }
    return nullptr;
}

float TObjectsManager::GetWallsScale()
{
    return TWalls::GetPlanScale(viewRecord.get());
}

void TSceneFollower::SetCameraPivotToElement(TElementEx* element)
{
    if (!element || !element->Object3D || !GetRenderer())
        return;
    Kamera& camera = GetRenderer()->GetCamera();
    if (!camera.IsPerspective())
        return;
    const Point3 c = element->Object3D->GetCentre();
    // The factor 0.001 brings the centre to the unit of the eye: a centre at 3000, 0, 4000 seen
    // from an eye at the origin gives a distance of 5.
    const Punkt centre(c.x * 0.001, c.y * 0.001, c.z * 0.001);
    const Punkt d = centre - camera.GetEye();
    const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
    camera.SetDistance(squared > 0.0 ? std::sqrt(squared) : 0.0);
}

bool TSceneFollower::SceneHasLights()
{
    return GetRenderer() && !GetRenderer()->CollectSceneLights().empty();
}

void TObjectsManager::UpdatePlanOffsets()
{
    // The designer's parts stand in the plan of its own room, which never
    // changes; the room's elements in the room's millimetres.
    if (!InCupboardMode()) {
        project.SetPlanOffset(kRoomPlanOffset, kRoomPlanOffset);
        return;
    }
    TWalls* w = cupboards->Room();
    if (!w)
        return;
    // Only the low ends are wanted; `high` takes the other end of both calls and is dropped.
    float lowX = 0.0f, lowY = 0.0f, high = 0.0f;
    w->GetPlanRangeX(viewRecord.get(), lowX, high);
    w->GetPlanRangeY(viewRecord.get(), lowY, high);
    project.SetPlanOffset(lowX, lowY);
}

namespace {

// Bounds of the search: random steps in all, and nested searches.
constexpr int kMaxRandomSteps = 20000;
constexpr int kMaxNesting = 64;

}  // namespace

// Moves x and y in place until they lie outside the boxes tested, looking at the ground plan only.
// False means a bound was reached, and x and y then hold some point on the way. `steps` is shared
// by all nested searches, while `depth` counts how deep they go.
bool TObjectsManager::SearchFreeCameraPosition(float& x, float& y, int& steps, int depth)
{
    std::uniform_int_distribution<int> step(0, 499);
    TWalls* w = InCupboardMode() ? cupboards->Room() : project.Walls();
    if (w) {
        for (TWallSegment* s : w->Segments) {
            if (!s || !s->SplitFlag || !s->Object3D)
                continue;
            double lo[3], hi[3];
            s->Object3D->GetBoundingBox(lo, hi);
            while (x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1]) {
                if (++steps > kMaxRandomSteps)
                    return false;
                // Each axis moves by -0.250 to 0.249 at a time.
                x += static_cast<float>((step(random) - 250) * 0.001);
                y += static_cast<float>((step(random) - 250) * 0.001);
            }
        }
    }
    TElementLista* list = GetCurrentElementList();
    // Element placements are read through OpenGL, so without a current context the search ends
    // with the walls alone.
    if (!list || !scene.Renderer() || !scene.Renderer()->MakeCurrent())
        return true;
    const std::vector<TElement*> items = list->Items();
    for (TElement* e : items) {
        auto* p = dynamic_cast<TElementEx*>(e);
        if (!p || !p->Object3D)
            continue;
        double lo[3], hi[3];
        p->Object3D->GetBoundingBox(lo, hi);
        // The box's corners carried through the object's placement.
        GLdouble m[16];
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        p->Object3D->ApplyTransform();
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        glPopMatrix();
        // OpenGL keeps matrices column by column, so m[12] and m[13] are the shift in x and y.
        auto place = [&m](const double v[3], double& ox, double& oy) {
            ox = m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12];
            oy = m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13];
        };
        double ax = 0, ay = 0, bx = 0, by = 0;
        place(lo, ax, ay);
        place(hi, bx, by);
        // A rotation can swap the order of the corners, hence min and max. With corners (2, 5) and
        // (4, 1) the point (3, 3) is inside and jumps to (4, 1), which the strict comparisons
        // count as outside.
        if (x > std::min(ax, bx) && x < std::max(ax, bx) && y > std::min(ay, by) && y < std::max(ay, by)) {
            x = static_cast<float>(bx);
            y = static_cast<float>(by);
            // The corner may lie in a wall or in an element already passed, so the whole search
            // starts again from there.
            if (depth >= kMaxNesting || !SearchFreeCameraPosition(x, y, steps, depth + 1))
                return false;
        }
    }
    return true;
}

void TObjectsManager::FindFreeCameraPosition(float& x, float& y)
{
    // The search works on copies, since a failed one leaves its coordinates at no useful place.
    float px = x, py = y;
    int steps = 0;
    if (SearchFreeCameraPosition(px, py, steps, 0)) {
        x = px;
        y = py;
        return;
    }
    // No free point within the bounds: the room's centre.
    const Punkt c = ComputeRoomCentre();
    x = static_cast<float>(c.x);
    y = static_cast<float>(c.y);
}
