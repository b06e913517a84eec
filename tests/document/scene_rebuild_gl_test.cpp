// The scene built from the document: ceiling, floor, walls and element
// meshes, what a second rebuild keeps, the floor queries, and how texture
// failures are reported.
#include "tests/document/document_fixture.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentTrace.h"
#include "model3d/Object3D.h"
#include "tests/document/document_access.h"
#include "tests/document/placement_access.h"

using namespace doctest;

namespace {

// Compares names exactly and returns the hits in the order of the view's object list. Tests check
// the size of the result, so a mesh left behind by a rebuild shows up as one too many. Ask again
// after a rebuild, since wall meshes are replaced then.
std::vector<TObject3D*> Named(TMyOpenGL* view, const std::string& name)
{
    std::vector<TObject3D*> out;
    for (TObject3D* o : view->GetObjects())
        if (o->Name == name)
            out.push_back(o);
    return out;
}

// A layer at index 0 counts as found; a negative index means that no layer has the name.
bool HasLayer(const TObject3D* o, const std::string& name) { return o->FindLayerByName(name) >= 0; }

// Reads the raw corner coordinates and leaves out the object's Position. A mesh without faces
// gives back 1e300, which no expected value here comes near, so an empty mesh fails the test
// instead of passing by chance.
double MinX(const TObject3D* o)
{
    double m = 1e300;
    for (const TObject3DLayer* l : o->Layers)
        for (int f = 0; f < l->FaceCount(); ++f)
            for (const Point3& c : l->Face(f)->Corners())
                m = std::min(m, c.x);
    return m;
}

}  // namespace

// Adds nothing to DocumentGL; it only gives these tests a suite name of their own.
class SceneRebuild : public DocumentGL {};

