// The document without a renderer: plan and world conversions, the walls
// accessor, the ordered category list, the element list and its ownership,
// the zone keys, the glass names and the wall-texture look-up by code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/ObjectsManager.h"
#include "tests/document/document_fixture.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

using namespace doctest;

namespace {

// Counts the placed elements that have been destroyed.
struct DestroyCounter : TPlacedElementAttachment {
    // The counter is held by reference, so it must still exist when the attachment is destroyed.
    // The tests below declare it after the document and have their elements deleted before the
    // scope ends.
    explicit DestroyCounter(int& n) : count(n) {}
    ~DestroyCounter() override { ++count; }
    int& count;
};

}  // namespace

// The room keeps places in its own millimetres: the plan point (x, y) is the
// scene point (-x / 1000, y / 1000).
TEST(PlanWorld, FixedPointsOfTheDefaultMapping)
{
    TObjectsManager doc;
    const Punkt w = doc.SceneFollower().PlanToWorldPoint(0.0f, 0.0f);
    EXPECT_DOUBLE_EQ(w.x, 0.0);
    EXPECT_DOUBLE_EQ(w.y, 0.0);
    EXPECT_DOUBLE_EQ(w.z, 0.0);
    // -4.5 and -1.25 have exact binary forms, so a float holds them without rounding and the
    // strict comparison is fair.
    const Punkt a = doc.SceneFollower().PlanToWorldPoint(4500.0f, -1250.0f);
    EXPECT_DOUBLE_EQ(a.x, -4.5);
    EXPECT_DOUBLE_EQ(a.y, -1.25);
    // Starting both at 1 makes a conversion that leaves its output untouched fail the checks.
    float px = 1, py = 1;
    doc.SceneFollower().WorldToPlanPoint(Punkt(0.2, 3.0, 0), px, py);
    EXPECT_FLOAT_EQ(px, -200.0f);
    EXPECT_FLOAT_EQ(py, 3000.0f);
    // The plan's x runs against the scene's.
    EXPECT_LT(doc.SceneFollower().PlanToWorldPoint(1000.0f, 0.0f).x, w.x);
    EXPECT_GT(doc.SceneFollower().PlanToWorldPoint(0.0f, 1000.0f).y, w.y);
}

// The round trip goes plan to world to plan, under a new offset for each point. With coordinates
// up to 20000 neighbouring floats lie about 0.002 apart, so the tolerance of 0.01 allows a few
// rounding steps but no real error.
TEST(PlanWorld, ConversionsAreInversesForAnyScaleAndOffset)
{
    TObjectsManager doc;
    // The fixed seed gives the same points on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> plan(-20000.0f, 20000.0f);
    for (const float scale : {0.25f, 1.0f, 2.0f, 3.7f}) {
        for (int i = 0; i < 50; ++i) {
            TObjectsManagerTestAccess::Project(doc).SetPlanScale(scale);
            // Drawn before the call, because the order in which function arguments are evaluated
            // is unspecified. Two draws inside one call could swap x and y between compilers.
            const float offsetX = plan(random) / 4.0f;
            TObjectsManagerTestAccess::Project(doc).SetPlanOffset(offsetX, plan(random) / 4.0f);
            const float px = plan(random), py = plan(random);
            float bx = 0, by = 0;
            doc.SceneFollower().WorldToPlanPoint(doc.SceneFollower().PlanToWorldPoint(px, py), bx, by);
            EXPECT_NEAR(bx, px, 0.01f) << "scale " << scale;
            EXPECT_NEAR(by, py, 0.01f) << "scale " << scale;
        }
    }
}

// Reading the model makes no walls, so it gives null on a new document. GetWalls with null returns
// the walls already there, and with a pointer it puts that object in their place.
TEST(Walls, MadeOnceAndReplacedWhole)
{
    TObjectsManager doc;
    EXPECT_EQ(doc.Edits().Model().Walls(), nullptr);
    TWalls* first = TObjectsManagerTestAccess::Walls(doc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc.Edits().GetWalls(nullptr), first);
    // The document takes ownership of this object in the next call, so the test must not delete
    // it.
    auto* other = new TWalls();
    EXPECT_EQ(doc.Edits().GetWalls(other), other);  // the first is destroyed (ASan checks)
    EXPECT_EQ(doc.Edits().GetWalls(nullptr), other);
}

// ---- categories ----

