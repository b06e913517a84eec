/*
 * Checks two catalogue containers: the list of an object's texture records with its many lookups,
 * and the layer manager, which binds an owner and a layer name to a tile and also hands out
 * texture records. The tests build textures, add records for them in a known order and compare the
 * record a lookup returns with the one at an expected index. The list only borrows its textures,
 * so each test holds them itself for as long as the list is in use. Many expectations hang on the
 * order of adding, so a record put in earlier in a test shifts the indexes after it.
 */
#include "catalogue/LayerTileBindings.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "platform/codepage/NoCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The caller owns the result and passes get() to the containers, so it is declared before them and
// thus destroyed after them.
std::unique_ptr<TTeksturaElementu> texture(int id, const std::string& path = "", float w = 0, float h = 0,
                                           const std::string& code = "") {
    auto t = std::make_unique<TTeksturaElementu>();
    t->Id = id;
    t->TextureFilePath = path;
    t->Width = w;
    t->Height = h;
    t->SyncCode = code;
    return t;
}

TEST(ObjectTextures, AddTrimsNamesAndRefusesNullTextures) {
    auto a = texture(1);
    TTeksturyObiektu c;
    EXPECT_FALSE(c.Add(nullptr, 1, "Front"));
    EXPECT_EQ(c.Count(), 0);
    // Spaces, tabs, line ends and asterisks are all trimmed, so this name comes down to "", which
    // makes the record one for any layer.
    EXPECT_TRUE(c.Add(a.get(), 0, " \t* \r\n"));
    EXPECT_TRUE(c.Add(a.get(), 1, "  Front "));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetAt(0)->Name, "");
    EXPECT_EQ(c.GetAt(1)->Name, "Front");
    EXPECT_EQ(c.GetAt(1)->Default, 1);
    EXPECT_EQ(c.GetAt(1)->TileTexture, 0);
    // An index outside 0 to Count() - 1 gives null.
    EXPECT_EQ(c.GetAt(-1), nullptr);
    EXPECT_EQ(c.GetAt(2), nullptr);
    // The any-layer record serves every layer.
    EXPECT_EQ(c.FindByLayerName("Back"), c.GetAt(0));
}

TEST(ObjectTextures, FindByLayerNamePrefersDefaultThenListOrder) {
    auto a = texture(1), b = texture(2);
    TTeksturyObiektu c;
    c.Add(a.get(), 0, "");
    c.Add(b.get(), 0, "Front");
    // With no default among the candidates the first one wins, even though the second names the
    // layer exactly.
    EXPECT_EQ(c.FindByLayerName("Front"), c.GetAt(0));  // the any-layer record comes first
    TTeksturyObiektu d;
    d.Add(a.get(), 0, "");
    d.Add(b.get(), 1, "Front");
    // Default 1 lifts the second record over the any-layer record that stands before it.
    EXPECT_EQ(d.FindByLayerName("Front"), d.GetAt(1));
    // Case counts here, not in the lookup by layer and id.
    TTeksturyObiektu e;
    e.Add(b.get(), 0, "Front");
    EXPECT_EQ(e.FindByLayerName("front"), nullptr);
    EXPECT_EQ(e.FindByLayerAndTextureId("front", 2), e.GetAt(0));
    EXPECT_EQ(e.FindByLayerAndTextureId("front", 3), nullptr);
}

