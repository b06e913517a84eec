// Collisions of placed elements with walls and with each other, and the
// elements set into walls.
// filled in with element placement
#include "document/ObjectsManager.h"

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "walls/Walls.h"

bool TObjectsManager::IsElementOutOfPlace(TElementEx*) { return false; }

void TObjectsManager::AssignInWallElementsToWalls()
{
    TElementLista* list = GetCurrentElementList();
    if (!list)
        return;
    for (TElement* e : list->Items()) {
        auto* p = dynamic_cast<TElementEx*>(e);
        if (p && p->GetBaseData() && (p->GetBaseData()->OrderKind == 3 || p->GetBaseData()->OrderKind == 4))
            AssignElementToWalls(p);
    }
}

void TObjectsManager::AssignElementToWalls(TElementEx*) {}

void TObjectsManager::RemoveElementFromWalls(TElementEx* element)
{
    if (!element || !walls)
        return;
    auto* state = dynamic_cast<TDocumentElementState*>(element->Attachment.get());
    if (!state || !state->Opening)
        return;
    for (TWallSegment* s : walls->Segments)
        if (s && s->Openings)
            while (s->Openings->Remove(state->Opening.get())) {
            }
}

bool TObjectsManager::CollidesWithOtherElements(TElementEx*, int, int) { return false; }
bool TObjectsManager::MoveElementAndCollideWithWalls(TElementEx*, int, int, int&, int&) { return false; }
bool TObjectsManager::MoveElementAndCollideWithOtherElements(TElementEx*, int, int, int&, int&) { return false; }
bool TObjectsManager::FindNoncollidingElementPositionWithWalls(TElementEx*, int, int, int&, int&) { return false; }
bool TObjectsManager::PlaceElementWithCollisions(TElementEx*, int, int, int&, int&, bool, bool) { return false; }
