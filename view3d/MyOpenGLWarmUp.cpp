// Warming the GL driver up for the view's first frame.
//
// A software driver turns each new combination of fixed-function state
// (lights, material, texturing, blending, the framebuffer's format) into
// shader code the first time a draw needs it; on a first launch, with no
// compiled code cached yet, that cost tens of milliseconds a combination and
// came all at once in the room's first frame. Here the kinds of draw that
// frame makes (the floor drawn directly, textured walls and coloured meshes
// from display lists, with and without highlights) are each made once, on
// the view's own context and into a target of the view's framebuffer format,
// so the driver has them ready. Small meshes into a small target: what costs
// is the compile, not the drawing.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include "view3d/MyOpenGL.h"

#include "view3d/MyOpenGLWarmUp.h"

#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "platform/gl/Surface.h"
#include "view3d/ObjectNames.h"
#include "view3d/PhotoHook.h"
#include "view3d/ViewTrace.h"

#include <QImage>

#include <string>

namespace {

constexpr int kTargetSize = 64;

// A square of the plan, 1 m across, in millimetres as the meshes hold them.
std::unique_ptr<TObject3D> Square(std::string_view name, double z)
{
    auto o = std::make_unique<TObject3D>();
    o->Name = std::string(name);
    TObject3DLayer* layer = o->AddNewLayer();
    layer->AddQuad({0, 0, z}, {1000, 0, z}, {1000, 1000, z}, {0, 1000, z});
    layer->ComputeFlatNormals();
    o->MeasureExtent();
    return o;
}

// The internal format of the colour buffer of the framebuffer bound for
// drawing; 0 when it cannot be told.
GLenum BoundColourFormat()
{
    GLint type = GL_NONE, name = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    GLint format = 0;
    if (type == GL_RENDERBUFFER && name > 0) {
        GLint bound = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(bound));
    } else if (type == GL_TEXTURE && name > 0) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    return static_cast<GLenum>(format);
}

}  // namespace

TMyOpenGL::WarmUp::WarmUp() = default;
TMyOpenGL::WarmUp::~WarmUp() = default;

bool TMyOpenGL::WarmUpStep()
{
    if (warmedUp_ || !contextReady)
        return false;
    if (inFrame)
        return true;  // not now: a later turn
    if (!MakeCurrent()) {
        EndWarmUp();
        return false;
    }
    if (!warmUp_) {
        warmUp_ = std::make_unique<WarmUp>();
        // The view's own kind of target: the driver's code depends on the
        // framebuffer's formats and samples, not on its size.
        RestoreSurfaceFramebuffer();
        tessavo::gl::Offscreen::Format format;
        format.samples = surface->samples();
        if (const GLenum colour = BoundColourFormat(); colour != 0)
            format.colourInternalFormat = colour;
        view3d::Trace("3D view: warm-up target 0x" + QString::number(format.colourInternalFormat, 16).toStdString() +
                      ", " + std::to_string(format.samples) + " samples");
        const bool made = warmUp_->target.create(kTargetSize, kTargetSize, format);
        RestoreSurfaceFramebuffer();
        if (!made) {
            view3d::Trace("3D view: no warm-up target: " + warmUp_->target.errorText());
            EndWarmUp();
            return false;
        }
        // A plain colour's texture, made as the room's plain colours are;
        // the unit's texture settings it leaves are kept for the draws, as
        // the room's textures leave them.
        if (textures) {
            QImage plain(kTargetSize, kTargetSize, QImage::Format_RGB32);
            plain.fill(Qt::lightGray);
            glPushAttrib(GL_TEXTURE_BIT);
            glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
            warmUp_->texture = static_cast<GLuint>(textures->UploadBitmap(plain));
            warmUp_->tileKey = static_cast<GLuint>(
                textures->TileKey(plain, 0, 2, 0xFFFFFF, static_cast<float>(kTargetSize), static_cast<float>(kTargetSize)));
            glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &warmUp_->lodBias);
            glPopClientAttrib();
            glPopAttrib();
        }
        return true;
    }

    WarmUp& w = *warmUp_;
    if (w.pickStep >= 0)
        return PickWarmUpStep();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (const GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glPushMatrix();
    }
    w.target.bind();
    // As a frame begins.
    ApplyContextDefaults();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetupProjection();
    glViewport(0, 0, kTargetSize, kTargetSize);
    LoadViewMatrix();
    SetupLights();
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, w.lodBias);

    // As the frame draws from its shared lists.
    auto fromList = [](TObject3D& o, bool shadow = false, bool flaggedOnly = false) {
        const GLuint list = glGenLists(1);
        if (list == 0)
            return;
        glNewList(list, GL_COMPILE);
        o.DrawLayers(false, shadow, flaggedOnly);
        glEndList();
        o.ApplyTransform();
        glCallList(list);
        glPopMatrix();
        glDeleteLists(list, 1);
    };
    bool more = true;
    switch (w.step++) {
    case 0:
        w.floor = Square(view3d::kFloorName, 0.0);
        w.wall = Square(view3d::kWallName, 0.0);
        w.element = Square("warm-up", 0.0);
        if (w.texture != 0)
            w.floor->SetLayerTexture(textures.get(), 0, static_cast<int>(w.texture), kTargetSize, kTargetSize, false,
                                     0.0f);
        // Laid tiles draw their grout through more texture units: a state
        // of its own for the driver.
        if (const GLuint wallTexture = w.tileKey != 0 ? w.tileKey : w.texture; wallTexture != 0)
            w.wall->SetLayerTexture(textures.get(), 0, static_cast<int>(wallTexture), kTargetSize, kTargetSize, false,
                                    0.0f);
        break;
    case 1:
        SetHighlights(false);
        w.floor->Draw(false, false, false, false, -1);
        break;
    case 2:
        SetHighlights(false);
        fromList(*w.wall);
        break;
    case 3:
        SetHighlights(true);
        fromList(*w.element);
        more = state->ShadowsOn();
        break;
    case 4:
        // The shadow pass, its casters and its floors in a step each.
        SetHighlights(true);
        DrawShadows([&] { fromList(*w.wall, true, true); }, [] {});
        break;
    default:
        SetHighlights(true);
        DrawShadows([] {}, [&] { fromList(*w.floor, true, false); });
        more = false;
        break;
    }
    // The compiles happen as the draws are made; the drawing itself is left
    // to the driver's threads, not waited for.
    glFlush();

    for (const GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
    RestoreSurfaceFramebuffer();
    // The first pick's part follows, in turns of its own.
    if (!more)
        w.pickStep = 0;
    return true;
}

