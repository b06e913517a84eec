/*
 * Turns the tools' mouse input, in device pixels, into a MouseEvent in logical pixels; the
 * overload taking a whole ToolMouseInput converts position and modifiers through the other and
 * adds the button.
 */
#include "app/ViewMouseTool.h"

#include <cmath>

namespace tessavo::app {

using tessavo::tools::ToolButton;
using tessavo::viewinput::MouseButton;

tessavo::viewinput::MouseEvent ViewMouseTool::Event(double deviceX, double deviceY, bool shift, bool ctrl) const {
    const double dpr = devicePixelRatio_ ? devicePixelRatio_() : 1.0;
    // A ratio of zero or less counts as 1, so the divisions below stay defined.
    const double scale = dpr > 0 ? dpr : 1.0;
    tessavo::viewinput::MouseEvent e;
    // Rounds halves away from zero: 301 at ratio 2 is 150.5, giving 151.
    e.x = static_cast<int>(std::lround(deviceX / scale));
    e.y = static_cast<int>(std::lround(deviceY / scale));
    e.shift = shift;
    e.ctrl = ctrl;
    return e;
}

tessavo::viewinput::MouseEvent ViewMouseTool::Event(const tessavo::tools::ToolMouseInput& input) const {
    tessavo::viewinput::MouseEvent e = Event(input.x, input.y, input.shift, input.ctrl);
    switch (input.button) {
        case ToolButton::Left: e.button = MouseButton::Left; break;
        case ToolButton::Right: e.button = MouseButton::Right; break;
        case ToolButton::Middle: e.button = MouseButton::Middle; break;
        case ToolButton::None: e.button = MouseButton::None; break;
    }
    return e;
}

}  // namespace tessavo::app
