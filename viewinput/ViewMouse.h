#pragma once
// The 3D view's mouse handlers while the select-and-move tool is active: the
// left button turns the orbit camera, or drags the selected element when it
// was pressed on it; Shift with the left button, or the middle button, zooms;
// the right button pans (and, pressed on the selected element, shows its
// popup); a click selects an element, a double click an object and its
// layer. A click counts only when the mouse moved at most kClickTolerance
// pixels each way since the press.
//
// The mouse state lives in the view's parameters (TMyOpenGLParameters); the
// handlers talk to the main window through the view's host and to the
// document directly. GUI thread only.
//
//     TViewMouse mouse(document);
//     panel.OnMouseDown = [&](const MouseEvent& e) { mouse.OnMouseDown(e); };
//     ...

#include "document/DocumentFaces.h"
#include "viewinput/ViewInput.h"

class TMyOpenGL;
class TObjectsManager;
class TModelEdits;
class TSceneFollower;
class TCommandServices;
class TViewHost;

namespace tessavo::viewinput {

class TViewMouse {
public:
    static constexpr int kClickTolerance = 2;

    // The document outlives the handlers; its renderer is looked up on every
    // event (it is made after the main window).
    explicit TViewMouse(TObjectsManager& document)
        : edits(EditsOf(document)), scene(SceneFollowerOf(document)), services(ServicesOf(document)) {}

    void OnMouseDown(const MouseEvent& e);
    void OnMouseMove(const MouseEvent& e);
    void OnMouseUp(const MouseEvent& e);
    // e: where the cursor is now.
    void OnClick(const MouseEvent& e);
    void OnDblClick(const MouseEvent& e);
    void OnMouseEnter();
    void OnMouseLeave();

private:
    TMyOpenGL* View() const;
    TViewHost* Host() const;
    bool WithinClickTolerance(const MouseEvent& e) const;
    // The picking base under the mouse, -1 for none.
    int PickedId(const MouseEvent& e) const;

    TModelEdits& edits;
    TSceneFollower& scene;
    TCommandServices& services;
    // The user's shadow and floor-mirror settings while a drag has them off.
    bool effectsSaved = false;
    bool savedShadows = true;
    bool savedMirror = true;
};

}  // namespace tessavo::viewinput
