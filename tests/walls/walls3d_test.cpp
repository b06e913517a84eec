#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model3d/Face3D.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "walls/WallStrips.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

// A wall (0,0)-(4000,0), 100 thick (side 2 at y = -100), 2600 high, lower band
// 1200 and decor strip 100. Openings are given by their position along the
// wall: with plan offsets 0 and scale 1 the plan position is 150 less.
struct WallFixture {
    TWalls w;
    TWallSegment* s = nullptr;
    std::vector<std::unique_ptr<TWallOpening>> openings;

    explicit WallFixture(std::uint8_t split = 0, double height = 2600.0)
    {
        s = w.AddSegment(P(0, 0), P(4000, 0), 0, 100, height, 0);
        s->SplitFlag = split;
    }
    TWallOpening* Open(double along, float width, float elevation, float height)
    {
        openings.push_back(std::make_unique<TWallOpening>(
            TWallOpening{static_cast<float>(along - 150.0), -150.0f, width, 100.0f, height, elevation}));
        s->Openings->Add(openings.back().get());
        return openings.back().get();
    }
    std::unique_ptr<TObject3D> Build()
    {
        return std::unique_ptr<TObject3D>(
            s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight));
    }
};

std::vector<std::string> LayerNames(const TObject3D& o)
{
    std::vector<std::string> n;
    for (int i = 0; i < o.LayerCount(); ++i)
        n.push_back(o.Layer(i)->GetName());
    return n;
}

TObject3DLayer* Layer(const TObject3D& o, const std::string& name)
{
    const int i = o.FindLayerByName(name);
    return i < 0 ? nullptr : o.Layer(i);
}

// The reveal layers of a mesh, in order: name and faces.
std::vector<std::pair<std::string, int>> RevealLayers(const TObject3D& o)
{
    std::vector<std::pair<std::string, int>> r;
    for (int i = 0; i < o.LayerCount(); ++i)
        if (o.Layer(i)->GetName().find("FRAMUGA") != std::string::npos)
            r.emplace_back(o.Layer(i)->GetName(), o.Layer(i)->FaceCount());
    return r;
}

// The corners of a face of a layer or of one on its own.
std::array<Point3, 4> CornersOf(const TFaceRef& f) { return f.Corners(); }
std::array<Point3, 4> CornersOf(const TFace3D* f) { return {f->Corners[0], f->Corners[1], f->Corners[2], f->Corners[3]}; }

template <typename Face>
double MinZ(const Face& f)
{
    double z = CornersOf(f)[0].z;
    for (const Point3& c : CornersOf(f))
        z = std::min(z, c.z);
    return z;
}
template <typename Face>
double MaxZ(const Face& f)
{
    double z = CornersOf(f)[0].z;
    for (const Point3& c : CornersOf(f))
        z = std::max(z, c.z);
    return z;
}
template <typename Face>
bool AllX(const Face& f, double x)
{
    const auto c = CornersOf(f);
    return std::all_of(c.begin(), c.end(), [&](const Point3& p) { return p.x == x; });
}
template <typename Face>
bool AllXNear(const Face& f, double x)
{
    const auto c = CornersOf(f);
    return std::all_of(c.begin(), c.end(), [&](const Point3& p) { return std::fabs(p.x - x) < 1e-6; });
}
template <typename Face>
bool AllY(const Face& f, double y)
{
    const auto c = CornersOf(f);
    return std::all_of(c.begin(), c.end(), [&](const Point3& p) { return p.y == y; });
}

// ---- strips and reveals ----

TEST(OpeningReveals, WallWithoutOpeningsIsOneFullStrip)
{
    WallFixture f;
    int strips = -1, reveals = -1;
    const auto st = BuildOpeningReveals(f.s, 10, 20, 1.0f, 1200, 1300, strips, reveals);
    ASSERT_EQ(strips, 1);
    EXPECT_EQ(reveals, 0);
    EXPECT_TRUE(f.s->RevealFaces.empty());
    EXPECT_EQ(f.s->PlanOffsetX, 10.0f);
    EXPECT_EQ(f.s->PlanOffsetY, 20.0f);
    EXPECT_TRUE(SameXYZ(st[0].Side2End, f.s->CornerAtEnd));
    EXPECT_EQ(st[0].LowerFirst[1], 1200.0f);
    EXPECT_EQ(st[0].DecorFirst[0], 1200.0f);
    EXPECT_EQ(st[0].UpperFirst[0], 1300.0f);
    EXPECT_EQ(st[0].UpperFirst[1], 2600.0f);
}

struct RevealCase {
    const char* what;
    float elevation, height;
    const char* sill;
    float lower[2], decor[2], decor2[2], upper[2];   // intervals of the strip over the opening
    float jamb[3][2];                                 // the three pieces of the start-side jamb
};

class OpeningRevealCases : public ::testing::TestWithParam<RevealCase> {};

