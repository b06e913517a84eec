#pragma once
// What the project document needs of the cupboard designer (TSceneMode::CupboardDesigner of
// the renderer), which sits above it. The designer implements it; the
// application registers a factory (TObjectsManager::SetCupboardsFactory) and
// the document makes the designer on the first switch to that mode and
// owns it for the rest of its life. Tests use a recording fake.
//
// The neighbour relations of cupboard parts live in the document
// (TObjectsManager::relatedElements); the designer computes them, and the
// document's relation operations (ComputeCupboardRelations, MoveRelatedElements,
// AddCupboardCompanion, RemoveUnattachedCupboard, FlipCupboard) forward here.

#include <map>
#include <set>

class TCupboardViewHooks;
class TElementEx;
class TElementLista;
class TObjectsManager;
class TWalls;

// The neighbour set of one placed cupboard part (ordered by pointer value,
// each at most once; owns no element) and the document's map of them.
using TRelatedElements = std::set<TElementEx*>;
using RelatedElements = std::map<TElementEx*, TRelatedElements>;

class TDocumentCupboardHooks {
public:
    virtual ~TDocumentCupboardHooks() = default;

    // ---- what the designer holds ----
    // The placed cupboard parts: the document's current element list in
    // the designer's scene mode (the list does not own them; the designer does).
    virtual TElementLista* Cupboards() = 0;
    // The designer's own room (plan offsets, free-camera search in its mode).
    virtual TWalls* Room() = 0;
    // The automatic-backing check box: add a companion with every base cupboard.
    virtual bool AutoBacking() const = 0;
    // What the renderer needs of the designer (its scene list, highlights).
    virtual TCupboardViewHooks* ViewHooks() = 0;

    // ---- relations and companions ----
    // Rebuilds the neighbour map of the designer's list.
    virtual void ComputeRelations(TObjectsManager& document, RelatedElements& relations) = 0;
    // Moves every neighbour of the element by (dx, dy, dz) and refreshes them.
    virtual void MoveRelated(TObjectsManager& document, TElementEx* element, float dx, float dy,
                             float dz) = 0;
    // A base cupboard was added: add its companion part beside it.
    virtual void AddCompanion(TObjectsManager& document, TElementEx* baseCupboard) = 0;
    // Deletes the first part of type 8, 7 or 5 that no base cupboard relates to.
    virtual void RemoveUnattached(TObjectsManager& document) = 0;
    // Flips the cupboard (and, unless asNeighbour, its neighbours) across the room.
    virtual void Flip(TObjectsManager& document, TElementEx* element, bool asNeighbour) = 0;
};