TEST(ObjectTextures, FileNameSizeIdAndCodeLookups) {
    auto small = texture(10, "kolory/sub/Oak.jpg", 300, 300, "SYN-1");
    auto big = texture(11, "kolory\\oak.JPG", 600, 600, "syn-1");
    auto other = texture(12, "kolory/pine.png", 600, 600);
    TTeksturyObiektu c;
    c.Add(other.get(), 0, "A");
    c.Add(small.get(), 0, "B");
    c.Add(big.get(), 0, "C");
    // The folder and the extension are cut off before names are compared without regard to case:
    // "kolory/sub/Oak.jpg" becomes "Oak" and matches "OAK". For the same reason "oak.jpg" in the
    // next check finds nothing.
    EXPECT_EQ(c.FindByFileName("OAK"), c.GetAt(1));
    EXPECT_EQ(c.FindByFileName("oak.jpg"), nullptr);
    // Two records are called oak; the size passes over the first, 300 x 300, and takes the second.
    EXPECT_EQ(c.FindByFileNameAndSize("oak", 600, 600), c.GetAt(2));
    // No oak has this size, so the name alone decides and the first oak comes back rather than
    // null.
    EXPECT_EQ(c.FindByFileNameAndSize("oak", 450, 450), c.GetAt(1));
    EXPECT_EQ(c.FindByFileNameAndSize("birch", 600, 600), nullptr);
    EXPECT_EQ(c.FindByTextureId(11), c.GetAt(2));
    EXPECT_EQ(c.FindByTextureId(99), nullptr);
    // Codes are compared with their case, so "syn-1" and "SYN-1" lead to different records.
    EXPECT_EQ(c.FindBySyncCode("syn-1"), c.GetAt(2));
    EXPECT_EQ(c.FindBySyncCode("SYN-1"), c.GetAt(1));
    TTeksturyObiektu onlySmall;
    onlySmall.Add(small.get(), 0, "");
    // A single candidate of the wrong size is still better than no answer.
    EXPECT_EQ(onlySmall.FindByFileNameAndSize("oak", 600, 600), onlySmall.GetAt(0));
}

TEST(ObjectTextures, FindByLayerAndTextureIdTakesTheLastNamedOrTheFirstAnyLayer) {
    auto t = texture(5), u = texture(6);
    TTeksturyObiektu c;
    c.Add(u.get(), 0, "");          // other id: never counts
    c.Add(t.get(), 0, "");          // first any-layer record with id 5
    c.Add(t.get(), 0, "");          // a later one does not replace it
    // Index 0 holds texture 6, so the first any-layer record with texture 5 is at index 1.
    EXPECT_EQ(c.FindByLayerAndTextureId("Top", 5), c.GetAt(1));
    c.Add(t.get(), 0, "TOP");
    c.Add(t.get(), 0, "Side");
    c.Add(t.get(), 0, "top");       // the last named match wins
    c.Add(t.get(), 0, "");          // an any-layer record after a match does not
    // "TOP", "Side" and "top" went in at indexes 3, 4 and 5. Both 3 and 5 match "Top" without
    // regard to case, and the later one is returned; the any-layer record at 6 cannot take its
    // place.
    EXPECT_EQ(c.FindByLayerAndTextureId("Top", 5), c.GetAt(5));
}

