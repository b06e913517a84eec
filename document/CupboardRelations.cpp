// The neighbour relations of cupboard parts. The designer computes and uses
// them (TDocumentCupboardHooks); the document keeps the map and answers the
// queries. Outside the designer's scene mode there are none.
#include "document/ObjectsManager.h"

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "model3d/Object3D.h"

void TObjectsManager::ComputeCupboardRelations()
{
    if (InCupboardMode())
        cupboards->ComputeRelations(*this, project.Relations());
}

void TObjectsManager::ForgetCupboardRelations()
{
    project.Relations().clear();
}

bool TObjectsManager::AreElementsRelated(TElementEx* a, TElementEx* b)
{
    const auto it = project.Relations().find(a);
    return it != project.Relations().end() && it->second.count(b) > 0;
}

void TObjectsManager::AddCupboardCompanion(TElementEx* baseCupboard)
{
    if (InCupboardMode() && baseCupboard)
        cupboards->AddCompanion(*this, baseCupboard);
}

void TObjectsManager::MoveRelatedElements(TElementEx* element, float dx, float dy, float dz)
{
    if (!InCupboardMode() || !element)
        return;
    auto edit = project.Edit(TModelChange::Placement);
    const std::vector<std::uint32_t> before = PlacedElementsState();
    cupboards->MoveRelated(*this, element, dx, dy, dz);
    if (PlacedElementsState() != before)
        edit.Changed();
}

void TObjectsManager::RemoveUnattachedCupboard()
{
    if (InCupboardMode())
        cupboards->RemoveUnattached(*this);
}

void TObjectsManager::FlipCupboard(TElementEx* element, bool asNeighbour)
{
    if (!InCupboardMode() || !element)
        return;
    // The parts flipped with it (SetElementFlipped for each): one change.
    auto edit = project.Edit(TModelChange::Placement);
    const std::vector<std::uint32_t> before = PlacedElementsState();
    cupboards->Flip(*this, element, asNeighbour);
    if (PlacedElementsState() != before)
        edit.Changed();
}

TRelatedElements TObjectsManager::GetRelatedElements(TElementEx* element)
{
    TRelatedElements out;
    if (!InCupboardMode())
        return out;
    for (TElement* e : cupboards->Cupboards()->Items())
        if (auto* p = dynamic_cast<TElementEx*>(e); p && AreElementsRelated(element, p))
            out.insert(p);
    return out;
}

bool TCommandServices::HasRelatedElements(TElementEx* element)
{
    return !GetRelatedElements(element).empty();
}

bool TObjectsManager::IsRelatedToBaseCupboard(TElementEx* element)
{
    if (!InCupboardMode())
        return false;
    for (TElement* e : cupboards->Cupboards()->Items()) {
        auto* p = dynamic_cast<TElementEx*>(e);
        if (p && p->GetBaseData() && p->GetBaseData()->CupboardType == 0 && AreElementsRelated(p, element))
            return true;
    }
    return false;
}

TElementEx* TObjectsManager::GetRelatedOwner(TElementEx* element)
{
    if (!InCupboardMode())
        return nullptr;
    for (TElement* e : cupboards->Cupboards()->Items())
        if (auto* p = dynamic_cast<TElementEx*>(e); p && AreElementsRelated(p, element))
            return p;
    return nullptr;
}
