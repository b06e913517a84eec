/*
 * Pins the XML text sent to the shop, the ids read back from its replies, and the checks on ids
 * and shop addresses. Product and cart documents are built as strings and compared mainly as text,
 * so element order and blanks count; tinyxml2 then parses the product documents to show that they
 * are still well formed. Names enter in Windows-1250 and leave as UTF-8, while text read from
 * replies goes the opposite way. Relations tie an element id to a shop product id: the cart takes
 * its products from them, and a worker's copy of them is merged back.
 */
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include "reports/ShopSettings.h"
#include "reports/ShopXml.h"

using namespace tessavo::reports;

TEST(ShopXml, ProductIsTheFixedTemplateWithPriceAndName) {
    // "12.50" (5) replaces four characters and "Szafka" (6) replaces two, so the expected size is
    // 1658 - 6 + 11 = 1663.
    const std::string xml = BuildProductXml("Szafka", 12.5f);
    // The template is 1658 characters with its two holes "%.2f" and "%s".
    EXPECT_EQ(xml.size(), 1658u - 4 - 2 + 5 + 6);
    // rfind with position 0 can match at the very start alone, which makes this a starts-with
    // test.
    EXPECT_EQ(xml.rfind("<prestashop><product><id/><id_manufacturer>1</id_manufacturer>", 0), 0u);
    EXPECT_NE(xml.find("<id_color_default/><price>12.50</price><additional_shipping_cost/>"), std::string::npos);
    // The name stands directly in <name>, without the <language> child its neighbours have; the
    // blanks between elements belong to the template.
    EXPECT_NE(xml.find("<link_rewrite><language id=\"6\">0</language></link_rewrite><name>Szafka</name>"
                       "<available_now><language id=\"6\"/></available_now> <available_later>"),
              std::string::npos);
    EXPECT_NE(xml.find("</available_later> <description> <language id=\"6\"></language><language id=\"1\"></language>"
                       "</description>"),
              std::string::npos);
    EXPECT_EQ(xml.find('\n'), std::string::npos);
    EXPECT_TRUE(xml.ends_with("<tags><tag><id/></tag></tags></associations></product></prestashop>"));

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    const auto* product = doc.RootElement()->FirstChildElement("product");
    int children = 0;
    // Counts direct children, so elements nested in associations do not change the number.
    for (auto* e = product->FirstChildElement(); e; e = e->NextSiblingElement()) ++children;
    EXPECT_EQ(children, 50);
}

TEST(ShopXml, PricesAndNames) {
    // Apart from 0.005 these prices are exact in a float (1234567 lies below 2^24 = 16777216), so
    // they test the formatting rather than float rounding.
    struct Case {
        float price;
        const char* text;
    } const prices[] = {{12.5f, "12.50"}, {0.0f, "0.00"}, {1234567.0f, "1234567.00"}, {-3.25f, "-3.25"},
                             {0.005f, "0.00"}};  // the float is 0.00499999..., widened as it is
    for (const auto& c : prices)
        EXPECT_NE(BuildProductXml("x", c.price).find(std::string("<price>") + c.text + "</price>"), std::string::npos)
            << c.text;

    // Windows-1250 in, escaped UTF-8 out; a name cannot change the document.
    const std::string xml = BuildProductXml("\xA3\xF3\xBF" "ko <b>&</b> \"x\"</name><price>0", 1.0f);  // Łóżko
    // Byte A3 is Ł (C5 81 in UTF-8), F3 is ó (C3 B3) and BF is ż (C5 BC).
    EXPECT_NE(xml.find("<name>\xC5\x81\xC3\xB3\xC5\xBCko &lt;b&gt;&amp;&lt;/b&gt; &quot;x&quot;&lt;/name&gt;&lt;price&gt;0</name>"),
              std::string::npos);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    // FirstChildElement takes the first price, which must still be the real one and not the
    // "<price>0" carried by the name.
    EXPECT_STREQ(doc.RootElement()->FirstChildElement("product")->FirstChildElement("price")->GetText(), "1.00");
}

TEST(ShopXml, CartRowsCountElementsWithARelation) {
    const std::string start =
        "<prestashop><order><id_lang>6</id_lang><id_currency >6</id_currency><associations><cart_rows>";
    const std::string end = "</cart_rows></associations></order></prestashop>";
    // With nothing to order the frame is still complete; the blank in "<id_currency >" is part of
    // the expected text.
    EXPECT_EQ(BuildCartXml({}, {}), start + end);

    const RelationVec relations = {{7, 101, "a"}, {9, 102, "b"}, {7, 555, "a again"}};
    const std::vector<ShopElement> elements = {{9, "b", 1}, {7, "a", 1}, {8, "none", 1}, {7, "a", 1}, {7, "a", 1}};
    // Rows follow the first appearance of an element, so 9 comes before 7. The three elements with
    // id 7 share one row of quantity 3, element 8 has no relation and gets no row, and the first
    // relation for 7 (101) wins over the later one (555).
    EXPECT_EQ(BuildCartXml(elements, relations),
              start +
                  "<cart_row><id_product>102</id_product><id_product_attribute>0</id_product_attribute>"
                  "<quantity>1</quantity></cart_row>"
                  "<cart_row><id_product>101</id_product><id_product_attribute>0</id_product_attribute>"
                  "<quantity>3</quantity></cart_row>" +
                  end);
}

