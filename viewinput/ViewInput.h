#pragma once
// The mouse as the 3D view's handlers take it: plain values, no Qt. The
// panel hosting the view translates its events into these.
//
// Positions are view pixels as the mouse reports them (logical pixels, y
// down, from the view's top-left corner), the unit the renderer's picking
// and the document's pickers take; they scale to the framebuffer themselves.

namespace tessavo::viewinput {

enum class MouseButton { None, Left, Right, Middle };

struct MouseEvent {
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::None;  // the button pressed or released
    bool shift = false;
    bool ctrl = false;
    bool doubleClick = false;  // the second press of a double click
};

}  // namespace tessavo::viewinput
