#pragma once
// The walk-through's per-frame work and its mouse look, for the walk camera
// (FppCamera) of the document's view: before every frame shown from it, the
// status line says how to walk, the keys held move the eye (W or Up forward,
// S or Down back, D or Right right, A or Left left; held together they add
// up) and Esc ends the walk-through; the eye then stays inside the room.
// Moving the mouse turns the view and puts the cursor back in the middle of
// the main window.
//
// The keyboard is not read here: the panel keeps the set of keys held from
// its key press and release events (KeyHeld), and reports every press
// (NoteKeyPressed). A walking key pressed and let go before the next frame
// (a quick tap, or a frame that comes late behind a long one) still steps
// once in that frame. Esc counts only as a press made while walking (a held
// Esc repeats its press): its release may never reach the panel, and an Esc
// pressed before the walk (over the view, or to end the last walk) is not
// the walker's. The cursor is read and moved in the main window's client
// pixels; SetCursorPos puts it there on the screen.
//
//     TWalkCamera walk(document, {[&](int vk) { return panel->IsKeyDown(vk); },
//                                 [&](int x, int y) { QCursor::setPos(window->mapToGlobal(QPoint(x, y))); }});
//     view->SetWalkCameraDriver(&walk);

#include <bitset>
#include <functional>
#include <utility>

#include "document/DocumentFaces.h"
#include "view3d/FppCamera.h"

class TObjectsManager;
class TModelEdits;
class TSceneFollower;

namespace tessavo::viewinput {

// Virtual-key numbers of the keys the walk-through reads.
namespace keys {
inline constexpr int kEscape = 27;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kA = 65;
inline constexpr int kD = 68;
inline constexpr int kS = 83;
inline constexpr int kW = 87;
}  // namespace keys

class TWalkCamera : public TWalkCameraDriver {
public:
    struct Platform {
        std::function<bool(int virtualKey)> KeyHeld;
        std::function<void(int clientX, int clientY)> SetCursorPos;
    };
    // Text of the status line while walking.
    static constexpr int kWalkHint = 327;

    TWalkCamera(TObjectsManager& document, Platform platform)
        : edits(EditsOf(document)), scene(SceneFollowerOf(document)), platform(std::move(platform)) {}

    void BeforeFrame(FppCamera& camera) override { ApplyFrame(camera); }
    // Status line, keys and the room's limits (the view applies the eye's
    // transform itself right after).
    void ApplyFrame(FppCamera& camera);
    void HandleKeys(FppCamera& camera);
    // A key went down over the view; only presses while walking count.
    void NoteKeyPressed(int virtualKey);
    // The mouse moved over the view; (x, y): the cursor in the main window's
    // client pixels. Turns by its distance from the client area's middle and
    // puts it back there.
    void OnMouseLook(int x, int y);

private:
    bool Held(int virtualKey) const { return platform.KeyHeld && platform.KeyHeld(virtualKey); }
    // Held now, or pressed since the last frame.
    bool Down(int virtualKey) const;

    TModelEdits& edits;
    TSceneFollower& scene;
    Platform platform;
    bool escapePressed = false;
    std::bitset<256> pressedSinceFrame;
};

}  // namespace tessavo::viewinput
