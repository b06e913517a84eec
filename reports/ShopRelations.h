#pragma once
// Which elements were sent to the online shop as which products. One memory
// lives for the whole run (across new and opened projects) so that no element
// is sent twice; it is never stored. GUI thread only; the order worker works
// on a copy and hands its additions back.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One element sent as a shop product, with the relation recorded by the
// relation service.
struct Relation {
    std::int32_t elementId = -1;  // the catalogue element's id
    std::int32_t shopId = -1;     // the shop's product id
    std::string name;             // the element's name as sent (Windows-1250)
};
using RelationVec = std::vector<Relation>;

bool HasRelationForElement(const RelationVec& relations, std::int32_t elementId);
// The shop id of the first relation of the element; -1 when there is none.
std::int32_t GetShopIdForElement(const RelationVec& relations, std::int32_t elementId);

namespace tessavo::reports {

struct ShopMemory {
    RelationVec relations;
    // Products the shop made whose relation could not be recorded yet: the
    // next order records the relation with this id instead of making the
    // product again.
    std::map<std::int32_t, std::int32_t> productsWithoutRelation;

    // Takes over what `other` (a worker's copy) added: relations of elements
    // not related here yet, and products still waiting for their relation.
    void MergeFrom(const ShopMemory& other);
};

}  // namespace tessavo::reports
