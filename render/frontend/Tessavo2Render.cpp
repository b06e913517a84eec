#include "render/frontend/Tessavo2Render.h"

#include "document/CommandServices.h"
#include "view3d/ViewDocument.h"
#include "model3d/Object3D.h"
#include "platform/gl/Surface.h"
#include "render/PhotoEntry.h"
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"
#include "render/engine/GLFeatures.h"
#include "render/engine/GLSLRenderer.h"
#include "render/frontend/PhotoSceneBuilder.h"
#include "catalogue/TileTexture.h"
#include "platform/gl/Offscreen.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

TTessavo2Render photoFrontEnd;

struct TTessavo2Render::WarmUp {
    tessavo::gl::Offscreen target;
    int texture = 0;
    int grouted = 0;  // as a grouted tile's picture: RGBA, the grout's share in alpha
};

TTessavo2Render::TTessavo2Render() = default;

TTessavo2Render::~TTessavo2Render() {
    // Its context may be gone: names are only forgotten.
    if (warmUp_) warmUp_->target.dropNames();
}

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
    // A target of the view's context of its own size.
    BoundTarget(TMyOpenGL& view, const tessavo::gl::Offscreen& target)
        : view_(view), framebuffer_(target.framebuffer()), width_(target.width()), height_(target.height()) {}

    bool makeCurrent() override {
        // The view's own makeCurrent binds its framebuffer: put ours back.
        if (!view_.MakeCurrent()) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    GLuint framebuffer() const override { return framebuffer_; }
    int width() const override { return width_ > 0 ? width_ : view_.GetWidth(); }
    int height() const override { return height_ > 0 ? height_ : view_.GetHeight(); }
    double devicePixelRatio() const override { return view_.GetWindow()->devicePixelRatio(); }
    int samples() const override {
        const tessavo::gl::Surface* window = view_.GetWindow();
        return framebuffer_ == window->framebuffer() ? window->samples() : 0;
    }
    void present() override {}

private:
    TMyOpenGL& view_;
    GLuint framebuffer_ = 0;
    int width_ = 0, height_ = 0;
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
    if (!supported || !BuildScene(view, false)) return false;
    // GetFrameMatrices made the view current with its own framebuffer bound.
    BoundTarget target(view);
    engineView_ = &view;
    return _Init(target);
}

bool TTessavo2Render::BeginPhoto(TMyOpenGL& view) {
    if (!supported || !BuildScene(view, true)) return false;
    engineView_ = &view;
    _BeginPhotoSteps();
    return true;
}

TPhotoProgress TTessavo2Render::PhotoStep(TMyOpenGL& view, std::chrono::steady_clock::time_point until) {
    if (!supported || engineView_ != &view) return TPhotoProgress::Failed;
    if (building_.on) {
        // The scene's objects first, in slices.
        const TPhotoProgress built = AddSceneObjects(view, until);
        if (built != TPhotoProgress::Done) return built;
        // The engine's set-up (its shadow maps made for every lamp) is a
        // step of its own, not the rest of the scene's last slice.
        return TPhotoProgress::More;
    }
    BoundTarget target(view);
    switch (_PhotoStep(target, until)) {
    case PhotoStepResult::More: return TPhotoProgress::More;
    case PhotoStepResult::Done: return TPhotoProgress::Done;
    case PhotoStepResult::Failed: break;
    }
    return TPhotoProgress::Failed;
}

TPhotoProgress TTessavo2Render::AddSceneObjects(TMyOpenGL& view, std::chrono::steady_clock::time_point until) {
    // Only what the view holds now is read: a change of its list since the
    // photo began gives the photo up.
    const std::vector<TObject3D*>& objects = view.GetObjects();
    if (!building_.on || objects.size() != building_.count) {
        building_ = Building{};
        return TPhotoProgress::Failed;
    }
    const std::size_t first = building_.next;
    for (; building_.next < objects.size(); ++building_.next) {
        if (building_.next > first && std::chrono::steady_clock::now() >= until) return TPhotoProgress::More;
        TObject3D* object = objects[building_.next];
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
            building_.scene->objects.push_back(MakeSceneObject(*object, *layer, world, building_.floorTileKind));
        }
    }
    photoScene = std::move(building_.scene);
    building_ = Building{};
    return TPhotoProgress::Done;
}

