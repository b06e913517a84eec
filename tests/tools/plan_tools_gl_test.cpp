// The draw-walls and zoom-window tools on a real 3D view (EGL frames): a
// wall drawn with mouse events lands in the document and in the frame, its
// preview shows while it is drawn, its top is grey from above; the zoom
// rectangle shows while dragged and the camera moves to it in half a second
// of the animation's clock.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "model3d/Face3D.h"
#include "model3d/Object3D.h"
#include "tests/tools/tool_gl_fixture.h"
#include "tools/DrawWalls.h"
#include "tools/TempObjects.h"
#include "tools/ZoomWindow.h"
#include "view3d/CameraAnimation.h"
#include "view3d/Kamera.h"
#include "walls/Walls.h"

using tessavo::tools::CompoundTempObjectToDraw;
using tessavo::tools::NarzedzieDrawWalls;
using tessavo::tools::NarzedzieZoomWindow;
using tessavo::tools::Temp3DLineToDraw;
using tooltest::At;
using tooltest::Plan;
using tooltest::Press;

namespace {

using Rgba = tessavo::test::HeadlessGL::Rgba;

bool Dark(const Rgba& p) { return p.r < 60 && p.g < 60 && p.b < 60; }
bool Orange(const Rgba& p) { return p.r > 230 && p.g > 150 && p.g < 190 && p.b < 60; }

class DrawWallsGL : public tooltest::ToolGL<doctest::DocumentGL> {};
class ZoomWindowGL : public tooltest::ToolGL<doctest::DocumentGL> {};

void ExpectSameCamera(const Kamera& a, const Kamera& b)
{
    EXPECT_EQ(a.eye, b.eye);
    EXPECT_EQ(a.direction, b.direction);
    EXPECT_EQ(a.up, b.up);
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.fieldOfView, b.fieldOfView);
}

}  // namespace

TEST_F(DrawWallsGL, AWallDrawnWithTheMouseIsAddedAndShown)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    // The room in perspective, as it is before the wall.
    const Kamera perspective = View()->GetCamera();
    View()->Render(true, false);
    const std::vector<std::uint8_t> before = gl->readPixels();

    TopView();
    NarzedzieDrawWalls tool(doc.get(), &toolHost);
    viewHost.tool = 2;
    viewHost.overlay = [&] { return tool.GetTempObjects(); };
    View()->Render(true, false);
    const Punkt a = Plan(1000, 1000), b = Plan(1000, 2500);
    const Punkt middle = (a + b) * 0.5;
    const auto [ax, ay] = ViewPixel(a);
    const auto [bx, by] = ViewPixel(b);
    const auto [mx, my] = ViewPixel(middle);
    ASSERT_FALSE(Dark(FramePixel(mx, my)));

    tool.OnMouseMove(At(ax, ay));
    tool.OnMouseDown(Press(ax, ay));
    tool.OnMouseUp(Press(ax, ay));
    tool.OnMouseMove(At(bx, by));  // renders the frame with the preview
    ASSERT_TRUE(tool.Drawing);
    // The box's edges stand over the line from a to b in the top view.
    bool previewShown = false;
    for (int dx = -1; dx <= 1; ++dx)
        previewShown = previewShown || Dark(FramePixel(mx + dx, my));
    EXPECT_TRUE(previewShown);

    tool.OnMouseDown(Press(bx, by));
    tool.OnMouseUp(Press(bx, by));
    ASSERT_EQ(doc->Edits().Model().Walls()->SegmentCount(), 5);
    const TWallSegment* wall = doc->Edits().Model().Walls()->Segments.back();
    EXPECT_NEAR(wall->StartPoint.y, 1000.0, 30.0);  // within a pixel of the view
    EXPECT_NEAR(wall->EndPoint.y, 2500.0, 30.0);
    EXPECT_NE(wall->Object3D, nullptr);  // the scene was rebuilt with it
    EXPECT_TRUE(doc->Edits().Modified());

    // The tool ends; in perspective the frame shows the new wall standing
    // in the room (the plan shows walls by their outlines only).
    tool.Reset();
    viewHost.tool = 0;
    View()->GetCamera() = perspective;
    View()->Render(true, false);
    const std::vector<std::uint8_t> after = gl->readPixels();
    int changed = 0;
    for (std::size_t i = 0; i + 3 < after.size(); i += 4)
        changed += std::abs(after[i] - before[i]) + std::abs(after[i + 1] - before[i + 1]) +
                               std::abs(after[i + 2] - before[i + 2]) > 30
                       ? 1
                       : 0;
    EXPECT_GT(changed, 400);  // of 65536 pixels
}

