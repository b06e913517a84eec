// Report data: tile quantities, texture rows, free floor area.
// filled in with the report data
#include "document/ObjectsManager.h"

void TObjectsManager::MakeTilesReport() {}
std::vector<TTexturesReport> TObjectsManager::MakeTexturesReport() { return {}; }
std::string TObjectsManager::GetSurfaceTextureName(const std::string&, const std::string&, int) { return {}; }
TDaneTeksturyObiektu* TObjectsManager::FindSurfaceTextureByFileName(const std::string&, const std::string&)
{
    return nullptr;
}
double TObjectsManager::GetFreeFloorArea(bool) { return FloorArea(); }