TEST_P(OpeningRevealCases, IntervalsAndReveals)
{
    const RevealCase c = GetParam();
    WallFixture f;
    f.Open(2000, 900, c.elevation, c.height);
    int strips = 0, reveals = 0;
    const auto st = BuildOpeningReveals(f.s, 0, 0, 1.0f, 1200, 1300, strips, reveals);
    ASSERT_EQ(strips, 3) << c.what;
    ASSERT_EQ(reveals, 8) << c.what;
    const WallStrip& over = st[1];
    EXPECT_EQ(over.LowerFirst[0], c.lower[0]) << c.what;
    EXPECT_EQ(over.LowerFirst[1], c.lower[1]) << c.what;
    EXPECT_EQ(over.DecorFirst[0], c.decor[0]) << c.what;
    EXPECT_EQ(over.DecorFirst[1], c.decor[1]) << c.what;
    EXPECT_EQ(over.DecorSecond[0], c.decor2[0]) << c.what;
    EXPECT_EQ(over.DecorSecond[1], c.decor2[1]) << c.what;
    EXPECT_EQ(over.UpperFirst[0], c.upper[0]) << c.what;
    EXPECT_EQ(over.UpperFirst[1], c.upper[1]) << c.what;
    // Jambs at 1550 and 2450 along the wall, across the whole thickness.
    EXPECT_TRUE(Near(over.Side1Start, 1550, 0, 1e-6)) << c.what;
    EXPECT_TRUE(Near(over.Side2Start, 1550, -100, 1e-6)) << c.what;
    EXPECT_TRUE(Near(over.Side1End, 2450, 0, 1e-6)) << c.what;
    EXPECT_TRUE(Near(st[0].Side1End, 1550, 0, 1e-6)) << c.what;
    EXPECT_TRUE(Near(st[2].Side1Start, 2450, 0, 1e-6)) << c.what;

    const auto& rf = f.s->RevealFaces;
    const char* names[8] = {"FRAMUGA_PLYTKI", "FRAMUGA_DECOR", "FRAMUGA_KOLOR", "FRAMUGA_PLYTKI",
                            "FRAMUGA_DECOR", "FRAMUGA_KOLOR", c.sill, "SCIANA_FRAMUGA"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rf[static_cast<std::size_t>(i)]->Name, names[i]) << c.what << " face " << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(MinZ(rf[static_cast<std::size_t>(i)]), c.jamb[i][0]) << c.what << " piece " << i;
        EXPECT_EQ(MaxZ(rf[static_cast<std::size_t>(i)]), c.jamb[i][1]) << c.what << " piece " << i;
        EXPECT_TRUE(AllXNear(rf[static_cast<std::size_t>(i)], 1550)) << c.what;
    }
    EXPECT_EQ(MaxZ(rf[6]), c.elevation);
    EXPECT_EQ(MinZ(rf[7]), c.elevation + c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, OpeningRevealCases,
    ::testing::Values(
        RevealCase{"door", 0, 2000, "PODLOGA_FRAMUGA", {0, 0}, {0, 0}, {0, 0}, {2000, 2600},
                   {{0, 1200}, {1200, 1300}, {1300, 2000}}},
        RevealCase{"window", 900, 1200, "SCIANA_FRAMUGA", {0, 900}, {0, 0}, {0, 0}, {2100, 2600},
                   {{900, 1200}, {1200, 1300}, {1300, 2100}}},
        RevealCase{"window in the decor strip", 1220, 60, "SCIANA_FRAMUGA", {0, 1200}, {1200, 1220},
                   {1280, 1300}, {1300, 2600}, {{1220, 1300}, {1280, 1300}, {1280, 1280}}},
        RevealCase{"window from the top of the lower band", 1200, 800, "SCIANA_FRAMUGA", {0, 1200},
                   {0, 0}, {0, 0}, {2000, 2600}, {{1200, 1200}, {1200, 1300}, {1300, 2000}}},
        RevealCase{"window inside the lower band", 200, 600, "SCIANA_FRAMUGA", {0, 200}, {1200, 1300},
                   {0, 0}, {1300, 2600}, {{200, 800}, {800, 800}, {800, 800}}}));

TEST(OpeningReveals, OpeningsAreSortedNearestFirstAndKeptSo)
{
    WallFixture f;
    TWallOpening* far = f.Open(3000, 600, 900, 1200);
    TWallOpening* near = f.Open(1000, 600, 900, 1200);
    int strips = 0, reveals = 0;
    const auto st = BuildOpeningReveals(f.s, 0, 0, 1.0f, 1200, 1300, strips, reveals);
    EXPECT_EQ(strips, 5);
    EXPECT_EQ(reveals, 16);
    EXPECT_EQ(f.s->Openings->GetAt(0), near);
    EXPECT_EQ(f.s->Openings->GetAt(1), far);
    EXPECT_TRUE(Near(st[1].Side1Start, 700, 0, 1e-6));
    EXPECT_TRUE(Near(st[2].Side1Start, 1300, 0, 1e-6));
    EXPECT_TRUE(Near(st[3].Side1Start, 2700, 0, 1e-6));
    EXPECT_TRUE(Near(st[4].Side1End, 4000, 0, 1e-6));
}

TEST(OpeningReveals, OpeningWiderThanTheWallStopsAtItsEnds)
{
    WallFixture f;
    f.Open(2000, 6000, 900, 1200);
    int strips = 0, reveals = 0;
    const auto st = BuildOpeningReveals(f.s, 0, 0, 1.0f, 1200, 1300, strips, reveals);
    EXPECT_TRUE(SameXYZ(st[1].Side1Start, f.s->StartPoint));
    EXPECT_TRUE(SameXYZ(st[1].Side1End, f.s->EndPoint));
    EXPECT_TRUE(SameXYZ(st[1].Side2Start, f.s->CornerAtStart));
    EXPECT_TRUE(SameXYZ(st[1].Side2End, f.s->CornerAtEnd));
}

TEST(OpeningReveals, JambsFollowAnAngledWall)
{
    TWalls w;
    TWallSegment* s = w.AddSegment(P(0, 0), P(3000, 3000), 0, 100, 2600, 0);
    ASSERT_FLOAT_EQ(s->DirectionAngle, 45.0f);
    // Centre 2000 mm along the wall at (1414.2, 1414.2).
    TWallOpening e{1414.2136f - 150.0f, 1414.2136f - 150.0f, 1000, 100, 1000, 900};
    s->Openings->Add(&e);
    int strips = 0, reveals = 0;
    const auto st = BuildOpeningReveals(s, 0, 0, 1.0f, 1200, 1300, strips, reveals);
    ASSERT_EQ(strips, 3);
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(st[1].Side1Start.x, 1414.2136 - 500 * r, 1.0);
    EXPECT_NEAR(st[1].Side1Start.y, 1414.2136 - 500 * r, 1.0);
    EXPECT_NEAR(st[1].Side1End.x, 1414.2136 + 500 * r, 1.0);
    // The jamb runs across the wall, at right angles to it.
    const double dx = st[1].Side2Start.x - st[1].Side1Start.x;
    const double dy = st[1].Side2Start.y - st[1].Side1Start.y;
    EXPECT_NEAR(dx + dy, 0.0, 2.0);
    EXPECT_NEAR(std::hypot(dx, dy), 100.0, 2.0);
}

