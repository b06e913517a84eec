// The room builder: the eight shapes' corner points from default and clamped
// lengths, the walls they become, and the check that refuses crossing walls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/RoomBuilder.h"
#include "walls/Walls.h"

using namespace tessavo::tools;

namespace {

using XY = std::pair<double, double>;

std::vector<XY> XYs(const std::vector<Point3>& points)
{
    std::vector<XY> out;
    for (const Point3& p : points) {
        EXPECT_EQ(p.z, 0.0);
        out.emplace_back(p.x, p.y);
    }
    return out;
}

RoomLengths DefaultsMm(int shape)
{
    RoomLengths l{};
    for (int k = 0; k < kRoomLengthCount; ++k)
        l[k] = ShapeInfo(shape)->defaultsCm[k] * 10;
    return l;
}

struct ShapeCase {
    int shape;
    RoomLengths typed;    // mm, as read from the boxes
    RoomLengths used;     // after clamping
    std::vector<XY> points;
    const char* letters;
};

}  // namespace

TEST(RoomBuilder, ShapesWithTheirDefaultLengths)
{
    const std::vector<ShapeCase> cases = {
        {0, {}, {4500, 4500, 0, 100, 100}, {{0, 0}, {4500, 0}, {4500, 4500}, {0, 4500}}, "A  B"},
        {1, {}, {4500, 4500, 1500, 100, 100}, {{1500, 0}, {4500, 0}, {4500, 4500}, {0, 4500}, {0, 1500}}, "A  BC"},
        {2, {}, {4500, 4500, 2500, 2500, 100},
         {{2000, 0}, {4500, 0}, {4500, 4500}, {0, 4500}, {0, 2000}, {2000, 2000}}, "DBAC "},
        {3, {}, {5000, 3000, 1000, 2000, 1500},
         {{0, 1000}, {1500, 1000}, {1500, 0}, {3500, 0}, {3500, 1000}, {5000, 1000}, {5000, 4000}, {0, 4000}},
         "E DC BA"},
        {4, {}, {5000, 5000, 1000, 1000, 2000},
         {{0, 0}, {1000, 0}, {1000, 1000}, {3000, 1000}, {3000, 0}, {5000, 0}, {5000, 5000}, {0, 5000}},
         "C ED BA"},
        {5, {}, {7000, 5000, 2000, 100, 100}, {{0, 0}, {7000, 0}, {4500, 5000}, {2500, 5000}}, "ABC"},
        {6, {}, {7000, 5000, 100, 100, 100}, {{7000, 0}, {7000, 5000}, {0, 5000}}, "BA "},
        {7, {}, {5000, 3000, 800, 1500, 1000},
         {{0, 800}, {1000, 800}, {1800, 0}, {3300, 0}, {4100, 800}, {5000, 800}, {5000, 3800}, {0, 3800}},
         "ECD  BA"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.shape));
        const RoomLengths used = ClampRoomLengths(c.shape, DefaultsMm(c.shape));
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(XYs(RoomShapePoints(c.shape, used)), c.points);
        EXPECT_STREQ(ShapeWallLetters(c.shape), c.letters);
        EXPECT_EQ(LengthsToChange(c.shape, DefaultsMm(c.shape)), "") << "defaults must build";
    }
}