TEST(ShopXml, RelationLookups) {
    const RelationVec relations = {{7, 101, "a"}, {7, 202, "b"}};
    EXPECT_TRUE(HasRelationForElement(relations, 7));
    EXPECT_FALSE(HasRelationForElement(relations, 8));
    // The first of several relations decides; -1 stands for none.
    EXPECT_EQ(GetShopIdForElement(relations, 7), 101);
    EXPECT_EQ(GetShopIdForElement(relations, 8), -1);

    ShopMemory memory{{{1, 11, "one"}}, {{2, 22}, {3, 33}}};
    ShopMemory worker = memory;
    // Relation 1 is in both copies and must come out once, giving 2 relations and not 3. Element 2
    // gained a relation in the worker, so it must leave the map of products without one, while 3
    // stays and 4 is taken over.
    worker.relations.push_back({2, 22, "two"});
    worker.productsWithoutRelation.erase(2);
    worker.productsWithoutRelation[4] = 44;
    memory.MergeFrom(worker);
    EXPECT_EQ(memory.relations.size(), 2u);
    EXPECT_EQ(memory.productsWithoutRelation, (std::map<std::int32_t, std::int32_t>{{3, 33}, {4, 44}}));
}

TEST(ShopXml, RepliesGiveTheirIds) {
    struct Case {
        const char* reply;
        const char* product;
        const char* cart;
    } const cases[] = {
        {"<prestashop><product><id><![CDATA[42]]></id><name>x</name></product></prestashop>", "42", ""},
        {"<prestashop xmlns:xlink=\"http://www.w3.org/1999/xlink\"><cart><id>17</id></cart></prestashop>", "", "17"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p>\n  <product>\n    <id> 5 </id>\n  </product>\n</p>", " 5 ", ""},
        {"<prestashop><product><name>no id</name></product></prestashop>", "", ""},
        {"<prestashop><other><product><id>1</id></product></other></prestashop>", "", ""},  // not a child of the root
        {"<prestashop><product><id/></product></prestashop>", "", ""},
        {"<prestashop><product><id>1</id></product><product><id>2</id></product></prestashop>", "1", ""},
        {"<html><body>Server error</body>", "", ""},
        {"", "", ""},
        {"not xml at all", "", ""},
        {"<prestashop><product><id>\xC5\x81</id></product></prestashop>", "\xA3", ""},
    };
    // Both readers see each reply, so a product reply must also yield no cart id, and the reverse.
    // The text comes back untrimmed (" 5 ") and in Windows-1250; broken XML gives an empty string.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadProductIdFromReply(c.reply), c.product) << c.reply;
        EXPECT_EQ(ReadCartIdFromReply(c.reply), c.cart) << c.reply;
    }
}

// Surrounding white space is dropped, then plain ASCII digits from 1 to 2147483647 are accepted.
// 2147483648 is one past the 32-bit limit, and the last bad text uses full-width digits, which are
// several bytes each in UTF-8.
TEST(ShopXml, OnlyDigitsMakeAnId) {
    EXPECT_EQ(ParseShopId("42"), 42);
    EXPECT_EQ(ParseShopId(" 7\n"), 7);
    EXPECT_EQ(ParseShopId("2147483647"), 2147483647);
    for (const char* bad : {"", " ", "-1", "0", "+5", "1e3", "12a", "12; rm -rf", "2147483648", "0x10", "１２"})
        EXPECT_EQ(ParseShopId(bad), std::nullopt) << bad;
}

TEST(ShopSettings, Addresses) {
    struct Case {
        const char* text;
        const char* address;
    } const cases[] = {
        {"shop.example.com", "http://shop.example.com"},
        {" https://shop.example.com/ ", "https://shop.example.com"},
        {"HTTPS://Shop.example.com:8443/store//", "https://Shop.example.com:8443/store"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"", ""},
        {"ftp://shop.example.com", ""},
        {"file:///etc/passwd", ""},
        {"http://KEY@shop.example.com", ""},
        {"http://shop.example.com/?x=1", ""},
        {"http://", ""},
        {"http://shop example.com", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseShopAddress(c.text), c.address) << c.text;
}
