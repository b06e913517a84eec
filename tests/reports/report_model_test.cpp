/*
 * Fixes the number texts of the report and the rules by which ReportBuilder turns added items into
 * rows. Elements, tiles and textures go in one at a time, and Finish returns sorted rows of four
 * text cells with a total text per list. The formatting tests come first because the row tests
 * expect the same texts in their cells.
 */
#include <gtest/gtest.h>

#include "reports/ReportFormats.h"
#include "reports/ReportModel.h"

using namespace tessavo::reports;

// Rounding comes before grouping, so 999.999 becomes "1 000.00 ". There is just one group space,
// before the last three whole digits, and from 1000 up it replaces the leading space. 2.675 gives
// 2.67 because the nearest double lies slightly below it, while 0.125 is exact and rounds up. A
// value that rounds to zero loses its minus.
TEST(ReportFormats, MoneyPicture) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {0.0, " 0.00 "},           {12.5, " 12.50 "},         {1234.5, "1 234.50 "},
        {1234567.0, "1234 567.00 "}, {999.999, "1 000.00 "},   {0.005, " 0.01 "},
        {2.675, " 2.67 "},         {0.125, " 0.13 "},          {250.0, " 250.00 "},
        {750.0, " 750.00 "},       {100000.0, "100 000.00 "},  {-12.5, " -12.50 "},
        {-0.001, " 0.00 "},        {92.5, " 92.50 "},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMoney(c.value), c.text) << c.value;
}

// Rounds to two decimals, then drops trailing zeros, a bare point and the zero before the point.
// Whatever rounds to zero becomes empty, and thousands are not grouped.
TEST(ReportFormats, QuantityPicture) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {0.0, ""},      {12.0, "12"},    {12.5, "12.5"}, {0.25, ".25"},  {0.5, ".5"},   {0.001, ""},
        {0.005, ".01"}, {3.999, "4"},    {37.0, "37"},   {1234.56, "1234.56"}, {2.0001, "2"}, {-0.5, "-.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatQuantity(c.value), c.text) << c.value;
}

// Outer spaces are ignored and either a comma or a point may mark the decimals. Exponents, hex,
// nan and inf are refused, although strtod would accept them.
TEST(ReportModel, SchemePriceText) {
    EXPECT_EQ(ReadSchemePrice("12.5"), 12.5);
    EXPECT_EQ(ReadSchemePrice(" 300 "), 300.0);
    EXPECT_EQ(ReadSchemePrice("12,5"), 12.5);
    EXPECT_EQ(ReadSchemePrice("-3"), -3.0);
    for (const char* bad : {"", "  ", "abc", "12a", "1e5", "0x10", "nan", "inf", "1.2.3", "+", "."})
        EXPECT_EQ(ReadSchemePrice(bad), std::nullopt) << bad;
}

TEST(ReportModel, ElementRowsMergeByGroupAndNameAndCountTheTotal) {
    // Only the addresses matter: they serve as distinct tags to recognise in the rows' data.
    int a = 0, b = 0, c = 0, d = 0;
    ReportBuilder builder;
    builder.AddElement("Bath", "Tub", 250.0, &a);
    builder.AddElement("Bath", "TUB", 250.0, &a);  // case does not matter
    builder.AddElement("bath", "tub", 250.0, &a);
    builder.AddElement("Doors", "Tub", 250.0, &b);  // same name, other group
    builder.AddElement("Bath", "Stool", 0.0, &c);   // free element
    builder.AddElement("Bath", "Stool", 0.0, &c);
    builder.AddElement("Art", "Vase", std::nullopt, &d);  // scheme price not a number
    const ReportModel model = builder.Finish();

    ASSERT_EQ(model.elementRows.size(), 4u);
    // Sorted by group as the list keeps them; equal groups in the order added.
    EXPECT_EQ(model.elementRows[0].caption, "Art");
    // An unreadable price still gives a counted row, but with a fixed text as its price and no
    // value.
    EXPECT_EQ(model.elementRows[0].cells, (std::array<std::string, 4>{"Vase", "1", std::string(kUnreadablePriceText), ""}));
    EXPECT_EQ(model.elementRows[1].cells, (std::array<std::string, 4>{"Tub", "3", " 250.00 ", " 750.00 "}));
    EXPECT_EQ(model.elementRows[1].data, &a);
    EXPECT_EQ(model.elementRows[2].cells, (std::array<std::string, 4>{"Stool", "2", "", ""}));
    EXPECT_EQ(model.elementRows[3].caption, "Doors");
    // Three tubs at 250 and one in the other group make 1000. The free and the unreadable items
    // add nothing.
    EXPECT_EQ(builder.ElementsTotal(), 1000.0);
    EXPECT_EQ(model.elementTotalText, "1 000.00 ");
}

// A total of zero is shown as empty text, not as " 0.00 ".
TEST(ReportModel, FreeElementsLeaveTheTotalEmpty) {
    ReportBuilder builder;
    builder.AddElement("", "Stool", 0.0, nullptr);
    EXPECT_EQ(builder.Finish().elementTotalText, "");
    EXPECT_EQ(ReportBuilder().Finish().elementRows.size(), 0u);
}

TEST(ReportModel, TileAndTextureRows) {
    int tileA = 0, tileB = 0;
    ReportBuilder builder;
    // The flag chooses the quantity that is priced: here 37 pieces at 2.5 give 92.50 and the area
    // is unused. For the next tile, 5 m2 at 40 give 200.00 and the 90 is unused.
    builder.AddTile("Ceramika", "Bianco", 2.5, true, 37, 3.2, "pcs", &tileA);
    builder.AddTile("Atlas", "Grey", 40.0, false, 90, 5, "pcs", &tileB);
    builder.AddTexture("Floor", "Oak", 0.5);
    const ReportModel model = builder.Finish();
    ASSERT_EQ(model.tileRows.size(), 3u);
    EXPECT_EQ(model.tileRows[0].caption, "Atlas");
    EXPECT_EQ(model.tileRows[0].cells, (std::array<std::string, 4>{"Grey", " 40.00 ", "5 m2", " 200.00 "}));
    EXPECT_EQ(model.tileRows[1].caption, "Ceramika");
    EXPECT_EQ(model.tileRows[1].cells, (std::array<std::string, 4>{"Bianco", " 2.50 ", "37 pcs", " 92.50 "}));
    EXPECT_EQ(model.tileRows[1].data, &tileA);
    EXPECT_EQ(model.tileRows[2].caption, "Floor");
    EXPECT_EQ(model.tileRows[2].cells, (std::array<std::string, 4>{"Oak", "", ".5 m2", ""}));
    EXPECT_EQ(model.tileRows[2].data, nullptr);
    // 200.00 and 92.50. The texture has a quantity but no price, so it adds nothing, and a list of
    // textures alone has an empty total.
    EXPECT_EQ(model.tileTotalText, " 292.50 ");

    ReportBuilder texturesOnly;
    texturesOnly.AddTexture("Wall", "Plaster", 12);
    EXPECT_EQ(texturesOnly.Finish().tileTotalText, "");
}
