// Picking points in the room, dragging elements, snapping them to walls.
//
// Window points become scene points through the frame's matrices, which come
// from the view's cameras (PlacementView.h), never from the GL matrix stack:
// a drag-over or a mouse move may come when another context is current or
// none is.
#include "document/ObjectsManager.h"
#include "document/PlacementStep.h"

#include <cfloat>
#include <cmath>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "geometry/Linie.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "model3d/Face3D.h"
#include "model3d/TileInserts.h"
#include "view3d/MyOpenGL.h"
#include "walls/VirtualGridInsertAdapter.h"
#include "walls/Walls.h"

using placement::Trunc;

namespace {

// Window depths of the two points of the mouse ray.
constexpr double kNearDepth = 0.01;
constexpr double kFarDepth = 0.9;
// A ray this close to vertical meets no wall face.
constexpr double kVerticalRay = 0.99999;
// Floor points this close to a wall's face snap to its foot.
constexpr double kFaceBand = 0.15;
// The same behind side 1 of a wall tiled on both faces, snapping to 0.3 behind it.
constexpr double kBackBand = 0.45;
constexpr double kBackFoot = -0.3;
// Walls farther than this (metres) are not turned to or snapped into.
constexpr double kNearestWallRange = 4.0;
// An in-wall element snaps into a wall plane closer than this (metres).
constexpr double kSnapIntoWallRange = 1.0;
// A point picked on a wall's face lies on its plane only up to rounding, on
// either side: a millimetre behind the face still counts as in front of it.
constexpr double kOnFaceTolerance = 0.001;
// Status text: "The object will automatically align to the wall. Use the CTRL key to avoid it."
constexpr int kAlignHint = 253;
// Why a door was not placed: no wall shown where it was dropped; another
// element where it would stand; another element where it opens; the wall
// where it would stand does not hold its whole width (a corner, the wall's
// end).
constexpr int kDoorNeedsWallHint = 373;
constexpr int kDoorMeetsElementHint = 374;
constexpr int kDoorwayBlockedHint = 375;
constexpr int kDoorPastWallHint = 472;

Punkt WallPoint(const Point3& p, double z) { return Punkt(-p.x / 1000.0, p.y / 1000.0, z); }

// The vertical plane through side 1 (start to end) of a wall, and through side 2.
Plaszczyzna FrontPlane(const TWallSegment& s)
{
    Plaszczyzna plane;
    plane.SetFromPoints(WallPoint(s.StartPoint, 0.0), WallPoint(s.EndPoint, 0.0), WallPoint(s.EndPoint, 1.0));
    return plane;
}

Plaszczyzna BackPlane(const TWallSegment& s)
{
    Plaszczyzna plane;
    plane.SetFromPoints(WallPoint(s.CornerAtStart, 0.0), WallPoint(s.CornerAtEnd, 0.0),
                        WallPoint(s.CornerAtEnd, 1.0));
    return plane;
}

Odcinek SideOne(const TWallSegment& s) { return Odcinek(WallPoint(s.StartPoint, 0.0), WallPoint(s.EndPoint, 0.0)); }
Odcinek SideTwo(const TWallSegment& s)
{
    return Odcinek(WallPoint(s.CornerAtStart, 0.0), WallPoint(s.CornerAtEnd, 0.0));
}

// p in the plane's frame with its normal component dropped lies on the
// segment a..b taken the same way.
bool ProjectionOnLine(const Plaszczyzna& plane, const Punkt& p, const Punkt& a, const Punkt& b, double& w)
{
    const Punkt pp = plane.ToPlaneCoordinates(p.x, p.y, p.z);
    const Punkt pa = plane.ToPlaneCoordinates(a.x, a.y, a.z);
    const Punkt pb = plane.ToPlaneCoordinates(b.x, b.y, b.z);
    w = pp.z;
    return Odcinek(Punkt(pa.x, pa.y, 0.0), Punkt(pb.x, pb.y, 0.0)).ContainsPoint(Punkt(pp.x, pp.y, 0.0));
}

// The wall's angle for an element standing against it: 360 - direction, whole degrees.
int WallFacingAngle(const TWallSegment& s)
{
    int angle = Trunc(360.0 - s.DirectionAngle);
    if (angle == 360)
        angle = 0;
    return angle;
}

bool IsInWallKind(int kind) { return kind == 3 || kind == 4; }

bool IsCupboardPartCode(int code)
{
    return code == 8 || code == 10 || code == 3 || code == 5 || code == 7 || code == 14;
}

}  // namespace

