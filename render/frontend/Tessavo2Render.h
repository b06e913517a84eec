#pragma once
// TTessavo2Render: the photo renderer's front end, the 3D view's photo hook.
// It turns the room as the view shows it into the photo scene (one scene
// object per visible layer of every visible mesh, one spot light per light
// point of the placed models, the view's camera) and has the lighting engine
// set it up (_Init) and render it (_Foto).
//
// The program has one, photoFrontEnd, which the main window hands to its view
// at start-up. The view then calls, on the GUI thread with its context current:
//
//     IsSupported()              // the first call probes the driver (CheckSupport)
//     SetBrightness(b);          // the brightness bar x 0.01
//     PrepareScene(view);        // scene, lights, camera; engine set up
//     RenderPhoto(view);         // the photo into the framebuffer bound now
//
// The engine holds GL names of the view's context: when the view forgets its
// GL objects (lost context) the engine is dropped without GL calls, and when
// the view goes with its context current the engine is freed; the next photo
// sets a new one up.

#include "geometry/Punkt.h"
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"
#include "view3d/PhotoHook.h"

#include <memory>
#include <utility>
#include <vector>

class TTessavo2Render : public TPhotoHook {
public:
    TTessavo2Render();
    ~TTessavo2Render() override;
    TTessavo2Render(const TTessavo2Render&) = delete;
    TTessavo2Render& operator=(const TTessavo2Render&) = delete;

    // Asks the engine's probe on the current context (the view's) and keeps
    // the answer. Without a current context the answer is false and is asked
    // again next time.
    bool CheckSupport();

    // ---- the view's photo hook ----
    // The kept answer; the first call runs CheckSupport.
    bool IsSupported() override;
    void SetBrightness(float value) override { brightness = value; }
    // Builds photoScene and photoSettings from the view and its document and
    // runs _Init. False, changing nothing, when not supported; false too when
    // the engine could not make its off-screen targets (the photo then lacks
    // shadows and cube maps).
    bool PrepareScene(TMyOpenGL& view) override;
    // Runs _Foto into the framebuffer bound when called, at the view's size;
    // nothing when not supported or when nothing was prepared for this view.
    void RenderPhoto(TMyOpenGL& view) override;
    // The same photo in steps (render/PhotoEntry.h's _PhotoStep): the scene
    // as PrepareScene builds it, the engine's set-up at the first steps.
    bool BeginPhoto(TMyOpenGL& view) override;
    TPhotoProgress PhotoStep(TMyOpenGL& view, std::chrono::steady_clock::time_point until) override;
    // A photo of a small room of a floor that reflects, a mirror, a textured
    // and a see-through box under one lamp, in steps into a target of 64 x
    // 64 pixels (what costs is the driver's code for each pass, not the
    // drawing); the engine keeps its programs for the room's photo.
    bool WarmUpStep(TMyOpenGL& view) override;
    void ReleaseGLObjects(TMyOpenGL& view, bool contextCurrent) override;

    // (position, direction) in world metres of the last scene's light points.
    std::vector<std::pair<Punkt, Punkt>> lightPoints;
    // The driver can render photos; false until CheckSupport has run.
    bool supported = false;
    // The user's brightness, set before each PrepareScene.
    float brightness = 0.0f;
    // Sides in pixels of the lights' shadow maps, and of the engine's
    // off-screen targets and mirror pictures. Targets of 1024 rather than the
    // engine's 2048: mirror pictures of a view up to 1280 pixels wide look the
    // same, and the first photo of a room takes a tenth of the time
    // (bench/photo). Tests ask for less.
    int shadowMapSize = 1024;
    int renderTargetSize = 1024;

private:
    struct WarmUp;
    std::unique_ptr<WarmUp> warmUp_;
    void EndWarmUp(bool contextCurrent);
    // The scene, lights and camera of the view into photoScene and
    // photoSettings; false when the view has no context. `sliced`: the
    // scene's objects are left to AddSceneObjects, a slice at a time.
    bool BuildScene(TMyOpenGL& view, bool sliced);
    // The view's objects into the scene being built until `until` (at least
    // one); Done once photoScene holds them, Failed when the view's list
    // changed meanwhile.
    TPhotoProgress AddSceneObjects(TMyOpenGL& view, std::chrono::steady_clock::time_point until);
    struct Building {
        bool on = false;
        std::unique_ptr<ObiektySceny> scene;
        std::size_t next = 0;   // in the view's list
        std::size_t count = 0;  // its objects when the photo began
        int floorTileKind = 2;
    };
    Building building_;
    bool checked_ = false;
    // The view whose context holds the engine's names; null when none does.
    TMyOpenGL* engineView_ = nullptr;
};

// The program's one front end.
extern TTessavo2Render photoFrontEnd;