bool TMyOpenGL::PickWarmUpStep()
{
    WarmUp& w = *warmUp_;
    bool more = true;
    switch (w.pickStep++) {
    case 0: {
        // The ID image's draws and a picked layer's face colours, into a
        // small target of the ID image's format.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        for (const GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            glMatrixMode(mode);
            glPushMatrix();
        }
        tessavo::gl::Offscreen target;
        if (target.create(kTargetSize, kTargetSize)) {
            std::vector<int> table;
            IdRenderBegin(target);
            glViewport(0, 0, kTargetSize, kTargetSize);
            DrawIdObjects({w.floor.get(), w.element.get()}, true, table);
            IdRenderEnd();
            IdRenderBegin(target);
            glViewport(0, 0, kTargetSize, kTargetSize);
            w.element->DrawSingleLayer(w.element->Layer(0), true);
            IdRenderEnd();
            glFlush();
        }
        target.release();
        for (const GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            glMatrixMode(mode);
            glPopMatrix();
        }
        glPopAttrib();
        RestoreSurfaceFramebuffer();
        break;
    }
    case 1:
        // The targets themselves, at the view's size.
        EnsureTarget(idTarget);
        RestoreSurfaceFramebuffer();
        break;
    case 2:
        EnsureTarget(scratchTarget);
        RestoreSurfaceFramebuffer();
        break;
    default:
        // Last, the lighting view's first photo: its passes' code, a step
        // at a time.
        more = PhotoSupported() && photoHook->WarmUpStep(*this);
        RestoreSurfaceFramebuffer();
        break;
    }
    if (!more)
        EndWarmUp();
    return more;
}

void TMyOpenGL::EndWarmUp()
{
    warmedUp_ = true;
    if (!warmUp_)
        return;
    // Its key's picture need no longer be kept (the key is the process's).
    if (warmUp_->tileKey != 0)
        TTextureManager::ReleaseTileKey(static_cast<int>(warmUp_->tileKey));
    if (contextReady && MakeCurrent()) {
        if (warmUp_->texture != 0)
            glDeleteTextures(1, &warmUp_->texture);
        warmUp_->target.release();
        RestoreSurfaceFramebuffer();
    } else {
        warmUp_->target.dropNames();
    }
    warmUp_.reset();
}
