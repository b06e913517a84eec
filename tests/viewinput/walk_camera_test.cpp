// The walk-through: steps with the keys held or tapped between two frames
// (and refused off the floor),
// the room's 0.2 m margin, the pitch limits and the wrap of the heading with
// the mouse look, and Esc between two frames (and not before the walk).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "tests/document/placement_fixture.h"
#include "tests/viewinput/recording_view_host.h"
#include "viewinput/WalkCamera.h"

using namespace placementtest;
using namespace tessavo::viewinput;

namespace {

class Walk : public PlacementUnit {
protected:
    void SetUp() override
    {
        PlacementUnit::SetUp();
        View()->SetHost(&viewHost);
        BuildRoom();
        walk = std::make_unique<TWalkCamera>(
            *doc, TWalkCamera::Platform{[this](int vk) { return held.count(vk) > 0; },
                                        [this](int x, int y) { cursor = {x, y}; }});
        View()->SetWalkCameraDriver(walk.get());
        // In the middle of the room at eye height.
        Camera().StartAt(Scene(2000, 1500, 1600));
    }
    void TearDown() override
    {
        View()->SetWalkCameraDriver(nullptr);
        PlacementUnit::TearDown();
    }
    FppCamera& Camera() { return View()->GetParameters()->walkCamera; }

    inputtest::RecordingViewHost viewHost;
    std::set<int> held;
    std::pair<int, int> cursor{-1, -1};
    std::unique_ptr<TWalkCamera> walk;
};

}  // namespace

TEST_F(Walk, KeysHeldStepTogetherInOneFrame)
{
    // Heading 0 looks along +y; the view's right is +x.
    struct Case {
        std::set<int> keys;
        double dx, dy;
    };
    const double s = FppCamera::kStepLength;
    const Case cases[] = {
        {{keys::kW}, 0, s},
        {{keys::kUp}, 0, s},
        {{keys::kS}, 0, -s},
        {{keys::kDown}, 0, -s},
        {{keys::kD}, s, 0},
        {{keys::kRight}, s, 0},
        {{keys::kA}, -s, 0},
        {{keys::kLeft}, -s, 0},
        {{keys::kW, keys::kD}, s, s},
        {{keys::kW, keys::kUp}, 0, s},  // one key of each pair counts once
        {{keys::kW, keys::kS}, 0, 0},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        Camera().StartAt(Scene(2000, 1500, 1600));
        held = c.keys;
        walk->ApplyFrame(Camera());
        EXPECT_NEAR(Camera().x - (-2.0), c.dx, 1e-6);
        EXPECT_NEAR(Camera().y - 1.5, c.dy, 1e-6);
        EXPECT_FLOAT_EQ(Camera().z, 1.6f);
    }
    // Turned to heading 90 (looking along -x), forward goes along -x.
    Camera().StartAt(Scene(2000, 1500, 1600));
    Camera().yaw = 90.0f;
    held = {keys::kW};
    walk->ApplyFrame(Camera());
    EXPECT_NEAR(Camera().x - (-2.0), -s, 1e-6);
    EXPECT_NEAR(Camera().y - 1.5, 0.0, 1e-6);
    // Every frame shows how to walk.
    ASSERT_FALSE(viewHost.hints.empty());
    EXPECT_EQ(viewHost.hints.back(), TWalkCamera::kWalkHint);
}

TEST_F(Walk, AKeyPressedAndLetGoBetweenTwoFramesStepsOnce)
{
    const double s = FppCamera::kStepLength;
    // Let go before the frame that came after the press: one step, then none.
    walk->NoteKeyPressed(keys::kW);
    walk->ApplyFrame(Camera());
    EXPECT_NEAR(Camera().y - 1.5, s, 1e-6);
    walk->ApplyFrame(Camera());
    EXPECT_NEAR(Camera().y - 1.5, s, 1e-6);
    // Pressed and still held at the frame: one step, not two.
    walk->NoteKeyPressed(keys::kLeft);
    held = {keys::kLeft};
    walk->ApplyFrame(Camera());
    EXPECT_NEAR(Camera().x - (-2.0), -s, 1e-6);
    held.clear();
    // Tapped before the walk began: not the walk's.
    Camera().active = false;
    walk->NoteKeyPressed(keys::kS);
    Camera().StartAt(Scene(2000, 1500, 1600));
    walk->ApplyFrame(Camera());
    EXPECT_NEAR(Camera().y - 1.5, 0.0, 1e-6);
}

