#pragma once
// The zoom-window tool (tool 1): the user drags a rectangle over the 3D view
// with the left button; on release the tool ends (tool 0 is current again)
// and the view's camera moves in half a second, linearly, to frame what the
// rectangle held, around the point under its centre (or the point the camera
// looks at when nothing is there). The renderer draws the rectangle from
// GetRectangle while tool 1 is current.
//
// A press and release without a drag, or a drag back to where it started,
// marks no rectangle: the camera stays, the tool stays current, and no
// rectangle is drawn until the mouse is dragged.
//
// The animation runs on a TCameraAnimation (the view's timer and monotonic
// clock); the event loop goes on meanwhile. GUI thread only.

#include <memory>

#include "tools/EditorTool.h"

class TCameraAnimation;
class TObjectsManager;
class TSceneFollower;

namespace tessavo::tools {

class NarzedzieZoomWindow : public EditorTool {
public:
    static constexpr double kDurationSeconds = 0.5;

    // Document and host are not owned and must outlive the tool. The
    // animation is the view's (not owned); null makes the tool keep one of
    // its own.
    NarzedzieZoomWindow(TObjectsManager* document, TToolHost* host, TCameraAnimation* animation = nullptr);
    ~NarzedzieZoomWindow() override;
    NarzedzieZoomWindow(const NarzedzieZoomWindow&) = delete;
    NarzedzieZoomWindow& operator=(const NarzedzieZoomWindow&) = delete;

    void OnMouseDown(const MouseEvent& input) override;
    void OnMouseMove(const MouseEvent& input) override;
    void OnMouseUp(const MouseEvent& input) override;

    // The tool becomes current: no rectangle and no press pending.
    void ClearRectangle();
    // The rectangle's corners (x1, y1, x2, y2, logical pixels) once a drag has
    // marked one; false before that.
    bool GetRectangle(float corners[4]) const;

    TCameraAnimation& Animation() const { return *animation_; }

    // ---- state ----
    bool ButtonDown = false;
    double StartX = 0.0;
    double StartY = 0.0;
    double EndX = 0.0;
    double EndY = 0.0;
    // A move with the button down has set the end since the press.
    bool Dragged = false;

private:
    TSceneFollower* scene_;
    TToolHost* host_;
    TCameraAnimation* animation_;
    std::unique_ptr<TCameraAnimation> ownAnimation_;
};

}  // namespace tessavo::tools
