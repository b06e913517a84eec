// The draw-walls tool on a document without a renderer: its parameters, the
// snapping of the end point, the mouse chain (the 20 pixel click rule, the
// 1 cm release rule, the right button) and its preview.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/plan_tool_fixture.h"
#include "tools/DrawWalls.h"
#include "tools/ToolParameters.h"

using namespace tooltest;
using tessavo::tools::NarzedzieDrawWalls;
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

double AngleOf(const Punkt& d) { return std::atan2(d.y, d.x) * 180.0 / kPi; }

void ExpectNear(const Punkt& a, const Punkt& b, double tolerance = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

bool Finite(const Punkt& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class DrawWallsTest : public PlanToolTest {
protected:
    void SetUp() override
    {
        PlanToolTest::SetUp();
        BuildRoom();
    }

    void Down(const Punkt& p)
    {
        const auto [x, y] = Pixel(p);
        tool.OnMouseDown(Press(x, y));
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
    void MovePixels(int x, int y) { tool.OnMouseMove(At(x, y)); }
    void Click(const Punkt& p)
    {
        Down(p);
        Up(p);
    }
    int RoomWalls() { return Count(0); }

    NarzedzieDrawWalls tool{&doc, &host};
};

}  // namespace

// ---- parameters ----

TEST(DrawWallsParameters, RepliesAndValues)
{
    TObjectsManager doc;
    NarzedzieDrawWalls tool(&doc, nullptr);
    EXPECT_EQ(tool.GetParameter("WYSOKOSC"), "2600");
    EXPECT_EQ(tool.GetParameter("GRUBOSC"), "150");
    EXPECT_EQ(tool.GetParameter("wysokosc"), "no such parameter");
    EXPECT_EQ(tool.GetParameter(""), "no such parameter");

    struct Case {
        const char* name;
        const char* value;
        float height;
        float thickness;
    };
    const Case cases[] = {
        {"WYSOKOSC", "3100", 3100, 150},  {"WYSOKOSC", "", 3100, 150},   // empty: unchanged
        {"WYSOKOSC", "0", 1, 150},        {"WYSOKOSC", "-20", 1, 150},    // at least 1
        {"WYSOKOSC", "abc", 2600, 150},   {"WYSOKOSC", "12.5", 2600, 150},
        {"GRUBOSC", "0", 2600, 0},        {"GRUBOSC", "", 2600, 0},       // no bounds
        {"GRUBOSC", "x7", 2600, 150},     {"GRUBOSC", " 220 ", 2600, 220},
        {"GRUBOSC", "99999999999", 2600, 150},
    };
    for (const Case& c : cases) {
        tool.SetParameter(c.name, c.value);
        EXPECT_EQ(tool.WallHeight(), c.height) << c.name << " = '" << c.value << "'";
        EXPECT_EQ(tool.Thickness, c.thickness) << c.name << " = '" << c.value << "'";
    }
    EXPECT_EQ(tool.GetParameter("GRUBOSC"), "150");
    tool.SetParameter("WYSOKOSC", "2750");
    EXPECT_EQ(tool.GetParameter("WYSOKOSC"), "2750");
    // A name the tool does not know is refused before anything changes.
    EXPECT_THROW(tool.SetParameter("Wysokosc", "100"), ToolParameterError);
    EXPECT_EQ(tool.WallHeight(), 2750.0f);
    // Ending the tool keeps them.
    tool.Reset();
    EXPECT_EQ(tool.GetParameter("WYSOKOSC"), "2750");
}

// ---- snapping the end point ----

TEST(DrawWallsSnapping, DirectionsAndWholeMetres)
{
    TObjectsManager doc;  // no walls: nothing to snap onto but angles and lengths
    NarzedzieDrawWalls tool(&doc, nullptr);
    struct Case {
        double angle, length;        // where the end is drawn
        double snappedAngle, snappedLength;
    };
    const Case cases[] = {
        {44.0, 2.97, 45.0, 3.0 * std::cos(kPi / 180.0)},  // metre first, then projected
        {37.0, 4.03, 37.0, 4.0},                          // no step near: cut back all the same
        {37.0, 4.06, 37.0, 4.06},
        {2.0, 1.5, 0.0, 1.5 * std::cos(2.0 * kPi / 180.0)},
        {-91.0, 2.02, -90.0, 2.0 * std::cos(kPi / 180.0)},
        {10.0, 3.0, 10.0, 3.0},                           // 5 degrees from a step: stays
        {-133.0, 1.96, -135.0, 2.0 * std::cos(2.0 * kPi / 180.0)},
        {172.0, 5.049, 172.0, 5.0},
    };
    for (const Case& c : cases) {
        tool.StartPoint = Punkt(0.3, -0.2, 0.0);
        tool.EndPoint = Polar(tool.StartPoint, c.angle, c.length);
        tool.SnapEndPoint();
        const Punkt d = tool.EndPoint - tool.StartPoint;
        EXPECT_NEAR(AngleOf(d), c.snappedAngle, 1e-4) << c.angle << " " << c.length;
        EXPECT_NEAR(Length(d), c.snappedLength, 2e-6) << c.angle << " " << c.length;
        EXPECT_EQ(tool.SnappedWall, -1);
    }
    // Shorter than 5 cm: back onto the start.
    tool.EndPoint = Polar(tool.StartPoint, 20.0, 0.04);
    tool.SnapEndPoint();
    ExpectNear(tool.EndPoint, tool.StartPoint);
}

TEST_F(DrawWallsTest, EndAndStartSnapToWallEndsWithin8Centimetres)
{
    // From the room's middle towards the corner at plan (4000, 0): the
    // direction is far from any 15-degree step.
    const Punkt corner = Plan(4000, 0);
    tool.StartPoint = Plan(2000, 1500);
    tool.EndPoint = corner + Punkt(0.07, 0.0, 0.0);
    tool.SnapEndPoint();
    ExpectNear(tool.EndPoint, corner);
    EXPECT_EQ(tool.SnappedWall, 0);  // the end of wall 0 comes before the start of wall 1

    tool.SnappedWall = -1;
    tool.EndPoint = corner + Punkt(0.09, 0.0, 0.0);
    tool.SnapEndPoint();
    ExpectNear(tool.EndPoint, corner + Punkt(0.09, 0.0, 0.0));
    EXPECT_EQ(tool.SnappedWall, -1);

    tool.StartPoint = Plan(0, 3000) + Punkt(0.0, -0.05, 0.0);
    tool.SnapStartPoint();
    ExpectNear(tool.StartPoint, Plan(0, 3000));
    EXPECT_EQ(tool.SnappedWall, 2);
}

// ---- the mouse ----

TEST_F(DrawWallsTest, ClickRuleAndChain)
{
    const Punkt a = Plan(1000, 1000);
    const auto [ax, ay] = Pixel(a);
    Click(a);
    EXPECT_TRUE(tool.Drawing);
    EXPECT_TRUE(tool.ClickPending);
    EXPECT_EQ(RoomWalls(), 4);

    // 20 pixels (|dx| + |dy|) is still a click: a release there adds nothing.
    MovePixels(ax + 12, ay + 8);
    EXPECT_TRUE(tool.ClickPending);
    tool.OnMouseDown(Press(ax + 12, ay + 8));
    tool.OnMouseUp(Press(ax + 12, ay + 8));
    EXPECT_EQ(RoomWalls(), 4);

    // Farther: the second click adds the first wall.
    MovePixels(ax + 21, ay);
    EXPECT_FALSE(tool.ClickPending);
    const Punkt b = Plan(1000, 2000);
    Move(b);
    Click(b);
    ASSERT_EQ(RoomWalls(), 5);
    const TWallSegment* first = Walls()->Segments.back();
    EXPECT_NEAR(first->StartPoint.x, 1000.0, 1e-6);
    EXPECT_NEAR(first->StartPoint.y, 1000.0, 1e-6);
    EXPECT_NEAR(first->EndPoint.x, 1000.0, 1e-6);
    EXPECT_NEAR(first->EndPoint.y, 2000.0, 1e-6);
    EXPECT_EQ(first->GroupId, 0);
    EXPECT_EQ(first->Height, 2600.0f);
    EXPECT_EQ(first->Thickness, 150.0f);
    EXPECT_TRUE(doc.Edits().Modified());
    EXPECT_TRUE(tool.Drawing);

    // The chain goes on from the end, with the values set at that moment.
    tool.SetParameter("WYSOKOSC", "2400");
    tool.SetParameter("GRUBOSC", "100");
    const Punkt c = Plan(2500, 2000);
    Move(c);
    Click(c);
    ASSERT_EQ(RoomWalls(), 6);
    const TWallSegment* second = Walls()->Segments.back();
    EXPECT_EQ(second->StartPoint, first->EndPoint);
    EXPECT_EQ(second->Height, 2400.0f);
    EXPECT_EQ(second->Thickness, 100.0f);
    tool.SetParameter("WYSOKOSC", "3000");
    EXPECT_EQ(first->Height, 2600.0f);  // walls already added keep theirs
    EXPECT_GE(host.popupsHidden, 6);
}

TEST_F(DrawWallsTest, NewWallsTakeTheRoomsHeightUntilAnotherIsTyped)
{
    // A room 2500 mm high: the tool offers 2500 and draws 2500.
    Walls()->SetHeightOfAll(2500.0f);
    EXPECT_EQ(tool.GetParameter("WYSOKOSC"), "2500");
    Click(Plan(1000, 1000));
    Move(Plan(1000, 2000));
    Click(Plan(1000, 2000));
    ASSERT_EQ(RoomWalls(), 5);
    EXPECT_EQ(Walls()->Segments.back()->Height, 2500.0f);

    // A height typed in holds for the next walls, whatever the room's.
    tool.SetParameter("WYSOKOSC", "2200");
    Walls()->SetHeightOfAll(2700.0f);
    Move(Plan(2000, 2000));
    Click(Plan(2000, 2000));
    ASSERT_EQ(RoomWalls(), 6);
    EXPECT_EQ(Walls()->Segments.back()->Height, 2200.0f);

    // The room's own height typed in (the dialog sends back what it showed)
    // makes the tool follow the room again.
    tool.SetParameter("WYSOKOSC", "2700");
    Walls()->SetHeightOfAll(2400.0f);
    EXPECT_EQ(tool.GetParameter("WYSOKOSC"), "2400");
    Move(Plan(2000, 2500));
    Click(Plan(2000, 2500));
    ASSERT_EQ(RoomWalls(), 7);
    EXPECT_EQ(Walls()->Segments.back()->Height, 2400.0f);
}

TEST_F(DrawWallsTest, DragAddsOnReleaseUnlessWithinClickOrOneCentimetre)
{
    const Punkt a = Plan(1000, 1000);
    const auto [ax, ay] = Pixel(a);
    // Exactly 20 pixels of drag is a click.
    tool.OnMouseDown(Press(ax, ay));
    MovePixels(ax + 20, ay);
    tool.OnMouseUp(Press(ax + 20, ay));
    EXPECT_EQ(RoomWalls(), 4);
    tool.OnMouseDown(Press(ax + 20, ay));  // the chain has started: this press fixes nothing
    MovePixels(ax + 300, ay);
    MovePixels(ax + 5, ay);
    tool.OnMouseUp(Press(ax + 5, ay));     // 5 mm from the start
    EXPECT_EQ(RoomWalls(), 4);
    EXPECT_TRUE(tool.Drawing);

    tool.OnMouseDown(Press(ax + 5, ay));
    MovePixels(ax + 800, ay);
    tool.OnMouseUp(Press(ax + 800, ay));
    ASSERT_EQ(RoomWalls(), 5);
    EXPECT_NEAR(Walls()->Segments.back()->EndPoint.x, 1000.0 - 800.0, 1e-6);  // plan x runs the other way
}

TEST_F(DrawWallsTest, RightReleaseEndsTheChain)
{
    Click(Plan(1000, 1000));
    Move(Plan(1000, 2000));
    Click(Plan(1000, 2000));
    ASSERT_EQ(RoomWalls(), 5);
    Down(Plan(1500, 2000));
    Up(Plan(1500, 2000), MouseButton::Right);
    EXPECT_FALSE(tool.Drawing);
    // The next press starts a new chain without a wall.
    Move(Plan(3000, 1000));
    Click(Plan(3000, 1000));
    EXPECT_EQ(RoomWalls(), 5);
    EXPECT_TRUE(tool.Drawing);
    ExpectNear(tool.StartPoint, Plan(3000, 1000));
}

// ---- preview ----

TEST_F(DrawWallsTest, SegmentPreviewIsTheWallBoxAndItsLength)
{
    tool.Drawing = true;
    tool.StartPoint = Punkt(0, 0, 0);
    tool.EndPoint = Punkt(2.9996, 0, 0);
    tool.UpdatePreview();
    auto* segment = tool.SegmentPreview();
    ASSERT_EQ(segment->Count(), 13);
    auto* edge0 = dynamic_cast<Temp3DLineToDraw*>(segment->GetItem(0));
    ASSERT_NE(edge0, nullptr);
    // The wall lies on the side of the direction turned by +90 degrees.
    ExpectNear(edge0->First(), Punkt(0, 0.15, 0));
    ExpectNear(edge0->Second(), Punkt(2.9996, 0.15, 0));
    auto* edge10 = dynamic_cast<Temp3DLineToDraw*>(segment->GetItem(10));
    ExpectNear(edge10->First(), Punkt(2.9996, 0.15, 2.6));
    ExpectNear(edge10->Second(), Punkt(2.9996, 0, 2.6));
    auto* length = dynamic_cast<Temp3DMeasuringLineToDraw*>(segment->GetItem(12));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->Label(), "3000");
    ExpectNear(length->First(), Punkt(0, -0.1, 1.0));
    ExpectNear(length->Second(), Punkt(2.9996, -0.1, 1.0));
    for (int i = 0; i < 13; ++i) {
        auto* line = static_cast<Temp3DLineToDraw*>(segment->GetItem(i));
        EXPECT_EQ(line->Red() + line->Green() + line->Blue(), 0);
        EXPECT_EQ(line->Alpha(), 255);
        EXPECT_EQ(line->Width(), 2.0f);
    }

    // Moves rewrite the thirteen in place; a thicker or higher wall follows
    // the parameters without a move.
    tool.EndPoint = Punkt(0, 1.0, 0);
    tool.SetParameter("GRUBOSC", "300");
    tool.SetParameter("WYSOKOSC", "2000");
    EXPECT_EQ(segment->Count(), 13);
    EXPECT_EQ(segment->GetItem(0), edge0);
    EXPECT_EQ(segment->GetItem(12), length);
    ExpectNear(edge0->First(), Punkt(-0.3, 0, 0));
    ExpectNear(edge10->First(), Punkt(-0.3, 1.0, 2.0));
    EXPECT_EQ(length->Label(), "1000");
}

TEST_F(DrawWallsTest, SegmentPreviewOfNoLengthOrNoThickness)
{
    tool.Drawing = true;
    tool.StartPoint = tool.EndPoint = Punkt(-1, 1, 0);
    tool.UpdatePreview();
    auto* segment = tool.SegmentPreview();
    auto* edge0 = static_cast<Temp3DLineToDraw*>(segment->GetItem(0));
    ExpectNear(edge0->First(), Punkt(-1, 1, 0));
    ExpectNear(edge0->Second(), Punkt(-1, 1, 0));
    EXPECT_EQ(static_cast<Temp3DMeasuringLineToDraw*>(segment->GetItem(12))->Label(), "0");

    // A thickness of 0 still gives a length line 10 cm beside the wall.
    tool.SetParameter("GRUBOSC", "0");
    tool.EndPoint = Punkt(-1, 3, 0);
    tool.UpdatePreview();
    std::vector<Temp3DLineToDraw*> lines;
    tessavo::tools::TempObjectToDraw* whole = tool.WholePreview();
    CollectLines(whole, lines);
    for (auto* l : lines) {
        EXPECT_TRUE(Finite(l->First()));
        EXPECT_TRUE(Finite(l->Second()));
    }
    auto* length = static_cast<Temp3DMeasuringLineToDraw*>(segment->GetItem(12));
    ExpectNear(length->First(), Punkt(-0.9, 1, 1.0));
    ExpectNear(length->Second(), Punkt(-0.9, 3, 1.0));
}

TEST_F(DrawWallsTest, CursorPreviewMeasuresTheWallUnderThePoint)
{
    // On wall 0 (4 m), 1 m from its start.
    tool.StartPoint = Plan(1000, 0);
    tool.UpdatePreview();
    EXPECT_EQ(tool.SnappedWall, 0);
    EXPECT_EQ(tool.GetTempObjects(), tool.CursorPreview());
    auto* cursor = tool.CursorPreview();
    ASSERT_EQ(cursor->Count(), 4);
    EXPECT_EQ(Labels(cursor), (std::vector<std::string>{"1000", "3000"}));
    auto* marker = static_cast<Temp3DLineToDraw*>(cursor->GetItem(2));
    ExpectNear(marker->First(), Plan(1000, 0));
    ExpectNear(marker->Second(), Plan(1000, 0) + Punkt(0, 0, 2.6));
    auto* flag = static_cast<Temp3DLineToDraw*>(cursor->GetItem(3));
    EXPECT_NEAR(flag->First().z, 2.7, 1e-9);
    EXPECT_NEAR(flag->Second().z, 2.7, 1e-9);
    EXPECT_NEAR(Length(flag->Second() - flag->First()), 0.2, 1e-9);
    // Both distance lines stand 1 m up, 10 cm off the wall's line.
    auto* toStart = static_cast<Temp3DMeasuringLineToDraw*>(cursor->GetItem(0));
    ExpectNear(toStart->First(), Plan(0, 0) + Punkt(0, 0.1, 1.0));
    ExpectNear(toStart->Second(), Plan(1000, 0) + Punkt(0, 0.1, 1.0));

    // Off every wall: nothing; while drawing, the whole preview is drawn.
    tool.SnappedWall = -1;
    tool.StartPoint = Plan(2000, 1500);
    tool.UpdatePreview();
    EXPECT_EQ(tool.CursorPreview()->Count(), 0);
    tool.Drawing = true;
    EXPECT_EQ(tool.GetTempObjects(), tool.WholePreview());
    EXPECT_EQ(tool.WholePreview()->GetItem(0), tool.SegmentPreview());
    EXPECT_EQ(tool.WholePreview()->GetItem(1), tool.CursorPreview());
}
