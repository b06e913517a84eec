// The value rules of the element database readers, as tables of cases, and
// the few rules that only show through the readers themselves.
#include "catalogue/CatalogueDatasets.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ElemBaseRules.h"
#include "catalogue/Element.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "platform/codepage/CodePage.h"
#include "resources/Tlumaczenie.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

namespace el = tessavo::elements;
using tessavo::platform::FieldValue;

namespace {

// Three number readers that differ in strictness: the first rejects a text with anything left
// over, while the other two use the part that reads as a number.
TEST(TableRules, Numbers)
{
    // Blanks around the number, leading zeros and a sign are accepted. Text that is no whole
    // number, or one too large for 32 bits such as 99999999999, gives the fallback.
    struct { const char* text; int32_t fallback, want; } ints[] = {
        {"12", -1, 12}, {" 7 ", -1, 7}, {"00123", 0, 123}, {"-4", 0, -4}, {"+5", 0, 5},
        {"", -1, -1}, {"abc", -1, -1}, {"1.5", 0, 0}, {"99999999999", 0, 0}, {"-", 3, 3},
    };
    for (const auto& c : ints)
        EXPECT_EQ(el::ReadIntOr(c.text, c.fallback), c.want) << c.text;

    // A price ends at the first character that does not fit, so "7 8" is 7, and a comma counts as
    // the decimal point. The word nan must give 0, since a NaN would compare unequal to
    // everything. 12.5 is exact in binary, so plain equality works.
    struct { const char* text; float want; } prices[] = {
        {"12.50 z\xB3", 12.5f}, {" 12.50", 12.5f}, {"12,50", 12.5f}, {"", 0.0f},
        {"abc", 0.0f}, {"7 8", 7.0f}, {"1e3", 1000.0f}, {"nan", 0.0f},
    };
    for (const auto& c : prices)
        EXPECT_EQ(el::ReadTagPrice(c.text), c.want) << c.text;

    // The prefix picks the base, as in C: 0x is hexadecimal, a leading 0 octal, anything else
    // decimal. So "80" is 80 and "010" is 8, while "08" stops at the 8, which is no octal digit,
    // and "FF" has no decimal digit; both give 0. Values out of range clamp to the int32 limits.
    struct { const char* text; int32_t want; } colours[] = {
        {"0x80", 128}, {"80", 80}, {"010", 8}, {"FF", 0}, {"0XfF", 255}, {"  -12", -12},
        {"+0x10", 16}, {"", 0}, {"0x", 0}, {"08", 0}, {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN}, {"12abc", 12},
    };
    for (const auto& c : colours)
        EXPECT_EQ(el::ReadRgbHex(c.text), c.want) << c.text;
}

TEST(TableRules, OrderKinds)
{
    // The two sources number the kinds differently, so each has its own mapping: 2 becomes kind 3
    // as an order but 0 as a type id. Values outside a mapping fall back to 0.
    const std::pair<int, int> order[] = {{-1, 2}, {0, 0}, {1, 1}, {2, 3}, {5, 0}, {-2, 0}};
    for (auto [in, want] : order)
        EXPECT_EQ(el::OrderKindFromOrder(in), want) << in;
    const std::pair<int, int> type[] = {{1, 2}, {2, 0}, {3, 1}, {4, 3}, {6, 4}, {0, 0}, {5, 0}, {7, 0}};
    for (auto [in, want] : type)
        EXPECT_EQ(el::OrderKindFromTypeId(in), want) << in;
}

TEST(TableRules, DescriptionHeightAndLists)
{
    // Blanks decide only whether a part counts as empty; they are not trimmed from the result.
    // That is why " 60x40 " and " white" keep their own blanks around the added comma and blank.
    struct { const char* size; const char* text; const char* want; } d[] = {
        {"60x40", "white", "60x40, white"}, {"60x40", "   ", "60x40"}, {"", "white", "white"},
        {" 60x40 ", " white", " 60x40 ,  white"}, {"  ", "", ""},
    };
    for (const auto& c : d)
        EXPECT_EQ(el::JoinDescription(c.size, c.text), c.want) << c.size << "|" << c.text;

    // A negative height is raised to 0 and remembered in the flag. The flag starts at 7, a value
    // no case expects, so the test also proves that it is written when the height stays as it was.
    struct { float in, out; uint8_t flag; } h[] = {{-10, 0, 1}, {0, 0, 0}, {850, 850, 0}};
    for (const auto& c : h) {
        float v = c.in;
        uint8_t flag = 7;
        el::ApplyBelowFloor(v, flag);
        EXPECT_EQ(v, c.out);
        EXPECT_EQ(flag, c.flag);
    }

    using V = std::vector<std::string>;
    // In a terminated list a piece counts once its ";" is seen, so the 7 of "5;7" is dropped. In a
    // separated list the text after the last ";" is a piece too, even when empty.
    EXPECT_EQ(el::SplitTerminated("5;7"), V({"5"}));
    EXPECT_EQ(el::SplitTerminated("5;7;"), V({"5", "7"}));
    EXPECT_EQ(el::SplitTerminated(""), V());
    EXPECT_EQ(el::SplitTerminated(";;"), V({"", ""}));
    EXPECT_EQ(el::SplitSeparated("A;B"), V({"A", "B"}));
    EXPECT_EQ(el::SplitSeparated("A;"), V({"A", ""}));
    EXPECT_EQ(el::UnderscoresToSpaces("a_b__c"), "a b  c");
}

TEST(TableRules, CategoriesFromTheName)
{
    // The number is the id of a translated text, not the text itself. Letter case and the Polish l
    // with stroke make no difference for plytka.
    struct { const char* name; int text; } c[] = {
        {"P\xB3ytka szara", 45}, {"plytka", 45}, {"PLYTKA", 45}, {"P\xA3YTKA", 45},
        {"\x8C" "ciana", 46}, {"sciana", 46}, {"\x9C" "ciana", 47},  // a small s-acute is no ASCII letter
        {"Dab", 47}, {"", 47},
    };
    for (const auto& k : c)
        EXPECT_EQ(el::CategoryTextFor(k.name), k.text) << k.name;
    // Compared with the translation table instead of a literal, so the check holds in whatever
    // language is loaded. The table's text has to be converted to CP1250 first.
    EXPECT_EQ(el::CategoryFor("plytka"), tessavo::QStringToCp1250(_TLUM.GetText(45)));
    EXPECT_FALSE(el::CategoryFor("x").empty());
}

// The rules that only show through the tag-format readers.
TEST(TableRules, TagFormatRows)
{
    tessavo::testing::FlatTextWriter w;
    w.AddTable("ELEMENTY", {"ACTIVE", "ID", "NAME", "KOD_SYNCHRONIZACJI", "ORDER", "CENA", "PARENTID"});
    // Only the word false, in any letter case, drops a row. The empty, TRUE and "0" rows stay,
    // which leaves three elements in row order: ids 3, 4 and the unreadable "five".
    w.AddRow({"false", "1", "a", "00123", "2", "12.50 z\xB3", ""});
    w.AddRow({"FaLsE", "2", "b", "", "", "", "4"});
    w.AddRow({"", "3", "c", "00123", "2", "12.50 z\xB3", "x"});
    w.AddRow({"TRUE", "4", "d", "x1", "5", "", "4"});
    w.AddRow({"0", "five", "e", "", "-1", "", "4"});
    w.AddTable("TEKSTURY", {"ID", "NAME", "PATH", "W", "H"});
    w.AddRow({"1", "a_b", "", "1", "1"});  // no picture: skipped
    w.AddRow({"2", "c", "../../etc/passwd", "x", "40"});
    w.AddTable("WARSTWY_N", {"LayerName", "ObjectID", "TextureID"});
    // The lists are terminated ones: the first row yields 2, 9 and x, the second only 2, the third
    // only 5.
    w.AddRow({"", "3", "2;9;x;"});
    w.AddRow({"TOP", "3", "2;7"});
    w.AddRow({"FLOOR", "777", "5;7"});
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseBytes(w.Text()));

