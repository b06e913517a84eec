// Room colour schemes: download from the catalogue server.
// filled in with the colour schemes
#include "document/ObjectsManager.h"

bool TObjectsManager::DownloadColorSchemesWithProgress() { return true; }

ColorScheme* TObjectsManager::GetColorScheme(int index) const
{
    if (index < 0 || index >= ColorSchemeCount())
        return nullptr;
    return colorSchemes[static_cast<std::size_t>(index)].get();
}