class Categories : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto base = std::make_unique<TElemBase>(nullptr);
        for (const char* name : {"Tiles", "Bath", "(Misc)", "Doors"}) {
            auto group = std::make_unique<TTreeStruct>();
            // The id is the group's position, as the size is read before the group is added: Tiles
            // 0, Bath 1, (Misc) 2, Doors 3. A later test uses these ids to tell the records apart
            // after sorting.
            group->Id = static_cast<int32_t>(base->Groups.size());
            base->Groups.emplace_back(name, std::move(group));
        }
        doc.Services().SetElementDatabase(std::move(base));
    }
    // CatalogueList is a global that the tests point at this fixture's own list. It must be
    // cleared before the list dies, or the next test would start with a dangling pointer.
    void TearDown() override { CatalogueList = nullptr; }

    std::vector<std::string> Names(bool ordered)
    {
        std::vector<std::string> out;
        // The result is dereferenced at once, which is allowed only because SetUp has given the
        // document a database. Without one the list is null, as CategoriesWithoutDatabase checks.
        for (const auto& [name, group] : *doc.Services().GetCategoryList(ordered)) {
            out.push_back(name);
            EXPECT_NE(group, nullptr);
        }
        return out;
    }

    TObjectsManager doc;
    TListaBaz list;
};

TEST_F(Categories, WithoutAnActiveCatalogueByName)
{
    using V = std::vector<std::string>;
    // CatalogueList is still null here. "(Misc)" comes first because an opening bracket sorts
    // before letters.
    EXPECT_EQ(Names(true), (V{"(Misc)", "Bath", "Doors", "Tiles"}));
    TParametryBaz* active = list.Add();
    active->EtOrder = {};
    CatalogueList = &list;
    // An active catalogue whose EtOrder is empty must give the same result as no catalogue at all.
    EXPECT_EQ(Names(true), (V{"(Misc)", "Bath", "Doors", "Tiles"}));
    active->EtOrder = {"doors", " BATH "};
    EXPECT_EQ(Names(false), (V{"(Misc)", "Bath", "Doors", "Tiles"})) << "unordered ignores the catalogue";
}

TEST_F(Categories, TheCatalogueOrderFirstThenTheRestByName)
{
    using V = std::vector<std::string>;
    TParametryBaz* active = list.Add();
    CatalogueList = &list;
    // Matching ignores case and surrounding blanks: "doors" finds Doors and " BATH " finds Bath.
    // "Nothing" fits no group and is skipped without leaving a gap.
    active->EtOrder = {"doors", " BATH ", "Nothing"};
    // "(Misc)" sorts before digits, yet stays with the unordered ones.
    EXPECT_EQ(Names(true), (V{"Doors", "Bath", "(Misc)", "Tiles"}));
    // Every call builds the list again, keeping the records.
    TCategoryList* again = doc.Services().GetCategoryList(true);
    // This is the second build of the list, so a size of 4 and not 8 shows that the earlier
    // content was dropped first. Ids 3 and 1 show that Doors and Bath kept their own groups
    // through the sorting.
    ASSERT_EQ(again->size(), 4u);
    EXPECT_EQ((*again)[0].second->Id, 3);
    EXPECT_EQ((*again)[1].second->Id, 1);
}

// "Tiles" and "tiles" name the same group at positions 0 and 2. The later entry must neither move
// the group behind Doors nor list it twice.
TEST_F(Categories, ANameTwiceInTheCatalogueOrderTakesItsFirstPlace)
{
    using V = std::vector<std::string>;
    TParametryBaz* active = list.Add();
    CatalogueList = &list;
    active->EtOrder = {"Tiles", "Doors", "tiles"};
    EXPECT_EQ(Names(true), (V{"Tiles", "Doors", "(Misc)", "Bath"}));
}

TEST(CategoriesWithoutDatabase, NoListAndNoQueries)
{
    TObjectsManager doc;
    EXPECT_EQ(doc.Services().GetCategoryList(true), nullptr);
    EXPECT_EQ(doc.Services().FindElements("*", "*"), nullptr);
    EXPECT_EQ(doc.Services().FindElementsInPriceRange("*", "*", 0, 100), nullptr);
    doc.Services().ReleaseUnusedCatalogueModels();  // nothing to do
}

// ---- the element list ----

TEST(ElementList, ANullCatalogueElementAddsNothing)
{
    TObjectsManager doc;
    EXPECT_EQ(doc.Edits().AddElement(nullptr, true, true), nullptr);
    EXPECT_EQ(doc.Edits().Model().Elements()->Count(), 0);
}