    TElemBase base(nullptr);
    base.DataFolder = "/cache/cat/";
    // Elements and textures have to be read before ReadLayerLinks below, which attaches textures
    // from the one list to elements of the other.
    base.ReadElements(db);
    base.ReadTextures(db);
    ASSERT_EQ(base.Elements->Count(), 3);
    TElementDaneBazowe* c = base.Elements->GetAt(0)->GetBaseData();
    EXPECT_EQ(c->Id, 3);
    // The code passes through an integer here, so its leading zeros are lost and "x1" further down
    // becomes "0". The dataset reader keeps the text as it is.
    EXPECT_EQ(c->SyncCode, "123");
    EXPECT_EQ(c->OrderKind, 3);
    EXPECT_EQ(c->Price, 12.5f);
    // The parent "x" is no number and becomes -1, held as text. The table has no cupboard column
    // at all, which gives the constant for none.
    EXPECT_EQ(c->GroupId, "-1");
    EXPECT_EQ(c->CupboardType, kNoCupboardType);
    TElementDaneBazowe* d = base.Elements->GetAt(1)->GetBaseData();
    EXPECT_EQ(d->SyncCode, "0");
    EXPECT_EQ(d->OrderKind, 0);
    EXPECT_EQ(base.Elements->GetAt(2)->GetBaseData()->Id, -1);
    EXPECT_EQ(base.Elements->GetAt(2)->GetBaseData()->OrderKind, 2);

