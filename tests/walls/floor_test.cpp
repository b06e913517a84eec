#include <gtest/gtest.h>

#include <cmath>

#include "geometry/PlanGeometry.h"
#include "model3d/Face3D.h"
#include "walls/PolygonPredicates.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

std::vector<Point3> Square(double x0, double y0, double x1, double y1)
{
    return {P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1)};
}

// ---- predicates ----

TEST(PolygonPredicates, VerticesEdgesAndTolerance)
{
    const auto sq = Square(0, 0, 10, 10);
    const std::vector<std::vector<Point3>> list{sq};
    EXPECT_TRUE(PointOnPolygonOutline(10, 10, sq));
    EXPECT_TRUE(IsPointInOrOnPolygon(list, 10, 10, 0));
    EXPECT_TRUE(IsPointInOrOnPolygon(list, 0, 0, 0));
    EXPECT_TRUE(PointInPolygon(5, 5, sq));
    EXPECT_FALSE(PointInPolygon(15, 5, sq));

    struct Case {
        double x, y;
        bool on;
    };
    const Case cases[] = {
        {5, 0.0000005, true},  {5, -0.0000005, true}, {5, 0.000002, false},
        {10.0000005, 3, true}, {10.000002, 3, false}, {5, 5, false},
        {-0.0000005, 0, true}, {11, 0, false},        {10.0000005, 10.0000005, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointOnPolygonOutline(c.x, c.y, sq), c.on) << c.x << "," << c.y;

    EXPECT_FALSE(IsPointInOrOnPolygon(list, 5, 5, -1));
    EXPECT_FALSE(IsPointInOrOnPolygon(list, 5, 5, 1));
    EXPECT_FALSE(PointOnPolygonOutline(5, 0, {P(0, 0), P(10, 0)}));   // fewer than 3 points
}

TEST(PolygonPredicates, PolygonInsidePolygon)
{
    const auto outer = Square(0, 0, 100, 100);
    EXPECT_TRUE(PolygonInsidePolygon(Square(10, 10, 20, 20), outer));
    EXPECT_TRUE(PolygonInsidePolygon(Square(0, 0, 50, 100), outer));   // sharing edges
    EXPECT_TRUE(PolygonInsidePolygon(outer, outer));
    EXPECT_FALSE(PolygonInsidePolygon(outer, Square(10, 10, 20, 20)));
    EXPECT_FALSE(PolygonInsidePolygon(Square(90, 90, 110, 110), outer));
    // An L; a square over its notch has all corners on the L but an edge
    // midpoint outside.
    const std::vector<Point3> L{P(0, 0), P(100, 0), P(100, 50), P(50, 50), P(50, 100), P(0, 100)};
    EXPECT_FALSE(PolygonInsidePolygon({P(0, 0), P(100, 0), P(100, 50), P(50, 100), P(0, 100)}, L));
    EXPECT_TRUE(PolygonInsidePolygon(Square(0, 0, 50, 50), L));
}

// ---- room outlines ----

TEST(RoomOutlines, RectangleGivesOneClockwisePolygon)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    ASSERT_EQ(w.GetFloorPolygonCount(), 1);
    const auto& poly = w.FloorPolygons[0];
    ASSERT_EQ(poly.size(), 4u);
    EXPECT_LT(PolygonSignedArea(poly), 0.0);
    EXPECT_DOUBLE_EQ(PolygonSignedArea(poly), -12000000.0);
    EXPECT_EQ(w.FloorPolygonLevels[0], 0);
    EXPECT_EQ(w.GetFloorTileAngle(0), 0.0f);
    EXPECT_TRUE(w.GetInnerPolygons(0).empty());
    for (const Point3& p : poly)
        EXPECT_EQ(p.z, 0.0);
}

TEST(RoomOutlines, DivisionLineAcrossTheRoomGivesTwoPolygons)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    w.SetFloorTileAngle(0, 45.0f);
    w.AddSegment(P(2000, 0), P(2000, 3000), 1, 0, 2600, 2);
    ASSERT_EQ(w.GetFloorPolygonCount(), 2);
    double total = 0;
    for (int i = 0; i < 2; ++i) {
        const double a = PolygonSignedArea(w.FloorPolygons[static_cast<std::size_t>(i)]);
        EXPECT_DOUBLE_EQ(a, -6000000.0);
        total += a;
        // Both halves keep the angle of the room they were cut from.
        EXPECT_EQ(w.GetFloorTileAngle(i), 45.0f) << i;
        EXPECT_EQ(w.OutlineMap.at(i), 0);
    }
    EXPECT_DOUBLE_EQ(total, -12000000.0);
    // Unchanged polygons find themselves again on the next build.
    w.SetFloorTileAngle(1, 30.0f);
    w.AddSegment(P(500, 500), P(600, 500), 0, 0, 2600, 1);   // a loose division, no face
    ASSERT_EQ(w.GetFloorPolygonCount(), 2);
    EXPECT_EQ(w.GetFloorTileAngle(0), 45.0f);
    EXPECT_EQ(w.GetFloorTileAngle(1), 30.0f);
}