TEST_F(SceneRebuild, ARoomWithADoorAndAWindowBecomesItsNamedMeshes)
{
    BuildRoom(true, true);
    doc->SceneFollower().RebuildScene();
    EXPECT_TRUE(doc->SceneFollower().Scene().Built());

    // The mesh is looked up in the view and then compared with the scene's own pointer, so the two
    // cannot silently hold different ceilings.
    const auto ceilings = Named(View(), "SUFIT");
    ASSERT_EQ(ceilings.size(), 1u);
    TObject3D* ceiling = ceilings[0];
    EXPECT_EQ(ceiling, doc->SceneFollower().Scene().Ceiling());
    ASSERT_EQ(ceiling->LayerCount(), 1);
    EXPECT_EQ(ceiling->Layer(0)->GetName(), "SIFIT0");
    EXPECT_FLOAT_EQ(ceiling->Layer(0)->Params.Color[0], 1.0f);
    EXPECT_FLOAT_EQ(ceiling->Position.z, 2600.0f);
    EXPECT_FALSE(ceiling->DrawFlag) << "casts no shadow";
    // Mirrored about x = -1 mm: the room's plan x 0..4000 lies at -4002..-2.
    EXPECT_NEAR(MinX(ceiling), -4002.0, 1e-6);
    // The ceiling is looked at from inside the room, so its faces must point down. Only the sign
    // of the normal's z is checked, not its length.
    for (int f = 0; f < ceiling->Layer(0)->FaceCount(); ++f)
        EXPECT_LT(ceiling->Layer(0)->Face(f)->Normal().z, 0.0) << "faces down";

    const auto floors = Named(View(), "PODLOGA");
    ASSERT_EQ(floors.size(), 1u);
    TObject3D* floor = floors[0];
    EXPECT_EQ(floor, doc->SceneFollower().Scene().Floor());
    ASSERT_EQ(floor->LayerCount(), 1);
    EXPECT_EQ(floor->Layer(0)->GetName(), "PODLOGA0");
    EXPECT_FLOAT_EQ(floor->Layer(0)->Params.Color[1], 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(floor->Position.z, -3.0f);
    // The floor is mirrored about x = 0 and the ceiling about x = -1 mm, so the far edge at plan x
    // 4000 lies at -4000 here and at -4002 there.
    EXPECT_NEAR(MinX(floor), -4000.0, 1e-6);
    for (int f = 0; f < floor->Layer(0)->FaceCount(); ++f)
        EXPECT_GT(floor->Layer(0)->Face(f)->Normal().z, 0.0) << "faces up";

    const auto walls = Named(View(), "SCIANA");
    ASSERT_EQ(walls.size(), 4u);
    // A segment's mesh must also be among those the view holds; a pointer that is merely not null
    // could belong to an object that is never drawn.
    for (TWallSegment* s : doc->Edits().Model().Walls()->Segments) {
        ASSERT_NE(s->Object3D, nullptr);
        EXPECT_NE(std::find(walls.begin(), walls.end(), s->Object3D), walls.end());
        // These three layers are expected on all four walls, whether or not an opening is cut into
        // them.
        EXPECT_TRUE(HasLayer(s->Object3D, "SCIANA_PLYTKI"));
        EXPECT_TRUE(HasLayer(s->Object3D, "SCIANA_DECOR"));
        EXPECT_TRUE(HasLayer(s->Object3D, "SCIANA_KOLOR"));
        EXPECT_FLOAT_EQ(s->Object3D->Position.z, -3.0f);
        EXPECT_FALSE(s->Object3D->DrawFlag);
        EXPECT_EQ(s->TextureSlots.size(), 18u);
    }
    // The door and the window cut openings with reveals into their walls.
    EXPECT_TRUE(HasLayer(doc->Edits().Model().Walls()->Segments[0]->Object3D, "PODLOGA_FRAMUGA")) << "the door's sill";
    EXPECT_TRUE(HasLayer(doc->Edits().Model().Walls()->Segments[1]->Object3D, "SCIANA_FRAMUGA")) << "the window's reveals";
    // Wall 2 has neither door nor window. Without this check the reveal layer could be on every
    // wall and the two lines above would still pass.
    EXPECT_FALSE(HasLayer(doc->Edits().Model().Walls()->Segments[2]->Object3D, "SCIANA_FRAMUGA"));

    ASSERT_NE(door->Object3D, nullptr);
    ASSERT_NE(window->Object3D, nullptr);
    EXPECT_EQ(door->Object3D->Name, "DRZWI");
    EXPECT_EQ(window->Object3D->Name, "OKNO");
    EXPECT_FALSE(door->RebuildNeeded);
    EXPECT_FALSE(door->Object3D->DrawFlag) << "in-wall elements of kind 3 cast no shadow";
    // Floor and ceiling, four walls, door and window: 8 objects. The exact sum also catches a mesh
    // that was added twice or under an unexpected name.
    EXPECT_EQ(View()->GetSceneObjectCount(), 2 + 4 + 2);
    EXPECT_TRUE(TObjectsManagerTestAccess::TextureFailures(*doc).empty());
}

// Tells a kept mesh from a remade one by pointer and by PickingBase. A kept mesh has the same
// values for both, while a remade one has a higher base than before.
TEST_F(SceneRebuild, ASecondRebuildKeepsFloorCeilingAndElementsAndReplacesTheWalls)
{
    BuildRoom(true, false);
    TestElement* bath = Catalogue("bath", SlabModel("WANNA", {"KORPUS"}, 1700, 700, 500));
    TElementEx* e = Place(bath, 1500, 1500);
    doc->SceneFollower().RebuildScene();
    TObject3D* floor = doc->SceneFollower().Scene().Floor();
    TObject3D* ceiling = doc->SceneFollower().Scene().Ceiling();
    TObject3D* bathMesh = e->Object3D;
    const int bathId = bathMesh->PickingBase;
    // The numbers are copied because the old wall meshes do not outlive the next rebuild.
    // Comparing pointers would not be reliable for the walls, as a new object may land at a freed
    // address.
    std::vector<int> wallIds;
    for (TWallSegment* s : doc->Edits().Model().Walls()->Segments)
        wallIds.push_back(s->Object3D->PickingBase);

    // Nothing was edited since the first rebuild, so whatever is replaced now is replaced by every
    // full rebuild.
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(doc->SceneFollower().Scene().Floor(), floor);
    EXPECT_EQ(doc->SceneFollower().Scene().Ceiling(), ceiling);
    EXPECT_EQ(e->Object3D, bathMesh);
    EXPECT_EQ(e->Object3D->PickingBase, bathId);
    for (std::size_t i = 0; i < wallIds.size(); ++i)
        EXPECT_GT(doc->Edits().Model().Walls()->Segments[i]->Object3D->PickingBase, wallIds[i]) << "wall " << i;
    // Here the last 2 stands for the door and the bath. The total stays at 8 only if the old wall
    // meshes left the view when the new ones came.
    EXPECT_EQ(View()->GetSceneObjectCount(), 2 + 4 + 2);

    // A moved element gets a new mesh at its new place.
    TPlacementTestAccess::MoveElementTo(*doc, e, static_cast<int>(PlanX(2000)), static_cast<int>(PlanY(1500)));
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(e->Object3D, nullptr);
    EXPECT_GT(e->Object3D->PickingBase, bathId);
    // The plan's x is negated and its y is kept: plan (2000, 1500) becomes (-2000, 1500) in the
    // scene, in millimetres.
    EXPECT_FLOAT_EQ(e->Object3D->Position.x, -2000.0f);
    EXPECT_FLOAT_EQ(e->Object3D->Position.y, 1500.0f);
    EXPECT_EQ(View()->GetSceneObjectCount(), 2 + 4 + 2);
}

// Guards against deciding by the number of polygons whether floor and ceiling are still valid. The
// count stays at one while the outline grows from 4 x 3 m to 5 x 3 m, so only the shape itself
// tells that they are out of date.
TEST_F(SceneRebuild, FloorAndCeilingFollowANewShapeWithTheSameNumberOfPolygons)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    EXPECT_NEAR(TObjectsManagerTestAccess::FloorArea(*doc), 12.0, 1e-4);

    // The same single floor polygon, now 5 x 3 m.
    auto* wider = new TWalls();
    // Corners in ring order. The loop below joins each to the next, and (i + 1) % 4 leads from
    // corner 3 back to corner 0; an open ring would enclose no floor.
    const Point3 c[4] = {P(0, 0), P(5000, 0), P(5000, 3000), P(0, 3000)};
    for (int i = 0; i < 4; ++i)
        wider->AddSegment(c[i], c[(i + 1) % 4], 0, 150.0, 2600.0, 0);
    // In spite of its name this call hands the new plan to the document: the rebuild after it
    // measures 15 m2 in place of 12.
    doc->Edits().GetWalls(wider);
    doc->SceneFollower().RebuildScene();
    EXPECT_NEAR(TObjectsManagerTestAccess::FloorArea(*doc), 15.0, 1e-4);
    // Mirrored about x = -1 mm, plan x 5000 becomes -2 - 5000 = -5002.
    EXPECT_NEAR(MinX(doc->SceneFollower().Scene().Ceiling()), -5002.0, 1e-6);

    // A new height moves the ceiling.
    TObjectsManagerTestAccess::Project(*doc).Walls()->DefaultHeight = 2800.0f;
    // The outline is unchanged this time, so the ceiling has to notice the height on its own
    // account.
    doc->SceneFollower().RebuildScene();
    EXPECT_FLOAT_EQ(doc->SceneFollower().Scene().Ceiling()->Position.z, 2800.0f);
}