TEST(OpeningReveals, WallRunningTowardsMinusX)
{
    TWalls w;
    TWallSegment* s = w.AddSegment(P(4000, 0), P(0, 0), 0, 100, 2600, 0);
    ASSERT_FLOAT_EQ(s->DirectionAngle, 180.0f);
    TWallOpening e{3000.0f - 150.0f, -150.0f, 900, 100, 1200, 900};   // 1000 mm along
    s->Openings->Add(&e);
    int strips = 0, reveals = 0;
    const auto st = BuildOpeningReveals(s, 0, 0, 1.0f, 1200, 1300, strips, reveals);
    ASSERT_EQ(strips, 3);
    EXPECT_TRUE(Near(st[1].Side1Start, 3450, 0, 1e-6));
    EXPECT_TRUE(Near(st[1].Side1End, 2550, 0, 1e-6));
    EXPECT_TRUE(Near(st[1].Side2Start, 3450, 100, 1e-6));   // side 2 lies at +y here

    // A tile on side 1 across the window's start-side jamb keeps the part
    // outside the window.
    TFace3D* face = new TFace3D;
    face->Corners[0] = P(3600, -2, 1000);
    face->Corners[1] = P(3300, -2, 1000);
    face->Corners[2] = P(3300, -2, 1200);
    face->Corners[3] = P(3600, -2, 1000 + 200);
    face->ComputeNormal();
    int count = 0;
    auto pieces = s->BuildTileLayerFaces(face, count, "SCIANA_PLYTKI");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0]->Corners[0].x, 3600.0, 1e-6);
    EXPECT_NEAR(pieces[0]->Corners[1].x, 3450.0, 1e-6);
    delete face;
    delete pieces[0];
}

// ---- the wall mesh ----

TEST(WallMesh, OneSidedWallLayersAndFaceOrder)
{
    WallFixture f;
    auto o = f.Build();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(f.s->Built3DObject, o.get());
    EXPECT_EQ(o->Name, "SCIANA");
    EXPECT_FALSE(o->AlwaysVisible);
    EXPECT_EQ(LayerNames(*o), (std::vector<std::string>{"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR",
                                                        "_SCIANA_TYL", "SCIANA_GORA"}));
    const float zones[3][2] = {{0, 1200}, {1200, 1300}, {1300, 2600}};
    for (int i = 0; i < 3; ++i) {
        const TObject3DLayer* l = o->Layer(i);
        ASSERT_EQ(l->FaceCount(), 1) << i;
        EXPECT_EQ(MinZ(l->Face(0)), zones[i][0]);
        EXPECT_EQ(MaxZ(l->Face(0)), zones[i][1]);
        EXPECT_TRUE(AllY(l->Face(0), 0.0));
        EXPECT_FLOAT_EQ(l->SurfaceLength, 4000.0f);
        EXPECT_FLOAT_EQ(l->Params.Color[0], 1.0f);
    }
    const TObject3DLayer* back = Layer(*o, "_SCIANA_TYL");
    ASSERT_EQ(back->FaceCount(), 6);
    EXPECT_FLOAT_EQ(back->SurfaceLength, 0.0f);
    // back of the lower band, start end, end end, bottom, back of decor, back of upper
    EXPECT_TRUE(AllY(back->Face(0), -100.0));
    EXPECT_EQ(MaxZ(back->Face(0)), 1200.0);
    EXPECT_TRUE(AllX(back->Face(1), 0.0));
    EXPECT_EQ(MaxZ(back->Face(1)), 2600.0);
    EXPECT_TRUE(AllX(back->Face(2), 4000.0));
    EXPECT_EQ(MaxZ(back->Face(3)), 0.0);
    EXPECT_EQ(MinZ(back->Face(4)), 1200.0);
    EXPECT_EQ(MinZ(back->Face(5)), 1300.0);
    const TObject3DLayer* top = Layer(*o, "SCIANA_GORA");
    ASSERT_EQ(top->FaceCount(), 1);
    EXPECT_EQ(MinZ(top->Face(0)), 2600.0);
    EXPECT_FLOAT_EQ(top->Params.Color[0], 0.25f);
    EXPECT_FLOAT_EQ(top->Params.Color[3], 0.0f);
}

TEST(WallMesh, DoubleSidedWallHasFourteenLayers)
{
    WallFixture f(1);
    auto o = f.Build();
    EXPECT_TRUE(o->AlwaysVisible);
    EXPECT_EQ(LayerNames(*o),
              (std::vector<std::string>{"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR", "SCIANA2_PLYTKI",
                                        "SCIANA3_PLYTKI", "SCIANA4_PLYTKI", "SCIANA2_DECOR", "SCIANA3_DECOR",
                                        "SCIANA4_DECOR", "SCIANA2_KOLOR", "SCIANA3_KOLOR", "SCIANA4_KOLOR",
                                        "_SCIANA_TYL", "SCIANA_GORA"}));
    for (const char* n : {"SCIANA2_PLYTKI", "SCIANA2_DECOR", "SCIANA2_KOLOR"}) {
        ASSERT_EQ(Layer(*o, n)->FaceCount(), 1) << n;
        EXPECT_TRUE(AllY(Layer(*o, n)->Face(0), -100.0)) << n;
        EXPECT_FLOAT_EQ(Layer(*o, n)->SurfaceLength, 4000.0f) << n;
    }
    for (const char* n : {"SCIANA3_PLYTKI", "SCIANA3_DECOR", "SCIANA3_KOLOR"}) {
        ASSERT_EQ(Layer(*o, n)->FaceCount(), 1) << n;
        EXPECT_TRUE(AllX(Layer(*o, n)->Face(0), 0.0)) << n;
        EXPECT_FLOAT_EQ(Layer(*o, n)->SurfaceLength, 0.0f) << n;
    }
    EXPECT_EQ(MaxZ(Layer(*o, "SCIANA3_DECOR")->Face(0)), 1300.0);
    EXPECT_EQ(MinZ(Layer(*o, "SCIANA4_KOLOR")->Face(0)), 1300.0);
    EXPECT_TRUE(AllX(Layer(*o, "SCIANA4_KOLOR")->Face(0), 4000.0));
    ASSERT_EQ(Layer(*o, "_SCIANA_TYL")->FaceCount(), 1);   // only the bottom
    EXPECT_EQ(MaxZ(Layer(*o, "_SCIANA_TYL")->Face(0)), 0.0);
}