// Four division lines drawn as a closed square inside the room.
void AddZone(TWalls& w, double x0, double y0, double x1, double y1)
{
    const auto sq = Square(x0, y0, x1, y1);
    for (std::size_t i = 0; i < 4; ++i)
        w.AddSegment(sq[i], sq[(i + 1) % 4], 1, 0, 2600, 2);
}

TEST(RoomOutlines, NestedZonesGetLevelsAndDirectChildren)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    AddZone(w, 500, 500, 3500, 2500);
    ASSERT_EQ(w.GetFloorPolygonCount(), 2);
    EXPECT_EQ(w.FloorPolygonLevels[0], 0);
    EXPECT_EQ(w.FloorPolygonLevels[1], 1);
    for (const Point3& p : w.FloorPolygons[1])
        EXPECT_EQ(p.z, 1.0);
    EXPECT_EQ(w.GetInnerPolygons(0), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(w.GetMaxFloorLevel(), 1.0);

    AddZone(w, 1000, 1000, 2000, 2000);
    ASSERT_EQ(w.GetFloorPolygonCount(), 3);
    EXPECT_EQ(w.FloorPolygonLevels[2], 2);
    for (const Point3& p : w.FloorPolygons[2])
        EXPECT_EQ(p.z, 2.0);
    EXPECT_EQ(w.GetInnerPolygons(0), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(w.GetInnerPolygons(1), (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(w.GetInnerPolygons(2).empty());

    // The innermost polygon holding a point wins.
    EXPECT_EQ(w.FindFloorPolygonAt(1500, 1500), 2);
    EXPECT_EQ(w.FindFloorPolygonAt(3000, 2000), 1);
    EXPECT_EQ(w.FindFloorPolygonAt(200, 200), 0);
    EXPECT_EQ(w.FindFloorPolygonAt(-50, 200), -1);

    std::vector<std::vector<Punkt>> lines;
    const int idx = w.CollectFloorDivisions(lines, 9);   // segment 9: second zone's second side
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(idx, 5);
    EXPECT_DOUBLE_EQ(lines[0][0].z, 0.002);   // one millimetre per level
    EXPECT_DOUBLE_EQ(lines[0][0].x, -0.5);
    EXPECT_DOUBLE_EQ(lines[0][1].x, -3.5);
}

TEST(RoomOutlines, ClearForgetsTheFloor)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    w.SetFloorTileAngle(0, 45.0f);
    w.Clear();
    EXPECT_EQ(w.GetFloorPolygonCount(), 0);
    // The same room again starts with angle 0, not the angle of the old floor.
    AddRectangle(w, 4000, 3000, 100);
    ASSERT_EQ(w.GetFloorPolygonCount(), 1);
    EXPECT_EQ(w.GetFloorTileAngle(0), 0.0f);
    EXPECT_TRUE(w.OutlineMap.empty());
}

TEST(RoomOutlines, DanglingDivisionDoesNotOpenTheRoom)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    w.AddSegment(P(2000, 0), P(2000, 1500), 1, 0, 2600, 2);
    EXPECT_EQ(w.SegmentCount(), 6);   // the bottom wall was cut where it starts
    ASSERT_EQ(w.GetFloorPolygonCount(), 1);
    EXPECT_DOUBLE_EQ(PolygonSignedArea(w.FloorPolygons[0]), -12000000.0);

    std::vector<std::vector<Punkt>> lines;
    EXPECT_EQ(w.CollectFloorDivisions(lines, 4), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0][0].z, 0.0);
}

TEST(RoomOutlines, OpenWallsGiveNoPolygon)
{
    TWalls w;
    w.AddSegment(P(0, 0), P(4000, 0), 0, 100, 2600, 0);
    w.AddSegment(P(4000, 0), P(4000, 3000), 0, 100, 2600, 0);
    EXPECT_EQ(w.GetFloorPolygonCount(), 0);
}