// The look-up by a picture's file name against a walk of the list, on
// folders of either slash, letters in other cases, one file name under many
// records, a path that is a file name alone and names no texture has; asked
// again after records are added and after the list is cleared.
TEST(ObjectTextures, ByTextureFileNameFindsTheFirstAndLastTheWalkFinds) {
    std::vector<std::unique_ptr<TTeksturaElementu>> textures;
    // Textures 0 to 2 have the file name oak.jpg in different cases, 3 and 4 have pine.jpg, 5 only
    // begins like oak.jpg, and 6 and 7 have an empty file name.
    for (const char* path : {"kolory/sub/Oak.jpg", "kolory\\oak.JPG", "OAK.jpg", "pine.jpg", "c:\\x/Pine.JPG",
                             "kolory/oak.jpg.bak", "kolory/", ""})
        textures.push_back(texture(static_cast<int>(textures.size()), path));
    TTeksturyObiektu list;
    auto fileName = [](const std::string& path) {
        // Cuts after the last slash of either kind: "c:\x/Pine.JPG" gives "Pine.JPG", "kolory/"
        // gives "", and a path without a slash is taken whole.
        const std::size_t slash = path.find_last_of("/\\");
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    // The plain reference answer: it goes through the records in list order and stops at the first
    // match, or carries on so that the last match overwrites the earlier ones.
    auto walk = [&](const std::string& wanted, bool last) {
        TDaneTeksturyObiektu* found = nullptr;
        for (const auto& r : list.Entries())
            if (r->Texture && tessavo::platform::EqualsAsciiNoCase(fileName(r->Texture->TextureFilePath), wanted)) {
                found = r.get();
                if (!last) break;
            }
        return found;
    };
    // Besides names that exist, this asks for an extension left out, an empty name, a folder name
    // and a name no record has; the walk answers null for those without a match.
    const char* asked[] = {"oak.jpg", "OAK.JPG", "Oak.jpg", "pine.jpg", "oak.jpg.bak", "oak", "", "kolory", "x"};
    auto expectWalked = [&](const char* when) {
        for (const char* name : asked) {
            SCOPED_TRACE(std::string(when) + ": " + name);
            EXPECT_EQ(list.FirstByTextureFileName(name), walk(name, false));
            EXPECT_EQ(list.LastByTextureFileName(name), walk(name, true));
        }
    };
    // Asking the empty list first means that a remembered "nothing found" would show up as wrong
    // once records are added.
    expectWalked("empty");
    for (std::size_t i = 0; i < 4; ++i)
        list.Add(textures[i].get(), 0, "Zone" + std::to_string(i));
    expectWalked("four");
    EXPECT_EQ(list.FirstByTextureFileName("oak.jpg"), list.GetAt(0));
    EXPECT_EQ(list.LastByTextureFileName("oak.jpg"), list.GetAt(2));
    for (std::size_t i = 0; i < textures.size(); ++i)
        list.Add(textures[i].get(), 1, "");  // after the index was made
    expectWalked("all twice");
    // The first round filled indexes 0 to 3, so texture i of the second round sits at 4 + i.
    // "OAK.jpg" is texture 2, hence index 6.
    EXPECT_EQ(list.LastByTextureFileName("OAK.JPG"), list.GetAt(6));
    // Texture 6, "kolory/", is at 4 + 6 = 10; the wholly empty path comes after it at 11.
    EXPECT_EQ(list.FirstByTextureFileName(""), list.GetAt(10)) << "a path ending in its folder";
    // Clearing has to empty the file name look-up along with the records, or it would go on
    // returning records that the list no longer holds.
    list.Clear();
    expectWalked("cleared");
    EXPECT_EQ(list.FirstByTextureFileName("oak.jpg"), nullptr);
}

// The list goes out of scope before the texture is read again, so both ways of dropping records,
// Clear and the destructor, are covered. Adding after Clear also shows that a cleared list can be
// used again.
TEST(ObjectTextures, ClearAndDestructionLeaveTheTexturesAlone) {
    auto t = texture(7, "x.jpg");
    {
        TTeksturyObiektu c;
        c.Add(t.get(), 0, "A");
        c.Add(t.get(), 0, "B");
        c.Clear();
        EXPECT_EQ(c.Count(), 0);
        c.Add(t.get(), 0, "C");
    }
    EXPECT_EQ(t->Id, 7);
    EXPECT_EQ(t->TextureFilePath, "x.jpg");
}

TEST(TextureRecords, StartValues) {
    TTeksturaElementu t;
    EXPECT_EQ(t.Id, -1);
    EXPECT_EQ(t.GLTextureId, -1);
    EXPECT_EQ(t.Colour, 0xFFFFFF);
    EXPECT_EQ(t.Transparency, 100.0f);
    EXPECT_EQ(t.Kind, 2);
    EXPECT_EQ(t.ShopData[0], "-1");
    EXPECT_EQ(t.ShopData[1], "-1");
    // Only the first two entries start as "-1"; the rest, up to kCount, start empty.
    for (int i = 2; i < TElementShopData::kCount; ++i) EXPECT_EQ(t.ShopData[i], "");
    TTileTextureParameters p;
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.GroutWidth, 0);
}