// ---- the frame ----

TPlacement::TPlacement(TPlacementDocument& document) : doc(document) {}

TPlacement::~TPlacement() = default;

placement::TViewFrame TPlacement::CurrentViewFrame() const
{
    if (viewFrameOverride)
        return *viewFrameOverride;
    if (!doc.HasView())
        return {};
    return doc.ViewFrame();
}

void TPlacement::SetViewFrame(const placement::TViewFrame* frame)
{
    if (frame)
        viewFrameOverride = std::make_unique<placement::TViewFrame>(*frame);
    else
        viewFrameOverride.reset();
}

// ---- picking points ----

namespace {

// The mouse ray of a window point: from window depth 0.01 through 0.9.
bool MouseRay(const placement::TViewFrame& frame, int x, int y, Punkt& nearPoint, Punkt& farPoint)
{
    const double wx = x * frame.pixelRatio;
    const double wy = frame.viewport[3] - y * frame.pixelRatio;
    return placement::UnProject(wx, wy, kNearDepth, frame, nearPoint) &&
           placement::UnProject(wx, wy, kFarDepth, frame, farPoint);
}

const Plaszczyzna kFloorPlane(0.0, 0.0, 1.0, 0.0);

}  // namespace

bool TPlacement::PickFloorPoint(int x, int y, Punkt& out)
{
    Punkt n, f;
    if (!MouseRay(CurrentViewFrame(), x, y, n, f))
        return false;
    const Punkt hit = IntersectRayPlane(kFloorPlane, Polprosta(n, f));
    if (hit.IsNaN())
        return false;
    out = hit;
    return true;
}

bool TPlacement::PickTileGridCell(int x, int y, TObject3D* object, TVirtualGridCreator* grid, int* row, int* column)
{
    if (!doc.HasView() || !object || !grid)
        return false;
    TTileLayer3DList* list = doc.TileInserts();
    const TVirtualGridInsertAdapter cells(grid);
    TTileObject3DLayer* probe = list->AddTileInsert(&cells, -1, -1, 0, 0, true, nullptr, std::string());
    if (!probe)
        return false;
    object->AddLayer(probe);
    probe->MirrorX(0.0f, 0.0f);
    const int index = doc.PickLayerPart(x, y, object, probe);
    object->RemoveLayer(probe, false);
    list->RemoveLayer(probe);
    const std::unique_ptr<TVirtualGridCell> cell(index >= 0 ? grid->GetCellByIndex(index) : nullptr);
    if (!cell)
        return false;
    if (row)
        *row = cell->row;
    if (column)
        *column = cell->column;
    return true;
}

