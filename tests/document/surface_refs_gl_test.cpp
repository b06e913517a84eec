// What a person points at, picked from the view and kept by what it is: a
// rebuild between the pick and the operation makes the meshes anew (new
// objects, new picking ids), and the operation still lands on the same wall
// band, floor zone or element layer.
#include "tests/document/tiles_fixture.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "view3d/Kamera.h"

using namespace tilestest;

namespace {

class SurfaceRefs : public TilesGL {
protected:
    SurfaceRefs() : TilesGL(320, 240) {}

    // The room seen from inside (wall 0 ahead, the floor below) with a
    // chair whose model has two layers of one name, the lower and the
    // upper slab, around a seat.
    void Room()
    {
        BuildRoom();
        chair = Place(Catalogue("chair", doctest::SlabModel("KRZESLO", {"NOGI", "SIEDZISKO", "NOGI"}, 600, 600, 900)), 2000,
                      600);
        doc->SceneFollower().RebuildScene();
        Kamera& camera = View()->GetCamera();
        camera.SetEye(Punkt(-2.0, 2.8, 1.5));
        Punkt d(0.0, -1.0, -0.45);
        const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        camera.SetDirection(Punkt(d.x / n, d.y / n, d.z / n));
        camera.SetDistance(2.8);
        camera.SetFieldOfView(60.0);
        camera.UpdateUpVector();
        doc->Edits().ClearModified();
    }

    // A view pixel that shows layer `face` of the mesh, near the middle of
    // those that do.
    std::optional<std::pair<int, int>> PixelOf(const TObject3D* mesh, int face)
    {
        TMyOpenGL* view = View();
        view->Render(true, false);
        view->CaptureIdImage();
        std::vector<std::pair<int, int>> found;
        for (int y = 1; y < height_ - 1; y += 2)
            for (int x = 1; x < width_ - 1; x += 2) {
                int f = -1, id = -1;
                if (view->FindObject(x, y, -1, nullptr, &f, &id) && view->FindObjectById(id) == mesh && f == face)
                    found.emplace_back(x, y);
            }
        if (found.empty())
            return std::nullopt;
        return found[found.size() / 2];
    }

