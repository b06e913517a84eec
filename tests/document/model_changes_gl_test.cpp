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
    RecordingObserver observer;
    doc->AddObserver(&observer);

    struct Case {
        const char* edit;
        std::function<void()> run;
        std::vector<TModelChange> expected;
    };
    TElementEx* placed = nullptr;
    TWallSegment* added = nullptr;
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
        {"the decorative tile taken out", [&] { ASSERT_TRUE(doc->DeleteTileInsert(WallLayer(0, decor->GetName()))); },
         {TModelChange::SurfaceFinish}},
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
