// The project file.
// filled in with the project file
#include "document/ObjectsManager.h"

#include <QImage>

bool TObjectsManager::SaveProject(TStream*) { return false; }
bool TObjectsManager::SaveInsertedWallTiles(TStream*) { return false; }
int TObjectsManager::LoadProject(TStream*) { return -1; }
std::unique_ptr<QImage> TObjectsManager::ReadProjectThumbnail(TStream*) { return nullptr; }