    ASSERT_EQ(base.Textures.size(), 1u);
    EXPECT_EQ(base.Textures[0]->TextureFilePath, "/cache/cat/kolory/passwd.jpg");  // a plain name only
    // A size that does not read as a number becomes 0 and does not drop the texture.
    EXPECT_EQ(base.Textures[0]->Width, 0.0f);
    EXPECT_EQ(base.Textures[0]->Height, 40.0f);

    EXPECT_TRUE(base.ReadLayerLinks(db));
    TTeksturyObiektu* t = base.Elements->GetAt(0)->GetObjectTextures();
    ASSERT_EQ(t->Count(), 2);  // texture 2 twice; 9 and x name no texture; 7 after the last ";"
    EXPECT_EQ(t->GetAt(0)->Name, "");
    EXPECT_EQ(t->GetAt(0)->Default, 1);
    EXPECT_EQ(t->GetAt(1)->Name, "TOP");
    // No element has the id 777, so its link stays with the database. Its texture id 5 is kept
    // although no such texture was read, unlike the unknown ids in an element's own list.
    ASSERT_EQ(base.LayerLinks.size(), 1u);
    EXPECT_EQ(base.LayerLinks[0]->ObjectId, 777);
    EXPECT_EQ(base.LayerLinks[0]->TextureId, 5);
    EXPECT_TRUE(base.LayerLinks[0]->Default);

    // A database without WARSTWY_N keeps the links it has.
    FlatTextParser empty;
    ASSERT_TRUE(empty.LoadDatabaseBytes("<DATABASE></DATABASE>"));
    EXPECT_FALSE(base.ReadLayerLinks(empty));
    EXPECT_EQ(base.LayerLinks.size(), 1u);
}

