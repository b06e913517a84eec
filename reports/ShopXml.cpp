/*
 * Builds the product and cart documents as plain strings and reads ids out of the shop's replies
 * with tinyxml2. Text from the program is turned from Windows-1250 to UTF-8 on the way out, and
 * ids are turned back on the way in. An id passes through two steps: ReadId takes its text from
 * the reply, and ParseShopId makes a checked number of that text.
 */
#include "reports/ShopXml.h"

#include <tinyxml2.h>

#include <charconv>
#include <map>

#include "platform/codepage/CodePage.h"

namespace tessavo::reports {

namespace {

// The product template; the two holes take the price and the name.
constexpr std::string_view kProductBefore =
    "<prestashop><product><id/><id_manufacturer>1</id_manufacturer><id_supplier>1</id_supplier>"
    "<id_category_default>2</id_category_default><out_of_stock>0</out_of_stock><new/>"
    "<cache_default_attribute/><id_default_image/><id_default_combination/><reference/>"
    "<supplier_reference/><location/><ean13/><upc/><unity/><id_tax_rules_group>1</id_tax_rules_group>"
    "<id_color_default/><price>";
constexpr std::string_view kProductBetween =
    "</price><additional_shipping_cost/><wholesale_price/><on_sale/><online_only/><ecotax/>"
    "<minimal_quantity>1</minimal_quantity><unit_price/><width/><height/><depth/><weight/>"
    "<quantity_discount/><customizable/><uploadable_files/><text_fields/><active>1</active>"
    "<available_for_order>1</available_for_order><condition>0</condition><show_price>1</show_price>"
    "<indexed/><cache_is_pack/><cache_has_attachments/><meta_description><language id=\"6\"/>"
    "</meta_description><meta_keywords><language id=\"6\"/></meta_keywords><meta_title>"
    "<language id=\"6\"/></meta_title><link_rewrite><language id=\"6\">0</language></link_rewrite><name>";
constexpr std::string_view kProductAfter =
    "</name><available_now><language id=\"6\"/></available_now> <available_later><language id=\"6\"/>"
    "</available_later> <description> <language id=\"6\"></language><language id=\"1\"></language>"
    "</description><description_short><language id=\"6\"/></description_short><associations><categories>"
    "<category><id>2</id></category></categories><images></images><combinations><combinations><id/>"
    "</combinations></combinations><product_option_values><product_options_values><id/>"
    "</product_options_values></product_option_values><product_features><product_feature><id/>"
    "<id_feature_value/></product_feature></product_features><tags><tag><id/></tag></tags></associations>"
    "</product></prestashop>";

// Works byte by byte, which is sound for UTF-8 because the bytes of a multi-byte character are all
// 0x80 or higher and so never match a case here. The cast to unsigned char matters: where char is
// signed, those bytes would be negative and the control character test would drop them.
std::string EscapeXml(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Control characters other than tab, CR and LF cannot stand in XML 1.0.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
            out += c;
        }
    }
    return out;
}

// Walks root, first child of the given name, then its <id>, and gives an empty string as soon as a
// step fails. The root's own name is not checked. For "product",
// <prestashop><product><id>17</id></product></prestashop> gives "17".
std::string ReadId(std::string_view reply, const char* elementName) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reply.data(), reply.size()) != tinyxml2::XML_SUCCESS) return {};
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return {};
    const tinyxml2::XMLElement* item = root->FirstChildElement(elementName);
    if (!item) return {};
    const tinyxml2::XMLElement* id = item->FirstChildElement("id");
    // GetText is null for an element without text, such as <id/>.
    if (!id || !id->GetText()) return {};
    return tessavo::Utf8ToCp1250(id->GetText());
}

}  // namespace

std::string BuildProductXml(std::string_view name, float price) {
    char number[64];
    // to_chars ignores the locale, so the decimal sign stays a point: 12.5 becomes "12.50". The
    // largest float has 39 digits before the point, which fits the buffer.
    const auto r = std::to_chars(number, number + sizeof number, static_cast<double>(price),
                                 std::chars_format::fixed, 2);
    std::string xml;
    xml.reserve(kProductBefore.size() + kProductBetween.size() + kProductAfter.size() + name.size() + 32);
    xml += kProductBefore;
    xml.append(number, r.ptr);
    xml += kProductBetween;
    // Conversion comes first, because EscapeXml expects UTF-8.
    xml += EscapeXml(tessavo::Cp1250ToUtf8(name));
    xml += kProductAfter;
    return xml;
}

std::string BuildCartXml(const std::vector<ShopElement>& elements, const RelationVec& relations) {
    std::vector<std::int32_t> order;
    std::map<std::int32_t, int> counts;
    // A new key starts at 0, so the first sight of an id puts it in the order. Ids 7, 9, 7 give
    // the order 7, 9 with counts 2 and 1.
    for (const auto& e : elements)
        if (counts[e.elementId]++ == 0) order.push_back(e.elementId);
    std::string xml =
        "<prestashop><order><id_lang>6</id_lang><id_currency >6</id_currency><associations><cart_rows>";
    for (std::int32_t id : order) {
        if (!HasRelationForElement(relations, id)) continue;
        xml += "<cart_row><id_product>" + std::to_string(GetShopIdForElement(relations, id)) +
               "</id_product><id_product_attribute>0</id_product_attribute><quantity>" +
               std::to_string(counts[id]) + "</quantity></cart_row>";
    }
    xml += "</cart_rows></associations></order></prestashop>";
    return xml;
}

std::string ReadProductIdFromReply(std::string_view reply) { return ReadId(reply, "product"); }
std::string ReadCartIdFromReply(std::string_view reply) { return ReadId(reply, "cart"); }

std::optional<std::int32_t> ParseShopId(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    text = text.substr(first, last - first + 1);
    // Refuses signs as well, since from_chars would accept a minus.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int32_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a number too large for 32 bits, so "3000000000" is refused, as is "0"; "
    // 42 " gives 42.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

}  // namespace tessavo::reports
