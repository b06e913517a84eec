// Colour schemes: value semantics of the lists and the choice of which
// texture goes on which layer of a two-layer model.
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "tests/elements/element_fixtures.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tessavo::test;

namespace {

// Checks the scheme and pair lists by themselves, then the database's finds against those lists,
// and last the choice of textures for a model's layers. A scheme is found by its id, its PairKey
// selects the pairs, and a pair joins a layer name to a material id that is looked up among the
// element's textures. ColorSchemeLayers gives that choice as a list of layer index and texture, so
// these tests need neither a texture manager nor a GL context.
TKolorystyka Scheme(int id, const std::string& name, int pairKey = -1)
{
    TKolorystyka s;
    s.Id = id;
    s.Name = name;
    s.PairKey = pairKey;
    return s;
}

TEST(ColourSchemeList, LookupsHandOutCopiesAndTheEmptySchemeWhenNothingFits)
{
    TKolorystykiList list;
    list.Add(Scheme(5, "first"));
    list.Add(Scheme(6, "other"));
    // Shares id 5 with the first scheme but has another name and one pair, so the lookups below
    // can tell which of the two was returned.
    TKolorystyka withPairs = Scheme(5, "second");
    withPairs.Pairs.Add({1, 10, "FRONT"});
    list.Add(withPairs);

    EXPECT_EQ(list.FindById(5).Name, "second");  // the last one with the id
    EXPECT_EQ(list.FindById(5).Pairs.Count(), 1);
    EXPECT_EQ(list.FindById(99).Id, -1);

    // The list holds three schemes at 0 to 2, so 3 is the first index past the end; the answer is
    // an empty scheme with id -1, not an exception.
    const TKolorystyka empty = list.GetAt(3);
    EXPECT_EQ(empty.Id, -1);
    EXPECT_TRUE(empty.Name.empty());
    EXPECT_TRUE(empty.Price.empty());
    EXPECT_EQ(empty.Pairs.Count(), 0);

    // Changing the returned scheme, its nested pair list included, must leave the stored one as it
    // was; a shallow copy would fail on the pair count.
    TKolorystyka copy = list.GetAt(0);
    copy.Name = "changed";
    copy.Pairs.Add({0, 0, "X"});
    EXPECT_EQ(list.GetAt(0).Name, "first");
    EXPECT_EQ(list.GetAt(0).Pairs.Count(), 0);

    TKolorystykiList none;
    EXPECT_EQ(none.GetAt(0).Id, -1);
    // Id -1 marks the empty scheme, so asking for -1 looks the same as finding nothing.
    EXPECT_EQ(none.FindById(-1).Id, -1);
}

TEST(ColourSchemeList, SelectSchemePairsKeepsOrderAndOnlyTheKey)
{
    TParyWarstwaMaterialList pairs;
    pairs.Add({1, 10, "A"});
    pairs.Add({2, 20, "B"});
    pairs.Add({1, 11, "C"});
    // Key 1 picks the first and third pairs and skips the one between them, in the order they were
    // added: material 10, then layer C.
    const TParyWarstwaMaterialList one = SelectSchemePairs(pairs, 1);
    ASSERT_EQ(one.Count(), 2);
    EXPECT_EQ(one.Items[0].MaterialId, 10);
    EXPECT_EQ(one.Items[1].LayerName, "C");
    EXPECT_EQ(SelectSchemePairs(pairs, 3).Count(), 0);
}

// The database's finds of a scheme and of its pairs answer as the lists do
// when they are asked: the last scheme of an id, the pairs of a key in list
// order, and what was added since or the lists made anew.
TEST(ColourSchemeList, TheDatabaseFindsSchemesAndPairsAsTheListsStand)
{
    TElemBase db(nullptr);
    // Asked before the lists are filled in, the database must answer with an empty scheme and no
    // pairs.
    EXPECT_TRUE(db.GetColorScheme(1).IsEmpty());
    EXPECT_EQ(db.SchemePairs(1).Count(), 0);
    db.ColourSchemes = std::make_unique<TKolorystykiList>();
    db.LayerMaterialPairs = std::make_unique<TParyWarstwaMaterialList>();
    auto scheme = [](int id, const char* name) {
        TKolorystyka k;
        k.Id = id;
        k.PairKey = id;
        k.Name = name;
        return k;
    };
    db.ColourSchemes->Add(scheme(5, "first five"));
    db.ColourSchemes->Add(scheme(6, "six"));
    db.ColourSchemes->Add(scheme(5, "second five"));
    for (const TParaWarstwaMaterial& p : std::vector<TParaWarstwaMaterial>{{5, 10, "A"}, {6, 20, "B"}, {5, 11, "C"}})
        db.LayerMaterialPairs->Add(p);
    // Compares field by field and in order, so the same pairs in another order count as different.
    auto same = [](const TParyWarstwaMaterialList& a, const TParyWarstwaMaterialList& b) {
        if (a.Count() != b.Count())
            return false;
        for (std::size_t i = 0; i < a.Items.size(); ++i)
            if (a.Items[i].SchemeKey != b.Items[i].SchemeKey || a.Items[i].MaterialId != b.Items[i].MaterialId ||
                a.Items[i].LayerName != b.Items[i].LayerName)
                return false;
        return true;
    };
    // Holds the database's answers against a fresh search of the lists. The keys cover an id held
    // twice (5), one held once (6), one unknown until it is added later (7) and the empty scheme's
    // own id (-1).
    auto check = [&] {
        for (int key : {5, 6, 7, -1}) {
            SCOPED_TRACE(key);
            EXPECT_EQ(db.GetColorScheme(key).Name, db.ColourSchemes->FindById(key).Name);
            EXPECT_TRUE(same(db.SchemePairs(key), SelectSchemePairs(*db.LayerMaterialPairs, key)));
        }
    };
    check();
    EXPECT_EQ(db.GetColorScheme(5).Name, "second five");

    // These additions come after the database has already answered for the same keys, so an answer
    // remembered from the first check would now be wrong: key 5 must grow from two pairs to three.
    db.ColourSchemes->Add(scheme(7, "seven"));
    db.LayerMaterialPairs->Add({7, 30, "D"});
    db.LayerMaterialPairs->Add({5, 12, "E"});
    check();
    EXPECT_EQ(db.SchemePairs(5).Count(), 3);
    // Lists made anew.
    db.ColourSchemes = std::make_unique<TKolorystykiList>();
    // The new lists hold just key 6, so the check also requires that 5 and 7 are no longer found.
    db.ColourSchemes->Add(scheme(6, "another six"));
    db.LayerMaterialPairs = std::make_unique<TParyWarstwaMaterialList>();
    db.LayerMaterialPairs->Add({6, 40, "F"});
    check();
    EXPECT_EQ(db.GetColorScheme(6).Name, "another six");
}

// A model with layers KORPUS and FRONT, two textures and two schemes that dress it. The database
// owns the textures while the element is handed plain pointers to them; db is declared before
// element, so the element is destroyed first.
struct TwoLayerScheme : ::testing::Test {
    TempDir dir;
    TElemBase db{nullptr};
    TElement element;
    TTeksturaElementu* white = nullptr;
    TTeksturaElementu* oak = nullptr;