TEST(ElementList, FromDragWithoutDraggedElementAddsNothing)
{
    // Nothing was dragged: there is no place to put the element at.
    TObjectsManager doc;
    // The second argument of AddElement asks for the place of the dragged element.
    // CreateTemporaryElement was not called here, so there is none, and the result is null
    // although the catalogue element is valid.
    TestElement c("c", SlabModel("C", {"A"}, 500, 400, 300), 3);
    EXPECT_EQ(doc.Edits().AddElement(&c, true, false), nullptr);
    EXPECT_EQ(doc.Edits().Model().Elements()->Count(), 0);
}

TEST(ElementList, FromDragTakesTheDraggedElementsPlaceUnlessTheDropWasRefused)
{
    struct Case {
        bool hostHasDrag;
        bool accepted;
        bool added;
    };
    // The first case has no drag object in the host, so the acceptance flag does not count and the
    // element is added. With a drag object that flag decides: true adds the element, false refuses
    // it.
    for (const Case c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
        TObjectsManager doc;
        RecordingDocumentHost host;
        host.dragObject = c.hostHasDrag;
        host.dragAccepted = c.accepted;
        doc.SetHost(&host);
        TestElement cat("c", SlabModel("C", {"A"}, 500, 400, 300));
        doc.Services().CreateTemporaryElement(&cat);
        ASSERT_NE(doc.Services().DraggedElement(), nullptr);
        // The four values all differ, so a copy that mixes up two fields fails the checks below.
        doc.Services().DraggedElement()->X = 1234;
        doc.Services().DraggedElement()->Y = 567;
        doc.Services().DraggedElement()->Elevation = 89;
        doc.Services().DraggedElement()->SetAngle(90);
        TElementEx* e = doc.Edits().AddElement(&cat, true, false);
        // The temporary element must go in all three cases, the refused drop included. Its place
        // therefore has to be read before it is deleted.
        EXPECT_EQ(doc.Services().DraggedElement(), nullptr) << "the temporary element is gone";
        if (c.added) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->X, 1234);
            EXPECT_EQ(e->Y, 567);
            EXPECT_EQ(e->Elevation, 89);
            EXPECT_EQ(e->Angle, 90);
            EXPECT_NE(e->Object3D, nullptr) << "its mesh waits for the next rebuild";
        } else {
            // A refused drop leaves no unplaced element behind in the room.
            EXPECT_EQ(e, nullptr);
            EXPECT_EQ(doc.Edits().Model().Elements()->Count(), 0);
        }
    }
}

// The two models share a footprint of 100 by 100 and differ in height, 2000 against 300. The low
// one is added second yet stands at index 0, so adding inserts by draw order and does not append.
TEST(ElementList, NewElementsStandInDrawOrder)
{
    TObjectsManager doc;
    TestElement tall("tall", SlabModel("T", {"A"}, 100, 100, 2000));
    TestElement low("low", SlabModel("L", {"A"}, 100, 100, 300));
    TElementEx* a = doc.Edits().AddElement(&tall, false, false);
    TElementEx* b = doc.Edits().AddElement(&low, false, false);
    EXPECT_EQ(doc.Edits().Model().Elements()->IndexOf(b), 0);
    EXPECT_EQ(doc.Edits().Model().Elements()->IndexOf(a), 1);
}

TEST(ElementList, DeleteFreesListedElementsOnly)
{
    TObjectsManager doc;
    TestElement c("c", SlabModel("C", {"A"}, 100, 100, 100));
    int destroyed = 0;
    TElementEx* e = doc.Edits().AddElement(&c, false, false);
    // The element owns its attachment, so the count rises only when the element is really
    // destroyed. Merely taking it off the list would leave the count at 0.
    e->Attachment = std::make_unique<DestroyCounter>(destroyed);
    // This element lives on the stack and is not in the list. DeleteElement has to look for its
    // argument in the list first, as deleting a stack object would be undefined behaviour.
    TElementEx outside(&c);
    EXPECT_FALSE(doc.Edits().DeleteElement(&outside));
    EXPECT_FALSE(doc.Edits().DeleteElement(nullptr));
    EXPECT_TRUE(doc.Edits().DeleteElement(e));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(doc.Edits().Model().Elements()->Count(), 0);
}