// A 1 x 1 m zone is drawn inside the 4 x 3 m room. The room's own layer is not cut out under the
// zone and still measures 12 m2, so adding up the layers would give 13; the floor area has to stay
// at 12.
TEST_F(SceneRebuild, FloorAreaCountsAnInnerZoneOnce)
{
    BuildRoom();
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    const Point3 sq[4] = {P(1000, 1000), P(2000, 1000), P(2000, 2000), P(1000, 2000)};
    for (int i = 0; i < 4; ++i)
        w->AddSegment(sq[i], sq[(i + 1) % 4], 1, 0, 2600, 2);
    ASSERT_EQ(w->GetFloorPolygonCount(), 2);
    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(doc->SceneFollower().Scene().Floor()->LayerCount(), 2);
    EXPECT_EQ(doc->SceneFollower().Scene().Floor()->Layer(1)->GetName(), "PODLOGA1");
    // The argument divides square millimetres into square metres: 4000 x 3000 = 12,000,000, and
    // divided by 1e6 that is 12.
    EXPECT_NEAR(doc->SceneFollower().Scene().Floor()->Layer(0)->GetSurfaceArea(1e6), 12.0, 1e-4);
    EXPECT_NEAR(doc->SceneFollower().Scene().Floor()->Layer(1)->GetSurfaceArea(1e6), 1.0, 1e-4);
    EXPECT_NEAR(TObjectsManagerTestAccess::FloorArea(*doc), 12.0, 1e-4);
    // Divisions have no mesh of their own.
    for (TWallSegment* s : w->Segments)
        if (s->GroupId != 0) {
            // Checked twice: the full rebuild leaves the pointer null, and asking for the mesh of
            // such a segment directly gives null as well.
            EXPECT_EQ(s->Object3D, nullptr);
            EXPECT_EQ(TObjectsManagerTestAccess::RebuildWallObject3D(*doc, s), nullptr);
        }
    // A null segment is accepted and answered with null.
    EXPECT_EQ(TObjectsManagerTestAccess::RebuildWallObject3D(*doc, nullptr), nullptr);
}

