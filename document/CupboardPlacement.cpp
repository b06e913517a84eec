// Placement rules of the cupboard designer (scene mode 2).
// filled in with element placement
#include "document/ObjectsManager.h"

bool TObjectsManager::OverlapsCupboardInHeight(TElementEx*) { return false; }
bool TObjectsManager::SnapToCupboardEdges(TElementEx*, int, int, int&, int&) { return true; }
bool TObjectsManager::SnapCupboardElevation(TElementEx*) { return true; }
bool TObjectsManager::SnapCode7Elevation(TElementEx*, TElementEx*) { return true; }
bool TObjectsManager::SnapCode5Elevation(TElementEx*, TElementEx*) { return true; }
bool TObjectsManager::SnapCode3Elevation(TElementEx*, TElementEx*) { return true; }
void TObjectsManager::RemoveDuplicateCupboards() {}
bool TObjectsManager::CupboardFrontsOverlap(TElementEx*, int, int) { return false; }