TEST_F(Walk, AStepOffTheFloorIsRefusedAndTheRoomKeepsItsMargin)
{
    // Against wall 2 (y = 3000): the last step that leaves the floor is refused.
    Camera().StartAt(Scene(2000, 2990, 1600));
    EXPECT_FALSE(Camera().Step(270.0f, *doc->Edits().Model().Walls()));
    EXPECT_FLOAT_EQ(Camera().y, 2.99f);
    EXPECT_TRUE(Camera().Step(90.0f, *doc->Edits().Model().Walls()));
    // The clamp keeps 0.2 m inside the walls' outer box (-150 .. 4150, -150 .. 3150).
    struct Case {
        double x, y;        // scene metres
        double cx, cy;      // after the clamp
    };
    const Case cases[] = {
        {-2.0, 1.5, -2.0, 1.5},
        {0.1, 1.5, -0.05, 1.5},
        {-4.2, 1.5, -3.95, 1.5},
        {-2.0, -0.2, -2.0, 0.05},
        {-2.0, 3.2, -2.0, 2.95},
        {0.5, -0.5, -0.05, 0.05},
    };
    for (const Case& c : cases) {
        Camera().x = static_cast<float>(c.x);
        Camera().y = static_cast<float>(c.y);
        Camera().ClampToRoom(doc->Edits().Model().Walls());
        EXPECT_NEAR(Camera().x, c.cx, 1e-5) << c.x << ", " << c.y;
        EXPECT_NEAR(Camera().y, c.cy, 1e-5) << c.x << ", " << c.y;
    }
    // Without walls nothing is clamped.
    Camera().x = 7.0f;
    Camera().ClampToRoom(nullptr);
    EXPECT_FLOAT_EQ(Camera().x, 7.0f);
}

TEST_F(Walk, TheMouseTurnsWithinThePitchLimitsAndWrapsTheHeading)
{
    // The cursor home is the middle of the main window's client area.
    const int cx = 1366 / 2, cy = 768 / 2;
    struct Case {
        float yaw, pitch;
        int px, py;  // where the cursor went
        float toYaw, toPitch;
    };
    const Case cases[] = {
        {0, 50, cx, cy - 400, 0, 150},       // 400 up: 100 degrees up
        {0, 50, cx, cy - 800, 0, 155},       // further up stops at 155
        {0, 50, cx, cy + 400, 0, 20},        // down stops at 20
        {359.9f, 50, cx - 1, cy, 0.15f, 50}, // one pixel left from 359.9 wraps to 0.15
        {10, 50, cx + 80, cy, 350, 50},      // 80 right: 20 degrees to the right
        {0, 50, cx, cy, 0, 50},
    };
    for (const Case& c : cases) {
        Camera().yaw = c.yaw;
        Camera().pitch = c.pitch;
        cursor = {-1, -1};
        walk->OnMouseLook(c.px, c.py);
        EXPECT_NEAR(Camera().yaw, c.toYaw, 1e-3) << c.px << ", " << c.py;
        EXPECT_FLOAT_EQ(Camera().pitch, c.toPitch) << c.px << ", " << c.py;
        EXPECT_EQ(cursor, std::make_pair(cx, cy));
    }
}

TEST_F(Walk, EscEndsTheWalkAtTheNextFrameEvenWhenAlreadyLetGo)
{
    walk->ApplyFrame(Camera());
    EXPECT_EQ(viewHost.exits, 0);
    // Pressed and let go between two frames.
    walk->NoteKeyPressed(keys::kEscape);
    EXPECT_EQ(viewHost.exits, 0);
    walk->ApplyFrame(Camera());
    EXPECT_EQ(viewHost.exits, 1);
    walk->ApplyFrame(Camera());
    EXPECT_EQ(viewHost.exits, 1);
    // Held: its press repeats, each repeat counts.
    walk->NoteKeyPressed(keys::kEscape);
    walk->ApplyFrame(Camera());
    EXPECT_EQ(viewHost.exits, 2);
    // The keys' state saying Esc is down (its release went to another
    // window) is not a press: the walk goes on.
    held = {keys::kEscape};
    walk->ApplyFrame(Camera());
    EXPECT_EQ(viewHost.exits, 2);
    held.clear();
    // Other keys pressed do not end it.
    walk->NoteKeyPressed(keys::kW);
    walk->ApplyFrame(Camera());
    EXPECT_EQ(viewHost.exits, 2);
    // An Esc pressed while no walk runs (over the view, or the one that
    // ended the last walk) is not the next walk's.
    Camera().active = false;
    walk->NoteKeyPressed(keys::kEscape);
    Camera().StartAt(Scene(2000, 1500, 1600));
    walk->ApplyFrame(Camera());
    EXPECT_EQ(viewHost.exits, 2);
}

TEST_F(Walk, StartingResetsTheHeadingAndPitch)
{
    Camera().yaw = 123.0f;
    Camera().pitch = 99.0f;
    Camera().active = false;
    Camera().StartAt(Punkt(-1.0, 2.0, 1.6));
    EXPECT_TRUE(Camera().active);
    EXPECT_FLOAT_EQ(Camera().yaw, 0.0f);
    EXPECT_FLOAT_EQ(Camera().pitch, 50.0f);
    EXPECT_FLOAT_EQ(Camera().x, -1.0f);
    EXPECT_FLOAT_EQ(Camera().fieldOfView, 70.0f);
}