// Colour schemes of a tag-format database: the tables a package has, in its
// names; each scheme gets the first material of each layer of its pairs.
TEST(TableRules, TagFormatColourSchemes)
{
    tessavo::testing::FlatTextWriter w;
    w.AddTable("ELEMENTY", {"active", "ID", "NAME", "KOLORYSTYKI"});
    w.AddRow({"TRUE", "1", "a", "5;6;x;5;99;7"});  // 5 once, x and 99 none, 7 after the last ";"
    w.AddRow({"TRUE", "2", "b", "5;"});
    w.AddRow({"FALSE", "3", "c", "6;"});          // not read, so no schemes
    w.AddRow({"TRUE", "1", "a again", "7;"});     // an element's first row counts
    w.AddTable("KOLORYSTYKI", {"KOLORYSTYKA_ID", "NAZWA", "CENA", "PARY_WARSTW_I_MATERIALOW"});
    w.AddRow({"5", "Oak", "49", "1;2;4;1;"});
    w.AddRow({"6", "Stone", "", "3;"});
    w.AddRow({"7", "Glass", "", "1;"});
    w.AddRow({"5", "Second oak", "0", ""});       // the first row of an id counts
    w.AddRow({"x", "No id", "", "1;"});           // -1 names no scheme
    w.AddTable("PARY_WARSTW_I_MATERIALOW", {"PARY_WARSTW_I_MATERIALOW_ID", "WARSTWY", "MATERIALY_ID"});
    w.AddRow({"1", "A;B;A", "7;8"});
    w.AddRow({"2", "C", ""});                      // no material: -1, as in a package
    w.AddRow({"4", "D", "x;9"});
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseBytes(w.Text()));

    TElemBase base(nullptr);
    // The elements come first, because the schemes are handed to the elements that list them.
    base.ReadElements(db);
    base.ReadColourSchemes(db);
    // Rows 1, 2 and the second row with id 1: a repeated id still makes an element, but the lookup
    // by id below finds the first one.
    ASSERT_EQ(base.Elements->Count(), 3);
    ASSERT_NE(base.ColourSchemes, nullptr);
    using Pairs = std::vector<std::tuple<int32_t, int32_t, std::string>>;
    // Flattens a pair list into tuples, which compare as a whole and in order.
    auto pairsOf = [](const TParyWarstwaMaterialList& list) {
        Pairs out;
        for (const TParaWarstwaMaterial& p : list.Items)
            out.emplace_back(p.SchemeKey, p.MaterialId, p.LayerName);
        return out;
    };

    TElement* a = base.FindElementById(1, false);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetColourSchemes()->Count(), 2);
    const TKolorystyka oak = a->GetColourSchemes()->GetAt(0);
    EXPECT_EQ(oak.Id, 5);
    EXPECT_EQ(oak.PairKey, 5);
    EXPECT_EQ(oak.ElementId, 1);
    EXPECT_EQ(oak.Name, "Oak");
    EXPECT_EQ(oak.Price, "49");
    // Pair 1 gives A and B its first material, 7; the repeated A and the repeated pair 1 add
    // nothing. Pair 2 has no material and the first one of pair 4 is the unreadable x, so C and D
    // get -1; the 9 is not tried instead.
    EXPECT_EQ(pairsOf(oak.Pairs), (Pairs{{5, 7, "A"}, {5, 7, "B"}, {5, -1, "C"}, {5, -1, "D"}}));
    const TKolorystyka stone = a->GetColourSchemes()->GetAt(1);
    EXPECT_EQ(stone.Id, 6);
    EXPECT_EQ(stone.Pairs.Count(), 0);  // its pair is not there

    // The second element has its own copy; the database lists each scheme once.
    TElement* b = base.FindElementById(2, false);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetColourSchemes()->Count(), 1);
    EXPECT_EQ(b->GetColourSchemes()->GetAt(0).ElementId, 2);
    // Schemes 5 and 6. Scheme 7 is in the table, but the only lists that name it are an
    // unterminated end and the repeated row of element 1, and neither counts.
    EXPECT_EQ(base.ColourSchemes->Count(), 2);
    // The shared entry carries the id of the first element that listed the scheme.
    EXPECT_EQ(base.GetColorScheme(5).ElementId, 1);
    EXPECT_TRUE(base.GetColorScheme(7).IsEmpty());
    // The database also holds the pairs of all schemes in one list, told apart by key. Scheme 5 is
    // used by two elements, yet its pairs are in there once.
    EXPECT_EQ(pairsOf(SelectSchemePairs(*base.LayerMaterialPairs, 5)), pairsOf(oak.Pairs));

    // Without the table of schemes there are none, whatever the elements list.
    tessavo::testing::FlatTextWriter plain;
    plain.AddTable("ELEMENTY", {"active", "ID", "NAME", "KOLORYSTYKI"});
    plain.AddRow({"TRUE", "1", "a", "5;"});
    FlatTextParser plainDb;
    ASSERT_TRUE(plainDb.LoadDatabaseBytes(plain.Text()));
    TElemBase other(nullptr);
    other.ReadElements(plainDb);
    other.ReadColourSchemes(plainDb);
    // The database's list stays null, while an element's own list exists and is empty, so only the
    // first needs a null check.
    EXPECT_EQ(other.ColourSchemes, nullptr);
    EXPECT_EQ(other.FindElementById(1, false)->GetColourSchemes()->Count(), 0);
}