// The tool's walls are tiled on both sides; seen from above their top must
// still be the grey of the room's walls, not the white of their sides.
TEST_F(DrawWallsGL, ADrawnWallShowsAGreyTopInThePlanLikeTheRoomsWalls)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TopView();
    NarzedzieDrawWalls tool(doc.get(), &toolHost);
    viewHost.tool = 2;
    viewHost.overlay = [&] { return tool.GetTempObjects(); };
    View()->Render(true, false);
    const auto [ax, ay] = ViewPixel(Plan(1000, 1000));
    const auto [bx, by] = ViewPixel(Plan(1000, 2500));
    tool.OnMouseMove(At(ax, ay));
    tool.OnMouseDown(Press(ax, ay));
    tool.OnMouseUp(Press(ax, ay));
    tool.OnMouseMove(At(bx, by));
    tool.OnMouseDown(Press(bx, by));
    tool.OnMouseUp(Press(bx, by));
    ASSERT_EQ(doc->Edits().Model().Walls()->SegmentCount(), 5);
    ASSERT_TRUE(doc->Edits().Model().Walls()->Segments.back()->SplitFlag);

    tool.Reset();
    viewHost.tool = 0;
    TopView();
    View()->Render(true, false);
    // The middle of the new wall's top and of the tops of two room walls.
    auto top = [&](int wall) {
        const TObject3D* mesh = doc->Edits().Model().Walls()->Segments[wall]->Object3D;
        const TObject3DLayer* layer = mesh->Layer(mesh->FindLayerByName("SCIANA_GORA"));
        Punkt sum(0, 0, 0);
        for (const Point3& c : layer->Face(0)->Corners())
            sum = sum + Punkt(c.x, c.y, c.z) * 0.00025;  // mm to m, over four corners
        const auto [x, y] = ViewPixel(sum);
        return FramePixel(x, y);
    };
    const auto [fx, fy] = ViewPixel(Plan(2000, 1500));
    const Rgba drawn = top(4), room = top(0), side = top(3), floor = FramePixel(fx, fy);
    auto same = [](const Rgba& a, const Rgba& b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    };
    ASSERT_TRUE(same(room, side)) << "the room's tops differ from each other";
    ASSERT_FALSE(same(room, floor)) << "the room's tops do not show";
    EXPECT_TRUE(same(drawn, room)) << "new wall's top (" << int(drawn.r) << ", " << int(drawn.g) << ", "
                                   << int(drawn.b) << "), room's (" << int(room.r) << ", " << int(room.g) << ", "
                                   << int(room.b) << ")";
}

TEST_F(ZoomWindowGL, TheRectangleShowsAndTheCameraMovesInHalfASecond)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    NarzedzieZoomWindow tool(doc.get(), &toolHost);
    double now = 0.0;
    tool.Animation().SetClock([&] { return now; });
    viewHost.tool = 1;
    viewHost.zoomRectangle = [&](float* c) { return tool.GetRectangle(c); };
    View()->Render(true, false);

    // A press draws nothing yet; the drag draws the rectangle.
    tool.OnMouseDown(Press(80, 60));
    View()->Render(true, false);
    EXPECT_FALSE(Orange(FramePixel(120, 60)));
    tool.OnMouseMove(At(176, 150));
    bool topEdge = false;
    for (int dy = -1; dy <= 1; ++dy)
        topEdge = topEdge || Orange(FramePixel(120, 60 + dy));
    EXPECT_TRUE(topEdge);

    const Kamera start = View()->GetCamera();
    Punkt hit;
    int face = -1, id = -1;
    ASSERT_TRUE(View()->FindObject(128, 105, -1, &hit, &face, &id));  // the room is under the middle
    Kamera end = start;
    end.ZoomToWindow(80.0f / 256, 60.0f / 256, 176.0f / 256, 150.0f / 256, hit);

    tool.OnMouseUp(Press(176, 150));
    EXPECT_EQ(toolHost.toolsEnded, 1);
    ASSERT_TRUE(tool.Animation().IsRunning());
    ExpectSameCamera(View()->GetCamera(), start);
    now = 0.25;
    EXPECT_TRUE(tool.Animation().Step());
    const Kamera half = Kamera::Interpolate(start, end, 0.5);
    ExpectSameCamera(View()->GetCamera(), half);
    // A slow frame ends the animation sooner, never later, at the exact end.
    const int presented = surface->presentCount();
    now = 0.9;
    EXPECT_FALSE(tool.Animation().Step());
    EXPECT_FALSE(tool.Animation().IsRunning());
    ExpectSameCamera(View()->GetCamera(), end);
    EXPECT_EQ(surface->presentCount(), presented + 1);
}

TEST_F(ZoomWindowGL, OverNothingTheCameraZoomsAboutItsTarget)
{
    // No scene: the centre of the rectangle hits nothing.
    NarzedzieZoomWindow tool(doc.get(), &toolHost);
    double now = 0.0;
    tool.Animation().SetClock([&] { return now; });
    const Kamera start = View()->GetCamera();
    Kamera end = start;
    end.ZoomToWindow(20.0f / 256, 30.0f / 256, 120.0f / 256, 90.0f / 256, start.GetTarget());
    tool.OnMouseDown(Press(20, 30));
    tool.OnMouseMove(At(120, 90));
    tool.OnMouseUp(Press(120, 90));
    now = 0.5;
    EXPECT_FALSE(tool.Animation().Step());
    ExpectSameCamera(View()->GetCamera(), end);
}
