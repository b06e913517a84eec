#pragma once
// Tool 0, select and move, as the editing tools switch it: the 3D view's own
// mouse handlers (viewinput/) behind the tools' mouse interface. The tools
// take the panel's positions in device pixels; the view's handlers take them
// in logical pixels and scale for picking themselves.

#include "tools/EditorTool.h"
#include "viewinput/ViewMouse.h"

#include <functional>

namespace tessavo::app {

class ViewMouseTool final : public tessavo::tools::EditorTool {
public:
    // devicePixelRatio: of the panel now (it changes with the screen).
    ViewMouseTool(tessavo::viewinput::TViewMouse& mouse, std::function<double()> devicePixelRatio)
        : mouse_(mouse), devicePixelRatio_(std::move(devicePixelRatio)) {}

    void OnMouseDown(const tessavo::tools::ToolMouseInput& input) override { mouse_.OnMouseDown(Event(input)); }
    void OnMouseMove(const tessavo::tools::ToolMouseInput& input) override { mouse_.OnMouseMove(Event(input)); }
    void OnMouseUp(const tessavo::tools::ToolMouseInput& input) override { mouse_.OnMouseUp(Event(input)); }

    // A position of the panel (device pixels) as the view's handlers take it.
    tessavo::viewinput::MouseEvent Event(const tessavo::tools::ToolMouseInput& input) const;
    tessavo::viewinput::MouseEvent Event(double deviceX, double deviceY, bool shift, bool ctrl) const;

private:
    tessavo::viewinput::TViewMouse& mouse_;
    std::function<double()> devicePixelRatio_;
};

}  // namespace tessavo::app