bool TTessavo2Render::BuildScene(TMyOpenGL& view, bool sliced) {
    // A warm-up the view ended early gives way to the room's photo.
    EndWarmUp(view.MakeCurrent());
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
    Kamera camera = view.GetCamera();

    auto* document = dynamic_cast<TCommandServices*>(view.GetDocument());
    building_ = Building{};
    building_.floorTileKind = document ? document->GetFloorTileKind() : 2;
    building_.count = view.GetObjects().size();
    building_.scene = std::make_unique<ObiektySceny>();
    building_.on = true;
    if (!sliced && AddSceneObjects(view, std::chrono::steady_clock::time_point::max()) != TPhotoProgress::Done)
        return false;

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
    return true;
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

namespace {

// A face of the warm-up's scene, its normal from its first three corners.
void AddWarmUpFace(ObiektSceny& o, PunktF a, PunktF b, PunktF c, PunktF d) {
    MFace f;
    f.corners[0] = a;
    f.corners[1] = b;
    f.corners[2] = c;
    f.corners[3] = d;
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    PunktF n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0) n = {n.x / length, n.y / length, n.z / length};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        f.normals[i] = n;
        f.texCoords[i][0] = uv[i][0];
        f.texCoords[i][1] = uv[i][1];
        o.minX = std::min(o.minX, double(f.corners[i].x));
        o.maxX = std::max(o.maxX, double(f.corners[i].x));
        o.minY = std::min(o.minY, double(f.corners[i].y));
        o.maxY = std::max(o.maxY, double(f.corners[i].y));
        o.minZ = std::min(o.minZ, double(f.corners[i].z));
        o.maxZ = std::max(o.maxZ, double(f.corners[i].z));
    }
    o.faces.push_back(f);
}

ObiektSceny WarmUpObject(std::string_view name, std::uint32_t colour) {
    ObiektSceny o;
    o.objectName = std::string(name);
    o.colour = colour;
    o.minX = o.minY = o.minZ = 1e11;
    o.maxX = o.maxY = o.maxZ = -1e11;
    return o;
}

ObiektSceny WarmUpBox(std::string_view name, std::uint32_t colour, PunktF lo, PunktF hi) {
    ObiektSceny o = WarmUpObject(name, colour);
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    AddWarmUpFace(o, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
    AddWarmUpFace(o, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
    AddWarmUpFace(o, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});
    AddWarmUpFace(o, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});
    return o;
}

constexpr int kWarmUpSize = 64;

}  // namespace