TEST_F(SceneRebuild, RoomCentreInsideTheFloor)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    // The result is in metres and in the scene's mirrored x: the plan centre (2000, 1500) mm
    // becomes (-2, 1.5), and z is half the wall height, 2600 / 2 = 1300 mm.
    Punkt c = doc->ComputeRoomCentre();
    EXPECT_NEAR(c.x, -2.0, 1e-6);
    EXPECT_NEAR(c.y, 1.5, 1e-6);
    EXPECT_NEAR(c.z, 1.3, 1e-6);
    // The variant above only returns the centre; this one stores centre and floor area in the
    // view's state, where they are read below.
    doc->ComputeRoomCentreAndFloorArea();
    EXPECT_NEAR(View()->State().RoomCentre.x, -2.0, 1e-6);
    EXPECT_NEAR(View()->State().floorArea, 12.0, 1e-4);
}

// Where a walk starts follows the room as walls are drawn: each rebuild the
// follow-up of a wall's change makes puts the centre and the area anew.
TEST_F(SceneRebuild, TheRoomCentreFollowsAWallDrawnLater)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    EXPECT_NEAR(View()->State().RoomCentre.x, -2.0, 1e-6);
    EXPECT_NEAR(View()->State().floorArea, 12.0, 1e-4);
    // The room made 6 m long: its right wall goes, three walls take its place.
    doc->Edits().DeleteWall(doc->Edits().Model().Walls()->Segments[1]);
    // The three walls run on from (4000, 0) round to (4000, 3000), the two ends the deleted wall
    // left open, so the outline is closed again. Each AddWall must succeed, or there would be no
    // floor to measure.
    for (const auto& [from, to] : {std::pair{P(4000, 0), P(6000, 0)}, std::pair{P(6000, 0), P(6000, 3000)},
                                   std::pair{P(6000, 3000), P(4000, 3000)}})
        ASSERT_NE(doc->Edits().AddWall(from, to, true, 150.0, 2600.0, 0, false), nullptr);
    // Must return true: the test never asks for a rebuild itself, so the wall edits have to have
    // marked the scene as due.
    ASSERT_TRUE(doc->SceneFollower().RebuildSceneIfDue());
    // The room now spans plan x 0 to 6000, so its centre is at 3 m, mirrored to -3, and its area
    // is 6 x 3 = 18 m2.
    EXPECT_NEAR(View()->State().RoomCentre.x, -3.0, 1e-3);
    EXPECT_NEAR(View()->State().RoomCentre.y, 1.5, 1e-3);
    EXPECT_NEAR(View()->State().floorArea, 18.0, 1e-2);
}