    TElementEx* chair = nullptr;
};

TEST_F(SurfaceRefs, APickKeptThroughARebuildLandsOnTheSameSurface)
{
    Room();
    struct Case {
        const char* what;
        std::function<TObject3D*()> mesh;  // the mesh of the moment
        std::function<int(TObject3D*)> face;
        std::function<void()> rebuild;
        std::function<void(const TSurfaceRef&)> operate;
        std::function<void(TObject3D*, int)> check;  // on the mesh of the moment, the layer found again
    };
    const Case cases[] = {
        {"a wall's lower band",
         [&] { return Mesh(0); },
         [&](TObject3D* m) { return m->FindLayerByName("SCIANA_PLYTKI"); },
         [&] { doc->SceneFollower().RebuildScene(); },
         [&](const TSurfaceRef& s) { doc->Edits().DropTileOnSurface(s, Tile("Blue"), nullptr); },
         [&](TObject3D* m, int face) {
             EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(0), m->Layer(face)->GetName())->Tile, Tile("Blue"));
             EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_DECOR"), nullptr) << "nor the next band";
         }},
        {"a floor zone",
         [&] { return doc->SceneFollower().Scene().Floor(); },
         [&](TObject3D*) { return 0; },
         [&] { doc->SceneFollower().RebuildScene(); },
         [&](const TSurfaceRef& s) { doc->Edits().DropTileOnSurface(s, Tile("Sand"), nullptr); },
         [&](TObject3D*, int face) {
             ASSERT_NE(doc->Services().GetFloorLayerTile(face), nullptr);
             EXPECT_EQ(doc->Services().GetFloorLayerTile(face)->Tile, Tile("Sand"));
         }},
        {"the upper of two element layers of one name",
         [&] { return chair->Object3D; },
         [&](TObject3D*) { return 2; },
         [&] {
             chair->RebuildNeeded = 1;  // as a tile laid on the floor or a paint marks every element
             doc->SceneFollower().RebuildScene();
         },
         [&](const TSurfaceRef& s) { doc->Edits().SetElementLayerColour(s, 255, 51, 0); },
         [&](TObject3D* m, int face) {
             EXPECT_EQ(face, 2);
             EXPECT_FLOAT_EQ(m->Layer(2)->Params.Color[1], 0.2f);
             EXPECT_NE(m->Layer(0)->Params.Color[1], 0.2f) << "the lower layer of that name keeps its colour";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TObject3D* before = c.mesh();
        ASSERT_NE(before, nullptr);
        const int pickedFace = c.face(before);
        const auto at = PixelOf(before, pickedFace);
        ASSERT_TRUE(at);
        const TSurfaceRef picked = doc->Services().PickSurface(at->first, at->second);
        ASSERT_FALSE(picked.IsNothing());
        EXPECT_EQ(picked.layer, before->Layer(pickedFace)->GetName());
        const int idBefore = before->PickingBase;

        c.rebuild();
        TObject3D* now = c.mesh();
        ASSERT_NE(now, nullptr);
        // What a picking id kept from before names now: not this surface's
        // mesh, when the rebuild made it anew.
        if (now->PickingBase != idBefore) {
            EXPECT_NE(View()->FindObjectById(idBefore), now);
        }
        EXPECT_EQ(doc->Services().PickSurface(at->first, at->second), picked) << "the same surface, picked again";

        c.operate(picked);
        EXPECT_TRUE(doc->Edits().Modified());
        doc->Edits().ClearModified();
        c.check(c.mesh(), pickedFace);
    }
}

TEST_F(SurfaceRefs, ASurfaceTheRoomNoLongerHasNamesNothing)
{
    Room();
    TObject3D* mesh = chair->Object3D;
    const auto at = PixelOf(mesh, 1);
    ASSERT_TRUE(at);
    const TSurfaceRef seat = doc->Services().PickSurface(at->first, at->second);
    ASSERT_TRUE(seat.IsElement());
    EXPECT_EQ(doc->Services().ElementOfSurface(seat), chair);
    EXPECT_EQ(seat.layer, "SIEDZISKO");
    ASSERT_TRUE(doc->ApplyTileToObjectLayer(mesh, Tile("Blue"), 0.0f, 1, false, nullptr, nullptr));
    ASSERT_EQ(doc->Services().TileOfSurface(seat, ""), Tile("Blue"));

    TElement* model = chair->GetCatalogueElement();
    const auto address = reinterpret_cast<std::uintptr_t>(chair);
    doc->Edits().DeleteElement(chair);
    // New chairs, until one stands where the deleted one stood: the
    // allocator gives the address back after a few (the sanitizer's never
    // does, and then no chair takes it).
    std::vector<TElementEx*> successors;
    TElementEx* atTheSameAddress = nullptr;
    for (int i = 0; i < 64 && !atTheSameAddress; ++i) {
        successors.push_back(Place(model, 1000.0 + 40.0 * i, 600));
        if (reinterpret_cast<std::uintptr_t>(successors.back()) == address)
            atTheSameAddress = successors.back();
    }
    doc->SceneFollower().RebuildScene();
    doc->Edits().ClearModified();

    EXPECT_EQ(doc->Services().ElementOfSurface(seat), nullptr) << "no chair of the room is the one picked";
    doc->Edits().SetElementLayerColour(seat, 255, 0, 0);
    EXPECT_FALSE(doc->Edits().Modified()) << "the chair is gone";
    EXPECT_FALSE(doc->Edits().PaintLayer(seat, TTeksturaElementu()));
    EXPECT_TRUE(doc->Services().SelectedSurface().IsNothing()) << "nothing selected";
    for (TElementEx* e : successors) {
        const int face = e->Object3D->FindLayerByName("SIEDZISKO");
        ASSERT_GE(face, 0);
        EXPECT_FLOAT_EQ(e->Object3D->Layer(face)->Params.Color[1], 1.0f) << "a new chair keeps its own seat";
        EXPECT_EQ(doc->Services().TileOfSurface(TSurfaceRef::OnElement(doc->Services().ElementId(e), "SIEDZISKO"), ""), nullptr)
            << "and has no tile of the old one's";
    }
    // A new element is named anew, also where it took the old one's address.
    for (TElementEx* e : successors)
        EXPECT_NE(doc->Services().ElementId(e), seat.element);
}

// The selection is kept through a rebuild by what it shows: the upper of
// two layers of one name stays the upper one on the new mesh, and the next
// colour lands there.
TEST_F(SurfaceRefs, TheSelectionKeepsWhichLayerOfItsNameThroughARebuild)
{
    Room();
    const auto at = PixelOf(chair->Object3D, 2);
    ASSERT_TRUE(at);
    int id = -1, face = -1;
    ASSERT_TRUE(View()->PickByColour(at->first, at->second, &id, &face));
    ASSERT_EQ(face, 2);
    doc->SceneFollower().Scene().State().Select(View()->FindObjectById(id), face);
    const int before = chair->Object3D->PickingBase;

    chair->RebuildNeeded = 1;  // a floor tile or a late model file marks it
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(chair->Object3D->PickingBase, before) << "a new mesh";
    EXPECT_EQ(doc->SceneFollower().Scene().State().SelectedObject(), chair->Object3D);
    EXPECT_EQ(doc->SceneFollower().Scene().State().SelectedFace(), 2) << "the upper NOGI, not the first of that name";

    doc->Edits().SetElementLayerColour(doc->Services().SelectedSurface(), 255, 51, 0);
    EXPECT_FLOAT_EQ(chair->Object3D->Layer(2)->Params.Color[1], 0.2f);
    EXPECT_NE(chair->Object3D->Layer(0)->Params.Color[1], 0.2f) << "the lower layer of that name keeps its colour";
}

}  // namespace