TEST(ElementList, ClearProjectFreesTheElementsAndTheirMeshes)
{
    TObjectsManager doc;
    TestElement c("c", SlabModel("C", {"A"}, 100, 100, 100));
    int destroyed = 0;
    // Going through a temporary element gives each placed element a mesh of its own. The scene has
    // not taken these meshes over yet, so clearing the project has to free them with their
    // elements.
    for (int i = 0; i < 3; ++i) {
        doc.Services().CreateTemporaryElement(&c);
        doc.Services().DraggedElement()->X = doc.Services().DraggedElement()->Y = 100.0f * i;
        TElementEx* e = doc.Edits().AddElement(&c, true, false);
        ASSERT_NE(e->Object3D, nullptr);  // a mesh no scene holds yet
        e->Attachment = std::make_unique<DestroyCounter>(destroyed);
    }
    // A new document has no walls, so without this call the null check below would prove nothing.
    // The built flag is set next for the same reason.
    doc.Edits().GetWalls(nullptr);
    doc.SceneFollower().Scene().SetBuilt(true);
    doc.Edits().ClearProject();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(doc.Edits().Model().Elements()->Count(), 0);
    EXPECT_EQ(doc.Edits().Model().Walls(), nullptr);
    EXPECT_FALSE(doc.SceneFollower().Scene().Built());
}

TEST(ElementList, DeselectAllWithoutAViewStillClearsAndTellsTheWindow)
{
    TObjectsManager doc;
    RecordingDocumentHost host;
    doc.SetHost(&host);
    TestElement c("c", SlabModel("C", {"A"}, 100, 100, 100));
    TElementEx* e = doc.Edits().AddElement(&c, false, false);
    doc.Services().SetSelected(e);
    EXPECT_TRUE(e->Selected);
    doc.Services().DeselectAll();
    EXPECT_FALSE(e->Selected);
    // The host is attached from the start, so a list of exactly one hint also shows that adding
    // and selecting the element sent none.
    EXPECT_EQ(host.hints, std::vector<int>{252});
    EXPECT_EQ(host.selectionDisabled, 1);
}

TEST(ElementList, ADraggedDoorLeavesTheWallWithTheTemporaryElement)
{
    TObjectsManager doc;
    TWalls* w = TObjectsManagerTestAccess::Walls(doc);
    TWallSegment* s = w->AddSegment(P(0, 0), P(4000, 0), 0, 150, 2600, 0);
    TestElement door("door", SlabModel("D", {"A"}, 900, 150, 2000), 3);
    doc.Services().CreateTemporaryElement(&door);
    // From here the wall refers to an opening that belongs to the temporary element. Deleting the
    // element has to take the opening out of the wall as well, which the count of 0 checks.
    s->Openings->Add(TObjectsManager::ElementOpening(doc.Services().DraggedElement()));
    EXPECT_EQ(TObjectsManagerTestAccess::FindWallHoldingElement(doc, doc.Services().DraggedElement()), s);
    doc.Services().DeleteTemporaryElement();
    EXPECT_EQ(s->Openings->Count(), 0) << "no opening left pointing at a freed element";
}

TEST(ElementList, OpeningsFollowTheirElements)
{
    TObjectsManager doc;
    TestElement window("w", SlabModel("W", {"A"}, 1200, 150, 1000), 4);
    TElementEx* e = doc.Edits().AddElement(&window, false, false);
    e->X = 500;
    e->Y = 600;
    e->Elevation = 900;
    // The opening takes its width from SizeX and its height from SizeZ, here 1200 and 1000. The
    // model's depth of 150 plays no part.
    TWallOpening* o = TObjectsManager::ElementOpening(e);
    EXPECT_EQ(TObjectsManager::ElementOpening(e), o) << "one opening per element";
    EXPECT_EQ(o->x, 500);
    EXPECT_EQ(o->y, 600);
    EXPECT_EQ(o->width, 1200);
    EXPECT_EQ(o->height, 1000);
    EXPECT_EQ(o->elevation, 900);
    e->X = 700;
    e->SizeX = 1400;
    // After the element changes, this call brings the new X of 700 and SizeX of 1400 into the same
    // opening object. Pointers to the opening held by a wall therefore stay good.
    TObjectsManagerTestAccess::SyncElementOpening(e);
    EXPECT_EQ(o->x, 700);
    EXPECT_EQ(o->width, 1400);
    EXPECT_EQ(TObjectsManagerTestAccess::FindElementOfOpening(doc, o), e);
}

// ---- zone keys, glass, wall textures ----

