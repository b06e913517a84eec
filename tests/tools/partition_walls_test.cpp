// The divide tool on a document without a renderer: wall divisions and
// floor divisions added with the mouse, the 80 mm rule, snapping, the
// parameters the divide dialog speaks (the selection replies, stepping,
// deleting), and the preview's styles, labels and marker figure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/PlanGeometry.h"
#include "tests/tools/plan_tool_fixture.h"
#include "tools/PartitionWalls.h"
#include "tools/ToolParameters.h"
#include "tests/document/document_access.h"

using namespace tooltest;
using tessavo::tools::CompoundTempObjectToDraw;
using tessavo::tools::NarzedziePartitionWalls;
using tessavo::tools::NearestTileGridCorner;
using tessavo::tools::Temp3DLineToDraw;
using tessavo::tools::Temp3DMeasuringLineToDraw;
using tessavo::tools::ToolParameterError;

namespace {

constexpr double kPi = 3.14159265358979323846;

Punkt Polar(const Punkt& from, double degrees, double length)
{
    const double r = degrees * kPi / 180.0;
    return from + Punkt(length * std::cos(r), length * std::sin(r), 0.0);
}

void ExpectNear(const Punkt& a, const Punkt& b, double tolerance = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class PartitionTest : public PlanToolTest {
protected:
    void SetUp() override
    {
        PlanToolTest::SetUp();
        BuildRoom();
    }

    void Down(const Punkt& p, MouseButton b = MouseButton::Left)
    {
        const auto [x, y] = Pixel(p);
        tool.OnMouseDown(Press(x, y, b));
    }
    void Up(const Punkt& p, MouseButton b = MouseButton::Left)
    {
        const auto [x, y] = Pixel(p);
        tool.OnMouseUp(Press(x, y, b));
    }
    void Move(const Punkt& p)
    {
        const auto [x, y] = Pixel(p);
        tool.OnMouseMove(At(x, y));
    }
    void Click(const Punkt& p)
    {
        Down(p);
        Up(p);
    }
    // One floor division as its own chain: click, move, click, right click.
    void FloorDivision(const Punkt& a, const Punkt& b)
    {
        Move(a);
        Click(a);
        Move(b);
        Click(b);
        Down(b, MouseButton::Right);
        Up(b, MouseButton::Right);
    }
    std::string Selection() { return tool.GetParameter("ZAZNACZENIE"); }
    void Select(const std::string& value) { tool.SetParameter("ZAZNACZENIE", value); }

    NarzedziePartitionWalls tool{&doc, &host};
};

}  // namespace

// ---- wall mode ----

TEST_F(PartitionTest, WallDivisionKeeps80MillimetresFromEnds)
{
    tool.SetParameter("CODZIELIMY", "SCIANY");
    EXPECT_EQ(tool.GetParameter("CODZIELIMY"), "SCIANY");
    EXPECT_EQ(Selection(), "NIEMA");
    // Wall 0 runs from (0, 0) to (4000, 0) and meets wall 1 at (4000, 0);
    // the clicks fall 30 mm inside the room, the point is taken on the wall.
    Click(Plan(4000 - 79, 30));
    EXPECT_EQ(Count(1), 0);
    Click(Plan(4000 - 81, 30));
    ASSERT_EQ(Count(1), 1);
    EXPECT_EQ(Count(0), 5);  // the wall is cut at the division
    const int index = Walls()->FindNextSegmentOfGroup(1, -1);
    const TWallSegment* division = Walls()->GetSegment(static_cast<unsigned>(index));
    EXPECT_NEAR(division->StartPoint.x, 4000 - 81, 1e-6);
    EXPECT_NEAR(division->StartPoint.y, 0.0, 1e-6);
    // 3 mm into the room, at right angles to the wall.
    EXPECT_NEAR(division->EndPoint.x, 4000 - 81, 1e-6);
    EXPECT_NEAR(division->EndPoint.y, 3.0, 1e-6);
    EXPECT_EQ(division->Thickness, 0.0f);
    EXPECT_EQ(division->Height, 1.0f);
    EXPECT_EQ(tool.SelectedDivision, index);
    EXPECT_EQ(Selection(), "JEDYNY");
    EXPECT_EQ(host.divideRefreshes, 1);
    EXPECT_TRUE(doc.Edits().Modified());  // closing must ask

    // 50 mm from that division, or on it: nothing.
    Click(Plan(4000 - 131, 30));
    Click(Plan(4000 - 81, 30));
    EXPECT_EQ(Count(1), 1);

    // On wall 1, whose direction is 90 degrees, the division points into the room too.
    Click(Plan(3970, 1500));
    ASSERT_EQ(Count(1), 2);
    const TWallSegment* second = Walls()->GetSegment(static_cast<unsigned>(tool.SelectedDivision));
    EXPECT_NEAR(second->StartPoint.x, 4000.0, 1e-6);
    EXPECT_NEAR(second->EndPoint.x, 3997.0, 1e-6);
    EXPECT_NEAR(second->EndPoint.y, 1500.0, 1e-6);
    EXPECT_EQ(Selection(), "OSTATNI");
    // Releases do nothing in wall mode.
    Up(Plan(2000, 30));
    EXPECT_EQ(Count(1), 2);
}

TEST_F(PartitionTest, WallModeIgnoresDivisionsAndBareFloor)
{
    // A floor division across the room's middle, then wall mode.
    FloorDivision(Plan(1000, 1500), Plan(3000, 1500));
    ASSERT_EQ(Count(2), 1);
    tool.SetParameter("CODZIELIMY", "SCIANY");
    Click(Plan(2000, 1510));  // on the floor division
    Click(Plan(2000, 1000));  // on the floor alone
    EXPECT_EQ(Count(1), 0);
}

TEST_F(PartitionTest, DeletingTheOnlyWallDivisionJoinsTheWall)
{
    tool.SetParameter("CODZIELIMY", "SCIANY");
    Click(Plan(2000, 30));
    ASSERT_EQ(Count(1), 1);
    ASSERT_EQ(Count(0), 5);
    doc.Edits().ClearModified();
    Select("KASUJ");
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(Count(0), 4);
    const TWallSegment* joined = Walls()->GetSegment(static_cast<unsigned>(Walls()->FindSegmentAtPoint(Plan(2000, 0))));
    ASSERT_NE(joined, nullptr);
    EXPECT_NEAR(std::fabs(joined->EndPoint.x - joined->StartPoint.x), 4000.0, 1e-6);
    EXPECT_EQ(tool.SelectedDivision, -1);
    EXPECT_EQ(Selection(), "NIEMA");
    EXPECT_TRUE(doc.Edits().Modified());
    // With nothing selected KASUJ deletes nothing.
    Select("KASUJ");
    EXPECT_EQ(Count(0), 4);
}

// ---- floor mode ----

TEST_F(PartitionTest, FloorChainWithClickRule)
{
    EXPECT_EQ(tool.GetParameter("CODZIELIMY"), "PODLOGI");
    const Punkt a = Plan(1000, 1000);
    const auto [ax, ay] = Pixel(a);
    Move(a);
    Click(a);
    EXPECT_TRUE(tool.Drawing);
    EXPECT_EQ(tool.GetTempObjects(), tool.FloorDrawingView());
    tool.OnMouseMove(At(ax + 10, ay + 10));  // exactly 20 pixels: still a click
    tool.OnMouseDown(Press(ax + 10, ay + 10));
    tool.OnMouseUp(Press(ax + 10, ay + 10));
    EXPECT_EQ(Count(2), 0);

    const Punkt b = Plan(1000, 2234);
    Move(b);
    Click(b);
    ASSERT_EQ(Count(2), 1);
    const int first = Walls()->FindNextSegmentOfGroup(2, -1);
    const TWallSegment* d = Walls()->GetSegment(static_cast<unsigned>(first));
    EXPECT_NEAR(d->StartPoint.y, 1000.0, 1e-6);
    EXPECT_NEAR(d->EndPoint.y, 2234.0, 1e-6);  // no rounding to whole metres
    EXPECT_EQ(d->Thickness, 0.0f);
    EXPECT_EQ(d->Height, 1.0f);
    EXPECT_EQ(tool.SelectedDivision, first);
    EXPECT_EQ(host.divideRefreshes, 1);
    EXPECT_TRUE(doc.Edits().Modified());

    // The chain goes on from the end; a release 5 mm from it adds nothing.
    const auto [bx, by] = Pixel(b);
    tool.OnMouseDown(Press(bx, by));
    tool.OnMouseMove(At(bx + 200, by));
    tool.OnMouseMove(At(bx + 5, by));
    tool.OnMouseUp(Press(bx + 5, by));
    EXPECT_EQ(Count(2), 1);
    const Punkt c = Plan(2500, 2234);
    Move(c);
    Click(c);
    ASSERT_EQ(Count(2), 2);
    EXPECT_EQ(Walls()->GetSegment(static_cast<unsigned>(tool.SelectedDivision))->StartPoint, d->EndPoint);

    // Any parameter set ends the chain.
    EXPECT_TRUE(tool.Drawing);
    Select("OSTATNI");
    EXPECT_FALSE(tool.Drawing);
    EXPECT_EQ(tool.GetTempObjects(), tool.FloorIdleView());
}

TEST(PartitionSnapping, DirectionsAndWallPoints)
{
    TObjectsManager doc;
    TObjectsManagerTestAccess::Walls(doc)->AddSegment(P(0, 0), P(4000, 0), 0, 150.0, 2600.0, 0);
    NarzedziePartitionWalls tool(&doc, nullptr);
    // No tile grid, no wall point near: 13 degrees turns to 15, 11 stays,
    // and the length is not rounded.
    const Punkt S(-2.0, 1.5, 0.0);
    struct Case {
        double angle, expected;
    };
    for (const Case c : {Case{13.0, 15.0}, Case{11.0, 11.0}, Case{-92.5, -90.0}, Case{136.0, 135.0}}) {
        tool.StartPoint = S;
        tool.EndPoint = Polar(S, c.angle, 1.2345);
        tool.SnapEndPoint();
        const Punkt d = tool.EndPoint - S;
        EXPECT_NEAR(std::atan2(d.y, d.x) * 180.0 / kPi, c.expected, 1e-9) << c.angle;
        EXPECT_NEAR(Length(d), 1.2345 * std::cos((c.angle - c.expected) * kPi / 180.0), 1e-9) << c.angle;
    }
    // A direction far from any step: the end snaps to a wall end 3 cm away, not 5 cm.
    const Punkt end = Plan(4000, 0);  // the wall's end, (-4, 0) in the scene
    tool.StartPoint = Punkt(-2.0, 1.0, 0.0);
    tool.EndPoint = end + Punkt(0.0, 0.03, 0.0);
    tool.SnapEndPoint();
    ExpectNear(tool.EndPoint, end);
    EXPECT_EQ(tool.SnappedWall, 0);
    tool.SnappedWall = -1;
    tool.EndPoint = end + Punkt(0.0, 0.05, 0.0);
    tool.SnapEndPoint();
    ExpectNear(tool.EndPoint, end + Punkt(0.0, 0.05, 0.0));
    EXPECT_EQ(tool.SnappedWall, -1);
}

TEST(PartitionSnapping, TileGridCorners)
{
    // The grid runs through plan (150, 150) mm: scene (-0.15, 0.15).
    const Punkt origin(-0.15, 0.15, 0.0);
    struct Case {
        Punkt p;
        int w, h;
        double angle;
        bool snaps;
        Punkt corner;
    };
    const Case cases[] = {
        {origin + Punkt(0.30 + 0.020, 0.0, 0.0), 300, 300, 0.0, true, origin + Punkt(0.30, 0.0, 0.0)},
        {origin + Punkt(0.30 + 0.025, 0.0, 0.0), 300, 300, 0.0, false, {}},
        {origin + Punkt(0.60, 0.30 - 0.022, 0.0), 300, 300, 0.0, true, origin + Punkt(0.60, 0.30, 0.0)},
        {origin + Punkt(0.01, -0.01, 0.0), 300, 600, 0.0, true, origin},
        {origin + Punkt(0.31, 0.61, 0.0), 300, 600, 0.0, true, origin + Punkt(0.30, 0.60, 0.0)},
        {origin + Punkt(0.31, 0.31, 0.0), 300, 600, 0.0, false, {}},  // halfway along the long side
        // Turned by 90 degrees: the 300 mm side runs along the scene's -y.
        {origin + Punkt(0.001, -0.301, 0.0), 300, 600, 90.0, true, origin + Punkt(0.0, -0.30, 0.0)},
        {origin + Punkt(0.0, 0.0, 0.0), 200, 200, 30.0, true, origin},
        {Punkt(), 0, 300, 0.0, false, {}},
    };
    for (const Case& c : cases) {
        Punkt corner(9, 9, 9);
        EXPECT_EQ(NearestTileGridCorner(c.p, c.w, c.h, c.angle, corner), c.snaps) << c.p.x << " " << c.p.y;
        if (c.snaps)
            ExpectNear(corner, c.corner, 1e-9);
    }
}

// ---- parameters ----

TEST_F(PartitionTest, SelectionRepliesAndSteps)
{
    FloorDivision(Plan(500, 500), Plan(1500, 500));
    FloorDivision(Plan(500, 1500), Plan(1500, 1500));
    FloorDivision(Plan(500, 2500), Plan(1500, 2500));
    ASSERT_EQ(Count(2), 3);
    std::vector<int> indices;
    for (int i = Walls()->FindNextSegmentOfGroup(2, -1); i != -1; i = Walls()->FindNextSegmentOfGroup(2, i))
        indices.push_back(i);

    struct Step {
        const char* value;
        int selected;  // position among the three, -1 none
        const char* reply;
    };
    const Step steps[] = {
        {"OSTATNI", 2, "OSTATNI"},    {"NASTEPNY", -1, "SRODKOWY"},  // past the last: nothing selected
        {"PIERWSZY", 0, "PIERWSZY"},  {"POPRZEDNI", -1, "SRODKOWY"},
        {"PIERWSZY", 0, "PIERWSZY"},  {"NASTEPNY", 1, "SRODKOWY"},
        {"POPRZEDNI", 0, "PIERWSZY"}, {"ostatni", -1, "SRODKOWY"},    // exact words only
    };
    for (const Step& s : steps) {
        Select(s.value);
        EXPECT_EQ(tool.SelectedDivision, s.selected < 0 ? -1 : indices[static_cast<std::size_t>(s.selected)])
            << s.value;
        EXPECT_EQ(Selection(), s.reply) << s.value;
    }

    // Deleting the middle one selects the first.
    Select("PIERWSZY");
    Select("NASTEPNY");
    doc.Edits().ClearModified();
    Select("KASUJ");
    EXPECT_EQ(Count(2), 2);
    EXPECT_EQ(tool.SelectedDivision, Walls()->FindNextSegmentOfGroup(2, -1));
    EXPECT_EQ(Selection(), "PIERWSZY");
    EXPECT_TRUE(doc.Edits().Modified());

    // Each mode has its own group: no wall divisions yet.
    tool.SetParameter("CODZIELIMY", "SCIANY");
    EXPECT_EQ(Selection(), "NIEMA");
    EXPECT_EQ(tool.SelectedDivision, -1);
    tool.SetParameter("CODZIELIMY", "sciany");  // not the word: floor mode
    EXPECT_EQ(tool.GetParameter("CODZIELIMY"), "PODLOGI");
    EXPECT_EQ(tool.SelectedDivision, Walls()->FindPreviousSegmentOfGroup(2, -1));
    tool.Reset();
    EXPECT_EQ(Selection(), "SRODKOWY");  // divisions there, none selected

    EXPECT_EQ(tool.GetParameter("WYSOKOSC"), "no such parameter");
    const bool wallMode = tool.WallMode;
    const int selected = tool.SelectedDivision;
    EXPECT_THROW(tool.SetParameter("Codzielimy", "SCIANY"), ToolParameterError);
    EXPECT_EQ(tool.WallMode, wallMode);
    EXPECT_EQ(tool.SelectedDivision, selected);
}

// ---- preview ----

TEST_F(PartitionTest, DivisionsAreDrawnInTheirStyles)
{
    FloorDivision(Plan(500, 500), Plan(1500, 500));
    FloorDivision(Plan(500, 1500), Plan(1500, 1500));
    Select("PIERWSZY");
    // Floor divisions: one pair of lines each, the selected one red with a
    // light red line on top.
    CompoundTempObjectToDraw* divisions = tool.DivisionsOverlay();
    ASSERT_EQ(divisions->Count(), 4);
    auto colour = [&](int i) {
        auto* l = static_cast<Temp3DLineToDraw*>(divisions->GetItem(i));
        return std::vector<int>{l->Red(), l->Green(), l->Blue(), l->Alpha(), static_cast<int>(l->Width())};
    };
    EXPECT_EQ(colour(0), (std::vector<int>{255, 128, 128, 64, 5}));
    EXPECT_EQ(colour(1), (std::vector<int>{255, 192, 192, 96, 3}));
    EXPECT_EQ(colour(2), (std::vector<int>{128, 128, 255, 64, 5}));
    EXPECT_EQ(colour(3), (std::vector<int>{192, 192, 255, 96, 3}));

    // Wall divisions: closed rectangles of four pairs; selected, both lines red.
    tool.SetParameter("CODZIELIMY", "SCIANY");
    Click(Plan(2000, 30));
    tool.UpdatePartitionPreview(false);
    ASSERT_EQ(divisions->Count(), 8);
    EXPECT_EQ(colour(0), (std::vector<int>{255, 128, 128, 64, 5}));
    EXPECT_EQ(colour(1), (std::vector<int>{255, 128, 128, 96, 3}));
    auto* firstEdge = static_cast<Temp3DLineToDraw*>(divisions->GetItem(0));
    // The first edge closes the outline: from the last point to the first.
    EXPECT_NEAR(firstEdge->First().z, 2.6, 1e-6);
    EXPECT_NEAR(firstEdge->Second().z, 0.0, 1e-6);
    // The wall mode shows the divisions and the wall marks only.
    EXPECT_EQ(tool.GetTempObjects(), tool.WallModeView());
    EXPECT_EQ(tool.WallModeView()->Count(), 2);
}

TEST_F(PartitionTest, SegmentLengthToHalfMillimetres)
{
    struct Case {
        double length;
        const char* label;
    };
    for (const Case c : {Case{1.23426, "1234.5"}, Case{1.23424, "1234.0"}, Case{0.5, "500.0"}}) {
        tool.Drawing = true;
        tool.StartPoint = Plan(1000, 1000);
        tool.EndPoint = tool.StartPoint + Punkt(0.0, c.length, 0.0);
        tool.UpdatePartitionPreview(true);
        EXPECT_EQ(Labels(tool.SegmentOverlay()), (std::vector<std::string>{c.label}));
        ASSERT_EQ(tool.SegmentOverlay()->Count(), 3);
        auto* length = static_cast<Temp3DMeasuringLineToDraw*>(tool.SegmentOverlay()->GetItem(2));
        EXPECT_EQ(length->Red() + length->Green() + length->Blue(), 3 * 255);
        EXPECT_NEAR(length->First().z, 0.01, 1e-9);
    }
    // Without a point: no segment and no figure; the divisions are still built.
    tool.UpdatePartitionPreview(false);
    EXPECT_EQ(tool.SegmentOverlay()->Count(), 0);
    EXPECT_EQ(tool.CursorOverlay()->Count(), 0);
}

TEST_F(PartitionTest, WallMarksMeasureTheRoomWall)
{
    // Wall 1 runs 3000 mm from (4000, 0) to (4000, 3000).
    tool.StartPoint = Plan(4000, 1000);
    tool.UpdatePartitionPreview(true);
    EXPECT_EQ(Labels(tool.WallMarkerOverlay()), (std::vector<std::string>{"1000", "2000"}));
    std::vector<Temp3DLineToDraw*> lines;
    CollectLines(tool.WallMarkerOverlay(), lines);
    // Floor mode: a star of five pairs, the two dimension lines, the tall
    // mark (0.2 m above the wall) and the top line (1.2 x the thickness).
    ASSERT_EQ(lines.size(), 10u + 2u + 4u);
    const Temp3DLineToDraw* tall = lines[12];
    EXPECT_NEAR(tall->Second().z - tall->First().z, 2.6 + 0.2, 1e-6);
    const Temp3DLineToDraw* top = lines[14];
    EXPECT_NEAR(Length(top->Second() - top->First()), 1.2 * 0.15, 1e-6);
    // Across the wall's thickness: outside the room (plan x beyond 4000).
    EXPECT_LT(top->Second().x, top->First().x);

    // In wall mode there is no star.
    tool.SetParameter("CODZIELIMY", "SCIANY");
    tool.StartPoint = Plan(4000, 1000);
    tool.UpdatePartitionPreview(true);
    lines.clear();
    CollectLines(tool.WallMarkerOverlay(), lines);
    EXPECT_EQ(lines.size(), 2u + 4u);
}

TEST_F(PartitionTest, MarkerFigureStaysOnTheFloor)
{
    const std::vector<Punkt> outline = tool.BuildMarkerOutline(Punkt(1, 2, 0.5), 0.08, 0.03, 0);
    ASSERT_EQ(outline.size(), 22u);
    ExpectNear(outline[0], Punkt(1 + 0.03 + 0.08, 2 + 0.06, 0.5));
    const std::vector<Punkt> turned = tool.BuildMarkerOutline(Punkt(1, 2, 0.5), 0.08, 0.03, 90);
    ExpectNear(turned[0], Punkt(1 - 0.06, 2 + 0.03 + 0.08, 0.5));

    // In the open the figure keeps its angle.
    tool.StartPoint = Plan(2000, 1500);
    tool.UpdatePartitionPreview(true);
    EXPECT_EQ(tool.MarkerAngle, 45);
    ASSERT_EQ(tool.CursorOverlay()->Count(), 2 * 22 + 2 * 5);
    // In the room's corner at plan (0, 0) (scene (0, 0)), 45 degrees points
    // out of the room; the search turns the figure until it lies inside.
    tool.StartPoint = Plan(60, 60);
    tool.UpdatePartitionPreview(true);
    EXPECT_NE(tool.MarkerAngle, 45);
    EXPECT_TRUE(Walls()->IsPolygonInsideFloor(tool.BuildMarkerOutline(
        Punkt(tool.StartPoint.x, tool.StartPoint.y, 0.0), 0.08, 0.03, tool.MarkerAngle)));
    // Where it fits nowhere it keeps the last angle tried.
    const int before = tool.MarkerAngle;
    tool.StartPoint = Plan(-3000, -3000);
    tool.UpdatePartitionPreview(true);
    // Either side in turn, 5 degrees a step, 36 steps: the last try is +175.
    EXPECT_EQ(tool.MarkerAngle, WrapInt(before + 175, -180, 180));
}