bool TPlacement::PickWallPoint(int x, int y, Punkt& out)
{
    Punkt n, f;
    if (!MouseRay(CurrentViewFrame(), x, y, n, f))
        return false;
    const Punkt d = Normalized(f - n);
    const Polprosta ray(n, f);
    const bool nearVertical = std::fabs(Dot(d, Punkt(0, 0, 1))) > kVerticalRay;

    const TWalls* w = doc.Walls();
    if (doc.InCupboardMode())
        w = doc.GetCupboards()->Room();
    if (!w)
        return false;

    float best = FLT_MAX;
    // A hit on one face of a wall: the side's line under it, and within the height.
    auto tryFace = [&](const Plaszczyzna& plane, const Odcinek& side, const TWallSegment& s) {
        const Punkt hit = IntersectRayPlane(plane, ray);
        if (hit.IsNaN())
            return;
        if (!side.ContainsPoint(Punkt(hit.x, hit.y, 0.0)))
            return;
        if (hit.z < 0.0 || hit.z > s.Height * 0.001)
            return;
        const float distance = static_cast<float>(Length(hit - n));
        if (distance < best) {
            best = distance;
            out = hit;
        }
    };

    for (TWallSegment* s : w->Segments) {
        if (!s)
            continue;
        const Plaszczyzna front = FrontPlane(*s);
        const bool facing = doc.HasView() && doc.IsWallFacingCamera(s->Built3DObject);
        if (!nearVertical && facing) {
            tryFace(front, SideOne(*s), *s);
            if (s->SplitFlag)
                tryFace(BackPlane(*s), SideTwo(*s), *s);
            continue;
        }
        // Seen from above, or from behind: the floor point near the wall's foot.
        const Punkt floorHit = IntersectRayPlane(kFloorPlane, ray);
        if (floorHit.IsNaN())
            continue;
        const Punkt q = front.ToPlaneCoordinates(floorHit.x, floorHit.y, 0.0);
        const Odcinek side = SideOne(*s);
        if (!s->SplitFlag) {
            if (std::fabs(q.z) < kFaceBand) {
                const Punkt foot = front.FromPlaneCoordinates(q.x, q.y, 0.0);
                if (side.ContainsPoint(foot)) {
                    out = foot;
                    return true;
                }
            }
        } else if (q.z > -kFaceBand && q.z <= kFaceBand) {
            const Punkt foot = front.FromPlaneCoordinates(q.x, q.y, 0.0);
            if (side.ContainsPoint(foot)) {
                out = foot;
                return true;
            }
        } else if (q.z > -kBackBand && q.z < -kFaceBand) {
            const Punkt foot = front.FromPlaneCoordinates(q.x, q.y, kBackFoot);
            if (SideTwo(*s).ContainsPoint(foot)) {
                out = foot;
                return true;
            }
        }
    }
    return best != FLT_MAX;
}

// ---- visibility of a layer ----

namespace {

// Calls inside(corner visible) for the four corners of every face of the
// layer, as the current camera shows the object; stops when it returns false.
template <class F>
void ForEachProjectedCorner(const placement::TViewFrame& frame, TObject3D& object, TObject3DLayer& layer, F visit)
{
    const Macierz4x4 modelview = placement::ObjectPlacementMatrix(object) * frame.orbitView;
    const auto& vp = frame.viewport;
    for (const TFaceRef face : layer.Faces()) {
        for (const Point3& c : face.Corners()) {
            double wx = 0, wy = 0, wz = 0;
            bool inside = placement::Project(Punkt(c.x * 0.001, c.y * 0.001, c.z * 0.001), modelview, frame, wx,
                                             wy, wz);
            inside = inside && vp[0] <= wx && wx <= vp[2] && vp[1] <= wy && wy <= vp[3];
            if (!visit(inside))
                return;
        }
    }
}

}  // namespace

bool TPlacement::IsLayerPartlyVisible(TObject3D* object, TObject3DLayer* layer)
{
    if (!object || !layer)
        return false;
    bool any = false;
    ForEachProjectedCorner(CurrentViewFrame(), *object, *layer, [&](bool inside) {
        any = inside;
        return !any;
    });
    return any;
}

bool TPlacement::IsLayerFullyVisible(TObject3D* object, TObject3DLayer* layer)
{
    if (!object || !layer)
        return true;
    bool all = true;
    ForEachProjectedCorner(CurrentViewFrame(), *object, *layer, [&](bool inside) {
        all = inside;
        return all;
    });
    return all;
}

