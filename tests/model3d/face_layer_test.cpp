// Faces and mesh layers: normals, areas, edge masks, smoothing, bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/Macierz.h"
#include "model3d/Face3D.h"
#include "model3d/Object3DLayer.h"

namespace {

// The edge flag defaults to 1, the same value a default-constructed face has at its corners.
Point3 P(double x, double y, double z, std::uint8_t edge = 1) { return Point3{x, y, z, edge}; }

// Fills the corners and nothing else. Normals and the edge mask keep their defaults until a test
// computes them.
TFace3D MakeFace(Point3 a, Point3 b, Point3 c, Point3 d)
{
    TFace3D f;
    f.Corners[0] = a;
    f.Corners[1] = b;
    f.Corners[2] = c;
    f.Corners[3] = d;
    return f;
}

// The default tolerance allows for rounding in the last digits; a tolerance of 0 demands equal
// values.
void ExpectPunkt(const Punkt& p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

TEST(Face3D, DefaultsAndUnitSquare)
{
    TFace3D f;
    for (const Point3& c : f.Corners)
        EXPECT_EQ(c.edge, 1);
    EXPECT_EQ(f.SourceFaceNumber, -1);
    EXPECT_EQ(f.EdgeMask, 0);

    TFace3D sq = MakeFace(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    // The corners run counter-clockwise seen from +z, so the normal points to +z, and the four
    // vertex normals are filled with it too.
    sq.ComputeNormal();
    ExpectPunkt(sq.Normal, 0, 0, 1);
    for (const Punkt& n : sq.VertexNormals)
        ExpectPunkt(n, 0, 0, 1);
    EXPECT_FLOAT_EQ(sq.GetArea(), 1.0);

    // Corners 0, 1, 2, 3 become 3, 2, 1, 0. The normal must flip with them, as the test does not
    // call ComputeNormal again before checking it.
    sq.ReverseVertexOrder();
    EXPECT_EQ(sq.Corners[0], P(0, 1, 0));
    EXPECT_EQ(sq.Corners[1], P(1, 1, 0));
    EXPECT_EQ(sq.Corners[2], P(1, 0, 0));
    EXPECT_EQ(sq.Corners[3], P(0, 0, 0));
    ExpectPunkt(sq.Normal, 0, 0, -1);
}

TEST(Face3D, TrianglesAndDegenerateFaces)
{
    // A triangle repeats its third corner.
    TFace3D tri = MakeFace(P(0, 0, 0), P(2, 0, 0), P(0, 2, 0), P(0, 2, 0));
    EXPECT_TRUE(tri.HasCoincidentEdge());
    Point3 a, b, c;
    tri.GetThreeDistinctCorners(a, b, c);
    EXPECT_EQ(a, tri.Corners[0]);
    EXPECT_EQ(b, tri.Corners[1]);
    EXPECT_EQ(c, tri.Corners[2]);
    tri.ComputeNormal();
    ExpectPunkt(tri.Normal, 0, 0, 1);
    // Right triangle with legs 2 and 2: 2 * 2 / 2 = 2.
    EXPECT_FLOAT_EQ(tri.GetArea(), 2.0);

    // Corners 0 and 1 coincide: the face spans corners 0, 2, 3.
    TFace3D first = MakeFace(P(0, 0, 0), P(0, 0, 0), P(3, 0, 0), P(0, 4, 0));
    // The repeated corner is at the front here, so taking the first three corners would give a
    // triangle of no area. Legs 3 and 4 give the expected 3 * 4 / 2 = 6.
    first.GetThreeDistinctCorners(a, b, c);
    EXPECT_EQ(b, first.Corners[2]);
    EXPECT_EQ(c, first.Corners[3]);
    EXPECT_FLOAT_EQ(first.GetArea(), 6.0);

    // All corners equal, or collinear: zero normal and area, never NaN.
    for (TFace3D f : {MakeFace(P(5, 5, 5), P(5, 5, 5), P(5, 5, 5), P(5, 5, 5)),
                      MakeFace(P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(2, 0, 0))}) {
        // Normalizing a zero cross product would divide by zero; the tolerance of 0 below also
        // rejects NaN, since a comparison with NaN fails.
        f.ComputeNormal();
        ExpectPunkt(f.Normal, 0, 0, 0, 0);
        EXPECT_EQ(f.GetArea(), 0.0);
    }
}

TEST(Face3D, AreaIsSinglePrecisionHeron)
{
    // One triangle far from the origin: its area is a single-precision value.
    TFace3D f = MakeFace(P(100000.1, 0.3, 0), P(100003.1, 0.3, 0), P(100000.1, 7.3, 0),
                         P(100000.1, 7.3, 0));
    // Legs 3 and 7 give 10.5. The second check passes only if the returned double survives a round
    // trip through float unchanged, which a result kept in double precision would hardly do.
    const double area = f.GetArea();
    EXPECT_NEAR(area, 10.5, 1e-3);
    EXPECT_EQ(area, static_cast<double>(static_cast<float>(area)));
}

TEST(Face3D, EdgeMaskAndFlags)
{
    struct Case {
        int mask;
        std::uint8_t flags[4];
        int stored;
    };
    // Bit i of the mask clears the edge flag of corner i. Mask 5 is binary 0101, so corners 0 and
    // 2 get flag 0 and corners 1 and 3 keep 1.
    const Case cases[] = {
        {0, {1, 1, 1, 1}, 0}, {5, {0, 1, 0, 1}, 5}, {10, {1, 0, 1, 0}, 10},
        {15, {0, 0, 0, 0}, 15}, {21, {0, 1, 0, 1}, 21},  // only the low four bits set flags
    };
    for (const Case& c : cases) {
        TFace3D f;
        f.SetEdgeMask(c.mask);
        EXPECT_EQ(f.EdgeMask, c.stored);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.Corners[i].edge, c.flags[i]) << "mask " << c.mask << " corner " << i;
        // Rebuilds the mask from the four flags, so bits above the lowest four are lost: 21
        // (binary 10101) was stored whole but comes back as 5.
        f.UpdateEdgeMask();
        EXPECT_EQ(f.EdgeMask, c.mask & 15);
    }
}

TEST(Face3D, CopyGeometryKeepsOwnName)
{
    // The last corner has edge flag 0, which matches the mask of 8 (bit 3) set by hand below.
    TFace3D src = MakeFace(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0, 0));
    src.ComputeNormal();
    src.TexCoords[2] = {3, 4};
    src.SourceFaceNumber = 17;
    src.EdgeMask = 8;
    src.Name = "OKNO";
    TFace3D copy;
    copy.CopyGeometryFrom(src);
    // The target had no name before the copy, so an empty name shows that OKNO was left behind
    // while the other fields came across.
    EXPECT_TRUE(copy.Name.empty());
    EXPECT_EQ(copy.Corners[3], src.Corners[3]);
    EXPECT_EQ(copy.TexCoords[2], (TTexCoord{3, 4}));
    EXPECT_EQ(copy.SourceFaceNumber, 17);
    EXPECT_EQ(copy.EdgeMask, 8);
    EXPECT_EQ(copy.Normal, src.Normal);
}

TEST(Object3DLayer, NewLayerDefaults)
{
    TObject3DLayer layer;
    const TLayerParameters p = layer.GetParameters();
    EXPECT_TRUE(p.Visible);
    EXPECT_FLOAT_EQ(p.SmoothingThreshold, 0.9f);
    EXPECT_EQ(p.Transparency, 100);
    EXPECT_EQ(p.OpacityOverride, 100);
    EXPECT_FLOAT_EQ(p.UnitFactor, 0.001f);
    EXPECT_EQ(p.TextureId, 0);
    EXPECT_EQ(p.TextureManager, nullptr);
    EXPECT_EQ(layer.TextureWidth, -1);
    EXPECT_EQ(layer.TextureHeight, -1);
    EXPECT_EQ(layer.SurfaceLength, 0.0f);
    EXPECT_FALSE(layer.Shared);
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, in row or column order
        // alike.
        const double id = (i % 5 == 0) ? 1.0 : 0.0;
        EXPECT_EQ(layer.RotationMatrix[i], id);
        EXPECT_EQ(layer.InverseRotationMatrix[i], id);
    }
    TTileObject3DLayer tileLayer(nullptr);
    EXPECT_TRUE(tileLayer.Shared);
}