TEST_F(SceneRebuild, RoomCentreOfAnLShapeIsTheNearestFloorTriangle)
{
    // A thin L: its area centroid (1150, 1150) lies outside the floor.
    TWalls* w = TObjectsManagerTestAccess::Walls(*doc);
    // Both arms are 300 mm wide, so a point whose plan x and y are both above 300 lies outside the
    // floor. That is what makes the plain centroid unusable here.
    const Point3 pts[6] = {P(0, 0), P(4000, 0), P(4000, 300), P(300, 300), P(300, 4000), P(0, 4000)};
    for (int i = 0; i < 6; ++i)
        w->AddSegment(pts[i], pts[(i + 1) % 6], 0, 150.0, 2600.0, 0);
    doc->SceneFollower().FitViewToWalls();
    doc->SceneFollower().RebuildScene();
    const Punkt c = doc->ComputeRoomCentre();
    // Turns the centre back into plan millimetres by negating x and multiplying by 1000.
    // FindFloorPolygonAt answers -1 where there is no floor.
    EXPECT_NE(w->FindFloorPolygonAt(-c.x * 1000.0, c.y * 1000.0), -1) << c.x << ", " << c.y;
    // One of the floor's triangle centroids.
    bool found = false;
    // Looks for a face whose corner average, scaled from millimetres to metres, equals the centre
    // in both x and y. Being somewhere on the floor is not enough; the centre has to be one of
    // these points.
    for (int f = 0; f < doc->SceneFollower().Scene().Floor()->Layer(0)->FaceCount(); ++f) {
        Point3 a{}, b{}, d{};
        doc->SceneFollower().Scene().Floor()->Layer(0)->Face(f)->GetThreeDistinctCorners(a, b, d);
        if (std::abs((a.x + b.x + d.x) / 3.0 * 0.001 - c.x) < 1e-6 &&
            std::abs((a.y + b.y + d.y) / 3.0 * 0.001 - c.y) < 1e-6)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(SceneRebuild, ElementsKeepTheirLayerColoursWhenRebuilt)
{
    BuildRoom();
    TestElement* c = Catalogue("cabinet", SlabModel("SZAFKA", {"KORPUS", "BLAT"}, 600, 500, 800));
    TElementEx* e = Place(c, 2000, 1500);
    doc->SceneFollower().RebuildScene();
    // A plain red picked for one layer of this element: the element keeps it.
    doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(e), "BLAT"), 255, 0, 0);

    // The move forces a new mesh. Without it the rebuild would keep the old one, and the colours
    // below would prove nothing about carrying them over.
    TPlacementTestAccess::MoveElementTo(*doc, e, static_cast<int>(PlanX(2500)), static_cast<int>(PlanY(1500)));
    doc->SceneFollower().RebuildScene();
    // The layers are looked up after the rebuild because they belong to the new mesh.
    const TObject3DLayer* l = e->Object3D->Layer(e->Object3D->FindLayerByName("BLAT"));
    EXPECT_FLOAT_EQ(l->Params.Color[0], 1.0f);
    EXPECT_FLOAT_EQ(l->Params.Color[1], 0.0f);
    EXPECT_FLOAT_EQ(l->Params.Color[2], 0.0f);
    const TObject3DLayer* k = e->Object3D->Layer(e->Object3D->FindLayerByName("KORPUS"));
    EXPECT_FLOAT_EQ(k->Params.Color[1], 1.0f) << "the other layer keeps its white";

    // With a colour scheme the catalogue element does not have, the element
    // is rebuilt plainly.
    e->ColourSchemeId = 5;
    e->RebuildNeeded = 1;
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(e->Object3D, nullptr);
    // The cleared flag shows that the rebuild counts as done despite the unknown scheme, unlike
    // that of an element without a model, which stays marked.
    EXPECT_FALSE(e->RebuildNeeded);
}

// Copies of a model placed in the room share its faces: each mesh holds what
// its turn changed, not a whole copy of the model, and stays smooth.
TEST_F(SceneRebuild, PlacedElementsShareTheirModelsFaces)
{
    BuildRoom();
    // A model as the catalogue prepares one: its smooth normals worked out.
    auto model = SlabModel("SZAFKA", {"KORPUS", "BLAT"}, 600, 500, 800);
    model->SetSmoothNormals(true);
    // Summed up before the model is moved into the catalogue, since it can no longer be read
    // through this variable afterwards.
    std::size_t modelBytes = 0;
    for (const TObject3DLayer* l : model->Layers)
        modelBytes += l->FaceBytes();
    TestElement* c = Catalogue("cabinet", std::move(model));
    std::vector<TElementEx*> placed;
    for (int i = 0; i < 3; ++i)
        placed.push_back(Place(c, 1000 + 900 * i, 1500));
    // One of the three is turned, so that sharing is also tested where the faces' directions
    // differ from the model's.
    placed[1]->SetAngle(90.0f);
    doc->SceneFollower().RebuildScene();
    for (const TElementEx* e : placed) {
        ASSERT_NE(e->Object3D, nullptr);
        std::size_t bytes = 0;
        for (const TObject3DLayer* l : e->Object3D->Layers)
            bytes += l->FaceBytes();
        // A full copy would take as many bytes as the model and fail; for a model of 1000 bytes
        // the limit is 800. Multiplying before dividing keeps the integer arithmetic from rounding
        // 4 / 5 to 0.
        EXPECT_LT(bytes, modelBytes * 4 / 5);
        EXPECT_TRUE(e->Object3D->Smooth);
        EXPECT_TRUE(e->Object3D->Layer(0)->FaceStorage().HasVertexNormals());
    }
}

