#pragma once
// TPlacementDocument: what placement (TPlacement) needs of the document, and
// nothing more. The document implements it (TObjectsManager, privately, so
// that the functions only placement calls stay out of its public face).
//
// Threads: GUI thread only.

#include <cstdint>
#include <random>
#include <vector>

#include "geometry/Punkt.h"

class TDocumentCupboardHooks;
class TDocumentElementState;
class TDocumentHost;
class TDocumentModel;
class TDocumentScene;
class TElementEx;
class TElementLista;
class TObject3D;

class TPlacementDocument {
public:
    virtual ~TPlacementDocument() = default;

    // ---- the parts placement works over ----
    // The room: walls, plan frame, cupboard relations.
    virtual TDocumentModel& Model() = 0;
    // The renderer, the view state and the floor's mesh.
    virtual TDocumentScene& Scene() = 0;
    // The main window (hint line); null without one.
    virtual TDocumentHost* GetHost() const = 0;
    // The cupboard designer; null until it is made.
    virtual TDocumentCupboardHooks* GetCupboards() const = 0;
    virtual bool InCupboardMode() const = 0;

    // ---- elements ----
    virtual TElementLista* GetCurrentElementList() = 0;
    // The element of a catalogue drag; null otherwise.
    virtual TElementEx* DraggedElement() const = 0;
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
    virtual void SetModified(bool value) = 0;
    // The document's one pseudo-random generator (free-position searches).
    virtual std::mt19937& Random() = 0;
};
