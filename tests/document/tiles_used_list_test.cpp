// The used-tiles list's own look-ups.
#include <gtest/gtest.h>

#include "document/UsedTiles.h"

namespace {

// The list keeps the entry; the returned pointer serves as its identity, since the look-ups below
// are checked by address and not by field values.
TLoadedTileTextureListItem* Add(TLoadedTileTextureListManager& list, int kind, int wall, const char* layer,
                                int grout, int colour)
{
    TLoadedTileTextureListItem* item = list.Append();
    item->kind = kind;
    item->wallIndex = wall;
    item->layerName = layer;
    item->groutWidth = grout;
    item->groutColour = colour;
    return item;
}

}  // namespace

TEST(UsedTilesList, LookUpsMatchKindWallNameAndGroutAsTheySay)
{
    TLoadedTileTextureListManager list;
    // a and b differ only in grout, so a look-up that ignores grout must choose between them; c
    // and d are equal in every field, so only their addresses tell them apart.
    TLoadedTileTextureListItem* a = Add(list, 2, 0, "SCIANA_PLYTKI", 2, 0xFFFFFF);
    TLoadedTileTextureListItem* b = Add(list, 2, 0, "SCIANA_PLYTKI", 5, 0x0000FF);
    TLoadedTileTextureListItem* c = Add(list, 3, 0, "SCIANA_PLYTKI", 0, 0xFFFFFF);
    TLoadedTileTextureListItem* d = Add(list, 3, 0, "SCIANA_PLYTKI", 0, 0xFFFFFF);
    TLoadedTileTextureListItem* e = Add(list, 123, 1, "SCIANA_KOLOR", 0, 0xFFFFFF);

    // Where several entries match, the earliest appended is expected: with grout -1 both a and b
    // fit, and a is returned. The colour 12345 belongs to no entry, which shows it is not compared
    // in that case.
    struct Case {
        const char* what;
        int kind, wall;
        const char* layer;
        int grout, colour;
        TLoadedTileTextureListItem* expected;
    } cases[] = {
        {"grout -1 ignores grout and colour", 2, 0, "SCIANA_PLYTKI", -1, 12345, a},
        {"grout and colour both match", 2, 0, "SCIANA_PLYTKI", 5, 0x0000FF, b},
        {"grout matches, colour does not", 2, 0, "SCIANA_PLYTKI", 5, 0xFFFFFF, nullptr},
        {"names compare with case", 2, 0, "sciana_plytki", -1, 0, nullptr},
        {"other wall", 2, 1, "SCIANA_PLYTKI", -1, 0, nullptr},
        {"other kind", 1, 0, "SCIANA_PLYTKI", -1, 0, nullptr},
        {"texture entry", 123, 1, "SCIANA_KOLOR", -1, 0, e},
    };
    for (const Case& k : cases)
        EXPECT_EQ(list.FindItem(k.kind, k.wall, k.layer, k.grout, k.colour), k.expected) << k.what;

    // Both a and b match here too, and a comes first. Only the case of the layer name is relaxed:
    // kind and wall must still be equal.
    EXPECT_EQ(list.FindItemIgnoringCase(2, 0, "sciana_plytki"), a);
    EXPECT_EQ(list.FindItemIgnoringCase(123, 1, "Sciana_Kolor"), e);
    EXPECT_EQ(list.FindItemIgnoringCase(123, 0, "SCIANA_KOLOR"), nullptr);

    // Walking the inserts of one zone.
    EXPECT_EQ(list.FindNextItem(nullptr, 3, 0, "SCIANA_PLYTKI", -1, -1), c);
    // As c and d hold the same values, the walk has to resume after the entry it was given, not
    // after the first entry that equals it.
    EXPECT_EQ(list.FindNextItem(c, 3, 0, "SCIANA_PLYTKI", -1, -1), d);
    EXPECT_EQ(list.FindNextItem(d, 3, 0, "SCIANA_PLYTKI", -1, -1), nullptr);
    TLoadedTileTextureListItem stranger;
    EXPECT_EQ(list.FindNextItem(&stranger, 3, 0, "SCIANA_PLYTKI", -1, -1), nullptr) << "not in the list";
    TLoadedTileTextureListManager other;
    // Give the other list as many entries, five, so that its index 1 is also a valid place in the
    // first list. A walk resuming by index alone would go on to c at index 2 instead of ending.
    for (int i = 0; i < list.Count(); ++i)
        other.Append();
    EXPECT_EQ(list.FindNextItem(other.GetAt(1), 3, 0, "SCIANA_PLYTKI", -1, -1), nullptr)
        << "another list's at the same place";

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindItem(2, 0, "SCIANA_PLYTKI", -1, -1), nullptr);
}