bool TTessavo2Render::WarmUpStep(TMyOpenGL& view) {
    if (!IsSupported() || !view.MakeCurrent()) {
        EndWarmUp(false);
        return false;
    }
    if (!warmUp_) {
        warmUp_ = std::make_unique<WarmUp>();
        if (!warmUp_->target.create(kWarmUpSize, kWarmUpSize)) {
            warmUp_->target.release();
            warmUp_.reset();
            view.MakeCurrent();
            return false;
        }
        // A picture as the room's textures are made, and the room: a floor
        // that reflects, a wall, a mirror on it, a textured box and a
        // see-through one, a lamp above them.
        if (TTextureManager* textures = view.GetTextureManager()) {
            QImage picture(kWarmUpSize, kWarmUpSize, QImage::Format_RGB32);
            picture.fill(Qt::lightGray);
            warmUp_->texture = textures->UploadBitmap(picture);
            // The driver makes code of its own for a grouted tile's picture
            // (RGBA, its grout laid as it is drawn): the floor and the wall
            // show one, their grout black over none (alpha 0).
            QImage framed(kWarmUpSize, kWarmUpSize, QImage::Format_ARGB32);
            framed.fill(QColor(192, 192, 192, 0));
            warmUp_->grouted = textures->UploadPng(framed);
        }
        auto scene = std::make_unique<ObiektySceny>();
        ObiektSceny floor = WarmUpObject(view3d::kFloorName, 0x00C0C0C0u);
        AddWarmUpFace(floor, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0});
        floor.mirror = 1;
        floor.reflect = 50;
        floor.textureId = warmUp_->grouted;
        floor.grouted = 1;
        scene->objects.push_back(floor);
        ObiektSceny wall = WarmUpObject(view3d::kWallName, 0x00E0E0E0u);
        AddWarmUpFace(wall, {0, 2, 0}, {2, 2, 0}, {2, 2, 2.5f}, {0, 2, 2.5f});
        wall.textureId = warmUp_->grouted;
        wall.grouted = 1;
        scene->objects.push_back(wall);
        ObiektSceny mirror = WarmUpObject("mirror", 0x00B0B0B0u);
        AddWarmUpFace(mirror, {0.5f, 1.99f, 1}, {1.5f, 1.99f, 1}, {1.5f, 1.99f, 1.8f}, {0.5f, 1.99f, 1.8f});
        mirror.reflect = 255;
        mirror.mirror = 1;
        mirror.mirrorTarget = 1;
        scene->objects.push_back(mirror);
        ObiektSceny box = WarmUpBox("box", 0x00FFFFFFu, {0.3f, 0.5f, 0}, {0.9f, 1.1f, 0.6f});
        box.textureId = warmUp_->texture;
        box.phongStrength = 100;
        scene->objects.push_back(box);
        ObiektSceny glass = WarmUpBox("glass", 0x00208020u, {1.1f, 0.5f, 0}, {1.7f, 1.1f, 0.9f});
        glass.alpha = 128;
        glass.phongStrength = 100;
        scene->objects.push_back(glass);
        photoScene = std::move(scene);

        SetPhotoSceneDefaults(photoSettings);
        photoSettings.shadowMapSize = kWarmUpSize;
        photoSettings.renderTargetSize = kWarmUpSize;
        photoSettings.lightCount = 1;
        SetLightFromPoint(photoSettings.lights[0], Punkt(1.0, 1.0, 2.4), Punkt(0.0, 0.0, -1.0));
        photoSettings.brightness = brightness;
        const double eye[3] = {1.0, -1.5, 1.6}, target[3] = {1.0, 1.5, 0.5}, up[3] = {0.0, 0.0, 1.0};
        SetPhotoCamera(photoSettings, eye, target, up, 60.0, 1.0, 0.05, 50.0);
        if (photoEngine && engineView_ && engineView_ != &view) DropPhotoEngine();
        engineView_ = &view;
        _BeginPhotoSteps();
        view.MakeCurrent();
        return true;
    }
    warmUp_->target.bind();
    BoundTarget target(view, warmUp_->target);
    const PhotoStepResult step = _PhotoStep(target, std::chrono::steady_clock::now() + std::chrono::milliseconds(40));
    view.MakeCurrent();
    if (step == PhotoStepResult::More) return true;
    RenderTrace("photo warm-up done");
    EndWarmUp(true);
    return false;
}

void TTessavo2Render::EndWarmUp(bool contextCurrent) {
    if (!warmUp_) return;
    if (contextCurrent) {
        warmUp_->target.release();
        for (const int texture : {warmUp_->texture, warmUp_->grouted})
            if (texture > 0) {
                const GLuint name = static_cast<GLuint>(texture);
                glDeleteTextures(1, &name);
            }
    } else {
        warmUp_->target.dropNames();
    }
    warmUp_.reset();
}

void TTessavo2Render::ReleaseGLObjects(TMyOpenGL& view, bool contextCurrent) {
    EndWarmUp(contextCurrent);
    if (engineView_ != &view) return;
    engineView_ = nullptr;
    if (contextCurrent)
        ReleasePhotoEngine(*view.GetWindow());
    else
        DropPhotoEngine();
}
