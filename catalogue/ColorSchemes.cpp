/*
 * Looks up colour schemes by position or id, and picks the layer-material pairs that carry one
 * scheme's key.
 */
#include "catalogue/ColorSchemes.h"

TKolorystyka TKolorystykiList::GetAt(unsigned index) const
{
    if (index >= Items.size())
        return TKolorystyka{};
    return Items[index];
}

TKolorystyka TKolorystykiList::FindById(int32_t id) const
{
    // Searched from the end, so of several with the same id the last one wins.
    for (auto it = Items.rbegin(); it != Items.rend(); ++it)
        if (it->Id == id)
            return *it;
    return TKolorystyka{};
}

TParyWarstwaMaterialList SelectSchemePairs(const TParyWarstwaMaterialList& pairs, int32_t key)
{
    TParyWarstwaMaterialList result;
    for (const TParaWarstwaMaterial& pair : pairs.Items)
        if (pair.SchemeKey == key)
            result.Add(pair);
    return result;
}
