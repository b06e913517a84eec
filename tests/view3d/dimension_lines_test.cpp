// Wall dimension lines: the places along each face that the chains mark, the
// cuts by meeting walls, and the lines and text of a chain.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model3d/Object3D.h"
#include "view3d/DimensionLines.h"
#include "walls/WallOpenings.h"
#include "walls/Walls.h"

namespace {

Point3 P(double x, double y, double z = 0.0) { return Point3{x, y, z, 0}; }

// One wall (0,0)-(4000,0) 100 thick, its 3D mesh built, doors and windows
// given by their position along the wall.
struct WallFixture {
    TWalls walls;
    TWallSegment* segment = nullptr;
    std::vector<std::unique_ptr<TWallOpening>> openings;
    std::unique_ptr<TObject3D> mesh;

    explicit WallFixture(double length = 4000.0, Point3 end = {})
    {
        segment = walls.AddSegment(P(0, 0), end == Point3{} ? P(length, 0) : end, 0, 100, 2600, 0);
    }
    void Open(double along, float width)
    {
        // Plan positions sit 150 units off with plan offsets 0 and scale 1.
        openings.push_back(std::make_unique<TWallOpening>(
            TWallOpening{static_cast<float>(along - 150.0), -150.0f, width, 100.0f, 1000.0f, 800.0f}));
        segment->Openings->Add(openings.back().get());
    }
    TObject3D& Build()
    {
        mesh.reset(segment->BuildObject3D(0, 0, 1.0f, &segment->LowerBandHeight,
                                          &segment->DecorBandHeight));
        // As the scene rebuild does: wall meshes go into the scene mirrored.
        mesh->MirrorX(0.0f);
        return *mesh;
    }
    // A segment crossing the wall, given by its corner points (plan).
    void AddCrossing(Point3 cornerStart, Point3 cornerEnd)
    {
        auto* o = new TWallSegment();
        o->StartPoint = cornerStart;
        o->EndPoint = cornerEnd;
        o->CornerAtStart = cornerStart;
        o->CornerAtEnd = cornerEnd;
        walls.Segments.push_back(o);  // the walls own it
    }
};

TEST(DimensionLines, APlainWallIsMeasuredAtItsEnds)
{
    WallFixture f;
    TWallDimensions d;
    ASSERT_TRUE(ComputeWallDimensions(f.Build(), f.walls, d));
    // Side 1 runs from the start point against the wall's direction (scene x
    // is minus plan x); a wall that is not split has no side-2 layers.
    EXPECT_EQ(d.side1, (std::vector<int>{-4000, 0}));
    EXPECT_TRUE(d.side2.empty());
    EXPECT_EQ(d.height, 0.0);

    const TDimensionChain chain = ComputeDimensionChain(d.side1, d.frame1, d.height);
    EXPECT_EQ(chain.text, "4000");
    ASSERT_EQ(chain.lines.size(), 5u) << "the overall dimension only";
    // The overall line 500 mm out from the face (the face's normal is +y).
    EXPECT_NEAR(chain.lines[0].first.y, 0.5, 1e-12);
    EXPECT_NEAR(chain.lines[0].second.y, 0.5, 1e-12);
    EXPECT_NEAR(std::fabs(chain.lines[0].first.x - chain.lines[0].second.x), 4.0, 1e-12);
    // Ticks across it from 450 to 550 mm, strokes 25 mm each way.
    EXPECT_NEAR(chain.lines[1].first.y, 0.45, 1e-12);
    EXPECT_NEAR(chain.lines[1].second.y, 0.55, 1e-12);
    EXPECT_NEAR(chain.lines[3].first.y, 0.475, 1e-12);
    EXPECT_NEAR(std::fabs(chain.lines[3].second.x - chain.lines[3].first.x), 0.05, 1e-12);
    // The text starts at the middle of the overall line.
    EXPECT_NEAR(chain.textPosition.x, -2.0, 1e-12);
    EXPECT_NEAR(chain.textPosition.y, 0.5, 1e-12);
    // Text frame: 0.12 m per em, flat, 0.036 m further out.
    EXPECT_NEAR(d.text1.m[0], 0.12, 1e-12) << "reads along the face";
    EXPECT_NEAR(d.text1.m[5], 0.12, 1e-12);
    EXPECT_NEAR(d.text1.m[13], 0.036, 1e-12);
}

TEST(DimensionLines, OpeningsAddPartialDimensions)
{
    WallFixture f;
    f.Open(2000, 800);  // from 1600 to 2400 along the wall
    TWallDimensions d;
    ASSERT_TRUE(ComputeWallDimensions(f.Build(), f.walls, d));
    EXPECT_EQ(d.side1, (std::vector<int>{-4000, -2400, -1600, 0}));
    const TDimensionChain chain = ComputeDimensionChain(d.side1, d.frame1, d.height);
    EXPECT_EQ(chain.text, "4000") << "the overall length still";
    ASSERT_EQ(chain.lines.size(), 5u + 3 * 5u) << "three partial dimensions";
    for (std::size_t i = 5; i < chain.lines.size(); i += 5)
        EXPECT_NEAR(chain.lines[i].first.y, 0.3, 1e-12) << "partial lines 300 mm out";
}

TEST(DimensionLines, AMeetingWallCutsTheChain)
{
    // A wall crossing side 1 at 1500 mm along: the chain keeps the part on
    // the side of the crossing wall's first corner.
    struct Case {
        const char* what;
        Point3 cornerStart, cornerEnd;
        std::vector<int> side1;
    } cases[] = {
        {"first corner in front of the face", P(1500, 2000), P(1500, -2000), {-1500, 0}},
        {"first corner behind it", P(1500, -2000), P(1500, 2000), {-4000, -1500}},
        {"meeting within 10 mm of an end: ignored", P(5, 2000), P(5, -2000), {-4000, 0}},
        {"not reaching the wall: ignored", P(1500, 2000), P(1500, 500), {-4000, 0}},
    };
    for (const Case& c : cases) {
        WallFixture f;
        f.AddCrossing(c.cornerStart, c.cornerEnd);
        TWallDimensions d;
        ASSERT_TRUE(ComputeWallDimensions(f.Build(), f.walls, d)) << c.what;
        EXPECT_EQ(d.side1, c.side1) << c.what;
    }
}

TEST(DimensionLines, SideTwoIsCutOnlyWhenTheWallIsSplit)
{
    // Side 2 (split walls only) runs along the wall from the start, 100 mm
    // behind side 1; a wall crossing it cuts it.
    WallFixture split;
    split.segment->SplitFlag = 1;
    TWallDimensions d;
    ASSERT_TRUE(ComputeWallDimensions(split.Build(), split.walls, d));
    EXPECT_EQ(d.side2, (std::vector<int>{0, 4000}));
    split.AddCrossing(P(1500, -2000), P(1500, 2000));
    ASSERT_TRUE(ComputeWallDimensions(split.Build(), split.walls, d));
    EXPECT_EQ(d.side2, (std::vector<int>{0, 1500}));
}

TEST(DimensionLines, DivisionsAndForeignObjectsHaveNone)
{
    WallFixture f;
    TObject3D stranger;
    TWallDimensions d;
    EXPECT_FALSE(ComputeWallDimensions(stranger, f.walls, d));
    TObject3D& mesh = f.Build();
    f.segment->GroupId = 1;
    EXPECT_FALSE(ComputeWallDimensions(mesh, f.walls, d));
}

TEST(DimensionLines, LengthsAreWholeMillimetres)
{
    // Truncated: 2999.9999 is 2999.
    const Macierz4x4 along = Macierz4x4::FromAxes(Punkt(1, 0, 0), Punkt(0, 0, 1), Punkt(0, 1, 0), Punkt());
    Macierz4x4 stretched = along;
    stretched.m[0] = 2999.9999 / 3000.0;
    EXPECT_EQ(ComputeDimensionChain({0, 3000}, stretched, 0).text, "2999");
    // A slanting wall of 415 mm reads 415, though its unit axes are unit only
    // to the last bit (the bare distance is 414.99999999999994).
    WallFixture f(0, P(249, 332));
    TWallDimensions d;
    ASSERT_TRUE(ComputeWallDimensions(f.Build(), f.walls, d));
    ASSERT_EQ(d.side1.size(), 2u);
    EXPECT_EQ(ComputeDimensionChain(d.side1, d.frame1, d.height).text, "415");
    // Fewer than two places: nothing.
    EXPECT_TRUE(ComputeDimensionChain({5}, along, 0).lines.empty());
}

TEST(DimensionLines, InsideAnAcuteCornerTheChainGoesBeyondTheWall)
{
    // The wall (0,0)-(4000,0) measured on its +y side, 500 mm out, and a
    // second wall leaving one of its ends or crossing it.
    struct Case {
        const char* what;
        Point3 start, end;
        bool beyond;
    } cases[] = {
        {"alone", {}, {}, false},
        {"a right angle at its start", P(0, 0), P(0, 3000), false},
        {"a right angle at its end, drawn towards it", P(4000, 3000), P(4000, 0), false},
        {"an obtuse corner", P(0, 0), P(-1000, 3000), false},
        {"an acute corner at its start", P(0, 0), P(1000, 3000), true},
        {"an acute corner at its end", P(3000, 3000), P(4000, 0), true},
        {"leaning away, on the other side", P(0, 0), P(1000, -3000), false},
    };
    for (const Case& c : cases) {
        WallFixture f;
        if (!(c.start == c.end))
            f.walls.AddSegment(c.start, c.end, 0, 100, 2600, 0);
        TWallDimensions d;
        ASSERT_TRUE(ComputeWallDimensions(f.Build(), f.walls, d)) << c.what;
        EXPECT_EQ(d.side1Beyond, c.beyond) << c.what;
        const TDimensionChain chain = ComputeDimensionChain(d.side1, d.frame1, d.height);
        ASSERT_FALSE(chain.lines.empty()) << c.what;
        // 500 mm off the measured face, or beyond the 100 mm wall.
        EXPECT_NEAR(chain.lines[0].first.y, c.beyond ? -0.6 : 0.5, 1e-9) << c.what;
        EXPECT_NEAR(chain.textPosition.y, c.beyond ? -0.6 : 0.5, 1e-9) << c.what;
    }
}

TEST(DimensionLines, LabelsReadFromTheBottomOrTheRight)
{
    // The plan seen from above: right is +x, up is +y.
    const Punkt right(1, 0, 0), up(0, 1, 0);
    struct Case {
        const char* what;
        Punkt writing;
        bool upsideDown;
    } cases[] = {
        {"to the right", {1, 0, 0}, false},
        {"to the left", {-1, 0, 0}, true},
        {"rising to the left", {-0.6, 0.8, 0}, true},
        {"falling to the right", {0.6, -0.8, 0}, false},
        {"straight up", {0, 1, 0}, false},
        {"straight down", {0, -1, 0}, true},
    };
    for (const Case& c : cases) {
        const Macierz4x4 frame = Macierz4x4::FromAxes(c.writing * 0.12, Cross(Punkt(0, 0, 1), c.writing) * 0.12,
                                                      Punkt(0, 0, 1), Punkt());
        EXPECT_EQ(ReadsUpsideDown(frame, right, up), c.upsideDown) << c.what;
    }

    // Turned half round, a text of 2.5 em covers the place it covered: its
    // box's corners change places.
    WallFixture f;
    TWallDimensions d;
    ASSERT_TRUE(ComputeWallDimensions(f.Build(), f.walls, d));
    const Macierz4x4 turned = TurnedHalfRound(d.text1, 2.5);
    const double height = 0.72;
    const Punkt corners[][2] = {{{0, 0, 0}, {2.5, height, 0}}, {{2.5, 0, 0}, {0, height, 0}}};
    for (const auto& [p, q] : corners) {
        const Punkt a = d.text1.TransformPoint(p), b = turned.TransformPoint(q);
        EXPECT_NEAR(Length(a - b), 0.0, 1e-12);
    }
    EXPECT_TRUE(ReadsUpsideDown(d.text1, Punkt(-1, 0, 0), Punkt(0, -1, 0)));
    EXPECT_FALSE(ReadsUpsideDown(turned, Punkt(-1, 0, 0), Punkt(0, -1, 0)));
}

}  // namespace