TEST(Object3DLayer, ParametersAreCopiesAndResetKeepsSomeFlags)
{
    TObject3DLayer layer;
    layer.SetName("SZYBA");
    layer.Params.Color[0] = 0.5f;
    // Visibility and threshold are moved off their defaults of true and 0.9, so the checks after
    // Reset can tell a kept value from a restored default.
    layer.Params.Visible = false;
    layer.Params.SmoothingThreshold = 0.5f;
    TLayerParameters copy = layer.GetParameters();
    copy.Name = "changed";
    copy.Color[0] = 1.0f;
    EXPECT_EQ(layer.GetName(), "SZYBA");
    EXPECT_EQ(layer.Params.Color[0], 0.5f);

    layer.AddQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    layer.TextureWidth = 300;
    layer.SurfaceLength = 10;
    layer.Reset();
    EXPECT_EQ(layer.FaceCount(), 0);
    EXPECT_TRUE(layer.GetName().empty());
    EXPECT_EQ(layer.Params.Color[0], 0.0f);
    EXPECT_EQ(layer.TextureWidth, -1);
    EXPECT_EQ(layer.SurfaceLength, 0.0f);
    EXPECT_FALSE(layer.Params.Visible);  // visible flag and threshold survive a reset
    EXPECT_EQ(layer.Params.SmoothingThreshold, 0.5f);
}

