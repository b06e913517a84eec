#include "render/frontend/Tessavo2Render.h"

#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "platform/gl/Surface.h"
#include "render/PhotoEntry.h"
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"
#include "render/engine/GLFeatures.h"
#include "render/engine/GLSLRenderer.h"
#include "render/frontend/PhotoSceneBuilder.h"
#include "view3d/MyOpenGL.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <memory>

TTessavo2Render photoFrontEnd;

namespace {

// The surface the entry points draw into: the view's context, with the
// framebuffer that was bound when the photo began (the view's own, or the
// target it keeps the photo in) at the view's size.
class BoundTarget final : public tessavo::gl::Surface {
public:
    explicit BoundTarget(TMyOpenGL& view) : view_(view) {
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        framebuffer_ = static_cast<GLuint>(bound);
    }

    bool makeCurrent() override {
        // The view's own makeCurrent binds its framebuffer: put ours back.
        if (!view_.MakeCurrent()) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    GLuint framebuffer() const override { return framebuffer_; }
    int width() const override { return view_.GetWidth(); }
    int height() const override { return view_.GetHeight(); }
    double devicePixelRatio() const override { return view_.GetWindow()->devicePixelRatio(); }
    int samples() const override {
        const tessavo::gl::Surface* window = view_.GetWindow();
        return framebuffer_ == window->framebuffer() ? window->samples() : 0;
    }
    void present() override {}

private:
    TMyOpenGL& view_;
    GLuint framebuffer_ = 0;
};

// The placement of an object the view did not place (the cupboard
// designer's list): the same transform, read back from GL.
std::array<double, 16> PlacementOf(const TObject3D& object) {
    std::array<double, 16> m{};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    object.ApplyTransform();
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    glPopMatrix();
    glPopMatrix();
    return m;
}

}  // namespace

bool TTessavo2Render::CheckSupport() {
    supported = false;
    int major = 0, minor = 0;
    CurrentGLFeatures().version(major, minor);
    // Without a current context there is nothing to ask; try again later.
    checked_ = major > 0;
    supported = checked_ && GLSLRenderer::IsSupported();
    return supported;
}

bool TTessavo2Render::IsSupported() {
    if (!checked_) CheckSupport();
    return supported;
}

bool TTessavo2Render::PrepareScene(TMyOpenGL& view) {
    if (!supported) return false;
    if (!view.MakeCurrent()) {
        RenderErrorLog("The photo cannot be set up: the view has no GL context.");
        return false;
    }
    // An engine made for another view holds names this context may not know;
    // whether that context is current cannot be told, so it is only forgotten.
    if (photoEngine && engineView_ && engineView_ != &view) {
        RenderTrace("photo engine of another view dropped");
        DropPhotoEngine();
    }

    // Light points; this also places every object of the view's own list.
    lightPoints = view.CollectSceneLights();
    const std::vector<TObject3D*> objects = view.GetObjects();
    Kamera camera = view.GetCamera();

    auto* document = dynamic_cast<TObjectsManager*>(view.GetDocument());
    const int floorTileKind = document ? document->GetFloorTileKind() : 2;

    auto scene = std::make_unique<ObiektySceny>();
    for (TObject3D* object : objects) {
        if (!object || !object->Visible) continue;
        const double* world = view.GetWorldMatrix(object);
        std::array<double, 16> own{};
        if (!world) {
            own = PlacementOf(*object);
            world = own.data();
        }
        for (TObject3DLayer* layer : object->Layers) {
            // A layer the view does not draw is not in the photo either.
            if (!layer || !layer->Params.Visible) continue;
            scene->objects.push_back(MakeSceneObject(*object, *layer, world, floorTileKind));
        }
    }
    photoScene = std::move(scene);

    // The settings and the engine hold kMaxPhotoLights lights.
    const std::size_t count = std::min<std::size_t>(lightPoints.size(), kMaxPhotoLights);
    if (count < lightPoints.size())
        RenderTrace("%zu light points in the room; the first %d light the photo", lightPoints.size(),
                    kMaxPhotoLights);
    photoSettings.lightCount = static_cast<std::int32_t>(count);

    // The camera frames are drawn from; its eye lights the highlights.
    const FppCamera& walk = view.GetParameters()->walkCamera;
    const Punkt eye = walk.active ? Punkt(walk.x, walk.y, walk.z) : camera.GetEye();
    photoSettings.eyePosition[0] = static_cast<float>(eye.x);
    photoSettings.eyePosition[1] = static_cast<float>(eye.y);
    photoSettings.eyePosition[2] = static_cast<float>(eye.z);
    photoSettings.eyePosition[3] = 1.0f;
    view.GetFrameMatrices(photoSettings.cameraProjection, photoSettings.cameraModelview);

    SetPhotoSceneDefaults(photoSettings);
    photoSettings.shadowMapSize = shadowMapSize;
    photoSettings.renderTargetSize = renderTargetSize;
    for (std::size_t i = 0; i < count; ++i)
        SetLightFromPoint(photoSettings.lights[i], lightPoints[i].first, lightPoints[i].second);
    photoSettings.brightness = brightness;

    // GetFrameMatrices made the view current with its own framebuffer bound.
    BoundTarget target(view);
    engineView_ = &view;
    return _Init(target);
}

void TTessavo2Render::RenderPhoto(TMyOpenGL& view) {
    if (!supported) return;
    if (engineView_ != &view) {
        RenderErrorLog("Nothing is prepared for the photo of this view.");
        return;
    }
    BoundTarget target(view);
    _Foto(target);
}

void TTessavo2Render::ReleaseGLObjects(TMyOpenGL& view, bool contextCurrent) {
    if (engineView_ != &view) return;
    engineView_ = nullptr;
    if (contextCurrent)
        ReleasePhotoEngine(*view.GetWindow());
    else
        DropPhotoEngine();
}