TEST(RoomBuilder, ClampedLengths)
{
    const std::vector<ShapeCase> cases = {
        // The lengths run over the start window's boxes' range, 10 to 10000 cm:
        // 0 or less, or less than 10 cm, becomes 10 cm; C of the rectangle stays 0.
        {0, {0, 0, 0, 0, 0}, {100, 100, 0, 100, 100}, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, nullptr},
        {0, {4500, 4500, -50, -10, 0}, {4500, 4500, 0, 100, 100}, {}, nullptr},
        {0, {10, 90, 0, 50, 99}, {100, 100, 0, 100, 100}, {}, nullptr},
        {0, {100, 100, 0, 100, 100}, {100, 100, 0, 100, 100}, {}, nullptr},
        // 2000 cm is well inside; 20000 cm is more than the longest wall of 100 m.
        {0, {20000, 4500, 0, 0, 0}, {20000, 4500, 0, 100, 100}, {{0, 0}, {20000, 0}, {20000, 4500}, {0, 4500}}, nullptr},
        {0, {200000, 100000, 0, 0, 100001}, {100000, 100000, 0, 100, 100000}, {}, nullptr},
        // The cut corner's legs stay 150 mm shorter than the shorter side.
        {1, {4500, 3000, 4000, 0, 0}, {4500, 3000, 2850, 100, 100},
         {{2850, 0}, {4500, 0}, {4500, 3000}, {0, 3000}, {0, 2850}}, nullptr},
        {1, {3000, 3000, 3000, 0, 0}, {3000, 3000, 2850, 100, 100}, {}, nullptr},
        {1, {4500, 4500, 0, 0, 0}, {4500, 4500, 100, 100, 100}, {}, nullptr},
        // The corner is cut after the 100 m limit: legs typed shorter than the
        // sides as typed stay shorter than the sides as built.
        {1, {200000, 4500, 150000, 0, 0}, {100000, 4500, 4350, 100, 100}, {}, nullptr},
        {1, {200000, 200000, 150000, 0, 0}, {100000, 100000, 99850, 100, 100}, {}, nullptr},
        // Odd differences of A and C truncate toward zero.
        {5, {7010, 5000, 2000, 0, 0}, {7010, 5000, 2000, 100, 100}, {{0, 0}, {7010, 0}, {4505, 5000}, {2505, 5000}}, nullptr},
        {5, {2000, 3000, 4010, 0, 0}, {2000, 3000, 4010, 100, 100}, {{0, 0}, {2000, 0}, {3005, 3000}, {-1005, 3000}}, nullptr},
        {6, {7000, 5000, 0, 0, 0}, {7000, 5000, 100, 100, 100}, {{7000, 0}, {7000, 5000}, {0, 5000}}, nullptr},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.shape) + " A " + std::to_string(c.typed[0]));
        const RoomLengths used = ClampRoomLengths(c.shape, c.typed);
        EXPECT_EQ(used, c.used);
        if (!c.points.empty()) {
            EXPECT_EQ(XYs(RoomShapePoints(c.shape, used)), c.points);
        }
    }
    EXPECT_TRUE(RoomShapePoints(8, {4500, 4500, 0, 0, 0}).empty());
    EXPECT_TRUE(RoomShapePoints(-1, {4500, 4500, 0, 0, 0}).empty());
    EXPECT_EQ(ShapeWallLetters(8), nullptr);
}

TEST(RoomBuilder, BoxTextsAsMillimetres)
{
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"450", 4500}, {"0", 0}, {"", 0}, {"  45 ", 450}, {"-5", -50}, {"+7", 70},
        {"4a5", 0}, {"4.5", 0}, {"x", 0}, {"-", 0},
        {"2147483647", 2147483647},        // saturates rather than wrapping to a short wall
        {"2147483648", 0},                 // not a 32-bit number
    };
    for (const auto& [text, mm] : cases)
        EXPECT_EQ(LengthFromBoxText(text), mm) << '"' << text << '"';

    EXPECT_EQ(KeepDigitsOnly("4a5"), "45");
    EXPECT_EQ(KeepDigitsOnly("-1,5.0 cm"), "150");
    EXPECT_EQ(KeepDigitsOnly("abc"), "");
    EXPECT_EQ(ClampRoomLengths(0, {LengthFromBoxText("99999999"), 4500, 0, 0, 0})[0], kMaxRoomLength);
}

TEST(RoomBuilder, WallsOfAShape)
{
    TWalls walls;
    const std::vector<Point3> points = RoomShapePoints(7, ClampRoomLengths(7, DefaultsMm(7)));
    AddRoomWalls(walls, points);
    ASSERT_EQ(walls.SegmentCount(), 8);
    // The whole room moves by one offset so that its outer corners touch the axes.
    const double dx = walls.GetSegment(0)->StartPoint.x - points[0].x;
    const double dy = walls.GetSegment(0)->StartPoint.y - points[0].y;
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0);
    for (int k = 0; k < 8; ++k) {
        const TWallSegment* s = walls.GetSegment(static_cast<unsigned>(k));
        const Point3& a = points[static_cast<std::size_t>(k)];
        const Point3& b = points[static_cast<std::size_t>((k + 1) % 8)];
        EXPECT_DOUBLE_EQ(s->StartPoint.x, a.x + dx);
        EXPECT_DOUBLE_EQ(s->StartPoint.y, a.y + dy);
        EXPECT_DOUBLE_EQ(s->EndPoint.x, b.x + dx);
        EXPECT_DOUBLE_EQ(s->EndPoint.y, b.y + dy);
        EXPECT_FLOAT_EQ(s->Thickness, 150.0f);
        EXPECT_FLOAT_EQ(s->Height, 2600.0f);
        EXPECT_EQ(s->GroupId, 0);
        EXPECT_EQ(s->SplitFlag, 0);
    }
    Point3 lo, hi;
    walls.GetBoundingBox3D(lo, hi);
    EXPECT_GE(lo.x, 0);
    EXPECT_GE(lo.y, 0);

    // A second build of the same room gives the same walls, not twice as many.
    AddRoomWalls(walls, points);
    EXPECT_EQ(walls.SegmentCount(), 8);
    EXPECT_DOUBLE_EQ(walls.GetSegment(0)->StartPoint.x, points[0].x + dx);

    // A recess reaching the right wall leaves one wall of no length out.
    AddRoomWalls(walls, RoomShapePoints(3, ClampRoomLengths(3, {5000, 3000, 1000, 3500, 1500})));
    EXPECT_EQ(walls.SegmentCount(), 7);
    AddRoomWalls(walls, RoomShapePoints(6, ClampRoomLengths(6, DefaultsMm(6))));
    EXPECT_EQ(walls.SegmentCount(), 3);
}

