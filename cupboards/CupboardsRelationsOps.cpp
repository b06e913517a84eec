// What the document forwards of its cupboard relations: computing them,
// moving a base cupboard's parts with it, removing loose parts, flipping
// cupboards across the room, and the backing added with a base cupboard.
#include "cupboards/CupboardsController.h"

#include <cmath>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "cupboards/CupboardRelations.h"
#include "cupboards/CupboardTypes.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"

using namespace tessavo::cupboards;

namespace {

// The catalogue model's own depth; the catalogue's depth when it has no model.
float ModelDepth(TElementEx* e)
{
    TElement* c = e->GetCatalogueElement();
    if (c && c->HasModel())
        if (const TObject3D* model = c->GetModel())
            return model->NativeSize.y;
    const TElementDaneBazowe* b = e->GetBaseData();
    return b ? b->SizeY : e->SizeY;
}

}  // namespace

void CupboardsController::ComputeRelations(TObjectsManager&, RelatedElements& relations)
{
    tessavo::cupboards::ComputeRelations(cupboards_->Items(), relations);
}

void CupboardsController::MoveRelated(TObjectsManager& document, TElementEx* element, float dx, float dy,
                                      float dz)
{
    if (!element)
        return;
    const auto it = document.Edits().Model().Relations().find(element);
    const TRelatedElements neighbours = it != document.Edits().Model().Relations().end() ? it->second : TRelatedElements{};
    for (TElementEx* r : neighbours) {
        if (!r)
            continue;
        r->X += dx;
        r->Y += dy;
        r->Elevation += dz;
        // Made again by the follow-up of the move (the document tells it).
        r->RebuildNeeded = 1;
    }
}

void CupboardsController::RemoveUnattached(TObjectsManager& document)
{
    // One at a time: the next call takes the next.
    const std::vector<TElement*> items = cupboards_->Items();
    for (TElement* item : items) {
        auto* e = dynamic_cast<TElementEx*>(item);
        if (e && IsRemovedWhenLoose(CupboardTypeOf(e)) && !document.Services().IsRelatedToBaseCupboard(e)) {
            document.Edits().DeleteElement(e);
            break;
        }
    }
}

void CupboardsController::Flip(TObjectsManager& document, TElementEx* element, bool asNeighbour)
{
    if (!element)
        return;
    FlipInput in;
    in.type = CupboardTypeOf(element);
    in.x = element->X;
    in.sizeY = element->SizeY;
    in.modelSizeY = ModelDepth(element);
    in.flipped = TObjectsManager::DocumentStateOf(element).Flipped();
    in.asNeighbour = asNeighbour;
    if (TElementEx* owner = document.Services().GetRelatedOwner(element))
        in.owner = FlipOwner{CupboardTypeOf(owner), owner->SizeY, TObjectsManager::DocumentStateOf(owner).Flipped()};
    const FlipResult out = FlipPosition(in);
    if (out.moved) {
        element->X = out.x;
        document.Edits().SetElementFlipped(element, out.flipped);
        // Made again by the follow-up of the flip (the document tells it).
        element->RebuildNeeded = 1;
    }

    const auto it = document.Edits().Model().Relations().find(element);
    const TRelatedElements neighbours = it != document.Edits().Model().Relations().end() ? it->second : TRelatedElements{};
    for (TElementEx* r : neighbours)
        if (r && r != element)
            Flip(document, r, true);
}

TElement* CupboardsController::FindCompanionCatalogueElement(TElementEx* baseCupboard) const
{
    if (!baseCupboard || CupboardTypeOf(baseCupboard) != kBaseCupboard)
        return nullptr;
    for (TElement* c : CatalogueCopy()) {
        if (!c || CupboardTypeOf(c) != kBacking)
            continue;
        const TElementDaneBazowe* b = c->GetBaseData();
        // Only the lower bounds: a larger backing will do (a NaN passes).
        if (!(b->SizeX < baseCupboard->SizeX - 30.0f) && !(b->SizeZ < baseCupboard->SizeZ - 30.0f))
            return c;
    }
    return nullptr;
}

void CupboardsController::AddCompanion(TObjectsManager& document, TElementEx* baseCupboard)
{
    if (!baseCupboard || CupboardTypeOf(baseCupboard) != kBaseCupboard)
        return;
    TElement* catalogueBacking = FindCompanionCatalogueElement(baseCupboard);
    if (!catalogueBacking)
        return;
    TElementEx* backing = document.Edits().AddElement(catalogueBacking, false, true);
    if (!backing)
        return;
    backing->X = baseCupboard->SizeY * 0.5f + baseCupboard->X - 10.0f;
    backing->Y = baseCupboard->Y;
    backing->Elevation = baseCupboard->Elevation + 12.0f;
    backing->SetAngle(baseCupboard->Angle);
    backing->RebuildNeeded = 1;
}