TEST(WallMesh, LowerBandAboveTheWallHeight)
{
    WallFixture f;
    f.s->LowerBandHeight = 3000.0f;
    auto o = f.Build();
    EXPECT_EQ(LayerNames(*o), (std::vector<std::string>{"SCIANA_PLYTKI", "_SCIANA_TYL", "SCIANA_GORA"}));
    ASSERT_EQ(o->Layer(0)->FaceCount(), 1);
    EXPECT_EQ(MaxZ(o->Layer(0)->Face(0)), 2600.0);
}

TEST(WallMesh, NegativeLowerBandStaysAboveTheFloor)
{
    WallFixture f;
    f.s->LowerBandHeight = -5.0f;
    auto o = f.Build();
    EXPECT_EQ(LayerNames(*o), (std::vector<std::string>{"SCIANA_DECOR", "SCIANA_KOLOR", "_SCIANA_TYL",
                                                        "SCIANA_GORA"}));
    for (int i = 0; i < o->LayerCount(); ++i)
        for (int k = 0; k < o->Layer(i)->FaceCount(); ++k)
            EXPECT_GE(MinZ(o->Layer(i)->Face(k)), 0.0) << o->Layer(i)->GetName();
    EXPECT_EQ(MaxZ(Layer(*o, "SCIANA_DECOR")->Face(0)), 95.0);
}

TEST(WallMesh, HeightZeroGivesTwoEmptyLayers)
{
    WallFixture f(0, 0.0);
    auto o = f.Build();
    EXPECT_EQ(LayerNames(*o), (std::vector<std::string>{"_SCIANA_TYL", "SCIANA_GORA"}));
    EXPECT_EQ(o->Layer(0)->FaceCount(), 0);
    EXPECT_EQ(o->Layer(1)->FaceCount(), 0);
}

TEST(WallMesh, WallWithoutLowerBandIsStillClosed)
{
    WallFixture f;
    f.s->LowerBandHeight = 0.0f;
    auto o = f.Build();
    EXPECT_EQ(LayerNames(*o), (std::vector<std::string>{"SCIANA_DECOR", "SCIANA_KOLOR", "_SCIANA_TYL",
                                                        "SCIANA_GORA"}));
    EXPECT_EQ(Layer(*o, "SCIANA_GORA")->FaceCount(), 1);
    const TObject3DLayer* back = Layer(*o, "_SCIANA_TYL");
    ASSERT_EQ(back->FaceCount(), 5);   // back of decor, both ends, bottom, back of upper
    EXPECT_TRUE(AllX(back->Face(1), 0.0));
    EXPECT_EQ(MaxZ(back->Face(1)), 2600.0);
    EXPECT_TRUE(AllX(back->Face(2), 4000.0));
}

TEST(WallMesh, WindowAddsRevealLayersAndNoEndFacesAtItsJambs)
{
    WallFixture f;
    f.Open(2000, 900, 900, 1200);
    auto o = f.Build();
    EXPECT_EQ(RevealLayers(*o), (std::vector<std::pair<std::string, int>>{
                                    {"FRAMUGA_PLYTKI", 2}, {"FRAMUGA_DECOR", 2}, {"FRAMUGA_KOLOR", 2},
                                    {"SCIANA_FRAMUGA", 2}}));
    EXPECT_TRUE(f.s->RevealFaces.empty());
    const TObject3DLayer* back = Layer(*o, "_SCIANA_TYL");
    EXPECT_EQ(back->FaceCount(), 13);
    int ends = 0;
    for (int i = 0; i < back->FaceCount(); ++i) {
        EXPECT_FALSE(AllXNear(back->Face(i), 1550.0));
        EXPECT_FALSE(AllXNear(back->Face(i), 2450.0));
        ends += AllX(back->Face(i), 0.0) || AllX(back->Face(i), 4000.0);
    }
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(Layer(*o, "SCIANA_GORA")->FaceCount(), 3);
    // Side 1 of the lower band: before, under and after the window.
    EXPECT_EQ(Layer(*o, "SCIANA_PLYTKI")->FaceCount(), 3);
    EXPECT_EQ(Layer(*o, "SCIANA_DECOR")->FaceCount(), 2);
}

// However many openings a wall has, their reveals make one layer per zone,
// and each reveal face is still tiled from its own corner: its texture
// coordinates are those it would have as the only face of its layer, for
// both mappings and a turned grid, on a slanted wall.
TEST(WallMesh, RevealsShareALayerPerZoneAndEachIsTiledOnItsOwn)
{
    const auto build = [](int openings) {
        TWalls w;
        TWallSegment* s = w.AddSegment(P(0, 0), P(30000, 17000), 0, 120, 2600, 0);
        std::vector<std::unique_ptr<TWallOpening>> held;
        for (int i = 0; i < openings; ++i) {
            // Doors and windows in turn, at heights across the bands.
            const float elevation = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 900.0f : 1220.0f;
            const float height = i % 3 == 0 ? 2000.0f : i % 3 == 1 ? 1200.0f : 60.0f;
            const double along = 700.0 + 650.0 * i;
            held.push_back(std::make_unique<TWallOpening>(TWallOpening{
                static_cast<float>(along * 30000.0 / 34481.0 - 150.0), static_cast<float>(along * 17000.0 / 34481.0 - 150.0),
                450.0f + 37.0f * static_cast<float>(i % 5), 120.0f, height, elevation}));
            s->Openings->Add(held.back().get());
        }
        auto o = std::unique_ptr<TObject3D>(s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight));
        s->Openings->Clear();
        return o;
    };
    const auto few = build(3);
    const auto many = build(40);
    ASSERT_EQ(few->LayerCount(), many->LayerCount());
    int reveals = 0;
    for (const auto& [name, faces] : RevealLayers(*many))
        reveals += faces;
    EXPECT_GT(reveals, 40 * 5);

    for (TObject3DLayer* l : many->Layers) {
        if (l->GetName().find("FRAMUGA") == std::string::npos)
            continue;
        for (const bool grid : {false, true}) {
            if (grid)
                l->MapTextureTileGrid(250, 500);
            else
                l->MapTextureStretched(300, 600, 30.0f);
            for (int i = 0; i < l->FaceCount(); ++i) {
                TObject3DLayer alone;
                alone.SetName(l->GetName());
                TFace3D copy = l->Face(i).Copy();
                alone.AddFace(&copy, false);
                if (grid)
                    alone.MapTextureTileGrid(250, 500);
                else
                    alone.MapTextureStretched(300, 600, 30.0f);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(l->Face(i).TexCoord(k).u, alone.Face(0).TexCoord(k).u) << l->GetName() << " " << i;
                    EXPECT_EQ(l->Face(i).TexCoord(k).v, alone.Face(0).TexCoord(k).v) << l->GetName() << " " << i;
                }
            }
        }
    }
}