    void SetUp() override
    {
        writeFile(dir / "szafka.dwx", MakeModel({"KORPUS", "FRONT"}, 600, 500, 800));
        ASSERT_TRUE(element.LoadModelFromFile(dir / "szafka.dwx"));
        for (int id : {1, 2}) {
            auto t = std::make_unique<TTeksturaElementu>();
            t->Id = id;
            t->TextureFilePath = (dir / (id == 1 ? "kolory/white.jpg" : "kolory/oak.jpg")).string();
            (id == 1 ? white : oak) = t.get();
            db.Textures.push_back(std::move(t));
        }
        // Both textures are offered under the same layer name, so the choice between them has to
        // come from the scheme's pairs.
        element.GetObjectTextures()->Add(white, 1, "*");
        element.GetObjectTextures()->Add(oak, 0, "*");

        db.ColourSchemes = std::make_unique<TKolorystykiList>();
        db.LayerMaterialPairs = std::make_unique<TParyWarstwaMaterialList>();
        db.ColourSchemes->Add(Scheme(5, "white body, oak front", 50));
        // Written in small letters on purpose for the layer KORPUS: the tests expect a match, so
        // letter case must not count.
        db.LayerMaterialPairs->Add({50, 1, "korpus"});
        db.LayerMaterialPairs->Add({50, 2, "FRONT"});
        db.LayerMaterialPairs->Add({60, 2, "KORPUS"});  // another scheme's pair
        db.ColourSchemes->Add(Scheme(6, "all oak", 70));
        db.LayerMaterialPairs->Add({70, 2, "*"});
        db.LayerMaterialPairs->Add({70, 3, "FRONT"});  // a material the element does not offer
    }
};

TEST_F(TwoLayerScheme, EachLayerGetsTheTextureOfItsOwnPair)
{
    // Scheme 5 leads to key 50 and its pairs korpus/1 and FRONT/2, hence white on layer 0 and oak
    // on layer 1. The KORPUS/2 pair under key 60 comes later in the list and would put oak on
    // layer 0 if keys were ignored.
    const auto layers = TElement::ColorSchemeLayers(&element, 5, &db);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].LayerIndex, 0);
    EXPECT_EQ(layers[0].Texture, white);
    EXPECT_EQ(layers[1].LayerIndex, 1);
    EXPECT_EQ(layers[1].Texture, oak);
}

TEST_F(TwoLayerScheme, AnAnyLayerPairDressesEveryLayerAndUnknownMaterialsArePassedOver)
{
    // Scheme 6 leads to key 70: the * pair gives oak to both layers, and FRONT/3 names a material
    // without a texture. That second pair must neither clear the oak on FRONT nor add a third
    // entry.
    const auto layers = TElement::ColorSchemeLayers(&element, 6, &db);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].Texture, oak);
    EXPECT_EQ(layers[1].Texture, oak);
}

TEST_F(TwoLayerScheme, AnUnknownSchemeOrADatabaseWithoutSchemesChangesNothing)
{
    EXPECT_TRUE(TElement::ColorSchemeLayers(&element, 99, &db).empty());
    TElemBase bare(nullptr);
    EXPECT_EQ(bare.GetColorScheme(5).Id, -1);
    EXPECT_TRUE(TElement::ColorSchemeLayers(&element, 5, &bare).empty());
    // Applying without a texture manager must not fall over either.
    TElement::ApplyColorScheme(&element, 99, &db, nullptr);
}

TEST_F(TwoLayerScheme, ASchemesOwnPairsServeWhenTheDatabaseListHasNone)
{
    // No pair in the database list has key 80, so the scheme's own Pairs are used. They name
    // KORPUS alone, and FRONT is left out of the result instead of being listed without a texture.
    TKolorystyka own = Scheme(8, "own pairs", 80);
    own.Pairs.Add({80, 2, "KORPUS"});
    db.ColourSchemes->Add(own);
    const auto layers = TElement::ColorSchemeLayers(&element, 8, &db);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].LayerIndex, 0);
    EXPECT_EQ(layers[0].Texture, oak);
}

}  // namespace
