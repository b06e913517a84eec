// Mesh objects: layer list, copying, extent, placement, mirror and rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model3d/Object3D.h"

namespace {

Point3 P(double x, double y, double z) { return Point3{x, y, z, 1}; }

// A box-like object: one layer per entry, a quad from (x0, y0, z) to (x1, y1, z).
void AddFlatQuad(TObject3DLayer* l, double x0, double y0, double x1, double y1, double z)
{
    l->AddQuad(P(x0, y0, z), P(x1, y0, z), P(x1, y1, z), P(x0, y1, z));
}

TEST(Object3D, ConstructionAndClear)
{
    TObject3D o;
    EXPECT_TRUE(o.Visible);
    EXPECT_TRUE(o.DrawFlag);
    EXPECT_FALSE(o.AlwaysVisible);
    EXPECT_EQ(o.LayerCount(), 0);
    o.Name = "SCIANA";
    o.SetPosition(1, 2, 3);
    o.Visible = false;
    o.GroupNames = {"G"};
    o.CircleGroups = {{CCircle{}}};
    o.AddNewLayer();
    o.Clear();
    EXPECT_TRUE(o.Name.empty());
    EXPECT_EQ(o.LayerCount(), 0);
    EXPECT_EQ(o.Position, TFloat3{});
    EXPECT_TRUE(o.Visible);
    EXPECT_EQ(o.GroupNames.size(), 1u);  // circle groups survive a clear
}

TEST(Object3D, LayerListKeepsIndicesAndOwnership)
{
    TObject3D o;
    TObject3DLayer* a = o.AddNewLayer();
    TObject3DLayer* b = o.AddNewLayer();
    TObject3DLayer* c = o.AddNewLayer();
    EXPECT_EQ(c->Params.Index, 2);
    EXPECT_EQ(o.AddLayer(b), b);  // already listed: not appended again
    EXPECT_EQ(o.LayerCount(), 3);
    EXPECT_EQ(o.AddLayer(nullptr), nullptr);

    EXPECT_TRUE(o.RemoveLayer(a, true));
    EXPECT_EQ(o.LayerCount(), 2);
    EXPECT_EQ(o.Layer(0)->Params.Index, 1);  // not renumbered
    EXPECT_EQ(o.Layer(1)->Params.Index, 2);
    EXPECT_FALSE(o.RemoveLayer(a, true));

    b->SetName("Szyba");
    EXPECT_EQ(o.FindLayerByName("SZYBA"), 0);
    EXPECT_EQ(o.FindLayerByName("szyba"), 0);
    EXPECT_EQ(o.FindLayerByName("SZYB"), -1);

    // A shared layer outlives the object that lists it.
    auto shared = std::make_unique<TTileObject3DLayer>(nullptr);
    AddFlatQuad(shared.get(), 0, 0, 10, 10, 0);
    {
        TObject3D holder;
        EXPECT_EQ(holder.AddLayer(shared.get()), shared.get());
        EXPECT_EQ(shared->Params.Index, 0);
        EXPECT_TRUE(holder.RemoveLayer(shared.get(), true));  // unlinked, not deleted
        holder.AddLayer(shared.get());
    }
    EXPECT_EQ(shared->FaceCount(), 1);
}

// The places of a mesh's layers as a pass that hangs layers on it asks them:
// right after removals left the layers' own numbers behind, after the mesh
// changed under it, and for layers on another mesh or none.
TEST(Object3D, LayerPlacesAnswerWhereEachLayerLies)
{
    TObject3D mesh, other;
    std::vector<TObject3DLayer*> layers;
    for (int i = 0; i < 6; ++i)
        layers.push_back(mesh.AddNewLayer());
    mesh.RemoveLayer(layers[1], true);  // the rest keep their old numbers
    layers.erase(layers.begin() + 1);
    TObject3DLayer* elsewhere = other.AddNewLayer();
    elsewhere->Params.Index = 2;  // a number that is a place on the mesh too
    TTileObject3DLayer loose(nullptr);

    const auto expectPlaces = [&](TMeshLayerPlaces& places) {
        for (int i = 0; i < mesh.LayerCount(); ++i)
            EXPECT_EQ(places.Find(&mesh, mesh.Layer(i)), i);
        EXPECT_EQ(places.Find(&mesh, elsewhere), -1);
        EXPECT_EQ(places.Find(&mesh, &loose), -1);
        EXPECT_EQ(places.Find(&mesh, nullptr), -1);
    };
    TMeshLayerPlaces places;
    expectPlaces(places);

    // Appended here, and by someone else in between.
    auto hung = std::make_unique<TTileObject3DLayer>(nullptr);
    hung->Shared = true;
    const int placed = places.Append(&mesh, hung.get());
    EXPECT_EQ(placed, mesh.LayerCount() - 1);
    EXPECT_EQ(places.Find(&mesh, hung.get()), mesh.LayerCount() - 1);
    mesh.RemoveLayer(mesh.Layer(0), true);
    expectPlaces(places);
    mesh.AddNewLayer();
    mesh.RemoveLayer(mesh.Layer(1), true);
    mesh.AddNewLayer();
    expectPlaces(places);
    // The other mesh asked in between, then this one again.
    EXPECT_EQ(places.Find(&other, elsewhere), 0);
    expectPlaces(places);
    mesh.RemoveLayer(hung.get(), false);
}

TEST(Object3D, PlacementRules)
{
    TObject3D o;
    o.SetRotation(10, 360, -30);
    EXPECT_EQ(o.Rotation, (TFloat3{10, 0, -30}));
    o.SetRotation(359, 359.5f, 0);
    EXPECT_EQ(o.Rotation, (TFloat3{359, 0, 0}));

    o.SetPosition(100, -100, 0);
    o.SetSize(50, 40, 30);
    const Point3 c = o.GetCentre();
    EXPECT_DOUBLE_EQ(c.x, 100);
    EXPECT_DOUBLE_EQ(c.y, -60);
    EXPECT_DOUBLE_EQ(c.z, 15);
    o.SetPosition(0, 0, 10);
    EXPECT_DOUBLE_EQ(o.GetCentre().x, 25);
    EXPECT_DOUBLE_EQ(o.GetCentre().z, 25);
    o.SetElevation(7);
    EXPECT_EQ(o.Position.z, 7);
    EXPECT_EQ(o.GetHalfSize().y, 20);

    o.AddNewLayer();
    o.SetColor(255, -3, 51);
    EXPECT_FLOAT_EQ(o.Layer(0)->Params.Color[0], 1.0f);
    EXPECT_FLOAT_EQ(o.Layer(0)->Params.Color[1], 0.0f);
    EXPECT_FLOAT_EQ(o.Layer(0)->Params.Color[2], 0.2f);
}

TEST(Object3D, ExtentAndMoveToOrigin)
{
    TObject3D empty;
    const Point3 m = empty.MeasureExtent();
    EXPECT_EQ(m.x, 100000);
    EXPECT_EQ(empty.NativeSize, (TFloat3{200000, 200000, 200000}));

    TObject3D o;
    AddFlatQuad(o.AddNewLayer(), 100, 200, 400, 600, 50);
    AddFlatQuad(o.AddNewLayer(), 100, 200, 300, 300, 80);
    o.GroupNames = {"OTWORY"};
    o.CircleGroups = {{CCircle{{150, 250, 60}, 5, {0, 0, 1}}}};
    o.MoveToOrigin();
    EXPECT_EQ(o.NativeSize, (TFloat3{300, 400, 30}));
    EXPECT_EQ(o.TargetSize, o.NativeSize);
    EXPECT_EQ(o.Layer(0)->Face(0)->Corner(0), P(0, 0, 0));
    EXPECT_EQ(o.Layer(1)->Face(0)->Corner(2), P(200, 100, 30));
    EXPECT_EQ(o.CircleGroups[0][0].Centre[0], 50);
    EXPECT_EQ(o.CircleGroups[0][0].Centre[2], 10);
}

TEST(Object3D, AssignIsADeepCopy)
{
    TObject3D src;
    src.Name = "szafka.dwx";
    src.ModelName = "szafka.dwx";
    TObject3DLayer* l = src.AddNewLayer();
    l->SetName("FRONT");
    l->Params.Color[1] = 0.5f;
    l->Params.Transparency = 40;
    l->Params.TextureName1 = "dab.jpg";
    AddFlatQuad(l, 0, 0, 1000, 500, 0);
    TFace3D named = l->Face(0).Copy();
    named.Name = "FACE";
    l->ReplaceFace(0, named);
    src.MeasureExtent();
    src.SetSize(2000, 1000, 0);  // target differs from native
    src.GroupNames = {"G"};
    src.CircleGroups = {{CCircle{{1, 2, 3}, 4, {0, 0, 1}}}};
    src.Visible = false;

    TObject3D copy;
    copy.AddNewLayer();
    copy.Assign(&src);
    ASSERT_EQ(copy.LayerCount(), 1);
    EXPECT_NE(copy.Layer(0), l);
    EXPECT_EQ(copy.Layer(0)->GetName(), "FRONT");
    EXPECT_EQ(copy.Layer(0)->Params.Transparency, 40);
    EXPECT_EQ(copy.Layer(0)->Params.TextureName1, "dab.jpg");
    EXPECT_EQ(copy.Layer(0)->Face(0)->Corner(2), P(1000, 500, 0));
    EXPECT_TRUE(copy.Layer(0)->Face(0)->Name().empty());
    // The copy's faces are its own: the source's edited afterwards stay apart.
    named.Corners[2].x = 7;
    l->ReplaceFace(0, named);
    EXPECT_EQ(copy.Layer(0)->Face(0)->Corner(2), P(1000, 500, 0));
    EXPECT_EQ(copy.TargetSize, (TFloat3{1000, 500, 0}));  // the measured extent wins
    EXPECT_EQ(copy.Name, "szafka.dwx");
    EXPECT_TRUE(copy.ModelName.empty());
    EXPECT_FALSE(copy.Visible);
    EXPECT_EQ(copy.CircleGroups[0][0].Radius, 4);

    copy.Assign(nullptr);
    EXPECT_EQ(copy.LayerCount(), 0);
    copy.Assign(&copy);  // a self-copy changes nothing
}

TEST(Object3D, MirrorAndRotation)
{
    TObject3D o;
    AddFlatQuad(o.AddNewLayer(), 10, 0, 20, 10, 0);
    o.GroupNames = {"G"};
    o.CircleGroups = {{CCircle{{5, 1, 2}, 3, {0, 0, 1}}}};
    o.MirrorX(0);
    EXPECT_EQ(o.Layer(0)->Face(0)->Corner(0).x, -10);
    EXPECT_EQ(o.CircleGroups[0][0].Centre[0], -5);
    EXPECT_EQ(o.CircleGroups[0][0].Direction[2], 1);

    // A placed element turns its model by 180 about z around its middle.
    TObject3D r;
    AddFlatQuad(r.AddNewLayer(), 0, 0, 1000, 500, 0);
    r.GroupNames = {"G"};
    r.CircleGroups = {{CCircle{{100, 50, 0}, 3, {1, 0, 0}}}};
    r.MeasureExtent();
    r.SetRotation(0, 0, 180);
    r.ApplyRotation();
    EXPECT_EQ(r.Rotation, TFloat3{});
    EXPECT_NEAR(r.Layer(0)->Face(0)->Corner(0).x, 1000, 1e-3);
    EXPECT_NEAR(r.Layer(0)->Face(0)->Corner(0).y, 500, 1e-3);
    EXPECT_NEAR(r.CircleGroups[0][0].Centre[0], 900, 1e-3);
    EXPECT_NEAR(r.CircleGroups[0][0].Centre[1], 450, 1e-3);
    // The direction stays a unit vector, turned with the object.
    EXPECT_NEAR(r.CircleGroups[0][0].Direction[0], -1, 1e-6);
    EXPECT_NEAR(r.CircleGroups[0][0].Direction[1], 0, 1e-6);
}

TEST(Object3D, SmoothNormalsFlag)
{
    TObject3D o;
    TObject3DLayer* l = o.AddNewLayer();
    l->AddQuad(P(-1, 0, 0), P(0, 0, 0), P(0, 1, 0), P(-1, 1, 0));
    l->AddQuad(P(0, 0, 0), P(1, 0, 0.2), P(1, 1, 0.2), P(0, 1, 0));
    o.SetSmoothNormals(true);
    EXPECT_TRUE(o.Smooth);
    EXPECT_NE(l->Face(0)->VertexNormal(1), l->Face(0)->Normal());
    o.SetSmoothNormals(false);
    EXPECT_FALSE(o.Smooth);
    EXPECT_EQ(l->Face(0)->VertexNormal(1), l->Face(0)->Normal());
}

// A placed copy shares its model's faces and holds what its turn changes;
// its smooth normals are the model's turned with it, the ones it would work
// out itself (to the single precision its corners turn in), whatever the
// turn.
TEST(Object3D, APlacedCopySharesTheModelsFacesAndTurnsItsNormals)
{
    // A curved sheet (every inner corner averaged) and a box of sharp edges.
    TObject3D model;
    TObject3DLayer* sheet = model.AddNewLayer();
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 6; ++j) {
            auto at = [](int a, int b) {
                const double t = a * 0.12;
                return P(300 + 200 * std::cos(t), 250 + 200 * std::sin(t), 40.0 * b + 3.0 * a);
            };
            sheet->AddQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    TObject3DLayer* box = model.AddNewLayer();
    AddFlatQuad(box, 0, 0, 100, 80, 0);
    box->AddQuad(P(0, 0, 0), P(0, 0, 50), P(100, 0, 50), P(100, 0, 0));
    model.MeasureExtent();
    model.SetSmoothNormals(true);
    std::size_t alone = 0;
    for (const TObject3DLayer* l : model.Layers)
        alone += l->FaceBytes();

    for (const float angle : {360.0f, 330.0f, 160.0f, 90.0f}) {
        SCOPED_TRACE(angle);
        TObject3D copy;
        copy.MakePlacedCopy(model, angle);
        TObject3D made;
        made.Assign(&model);
        made.SetRotation(0, 0, angle);
        made.ApplyRotation();
        made.MirrorX(0);
        made.SetSmoothNormals(true);
        ASSERT_EQ(copy.LayerCount(), 2);
        EXPECT_TRUE(copy.Smooth);
        EXPECT_EQ(copy.NativeSize, made.NativeSize);
        std::size_t held = 0;
        for (int i = 0; i < 2; ++i) {
            const TObject3DLayer& c = *copy.Layer(i);
            const TObject3DLayer& m = *made.Layer(i);
            EXPECT_TRUE(c.FaceStorage().SharesCornersWith(model.Layer(i)->FaceStorage()));
            held += c.FaceBytes();
            ASSERT_EQ(c.FaceCount(), m.FaceCount());
            for (int f = 0; f < c.FaceCount(); ++f) {
                EXPECT_EQ(c.Face(f).Normal(), m.Face(f).Normal());
                EXPECT_EQ(c.Face(f).EdgeMask(), m.Face(f).EdgeMask());
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(c.Face(f).Corner(k), m.Face(f).Corner(k));
                    const Punkt a = c.Face(f).VertexNormal(k), b = m.Face(f).VertexNormal(k);
                    // The copy's corners come to single precision as they
                    // turn; the normals worked out from them differ as much.
                    EXPECT_NEAR(a.x, b.x, 1e-5);
                    EXPECT_NEAR(a.y, b.y, 1e-5);
                    EXPECT_NEAR(a.z, b.z, 1e-5);
                }
            }
        }
        EXPECT_LT(held, alone * 4 / 5);
    }
    // A model without smooth normals: the copy works them out itself.
    TObject3D flat;
    flat.Assign(&model);
    flat.SetSmoothNormals(false);
    TObject3D copy;
    copy.MakePlacedCopy(flat, 45.0f);
    TObject3D made;
    made.Assign(&flat);
    made.SetRotation(0, 0, 45.0f);
    made.ApplyRotation();
    made.MirrorX(0);
    made.SetSmoothNormals(true);
    for (int f = 0; f < copy.Layer(0)->FaceCount(); ++f)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(copy.Layer(0)->Face(f).VertexNormal(k), made.Layer(0)->Face(f).VertexNormal(k));
}

}  // namespace