// Owner keys and tiles are only compared, never followed: plain addresses do.
struct Fixture : ::testing::Test {
    // Only the addresses of these two serve, as distinct owner keys; their values are never read.
    int wallA = 0, wallB = 0;
    TTile* tile1 = reinterpret_cast<TTile*>(0x1000);
    TTile* tile2 = reinterpret_cast<TTile*>(0x2000);
    TTileTextureParameters p1, p2;
    TTileObject3DLayerManager m;
};

using LayerBindings = Fixture;

TEST_F(LayerBindings, SetUpdatesOrAddsAndNullOwnerDoesNothing) {
    // Without an owner there is nothing to bind to, so the call is dropped even though tile and
    // name are given.
    m.SetLayerTileAndTexture(nullptr, tile1, &p1, "SCIANA_PLYTKI");
    EXPECT_EQ(m.BindingCount(), 0);
    m.SetLayerTileAndTexture(&wallA, tile1, &p1, "SCIANA_PLYTKI");
    p2.Angle = 90;
    p2.GroutWidth = 5;
    p2.GroutColour = 0xFF0000;
    // Same owner and same name: the tile and the parameters of the existing binding are replaced,
    // and the count stays at 1.
    m.SetLayerTileAndTexture(&wallA, tile2, &p2, "SCIANA_PLYTKI");
    ASSERT_EQ(m.BindingCount(), 1);
    auto* b = m.GetLayerTileAndTexture(&wallA, "SCIANA_PLYTKI");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Tile, tile2);
    EXPECT_EQ(b->Name, "SCIANA_PLYTKI");
    // The binding keeps what it was laid with, whatever becomes of the
    // parameters it was given.
    p2 = TTileTextureParameters();
    ASSERT_NE(b->TextureParameters, nullptr);
    EXPECT_EQ(b->TextureParameters->Angle, 90);
    EXPECT_EQ(b->TextureParameters->GroutWidth, 5);
    EXPECT_EQ(b->TextureParameters->GroutColour, 0xFF0000);
    m.SetLayerTileAndTexture(&wallB, tile1, nullptr, "PODLOGA0");
    // Null parameters are kept as null and not turned into a set of default values.
    EXPECT_EQ(m.GetLayerTileAndTexture(&wallB, "PODLOGA0")->TextureParameters, nullptr);
    // Removes what is bound to this owner and leaves the binding of wallA in place.
    m.ForgetOwner(&wallB);
    ASSERT_EQ(m.BindingCount(), 1);
    // A shorter name reaches the existing binding instead of adding one; the name stays.
    m.SetLayerTileAndTexture(&wallA, tile1, &p1, "SCIANA");
    ASSERT_EQ(m.BindingCount(), 1);
    EXPECT_EQ(m.BindingAt(0)->Tile, tile1);
    EXPECT_EQ(m.BindingAt(0)->Name, "SCIANA_PLYTKI");
    // A null tile for an owner without bindings changes nothing.
    m.SetLayerTileAndTexture(&wallB, nullptr, nullptr, "SCIANA");
    EXPECT_EQ(m.BindingCount(), 1);
}

TEST_F(LayerBindings, NullTileRemovesOnlyTheFirstMatchAndKeepsOrder) {
    m.SetLayerTileAndTexture(&wallA, tile1, &p1, "SCIANA_PLYTKI");
    m.SetLayerTileAndTexture(&wallB, tile2, &p2, "PODLOGA");
    m.SetLayerTileAndTexture(&wallA, tile2, &p2, "OTHER");
    m.SetLayerTileAndTexture(&wallA, tile2, &p1, "SCIANA_DECOR");
    ASSERT_EQ(m.BindingCount(), 4);
    // "SCIANA" begins the names at indexes 0 and 3, both of wallA. Only the first is taken out,
    // and the others move up one place without changing their order.
    m.SetLayerTileAndTexture(&wallA, nullptr, nullptr, "SCIANA");
    ASSERT_EQ(m.BindingCount(), 3);
    EXPECT_EQ(m.BindingAt(0)->Name, "PODLOGA");
    EXPECT_EQ(m.BindingAt(1)->Name, "OTHER");
    EXPECT_EQ(m.BindingAt(2)->Name, "SCIANA_DECOR");
    m.SetLayerTileAndTexture(&wallA, nullptr, nullptr, "OTHER");
    ASSERT_EQ(m.BindingCount(), 2);
    EXPECT_EQ(m.BindingAt(0)->Name, "PODLOGA");
    EXPECT_EQ(m.BindingAt(1)->Name, "SCIANA_DECOR");
}

