#pragma once
// TPlacement: where things go when a person points at the view.
//
// Picking points on the floor and on walls from view pixels, the visibility
// of a layer in the view, moving an element to a view point (snapping it to
// a wall or into its plane, turning it towards the nearest wall, the
// cupboard designer's rules for parts and heights), and the collisions of
// placed elements with the walls and with each other. It works over the
// document's room (TDocumentModel) and the scene's geometry (TDocumentScene,
// the view's frame), reached through what it needs of the document
// (TPlacementDocument, document/PlacementDocument.h), and changes nothing
// but the position, turn and elevation of the element it moves. Its steps
// that move, turn or raise an element are its own (private): each is an
// edit of the model (ElementStep), so that a placed element that moved is
// told of, once for the whole move, however it is reached.
//
// Window points are view pixels as the mouse reports them (y down); plan
// points are plan units (millimetres at plan scale 1.0).
//
// Threads: GUI thread only.

#include <memory>

#include "document/PlacementDocument.h"
#include "document/PlacementView.h"
#include "geometry/Punkt.h"

class TElementEx;
class TObject3D;
class TObject3DLayer;
class TVirtualGridCreator;
class TWallSegment;

class TPlacement {
public:
    explicit TPlacement(TPlacementDocument& document);
    ~TPlacement();
    TPlacement(const TPlacement&) = delete;
    TPlacement& operator=(const TPlacement&) = delete;

    // ---- the view's frame ----
    // The frame the pickers and the visibility tests work with: the
    // renderer's cameras as its frames use them, or the one set here (tests
    // inject matrices and viewports; null goes back to the renderer's).
    placement::TViewFrame CurrentViewFrame() const;
    void SetViewFrame(const placement::TViewFrame* frame);

    // ---- picking (Placement.cpp) ----
    bool PickFloorPoint(int x, int y, Punkt& out);
    bool PickWallPoint(int x, int y, Punkt& out);
    // The cell of a tile grid (of a zone of the mesh) under view pixel
    // (x, y): a layer over every cell of the grid is hung on the mesh,
    // picked alone (the renderer's select buffer) and taken away again.
    // False without a renderer or a cell under the point.
    bool PickTileGridCell(int x, int y, TObject3D* object, TVirtualGridCreator* grid, int* row, int* column);
    bool IsLayerPartlyVisible(TObject3D* object, TObject3DLayer* layer);
    bool IsLayerFullyVisible(TObject3D* object, TObject3DLayer* layer);

    // ---- dragging (Placement.cpp) ----
    // ctrlHeld: the user holds Ctrl, so the element is neither turned
    // towards a wall nor snapped into one. A placed element that moved
    // marks the project modified and tells (TModelChange::Placement), its
    // scene left to the follow-up; the element of a catalogue drag is no
    // part of the project, and its moves tell no one.
    bool MoveElementToScreenPoint(TElementEx* element, int x, int y, bool noSnap, bool ctrlHeld = false);
    // Whether the view draws the wall (it leaves out those between the eye
    // and the room); every wall counts as drawn without a renderer.
    bool WallShown(const TWallSegment& s) const;
    // Whether the plan point lies in a wall the view leaves out.
    bool InWallNotShown(int x, int y);

    // ---- collisions (Collisions.cpp) ----
    // Whether elements are kept from walls and each other (the collision switch).
    bool CollisionMode() const { return collisionMode; }
    void SetCollisionMode(bool on) { collisionMode = on; }
    bool IsElementOutOfPlace(TElementEx* element);
    bool CollidesWithOtherElements(TElementEx* element, int x, int y);
    // An element set into a wall down to the floor (a door) at plan (x, y)
    // whose way into the room is taken: another element stands on the floor
    // in front of it, within its own width of the wall. Footprints alone
    // miss this: the door's lies in the wall, the other's before it.
    bool DoorwayBlocked(TElementEx* element, int x, int y);
    bool MoveElementAndCollideWithWalls(TElementEx* element, int x, int y, int& outX, int& outY);
    bool MoveElementAndCollideWithOtherElements(TElementEx* element, int x, int y, int& outX, int& outY);
    bool FindNoncollidingElementPositionWithWalls(TElementEx* element, int x, int y, int& outX, int& outY);
    // `elementInTheWay`, when given, tells whether it was another element
    // that stopped the element (the walls let it through).
    bool PlaceElementWithCollisions(TElementEx* element, int x, int y, int& outX, int& outY,
                                    bool withWalls, bool withElements, bool* elementInTheWay = nullptr);

    // ---- the cupboard designer's rules (CupboardPlacement.cpp) ----
    bool OverlapsCupboardInHeight(TElementEx* element);
    bool SnapToCupboardEdges(TElementEx* element, int x, int y, int& outX, int& outY);
    bool CupboardFrontsOverlap(TElementEx* element, int x, int y);

private:
    // The tests of the steps alone (tests/document/placement_access.h).
    friend class TPlacementTestAccess;

    // A step that may move, turn or raise one element, as an edit of the
    // model (TModelChange::Placement): when it ends with a placed element
    // standing otherwise, the project is modified and the change told, once
    // with the edit it is part of. The element of a catalogue drag is in no
    // list: its steps tell no one.
    class ElementStep;

    // MoveElementToScreenPoint's steps, without the telling of the whole.
    bool PlaceElementAtScreenPoint(TElementEx* element, int x, int y, bool noSnap, bool ctrlHeld);
    // ---- steps that move, turn or raise an element (each an ElementStep) ----
    bool SnapToWall(TElementEx* element, int px, Punkt& point, int py);
    bool TurnTowardsNearestWall(TElementEx* element, int px, int py);
    bool SnapIntoWallPlane(TElementEx* element, int px, Punkt& point, int py);
    void MoveElementTo(TElementEx* element, int x, int y);
    bool SnapCupboardElevation(TElementEx* element);
    bool SnapCode7Elevation(TElementEx* baseCupboard, TElementEx* part);
    bool SnapCode5Elevation(TElementEx* baseCupboard, TElementEx* part);
    bool SnapCode3Elevation(TElementEx* baseCupboard, TElementEx* part);
    // A dragged cupboard part (type codes 8 and 10 attached to a cupboard,
    // 3, 5, 7 and 14 fitted into a base cupboard) put by the rules of the
    // target it is over: picked is the scene point under the mouse (metres),
    // mousePlanY the mouse point's plan y. False when the rules refuse it.
    bool PlaceCupboardPart(TElementEx* part, TElementEx* target, const Punkt& picked, int mousePlanY);

    TPlacementDocument& doc;
    bool collisionMode = true;
    std::unique_ptr<placement::TViewFrame> viewFrameOverride;
};
