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
    auto edit = Edit(TModelChange::Settings);
    defaultBottomBandHeight = bottom;
    defaultDecorBandHeight = decor;
    edit.Changed();
}

void TDocumentModel::SetReflectionFactor(float factor)
{
    if (!std::isfinite(factor))
        return;
    factor = std::clamp(factor, kMinReflectionFactor, kMaxReflectionFactor);
    if (factor == reflectionFactor)
        return;
    auto edit = Edit(TModelChange::Settings);
    reflectionFactor = factor;
    edit.Changed();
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

void TDocumentModel::Tell(TModelChange change)
{
    // A copy: an observer may remove itself while it is told.
    const std::vector<TModelObserver*> told = observers;
    for (TModelObserver* observer : told)
        if (std::find(observers.begin(), observers.end(), observer) != observers.end())
            observer->ModelChanged(change);
}

namespace {

TSceneFollow FollowOf(TModelChange kind)
{
    switch (kind) {
    case TModelChange::Walls:
    case TModelChange::Elements:
    case TModelChange::Placement:
        return TSceneFollow::Rebuild;
    case TModelChange::SurfaceFinish:
    case TModelChange::ProjectData:
    case TModelChange::Settings:
        break;
    }
    return TSceneFollow::Nothing;
}

}  // namespace

TModelEdit TDocumentModel::Edit(TModelChange kind)
{
    return TModelEdit(*this, kind, FollowOf(kind));
}

TModelEdit TDocumentModel::Edit(TModelChange kind, TSceneFollow follow)
{
    return TModelEdit(*this, kind, follow);
}

TModelEdit::TModelEdit(TDocumentModel& model, TModelChange kind, TSceneFollow follow)
    : model(model), kind(kind), follow(follow)
{
    ++model.editsBegun;
    if (model.edits++ == 0) {
        model.editKind = kind;
        model.changesInEdit = 0;
    }
    changesBefore = model.changesInEdit;
    modifiedBefore = model.modified;
    rebuildDueBefore = model.rebuildDue;
    shapesOnlyBefore = model.shapesOnly;
}

TModelEdit::~TModelEdit()
{
    if (--model.edits > 0 || std::exchange(model.changesInEdit, 0) == 0)
        return;
    model.Tell(model.editKind);
}

void TModelEdit::Changed()
{
    ++model.changesInEdit;
    if (kind != TModelChange::ProjectData)
        model.modified = true;
    if (follow == TSceneFollow::Rebuild) {
        const bool shapes = model.editKind == TModelChange::Walls || model.editKind == TModelChange::Elements ||
                            model.editKind == TModelChange::Placement;
        model.shapesOnly = shapes && (model.shapesOnly || !model.rebuildDue);
        model.rebuildDue = true;
    }
}

void TModelEdit::Forget()
{
    model.changesInEdit = changesBefore;
    model.modified = modifiedBefore;
    model.rebuildDue = rebuildDueBefore;
    model.shapesOnly = shapesOnlyBefore;
}

bool TModelEdit::HasChanged() const
{
    return model.changesInEdit > changesBefore;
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