// ---- the element being dragged in ----

void TObjectsManager::CreateTemporaryElement(TElement* catalogueElement)
{
    DeleteTemporaryElement();
    if (!catalogueElement)
        return;
    draggedElement = std::make_unique<TElementEx>(catalogueElement);
    ApplyElementMaterials(draggedElement.get());
    DocumentStateOf(draggedElement.get()).OutOfPlace = 1;
    draggedElement->X = 0.0f;
    draggedElement->Y = 0.0f;
    draggedElement->BuildFootprintRegion();
}

// ---- turning and snapping to walls ----

bool TPlacement::SnapToWall(TElementEx* element, int px, Punkt& point, int py)
{
    if (!element)
        return false;
    const TElementDaneBazowe* base = element->GetBaseData();
    if (base && base->OrderKind == 3)
        return SnapIntoWallPlane(element, px, point, py);
    return TurnTowardsNearestWall(element, px, py);
}

bool TPlacement::TurnTowardsNearestWall(TElementEx* element, int px, int py)
{
    if (!element)
        return false;
    const ElementStep step(*this, element);
    if (doc.InCupboardDesigner()) {
        element->SetAngle(270.0f);
        return true;
    }
    if (!doc.Walls())
        return false;
    const Punkt p = doc.PlanToWorldPoint(static_cast<float>(px), static_cast<float>(py));
    double best = kNearestWallRange;
    double side = 0.0;
    const TWallSegment* nearest = nullptr;
    for (const TWallSegment* s : doc.Walls()->Segments) {
        if (!s || s->GroupId != 0)
            continue;
        double w = 0.0;
        if (!ProjectionOnLine(FrontPlane(*s), p, WallPoint(s->StartPoint, 0.0), WallPoint(s->EndPoint, 0.0), w))
            continue;
        if (!s->SplitFlag && w < -0.5)
            continue;
        if (std::fabs(w) < best) {
            best = std::fabs(w);
            side = s->SplitFlag ? w : std::fabs(w);
            nearest = s;
        }
    }
    if (!nearest)
        return false;
    int angle = WallFacingAngle(*nearest);
    // Behind a wall tiled on both faces the element faces the other way.
    if (side < 0.0) {
        angle += 180;
        if (angle > 360)
            angle -= 360;
    }
    if (static_cast<float>(angle) == element->Angle || doc.ElementState(element).ManuallyRotated)
        return false;
    element->SetAngle(static_cast<float>(angle));
    return true;
}

bool TPlacement::SnapIntoWallPlane(TElementEx* element, int /*px*/, Punkt& point, int /*py*/)
{
    if (!element || !doc.Walls())
        return false;
    const ElementStep step(*this, element);
    double best = kNearestWallRange;
    const TWallSegment* nearest = nullptr;
    for (const TWallSegment* s : doc.Walls()->Segments) {
        if (!s || !WallShown(*s))
            continue;
        double w = 0.0;
        // Along the wall only: a point picked up on the wall's face lies
        // above the foot line that the wall's ends span.
        if (!ProjectionOnLine(FrontPlane(*s), Punkt(point.x, point.y, 0.0), WallPoint(s->StartPoint, 0.0),
                              WallPoint(s->EndPoint, 0.0), w))
            continue;
        if (w < -kOnFaceTolerance && !s->SplitFlag)
            continue;
        if (std::fabs(w) < best) {
            best = std::fabs(w);
            nearest = s;
        }
    }
    if (!nearest)
        return false;
    const int angle = WallFacingAngle(*nearest);
    const Plaszczyzna plane = FrontPlane(*nearest);
    const Punkt q = plane.ToPlaneCoordinates(point.x, point.y, point.z);
    if (std::fabs(q.z) >= kSnapIntoWallRange)
        return false;
    if (static_cast<float>(angle) != element->Angle) {
        element->SetAngle(static_cast<float>(angle));
        element->RebuildNeeded = 1;
    }
    point = plane.FromPlaneCoordinates(q.x, q.y, 0.0);
    return true;
}

