#pragma once
// The photo renderer as the 3D view reaches it for the lighting view. The
// photo renderer implements it; without one the view answers "not supported".

#include <chrono>

class TMyOpenGL;

// Where a photo made in steps is after a step: more to do, whole, or given
// up (the view's context went, or a photo made at once came between).
enum class TPhotoProgress { More, Done, Failed };

class TPhotoHook {
public:
    virtual ~TPhotoHook() = default;
    // Whether this machine's GL offers what photo rendering needs.
    virtual bool IsSupported() = 0;
    // Brightness of the next photo (the track bar position x 0.01).
    virtual void SetBrightness(float brightness) = 0;
    // Builds the photo scene from the document and the view (its objects and
    // CollectSceneLights).
    virtual bool PrepareScene(TMyOpenGL& view) = 0;
    // Renders the photo into the framebuffer bound when called (the view's),
    // and leaves that framebuffer bound; the view presents it afterwards.
    virtual void RenderPhoto(TMyOpenGL& view) = 0;
    // The same photo in steps, for a view whose window answers between
    // them: BeginPhoto builds the scene as PrepareScene does; each PhotoStep
    // then draws the photo's next part into the framebuffer bound when
    // called, until `until` (at least one part), leaving the GL state as it
    // found it; Done once the photo is whole there. The view's other drawing
    // may come between two steps, so long as that framebuffer is left alone.
    // Without steps of its own a hook prepares in BeginPhoto and renders the
    // whole photo at the first step.
    virtual bool BeginPhoto(TMyOpenGL& view) { return PrepareScene(view); }
    virtual TPhotoProgress PhotoStep(TMyOpenGL& view, std::chrono::steady_clock::time_point /*until*/)
    {
        RenderPhoto(view);
        return TPhotoProgress::Done;
    }
    // Has the driver make, while nothing waits for it (the view's warm-up),
    // the code the first photo needs: a photo of a small scene with each
    // kind of pass, into a small target of its own, a step per call; true
    // while steps are left. The view's framebuffer and state are left alone.
    virtual bool WarmUpStep(TMyOpenGL& /*view*/) { return false; }
    // The view's GL objects go: its context was lost (contextCurrent false: no
    // GL call may be made, names are only forgotten) or the view is destroyed
    // with its context current (names made in it may be deleted).
    virtual void ReleaseGLObjects(TMyOpenGL& /*view*/, bool /*contextCurrent*/) {}
};
