#pragma once
// The documents of the online shop's web service: the product and the cart
// sent to it, and the ids read from its replies. Documents are UTF-8 without
// a declaration, line breaks or indentation; names come in as the program's
// Windows-1250 text and are escaped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/ShopRelations.h"

namespace tessavo::reports {

// One element of the current element list, as the order needs it.
struct ShopElement {
    std::int32_t elementId = -1;
    std::string name;  // Windows-1250
    float price = 0.0f;
};

// The fixed product template with the price ("%.2f", a point, no grouping)
// and the name.
std::string BuildProductXml(std::string_view name, float price);

// One cart row per distinct element id that has a relation, in the order of
// its first element, with the number of elements of that id.
std::string BuildCartXml(const std::vector<ShopElement>& elements, const RelationVec& relations);

// The text of <id> in the first <product> (or <cart>) child of the reply's
// root element, as Windows-1250; empty when the reply is no XML or lacks
// either element.
std::string ReadProductIdFromReply(std::string_view reply);
std::string ReadCartIdFromReply(std::string_view reply);

// An id text as a positive 32-bit number: digits only (blanks around them
// allowed); nullopt for anything else.
std::optional<std::int32_t> ParseShopId(std::string_view text);

}  // namespace tessavo::reports
