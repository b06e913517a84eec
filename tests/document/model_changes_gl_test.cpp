// The document tells its observers what changed in the model, once for each
// change and with its kind, so that whatever follows a change is done by one
// listener and no edit can forget it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "document/ColorScheme.h"
#include "document/ModelObserver.h"
#include "document/PlacementView.h"
#include "geometry/GlobalClasses/Streams.h"
#include "tests/document/document_access.h"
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
    TDaneTeksturyObiektu* plaster = doc->Model().ObjectTextures()->Entries().back().get();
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
    // The element to the floor point under the view pixel of wall point (x, y).
    View()->SetTopView(-250.0f, -250.0f, 4250.0f, 3250.0f);
    const auto moveTo = [&](double wallX, double wallY) {
        const placement::TViewFrame frame = placement::FrameOf(*View());
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(placement::Project(Punkt(-wallX / 1000.0, wallY / 1000.0, 0.0), frame.modelview, frame, x, y, z));
        doc->Placement().MoveElementToScreenPoint(placed, static_cast<int>(std::lround(x)),
                                                  static_cast<int>(std::lround(frame.viewport[3] - y)), false, true);
    };
    const auto raise = [&] { doc->StepElementHeight(placed, +1); };
    float bandBottom = 900.0f, bandDecor = 150.0f;
    ColorScheme scheme;
    scheme.id = 7;
    scheme.bottomBandHeight = 1000;
    scheme.decorBandHeight = 100;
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
        {"a colour on the element's layer",
         [&] { doc->SetElementLayerColour(TSurfaceRef::OnElement(doc->ElementId(placed), "KORPUS"), 10, 20, 30); },
         {TModelChange::SurfaceFinish}},
        {"a colour on a layer the element does not have",
         [&] { doc->SetElementLayerColour(TSurfaceRef::OnElement(doc->ElementId(placed), "DRZWI"), 10, 20, 30); }, {}},
        {"a finish on the element's layer", [&] { doc->SetElementLayerTexture(placed, "KORPUS", plaster); },
         {TModelChange::SurfaceFinish}},
        {"a finish on every element's layer of a name", [&] { doc->SetElementLayerTexture(nullptr, "KORPUS", plaster); },
         {TModelChange::SurfaceFinish}},
        {"a finish on a wall zone", [&] { doc->SetWallZoneTexture(Wall(1), "SCIANA_KOLOR", plaster, nullptr); },
         {TModelChange::SurfaceFinish}},
        {"a finish on a zone of every wall", [&] { doc->SetWallZoneTexture(nullptr, "SCIANA_KOLOR", plaster, nullptr); },
         {TModelChange::SurfaceFinish}},
        {"the element moved to another point of the floor", [&] { moveTo(2500.0, 2000.0); }, {TModelChange::Placement}},
        {"moved to where it stands", [&] { moveTo(2500.0, 2000.0); }, {}},
        {"the element turned", [&] { doc->RotateElement(placed, 90); }, {TModelChange::Placement}},
        {"turned by a whole turn", [&] { doc->RotateElement(placed, 360); }, {}},
        {"the element raised", raise, {TModelChange::Placement}},
        {"its height as it was",
         [&] { TObjectsManagerTestAccess::ElementHeightChanged(*doc, placed, placed->Elevation); }, {}},
        {"the element flipped", [&] { doc->SetElementFlipped(placed, true); }, {TModelChange::Placement}},
        {"flipped as it is", [&] { doc->SetElementFlipped(placed, true); }, {}},
        {"a wall's band heights", [&] { doc->SetWallBands(Wall(2), &bandBottom, &bandDecor, 0, 0, 0); },
         {TModelChange::SurfaceFinish}},
        {"the same band heights again", [&] { doc->SetWallBands(Wall(2), &bandBottom, &bandDecor, 0, 0, 0); }, {}},
        {"the tile properties on every wall",
         [&] { doc->ApplyTilePropertiesToAllWalls(1100, 100, 90.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 0, 0, 0); },
         {TModelChange::SurfaceFinish}},
        {"a floor zone's tile turned", [&] { doc->SetLayerTileAngle(FloorZone(0), 45.0f); },
         {TModelChange::SurfaceFinish}},
        {"a tile turned on no surface", [&] { doc->SetLayerTileAngle(TSurfaceRef(), 45.0f); }, {}},
        {"the band heights of new walls", [&] { doc->SetDefaultBandHeights(1000, 150); }, {TModelChange::Settings}},
        {"the same band heights of new walls", [&] { doc->SetDefaultBandHeights(1000, 150); }, {}},
        {"a colour scheme with its bands and band heights", [&] { doc->ApplyColorScheme(&scheme); },
         {TModelChange::SurfaceFinish}},
        {"no scheme after it", [&] { doc->ApplyColorScheme(nullptr); }, {TModelChange::SurfaceFinish}},
        {"no scheme after none", [&] { doc->ApplyColorScheme(nullptr); }, {}},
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
         {TModelChange::Settings}},
        {"the reflection factor set to what it is", [&] { doc->Model().SetReflectionFactor(factor / 2.0f); }, {}},
        {"a wall drawn across the room", [&] { added = doc->AddWall(P(2000, 0), P(2000, 3000), true, 100.0, 2600.0, 0, true); },
         {TModelChange::Walls}},
        {"that wall deleted, the walls it cut whole again", [&] { doc->DeleteWallMergingHalves(added); },
         {TModelChange::Walls}},
        {"the project opened", [&] {
             TMemoryStream saved;
             ASSERT_TRUE(doc->SaveProject(&saved));
             TMemoryStream bytes(saved.ToString());
             // The fixture's catalogue has no element database of its own.
             doc->Model().SetAcceptDatabaseMismatch(true);
             EXPECT_GE(doc->LoadProject(&bytes), 0);
         },
         {TModelChange::ProjectData}},
        {"a file that is no project opened", [&] {
             TMemoryStream bytes(std::string("no project"));
             EXPECT_LT(doc->LoadProject(&bytes), 0);
         },
         {}},
        {"the project cleared", [&] { doc->ClearProject(); }, {TModelChange::ProjectData}},
        {"a finish on a zone of every wall of a room without walls",
         [&] {
             doc->ClearModified();
             doc->SetWallZoneTexture(nullptr, "SCIANA_KOLOR", nullptr, nullptr);
             EXPECT_FALSE(doc->Modified()) << "nothing to change is no change";
         },
         {}},
        {"a finish on every element's layer of a room without elements",
         [&] {
             doc->ClearModified();
             doc->SetElementLayerTexture(nullptr, "KORPUS", nullptr);
             EXPECT_FALSE(doc->Modified()) << "nothing to change is no change";
         },
         {}},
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