TEST(Object3DLayer, AddQuadAndAddFace)
{
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0, 1), P(1, 0, 0, 0), P(1, 1, 0, 1), P(0, 1, 0, 0));
    ASSERT_EQ(layer.FaceCount(), 1);
    // Flags of 0 at corners 1 and 3 set bits 1 and 3: 2 + 8 = 10.
    EXPECT_EQ(layer.Face(0)->EdgeMask(), 10);
    EXPECT_EQ(layer.Face(0)->Corner(1), P(1, 0, 0, 0));
    ExpectPunkt(layer.Face(0)->Normal(), 0, 0, 1);
    EXPECT_EQ(layer.Face(0)->SourceFaceNumber(), -1);

    // A null face is ignored whichever way ownership is passed, so the count stays at 1.
    layer.AddFace(nullptr, true);
    layer.AddFace(nullptr, false);
    EXPECT_EQ(layer.FaceCount(), 1);

    // A copy: everything but the name, the caller's face refreshed.
    TFace3D mine = MakeFace(P(0, 0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    // ComputeNormal also fills the vertex normals, so it has to run before corner 3 gets its own
    // normal below.
    mine.ComputeNormal();
    mine.Name = "MINE";
    mine.SourceFaceNumber = 17;
    // Negative zero compares equal to zero, so the equality check on this coordinate cannot see a
    // lost sign; the signbit check further down can.
    mine.TexCoords[2] = {0.5, -0.0};
    mine.VertexNormals[3] = {0, 1, 0};
    layer.AddFace(&mine, false);
    ASSERT_EQ(layer.FaceCount(), 2);
    // The mask was still 0 when the face was passed in. Corner 0 has edge flag 0, which sets bit
    // 0.
    EXPECT_EQ(mine.EdgeMask, 1);  // the caller's face got its mask refreshed
    const TFaceRef copy = layer.Face(1);
    EXPECT_TRUE(copy.Name().empty());
    EXPECT_EQ(copy.EdgeMask(), 1);
    EXPECT_EQ(copy.SourceFaceNumber(), 17);
    EXPECT_EQ(copy.TexCoord(2), (TTexCoord{0.5, -0.0}));
    EXPECT_TRUE(std::signbit(copy.TexCoord(2).v));  // values come back as given
    EXPECT_EQ(copy.TexCoord(0), TTexCoord{});
    EXPECT_EQ(copy.VertexNormal(3), (Punkt{0, 1, 0}));
    // Corner 2 was not overridden, so it still reads as the face normal although corner 3 of the
    // same face has a normal of its own.
    EXPECT_EQ(copy.VertexNormal(2), copy.Normal());
    // The faces before it read as they did: no texture coordinates, their own normals.
    EXPECT_EQ(layer.Face(0)->TexCoord(2), TTexCoord{});
    EXPECT_EQ(layer.Face(0)->SourceFaceNumber(), -1);
    EXPECT_EQ(layer.Face(0)->VertexNormal(3), layer.Face(0)->Normal());

    // A face handed over: its name comes along, the face itself is gone.
    auto* owned = new TFace3D(mine);
    // Passing true hands the pointer to the layer, so the test neither deletes the face nor reads
    // it again.
    layer.AddFace(owned, true);
    ASSERT_EQ(layer.FaceCount(), 3);
    EXPECT_EQ(layer.Face(2)->Name(), "MINE");
    EXPECT_EQ(layer.Face(2)->Corner(0), P(0, 0, 0, 0));
}

TEST(Object3DLayer, FacesKeepTheirOrderAndComeBackWhole)
{
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    // This face carries a name and a texture coordinate between plain quads, so later checks can
    // tell whether such extras stay with the right face when others are added or removed.
    auto* handed = new TFace3D(MakeFace(P(0, 0, 5), P(2, 0, 5), P(2, 2, 5), P(0, 2, 5)));
    handed->ComputeNormal();
    handed->Name = "HANDED";
    handed->TexCoords[1] = {3, 4};
    layer.AddFace(handed, true);
    // Faces made one by one (the storage grows several times), then a
    // reserved run of default faces.
    for (int i = 0; i < 300; ++i)
        layer.AddQuad(P(i, 0, 1), P(i + 1, 0, 1), P(i + 1, 1, 1), P(i, 1, 1));
    // The argument is a total, not an increment: 302 faces so far plus 1000 to come.
    layer.ReserveFaces(static_cast<std::size_t>(layer.FaceCount()) + 1000);
    for (int i = 0; i < 1000; ++i)
        layer.AppendNewFace();
    // One quad, one handed face, 300 strip quads and 1000 default faces: 1 + 1 + 300 + 1000 =
    // 1302.
    ASSERT_EQ(layer.FaceCount(), 1302);
    ASSERT_EQ(layer.Faces().size(), 1302u);

    EXPECT_EQ(layer.Face(0)->Corner(1).x, 1.0);
    EXPECT_EQ(layer.Faces()[1].Name(), "HANDED");
    int i = 0;
    for (const TFaceRef f : layer.Faces()) {
        // Strip quad n sits at face n + 2, and its corner 0 has x = n, so face 2 must read 0 and
        // face 301 must read 299.
        if (i >= 2 && i < 302) {
            ASSERT_EQ(f.Corner(0).x, i - 2) << "face " << i;
        }
        if (i >= 302) {
            ASSERT_EQ(f.Corner(0), P(0, 0, 0));  // a default face
            ASSERT_TRUE(f.Name().empty());
            ASSERT_EQ(f.TexCoord(1), TTexCoord{});
        }
        ++i;
    }
    // Counting the steps proves that the iteration ends where FaceCount says it does.
    EXPECT_EQ(i, 1302);
    // Less than faces on their own would take, growth room and all.
    EXPECT_LT(layer.FaceBytes(), 1302 * sizeof(TFace3D));

    // A face comes back whole, name included; the ones after it move up.
    std::unique_ptr<TFace3D> back = layer.RemoveFace(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, "HANDED");
    EXPECT_EQ(back->Corners[2], P(2, 2, 5));
    EXPECT_EQ(back->TexCoords[1], (TTexCoord{3, 4}));
    ExpectPunkt(back->Normal, 0, 0, 1);
    // The named face was at index 1, so index 0 still holds the very first quad, whose corner 1
    // has x = 1.
    std::unique_ptr<TFace3D> first = layer.RemoveFace(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Corners[1].x, 1.0);
    // The corners of that quad had edge flags of 1, which leaves the mask at 0.
    EXPECT_EQ(first->EdgeMask, 0);
    EXPECT_TRUE(first->Name.empty());
    EXPECT_EQ(layer.FaceCount(), 1300);
    // With both leading faces gone, the first strip quad, at z = 1, has moved to index 0.
    EXPECT_EQ(layer.Face(0)->Corner(0).z, 1.0);
    // The remaining indices run from 0 to 1299, so 1300 is one past the end and yields null
    // instead of a face.
    EXPECT_EQ(layer.RemoveFace(1300), nullptr);

    // A face edited in place: the others keep their corners, even where
    // they shared its points.
    TFace3D edited = layer.Face(5).Copy();
    // Face 5 is now the strip quad that starts at x = 5. Its corner 0 was the same point as corner
    // 1 of face 4, so face 4 must still read 5 there after the edit.
    edited.Corners[0].x = -7;
    edited.Name = "EDITED";
    layer.ReplaceFace(5, edited);
    EXPECT_EQ(layer.Face(5)->Corner(0).x, -7);
    EXPECT_EQ(layer.Face(5)->Name(), "EDITED");
    EXPECT_EQ(layer.Face(4)->Corner(1).x, 5);
    EXPECT_TRUE(layer.Face(4)->Name().empty());

    layer.ClearFaces();
    EXPECT_EQ(layer.FaceCount(), 0);
    // Clearing must give the storage back, not just set the count to 0.
    EXPECT_EQ(layer.FaceBytes(), 0u);

    // A layer emptied face by face starts again from nothing.
    layer.AddQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    // Removing the last face has to drop the stored points as well; the next quad, at z = 7, would
    // show leftovers from the old one at z = 0.
    EXPECT_NE(layer.RemoveFace(0), nullptr);
    EXPECT_EQ(layer.FaceBytes(), 0u);
    layer.AddQuad(P(0, 0, 7), P(1, 0, 7), P(1, 1, 7), P(0, 1, 7));
    ASSERT_EQ(layer.FaceCount(), 1);
    EXPECT_EQ(layer.Face(0)->Corner(0).z, 7.0);
}

TEST(Object3DLayer, SmoothNormalsAverageOnlyNearlyParallelFaces)
{
    // Two faces sharing the edge x = 0 (y from 0 to 1), the second tilted by the
    // given angle about that edge.
    auto build = [](double degrees) {
        auto layer = std::make_unique<TObject3DLayer>();
        // The second face has the normal (-sin r, 0, cos r) and the first (0, 0, 1), so their dot
        // product is cos r: 0 at 90 degrees and about 0.94 at 20.
        const double r = degrees * M_PI / 180.0;
        layer->AddQuad(P(-1, 0, 0), P(0, 0, 0), P(0, 1, 0), P(-1, 1, 0));
        layer->AddQuad(P(0, 0, 0), P(std::cos(r), 0, std::sin(r)), P(std::cos(r), 1, std::sin(r)),
                       P(0, 1, 0));
        layer->ComputeSmoothNormals();
        return layer;
    };
    {
        auto layer = build(90);  // dot 0 < 0.9: nothing averaged
        ExpectPunkt(layer->Face(0)->VertexNormal(1), 0, 0, 1);
        ExpectPunkt(layer->Face(1)->VertexNormal(0), -1, 0, 0, 1e-9);
    }
    {
        auto layer = build(20);  // dot about 0.94: one shared normal at each shared corner
        const Punkt a = layer->Face(0)->Normal();
        const Punkt b = layer->Face(1)->Normal();
        // The sum starts with the corner's own normal and then adds the chosen ones, itself
        // included, so the first face counts twice: a + a + b. Both corners are then set to the
        // result, and the second corner's turn averages equal normals and changes nothing.
        const Punkt expected = Normalized(a * 2.0 + b);
        // Corners 1 and 2 of the first face lie on the same points as corners 0 and 3 of the
        // second.
        for (auto [f, k] : {std::pair{0, 1}, {0, 2}, {1, 0}, {1, 3}})
            ExpectPunkt(layer->Face(f)->VertexNormal(k), expected.x, expected.y, expected.z, 1e-6);
        // Unshared corners keep their face normal; face normals are untouched.
        ExpectPunkt(layer->Face(0)->VertexNormal(0), a.x, a.y, a.z);
        ExpectPunkt(layer->Face(1)->Normal(), b.x, b.y, b.z);
    }
    {
        // Corners 1e-7 apart are different points.
        TObject3DLayer layer;
        layer.AddQuad(P(-1, 0, 0), P(0, 0, 0), P(0, 1, 0), P(-1, 1, 0));
        // The same 20 degrees were averaged above, so here the gap of 1e-7 alone keeps the normals
        // apart.
        const double r = 20 * M_PI / 180.0;
        layer.AddQuad(P(1e-7, 0, 0), P(std::cos(r), 0, std::sin(r)), P(std::cos(r), 1, std::sin(r)),
                      P(1e-7, 1, 0));
        layer.ComputeSmoothNormals();
        ExpectPunkt(layer.Face(0)->VertexNormal(1), 0, 0, 1);
    }
}

// The averaging as a plain loop over every pair of corners at a point, to
// check the layer's own way of doing it against.
std::vector<TFace3D> ReferenceSmoothNormals(const TObject3DLayer& layer)
{
    // Works on copies with freshly computed normals, so it gives the same answer whether or not
    // the layer has been smoothed already.
    std::vector<TFace3D> faces;
    for (const TFaceRef f : layer.Faces()) {
        faces.push_back(f.Copy());
        faces.back().ComputeNormal();
    }
    // Holds pointers into the faces, so the vector above must be complete by now: adding a face
    // could move its storage and leave them dangling.
    std::vector<std::pair<Point3, Punkt*>> corners;
    for (TFace3D& f : faces)
        for (int k = 0; k < 4; ++k)
            corners.emplace_back(f.Corners[k], &f.VertexNormals[k]);
    std::vector<std::vector<Punkt*>> groups;
    std::vector<bool> taken(corners.size());
    // Gathers corners with equal coordinates, in face order. Equality treats 0 and -0 as one
    // point, while NaN does not even equal itself, so a NaN corner gives an empty group that is
    // skipped below.
    for (std::size_t a = 0; a < corners.size(); ++a) {
        if (taken[a])
            continue;
        std::vector<Punkt*> g;
        for (std::size_t b = a; b < corners.size(); ++b) {
            const Point3& p = corners[a].first;
            const Point3& q = corners[b].first;
            if (!taken[b] && p.x == q.x && p.y == q.y && p.z == q.z) {
                taken[b] = true;
                g.push_back(corners[b].second);
            }
        }
        groups.push_back(g);
    }
    const float t = layer.Params.SmoothingThreshold;
    for (const auto& g : groups) {
        if (g.size() < 2)
            continue;
        // Each turn writes its result back into the group, and later turns read it. The outcome
        // therefore depends on corner order, and a version that collected results separately would
        // give other normals.
        for (Punkt* nj : g) {
            // A copy is needed because the write at the end of the turn can replace the normal
            // that nj points to.
            const Punkt j = *nj;
            Punkt s = j;
            std::vector<Punkt*> chosen;
            for (Punkt* ni : g) {
                const float d = static_cast<float>(Dot(*ni, j));
                // The upper limit leaves room for dot products of unit normals that round to just
                // above 1. A zero normal gives 0 with everything, so it is chosen only at
                // thresholds of 0 or below. A NaN fails both comparisons.
                if (d <= 1.01 && d >= t) {
                    s += *ni;
                    chosen.push_back(ni);
                }
            }
            // The sum holds one term more than the count, since it began with j. The normalization
            // below removes the difference in length, so only the double weight of j remains.
            if (!chosen.empty())
                s = s * (1.0 / static_cast<double>(chosen.size()));
            const float q = static_cast<float>(s.x * s.x + s.y * s.y + s.z * s.z);
            // A sum of zero length has no direction and stays zero instead of being divided by
            // zero.
            if (q != 0.0f)
                s = s * (1.0 / static_cast<double>(std::sqrt(q)));
            // The corner whose turn it is changes only if it was chosen itself; a zero normal
            // under a positive threshold keeps its value.
            for (Punkt* n : chosen)
                *n = s;
        }
    }
    return faces;
}

// Faces fanned around one apex, tilted by random amounts, some repeated
// exactly (equal normals) and one of no area (a zero normal).
void AddFan(TObject3DLayer& layer, std::mt19937& random, int faces, double maxTilt)
{
    std::uniform_real_distribution<double> tilt(0.0, maxTilt);
    // Draws 0 to 3, so about one face in four is added a second time.
    std::uniform_int_distribution<int> repeat(0, 3);
    const double step = 2.0 * M_PI / faces;
    for (int i = 0; i < faces; ++i) {
        const double a = i * step, b = (i + 1) * step;
        // Both rim corners of a face drop by the same amount, drawn anew per face, so neighbours
        // meet at the apex but seldom along the rim.
        const double z = -std::tan(tilt(random));
        const Point3 apex = P(0, 0, 0);
        const Point3 p = P(std::cos(a), std::sin(a), z);
        const Point3 q = P(std::cos(b), std::sin(b), z);
        // Repeating the last corner makes a triangle out of the quad.
        layer.AddQuad(apex, p, q, q);
        if (repeat(random) == 0)
            layer.AddQuad(apex, p, q, q);
    }
    // This face lies on the apex, so its four zero normals join the largest group.
    layer.AddQuad(P(0, 0, 0), P(0, 0, 0), P(0, 0, 0), P(0, 0, 0));
}

TEST(Object3DLayer, SmoothNormalsAgreeWithThePairwiseAveraging)
{
    // The fixed seed makes a failure repeatable. The generator runs on through the loops, so the
    // fans differ from one another.
    std::mt19937 random(4711);
    // The thresholds cover the default, a strict one, 0 (where zero normals start to count), -2
    // (below the dot product of two unit normals, so they all join) and 1, where rounding decides
    // whether a normal matches even itself.
    for (float threshold : {0.9f, 0.99f, 0.0f, -2.0f, 1.0f}) {
        for (int faces : {3, 12, 40, 150}) {
            TObject3DLayer fast;
            AddFan(fast, random, faces, 0.8);
            fast.Params.SmoothingThreshold = threshold;
            fast.ComputeSmoothNormals();
            // Reads the threshold from the same layer, so it must be set before this call as well
            // as before the smoothing.
            const std::vector<TFace3D> slow = ReferenceSmoothNormals(fast);
            ASSERT_EQ(static_cast<std::size_t>(fast.FaceCount()), slow.size());
            for (int f = 0; f < fast.FaceCount(); ++f)
                for (int k = 0; k < 4; ++k) {
                    const Punkt& b = slow[static_cast<std::size_t>(f)].VertexNormals[k];
                    ExpectPunkt(fast.Face(f)->VertexNormal(k), b.x, b.y, b.z, 1e-9);
                }
        }
    }
}

// Shapes whose corners meet in every way the grouping must get right, each
// against the pairwise averaging at several thresholds.
TEST(Object3DLayer, SmoothNormalsOfOddShapesAgreeWithThePairwiseAveraging)
{
    using Build = void (*)(TObject3DLayer&);
    const struct {
        const char* what;
        Build build;
    } shapes[] = {
        {"fan: every face at one apex, neighbours sharing a rim point",
         [](TObject3DLayer& l) {
             // Neighbouring faces work out their common rim point from the same expression, so the
             // coordinates match exactly and the corners group there as well as at the apex.
             const int n = 300;
             for (int i = 0; i < n; ++i) {
                 const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
                 const Point3 p = P(std::cos(a), std::sin(a), -0.1), q = P(std::cos(b), std::sin(b), -0.1);
                 l.AddQuad(P(0, 0, 0), p, q, q);
             }
         }},
        {"steep cone: normals at the apex spread all round",
         [](TObject3DLayer& l) {
             // The apex is 2 above a rim of radius 1, so opposite faces have a dot product near (1
             // - 4) / 5 = -0.6, while neighbours are close to 1. The thresholds thus pick quite
             // different sets.
             const int n = 40;
             for (int i = 0; i < n; ++i) {
                 const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
                 const Point3 q = P(std::cos(b), std::sin(b), 0);
                 l.AddQuad(P(0, 0, 2), P(std::cos(a), std::sin(a), 0), q, q);
             }
         }},
        {"wavy grid, four faces at each inner point, faces in scattered order",
         [](TObject3DLayer& l) {
             const int side = 12;
             // The height depends on the grid indices alone, so the cells around a point get
             // identical coordinates for it.
             auto z = [](int i, int j) { return 3 * std::sin(i * 0.7) * std::cos(j * 0.5); };
             std::vector<std::pair<int, int>> cells;
             for (int i = 0; i < side; ++i)
                 for (int j = 0; j < side; ++j)
                     cells.push_back({i, j});
             // Averaging depends on face order, so the shuffle checks that corners far apart in
             // the list are still taken in that order.
             std::mt19937 random(5);
             std::shuffle(cells.begin(), cells.end(), random);
             for (auto [i, j] : cells)
                 l.AddQuad(P(i, j, z(i, j)), P(i + 1, j, z(i + 1, j)), P(i + 1, j + 1, z(i + 1, j + 1)),
                           P(i, j + 1, z(i, j + 1)));
         }},
        {"cube: three faces at each corner, and a nearly flat lid over the top",
         [](TObject3DLayer& l) {
             // The three low bits of the number are x, y and z: 5 is binary 101 and gives the
             // point (1, 0, 1).
             auto v = [](int i) { return P(i & 1, (i >> 1) & 1, (i >> 2) & 1); };
             // Each row lists corner numbers so that the face normal points out of the cube. Faces
             // that meet have a dot product of 0, which the threshold of 0 accepts and 0.9 does
             // not.
             const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
             for (const auto& f : q)
                 l.AddQuad(v(f[0]), v(f[1]), v(f[2]), v(f[3]));
             // The lid rises 0.05 over a length of 1, so its dot product with the top face is
             // about 0.9988: averaged at 0.9, kept apart at 1. They share the two corners at x =
             // 0.
             l.AddQuad(P(0, 0, 1), P(1, 0, 1.05), P(1, 1, 1.05), P(0, 1, 1));
         }},
        {"corners on a small lattice: large points with normals of every direction",
         [](TObject3DLayer& l) {
             // 1600 corners fall on 27 points, about 59 to a point. The order in which the four
             // points of a quad are drawn may differ between compilers, which does no harm, as
             // both results come from the same layer.
             std::mt19937 random(11);
             std::uniform_int_distribution<int> d(0, 2);
             auto pt = [&] { return P(d(random), d(random), d(random)); };
             for (int i = 0; i < 400; ++i)
                 l.AddQuad(pt(), pt(), pt(), pt());
         }},
        {"points equal only as numbers (0 and -0), points 1e-300 and 1e-7 apart, NaN and "
         "infinite corners, a face of no area",
         [](TObject3DLayer& l) {
             const double nan = std::nan(""), inf = INFINITY;
             l.AddQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
             // Its corners at -0 must join those at 0 in the quad above, which fails if points are
             // grouped by their bits.
             l.AddQuad(P(-0.0, 0, -0.0), P(0, -1, 0.1), P(1, -1, 0.1), P(1, -0.0, 0));
             // 1e-300 is not equal to 0, so this corner must stay apart however small the gap; a
             // tolerance or a rounded key would merge it.
             l.AddQuad(P(1e-300, 0, 0), P(0, 0, 1), P(1, 1, 0.2), P(0, 1, 0));
             l.AddQuad(P(1e-7, 0, 0), P(1, 0, 0.1), P(1, 1, 0.1), P(0, 1, 0));
             // The normal of this face is NaN at its ordinary corners too. NaN is never chosen for
             // an average, so it must not spread to the other faces at those points.
             l.AddQuad(P(nan, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
             l.AddQuad(P(0, 0, 0), P(nan, nan, nan), P(1, 1, 0.3), P(0, 1, 0));
             // Infinite coordinates do compare equal, so corners 0 and 3 form a group, unlike NaN
             // corners.
             l.AddQuad(P(inf, 0, 0), P(0, 0, 0), P(1, 0, 0), P(inf, 0, 0));
             l.AddQuad(P(0, 0, 0), P(0, 0, 0), P(0, 0, 0), P(0, 0, 0));
             l.AddQuad(P(5, 5, 5), P(5, 5, 5), P(6, 5, 5), P(6, 5, 5));
         }},
    };
    // Equal, or both NaN (a face with a NaN corner has a NaN normal).
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-9; };
    for (const auto& shape : shapes) {
        for (float threshold : {0.9f, 0.0f, 1.0f, -2.0f}) {
            SCOPED_TRACE(std::string(shape.what) + ", threshold " + std::to_string(threshold));
            TObject3DLayer fast;
            shape.build(fast);
            fast.Params.SmoothingThreshold = threshold;
            fast.ComputeSmoothNormals();
            const std::vector<TFace3D> slow = ReferenceSmoothNormals(fast);
            ASSERT_EQ(static_cast<std::size_t>(fast.FaceCount()), slow.size());
            // Counts the corners that differ but prints the first three alone, so a broken
            // grouping does not flood the output. The check after the loops reports the total.
            int wrong = 0;
            for (int f = 0; f < fast.FaceCount(); ++f)
                for (int k = 0; k < 4; ++k) {
                    const Punkt& a = fast.Face(f)->VertexNormal(k);
                    const Punkt& b = slow[static_cast<std::size_t>(f)].VertexNormals[k];
                    if (!(same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z)) && wrong++ < 3)
                        ADD_FAILURE() << "face " << f << " corner " << k << ": " << a.x << " " << a.y << " "
                                      << a.z << " instead of " << b.x << " " << b.y << " " << b.z;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(Object3DLayer, SmoothNormalsOfAPointSharedByManyFaces)
{
    // A shallow cone of 20,000 faces: every corner at the apex ends with a
    // unit normal close to the axis.
    TObject3DLayer layer;
    // Comparing each pair of apex corners would take 20,000 * 20,000 = 400 million steps, so this
    // size also shows up a slow method. Opposite faces have a dot product of about 0.98, above the
    // default threshold of 0.9, so the whole cone averages together.
    const int faces = 20000;
    for (int i = 0; i < faces; ++i) {
        const double a = 2.0 * M_PI * i / faces, b = 2.0 * M_PI * (i + 1) / faces;
        layer.AddQuad(P(0, 0, 0), P(std::cos(a), std::sin(a), -0.1), P(std::cos(b), std::sin(b), -0.1),
                      P(std::cos(b), std::sin(b), -0.1));
    }
    layer.ComputeSmoothNormals();
    for (int f = 0; f < faces; ++f) {
        const Punkt& n = layer.Face(f)->VertexNormal(0);
        EXPECT_NEAR(Length(n), 1.0, 1e-6);
        // A slope of 0.1 gives a face normal a z of about 1 / sqrt(1.01) = 0.995, and averaging
        // around the axis brings it closer to 1.
        EXPECT_GT(n.z, 0.99);
    }
}

TEST(Object3DLayer, BoundsAreaPlanePointsMirror)
{
    TObject3DLayer empty;
    int zext = 0, zmin = 0;
    // With no corners the starting limits of 100000 and -100000 come back unchanged, so Left is
    // greater than Right, and the z extent is the distance between the limits, 200000.
    TLayerBounds r = empty.GetBounds(false, zext, zmin);
    EXPECT_EQ(r.Left, 100000);
    EXPECT_EQ(r.Top, 100000);
    EXPECT_EQ(r.Right, -100000);
    EXPECT_EQ(r.Bottom, -100000);
    EXPECT_EQ(zext, 200000);
    EXPECT_EQ(zmin, 100000);

    TObject3DLayer one;
    // Bounds are cut toward zero: 10.7 gives 10, where rounding would give 11, and -3.2 gives -3,
    // where rounding down would give -4.
    const Point3 c = P(10.7, -3.2, 5);
    one.AddQuad(c, c, c, c);
    r = one.GetBounds(false, zext, zmin);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Right, 10);
    EXPECT_EQ(r.Top, -3);
    EXPECT_EQ(r.Bottom, -3);
    EXPECT_EQ(zext, 0);
    EXPECT_EQ(zmin, 5);

    TObject3DLayer sq;
    sq.AddQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    // A scale of 0 gives the same area as 1 instead of a division by zero. With 1,000,000 the unit
    // square comes out as 1e-6.
    EXPECT_DOUBLE_EQ(sq.GetSurfaceArea(0), sq.GetSurfaceArea(1));
    EXPECT_NEAR(sq.GetSurfaceArea(1'000'000), 1e-6, 1e-12);

    Point3 a, b, cc;
    // The layer has one face, so -1 and 1 are the nearest indices outside the range on either
    // side.
    EXPECT_FALSE(sq.GetFacePlanePoints(-1, a, b, cc));
    EXPECT_FALSE(sq.GetFacePlanePoints(1, a, b, cc));
    TObject3DLayer tri;
    tri.AddQuad(P(0, 0, 0), P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
    ASSERT_TRUE(tri.GetFacePlanePoints(0, a, b, cc));
    EXPECT_EQ(a, P(0, 1, 0));  // the repeated corner 0 is replaced by corner 3
    EXPECT_EQ(b, P(0, 0, 0));
    EXPECT_EQ(cc, P(1, 0, 0));

    TObject3DLayer m;
    m.AddQuad(P(300, 0, 0), P(400, 0, 0), P(400, 100, 0), P(300, 100, 0));
    m.MirrorX(0);
    EXPECT_EQ(m.Face(0)->Corner(0).x, -300);
    ExpectPunkt(m.Face(0)->Normal(), 0, 0, -1);  // winding reversed by the mirror
}

TEST(Object3DLayer, RotationIsBakedAndKeptForBounds)
{
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0), P(1000, 0, 0), P(1000, 500, 0), P(0, 500, 0));
    const double centre[3] = {500, 250, 0};
    layer.ApplyRotation(0, 0, 90, centre);
    // (1000, 0) turned 90 degrees about (500, 250) lands at (750, 750).
    EXPECT_NEAR(layer.Face(0)->Corner(1).x, 750, 1e-3);
    EXPECT_NEAR(layer.Face(0)->Corner(1).y, 750, 1e-3);
    // Through the stored matrix the bounds are those of the twice-turned corners.
    int zext, zmin;
    // Called with false, this gives the x range of the corners as they stand after one turn. The
    // quad was 500 deep, so it now runs from 500 - 250 to 500 + 250.
    const TLayerBounds flat = layer.GetBounds(false, zext, zmin);
    EXPECT_EQ(flat.Left, 250);
    EXPECT_EQ(flat.Right, 750);
    double product[16];
    // The product must be the identity matrix, which fails if one of the two matrices is updated
    // without the other.
    MultiplyMatricesColumnMajor(product, layer.RotationMatrix, layer.InverseRotationMatrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12);
}

// What the faces draw, summed up: equal for layers that draw the same, and
// changed by every edit of what is drawn, also once it was asked before
// the edit (a digest kept from before would let a display list of the old
// faces stand for the new ones).
TEST(Object3DLayer, TheDrawDigestFollowsEveryEditOfWhatIsDrawn)
{
    // A floor and a wall meeting at a right angle along x = 1000, so there is a shared edge for
    // the smoothing edit to work on.
    auto build = [](TObject3DLayer& l) {
        l.AddQuad(P(0, 0, 0), P(1000, 0, 0), P(1000, 500, 0), P(0, 500, 0));
        l.AddQuad(P(1000, 0, 0), P(1000, 0, 400), P(1000, 500, 400), P(1000, 500, 0));
    };
    // The edit that turns the layer captures this array by reference, so it has to outlive the
    // table of edits.
    const double centre[3] = {500, 250, 0};
    struct Edit {
        const char* what;
        std::function<void(TObject3DLayer&)> apply;
    };
    const Edit edits[] = {
        {"a corner moved", [](TObject3DLayer& l) {
             TFace3D f = l.Face(0)->Copy();
             f.Corners[2].z = 10;
             l.ReplaceFace(0, f);
         }},
        {"a face added", [](TObject3DLayer& l) { l.AddQuad(P(0, 0, 9), P(9, 0, 9), P(9, 9, 9), P(0, 9, 9)); }},
        {"a face taken out", [](TObject3DLayer& l) { l.RemoveFace(1); }},
        {"mirrored", [](TObject3DLayer& l) { l.MirrorX(0.0f); }},
        {"turned", [&centre](TObject3DLayer& l) { l.ApplyRotation(0, 0, 90, centre); }},
        {"shifted", [](TObject3DLayer& l) { l.ShiftCorners(Punkt(5, 0, 0)); }},
        {"smoothed", [](TObject3DLayer& l) {
             // The normals at the shared edge have a dot product of 0, so the default threshold of
             // 0.9 would average nothing and the digest would have no change to show.
             l.Params.SmoothingThreshold = -1.0f;  // the two faces' shared edge averaged
             l.ComputeSmoothNormals();
         }},
        {"mapped", [](TObject3DLayer& l) { l.MapTextureTileGrid(300, 200); }},
        {"cleared", [](TObject3DLayer& l) { l.ClearFaces(); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        TObject3DLayer a, b;
        build(a);
        build(b);
        // Also asks both layers for a digest before the edit, so a stored value that an edit fails
        // to drop is caught by the next check.
        ASSERT_EQ(a.FacesDigest(), b.FacesDigest());
        edit.apply(a);
        EXPECT_NE(a.FacesDigest(), b.FacesDigest());
        // The same edit on the second layer must bring the digests together again, so the digest
        // depends on the faces and not on which object holds them.
        edit.apply(b);
        EXPECT_EQ(a.FacesDigest(), b.FacesDigest());
        TObject3DLayer copy;
        // A copy of the faces must carry the digest of the edited state, also for the layer that
        // was cleared.
        copy.CopyFacesFrom(a);
        EXPECT_EQ(copy.FacesDigest(), a.FacesDigest());
    }
    // Painting is the layer's look, not its faces'.
    TObject3DLayer painted, plain;
    build(painted);
    build(plain);
    // The colour belongs to the layer's parameters, so changing it must leave the digest equal to
    // that of the unpainted layer.
    painted.Params.Color[0] = 0.5f;
    EXPECT_EQ(painted.FacesDigest(), plain.FacesDigest());
}

}  // namespace
