// The orbit camera: its kinds, every operation's rules and limits, and the
// camera animations on a replaced clock.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "view3d/CameraAnimation.h"
#include "view3d/Kamera.h"

namespace {

// Tight tolerance for scalar results such as lengths and distances. Points are compared with Near,
// whose default of 1e-6 is looser, so tests that need more pass their own.
constexpr double kEps = 1e-9;

::testing::AssertionResult Near(const Punkt& p, const Punkt& q, double eps = 1e-6)
{
    // The tolerance holds per axis, not for the distance between the points. A NaN coordinate
    // makes its comparison false, so it ends in the failure branch.
    if (std::fabs(p.x - q.x) <= eps && std::fabs(p.y - q.y) <= eps && std::fabs(p.z - q.z) <= eps)
        return ::testing::AssertionSuccess();
    // Returning an AssertionResult instead of a bool lets EXPECT_TRUE print both points when the
    // check fails.
    return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z << ") vs ("
                                         << q.x << ", " << q.y << ", " << q.z << ")";
}

// Stands in for the zoom bar and keeps the amounts in call order, so tests can check both whether
// a zoom was mirrored and by how much.
struct RecordingZoomBar : TZoomBarMirror {
    std::vector<float> moves;
    void MoveZoomBarBy(float amount) override { moves.push_back(amount); }
};

// The mirror is registered on the Kamera class, not on one camera, so it outlives the cameras in a
// test. TearDown must clear it before the fixture and its bar are destroyed, or the class would
// keep a dangling pointer.
class KameraTest : public ::testing::Test {
protected:
    void SetUp() override { Kamera::SetZoomBarMirror(&bar); }
    void TearDown() override { Kamera::SetZoomBarMirror(nullptr); }
    RecordingZoomBar bar;
};

// Builds a 45 degree camera whose distance comes from the two points, so a test chooses the
// distance by placing the eye.
Kamera Perspective(Punkt eye, Punkt target)
{
    Kamera k;
    k.LookAt(eye, target, 45);
    return k;
}

// An orthographic camera over a 4 x 3 m plan. The longer side gives the half height, 4 / 2 = 2,
// and many expected values below start from that 2.
Kamera TopView()
{
    Kamera k;
    k.SetTopView(0, 0, 4, 3);
    return k;
}

TEST_F(KameraTest, DefaultCameraLooksAtTheRoomFromSixtyPercentOfItsDistance)
{
    const Kamera k;
    const Punkt eye0(8.22, 9.28, 7.35), target(-2.5, 2.0, -0.01);
    // The offset is (-10.72, -7.28, -7.36), about 14.90 long, and 60 percent of it is the 8.94
    // checked below.
    const double first = Length(target - eye0);
    EXPECT_NEAR(k.distance, 0.6 * first, 1e-5);
    EXPECT_NEAR(k.distance, 8.94, 0.01);
    EXPECT_TRUE(Near(k.GetTarget(), target, 1e-5));
    EXPECT_NEAR(Length(k.direction), 1.0, kEps);
    EXPECT_EQ(k.fieldOfView, 45.0);
    EXPECT_EQ(k.zoomValue, 250.0f);
    EXPECT_TRUE(bar.moves.empty()) << "the default zoom is not mirrored";
    // The up vector is perpendicular to the direction and points upwards.
    EXPECT_NEAR(Dot(k.up, k.direction), 0.0, 1e-9);
    EXPECT_GT(k.up.z, 0.0);
}

// One number encodes the projection. A positive value is the opening angle in degrees, and from 70
// on it means a person view. Zero or a negative value is orthographic, with the half height stored
// as its negative.
TEST_F(KameraTest, KindFollowsTheFieldOfView)
{
    struct Case {
        double fov;
        bool perspective;
        bool person;
        double halfHeightAtDistance2;
    } cases[] = {
        {45, true, false, std::tan(22.5 * std::numbers::pi / 180) * 2},
        {70, true, true, std::tan(35 * std::numbers::pi / 180) * 2},
        {69.999, true, false, std::tan(69.999 / 2 * std::numbers::pi / 180) * 2},
        {0, false, false, 0},
        {-2.5, false, false, 2.5},
    };
    for (const Case& c : cases) {
        Kamera k;
        // The distance matters only to the perspective rows, where the half height is tan(fov / 2)
        // * 2. The row with -2.5 still gives 2.5, since an orthographic box does not depend on the
        // distance.
        k.distance = 2;
        k.SetFieldOfView(c.fov);
        EXPECT_EQ(k.IsPerspective(), c.perspective) << c.fov;
        EXPECT_EQ(k.IsPersonView(), c.person) << c.fov;
        EXPECT_NEAR(k.GetVisibleHalfHeight(), c.halfHeightAtDistance2, 1e-12) << c.fov;
    }
}

TEST_F(KameraTest, LookAtAimsTheEyeAtTheTargetWithItsDistance)
{
    // Eye to target is (3, 4, 0), so the length is 5 and the unit direction (0.6, 0.8, 0).
    const Kamera k = Perspective(Punkt(1, -2, 3), Punkt(4, 2, 3));
    EXPECT_TRUE(Near(k.GetTarget(), Punkt(4, 2, 3)));
    EXPECT_NEAR(k.GetDistance(), 5.0, kEps);
    EXPECT_TRUE(Near(k.GetDirection(), Punkt(0.6, 0.8, 0)));
    EXPECT_TRUE(Near(k.GetUp(), Punkt(0, 0, 1)));
    EXPECT_EQ(k.GetFieldOfView(), 45.0);
}

// The up vector is the vertical with its part along the direction removed. Looking straight down
// nothing is left of it, so +y is used. For (1, 0, -1) the rest is (0.5, 0, 0.5), which normalizes
// to the expected value.
TEST_F(KameraTest, UpVectorFallsBackWhenLookingStraightDown)
{
    Kamera k;
    k.direction = Punkt(0, 0, -1);
    // Writing the direction field directly leaves the up vector as it was, so it has to be
    // recomputed by hand here.
    k.UpdateUpVector();
    EXPECT_TRUE(Near(k.up, Punkt(0, 1, 0)));
    k.direction = Normalized(Punkt(1, 0, -1));
    k.UpdateUpVector();
    EXPECT_TRUE(Near(k.up, Normalized(Punkt(1, 0, 1))));
}

TEST_F(KameraTest, RotateOrbitsAboutTheTargetKeepingTheDistance)
{
    Kamera k = Perspective(Punkt(5, 0, 2), Punkt(0, 0, 0));
    const Punkt target = k.GetTarget();
    k.Rotate(30, 0);
    EXPECT_TRUE(Near(k.GetTarget(), target));
    EXPECT_NEAR(Length(k.eye - target), k.distance, 1e-9);
    EXPECT_NEAR(k.eye.z, 2.0, 0.02) << "horizontal motion keeps the height about the same";
    EXPECT_GT(std::fabs(k.eye.y), 0.1);
    // Vertical motion tilts.
    const double before = k.eye.z;
    k.Rotate(0, -20);
    // Only a change of height is required, so the check does not fix which way a negative vertical
    // motion tilts.
    EXPECT_NE(k.eye.z, before);
}

TEST_F(KameraTest, RotateLimits)
{
    // A top view does not turn; a side view orbits.
    Kamera top = TopView();
    const Kamera topBefore = top;
    // Both ways of turning are tried, because the top view must ignore the mouse motion as well as
    // the turn by an angle.
    top.Rotate(40, 40);
    top.RotateAroundTarget(30);
    EXPECT_TRUE(Near(top.eye, topBefore.eye));
    EXPECT_TRUE(Near(top.direction, topBefore.direction));

    Kamera side;
    // SetSideView keeps the projection it finds, and a new camera is a 45 degree perspective one.
    // Without this line the orbit would not be tested on an orthographic view.
    side.SetFieldOfView(-2);
    side.SetSideView(1, 0, 0, 0, 4, 3, 2.6f);
    const Punkt sideEye = side.eye;
    side.Rotate(40, 0);
    EXPECT_FALSE(Near(side.eye, sideEye));

    // Over the top: the tilt of the step is undone.
    Kamera high = Perspective(Punkt(0.01, 0, 5), Punkt(0, 0, 0));
    const Punkt dirBefore = high.direction;
    // The eye stands almost directly above the target, so a large step would carry it past the
    // vertical. The horizontal part is 0, so the whole direction must come back unchanged.
    high.Rotate(0, -400);
    EXPECT_TRUE(Near(high.direction, dirBefore, 1e-9));

    // Below the target looking up: undone as well.
    Kamera low = Perspective(Punkt(5, 0, -0.4), Punkt(0, 0, 0));
    const Punkt lowDir = low.direction;
    low.Rotate(0, 100);
    EXPECT_TRUE(Near(low.direction, lowDir, 1e-9));
}

TEST_F(KameraTest, PersonViewLooksAroundInsteadOfOrbiting)
{
    Kamera k;
    k.SetPersonViewPreset();
    EXPECT_TRUE(k.IsPersonView());
    EXPECT_TRUE(Near(k.eye, Punkt(-2, 2, 1.7)));
    EXPECT_EQ(k.direction.z, 0.0);
    EXPECT_EQ(k.distance, 3.4);
    const Punkt eye = k.eye;
    // With the eye fixed and the direction turned, it is the target that moves, the reverse of the
    // orbit in the other perspective views.
    k.Rotate(50, 10);
    EXPECT_TRUE(Near(k.eye, eye)) << "the eye stays, the direction turns";
    EXPECT_NEAR(Length(k.direction), 1.0, 1e-12);

    // From an orthographic camera the preset first looks along (1, 1, 0).
    Kamera o = TopView();
    o.SetPersonViewPreset();
    EXPECT_TRUE(Near(o.direction, Punkt(1, 1, 0)));
}

// A quarter turn is counterclockwise seen from above: (4, 0) goes to (0, 4) while the height stays
// 1. Eye and direction must turn together, or the target would drift.
TEST_F(KameraTest, RotateAroundTargetTurnsAboutTheVerticalThroughTheTarget)
{
    Kamera k = Perspective(Punkt(4, 0, 1), Punkt(0, 0, 1));
    k.RotateAroundTarget(90);
    EXPECT_TRUE(Near(k.eye, Punkt(0, 4, 1), 1e-9));
    EXPECT_TRUE(Near(k.direction, Punkt(0, -1, 0), 1e-9));
    EXPECT_TRUE(Near(k.GetTarget(), Punkt(0, 0, 1), 1e-9));
}

TEST_F(KameraTest, ZoomInPerspective)
{
    struct Case {
        const char* what;
        double distance;
        float amount;
        double expectDistance;
        bool mirrored;
    } cases[] = {
        {"a step in", 10, 10, 8, true},
        {"a step out", 10, -10, 12, true},
        {"closer than 1 m the eye no longer moves in", 0.9, 10, 0.9, true},
        {"a step longer than the distance does nothing", 10, 60, 10, false},
        {"a step of the whole distance does nothing either", 10, 50, 10, false},
        {"just below the whole distance still moves", 10, 49, 10 - 10 * 49 * 0.02, true},
    };
    for (const Case& c : cases) {
        // The bar belongs to the fixture and is shared by the rows, so moves left from the
        // previous row would hide a missing call.
        bar.moves.clear();
        Kamera k = Perspective(Punkt(c.distance, 0, 0), Punkt(0, 0, 0));
        const float zoomBefore = k.zoomValue;
        k.Zoom(c.amount, true);
        EXPECT_NEAR(k.distance, c.expectDistance, 1e-5) << c.what;
        EXPECT_TRUE(Near(k.GetTarget(), Punkt(0, 0, 0), 1e-5)) << c.what;
        EXPECT_EQ(!bar.moves.empty(), c.mirrored) << c.what;
        // The camera's own zoom value must change exactly when the bar is told, or the two would
        // drift apart. That includes the 0.9 m row, where the eye itself stays put.
        EXPECT_EQ(k.zoomValue, c.mirrored ? zoomBefore + c.amount : zoomBefore) << c.what;
    }
}

TEST_F(KameraTest, ZoomingOutPastTheLimitTurnsTheCameraToTheOrigin)
{
    Kamera k = Perspective(Punkt(127, 50, 3), Punkt(0, 50, 3));
    // A plain step would give 127 * 1.2 = 152.4 m. The distance stops at 127.5 instead, and the
    // target at (0, 50, 3) is given up for the origin.
    k.Zoom(-10, false);
    EXPECT_NEAR(k.distance, 127.5, 1e-12);
    EXPECT_TRUE(Near(k.eye, -k.direction * 127.5, 1e-9));
    EXPECT_TRUE(Near(k.GetTarget(), Punkt(0, 0, 0), 1e-9));
    EXPECT_TRUE(bar.moves.empty()) << "not mirrored";
}

// A unit scales the half height by 3 percent of its current value: 2 becomes 1.4, then 1.82. In
// and out by the same amount are therefore not inverse, as 0.7 * 1.3 is 0.91. Only the first call
// asks for mirroring, so the bar sees one move.
TEST_F(KameraTest, ZoomOrthographicScalesTheBox)
{
    Kamera k = TopView();
    const double half = k.GetVisibleHalfHeight();
    k.Zoom(10, true);
    EXPECT_NEAR(k.GetVisibleHalfHeight(), 0.7 * half, 1e-6);
    k.Zoom(-10, false);
    EXPECT_NEAR(k.GetVisibleHalfHeight(), 0.7 * half * 1.3, 1e-6);
    EXPECT_EQ(bar.moves, std::vector<float>{10.0f});
}

TEST_F(KameraTest, ALongOrthographicStepZoomsInAndKeepsTheViewOrthographic)
{
    // Up to 30 units a step is one step of 3 % per unit; longer ones are
    // taken as equal parts of at most 30, never through zero.
    struct Case {
        // A single step of 34 would scale by 1 - 1.02, which is negative, and the flipped sign
        // would turn the camera into a perspective one. Two parts of 17 give 0.49 each; 100 units
        // become four parts of 25 with 0.25 each.
        float amount;
        double scale;  // of the visible half height
    } cases[] = {
        {30, 0.1},
        {33, 0.505 * 0.505},
        {34, 0.49 * 0.49},
        {50, 0.25 * 0.25},
        {100, 0.25 * 0.25 * 0.25 * 0.25},
        {-90, 1 + 0.03 * 90},  // out: one step, within the bound
    };
    for (const Case& c : cases) {
        bar.moves.clear();
        Kamera k;
        k.SetTopView(0, 0, 4000, 3000);  // far from the closest view
        const double half = k.GetVisibleHalfHeight();
        k.Zoom(c.amount, true);
        EXPECT_FALSE(k.IsPerspective()) << c.amount;
        EXPECT_LT(k.GetFieldOfView(), 0.0) << c.amount;
        EXPECT_NEAR(k.GetVisibleHalfHeight() / half, c.scale, 1e-4 * c.scale) << c.amount;
        // Splitting is internal: the bar must get one move of the full amount, not one for each
        // part.
        EXPECT_EQ(bar.moves, std::vector<float>{c.amount}) << "the bar follows the whole step";
    }
    Kamera k = TopView();
    const double fov = k.GetFieldOfView();
    // A NaN that got into the field of view would also fail the comparison below, since NaN equals
    // nothing, itself included.
    k.Zoom(std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_EQ(k.GetFieldOfView(), fov);
}

TEST_F(KameraTest, TheTopViewZoomsInNoCloserThanItsBound)
{
    const double closest = Kamera::kClosestPlanHalfHeight;
    struct Case {
        const char* what;
        double half;        // before
        float amount;
        double expectHalf;  // after
        // A clipped step is reported in proportion to the change it achieved. From 0.6, ten units
        // would reach 0.42, a change of 0.18; only 0.1 is allowed down to 0.5, so 10 * 0.1 / 0.18,
        // about 5.56, is applied. The long step is split into eight parts and ends up near 176.25.
        float applied;      // what the zoom bar is moved by
    } cases[] = {
        {"well above the bound", 2.0, 10, 1.4, 10},
        {"a long step stops at the bound", 2.0, 235, closest, 235.0f * (2.0f - 0.5f) / (2.0f - 2.0f * std::pow(1.0f - 0.03f * 235.0f / 8.0f, 8.0f))},
        {"a step that would pass it, to the bound", 0.6, 10, closest, 10.0f * 0.1f / 0.18f},
        {"at the bound, nothing", closest, 5, closest, 0},
        {"out from the bound", closest, -10, closest * 1.3, -10},
        {"a box inside the bound stays", 0.2, 5, 0.2, 0},
        {"and zooms out", 0.2, -5, 0.2 * 1.15, -5},
    };
    for (const Case& c : cases) {
        bar.moves.clear();
        Kamera k = TopView();
        // Sets the starting box directly, which also allows one already inside the bound. Such a
        // box must not jump to the bound: it refuses to go in and zooms out from where it is.
        k.SetFieldOfView(-c.half);
        const float applied = k.Zoom(c.amount, true);
        EXPECT_FALSE(k.IsPerspective()) << c.what;
        EXPECT_NEAR(k.GetVisibleHalfHeight(), c.expectHalf, 1e-6) << c.what;
        EXPECT_NEAR(applied, c.applied, 1e-3) << c.what;
        // When nothing is applied the bar must not be called at all, not even with an amount of 0.
        if (c.applied == 0)
            EXPECT_TRUE(bar.moves.empty()) << c.what;
        else
            EXPECT_EQ(bar.moves.size(), 1u) << c.what;
    }
    // The zoom window's frame stops there too.
    Kamera k = TopView();
    // The frame is 0.05 of the view wide, so unbounded it would shrink the half height from 2 to
    // 0.1.
    k.ZoomToWindow(0.45f, 0.45f, 0.5f, 0.5f, Punkt(0, 0, 0));
    EXPECT_NEAR(k.GetVisibleHalfHeight(), closest, 1e-9);
}

TEST_F(KameraTest, TheTopViewZoomsOutNoFartherThanFourTimesWhatItFramed)
{
    // The top view of a 4 x 3 m plan: half height 2, out to 8.
    const double farthest = 4 * 2.0;
    // The bound is stored when the top view is set, so later zooming does not move it.
    EXPECT_EQ(TopView().farthestPlanHalfHeight, farthest);
    struct Case {
        const char* what;
        double half;        // before
        float amount;
        double expectHalf;  // after
        // Zooming out is one linear step, so the share is simple. From 2, -235 units would reach 2
        // * 8.05 = 16.1, a change of 14.1; 6 of it is allowed, which gives -100.
        float applied;      // what the zoom bar is moved by
    } cases[] = {
        {"well inside the bound", 2.0, -10, 2.6, -10},
        {"a step that would pass it, to the bound", 6.0, -20, farthest, -20.0f * 2.0f / 3.6f},
        {"the zoom bar's whole range at once", 2.0, -235, farthest, -235.0f * 6.0f / (2.0f * 0.03f * 235.0f)},
        {"at the bound, nothing", farthest, -5, farthest, 0},
        {"in from the bound", farthest, 10, farthest * 0.7, 10},
        {"a box past the bound stays", 10.0, -5, 10.0, 0},
        {"and zooms in", 10.0, 5, 10.0 * 0.85, 5},
    };
    for (const Case& c : cases) {
        bar.moves.clear();
        Kamera k = TopView();
        // Changes only the current box; the stored bound stays 8. That is how the last rows can
        // start at 10, outside it.
        k.SetFieldOfView(-c.half);
        const float applied = k.Zoom(c.amount, true);
        EXPECT_FALSE(k.IsPerspective()) << c.what;
        EXPECT_NEAR(k.GetVisibleHalfHeight(), c.expectHalf, 1e-6) << c.what;
        EXPECT_NEAR(applied, c.applied, 1e-3) << c.what;
        if (c.applied == 0)
            EXPECT_TRUE(bar.moves.empty()) << c.what;
        else
            EXPECT_EQ(bar.moves.size(), 1u) << c.what;
    }
    // Twelve clicks of the zoom-out button stop there.
    Kamera k = TopView();
    // Each click scales by 1.6: 2, 3.2, 5.12, and the third stops at 8 instead of 8.192. The other
    // clicks must leave it there.
    for (int i = 0; i < 12; ++i)
        k.Zoom(-20, true);
    EXPECT_NEAR(k.GetVisibleHalfHeight(), farthest, 1e-9);
    // The zoom window's frame drawn right to left stops there too.
    Kamera out = TopView();
    // The frame is 0.2 wide and drawn backwards, so the half height would be 2 / 0.2 = 10 without
    // the bound.
    out.ZoomToWindow(0.6f, 0.6f, 0.4f, 0.4f, Punkt());
    EXPECT_NEAR(out.GetVisibleHalfHeight(), farthest, 1e-9);
    // A tiny plan still goes out to the closest view's size.
    Kamera tiny;
    // Four times the half height of 0.1 is 0.4, below the closest view's 0.5. Without the floor
    // the outer bound would lie inside the inner one.
    tiny.SetTopView(0, 0, 0.2f, 0.2f);
    EXPECT_EQ(tiny.farthestPlanHalfHeight, Kamera::kClosestPlanHalfHeight);
}

TEST_F(KameraTest, PanMovesEyeAndTargetTogether)
{
    Kamera k = Perspective(Punkt(0, -10, 0), Punkt(0, 0, 0));
    const Punkt dir = k.direction;
    k.Pan(100, 0);
    EXPECT_TRUE(Near(k.direction, dir));
    // side = direction x up = (0,1,0) x (0,0,1) = (1,0,0); k = 100 * 0.015 * 10 * 0.1.
    EXPECT_TRUE(Near(k.eye, Punkt(1.5, -10, 0), 1e-9));
    Kamera o = TopView();  // half height 2
    const Punkt eye = o.eye;
    // In an orthographic view the step scales with the half height instead of the distance, 2 *
    // 100 * 0.0027 = 0.54 m, and a positive vertical amount moves the eye against the up vector.
    o.Pan(0, 100);
    EXPECT_TRUE(Near(o.eye, eye - o.up * (2 * 100 * 0.0027), 1e-9));
}

TEST_F(KameraTest, ZoomToWindow)
{
    // Perspective: the picked point becomes the target, never closer than 0.5 m.
    Kamera k = Perspective(Punkt(10, 0, 0), Punkt(0, 0, 0));
    // The frame covers 0.2 of the view, so the distance shrinks by that factor to 2.
    k.ZoomToWindow(0.4f, 0.4f, 0.6f, 0.6f, Punkt(0, 0, 0));
    EXPECT_NEAR(k.distance, 10 * 0.2, 1e-6);
    EXPECT_TRUE(Near(k.GetTarget(), Punkt(0, 0, 0), 1e-6));
    EXPECT_EQ(bar.moves.size(), 1u);
    EXPECT_NEAR(bar.moves[0], 60.0f, 1e-4);
    Kamera tiny = Perspective(Punkt(1, 0, 0), Punkt(0, 0, 0));
    // A frame of 0.01 would bring the eye to 1 cm from the target. The limit is assigned as it is,
    // hence the exact comparison.
    tiny.ZoomToWindow(0.5f, 0.5f, 0.51f, 0.51f, Punkt(0, 0, 0));
    EXPECT_EQ(tiny.distance, 0.5);

    // Orthographic: left to right zooms in, right to left out.
    Kamera in = TopView(), out = TopView();
    // The value is negative, -2 here. Multiplying by 0.5 gives the smaller box -1, dividing gives
    // the larger box -4.
    const double f = in.fieldOfView;
    in.ZoomToWindow(0.25f, 0.25f, 0.75f, 0.75f, Punkt());
    out.ZoomToWindow(0.75f, 0.75f, 0.25f, 0.25f, Punkt());
    EXPECT_NEAR(in.fieldOfView, f * 0.5, 1e-6);
    EXPECT_NEAR(out.fieldOfView, f / 0.5, 1e-6);
}

// The first argument steps across and the second along the view, with negative meaning forward.
// One unit is 0.1 m.
TEST_F(KameraTest, WalkStepsAlongAndAcross)
{
    Kamera k = Perspective(Punkt(0, 0, 1.7), Punkt(0, 5, 1.7));
    k.Walk(0, -1);  // forward
    EXPECT_TRUE(Near(k.eye, Punkt(0, 0.1, 1.7), 1e-9));
    // LookAt had set the distance to 5, so this shows that walking resets it to 3.4, the value the
    // person view preset uses.
    EXPECT_EQ(k.distance, 3.4);
    k.Walk(1, 0);  // right
    EXPECT_TRUE(Near(k.eye, Punkt(0.1, 0.1, 1.7), 1e-9));
}

TEST_F(KameraTest, TopView)
{
    Kamera k;
    // Scene x is the negative of plan x, so the plan centre (3, 3) becomes (-3, 3). Half of the
    // longer side, 4 m, gives the field of view of -2. At height 6 with distance 6 the target lies
    // on the floor.
    k.SetTopView(1, 2, 5, 4);  // plan metres: 4 x 2
    EXPECT_TRUE(Near(k.eye, Punkt(-3, 3, 6)));
    EXPECT_TRUE(Near(k.direction, Punkt(0, 0, -1)));
    EXPECT_TRUE(Near(k.up, Punkt(0, 1, 0)));
    EXPECT_EQ(k.distance, 6.0);
    EXPECT_EQ(k.fieldOfView, -2.0);
}

TEST_F(KameraTest, SideViewsStandSixMetresOutsideTheBoxCentre)
{
    // A 6 x 4 m room: plan x 0..6 is scene x -6..0.
    struct Case {
        // Kinds 1 to 4 each pick a side; other values, tried with 7 and 0, act like 1. The eye is
        // 6 m from the centre (-3, 2, 1.3) along one axis, so kind 1 stands at x = -3 + 6 = 3.
        int kind;
        Punkt eye;
        Punkt direction;
    } cases[] = {
        {1, {3, 2, 1.3}, {-1, 0, 0}},  {2, {-3, 8, 1.3}, {0, -1, 0}},
        {3, {-9, 2, 1.3}, {1, 0, 0}},  {4, {-3, -4, 1.3}, {0, 1, 0}},
        {7, {3, 2, 1.3}, {-1, 0, 0}},  {0, {3, 2, 1.3}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        Kamera k;
        k.SetFieldOfView(-3);
        // The height of 2.6 puts the eye at 1.3, half way up. For kinds 1 and 3 the nearest wall
        // is 3 m in front of the eye, for kinds 2 and 4 it is 4 m.
        k.SetSideView(c.kind, 0, 0, 0, 6, 4, 2.6f);
        EXPECT_TRUE(Near(k.eye, c.eye, 1e-6)) << "kind " << c.kind;
        EXPECT_TRUE(Near(k.direction, c.direction)) << "kind " << c.kind;
        EXPECT_EQ(k.fieldOfView, -3.0) << "the projection stays";
        // The whole room lies beyond the near plane.
        for (double x : {-6.0, 0.0})
            for (double y : {0.0, 4.0})
                EXPECT_GT(Dot(Punkt(x, y, 1.3) - k.eye, k.direction), k.GetNearPlane())
                    << "kind " << c.kind;
    }
}

TEST_F(KameraTest, InterpolateBetweenCameras)
{
    const Kamera a = Perspective(Punkt(5, 0, 2), Punkt(0, 0, 0));
    Kamera b = Perspective(Punkt(0, 6, 3), Punkt(1, 1, 0));
    // Written directly, so the distance stays and the visible half height grows with the angle.
    // Both cameras thus differ in each value that is blended.
    b.fieldOfView = 60;
    b.zoomValue = 300;
    for (double t : {0.0, 1.0}) {
        // At either end the half height divided by the tangent is the camera's own distance, so
        // the shift of the eye vanishes and the end camera comes back.
        const Kamera r = Kamera::Interpolate(a, b, t);
        const Kamera& e = t == 0 ? a : b;
        EXPECT_TRUE(Near(r.eye, e.eye, 1e-9)) << t;
        EXPECT_TRUE(Near(r.direction, e.direction, 1e-12)) << t;
        EXPECT_NEAR(r.distance, e.distance, 1e-12) << t;
        EXPECT_NEAR(r.fieldOfView, e.fieldOfView, 1e-12) << t;
        EXPECT_EQ(r.zoomValue, e.zoomValue) << t;
    }
    // Half way the eye stands back so far that the blended half height shows
    // at the blended target.
    const Kamera mid = Kamera::Interpolate(a, b, 0.5);
    const double h = (a.GetVisibleHalfHeight() + b.GetVisibleHalfHeight()) / 2;
    const Punkt blendedEye = (a.eye + b.eye) * 0.5;
    // Normalized here so that the check does not depend on the blended direction having unit
    // length.
    const Punkt dir = Normalized(mid.direction);
    EXPECT_TRUE(Near(mid.eye + dir * (h / std::tan(mid.fieldOfView / 2 * std::numbers::pi / 180)),
                     blendedEye + dir * mid.distance, 1e-9));

    // Perspective to orthographic: still perspective up to t = 0.95.
    const Kamera top = TopView();
    for (double t : {0.0, 0.5, 0.95})
        EXPECT_TRUE(Kamera::Interpolate(a, top, t).IsPerspective()) << t;
    // Just past 0.95 the projection switches. The half height goes on along the same line, here to
    // about 2.01, so the size of the picture does not jump at the switch.
    const Kamera late = Kamera::Interpolate(a, top, 0.96);
    EXPECT_FALSE(late.IsPerspective());
    EXPECT_NEAR(late.GetVisibleHalfHeight(),
                a.GetVisibleHalfHeight() + 0.96 * (top.GetVisibleHalfHeight() - a.GetVisibleHalfHeight()),
                1e-9);
    // Orthographic to perspective starts at a 4-degree view.
    const Kamera start = Kamera::Interpolate(top, a, 0.0);
    EXPECT_TRUE(start.IsPerspective());
    // An angle this narrow looks nearly parallel, which keeps the change from the orthographic
    // picture small.
    EXPECT_NEAR(start.fieldOfView, 4.0, 1e-12);
    // The eye moved back so far that the top view's area shows at its target.
    const double back = top.GetVisibleHalfHeight() / std::tan(2.0 * std::numbers::pi / 180);
    // With a half height of 2 the eye has to stand 2 / tan(2 degrees), about 57.3 m, from the
    // target, far above the 6 m of the top view.
    EXPECT_TRUE(Near(start.eye + top.direction * back, top.eye + top.direction * top.distance, 1e-9));
}

TEST(CameraAnimation, StepsFollowTheEasingAndEndOnTheEndCamera)
{
    const Kamera a = Perspective(Punkt(5, 0, 0), Punkt(0, 0, 0));
    const Kamera b = Perspective(Punkt(0, 5, 0), Punkt(0, 0, 0));
    Kamera view;
    double now = 100.0;
    int frames = 0, finished = 0;
    TCameraAnimation animation;
    // Set before Start, so that the start time and the later steps are read from the same clock
    // and the test needs no waiting.
    animation.SetClock([&] { return now; });
    animation.Start(view, a, b, 0.5, TCameraAnimation::Easing::Cosine, [&] { ++frames; },
                    [&] { ++finished; });
    EXPECT_TRUE(animation.IsRunning());
    // Start puts the first camera into the view at once. It does not count as a frame: the three
    // frames checked below come from the three steps that follow.
    EXPECT_TRUE(Near(view.eye, a.eye));
    now += 0.25;  // half way: cosine easing gives t = 0.5
    EXPECT_TRUE(animation.Step());
    EXPECT_TRUE(Near(view.eye, Kamera::Interpolate(a, b, 0.5).eye));
    now += 0.125;  // t = (1 - cos(0.75 pi)) / 2
    EXPECT_TRUE(animation.Step());
    EXPECT_TRUE(Near(view.eye, Kamera::Interpolate(a, b, (1 - std::cos(0.75 * std::numbers::pi)) / 2).eye));
    now += 1.0;
    // The last step returns false, yet it still places the end camera, counts as a frame and calls
    // the finish callback. A time past the end is cut to the end, not extrapolated.
    EXPECT_FALSE(animation.Step());
    EXPECT_FALSE(animation.IsRunning());
    EXPECT_TRUE(Near(view.eye, b.eye, 1e-12));
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(animation.Step());
}

TEST(CameraAnimation, RotationRunsThroughItsKeyCameras)
{
    const Kamera start = Perspective(Punkt(4, 0, 1), Punkt(0, 0, 1));
    const std::vector<Kamera> keys = RotationKeyCameras(start, 90.0f);
    // ASSERT, because the lines below index into the keys. With 31 cameras there are 30 intervals,
    // so key i belongs to the time i / 30.
    ASSERT_EQ(keys.size(), 31u);
    EXPECT_TRUE(Near(keys.back().eye, Punkt(0, 4, 1), 1e-9));
    // Linear time, linear between neighbours: at 1/30 of the time, key 1.
    EXPECT_TRUE(Near(TCameraAnimation::CameraAt(keys, 1.0 / 30).eye, keys[1].eye, 1e-9));
    EXPECT_TRUE(Near(TCameraAnimation::CameraAt(keys, 1.5 / 30).eye,
                     Kamera::Interpolate(keys[1], keys[2], 0.5).eye, 1e-9));

    Kamera view;
    double now = 0.0;
    TCameraAnimation animation;
    animation.SetClock([&] { return now; });
    // Of 2 seconds, 1 has passed at the step below, which is 15 / 30 and so exactly key 15.
    animation.StartKeyed(view, keys, 2.0, [] {});
    now = 1.0;
    animation.Step();
    EXPECT_TRUE(Near(view.eye, keys[15].eye, 1e-9));
    // A new animation first finishes this one at its end.
    animation.Start(view, start, start, 1.0, TCameraAnimation::Easing::Linear, [] {});
    // The finished rotation would leave the eye at (0, 4, 1). Seeing (4, 0, 1) shows that the old
    // end camera is written before the new start camera, not after it.
    EXPECT_TRUE(Near(view.eye, start.eye));
    animation.Cancel();
    EXPECT_FALSE(animation.IsRunning());
}

// Uses the real clock and timer, so it needs a running QCoreApplication; the test does not create
// one itself.
TEST(CameraAnimation, RunsOnTheEventLoopWithoutBlockingIt)
{
    const Kamera a = Perspective(Punkt(5, 0, 0), Punkt(0, 0, 0));
    const Kamera b = Perspective(Punkt(0, 5, 0), Punkt(0, 0, 0));
    Kamera view;
    int frames = 0;
    TCameraAnimation animation;
    animation.SetInterval(1);
    // The finish callback is what ends exec below. It has to run from inside the loop, because a
    // quit before exec has no effect and the test would hang.
    animation.Start(view, a, b, 0.05, TCameraAnimation::Easing::Linear, [&] { ++frames; },
                    [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // The number of timer ticks in 50 ms varies with the load of the machine, so only a lower
    // bound is checked. The end camera, in contrast, must be exact.
    EXPECT_GE(frames, 2);
    EXPECT_TRUE(Near(view.eye, b.eye, 1e-12));
}

}  // namespace
