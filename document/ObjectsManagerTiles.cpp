// Tile layers on walls and floor, tiles inserted into single grid cells.
// filled in with the tiles of the document
#include "document/ObjectsManager.h"

TTileTexture* TObjectsManager::GetLayerTileTexture(TObject3D*, TObject3DLayer*,
                                                   TTileAndTextureParameters** record, bool, TTile*)
{
    if (record)
        *record = nullptr;
    return nullptr;
}

TTileAndTextureParameters* TObjectsManager::GetFloorLayerTile(int) { return nullptr; }
int TObjectsManager::GetFloorTileKind() { return floorObject ? 0 : 2; }
bool TObjectsManager::SetTileGridSize(TTile*) { return false; }
bool TObjectsManager::RelayInsertedWallTiles(bool, TWallSegment*) { return false; }
void TObjectsManager::ReinsertWallTiles(TWallSegment*) {}
void TObjectsManager::ReinsertZoneTiles(TWallSegment*, TVirtualGridCreator*, const std::string&, TObject3D*) {}
void TObjectsManager::DeleteWallTileLayer(TWallSegment*, int) {}
void TObjectsManager::ApplyTilePropertiesToAllWalls(int, int, float, float, float, float, float, float,
                                                    int, int, int)
{
}
