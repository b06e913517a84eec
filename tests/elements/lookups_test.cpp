// Lookups of the element database: selections, elements and textures by id,
// name and path, and the floor's and walls' default textures.
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/testing/FlatTextWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds small in-memory element databases and checks what the lookups return. Rows become
// elements through AddElements in the fixture's SetUp, while textures and layer links are added by
// the tests that need them. Expected results are compared by name where a selection comes back,
// and by pointer where a find must return one particular object. Several tests change the database
// between two finds, so the order of additions and lookups inside them matters.
struct Row {
    int id;
    const char* name;
    const char* producer;
    const char* group;
    float price;
    const char* sync;
};

struct Lookups : ::testing::Test {
    TElemBase db{nullptr};

    void AddElements(const std::vector<Row>& rows)
    {
        for (const Row& r : rows) {
            auto* e = new TElement;
            TElementDaneBazowe* b = e->GetBaseData();
            b->Id = r.id;
            b->Name = r.name;
            b->Producer = r.producer;
            b->GroupId = r.group;
            b->Price = r.price;
            b->SyncCode = r.sync;
            db.Elements->Add(e);
        }
    }
    // The pointer is taken after the move, from the stored item. The list holds owning pointers,
    // so the texture keeps its address when further ones are added and tests can compare against
    // it later.
    TTeksturaElementu* AddTexture(int id, const std::string& path)
    {
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = id;
        t->TextureFilePath = path;
        db.Textures.push_back(std::move(t));
        return db.Textures.back().get();
    }
    void AddLink(const std::string& layer, int texture, bool isDefault)
    {
        auto l = std::make_unique<TLayersLink>();
        l->LayerName = layer;
        l->TextureId = texture;
        l->Default = isDefault;
        db.LayerLinks.push_back(std::move(l));
    }
    // A null list gives an empty vector, so this alone cannot tell a null selection from an empty
    // one.
    static std::vector<std::string> Names(const TElementLista* list)
    {
        std::vector<std::string> names;
        if (list)
            for (TElement* e : list->Items())
                names.push_back(e->GetBaseData()->Name);
        return names;
    }

    void SetUp() override
    {
        // Each id equals the element's position, so element 3 is also item 3 of the list. The NAN
        // price gives the price-range test a value that fits no range.
        AddElements({
            {0, "wanna", "Kolo", "1", 900.0f, "A1"},
            {1, "Bidet", "Kolo", "2", 300.0f, "B1"},
            {2, "umywalka", "Cersanit", "1", 250.0f, "C1"},
            {3, "Armatura", "Kolo", "3", 120.0f, "D1"},
            {4, "brodzik", "Kolo", "1", NAN, "E1"},
        });
    }
};

// The selection comes back ordered by name, not by catalogue position or by the order of the
// groups asked for: "Kolo" with ",1,2" puts Bidet of group 2 ahead of brodzik and wanna of group
// 1.
TEST_F(Lookups, SelectElementsByProducerAndGroups)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* producer;
        const char* groups;
        V want;
    } cases[] = {
        {"*", "*", {"Armatura", "Bidet", "brodzik", "umywalka", "wanna"}},
        {"Kolo", "1", {"brodzik", "wanna"}},
        {"Kolo", " 1 ,,2,", {"Bidet", "brodzik", "wanna"}},  // spaces and empty items
        {"Kolo", ",1,2", {"Bidet", "brodzik", "wanna"}},
        {"Kolo", "1,1", {"brodzik", "brodzik", "wanna", "wanna"}},  // a group named twice
        {"kolo", "*", {}},                                            // producer case counts
        {"*", "3,2", {"Armatura", "Bidet"}},
        {"Kolo", "", {}},
    };
    for (const Case& c : cases) {
        auto list = db.SelectElements(c.producer, c.groups);
        EXPECT_EQ(Names(list.get()), c.want) << c.producer << " / " << c.groups;
        // Names() hides the difference, so this pins it down: a selection that matches nothing is
        // a null pointer, not an empty list.
        EXPECT_EQ(list == nullptr, c.want.empty()) << c.producer << " / " << c.groups;
    }
}

TEST_F(Lookups, SelectElementsInPriceRangeKeepsCatalogueOrder)
{
    using V = std::vector<std::string>;
    // Both ends of the range belong to it: 300 to 300 still finds Bidet at 300.
    EXPECT_EQ(Names(db.SelectElementsInPriceRange("*", "*", 300, 300).get()), V({"Bidet"}));
    // Prices 900, 300 and 120 fit and stay in the order they were added, where SelectElements
    // would sort them by name. The umywalka at 250 drops out by its producer.
    EXPECT_EQ(Names(db.SelectElementsInPriceRange("Kolo", "1,2,3", 100, 1000).get()),
              V({"wanna", "Bidet", "Armatura"}));  // the price that is no number never fits
    EXPECT_EQ(db.SelectElementsInPriceRange("*", "*", 1000, 2000), nullptr);
}