bool TPlacement::WallShown(const TWallSegment& s) const
{
    // The view leaves out the walls between the eye and the room.
    return !doc.HasView() || !s.Built3DObject || doc.IsWallFacingCamera(s.Built3DObject);
}

bool TPlacement::InWallNotShown(int x, int y)
{
    const TWalls* walls = doc.Walls();
    if (!walls)
        return false;
    const Punkt p = doc.PlanToWorldPoint(static_cast<float>(x), static_cast<float>(y));
    double best = kNearestWallRange;
    const TWallSegment* nearest = nullptr;
    for (const TWallSegment* s : walls->Segments) {
        double w = 0.0;
        if (!s || !ProjectionOnLine(FrontPlane(*s), Punkt(p.x, p.y, 0.0), WallPoint(s->StartPoint, 0.0),
                                    WallPoint(s->EndPoint, 0.0), w))
            continue;
        // The middle of the wall's thickness, behind its face.
        const double off = std::fabs(w + s->Thickness * 0.0005);
        if (off < best) {
            best = off;
            nearest = s;
        }
    }
    return nearest && !WallShown(*nearest);
}

void TPlacement::MoveElementTo(TElementEx* element, int x, int y)
{
    if (!element)
        return;
    const ElementStep step(*this, element);
    // The footprint stands at the truncated position: move it by the change of that.
    const int dx = x - Trunc(element->X);
    const int dy = y - Trunc(element->Y);
    element->X = static_cast<float>(x);
    element->Y = static_cast<float>(y);
    element->OffsetFootprintRegion(dx, dy);
    element->RebuildNeeded = 1;
    doc.SyncOpening(element);
}

// ---- dragging ----

bool TPlacement::MoveElementToScreenPoint(TElementEx* element, int x, int y, bool noSnap, bool ctrlHeld)
{
    if (!element)
        return false;
    // The element that follows a catalogue drag is in no list: moving it
    // changes nothing of the project.
    // The steps tell what they changed; a move that ends where it began
    // (a turn tried and taken back) is no change.
    const auto edit = doc.EditPlacement();
    const std::vector<std::uint32_t> before = doc.PlacedElementsState();
    const bool result = PlaceElementAtScreenPoint(element, x, y, noSnap, ctrlHeld);
    if (doc.PlacedElementsState() != before)
        edit->Changed();
    else
        edit->Forget();
    return result;
}

