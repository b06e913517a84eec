#pragma once
// The mouse over the 3D view as every handler takes it: the view's own
// handlers (viewinput/), the plan tools (tools/) and the main window's
// editing tools (app/). Plain values, no Qt; the view panel (app/ViewPanel)
// makes them from Qt's events, and it is the only place that does.
//
// Positions are logical pixels, the unit of Qt's widget events, rounded to
// the nearest whole pixel, y down, from the view's top-left corner. The
// renderer's picking, the document's floor and wall pickers and the zoom
// rectangle take them so and scale to the framebuffer's device pixels
// themselves (gl::Surface::devicePixelRatio).

namespace tessavo::viewinput {

enum class MouseButton { None, Left, Right, Middle };

struct MouseEvent {
    int x = 0;  // logical pixels
    int y = 0;
    MouseButton button = MouseButton::None;  // the button that went down or up
    bool shift = false;
    bool ctrl = false;
    bool doubleClick = false;  // the second press of a double click
};

}  // namespace tessavo::viewinput
