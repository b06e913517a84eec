// The zoom-window tool's rectangle without a renderer: a left drag marks it,
// other buttons do nothing, a click marks none, and a new press never reuses
// the last rectangle's end.
#include <gtest/gtest.h>

#include "tests/tools/plan_tool_fixture.h"
#include "tools/ZoomWindow.h"

using namespace tooltest;
using tessavo::tools::NarzedzieZoomWindow;

namespace {

std::vector<float> Rectangle(const NarzedzieZoomWindow& tool)
{
    float c[4] = {-1, -1, -1, -1};
    if (!tool.GetRectangle(c))
        return {};
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

TEST(ZoomWindow, LeftDragMarksTheRectangle)
{
    TObjectsManager doc;
    RecordingToolHost host;
    NarzedzieZoomWindow tool(&doc, &host);
    EXPECT_TRUE(Rectangle(tool).empty());
    tool.OnMouseMove(At(50, 50));  // no press: nothing
    EXPECT_TRUE(Rectangle(tool).empty());

    tool.OnMouseDown(Press(10, 20, MouseButton::Right));
    EXPECT_FALSE(tool.ButtonDown);
    tool.OnMouseDown(Press(10, 20));
    EXPECT_TRUE(Rectangle(tool).empty());  // nothing dragged yet: nothing drawn
    tool.OnMouseMove(At(110, 70));
    EXPECT_EQ(Rectangle(tool), (std::vector<float>{10, 20, 110, 70}));
    // Releasing another button leaves the drag going.
    tool.OnMouseUp(Press(110, 70, MouseButton::Right));
    EXPECT_TRUE(tool.ButtonDown);
    EXPECT_EQ(host.toolsEnded, 0);
    tool.OnMouseMove(At(130, 90));
    tool.OnMouseUp(Press(130, 90));
    EXPECT_FALSE(tool.ButtonDown);
    EXPECT_EQ(host.toolsEnded, 1);  // the tool ends with the zoom
    EXPECT_EQ(host.popupsHidden, 4);
}

TEST(ZoomWindow, AClickZoomsNowhere)
{
    TObjectsManager doc;
    RecordingToolHost host;
    NarzedzieZoomWindow tool(&doc, &host);
    // A first drag leaves its corner behind...
    tool.OnMouseDown(Press(10, 20));
    tool.OnMouseMove(At(110, 70));
    tool.OnMouseUp(Press(110, 70));
    ASSERT_EQ(host.toolsEnded, 1);
    // ...which a later click does not pick up: no zoom, the tool stays.
    tool.ClearRectangle();
    tool.OnMouseDown(Press(300, 300));
    tool.OnMouseUp(Press(300, 300));
    EXPECT_EQ(host.toolsEnded, 1);
    EXPECT_TRUE(Rectangle(tool).empty());
    // Nor does a drag that comes back to where it started.
    tool.OnMouseDown(Press(300, 300));
    tool.OnMouseMove(At(340, 310));
    tool.OnMouseMove(At(300, 300));
    tool.OnMouseUp(Press(300, 300));
    EXPECT_EQ(host.toolsEnded, 1);
    // A press left pending when the tool was chosen again is forgotten.
    tool.OnMouseDown(Press(5, 5));
    tool.ClearRectangle();
    EXPECT_EQ(Rectangle(tool), std::vector<float>{});
    EXPECT_EQ(tool.StartX + tool.StartY + tool.EndX + tool.EndY, 0.0);
    tool.OnMouseMove(At(60, 60));
    tool.OnMouseUp(Press(60, 60));
    EXPECT_EQ(host.toolsEnded, 1);
}
