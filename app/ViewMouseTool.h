#pragma once
// Tool 0, select and move, as the editing tools switch it: the 3D view's own
// mouse handlers (viewinput/) behind the tools' mouse interface. Both take
// the same MouseEvent, so the events go through as they are.

#include "tools/EditorTool.h"
#include "viewinput/ViewMouse.h"

namespace tessavo::app {

class ViewMouseTool final : public tessavo::tools::EditorTool {
public:
    explicit ViewMouseTool(tessavo::viewinput::TViewMouse& mouse) : mouse_(mouse) {}

    void OnMouseDown(const tessavo::viewinput::MouseEvent& input) override { mouse_.OnMouseDown(input); }
    void OnMouseMove(const tessavo::viewinput::MouseEvent& input) override { mouse_.OnMouseMove(input); }
    void OnMouseUp(const tessavo::viewinput::MouseEvent& input) override { mouse_.OnMouseUp(input); }

private:
    tessavo::viewinput::TViewMouse& mouse_;
};

}  // namespace tessavo::app