TEST_F(SceneRebuild, AnElementWithoutModelLosesItsMeshAndTriesAgain)
{
    BuildRoom();
    TestElement* c = Catalogue("chair", SlabModel("KRZESLO", {"A"}, 400, 400, 900));
    TElementEx* e = Place(c, 2000, 1500);
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(e->Object3D, nullptr);
    const int count = View()->GetSceneObjectCount();
    c->SetModel(nullptr);
    e->RebuildNeeded = 1;
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(e->Object3D, nullptr);
    // The flag stays set after the failed attempt. That is why the last rebuild finds the new
    // model although nobody marks the element again.
    EXPECT_TRUE(e->RebuildNeeded);
    EXPECT_EQ(View()->GetSceneObjectCount(), count - 1);
    c->SetModel(SlabModel("KRZESLO", {"A"}, 400, 400, 900));
    doc->SceneFollower().RebuildScene();
    EXPECT_NE(e->Object3D, nullptr);
}

TEST_F(SceneRebuild, AFailedTextureIsReportedOnceAndTheRebuildGoesOn)
{
    BuildRoom();
    std::vector<std::string> traces;
    // The sink writes into a local vector through a reference, so it is taken out again right
    // after the rebuild under test.
    tessavo::document::SetTraceSink([&](const std::string& line) { traces.push_back(line); });
    // The lower band's texture is missing and cannot be fetched; the upper
    // part's is there.
    QTemporaryDir dir;
    // The server cannot be reached.
    SetCatalogueDownloads({
        .Download = [](const std::string&, const std::filesystem::path&, bool, TDownloadKind) { return false; },
        .DownloadAddress = [](const std::string&, const std::filesystem::path&, bool, TDownloadKind) {
            // Both ways of fetching report failure at once, so the missing file stays missing and
            // the test needs no network.
            return false;
        },
    });
    TTeksturaElementu missing, present;
    missing.Id = 7;
    missing.TextureFilePath = (dir.path() + "/missing.jpg").toStdString();
    missing.Width = missing.Height = 300;
    present.Id = 8;
    present.TextureFilePath = (dir.path() + "/present.png").toStdString();
    present.Width = present.Height = 250;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(present.TextureFilePath)));
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    w->WallTextures->Add(&missing, 0, "SCIANA_PLYTKI");
    w->WallTextures->Add(&present, 0, "SCIANA_KOLOR");
    // Each wall asks for both textures by id, 7 for the lower band and 8 for the upper part. The
    // same failure therefore comes up on all four walls in one rebuild, which is what the single
    // report below is measured against.
    for (TWallSegment* s : w->Segments)
        s->LoadedTextures = std::make_unique<TLoadedTextureList>(
            TLoadedTextureList{{"SCIANA_PLYTKI", 7}, {"SCIANA_KOLOR", 8}});

    doc->SceneFollower().RebuildScene();
    SetCatalogueDownloads({});
    tessavo::document::SetTraceSink(nullptr);

    for (TWallSegment* s : w->Segments) {
        ASSERT_NE(s->Object3D, nullptr) << "every wall is built";
        const TObject3DLayer* upper = s->Object3D->Layer(s->Object3D->FindLayerByName("SCIANA_KOLOR"));
        // The missing texture comes first in each wall's list, so a loop that gave up at the first
        // failure would leave this layer without its picture.
        EXPECT_EQ(upper->GetTextureFileName(), present.TextureFilePath) << "the zones after it are textured";
        EXPECT_EQ(upper->TextureWidth, 250);
    }
    ASSERT_EQ(TObjectsManagerTestAccess::TextureFailures(*doc).size(), 1u) << "one texture, however many walls";
    EXPECT_EQ(TObjectsManagerTestAccess::TextureFailures(*doc)[0], missing.TextureFilePath);
    // The one line of the rebuild.
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& t) { return t.find("scene rebuild") != std::string::npos; }),
              1);
    ASSERT_EQ(host.hintTexts.size(), 1u);

    // A rebuild that goes well reports nothing.
    ASSERT_TRUE(picture.save(QString::fromStdString(missing.TextureFilePath), "JPG"));
    // No flag has to be set: walls are made anew on each full rebuild, so the texture that failed
    // before is looked for again.
    doc->SceneFollower().RebuildScene();
    EXPECT_TRUE(TObjectsManagerTestAccess::TextureFailures(*doc).empty());
    // The hints are counted from the start of the test, so 1 means that the good rebuild added
    // none. The list of failures, in contrast, holds only those of the latest rebuild.
    EXPECT_EQ(host.hintTexts.size(), 1u);
}