// Jamb pieces of a band the opening does not reach have no height. They make
// no layer, and they must not take away the end face of a wall that starts at
// the origin (a plane of no area would lie in every plane through it).
TEST(WallMesh, RevealPiecesWithoutAreaAreLeftOutAndKeepTheEnds)
{
    struct Case {
        const char* what;
        float elevation, height;
        std::vector<std::pair<std::string, int>> reveals;  // layer, faces
    };
    const Case cases[] = {
        {"window inside the lower band", 200, 600, {{"FRAMUGA_PLYTKI", 2}, {"SCIANA_FRAMUGA", 2}}},
        {"window inside the decor strip", 1220, 60,
         {{"FRAMUGA_PLYTKI", 2}, {"FRAMUGA_DECOR", 2}, {"SCIANA_FRAMUGA", 2}}},
        {"window across the bands", 900, 1200,
         {{"FRAMUGA_PLYTKI", 2}, {"FRAMUGA_DECOR", 2}, {"FRAMUGA_KOLOR", 2}, {"SCIANA_FRAMUGA", 2}}},
    };
    for (const Case& c : cases) {
        WallFixture f;   // from (0, 0): its start end face lies in a plane through the origin
        f.Open(2000, 900, c.elevation, c.height);
        auto o = f.Build();
        EXPECT_EQ(RevealLayers(*o), c.reveals) << c.what;

        const TObject3DLayer* back = Layer(*o, "_SCIANA_TYL");
        int startEnds = 0, endEnds = 0;
        for (int i = 0; i < back->FaceCount(); ++i) {
            const TFaceRef face = back->Face(i);
            startEnds += AllX(face, 0.0) && MaxZ(face) == 2600.0;
            endEnds += AllX(face, 4000.0) && MaxZ(face) == 2600.0;
        }
        EXPECT_EQ(startEnds, 1) << c.what;
        EXPECT_EQ(endEnds, 1) << c.what;
    }
}

TEST(WallMesh, DoubleSidedWallWithWindowInTheLowerBand)
{
    WallFixture f(1);
    f.Open(2000, 900, 200, 600);
    auto o = f.Build();
    const TObject3DLayer* l = Layer(*o, "SCIANA2_PLYTKI");
    ASSERT_EQ(l->FaceCount(), 4);   // before, below, above, after
    EXPECT_EQ(MaxZ(l->Face(1)), 200.0);
    EXPECT_EQ(MinZ(l->Face(2)), 800.0);
    EXPECT_EQ(MaxZ(l->Face(2)), 1200.0);
}

TEST(WallMesh, DoorFlushWithTheWallStartDropsTheStartEnd)
{
    WallFixture f;
    f.Open(450, 900, 0, 2000);
    int strips = 0, reveals = 0;
    const auto st = BuildOpeningReveals(f.s, 0, 0, 1.0f, 1200, 1300, strips, reveals);
    EXPECT_TRUE(SameXYZ(st[0].Side1Start, st[0].Side1End));   // the first strip has no width
    auto o = f.Build();
    const TObject3DLayer* back = Layer(*o, "_SCIANA_TYL");
    for (int i = 0; i < back->FaceCount(); ++i)
        EXPECT_FALSE(AllX(back->Face(i), 0.0) && MaxZ(back->Face(i)) > 0.0) << i;
}