TEST(RoomOutlines, LShapeTessellatesToItsArea)
{
    TWalls w;
    AddLShape(w, 100);
    ASSERT_EQ(w.GetFloorPolygonCount(), 1);
    EXPECT_EQ(w.FloorPolygons[0].size(), 6u);
    int count = -1;
    const std::vector<TFace3D> faces = w.TessellateFloorPolygon(0, count);
    EXPECT_EQ(count, static_cast<int>(faces.size()));
    EXPECT_EQ(count, 4);
    double area = 0;
    for (const TFace3D& f : faces) {
        const Point3& a = f.Corners[0];
        const Point3& b = f.Corners[1];
        const Point3& c = f.Corners[2];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    EXPECT_DOUBLE_EQ(area, 12000000.0);

    count = -1;
    EXPECT_TRUE(w.TessellateFloorPolygon(1, count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(w.TessellateFloorPolygon(-1, count).empty());
}

TEST(RoomOutlines, MoveToOrigin)
{
    TWalls w;
    AddRoom(w, {P(500, -200), P(4500, -200), P(4500, 3000), P(500, 3000)}, 0);
    w.Segments[2]->StartPoint.z = 100.0;
    w.MoveToOrigin();
    EXPECT_TRUE(SameXYZ(w.Segments[0]->StartPoint, P(0, 0)));
    EXPECT_TRUE(SameXYZ(w.Segments[1]->EndPoint, P(4000, 3200)));
    EXPECT_EQ(w.Segments[2]->StartPoint.z, 100.0);   // only negative z is raised
    EXPECT_FLOAT_EQ(w.GetExtentX(), 4000.0f);
    EXPECT_FLOAT_EQ(w.GetExtentY(), 3200.0f);

    TWalls t;
    AddRoom(t, {P(500, -200), P(4500, -200), P(4500, 3000), P(500, 3000)}, 100);
    t.MoveToOrigin();
    // The outer corners reach 0, so the wall lines sit one thickness in.
    EXPECT_TRUE(SameXYZ(t.Segments[0]->StartPoint, P(100, 100)));
    EXPECT_TRUE(Near(t.Segments[0]->CornerAtStart, 0, 0));
    ASSERT_EQ(t.GetFloorPolygonCount(), 1);
}

// ---- floor and wall-division queries in plan space ----

TEST(FloorQueries, PointsAndPolygonsOnTheFloor)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    EXPECT_FALSE(w.IsPointOnFloor(2000, 1500, 0));   // no region yet
    const int view = 1;
    w.UpdateRegions(&view);
    EXPECT_TRUE(w.IsPointOnFloor(2000, 1500, 0));
    // The floor starts 3 units inside the walls.
    EXPECT_FALSE(w.IsPointOnFloor(2000, 1, 0));
    EXPECT_FALSE(w.IsPointOnFloor(2000, 1, 1));
    EXPECT_TRUE(w.IsPointOnFloor(2000, 1, 2));
    EXPECT_TRUE(w.IsPointOnFloor(2000, 1, -2));

    // View coordinates: metres, x negated.
    EXPECT_TRUE(w.IsPolygonInsideFloor({Punkt(-1, 1, 0), Punkt(-2, 1, 0), Punkt(-2, 2, 0)}));
    EXPECT_FALSE(w.IsPolygonInsideFloor({Punkt(-1, 1, 0), Punkt(-2, 1, 0)}));
    EXPECT_FALSE(w.IsPolygonInsideFloor({Punkt(-1, -0.05, 0), Punkt(-2, -0.05, 0), Punkt(-2, 1, 0),
                                         Punkt(-1, 1, 0)}));
}

TEST(FloorQueries, WallDivisionRectangles)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    // A wall division from the left wall into the room; the left wall is cut
    // where it starts.
    w.AddSegment(P(0, 1500), P(1500, 1500), 1, 0, 2600, 1);
    // One that starts in the middle of the room touches no wall end.
    w.AddSegment(P(2500, 1000), P(2500, 2000), 0, 0, 2600, 1);
    std::vector<std::vector<Punkt>> rects;
    const int first = w.FindNextSegmentOfGroup(1, -1);
    const int second = w.FindNextSegmentOfGroup(1, first);
    EXPECT_EQ(w.CollectWallDivisions(rects, first), 0);
    ASSERT_EQ(rects.size(), 1u);
    const auto& r = rects[0];
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], Punkt(-0.0, 1.5, 0));
    EXPECT_DOUBLE_EQ(r[1].x, 0.1);
    EXPECT_DOUBLE_EQ(r[1].y, 1.5);
    EXPECT_DOUBLE_EQ(r[2].z, 2.6);
    EXPECT_DOUBLE_EQ(r[3].x, 0.0);
    EXPECT_DOUBLE_EQ(r[3].z, 2.6);
    EXPECT_EQ(w.CollectWallDivisions(rects, second), -1);
}

} // namespace