TEST_F(LayerBindings, GetByOwnerByNameAlone) {
    m.SetLayerTileAndTexture(&wallA, tile1, &p1, "PODLOGA_1");
    m.SetLayerTileAndTexture(&wallA, tile2, &p2, "SCIANA_DECOR_2");
    m.SetLayerTileAndTexture(&wallB, tile2, &p1, "SCIANA_DECOR");
    // An empty name fits every binding of the owner, so the first one comes back.
    EXPECT_EQ(m.GetLayerTileAndTexture(&wallA, "")->Name, "PODLOGA_1");
    // With a null owner the name is looked for among all owners. "SCIANA_DECOR_2" of wallA begins
    // with the wanted name and was laid earlier, so it wins over the exact name held by wallB.
    EXPECT_EQ(m.GetLayerTileAndTexture(nullptr, "SCIANA_DECOR")->Name, "SCIANA_DECOR_2");
    EXPECT_EQ(m.GetLayerTileAndTexture(nullptr, ""), nullptr);
    // The stored name must begin with the wanted one; "SCIANA_DECOR" is shorter than what is asked
    // for here, so it does not match.
    EXPECT_EQ(m.GetLayerTileAndTexture(&wallB, "SCIANA_DECOR_2"), nullptr);
    EXPECT_EQ(m.GetLayerTileAndTexture(&wallB, "SCIANA")->Tile, tile2);
    m.Clear();
    EXPECT_EQ(m.BindingCount(), 0);
    EXPECT_EQ(m.GetLayerTileAndTexture(&wallA, ""), nullptr);
}

// The comparison runs the other way round from that of the bindings: here the stored name must be
// the beginning of the wanted one, and the texture must be the same too.
TEST_F(LayerBindings, GetOrAddObjectTextureMatchesRecordNamesThatBeginTheGivenOne) {
    auto t = texture(1), u = texture(2);
    TDaneTeksturyObiektu* r = m.GetOrAddObjectTexture("SCIANA", t.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->TileTexture, 1);
    EXPECT_EQ(r->Default, 1);
    // The record "SCIANA" begins "SCIANA_PLYTKI" and has the same texture, so it is handed out
    // again and nothing is added.
    EXPECT_EQ(m.GetOrAddObjectTexture("SCIANA_PLYTKI", t.get()), r);
    EXPECT_EQ(m.ObjectTextureCount(), 1);
    // Another texture, or a record name longer than the given one: a new record.
    EXPECT_NE(m.GetOrAddObjectTexture("SCIANA_PLYTKI", u.get()), r);
    TTileObject3DLayerManager n;
    TDaneTeksturyObiektu* longer = n.GetOrAddObjectTexture("SCIANA_PLYTKI_X", t.get());
    EXPECT_NE(n.GetOrAddObjectTexture("SCIANA_PLYTKI", t.get()), longer);
    EXPECT_EQ(n.ObjectTextureCount(), 2);
    // Empty names never match, and a null texture is never added.
    TDaneTeksturyObiektu* unnamed = n.GetOrAddObjectTexture("", t.get());
    EXPECT_NE(n.GetOrAddObjectTexture("", t.get()), unnamed);
    EXPECT_EQ(n.GetOrAddObjectTexture("SCIANA", nullptr), nullptr);
    // Two named records and two unnamed ones; the call with the null texture added none.
    EXPECT_EQ(n.ObjectTextureCount(), 4);
    n.Clear();
    EXPECT_EQ(n.ObjectTextureCount(), 0);
}

}  // namespace