bool TPlacement::PlaceElementAtScreenPoint(TElementEx* element, int x, int y, bool noSnap, bool ctrlHeld)
{
    const float startAngle = element->Angle;
    if (doc.GetHost())
        doc.GetHost()->SetStatusHint(kAlignHint);
    const TElementDaneBazowe* base = element->GetBaseData();
    const int kind = base ? base->OrderKind : 0;
    // A door or window placed in the room that a move leaves where it was
    // stands as it stood: turned as it was, in the walls it stood in (taken
    // out of them while the move was tried).
    const bool placedInWall = IsInWallKind(kind) && element != doc.DraggedElement();
    const auto standAsBefore = [this, element, startAngle] {
        if (element->Angle != startAngle)
            element->SetAngle(startAngle);
        doc.AssignElementToWalls(element);
    };
    // A door of a catalogue drag refused leaves no opening behind (the
    // walls are drawn again without it); a placed one stands as it stood.
    // Either way the hint line says why.
    const auto refuse = [this, element, placedInWall, &standAsBefore](int hint) {
        if (placedInWall)
            standAsBefore();
        else
            doc.RemoveElementFromWalls(element);
        if (doc.DraggedElement())
            doc.RemoveElementFromWalls(doc.DraggedElement());
        doc.RebuildScene();
        doc.RequestRepaint();
        if (doc.GetHost())
            doc.GetHost()->SetStatusHint(hint);
        return false;
    };

    const bool surfaceMounted = base && base->BelowFloor;
    const int code = base ? base->CupboardType : kNoCupboardType;

    // 1. The scene point under the mouse.
    Punkt p;
    bool picked = false;
    if (surfaceMounted && doc.HasView()) {
        // On whatever surface is under the mouse: the floor, a wall or another element.
        Punkt q = Punkt::NoPoint();
        int face = -1, id = -1;
        const int ownBase = element->Object3D ? element->Object3D->PickingBase : -1;
        const bool found = doc.PickScenePoint(x, y, ownBase, &q, &face, &id);
        const bool onFloor = id < 0 || id == doc.FirstPickingBase() || id == doc.FloorPickingBase();
        if (onFloor || !found || q.IsNaN()) {
            if (!PickFloorPoint(x, y, p))
                return false;
            picked = true;
        } else if (id != ownBase) {
            p = q;
            picked = true;
        }
        // Over the element itself: it stands where the floor or a wall is.
    }
    if (!picked) {
        Punkt onFloor, onWall;
        const bool hasFloor = PickFloorPoint(x, y, onFloor);
        const bool hasWall = PickWallPoint(x, y, onWall);
        if (!hasFloor && !hasWall)
            return false;
        if (hasFloor && hasWall) {
            const Punkt eye = CurrentViewFrame().eye;
            const float toWall = static_cast<float>(Length(onWall - eye));
            const float toFloor = static_cast<float>(Length(onFloor - eye));
            p = toWall < toFloor ? onWall : onFloor;
        } else {
            p = hasFloor ? onFloor : onWall;
        }
    }

    float fx = 0.0f, fy = 0.0f;
    doc.WorldToPlanPoint(p, fx, fy);
    int px = Trunc(fx), py = Trunc(fy);
    bool moved = false;

    if (IsInWallKind(kind))
        doc.RemoveElementFromWalls(element);

    // 2. Turned towards, or snapped into, the nearest wall unless Ctrl is held.
    Punkt snapped = p;
    bool intoWall = false;
    if (!ctrlHeld && !noSnap && SnapToWall(element, px, snapped, py)) {
        intoWall = true;
        const int keptX = px, keptY = py;
        doc.WorldToPlanPoint(snapped, fx, fy);
        px = Trunc(fx);
        py = Trunc(fy);
        if (collisionMode && CollidesWithOtherElements(element, px, py)) {
            // A door stands in the wall or nowhere: not beside it, turned back.
            if (kind == 3)
                return refuse(kDoorMeetsElementHint);
            element->SetAngle(startAngle);
            px = keptX;
            py = keptY;
        }
    }

    // 3. Cupboard parts go by the designer's rules.
    if (IsCupboardPartCode(code)) {
        Punkt q = Punkt::NoPoint();
        int face = -1, id = -1;
        if (!doc.HasView() || !doc.PickScenePoint(x, y, 0, &q, &face, &id))
            return false;
        if (q.IsNaN())
            q = Punkt();
        TElementEx* target = doc.FindElementByObject3D(doc.FindObjectById(id));
        if (!target || target == element)
            return false;
        return PlaceCupboardPart(element, target, q, py);
    }

    // A new door from the catalogue goes into the wall the view shows where
    // it is dropped, not into whichever wall a search finds.
    if (kind == 3 && !ctrlHeld && !intoWall && element == doc.DraggedElement())
        return refuse(kDoorNeedsWallHint);

    // 4. Anything else under the collision rules.
    if (!collisionMode && !IsInWallKind(kind)) {
        MoveElementTo(element, px, py);
        moved = true;
    } else {
        int outX = 0, outY = 0;
        bool elementInTheWay = false;
        if (!PlaceElementWithCollisions(element, px, py, outX, outY, true, true, &elementInTheWay)) {
            if (PlaceElementWithCollisions(element, Trunc(element->X), Trunc(element->Y), outX, outY, true, true) &&
                !(kind == 3 && InWallNotShown(outX, outY))) {
                MoveElementTo(element, outX, outY);
                moved = true;
            } else if (kind == 3) {
                // What kept it from where it was taken: an element only when
                // the walls had room for it there.
                return refuse(InWallNotShown(outX, outY) ? kDoorNeedsWallHint
                              : elementInTheWay          ? kDoorMeetsElementHint
                                                         : kDoorPastWallHint);
            }
        } else if (kind == 3 && (CollidesWithOtherElements(element, px, py) || DoorwayBlocked(element, outX, outY) ||
                                 InWallNotShown(outX, outY))) {
            return refuse(InWallNotShown(outX, outY)                   ? kDoorNeedsWallHint
                          : CollidesWithOtherElements(element, px, py) ? kDoorMeetsElementHint
                                                                       : kDoorwayBlockedHint);
        } else {
            MoveElementTo(element, outX, outY);
            moved = true;
        }
    }

    // 5. Elements on a surface take its height.
    if (surfaceMounted && moved) {
        if (!doc.InCupboardDesigner()) {
            element->Elevation = static_cast<float>(1000.0 * p.z);
        } else {
            const float former = element->Elevation;
            Punkt onWall;
            if (PickWallPoint(x, y, onWall))
                element->Elevation = static_cast<float>(1000.0 * onWall.z);
            if (OverlapsCupboardInHeight(element))
                element->Elevation = static_cast<float>(Trunc(former));
        }
        if (doc.GetCupboards())
            SnapCupboardElevation(element);
    }

    if (moved) {
        if (IsInWallKind(kind)) {
            doc.AssignElementToWalls(element);
            // The walls are made again with the opening of the drag's element.
            if (doc.DraggedElement())
                doc.RebuildScene();
        }
        return true;
    }
    // Turning it may be what stopped it: try once more as it was, without snapping.
    if (element->Angle != startAngle) {
        element->SetAngle(startAngle);
        return PlaceElementAtScreenPoint(element, x, y, true, ctrlHeld);
    }
    if (placedInWall)
        standAsBefore();
    return false;
}