TEST(WallZoneKeys, EighteenKeysInSlotOrderWithTheirBands)
{
    const char* expected[] = {
        "SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR", "SCIANA_FRAMUGA", "SCIANA2_PLYTKI", "SCIANA2_DECOR",
        "SCIANA2_KOLOR", "SCIANA3_PLYTKI", "SCIANA3_DECOR", "SCIANA3_KOLOR", "SCIANA4_PLYTKI", "SCIANA4_DECOR",
        "SCIANA4_KOLOR", "SCIANA_GORA", "PODLOGA_FRAMUGA", "FRAMUGA_PLYTKI", "FRAMUGA_DECOR", "FRAMUGA_KOLOR"};
    TObjectsManager doc;
    // The keys are asked for through the interface that the walls use, hence the cast.
    const std::vector<std::string> keys = static_cast<TWallsBlockHost&>(doc).WallZoneKeys();
    ASSERT_EQ(keys.size(), 18u);
    for (int j = 0; j < 18; ++j) {
        EXPECT_EQ(keys[j], expected[j]);
        // WallZoneIndex must be the inverse of the key list: the key in slot j gives back j. The
        // checks after the loop add that case is ignored and that an unknown key gives -1.
        EXPECT_EQ(WallZoneIndex(keys[j]), j);
    }
    EXPECT_EQ(WallZoneIndex("sciana2_decor"), 5);
    EXPECT_EQ(WallZoneIndex("_SCIANA_TYL"), -1);
    // Bands: face and end zones by their band, the reveal jambs all the lower band.
    const int bands[18] = {0, 1, 2, -1, 0, 1, 2, 0, 1, 2, 0, 1, 2, -1, 0, 0, 0, 0};
    // The band follows the slot and not the ending of the key: SCIANA4_DECOR in slot 11 has band
    // 1, but FRAMUGA_DECOR in slot 16 has band 0. SCIANA_FRAMUGA and SCIANA_GORA, slots 3 and 13,
    // belong to no band and hold -1.
    for (int j = 0; j < 18; ++j)
        EXPECT_EQ(kWallZoneBand[j], bands[j]) << expected[j];
}

TEST(GlassNames, EndingInDashSOrNamingGlass)
{
    struct Case {
        const char* name;
        bool glass;
    };
    // "A-SB-S" ends in "-S" but is not glass, which fits a search that stops at the first "-S",
    // here at index 1. "A-SB-SZYBA" has the same early match and counts through the word it
    // contains. Lower case never matches in this table.
    const Case cases[] = {
        {"OKNO-S", true},   {"-S", true},       {"A-SB-S", false}, {"A-SB-SZYBA", true}, {"SZKLO", true},
        {"SZK3", true},     {"PUSTAK_1", true}, {"RAMA", false},   {"okno-s", false},    {"S", false},
        {"", false},        {"-SX", false},     {"szyba", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsGlassLayerName(c.name), c.glass) << c.name;
}

TEST(WallTextureByCode, EqualCodesOnlyEvenWhenTheirHashesCollide)
{
    TObjectsManager doc;
    TWallsBlockHost& walls = doc;  // as the walls ask it
    EXPECT_EQ(walls.FindWallTextureByName("X"), nullptr) << "no walls";
    TWalls* w = TObjectsManagerTestAccess::Walls(doc);
    // "TAAB0PI" and "TAIAO0A" have the same 32-bit string hash.
    TTeksturaElementu first, second, noCode;
    first.SyncCode = "TAAB0PI";
    second.SyncCode = "TAIAO0A";
    // The entries are stack objects, so the texture list must not own them. The one without a code
    // stands first, and a search has to pass over it to reach the others.
    w->WallTextures->Add(&noCode, 0, "SCIANA_PLYTKI");
    w->WallTextures->Add(&first, 0, "SCIANA_PLYTKI");
    w->WallTextures->Add(&second, 0, "SCIANA_KOLOR");
    EXPECT_EQ(walls.FindWallTextureByName("TAAB0PI"), &first);
    // A look-up that compared hashes alone would stop at the first texture here, so the codes
    // themselves must be compared too. This entry also lies under another zone key, so the search
    // is not bound to one zone.
    EXPECT_EQ(walls.FindWallTextureByName("TAIAO0A"), &second);
    EXPECT_EQ(walls.FindWallTextureByName("taab0pi"), nullptr) << "case counts";
    EXPECT_EQ(walls.FindWallTextureByName(""), nullptr);
    EXPECT_EQ(walls.FindTextureByFileName("kolory/a.jpg"), nullptr) << "no element database";
}
