// The corner pass kept up while walls are appended (the walls block reader's
// way) against the whole pass after each wall: the corners, and everything
// else the pass leaves, must be the same bit for bit, for rooms whose free
// wall ends land on other walls' ends (the pass's fallback) as well as plain
// ones, with divisions and walls cut where others meet them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geometry/GlobalClasses/Streams.h"
#include "walls/Walls.h"
#include "walls/WallsBlock.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

struct Wall {
    Point3 start, end;
    std::uint8_t split = 0;
    double thickness = 100;
    std::int32_t group = 0;
};

// Bit for bit (0 and -0 differ), the padding left out.
bool Same(const Point3& a, const Point3& b)
{
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof a.z) == 0 && a.edge == b.edge;
}

std::string Describe(const TWallSegment* s)
{
    auto p = [](const Point3& q) {
        return "(" + std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z) + ")";
    };
    return p(s->StartPoint) + "-" + p(s->EndPoint) + " corners " + p(s->CornerAtStart) + " " + p(s->CornerAtEnd) +
           " set " + std::to_string(s->CornerAtStartSet) + std::to_string(s->CornerAtEndSet) + " angle " +
           std::to_string(s->DirectionAngle) + " stale " + std::to_string(s->RegionsStale);
}

void ExpectSameWalls(const TWalls& got, const TWalls& want, const std::string& what)
{
    ASSERT_EQ(got.SegmentCount(), want.SegmentCount()) << what;
    for (int i = 0; i < want.SegmentCount(); ++i) {
        const TWallSegment* g = got.Segments[static_cast<std::size_t>(i)];
        const TWallSegment* w = want.Segments[static_cast<std::size_t>(i)];
        const bool same = Same(g->StartPoint, w->StartPoint) && Same(g->EndPoint, w->EndPoint) &&
                          Same(g->CornerAtStart, w->CornerAtStart) && Same(g->CornerAtEnd, w->CornerAtEnd) &&
                          g->CornerAtStartSet == w->CornerAtStartSet && g->CornerAtEndSet == w->CornerAtEndSet &&
                          std::memcmp(&g->DirectionAngle, &w->DirectionAngle, sizeof(float)) == 0 &&
                          g->RegionsStale == w->RegionsStale && g->GroupId == w->GroupId &&
                          g->Object3D == w->Object3D;
        EXPECT_TRUE(same) << what << ": wall " << i << " is " << Describe(g) << ", want " << Describe(w);
        if (!same)
            return;
    }
    EXPECT_EQ(got.RegionsStale, want.RegionsStale) << what;
    EXPECT_EQ(got.FloorPolygons.size(), want.FloorPolygons.size()) << what;
}

// Whether the whole pass about to run takes the fallback somewhere: a group-0
// wall with no successor whose end corner is the end point of a wall.
bool PassTakesFallback(const TWalls& w)
{
    for (const TWallSegment* a : w.Segments) {
        if (a->GroupId != 0 || !a->CornerAtEndSet)
            continue;
        bool successor = false, onEnd = false;
        for (const TWallSegment* b : w.Segments) {
            if (b->GroupId != 0)
                continue;
            successor = successor || SameXYZ(b->StartPoint, a->EndPoint);
            onEnd = onEnd || SameXYZ(b->EndPoint, a->CornerAtEnd);
        }
        if (!successor && onEnd)
            return true;
    }
    return false;
}

// The walls appended one by one, with the pass kept up and with the whole
// pass after each, as the reader does (divisions cut at junctions).
struct Both {
    TWalls kept, whole;
    int fallbacks = 0;  // whole passes that took the fallback
};

void Append(Both& b, const std::vector<Wall>& walls)
{
    TAppendedCorners corners(b.kept);
    std::size_t freeKept = 0, freeWhole = 0;
    for (const Wall& w : walls) {
        bool stopped = false;
        b.fallbacks += PassTakesFallback(b.whole) ? 1 : 0;
        TWallSegment* s1 = b.whole.AddSegment(w.start, w.end, w.split, w.thickness, 2600, w.group, freeWhole, 400,
                                              &stopped, false);
        if (s1 && w.split)
            freeWhole = b.whole.Segments.size();
        TWallSegment* s2 = b.kept.AddSegment(w.start, w.end, w.split, w.thickness, 2600, w.group, freeKept, 400,
                                             &stopped, false, &corners);
        if (s2 && w.split)
            freeKept = b.kept.Segments.size();
        ASSERT_EQ(s1 == nullptr, s2 == nullptr);
        ExpectSameWalls(b.kept, b.whole, "after wall " + std::to_string(b.whole.SegmentCount()));
        if (::testing::Test::HasFailure())
            return;
    }
}

std::vector<Wall> Room(const std::vector<Point3>& pts, double thickness)
{
    std::vector<Wall> out;
    for (std::size_t i = 0; i < pts.size(); ++i)
        out.push_back({pts[i], pts[(i + 1) % pts.size()], 0, thickness, 0});
    return out;
}

}  // namespace

