#include "catalogue/ElementList.h"

#include "catalogue/Element.h"

#include <algorithm>

TElementLista::TElementLista()
{
    TElementLista::Clear();
}

TElementLista::~TElementLista()
{
    // A virtual call from a destructor runs this class's own Clear.
    TElementLista::Clear();
}

void TElementLista::Clear()
{
    for (TElement* e : items_)
        if (e)
            e->FreePictures(true);
    items_.clear();
}

bool TElementLista::Remove(TElement* element)
{
    auto it = std::find(items_.begin(), items_.end(), element);
    if (it == items_.end())
        return false;
    items_.erase(it);
    return true;
}

int TElementLista::Add(TElement* element)
{
    if (!element)
        return 0;
    items_.push_back(element);
    return 1;
}

int TElementLista::IndexOf(const TElement* element) const
{
    auto it = std::find(items_.begin(), items_.end(), element);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TElement* TElementLista::GetAt(unsigned index) const
{
    return index < items_.size() ? items_[index] : nullptr;
}

TElementsManagment::~TElementsManagment()
{
    TElementsManagment::Clear();
}

void TElementsManagment::Clear()
{
    std::vector<TElement*> owned;
    owned.swap(items_);
    for (TElement* e : owned)
        delete e;
}

bool TElementsManagment::Remove(TElement*)
{
    return false;
}

TElement* TElementsManagment::FindById(int32_t id) const
{
    for (TElement* e : items_)
        if (e && e->GetBaseData()->Id == id)
            return e;
    return nullptr;
}