TEST(RoomBuilder, SimpleOutlines)
{
    auto P = [](double x, double y) {
        Point3 p;
        p.x = x;
        p.y = y;
        return p;
    };
    const std::vector<std::pair<std::vector<Point3>, bool>> cases = {
        {{P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, true},
        {{P(0, 0), P(5, 0), P(10, 0), P(10, 10), P(0, 10)}, true},              // straight corner
        {{P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)}, true},              // wall of no length
        {{P(0, 0), P(10, 10), P(10, 0), P(0, 10)}, false},                      // bow tie
        {{P(0, 0), P(10, 0), P(5, 0), P(5, 5)}, false},                         // runs back over itself
        {{P(0, 0), P(10, 0), P(10, 10), P(5, 0), P(0, 10)}, false},             // corner touching a wall
        {{P(0, 0), P(10, 0), P(10, 10), P(10, 5)}, false},                      // folds back at a corner
        {{P(0, 0), P(10, 0)}, false},
        {{P(0, 0), P(10, 0), P(20, 0)}, false},                                 // no area
        {{P(0, 0), P(10, 0), P(0, 10)}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(IsSimpleRoomOutline(cases[i].first), cases[i].second) << "case " << i;
}

TEST(RoomBuilder, CrossingWallsNameTheLengthsToChange)
{
    struct Case {
        int shape;
        RoomLengths typed;
        const char* letters;
    };
    const std::vector<Case> cases = {
        // L: both the arm and the far part overrun.
        {2, {4500, 4500, 5000, 5000, 0}, "ABCD"},
        // L whose arm alone is wider than the room is still a room.
        {2, {4500, 4500, 2500, 5000, 0}, ""},
        // The block stands out beyond the right wall, or through the far wall.
        {4, {5000, 5000, 3000, 1000, 3000}, "ACE"},
        {4, {5000, 5000, 1000, 6000, 2000}, "BD"},
        // A block touching the right wall closes the room on itself.
        {4, {5000, 5000, 3000, 1000, 2000}, "ACE"},
        // The recess starts beyond the room's right corner.
        {3, {5000, 3000, 1000, 2000, 6000}, "AE"},
        // A cut corner on a side shorter than 15 cm points outward, unless
        // its legs can be shorter than that side (no shorter than 10 cm).
        {1, {140, 4500, 1500, 0, 0}, "AC"},
        {1, {100, 4500, 1500, 0, 0}, "A"},
        // Rectangles, triangles and trapezoids never cross.
        {0, {10, 100000, 0, 0, 0}, ""},
        {5, {100, 5000, 9000, 0, 0}, ""},
        {6, {10, 10, 0, 0, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LengthsToChange(c.shape, c.typed), c.letters) << "shape " << c.shape;

    // The wording is the translation table's; the list is built the same in any language.
    const std::string sentence = "Change %1.";
    struct Message {
        const char* letters;
        const char* lastPair;
        const char* text;
    };
    for (const Message& m : std::vector<Message>{
             {"A", "%1 or %2", "Change A."},
             {"BD", "%1 or %2", "Change B or D."},
             {"ACE", "%1 or %2", "Change A, C or E."},
             {"ABCD", "%2 oder %1", "Change D oder A, B, C."},
         })
        EXPECT_EQ(CrossingWallsMessage(m.letters, sentence, m.lastPair), m.text) << m.letters;
}
