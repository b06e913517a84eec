#pragma once
// The plan editing tools as the main window sees them, and what they need of
// the main window.
//
// The main window keeps the current tool number (0 select and move, 1 zoom
// window, 2 draw walls, 3 divide walls or floors) and hands the 3D view
// panel's mouse events to the current tool as they come (MouseEvent of
// viewinput/ViewInput.h: logical pixels from the view's top-left corner).
//
//     tool.OnMouseDown({x, y, MouseButton::Left});
//     tool.OnMouseMove({x + 30, y});
//     tool.OnMouseUp({x + 30, y, MouseButton::Left});
//
// Everything runs on the GUI thread.

#include <string>

#include "viewinput/ViewInput.h"

namespace tessavo::tools {

using tessavo::viewinput::MouseButton;
using tessavo::viewinput::MouseEvent;

// A tool with the three mouse handlers the view panel is bound to.
class EditorTool {
public:
    virtual ~EditorTool() = default;
    virtual void OnMouseDown(const MouseEvent& input) = 0;
    virtual void OnMouseMove(const MouseEvent& input) = 0;
    virtual void OnMouseUp(const MouseEvent& input) = 0;
};

// What the tools and their dialogs need of the main window. The dialogs never
// hold a tool: they read and write the current tool's settings by name.
class TToolHost {
public:
    virtual ~TToolHost() = default;

    // The element popups (information, raise and lower) go away.
    virtual void HideElementPopups() = 0;
    // Ends the current tool (its dialog hides) and returns to tool 0.
    virtual void EndEditorTool() = 0;
    // The divide dialog's buttons follow the partition tool's selection.
    virtual void RefreshDivideWallsDialog() = 0;

    // The current tool number.
    virtual int CurrentTool() const = 0;
    // Tool 2 or 3 answers; any other number gives an empty text (get) or
    // nothing happens (set). Names and values are single-byte texts.
    virtual std::string GetActiveToolParameter(int tool, const std::string& name) = 0;
    virtual void SetActiveToolParameter(int tool, const std::string& name, const std::string& value) = 0;
};

}  // namespace tessavo::tools
