// Picking points in the room, dragging elements, snapping them to walls.
// filled in with element placement
#include "document/ObjectsManager.h"

#include "catalogue/ElementEx.h"

bool TObjectsManager::PickFloorPoint(int, int, Punkt&) { return false; }
bool TObjectsManager::PickWallPoint(int, int, Punkt&) { return false; }
bool TObjectsManager::IsLayerPartlyVisible(TObject3D*, TObject3DLayer*) { return false; }
bool TObjectsManager::IsLayerFullyVisible(TObject3D*, TObject3DLayer*) { return true; }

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

bool TObjectsManager::MoveElementToScreenPoint(TElementEx*, int, int, bool) { return false; }
bool TObjectsManager::SnapToWall(TElementEx*, int, Punkt&, int) { return false; }
bool TObjectsManager::TurnTowardsNearestWall(TElementEx*, int, int) { return false; }
bool TObjectsManager::SnapIntoWallPlane(TElementEx*, int, Punkt&, int) { return false; }

void TObjectsManager::MoveElementTo(TElementEx* element, int x, int y)
{
    if (!element)
        return;
    element->X = static_cast<float>(x);
    element->Y = static_cast<float>(y);
    element->RebuildNeeded = 1;
}
