// Wall editing from the document: adding and deleting walls, band layout,
// colour schemes on the walls, the view mode.
// filled in with wall editing
#include "document/ObjectsManager.h"

#include "catalogue/ElementEx.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

TWallSegment* TObjectsManager::AddWall(const Point3&, const Point3&, bool, double, double, int, bool)
{
    return nullptr;
}

void TObjectsManager::DeleteWall(TWallSegment*) {}

TWallSegment* TObjectsManager::GetSelectedWall()
{
    if (!openGL || openGL->selectedId == -1 || !walls)
        return nullptr;
    for (TWallSegment* s : walls->Segments)
        if (s && s->Object3D && s->Object3D->PickingBase == openGL->selectedId)
            return s;
    return nullptr;
}

TWallSegment* TObjectsManager::FindWallByObject3D(TObject3D* mesh)
{
    if (!mesh || !walls)
        return nullptr;
    for (TWallSegment* s : walls->Segments)
        if (s && s->Object3D == mesh)
            return s;
    return nullptr;
}

TWallSegment* TObjectsManager::FindWallHoldingElement(TElementEx* element)
{
    if (!element || !walls)
        return nullptr;
    auto* state = dynamic_cast<TDocumentElementState*>(element->Attachment.get());
    if (!state || !state->Opening)
        return nullptr;
    for (TWallSegment* s : walls->Segments)
        if (s && s->Openings && s->Openings->IndexOf(state->Opening.get()) >= 0)
            return s;
    return nullptr;
}

void TObjectsManager::SetWallBands(TWallSegment*, float*, float*, int, int, int) {}

void TObjectsManager::GetWallBands(TWallSegment*, int* bottom, int* decor, int* top, int* height, int*, int*, int*)
{
    *bottom = *decor = *top = *height = 0;
}

void TObjectsManager::SetBandsOnAllWalls(int, int, float, float, float) {}

void TObjectsManager::SetDefaultBandHeights(int bottom, int decor)
{
    defaultBottomBandHeight = bottom;
    defaultDecorBandHeight = decor;
}

void TObjectsManager::ApplyColorScheme(ColorScheme* scheme) { currentColorScheme = scheme; }
void TObjectsManager::ApplyCurrentColorScheme() {}
void TObjectsManager::ApplyColorSchemeToWall(TWallSegment*) {}
void TObjectsManager::SetViewMode(int) {}