TEST(AppendedCorners, FixtureRoomsKeepTheCornersOfTheWholePass)
{
    struct Case {
        const char* name;
        std::vector<Wall> walls;
    };
    std::vector<Case> cases;
    cases.push_back({"rectangle", Room({P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000)}, 150)});
    cases.push_back({"L shape", Room({P(0, 0), P(4000, 0), P(4000, 2000), P(2000, 2000), P(2000, 4000), P(0, 4000)},
                                     100)});
    cases.push_back({"rectangle drawn clockwise", Room({P(0, 0), P(0, 3000), P(4000, 3000), P(4000, 0)}, 150)});
    // A wall in line with the next, a wall of no thickness, and open ends.
    cases.push_back({"in line and thin",
                     {{P(0, 0), P(1000, 0), 0, 100, 0},
                      {P(1000, 0), P(2000, 0), 0, 100, 0},
                      {P(2000, 0), P(2000, 1000), 0, 0, 0},
                      {P(2000, 1000), P(0, 1000), 0, 100, 0}}});
    // Free end corners that land on other walls' end points: the pass's
    // fallback, in the first pass after and in later ones.
    cases.push_back({"free corner on an end point",
                     {{P(0, 0), P(1000, 0), 0, 100, 0},
                      {P(5000, 0), P(1000, 100), 0, 100, 0},
                      {P(5000, 100), P(1000, -100), 0, 100, 0},
                      {P(3000, 3000), P(1000, -100), 0, 100, 0},
                      {P(1000, 0), P(1000, 2000), 0, 100, 0},
                      {P(-100, 7000), P(0, 0), 0, 100, 0}}});
    // Two walls ending at the same point, two starting at the same point.
    cases.push_back({"shared ends",
                     {{P(0, 0), P(1000, 0), 0, 100, 0},
                      {P(0, 500), P(1000, 0), 0, 100, 0},
                      {P(1000, 0), P(1000, 1000), 0, 100, 0},
                      {P(1000, 0), P(2000, 0), 0, 100, 0},
                      {P(2000, 0), P(0, 0), 0, 100, 0}}});
    // Divisions of another group, and a wall with the split flag that cuts
    // another where it meets it.
    cases.push_back({"groups and cuts",
                     {{P(0, 0), P(4000, 0), 0, 100, 0},
                      {P(4000, 0), P(4000, 3000), 0, 100, 0},
                      {P(2000, 0), P(2000, 3000), 1, 100, 0},
                      {P(4000, 3000), P(0, 3000), 0, 100, 0},
                      {P(500, 500), P(1500, 500), 0, 0, 7},
                      {P(0, 3000), P(0, 0), 1, 100, 0},
                      {P(1000, 3000), P(1000, 0), 1, 120, 0}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Both b;
        Append(b, c.walls);
        if (std::string(c.name) == "free corner on an end point") {
            EXPECT_GT(b.fallbacks, 0) << "the fixture no longer reaches the fallback";
        }
    }
}

TEST(AppendedCorners, RandomWallsOnACoarseGridKeepTheCornersOfTheWholePass)
{
    // Points on a 100 mm grid and thicknesses of 0, 50 and 100 mm make ends,
    // corners and starts meet often; every other room is on a 37 mm grid
    // with thicknesses of 60 to 180 mm, where free corners seldom land on
    // ends (a wall of no thickness has its end as its free corner).
    std::mt19937 random(5);
    int withFallback = 0, plain = 0;
    for (int round = 0; round < 60; ++round) {
        std::uniform_int_distribution<int> coordinate(-5, 5), thickness(0, 2), count(2, 40), odds(0, 9);
        std::vector<Wall> walls;
        const double step = round % 2 == 0 ? 100.0 : 37.0;
        const double thick = round % 2 == 0 ? 50.0 : 60.0;
        Point3 at = P(step * coordinate(random), step * coordinate(random));
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            Wall w;
            // Mostly chained walls, some starting anywhere.
            w.start = odds(random) < 7 ? at : P(step * coordinate(random), step * coordinate(random));
            w.end = P(step * coordinate(random), step * coordinate(random));
            w.thickness = thick * (thickness(random) + (round % 2 == 0 ? 0 : 1));
            w.group = odds(random) == 0 ? 3 : 0;
            w.split = round % 4 == 0 && odds(random) < 3 ? 1 : 0;
            walls.push_back(w);
            at = w.end;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        Both b;
        Append(b, walls);
        if (HasFailure())
            return;
        (b.fallbacks > 0 ? withFallback : plain) += 1;
    }
    // Both kinds of room were tried.
    EXPECT_GT(withFallback, 5);
    EXPECT_GT(plain, 5);
}

TEST(AppendedCorners, ABlockReadsIntoTheWallsOfTheWholePassAfterEachWall)
{
    // The reader's walls against the same walls added one by one, each
    // followed by the whole pass, then the outlines built once.
    const std::vector<Wall> walls = {{P(0, 0), P(4000, 0), 0, 150, 0},    {P(4000, 0), P(4000, 100), 0, 100, 0},
                                     {P(4000, 100), P(4100, 3000), 0, 0, 0}, {P(4100, 3000), P(0, 3000), 0, 150, 0},
                                     {P(0, 3000), P(0, 0), 0, 150, 0},     {P(2000, 0), P(2000, 1500), 0, 80, 2},
                                     {P(3850, 150), P(4000, 0), 0, 150, 0}};
    TWalls source;
    for (const Wall& w : walls)
        source.AddSegment(w.start, w.end, w.split, w.thickness, 2600, w.group);
    TMemoryStream block;
    ASSERT_TRUE(source.SaveToStream(&block, 104));

    TWalls want;
    for (const TWallSegment* s : source.Segments)
        want.AddSegment(s->StartPoint, s->EndPoint, s->SplitFlag, s->Thickness, s->Height, s->GroupId, false);
    BuildRoomOutlines(&want);

    block.SetPosition(0);
    TWalls got;
    ASSERT_TRUE(got.LoadFromStream(&block, 104));
    ExpectSameWalls(got, want, "read");
    for (std::size_t i = 0; i < want.FloorPolygons.size() && i < got.FloorPolygons.size(); ++i) {
        ASSERT_EQ(got.FloorPolygons[i].size(), want.FloorPolygons[i].size());
        for (std::size_t j = 0; j < want.FloorPolygons[i].size(); ++j)
            EXPECT_TRUE(Same(got.FloorPolygons[i][j], want.FloorPolygons[i][j]));
    }
}
