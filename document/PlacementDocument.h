#pragma once
// TPlacementDocument: what placement (TPlacement) needs of the document, and
// nothing more. The document implements it (TObjectsManager, privately, so
// that the functions only placement calls stay out of its public face).
//
// Threads: GUI thread only.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "geometry/Punkt.h"

class TDocumentCupboardHooks;
class TDocumentElementState;
class TDocumentHost;
class TElementEx;
class TElementLista;
class TModelEdit;
class TObject3D;
class TObject3DLayer;
class TTileLayer3DList;
class TWalls;

namespace placement {
struct TViewFrame;
}

class TPlacementDocument {
public:
    virtual ~TPlacementDocument() = default;

    // ---- the room ----
    // The room's walls, read only; null before there is a room.
    virtual const TWalls* Walls() const = 0;
    // The plan's scale: plan units per millimetre of the room.
    virtual float PlanScale() const = 0;
    // The decorative tiles' layers (a cell pick lays a probe in for a moment).
    virtual TTileLayer3DList* TileInserts() = 0;

    // ---- the 3D view ----
    // Whether the scene shows the cupboard designer (also before it is made).
    virtual bool InCupboardDesigner() const = 0;
    // Whether there is a view (a renderer) to ask; the questions below
    // answer "nothing" without one.
    virtual bool HasView() const = 0;
    // The view's camera and viewport as the next frame draws them.
    virtual placement::TViewFrame ViewFrame() const = 0;
    virtual bool IsWallFacingCamera(const TObject3D* wallMesh) const = 0;
    // The scene point, face and picking id under a view pixel, leaving out
    // the meshes of picking base `ignored`; false when nothing is there.
    virtual bool PickScenePoint(int x, int y, int ignored, Punkt* point, int* face, int* id) = 0;
    virtual TObject3D* FindObjectById(int id) const = 0;
    // Which part of `layer` on `object` is under a view pixel (-1: none).
    virtual int PickLayerPart(int x, int y, TObject3D* object, TObject3DLayer* layer) = 0;
    // The picking base of the floor's mesh; -1 without one.
    virtual int FloorPickingBase() const = 0;

    // ---- the window and the designer ----
    // The main window (hint line); null without one.
    virtual TDocumentHost* GetHost() const = 0;
    // The cupboard designer; null until it is made.
    virtual TDocumentCupboardHooks* GetCupboards() const = 0;
    virtual bool InCupboardMode() const = 0;

    // ---- elements ----
    virtual TElementLista* GetCurrentElementList() = 0;
    // The element of a catalogue drag; null otherwise.
    virtual TElementEx* DraggedElement() const = 0;
    // Whether the element is one of the current list's (the project's, or
    // the designer's in its scene): what moves of it change.
    virtual bool IsPlaced(const TElementEx* element) = 0;
    virtual TElementEx* FindElementByObject3D(TObject3D* object) = 0;
    // The document's own state of an element (turned by hand, flipped, ...).
    virtual TDocumentElementState& ElementState(TElementEx* element) = 0;
    // The element's wall opening follows its position and sizes.
    virtual void SyncOpening(TElementEx* element) = 0;
    virtual void AssignElementToWalls(TElementEx* element) = 0;
    virtual void RemoveElementFromWalls(TElementEx* element) = 0;
    // The current list's positions as bits: equal states, nothing moved.
    virtual std::vector<std::uint32_t> PlacedElementsState() = 0;

    // ---- the scene and the plan ----
    // The lowest picking base of the current scene (-1 for an empty scene).
    virtual int FirstPickingBase() const = 0;
    virtual Punkt PlanToWorldPoint(float px, float py) = 0;
    virtual void WorldToPlanPoint(const Punkt& p, float& px, float& py) const = 0;
    virtual void RebuildScene() = 0;
    virtual void RequestRepaint() = 0;

    // ---- the project ----
    // An edit that moves placed elements (TModelChange::Placement): when
    // they stand otherwise than before it, Changed() marks the project
    // modified and leaves the scene to be made again, and who follows the
    // model hears of it once the edit ends.
    virtual std::unique_ptr<TModelEdit> EditPlacement() = 0;
    // The document's one pseudo-random generator (free-position searches).
    virtual std::mt19937& Random() = 0;
};