// ---- what placement asks of the view (the document's side) ----

bool TObjectsManager::InCupboardDesigner() const
{
    return scene.State().InCupboardDesigner();
}

placement::TViewFrame TObjectsManager::ViewFrame() const
{
    return scene.Renderer() ? placement::FrameOf(*scene.Renderer()) : placement::TViewFrame{};
}

bool TObjectsManager::IsWallFacingCamera(const TObject3D* wallMesh) const
{
    return scene.Renderer() && scene.Renderer()->IsWallFacingCamera(wallMesh);
}

bool TObjectsManager::PickScenePoint(int x, int y, int ignored, Punkt* point, int* face, int* id)
{
    return scene.Renderer() && scene.Renderer()->FindObject(x, y, ignored, point, face, id);
}

TObject3D* TObjectsManager::FindObjectById(int id) const
{
    return scene.Renderer() ? scene.Renderer()->FindObjectById(id) : nullptr;
}

int TObjectsManager::PickLayerPart(int x, int y, TObject3D* object, TObject3DLayer* layer)
{
    return scene.Renderer() ? scene.Renderer()->PickBySelectBuffer(x, y, object, layer) : -1;
}

int TObjectsManager::FloorPickingBase() const
{
    return scene.Floor() ? scene.Floor()->PickingBase : -1;
}

bool TObjectsManager::IsPlaced(const TElementEx* element)
{
    const TElementLista* list = GetCurrentElementList();
    return element && list && list->IndexOf(element) >= 0;
}

std::unique_ptr<TModelEdit> TObjectsManager::EditPlacement()
{
    return std::unique_ptr<TModelEdit>(new TModelEdit(project.Edit(TModelChange::Placement)));
}