TEST_F(SceneRebuild, ClearProjectEmptiesTheSceneAndPickingGoesOnFromTheNewBases)
{
    BuildRoom(true, true);
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(TObjectsManagerTestAccess::FirstPickingBase(*doc), 250) << "the ceiling, added first";
    doc->Edits().ClearProject();
    EXPECT_EQ(View()->GetSceneObjectCount(), 0);
    // With no object in the view there is no first base, which is reported as -1.
    EXPECT_EQ(TObjectsManagerTestAccess::FirstPickingBase(*doc), -1);
    EXPECT_EQ(doc->SceneFollower().Scene().Floor(), nullptr);
    EXPECT_EQ(doc->SceneFollower().Scene().Ceiling(), nullptr);
    EXPECT_EQ(doc->Edits().Model().Elements()->Count(), 0);
    EXPECT_FALSE(doc->SceneFollower().Scene().Built());

    BuildRoom();
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(TObjectsManagerTestAccess::FirstPickingBase(*doc), doc->SceneFollower().Scene().Ceiling()->PickingBase);
    // The bases go on rising after the clear instead of starting over, so an id remembered from
    // the old room cannot name a mesh of the new one.
    EXPECT_GT(TObjectsManagerTestAccess::FirstPickingBase(*doc), 250);
}

TEST_F(SceneRebuild, AFrameShowsTheRoom)
{
    BuildRoom(true, true);
    doc->SceneFollower().RebuildScene();
    // From above the ceiling, looking straight down (the ceiling is drawn only
    // in the lighting view).
    Kamera& k = View()->GetCamera();
    // Metres in the mirrored scene: above the middle of the 4 x 3 m room, 20 m up.
    k.eye = Punkt(-2.0, 1.5, 20);
    k.direction = Punkt(0, 0, -1);
    k.distance = 20;
    k.fieldOfView = -2.5;
    k.UpdateUpVector();
    // The document asks its host for the frame; the host draws it.
    host.repaintRequests = 0;
    // Asking and drawing are kept apart: the request only raises the host's counter, and the first
    // frame is presented when Render is called below.
    doc->SceneFollower().RequestRepaint();
    EXPECT_EQ(host.repaintRequests, 1);
    EXPECT_EQ(surface->presentCount(), 0) << "the document drew a frame itself";
    View()->Render(true, false);
    EXPECT_EQ(surface->presentCount(), 1);
    if (const char* folder = std::getenv("TESSAVO_TEST_PICTURES")) {
        // The image uses these bytes without copying them, so px has to live until the picture is
        // saved. OpenGL's rows start at the bottom and QImage's at the top, hence the mirroring
        // before saving.
        const std::vector<std::uint8_t> px = gl->readPixels();
        QImage image(px.data(), 64, 64, QImage::Format_RGBA8888);
        image.mirrored().scaled(256, 256).save(QString::fromUtf8(folder) + "/room_from_above.png");
    }
    // 12.8 pixels a metre, the view from (-4.5, -1) to (0.5, 4) metres: the
    // top of wall 0 runs along rows 12 and 13, grey where the wall is whole,
    // open where the door is (plan x 550 to 1450). The floor is shaded too:
    // the top is told from it by being darker than the floor in the room.
    const auto floor = gl->pixel(30, 20);
    // The floor sample at (30, 20) lies at about x = -2.16, y = 0.56 m, well inside the room. A
    // wall top is a pixel with equal red, green and blue whose red is more than 20 below that
    // sample. Rows 11 to 14 are searched, one more on either side than the top should need.
    auto greyTopInColumn = [&](int x) {
        for (int y = 11; y <= 14; ++y) {
            const auto p = gl->pixel(x, y);
            if (p.r + 20 < floor.r && p.r == p.g && p.g == p.b)
                return true;
        }
        return false;
    };
    // Column 19 is at -4.5 + 19 / 12.8 = -3.0 m, which is plan x 3000. In the same way column 55
    // is plan x 200, and column 45 is about 980, within the door's 550 to 1450.
    EXPECT_TRUE(greyTopInColumn(19)) << "3 m along wall 0";
    EXPECT_TRUE(greyTopInColumn(55)) << "0.2 m along wall 0";
    EXPECT_FALSE(greyTopInColumn(45)) << "the door";
}
