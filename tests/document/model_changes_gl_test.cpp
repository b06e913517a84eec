// The document tells its observers what changed in the model, once for each
// change and with its kind, so that whatever follows a change is done by one
// listener and no edit can forget it.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/ModelObserver.h"
#include "tiles_fixture.h"

namespace {
using namespace doctest;

class RecordingObserver : public TModelObserver {
public:
    std::vector<TModelChange> told;
    void ModelChanged(TModelChange change) override { told.push_back(change); }
};

using ModelChanges = tilestest::TilesGL;

TEST_F(ModelChanges, EachEditTellsItsKindOnce)
{
    BuildRoom();
    TElement* box = Catalogue("box", SlabModel("SKRZYNKA", {"KORPUS"}, 600, 400, 800));
    doc->RebuildScene();
    // A decorative tile in a tiled band, for taking it out again.
    Lay(0, "SCIANA_PLYTKI", Tile("Blue"));
    TTileObject3DLayer* decor = Insert(0, "SCIANA_PLYTKI", 1, 1, Tile("Decor"));
    ASSERT_NE(decor, nullptr);
    TTeksturaElementu* paint = TextureFile("plaster.jpg", qRgb(90, 140, 90));
    doc->Model().ObjectTextures()->Add(paint, 0, "PLASTER");
    // Two colour variants of the box's body (a box shows the first), and a
    // box that keeps its own look.
    box->GetObjectTextures()->Add(TextureFile("oak.jpg", qRgb(150, 110, 60)), 0, "KORPUS");
    box->GetObjectTextures()->Add(TextureFile("walnut.jpg", qRgb(90, 60, 40)), 0, "KORPUS");
    TDaneTeksturyObiektu* walnut = box->GetObjectTextures()->Entries().back().get();
    Place(box, 3000.0, 1000.0);
    RecordingObserver observer;
    doc->AddObserver(&observer);

    struct Case {
        const char* edit;
        std::function<void()> run;
        std::vector<TModelChange> expected;
    };
    TElementEx* placed = nullptr;
    TWallSegment* added = nullptr;
    // The decorative tile on the second wall, on whichever mesh it has now.
    const auto insertOnSecondWall = [&] {
        for (TObject3DLayer* layer : Mesh(1)->Layers)
            if (layer->GetName().find("TILE_INSERT") != std::string::npos)
                return WallLayer(1, layer->GetName());
        ADD_FAILURE() << "no decorative tile on the second wall";
        return TSurfaceRef();
    };
    const auto variant = [&](bool everyElement) {
        ASSERT_TRUE(doc->ApplyColourVariant(TSurfaceRef::OnElement(doc->ElementId(placed), "KORPUS"), walnut, everyElement));
    };
    const float factor = doc->Model().ReflectionFactor();
    const std::vector<Case> cases = {
        {"a wall added", [&] { added = doc->AddWall(P(6000, 0), P(6000, 2000), false, 150.0, 2600.0, 0, false); },
         {TModelChange::Walls}},
        {"that wall deleted", [&] { doc->DeleteWall(added); }, {TModelChange::Walls}},
        {"a wall that is not the room's deleted", [&] { doc->DeleteWall(nullptr); }, {}},
        {"an element placed", [&] { placed = Place(box, 1000.0, 1000.0); }, {TModelChange::Elements}},
        {"a paint the walls do not offer", [&] { EXPECT_FALSE(doc->PaintWallZone(WallLayer(1, "SCIANA_KOLOR"), *paint)); },
         {}},
        {"a paint on the element's layer",
         [&] { ASSERT_TRUE(doc->PaintLayer(TSurfaceRef::OnElement(doc->ElementId(placed), "KORPUS"), *paint)); },
         {TModelChange::SurfaceFinish}},
        {"a paint on a layer the element does not have",
         [&] { EXPECT_FALSE(doc->PaintLayer(TSurfaceRef::OnElement(doc->ElementId(placed), "DRZWI"), *paint)); }, {}},
        {"a colour variant on the element's layer", [&] { variant(false); }, {TModelChange::SurfaceFinish}},
        {"the variant it has already", [&] { variant(false); }, {}},
        {"the variant on every element's layer, one still without it", [&] { variant(true); },
         {TModelChange::SurfaceFinish}},
        {"the variant on every element's layer again", [&] { variant(true); }, {}},
        {"the decorative tile taken out", [&] { ASSERT_TRUE(doc->DeleteTileInsert(WallLayer(0, decor->GetName()))); },
         {TModelChange::SurfaceFinish}},
        {"a tile laid on a wall's zone",
         [&] { doc->DropTileOnSurface(WallLayer(1, "SCIANA_PLYTKI"), Tile("Blue"), nullptr); },
         {TModelChange::SurfaceFinish}},
        {"a tile laid on a floor zone", [&] { doc->DropTileOnSurface(FloorZone(0), Tile("Sand"), nullptr); },
         {TModelChange::SurfaceFinish}},
        {"no tile dropped", [&] { doc->DropTileOnSurface(FloorZone(0), nullptr, nullptr); }, {}},
        {"a decorative tile put into a cell",
         [&] { ASSERT_TRUE(doc->InsertTileIntoCell(WallLayer(1, "SCIANA_PLYTKI"), 1, 1, Tile("Decor"))); },
         {TModelChange::SurfaceFinish}},
        {"the same tile dropped on it", [&] { EXPECT_FALSE(doc->ReplaceTileInsert(insertOnSecondWall(), Tile("Decor"))); },
         {}},
        {"another tile dropped on it", [&] { EXPECT_TRUE(doc->ReplaceTileInsert(insertOnSecondWall(), Tile("White"))); },
         {TModelChange::SurfaceFinish}},
        {"the zone's own tile dropped on it, which takes it out",
         [&] { doc->DropTileOnSurface(insertOnSecondWall(), Tile("Blue"), nullptr); }, {TModelChange::SurfaceFinish}},
        {"that element deleted", [&] { doc->DeleteElement(placed); }, {TModelChange::Elements}},
        {"the reflection factor changed", [&] { doc->Model().SetReflectionFactor(factor / 2.0f); },
         {TModelChange::ProjectData}},
        {"the reflection factor set to what it is", [&] { doc->Model().SetReflectionFactor(factor / 2.0f); }, {}},
        {"the project cleared", [&] { doc->ClearProject(); }, {TModelChange::ProjectData}},
    };
    for (const Case& c : cases) {
        // The meshes of the room as it is now (a rebuild changes no model).
        doc->RebuildScene();
        observer.told.clear();
        c.run();
        EXPECT_EQ(observer.told, c.expected) << c.edit;
    }

    // One that has gone hears nothing more.
    doc->RemoveObserver(&observer);
    observer.told.clear();
    doc->Model().SetReflectionFactor(factor);
    EXPECT_TRUE(observer.told.empty());
}

// An observer may leave while it is told; the others still hear the change.
TEST_F(ModelChanges, AnObserverMayLeaveWhileTold)
{
    struct Leaving : RecordingObserver {
        TObjectsManager* doc = nullptr;
        void ModelChanged(TModelChange change) override
        {
            RecordingObserver::ModelChanged(change);
            doc->RemoveObserver(this);
        }
    };
    Leaving first;
    first.doc = doc.get();
    RecordingObserver second;
    doc->AddObserver(&first);
    doc->AddObserver(&second);
    doc->AddObserver(&second);  // once only
    doc->Model().SetReflectionFactor(kMinReflectionFactor);
    doc->Model().SetReflectionFactor(kMaxReflectionFactor);
    EXPECT_EQ(first.told.size(), 1u);
    EXPECT_EQ(second.told.size(), 2u);
    doc->RemoveObserver(&second);
}

}  // namespace
