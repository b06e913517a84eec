#pragma once
// The photo renderer as the 3D view reaches it for the lighting view. The
// photo renderer implements it; without one the view answers "not supported".

class TMyOpenGL;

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
    // The view's GL objects go: its context was lost (contextCurrent false: no
    // GL call may be made, names are only forgotten) or the view is destroyed
    // with its context current (names made in it may be deleted).
    virtual void ReleaseGLObjects(TMyOpenGL& /*view*/, bool /*contextCurrent*/) {}
};