TEST(WallMesh, OpeningUpToTheWallTopKeepsTheOtherTops)
{
    WallFixture f;
    f.Open(2000, 900, 900, 1700);   // head at 2600
    auto o = f.Build();
    const TObject3DLayer* top = Layer(*o, "SCIANA_GORA");
    ASSERT_EQ(top->FaceCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(MinZ(top->Face(i)), 2600.0);
}

TEST(WallMesh, WindowInTheUpperPartKeepsTheTopOverIt)
{
    WallFixture f;
    f.Open(2000, 900, 1500, 500);
    auto o = f.Build();
    const TObject3DLayer* top = Layer(*o, "SCIANA_GORA");
    ASSERT_EQ(top->FaceCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MinZ(top->Face(i)), 2600.0);
}

// ---- which way the faces turn ----

// The scene takes a wall's mesh mirrored in x (MirrorX(0)), which turns
// every face over. Seen there, the faces of side 1, of both ends, of the top,
// the sills, the heads and the lower and upper pieces of the jambs turn their
// fronts (their right-hand normals) out of the wall. The faces on side 2, the
// bottom and the jambs' middle pieces ("FRAMUGA_DECOR", made from the top
// down) turn theirs in. The mesh is drawn two-sided, but side 1's first face
// tells which way a wall faces the camera, and a face turned over is lit
// from its other side.
struct HoleAt {
    double along;  // of its middle, from the wall's start
    float width, elevation, height;
};

struct WindingCase {
    const char* what;
    double angle;         // of the wall (degrees), or of the room's first wall
    std::uint8_t split;   // two-sided
    bool room;            // every wall of a closed room: mitred ends
    float lowerBand;
    std::vector<HoleAt> holes;  // in the (first) wall
};

// The wall's solid, by its plan outline (side 1's start and end, side 2's
// end and start), its height and its holes across the whole thickness.
struct WallSolid {
    Point3 outline[4];
    double ux = 1.0, uy = 0.0;  // along the wall
    double height = 0.0;
    std::vector<HoleAt> holes;

    explicit WallSolid(const TWallSegment& s, std::vector<HoleAt> h)
        : outline{s.StartPoint, s.EndPoint, s.CornerAtEnd, s.CornerAtStart}, height(s.Height), holes(std::move(h))
    {
        const double len = std::hypot(s.EndPoint.x - s.StartPoint.x, s.EndPoint.y - s.StartPoint.y);
        ux = (s.EndPoint.x - s.StartPoint.x) / len;
        uy = (s.EndPoint.y - s.StartPoint.y) / len;
    }
    bool Inside(double x, double y, double z) const
    {
        if (z <= 0.0 || z >= height)
            return false;
        int sides = 0;
        for (int i = 0; i < 4; ++i) {
            const Point3& a = outline[i];
            const Point3& b = outline[(i + 1) % 4];
            const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            sides += cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
        }
        if (std::abs(sides) != 4)
            return false;
        const double along = (x - outline[0].x) * ux + (y - outline[0].y) * uy;
        for (const HoleAt& h : holes)
            if (std::fabs(along - h.along) < h.width / 2.0 && z > h.elevation && z < h.elevation + h.height)
                return false;
        return true;
    }
    // Whether all the corners lie on side 2's line or on the floor.
    bool OnSideTwoOrFloor(const std::array<Point3, 4>& c) const
    {
        const Point3& a = outline[3];
        const Point3& b = outline[2];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        bool side2 = true, floor = true;
        for (const Point3& p : c) {
            side2 = side2 && std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len < 1e-6;
            floor = floor && p.z == 0.0;
        }
        return side2 || floor;
    }
};

class FaceWinding : public ::testing::TestWithParam<WindingCase> {};

TEST_P(FaceWinding, EachFaceTurnsOutOrInByWhereItLies)
{
    const WindingCase& c = GetParam();
    TWalls w;
    const double rad = c.angle * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    const auto turned = [&](double x, double y) { return P(x * cs - y * sn, x * sn + y * cs); };
    std::vector<TWallSegment*> walls;
    if (c.room)
        walls = AddRoom(w, {turned(0, 0), turned(4000, 0), turned(3500, 3000), turned(-500, 2500)}, 100);
    else
        walls = {w.AddSegment(P(0, 0), turned(4000, 0), 0, 100, 2600, 0)};
    std::vector<std::unique_ptr<TWallOpening>> openings;
    for (const HoleAt& h : c.holes) {
        const Point3 at = turned(h.along, 0);
        openings.push_back(std::make_unique<TWallOpening>(TWallOpening{
            static_cast<float>(at.x - 150.0), static_cast<float>(at.y - 150.0), h.width, 100.0f, h.height,
            h.elevation}));
        walls[0]->Openings->Add(openings.back().get());
    }
    for (std::size_t k = 0; k < walls.size(); ++k) {
        TWallSegment* s = walls[k];
        s->SplitFlag = c.split;
        s->LowerBandHeight = c.lowerBand;
        const WallSolid solid(*s, k == 0 ? c.holes : std::vector<HoleAt>{});
        const std::unique_ptr<TObject3D> o(s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight));
        ASSERT_TRUE(o) << c.what;
        o->MirrorX(0.0f);
        int checked = 0;
        for (const TObject3DLayer* l : o->Layers)
            for (int i = 0; i < l->FaceCount(); ++i) {
                std::array<Point3, 4> q = l->Face(i).Corners();
                const Point3 corners[4] = {q[0], q[1], q[2], q[3]};
                if (AreaOf(corners) < 1.0)
                    continue;
                const Punkt n = FaceNormalOf(corners);
                double mx = 0, my = 0, mz = 0;
                for (const Point3& p : q) {
                    mx += p.x / 4;
                    my += p.y / 4;
                    mz += p.z / 4;
                }
                // Half a millimetre either side of the face, back in the plan.
                const bool frontIn = solid.Inside(-(mx + n.x * 0.5), my + n.y * 0.5, mz + n.z * 0.5);
                const bool backIn = solid.Inside(-(mx - n.x * 0.5), my - n.y * 0.5, mz - n.z * 0.5);
                for (Point3& p : q)
                    p.x = -p.x;
                const std::string where = std::string(c.what) + ", wall " + std::to_string(k) + ", " +
                                          l->GetName() + " face " + std::to_string(i);
                // A face with the wall on neither side (the floor under a
                // door, its sill, a jamb flush with the wall's end) or on both
                // (a jamb piece reaching past the opening's head, the end of a
                // strip under a window that reaches the top) bounds nothing.
                if (frontIn == backIn)
                    continue;
                const bool out = !frontIn;
                const bool in = solid.OnSideTwoOrFloor(q) || l->GetName() == "FRAMUGA_DECOR";
                EXPECT_NE(out, in) << where << (out ? " faces out" : " faces in");
                ++checked;
            }
        EXPECT_GE(checked, 6) << c.what << ", wall " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walls, FaceWinding,
    ::testing::Values(
        WindingCase{"square ends", 0, 0, false, 1200, {}},
        WindingCase{"square ends, two-sided", 0, 1, false, 1200, {}},
        WindingCase{"slanted, window", 30, 0, false, 1200, {{2000, 900, 900, 1200}}},
        WindingCase{"slanted, door and window, two-sided", 135, 1, false, 1200,
                    {{800, 900, 0, 2000}, {2800, 700, 900, 1200}}},
        WindingCase{"towards -x, window in the decor strip", 180, 0, false, 1200, {{2000, 900, 1220, 60}}},
        WindingCase{"steep, window up to the top, two-sided", 250, 1, false, 1200, {{2000, 900, 900, 1700}}},
        WindingCase{"no lower band, window inside the upper part", 0, 0, false, 0, {{2000, 900, 1500, 500}}},
        WindingCase{"door flush with the start", 0, 1, false, 1200, {{450, 900, 0, 2000}}},
        WindingCase{"room of mitred walls", 0, 0, true, 1200, {{2000, 900, 900, 1200}}},
        WindingCase{"slanted room of mitred walls, two-sided", 70, 1, true, 1200, {{1500, 900, 200, 600}}}),
    [](const ::testing::TestParamInfo<WindingCase>& info) { return "case" + std::to_string(info.index); });

// ---- tile faces ----

// A tile face on side 1 from x0 to x1 and z0 to z1, 2 mm in front of the wall.
TFace3D* Tile(double x0, double x1, double z0, double z1, double y = 2.0)
{
    auto* f = new TFace3D;
    f->Corners[0] = P(x0, y, z0);
    f->Corners[1] = P(x1, y, z0);
    f->Corners[2] = P(x1, y, z1);
    f->Corners[3] = P(x0, y, z1);
    f->ComputeNormal();
    return f;
}

struct ClipCase {
    const char* what;
    const char* layer;
    double x0, x1, z0, z1;      // the tile
    double ex0, ex1, ez0, ez1;  // the face afterwards
};

class TileClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(TileClip, ClippedInPlace)
{
    const ClipCase c = GetParam();
    WallFixture f;
    TFace3D* face = Tile(c.x0, c.x1, c.z0, c.z1, std::string(c.layer).rfind("SCIANA2", 0) == 0 ? -102.0 : 2.0);
    int count = -1;
    const auto pieces = f.s->BuildTileLayerFaces(face, count, c.layer);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(count, 0);
    ASSERT_NE(face, nullptr) << c.what;
    std::unique_ptr<TFace3D> keep(face);
    EXPECT_NEAR(face->Corners[0].x, c.ex0, 1e-9) << c.what;
    EXPECT_NEAR(face->Corners[3].x, c.ex0, 1e-9) << c.what;
    EXPECT_NEAR(face->Corners[1].x, c.ex1, 1e-9) << c.what;
    EXPECT_NEAR(face->Corners[2].x, c.ex1, 1e-9) << c.what;
    EXPECT_EQ(face->Corners[0].z, c.ez0) << c.what;
    EXPECT_EQ(face->Corners[1].z, c.ez0) << c.what;
    EXPECT_EQ(face->Corners[2].z, c.ez1) << c.what;
    EXPECT_EQ(face->Corners[3].z, c.ez1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Faces, TileClip,
    ::testing::Values(
        ClipCase{"inside", "SCIANA_PLYTKI", 1000, 1300, 0, 200, 1000, 1300, 0, 200},
        ClipCase{"past the end", "SCIANA_PLYTKI", 3900, 4020, 0, 200, 3900, 4000, 0, 200},
        ClipCase{"past the start", "SCIANA_PLYTKI", -30, 270, 0, 200, 0, 270, 0, 200},
        ClipCase{"end within 1 % of a corner", "SCIANA_PLYTKI", 3700, 4002, 0, 200, 3700, 4002, 0, 200},
        ClipCase{"below the floor", "SCIANA_PLYTKI", 0, 300, -50, 150, 0, 300, 0, 150},
        ClipCase{"above the lower band", "SCIANA_PLYTKI", 0, 300, 1100, 1300, 0, 300, 1100, 1200},
        ClipCase{"below the decor strip", "SCIANA_DECOR", 0, 300, 1150, 1350, 0, 300, 1200, 1300},
        ClipCase{"over the top", "SCIANA_KOLOR", 0, 300, 2550, 2700, 0, 300, 2550, 2600},
        ClipCase{"side 2 past its end", "SCIANA2_DECOR", 3900, 4020, 1200, 1300, 3900, 4000, 1200, 1300}));

TEST(TileFaces, SideTwoClipsAtTheCornerPoints)
{
    TWalls w;
    auto room = AddRectangle(w, 4000, 3000, 100);
    // The bottom wall's side 2 runs from (-100,-100) to (4100,-100).
    TFace3D* face = Tile(4000, 4200, 1200, 1300, -102.0);
    int count = 0;
    room[0]->BuildTileLayerFaces(face, count, "SCIANA2_DECOR");
    ASSERT_NE(face, nullptr);
    std::unique_ptr<TFace3D> keep(face);
    EXPECT_NEAR(face->Corners[1].x, 4100.0, 1e-9);
    face->Corners[0].x = -150;
    face->Corners[3].x = -150;
    face->Corners[1].x = 100;
    face->Corners[2].x = 100;
    room[0]->BuildTileLayerFaces(face, count, "SCIANA2_DECOR");
    EXPECT_NEAR(face->Corners[0].x, -100.0, 1e-9);
}

TEST(TileFaces, TallWallIsTiledToItsTop)
{
    WallFixture f(0, 3000.0);
    TFace3D* face = Tile(0, 300, 2550, 2700);
    int count = 0;
    f.s->BuildTileLayerFaces(face, count, "SCIANA_KOLOR");
    ASSERT_NE(face, nullptr);
    std::unique_ptr<TFace3D> keep(face);
    EXPECT_EQ(face->Corners[2].z, 2700.0);
}

TEST(TileFaces, OpeningsDropCutOrLeaveTiles)
{
    WallFixture f;
    f.Open(2000, 900, 900, 1200);   // window: 1550..2450 along, 900..2100 high
    f.Open(500, 800, 0, 1000);      // low door: 100..900 along, 0..1000 high
    int count = 0;

    // Wholly inside the window: dropped.
    TFace3D* inside = Tile(1600, 1900, 1000, 1200);
    auto pieces = f.s->BuildTileLayerFaces(inside, count, "SCIANA_PLYTKI");
    EXPECT_EQ(inside, nullptr);
    EXPECT_TRUE(pieces.empty());

    // Beside the door, touching only its top edge: unchanged.
    TFace3D* touching = Tile(300, 600, 1000, 1200);
    pieces = f.s->BuildTileLayerFaces(touching, count, "SCIANA_PLYTKI");
    ASSERT_NE(touching, nullptr);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(touching->Corners[0].z, 1000.0);
    delete touching;

    // Across the window's start-side jamb and its sill: cut into the part
    // left of the jamb and the part under the sill.
    TFace3D* across = Tile(1400, 1700, 800, 1000);
    pieces = f.s->BuildTileLayerFaces(across, count, "SCIANA_PLYTKI");
    ASSERT_NE(across, nullptr);   // the caller deletes it
    ASSERT_EQ(count, 2);
    ASSERT_EQ(pieces.size(), 2u);
    double area = 0;
    for (TFace3D* p : pieces) {
        const double w = std::fabs(p->Corners[1].x - p->Corners[0].x);
        const double h = p->Corners[3].z - p->Corners[0].z;
        EXPECT_GT(w, 0.0);
        EXPECT_GT(h, 0.0);
        area += w * h;
        EXPECT_TRUE(AllY(p, 2.0));
    }
    EXPECT_NEAR(area, 300.0 * 200.0 - 150.0 * 100.0, 1e-6);
    EXPECT_NEAR(pieces[0]->Corners[1].x, 1550.0, 1e-6);
    EXPECT_EQ(pieces[1]->Corners[2].z, 900.0);
    delete across;
    for (TFace3D* p : pieces)
        delete p;
}

} // namespace

// ---- a mesh made a piece at a time ----

namespace {

// Everything of a wall's mesh, exactly: each layer's name, colour and
// mapping length, and its faces' corners with their edge flags.
std::string MeshText(const TObject3D& o)
{
    std::ostringstream out;
    out.precision(17);
    out << o.Name << " always " << o.AlwaysVisible << "\n";
    for (const TObject3DLayer* l : o.Layers) {
        out << l->GetName() << " " << l->Params.Color[0] << " " << l->Params.Color[3] << " " << l->SurfaceLength
            << "\n";
        for (int f = 0; f < l->FaceCount(); ++f) {
            const auto face = l->Face(f);
            for (int k = 0; k < 4; ++k)
                out << " " << face->Corner(k).x << "," << face->Corner(k).y << "," << face->Corner(k).z << "/"
                    << face->Corner(k).edge;
            out << "\n";
        }
    }
    return out.str();
}

struct ManyOpenings {
    const char* name;
    double angle;  // of the wall, degrees
    std::uint8_t split;
    int openings;
    float widest;        // mm; the openings' widths run from 300 up to it
    bool wallWide;       // and one window as wide as the wall, high up
};

class PieceAtATime : public ::testing::TestWithParam<ManyOpenings> {};

}  // namespace

// Made a strip and a reveal at a time (the time always up), a wall of many
// openings (apart, side by side, overlapping, one as wide as the wall, on
// slanted walls) ends as the mesh made at once; a build dropped half-way
// frees what it made and leaves the wall as it was.
TEST_P(PieceAtATime, EndsAsTheMeshMadeAtOnce)
{
    const ManyOpenings& c = GetParam();
    const double length = 30000.0, rad = c.angle * 3.14159265358979323846 / 180.0;
    const double ux = std::cos(rad), uy = std::sin(rad);
    TWalls w;
    TWallSegment* s = w.AddSegment(P(0, 0), P(length * ux, length * uy), 0, 150, 2600, 0);
    s->SplitFlag = c.split;
    std::mt19937 random(7013 + c.openings);
    std::uniform_real_distribution<double> along(0.0, length);
    std::uniform_real_distribution<float> width(300.0f, c.widest);
    std::vector<std::unique_ptr<TWallOpening>> openings;
    auto open = [&](double at, float wide, float elevation, float height) {
        openings.push_back(std::make_unique<TWallOpening>(TWallOpening{
            static_cast<float>(at * ux - 150.0), static_cast<float>(at * uy - 150.0), wide, 150.0f, height, elevation}));
        s->Openings->Add(openings.back().get());
    };
    for (int i = 0; i < c.openings; ++i) {
        // Doors from the floor, windows in the bands, a few up to the top.
        const int kind = i % 4;
        const float elevation = kind == 0 ? 0.0f : kind == 1 ? 900.0f : kind == 2 ? 1250.0f : 2000.0f;
        const float height = kind == 0 ? 2070.0f : kind == 3 ? 600.0f : 1000.0f;
        open(along(random), width(random), elevation, height);
    }
    if (c.wallWide)
        open(length / 2, static_cast<float>(length), 2300.0f, 200.0f);
    const std::unique_ptr<TObject3D> atOnce(s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight));
    ASSERT_TRUE(atOnce);
    const std::string expected = MeshText(*atOnce);
    // The build sorts the openings along the wall, as the mesh made at once did.
    std::vector<TWallOpening*> order;
    for (int i = 0; i < s->Openings->Count(); ++i)
        order.push_back(s->Openings->GetAt(static_cast<unsigned>(i)));

    // Dropped half-way: nothing of it stays with the wall.
    s->Built3DObject = nullptr;
    {
        TWallMeshBuild build(s, 0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight);
        for (int i = 0; i < 10; ++i)
            ASSERT_FALSE(build.Step(std::chrono::steady_clock::time_point::min()));
        EXPECT_FALSE(build.Whole());
        EXPECT_EQ(build.Take(), nullptr);
    }
    EXPECT_EQ(s->Built3DObject, nullptr);
    EXPECT_TRUE(s->RevealFaces.empty());

    TWallMeshBuild build(s, 0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight);
    int steps = 1;
    while (!build.Step(std::chrono::steady_clock::time_point::min()))
        ++steps;
    // One opening cut a step (the build's making took none of them), then
    // the reveals' boxes, then one strip or one reveal a step: 2n + 1
    // strips and 8n reveals.
    const int n = s->Openings->Count();
    EXPECT_EQ(steps, n + 1 + (2 * n + 1) + 8 * n);
    const std::unique_ptr<TObject3D> pieces(build.Take());
    ASSERT_TRUE(pieces);
    EXPECT_EQ(s->Built3DObject, pieces.get());
    EXPECT_EQ(build.Take(), nullptr);
    EXPECT_EQ(MeshText(*pieces), expected) << c.name;
    EXPECT_TRUE(s->RevealFaces.empty());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(s->Openings->GetAt(static_cast<unsigned>(i)), order[i]);
}

INSTANTIATE_TEST_SUITE_P(
    ManyOpenings, PieceAtATime,
    ::testing::Values(ManyOpenings{"apart", 0.0, 0, 12, 800.0f, false},
                      ManyOpenings{"overlapping on a slanted wall", 45.0, 0, 300, 10000.0f, false},
                      ManyOpenings{"overlapping, two-sided, one as wide as the wall", 30.0, 1, 200, 4000.0f, true},
                      ManyOpenings{"steep, one as wide as the wall", 100.0, 0, 150, 1200.0f, true}),
    [](const ::testing::TestParamInfo<ManyOpenings>& info) { return "case" + std::to_string(info.index); });