TEST_F(Lookups, DeletingASelectionKeepsTheElements)
{
    auto list = db.SelectElements("*", "*");
    ASSERT_TRUE(list);
    // Destroys the list object only; the elements it pointed to still belong to the database.
    list.reset();
    EXPECT_EQ(db.Elements->Count(), 5);
    EXPECT_EQ(db.Elements->GetAt(0)->GetBaseData()->Name, "wanna");
}

TEST_F(Lookups, ElementsByIdAndByNameAndCode)
{
    EXPECT_EQ(db.FindElementById(3, false), db.Elements->GetAt(3));
    EXPECT_EQ(db.FindElementById(7, false), nullptr);
    // A negative id must not be used as a position in the list.
    EXPECT_EQ(db.FindElementById(-1, false), nullptr);

    // Ids that do not match the positions are found by walking the list.
    TElemBase shifted(nullptr);
    for (int id : {1, 2, 3}) {
        auto* e = new TElement;
        e->GetBaseData()->Id = id;
        shifted.Elements->Add(e);
    }
    // Id 2 stands at position 1, while position 2 holds id 3, so taking the id as a position
    // without checking it would return the wrong element.
    EXPECT_EQ(shifted.FindElementById(2, false), shifted.Elements->GetAt(1));
    EXPECT_EQ(shifted.FindElementById(0, false), nullptr);

    // The second list is searched first only when asked.
    auto* special = new TElement;
    special->GetBaseData()->Id = 3;
    db.SecondElements->Add(special);
    // Id 3 now exists in both lists, and the flag alone decides which element is returned.
    EXPECT_EQ(db.FindElementById(3, true), special);
    EXPECT_EQ(db.FindElementById(3, false), db.Elements->GetAt(3));

    // Name and code are both compared without regard to case.
    EXPECT_EQ(db.FindElementByNameAndSyncCode("WANNA", "a1"), db.Elements->GetAt(0));
    // Both values exist, but on different elements: wanna carries A1 and B1 belongs to Bidet. One
    // element must match both.
    EXPECT_EQ(db.FindElementByNameAndSyncCode("wanna", "B1"), nullptr);
}

// The finds answer as the lists stand when they are asked: the first of
// equal keys, an item added or changed since the last find, a list read again.
TEST_F(Lookups, FindsFollowTheListsAsTheyStand)
{
    TElemBase shifted(nullptr);
    auto add = [&](int id, const char* name, const char* code) {
        auto* e = new TElement;
        e->GetBaseData()->Id = id;
        e->GetBaseData()->Name = name;
        e->GetBaseData()->SyncCode = code;
        shifted.Elements->Add(e);
        return e;
    };
    TElement* first = add(10, "Wanna", "a1");
    TElement* second = add(20, "ab", "c");
    add(10, "wanna", "A1");  // the same id, name and code again
    EXPECT_EQ(shifted.FindElementById(10, false), first);
    EXPECT_EQ(shifted.FindElementByNameAndSyncCode("WANNA", "a1"), first);
    // Name and code are not run together.
    EXPECT_EQ(shifted.FindElementByNameAndSyncCode("ab", "c"), second);
    // "ab" with "c" and "a" with "bc" both join to "abc", so a lookup key made by plain joining
    // would wrongly match here.
    EXPECT_EQ(shifted.FindElementByNameAndSyncCode("a", "bc"), nullptr);
    // This miss comes before id 30 is added, so the find below also shows that an earlier miss is
    // not remembered.
    EXPECT_EQ(shifted.FindElementById(30, false), nullptr);

    TElement* later = add(30, "Bidet", "b1");
    EXPECT_EQ(shifted.FindElementById(30, false), later);
    EXPECT_EQ(shifted.FindElementByNameAndSyncCode("bidet", "B1"), later);
    // An element given another id where it stands is found by that one only.
    second->GetBaseData()->Id = 25;
    // The list's length has not changed, so a lookup that watched only the count would still
    // answer for the old id.
    EXPECT_EQ(shifted.FindElementById(20, false), nullptr);
    EXPECT_EQ(shifted.FindElementById(25, false), second);

    TTeksturaElementu* t7 = AddTexture(7, "/c/kolory/biel.jpg");
    AddTexture(7, "/c/kolory/biel.jpg");
    EXPECT_EQ(db.FindTextureById(7), t7);
    EXPECT_EQ(db.FindTextureByPath("/c/kolory/biel.jpg"), t7);
    TTeksturaElementu* t9 = AddTexture(9, "/c/kolory/dab.jpg");
    EXPECT_EQ(db.FindTextureById(9), t9);
    EXPECT_EQ(db.FindTextureByPath("/c/kolory/dab.jpg"), t9);
}

