#include "document/DocumentModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "catalogue/ElemBase.h"
#include "catalogue/LayerTileBindings.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "document/UsedTiles.h"
#include "model3d/TileInserts.h"
#include "walls/VirtualGrid.h"
#include "walls/Walls.h"

TDocumentModel::TDocumentModel()
    : elements(std::make_unique<TElementLista>()),
      objectTextures(std::make_unique<TTeksturyObiektu>()),
      layerTiles(std::make_unique<TTileObject3DLayerManager>()),
      tileInserts(std::make_unique<TTileLayer3DList>())
{
}

TDocumentModel::~TDocumentModel()
{
    Release();
}

void TDocumentModel::SetWalls(std::unique_ptr<TWalls> replacement)
{
    walls = std::move(replacement);
}

void TDocumentModel::SetElementBase(std::unique_ptr<TElemBase> database)
{
    elementBase = std::move(database);
}

void TDocumentModel::SetUsedTiles(std::unique_ptr<TLoadedTileTextureListManager> list)
{
    usedTiles = std::move(list);
}

TVirtualGridCreator& TDocumentModel::TileGrid()
{
    if (!tileGrid)
        tileGrid = std::make_unique<TVirtualGridCreator>();
    return *tileGrid;
}

void TDocumentModel::SetDefaultBandHeights(std::int32_t bottom, std::int32_t decor)
{
    if (bottom == defaultBottomBandHeight && decor == defaultDecorBandHeight)
        return;
    MarkModified();
    defaultBottomBandHeight = bottom;
    defaultDecorBandHeight = decor;
    Changed(TModelChange::Settings);
}

void TDocumentModel::SetReflectionFactor(float factor)
{
    if (!std::isfinite(factor))
        return;
    factor = std::clamp(factor, kMinReflectionFactor, kMaxReflectionFactor);
    if (factor == reflectionFactor)
        return;
    MarkModified();
    reflectionFactor = factor;
    Changed(TModelChange::Settings);
}

void TDocumentModel::AddObserver(TModelObserver* observer)
{
    if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void TDocumentModel::RemoveObserver(TModelObserver* observer)
{
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void TDocumentModel::Changed(TModelChange change)
{
    if (holds > 0) {
        changedWhileHeld = true;
        return;
    }
    // A copy: an observer may remove itself while it is told.
    const std::vector<TModelObserver*> told = observers;
    for (TModelObserver* observer : told)
        if (std::find(observers.begin(), observers.end(), observer) != observers.end())
            observer->ModelChanged(change);
}

void TDocumentModel::BeginChangeHold(TModelChange kind)
{
    if (holds++ == 0) {
        heldKind = kind;
        changedWhileHeld = false;
    }
}

void TDocumentModel::EndChangeHold()
{
    if (holds == 0 || --holds > 0 || !std::exchange(changedWhileHeld, false))
        return;
    Changed(heldKind);
}

void TDocumentModel::RestoreReflectionFactor(float factor)
{
    if (!std::isfinite(factor))
        factor = kDefaultReflectionFactor;
    reflectionFactor = std::clamp(factor, kMinReflectionFactor, kMaxReflectionFactor);
}

void TDocumentModel::ClearRoom()
{
    // The inserts and the bindings name the walls, their grids, the elements
    // and the floor's layers, which go now: a later room must not find them
    // under a reused address.
    tileInserts->Clear();
    layerTiles->Clear();
    walls.reset();
    usedTiles.reset();
    std::vector<TElement*> gone = std::move(elements->Items());
    elements->Items().clear();
    for (TElement* e : gone) {
        if (e)
            e->FreePictures(true);
        delete e;
    }
    objectTextures->Clear();
    reflectionFactor = kDefaultReflectionFactor;
}

void TDocumentModel::Release()
{
    walls.reset();
    if (elements) {
        for (TElement* e : elements->Items())
            delete e;
        elements->Items().clear();
        elements.reset();
    }
    elementBase.reset();
    currentColorScheme = nullptr;
}