// The rules that only show through the dataset readers.
TEST(TableRules, DatasetRecords)
{
    TDataModule3 m;
    // Appends one record and posts it. Fields that are not named stay null, and several cases
    // below rely on that.
    auto add = [](tessavo::platform::Dataset& ds, std::vector<std::pair<const char*, FieldValue>> values) {
        ds.Append();
        for (auto& [name, v] : values)
            ds.FieldByName(name).SetValue(v);
        ds.Post();
    };
    add(m.ClientDataSetMaterialy, {{"MATERIAL_ID", FieldValue(1)}, {"NAZWA", FieldValue(std::string("a_b"))},
                                   {"RGB_HEX", FieldValue(std::string("0x80"))}, {"ALPHA", FieldValue(0.5)},
                                   {"GRUPA_MATERIALOW_ID", FieldValue(9)},
                                   {"KOD_SYNCHRONIZACJI", FieldValue(std::string("00123"))}});
    add(m.ClientDataSetMaterialy, {{"MATERIAL_ID", FieldValue(2)}, {"RGB_HEX", FieldValue(std::string("010"))}});
    add(m.ClientDataSetElementy, {{"ELEMENT_ID", FieldValue(10)}, {"WSTAWIALNY", FieldValue(true)},
                                  {"TYP_ID", FieldValue(6)}, {"PLIK_DWX", FieldValue(std::string("abc"))},
                                  {"KOD_SYNCHRONIZACJI", FieldValue(std::string("00123"))},
                                  {"KOLORYSTYKI", FieldValue(std::string("1;2;3"))}});
    add(m.ClientDataSetElementy, {{"ELEMENT_ID", FieldValue(11)}, {"WSTAWIALNY", FieldValue(true)},
                                  {"TYP_ID", FieldValue(5)}, {"PLIK_DWX", FieldValue(std::string("szafa.dwx"))}});
    // Not insertable, so it makes no element, but as a record of type 5 it still gives a layer
    // link through scheme 2 and pair 8.
    add(m.ClientDataSetElementy, {{"ELEMENT_ID", FieldValue(12)}, {"WSTAWIALNY", FieldValue(false)},
                                  {"TYP_ID", FieldValue(5)}, {"KOLORYSTYKI", FieldValue(std::string("2;"))}});
    add(m.ClientDataSetKolorystyki, {{"KOLORYSTYKA_ID", FieldValue(1)},
                                     {"PARY_WARSTW_I_MATERIALOW", FieldValue(std::string("7;8;"))}});
    add(m.ClientDataSetKolorystyki, {{"KOLORYSTYKA_ID", FieldValue(2)},
                                     {"PARY_WARSTW_I_MATERIALOW", FieldValue(std::string("8;"))}});
    // Both lists are separated ones here, so B and 3 count without a closing ";".
    add(m.ClientDataSetParyWarstwIMaterialow, {{"PARY_WARSTW_I_MATERIALOW_ID", FieldValue(7)},
                                               {"WARSTWY", FieldValue(std::string("A;B"))},
                                               {"MATERIALY_ID", FieldValue(std::string("1;2;3"))}});
    add(m.ClientDataSetParyWarstwIMaterialow, {{"PARY_WARSTW_I_MATERIALOW_ID", FieldValue(8)},
                                               {"WARSTWY", FieldValue(std::string("FLOOR"))},
                                               {"MATERIALY_ID", FieldValue(std::string("2"))}});
    // A group that is its own parent. It must not show up among the groups, nor send the reader
    // round in circles.
    add(m.ClientDataSetGrupyElementow, {{"GRUPA_ID", FieldValue(0)}, {"RODZIC_ID", FieldValue(0)}});
    add(m.ClientDataSetGrupyElementow, {{"GRUPA_ID", FieldValue(1)}, {"RODZIC_ID", FieldValue(0)},
                                        {"NAZWA", FieldValue(std::string(" Kuchnia "))}});

    tessavo::test::TempDir dir;
    TElemBase base(nullptr);
    // Joining an empty name adds the closing separator, as in the folder given as text in the
    // tag-format test.
    base.DataFolder = dir.path() / "";
    base.ReadGroupsFromDataSets(m);
    // Materials go before elements, whose layer entries point to the textures made here.
    base.ReadMaterials(m);
    base.ReadElementsFromDataSets(m);

    ASSERT_EQ(base.Groups.size(), 1u);
    EXPECT_EQ(base.Groups[0].first, " Kuchnia ");  // not trimmed

    ASSERT_EQ(base.Textures.size(), 2u);
    EXPECT_EQ(base.Textures[0]->Colour, 128);
    // Alpha is a fraction and the stored value a percentage: 0.5 becomes 50.
    EXPECT_EQ(base.Textures[0]->Transparency, 50.0f);
    EXPECT_EQ(base.Textures[0]->Name, "a b");
    EXPECT_EQ(base.Textures[0]->SyncCode, "00123");
    EXPECT_EQ(base.Textures[0]->TextureFilePath, "");  // no picture file
    EXPECT_EQ(base.Textures[0]->CategoryName, el::CategoryFor("a b"));  // group 9 is not there
    EXPECT_EQ(base.Textures[1]->Colour, 8);
    EXPECT_EQ(base.Textures[1]->Transparency, 100.0f);  // null alpha keeps the default

    ASSERT_EQ(base.Elements->Count(), 2);
    TElement* ten = base.Elements->GetAt(0);
    EXPECT_EQ(ten->GetBaseData()->OrderKind, 4);
    EXPECT_EQ(ten->GetBaseData()->SyncCode, "00123");
    EXPECT_EQ(ten->GetBaseData()->ModelName, "abc");  // shorter than an extension: used whole
    // The last four characters are cut off as the extension: "szafa.dwx" becomes "szafa".
    EXPECT_EQ(base.Elements->GetAt(1)->GetBaseData()->ModelName, "szafa");
    EXPECT_EQ(base.Elements->GetAt(1)->GetBaseData()->OrderKind, 0);

    // Scheme 1: pair 7 (two layers x three materials, 3 is unknown) and pair 8;
    // scheme 2: pair 8 again ("3" follows the last ";" and is not read).
    TTeksturyObiektu* t = ten->GetObjectTextures();
    // A and B with materials 1 and 2 make four, and FLOOR with material 2 comes once from each
    // scheme; the repeat is kept. The first texture of a layer within a pair is its default.
    ASSERT_EQ(t->Count(), 6);
    EXPECT_EQ(t->GetAt(0)->Name, "A");
    EXPECT_EQ(t->GetAt(0)->Texture->Id, 1);
    EXPECT_EQ(t->GetAt(0)->Default, 1);
    EXPECT_EQ(t->GetAt(1)->Default, 0);
    EXPECT_EQ(t->GetAt(2)->Name, "B");
    EXPECT_EQ(t->GetAt(2)->Default, 1);
    EXPECT_EQ(t->GetAt(4)->Name, "FLOOR");
    EXPECT_EQ(t->GetAt(5)->Name, "FLOOR");
    // Only the records of type 5 give layer links, made or not.
    ASSERT_EQ(base.LayerLinks.size(), 1u);
    EXPECT_EQ(base.LayerLinks[0]->ObjectId, 0);
    EXPECT_EQ(base.LayerLinks[0]->TextureId, 2);
    EXPECT_EQ(base.LayerLinks[0]->LayerName, "FLOOR");
    // An unknown material id got an entry without a texture.
    ASSERT_TRUE(base.MaterialMap.count(3));
    // The count has to be checked before this line, since operator[] would itself insert a null
    // entry for a missing id.
    EXPECT_EQ(base.MaterialMap[3], nullptr);
}

}  // namespace