// A list read again, as long as the one before and in the same place, is
// looked up as it is now.
TEST(LookupsReadAgain, TexturesReadAgainAreFoundByTheirNewIds)
{
    TElemBase db(nullptr);
    // ASSERT_TRUE leaves only this lambda when it fails, not the test, so the callers check the
    // results again themselves.
    auto read = [&](int firstId) {
        tessavo::testing::FlatTextWriter w;
        w.AddTable("TEKSTURY", {"ID", "NAME", "PATH"});
        for (int i = 0; i < 3; ++i)
            w.AddRow({std::to_string(firstId + i), "t" + std::to_string(firstId + i), "p" + std::to_string(firstId + i)});
        FlatTextParser parsed;
        ASSERT_TRUE(parsed.LoadDatabaseBytes(w.Text()));
        db.ReadTextures(parsed);
    };
    read(100);
    ASSERT_NE(db.FindTextureById(101), nullptr);
    read(200);
    // Three and not six: reading replaces the textures instead of appending to them.
    ASSERT_EQ(db.Textures.size(), 3u);
    ASSERT_NE(db.FindTextureById(201), nullptr);
    EXPECT_EQ(db.FindTextureById(201)->Name, "t201");
    EXPECT_EQ(db.FindTextureById(101), nullptr);
}

TEST_F(Lookups, TexturesByIdPathAndFileName)
{
    TTeksturaElementu* t0 = AddTexture(0, "/c/kolory/biel.jpg");
    TTeksturaElementu* t5 = AddTexture(5, "/c/kolory/dab.jpg");
    EXPECT_EQ(db.FindTextureById(0), t0);
    EXPECT_EQ(db.FindTextureById(5), t5);
    // Position 1 is taken by the texture with id 5, but no texture has id 1.
    EXPECT_EQ(db.FindTextureById(1), nullptr);
    EXPECT_EQ(db.FindTextureByPath("/c/kolory/dab.jpg"), t5);
    // Unlike element names, texture paths are compared with regard to case.
    EXPECT_EQ(db.FindTextureByPath("/c/kolory/DAB.jpg"), nullptr);
    // The second texture list is empty, so the file-name lookup finds nothing there.
    EXPECT_EQ(db.FindTextureByFileName("x\\dab.jpg"), nullptr);
    // The folder is ignored and a backslash counts as a separator, so "x\dab.jpg" matches on
    // dab.jpg alone.
    EXPECT_EQ(db.FindTextureByFileNameInTextures("x\\dab.jpg"), t5);
}

TEST_F(Lookups, FloorAndWallDefaults)
{
    TTeksturaElementu* t0 = AddTexture(0, "/c/kolory/a.jpg");
    TTeksturaElementu* t1 = AddTexture(1, "/c/kolory/b.jpg");
    AddLink("floor", 0, true);
    AddLink("FLOOR", 9, false);  // names no texture: adds nothing
    AddLink("WALLS", 1, true);
    AddLink("walls2", 0, false);
    AddLink("CEILING", 1, false);

    TTeksturyObiektu floor;
    db.GetTexturesForFloor(&floor);
    ASSERT_EQ(floor.Count(), 1);
    EXPECT_EQ(floor.GetAt(0)->Texture, t0);
    EXPECT_EQ(floor.GetAt(0)->Name, "");
    EXPECT_EQ(floor.GetAt(0)->Default, 1);

    TTeksturyObiektu walls;
    db.GetTexturesForWalls(&walls);
    const auto& all = TElemBase::WallKeysFor("WALLS");
    const auto& colours = TElemBase::WallKeysFor("WALLS2");
    ASSERT_EQ(all.size(), 17u);
    // The WALLS link gives one entry for each of its 17 keys, at 0 to 16, and the walls2 link adds
    // 8 more at 17 to 24. Layer names match in either case, and the CEILING link adds nothing.
    ASSERT_EQ(walls.Count(), 17 + 8);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(walls.GetAt(i)->Name, all[static_cast<std::size_t>(i)]);
        EXPECT_EQ(walls.GetAt(i)->Texture, t1);
        EXPECT_EQ(walls.GetAt(i)->Default, 1);
    }
    EXPECT_EQ(walls.GetAt(17)->Name, colours[0]);
    EXPECT_EQ(walls.GetAt(24)->Name, "FRAMUGA_KOLOR");
    // Each entry takes Default from its link, and walls2 was added as not default.
    EXPECT_EQ(walls.GetAt(24)->Default, 0);

    // A container that already holds something, or none at all, is left alone.
    db.GetTexturesForWalls(&walls);
    // A second fill would have made 50.
    EXPECT_EQ(walls.Count(), 25);
    db.GetTexturesForFloor(nullptr);
    EXPECT_EQ(TElemBase::WallKeysFor("WALLS0").size(), 5u);
    EXPECT_EQ(TElemBase::WallKeysFor("WALLS1")[0], "SCIANA_DECOR");
    // An unknown layer name gives an empty key list.
    EXPECT_TRUE(TElemBase::WallKeysFor("WALLS3").empty());
}

}  // namespace
