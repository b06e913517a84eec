/*
 * Looks relations up by a linear scan in which the first match wins, and folds one ShopMemory into
 * another without replacing relations already held.
 */
#include "reports/ShopRelations.h"

#include <algorithm>

bool HasRelationForElement(const RelationVec& relations, std::int32_t elementId) {
    return std::any_of(relations.begin(), relations.end(),
                       [elementId](const Relation& r) { return r.elementId == elementId; });
}

std::int32_t GetShopIdForElement(const RelationVec& relations, std::int32_t elementId) {
    for (const auto& r : relations)
        if (r.elementId == elementId) return r.shopId;
    return -1;
}

namespace tessavo::reports {

void ShopMemory::MergeFrom(const ShopMemory& other) {
    for (const auto& r : other.relations) {
        if (HasRelationForElement(relations, r.elementId)) continue;
        relations.push_back(r);
        // Now that the relation is known, the product no longer waits for one.
        productsWithoutRelation.erase(r.elementId);
    }
    // Runs after the relations, so an id just related is not listed as waiting.
    for (const auto& [elementId, shopId] : other.productsWithoutRelation)
        if (!HasRelationForElement(relations, elementId)) productsWithoutRelation[elementId] = shopId;
}

}  // namespace tessavo::reports
