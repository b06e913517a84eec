// Frames: projection, camera, lights, the floor, ceiling, wall and object
// passes, and the stencil planar shadows.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <cmath>
#include <exception>

#include "geometry/Profiler.h"
#include "model3d/Object3D.h"
#include "platform/hash/Fnv.h"
#include "platform/gl/Surface.h"
#include "view3d/CupboardHooks.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "view3d/ViewDocument.h"
#include "view3d/ViewHost.h"
#include "view3d/ViewTrace.h"
#include "view3d/GLAttrib.h"

namespace {

using tessavo::platform::EqualsAsciiNoCase;

// Draws straight from the object's own data and leaves listSlots alone. DrawFloor wraps this call
// in a list of its own.
void DrawNormal(TObject3D* o, bool oneSided) { o->Draw(oneSided, false, false, false, -1); }

// Everything a normal draw of the object sends to GL, summed into one number:
// its placement and names, its layers' looks and every face's corners,
// normals and texture coordinates. Four lanes keep the multiplications apart.
class Signature {
public:
    // Words go round the four lanes in turn: the first and the fifth land in lane 0, the second
    // and the sixth in lane 1. The order counts, so two sums compare only when both sides add the
    // same fields in the same sequence.
    void Add(std::uint64_t word)
    {
        std::uint64_t& h = lanes_[next_];
        h = tessavo::platform::FnvStep(h, word);
        next_ = (next_ + 1) & 3;
    }
    // Taken by bit pattern, not by value: 0.0 and -0.0 count as different, while a NaN equals
    // another with the same bits.
    void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    // std::hash promises equal results only within one run of the program, so a signature must not
    // be stored and compared with one from a later run.
    void Add(const std::string& text)
    {
        Add(static_cast<std::uint64_t>(std::hash<std::string>{}(text)));
        Add(static_cast<std::uint64_t>(text.size()));
    }
    // Folds the lanes in a fixed order and leaves them as they are, so more words can still be
    // added afterwards.
    std::uint64_t Value() const
    {
        std::uint64_t v = tessavo::platform::kFnvOffset;
        for (const std::uint64_t h : lanes_)
            v = tessavo::platform::FnvStep(v, h);
        return v;
    }

private:
    // Each lane starts from its own value, so two lanes fed the same words still hold different
    // sums.
    std::uint64_t lanes_[4] = {tessavo::platform::kFnvOffset, 0x84222325cbf29ce4ull, 0x9e3779b97f4a7c15ull,
                               0xc2b2ae3d27d4eb4full};
    unsigned next_ = 0;
};

// Walks every face of every layer, so it costs time in proportion to the mesh. DrawFloor calls it
// at each frame to learn whether its list still fits. Unlike ListLookOf, it takes in the
// placement, because the floor's list is compiled with the placement inside.
std::uint64_t DrawSignature(const TObject3D& o)
{
    Signature s;
    s.Add(static_cast<std::uint64_t>(o.Visible));
    s.Add(o.Name);
    // Passing through 32 bits keeps a negative number from filling the upper half: -1 is added as
    // 0xffffffff.
    s.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(o.PickingBase)));
    for (const float v : {o.Position.x, o.Position.y, o.Position.z, o.TargetSize.x, o.TargetSize.y,
                          o.TargetSize.z, o.NativeSize.x, o.NativeSize.y, o.NativeSize.z, o.Rotation.x,
                          o.Rotation.y, o.Rotation.z})
        s.Add(v);
    // Counts go in ahead of the items they count, so the same faces divided differently among
    // layers give another sum.
    s.Add(static_cast<std::uint64_t>(o.Layers.size()));
    for (const TObject3DLayer* layer : o.Layers) {
        const TLayerParameters& p = layer->Params;
        s.Add(static_cast<std::uint64_t>(p.Visible));
        for (const float c : p.Color)
            s.Add(c);
        s.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.Transparency)));
        s.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.OpacityOverride)));
        s.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.TextureId)));
        // The manager goes in by address: the same TextureId under two managers counts as two
        // looks. The file name is asked for only when there is a manager.
        s.Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p.TextureManager)));
        if (p.TextureManager)
            s.Add(layer->GetTextureFileName());
        s.Add(static_cast<std::uint64_t>(layer->Faces().size()));
        // Each face adds 32 words: four corners with three coordinates, three normal components
        // and two texture coordinates each.
        for (const TFaceRef f : layer->Faces()) {
            for (int k = 0; k < 4; ++k) {
                const Point3 c = f.Corner(k);
                const Punkt& n = f.VertexNormal(k);
                const TTexCoord t = f.TexCoord(k);
                s.Add(c.x);
                s.Add(c.y);
                s.Add(c.z);
                s.Add(n.x);
                s.Add(n.y);
                s.Add(n.z);
                s.Add(t.u);
                s.Add(t.v);
            }
        }
    }
    return s.Value();
}

// What a list compiled from the object's DrawLayers holds, summed up: the
// same for two objects that draw the same wherever they stand. Two sums
// started apart make the look 128 bits.
std::pair<std::uint64_t, std::uint64_t> ListLookOf(const TObject3D& o, bool shadow, bool flaggedOnly)
{
    Signature s[2];
    // The extra word also moves the second sum on by one lane: a word that falls in lane 0 of the
    // first sum falls in lane 1 of the second. The two therefore mix the same input differently.
    s[1].Add(std::uint64_t{0x5bd1e995u});
    auto add = [&s](auto v) {
        s[0].Add(v);
        s[1].Add(v);
    };
    add(static_cast<std::uint64_t>(shadow));
    // All objects that take this way out get the same look for a given shadow value, so in
    // CallSlot they share one list per slot.
    if (flaggedOnly && !o.DrawFlag) {
        add(std::uint64_t{0});  // nothing drawn
        return {s[0].Value(), s[1].Value()};
    }
    // The name counts only as wall-or-floor or neither, so furniture with different names can
    // still share a list. The placement is left out as well, because CallSlot applies it outside
    // the list. Anything new that changes what DrawLayers sends must be added here, or two objects
    // that differ would share one list.
    add(static_cast<std::uint64_t>(o.Name == view3d::kWallName || o.Name == view3d::kFloorName));
    add(static_cast<std::uint64_t>(o.Layers.size()));
    for (const TObject3DLayer* layer : o.Layers) {
        const TLayerParameters& p = layer->Params;
        add(static_cast<std::uint64_t>(p.Visible));
        for (const float c : p.Color)
            add(c);
        add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.Transparency)));
        add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.OpacityOverride)));
        add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.TextureId)));
        add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p.TextureManager)));
        if (p.TextureManager)
            add(layer->GetTextureFileName());
        // The digest stands in for the corners, normals and texture coordinates that DrawSignature
        // adds one by one.
        const TFaceDigest faces = layer->FacesDigest();
        add(faces.a);
        add(faces.b);
    }
    return {s[0].Value(), s[1].Value()};
}

}  // namespace

// Sums the orbit camera, the scene mode, the view switches and the selection. Render and
// DrawFrameStep keep the result in drawnView_, which tells what view the last finished frame
// showed.
std::uint64_t TMyOpenGL::ViewSignature() const
{
    Signature s;
    const Kamera& c = parameters->camera;
    for (const Punkt& p : {c.eye, c.direction, c.up}) {
        s.Add(p.x);
        s.Add(p.y);
        s.Add(p.z);
    }
    s.Add(c.distance);
    s.Add(c.fieldOfView);
    s.Add(c.zoomValue);
    s.Add(static_cast<std::uint64_t>(static_cast<int>(state->SceneMode())));
    for (const bool on : {state->IsometricView(), state->LitView(), state->MeasuringLinesShown(),
                          state->ShadowsOn(), state->MirrorFloor()})
        s.Add(static_cast<std::uint64_t>(on));
    // By address, so it answers whether the same object is selected, not whether its contents have
    // changed.
    s.Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(state->SelectedObject())));
    s.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(state->SelectedFace())));
    return s.Value();
}

// Multiplies onto the current matrix, which must be the identity. GL applies the last call to a
// vertex first: the world is moved so that the eye is at the origin, then turned back by yaw and
// by pitch. With yaw 0 and pitch 90 the world's +y becomes the eye's -z, the direction looked in.
void FppCamera::ApplyView() const
{
    glRotatef(-pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(-yaw, 0.0f, 0.0f, 1.0f);
    glTranslatef(-x, -y, -z);
}

// ---- projection and camera ----

void TMyOpenGL::MultProjection() const
{
    // A view without height gets an aspect of 1.0 instead of a division by zero. The projection is
    // multiplied onto the current matrix, so SetupProjection and GetFrameMatrices load the
    // identity first.
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    const FppCamera& walk = parameters->walkCamera;
    const Kamera& cam = parameters->camera;
    // An active walk-through takes precedence over whatever the orbit camera is set to, here as in
    // LoadViewMatrix.
    if (walk.active) {
        gluPerspective(walk.fieldOfView, aspect, FppCamera::kNearPlane, FppCamera::kFarPlane);
    } else if (cam.IsPerspective()) {
        gluPerspective(cam.fieldOfView, aspect, cam.GetNearPlane(), cam.GetFarPlane() * 6.0);
    } else {
        // The field of view is minus the half height of the box.
        const double f = cam.fieldOfView;
        // With f = -3 and an aspect of 2 the box runs from -6 to 6 across and from -3 to 3
        // upwards. A positive f would mirror the picture both ways.
        glOrtho(f * aspect, -f * aspect, f, -f, cam.GetNearPlane(), cam.GetFarPlane());
    }
}

// Leaves the modelview matrix selected and set to the identity, which LoadViewMatrix relies on.
void TMyOpenGL::SetupProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    MultProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width, height);
}

void TMyOpenGL::LoadViewMatrix() const
{
    const FppCamera& walk = parameters->walkCamera;
    if (walk.active) {
        walk.ApplyView();
        return;
    }
    const Kamera& cam = parameters->camera;
    const Punkt e = cam.eye;
    // gluLookAt wants a point to look at, not a direction. Any point ahead of the eye gives the
    // same matrix, so the factor 10 does not affect the picture.
    const Punkt c = cam.eye + cam.direction * 10.0;
    const Punkt u = cam.up;
    gluLookAt(e.x, e.y, e.z, c.x, c.y, c.z, u.x, u.y, u.z);
}

// Gives the matrices of the current camera without drawing. Both matrix stacks and the matrix mode
// are put back, so the caller's GL state is not disturbed.
void TMyOpenGL::GetFrameMatrices(double projection[16], double modelview[16])
{
    // Every fifth element, 0, 5, 10 and 15, is on the diagonal. The caller thus gets identity
    // matrices when the context cannot be made current.
    for (int i = 0; i < 16; ++i)
        projection[i] = modelview[i] = (i % 5 == 0) ? 1.0 : 0.0;
    if (!MakeCurrent())
        return;
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    MultProjection();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    LoadViewMatrix();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
}

// GL turns a light's position into eye coordinates with the modelview matrix in force at the
// glLightfv call. The view matrix must therefore be loaded before this, as BeginFrame does. A last
// component of 0 makes light 0 directional, its vector pointing towards the source, hence the
// minus signs; light 2 has a 1 and is a point.
void TMyOpenGL::SetupLights()
{
    const Kamera& cam = parameters->camera;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Light 0 shines along the view direction and gives the diffuse shading.
    GLfloat position0[4] = {static_cast<GLfloat>(-cam.direction.x),
                            static_cast<GLfloat>(-cam.direction.y),
                            static_cast<GLfloat>(-cam.direction.z), 0.0f};
    // Light 2 sits in the eye and only adds highlights.
    GLfloat position2[4] = {static_cast<GLfloat>(cam.eye.x), static_cast<GLfloat>(cam.eye.y),
                            static_cast<GLfloat>(cam.eye.z), 1.0f};
    if (parameters->walkCamera.active) {
        // The walker's eye, not the orbit camera left wherever it was: given
        // in eye coordinates, the lights go with the walker.
        glLoadIdentity();
        // In eye coordinates the viewer is at the origin looking along -z, so a source towards +z
        // shines forward from behind the walker.
        const GLfloat behind[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        const GLfloat eye[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::copy(behind, behind + 4, position0);
        std::copy(eye, eye + 4, position2);
    }
    const GLfloat ambient0[4] = {0.24f, 0.24f, 0.24f, 1.0f};
    const GLfloat diffuse0[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position0);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glEnable(GL_LIGHT0);
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT2, GL_POSITION, position2);
    glLightfv(GL_LIGHT2, GL_AMBIENT, black);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, black);
    glEnable(GL_LIGHT2);
    glDisable(GL_LIGHT1);
    // The lights are already stored in eye coordinates, so taking the matrix off does not move
    // them.
    glPopMatrix();
    // The ambient is light 0's alone: with the context's default scene
    // ambient on top, a surface facing the eye came out brighter than its
    // colour, so a white wall vanished into the white background.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    SetHighlights(true);
    glEnable(GL_LIGHTING);
    glMaterialf(GL_FRONT, GL_SHININESS, 90.0f);
}

// Changes only the specular colours, so it can be switched in the middle of a frame without
// touching the lights' positions. The walls, floor and ceiling are drawn with it off, and each of
// those passes turns it on again afterwards.
void TMyOpenGL::SetHighlights(bool on)
{
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat specular0[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_SPECULAR, on ? specular0 : black);
    glLightfv(GL_LIGHT2, GL_SPECULAR, on ? white : black);
}

// ---- frames ----

void TMyOpenGL::RestoreSurfaceFramebuffer()
{
    // The surface is asked for its framebuffer, as it need not be number 0. The viewport does not
    // belong to the framebuffer and has to be set along with it.
    glBindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer());
    glViewport(0, 0, width, height);
}

void TMyOpenGL::Render(bool swapBuffers, bool preview)
{
    // inFrame stops a second frame from starting inside the first, for instance when something
    // called while drawing asks for a render.
    if (!contextReady || inFrame)
        return;
    if (swapBuffers && surface->busy()) {
        // The last frame is still on its way to the screen: this one would
        // only queue behind it in the driver. It is drawn once that one is
        // shown, as things then stand; the picking image may not wait for it.
        InvalidateIdImage();
        surface->frameWanted();
        return;
    }
    try {
        if (document)
            document->ClearLitViewShown();
        if (host)
            host->HideBusyLayout();
        if (!MakeCurrent()) {
            view3d::Trace("OpenGL Render problem : the view's context cannot be made current");
            return;
        }
        inFrame = true;
        // Counted before drawing starts, so that even a frame that fails halfway tells
        // DrawFrameStep that the surface was drawn over and its half-finished frame is lost.
        ++surfaceFrames_;
        DrawFrame(preview, true);
        inFrame = false;
        // Reached only when DrawFrame returned: after a failure the count and drawnView_ still
        // describe the last whole frame.
        ++framesDrawn_;
        drawnView_ = ViewSignature();
        InvalidateIdImage();
        litShown = false;
        if (swapBuffers)
            surface->present();
    } catch (const std::exception& e) {
        // Without this reset, each later call would return at the inFrame check and the view would
        // stay frozen.
        inFrame = false;
        view3d::Trace(std::string("OpenGL Render problem : ") + e.what());
    }
}

// Returns a null image when no context, no target or no finished frame is to be had.
// surfaceFrames_ is not advanced, since the surface's own picture stays untouched, so a frame
// being drawn in steps can go on afterwards.
QImage TMyOpenGL::RenderToImage(bool preview)
{
    if (!contextReady || inFrame || !MakeCurrent() || !EnsureTarget(captureTarget))
        return {};
    // Smoothed like the view when the view is multisampled: drawn into a
    // multisampled target and resolved into the one that is read.
    const int samples = surface->samples();
    bool smooth = false;
    if (samples > 0) {
        // The multisampled target is kept between calls and made again only when the size has
        // changed. If it cannot be made, the picture is drawn unsmoothed into captureTarget.
        if (!captureSamplesTarget.created() || captureSamplesTarget.width() != width ||
            captureSamplesTarget.height() != height) {
            tessavo::gl::Offscreen::Format format;
            format.samples = samples;
            if (!captureSamplesTarget.create(width, height, format))
                view3d::Trace("3D view: " + captureSamplesTarget.errorText());
        }
        smooth = captureSamplesTarget.created();
    }
    if (smooth)
        captureSamplesTarget.bind();
    else
        captureTarget.bind();
    QImage picture;
    try {
        inFrame = true;
        DrawFrame(preview, false);
        inFrame = false;
        // The picture is read from captureTarget, so the samples have to be resolved into it
        // first.
        if (smooth)
            captureSamplesTarget.resolveInto(captureTarget);
        picture = captureTarget.toImage().convertToFormat(QImage::Format_RGB888);
    } catch (const std::exception& e) {
        inFrame = false;
        view3d::Trace(std::string("OpenGL Render problem : ") + e.what());
    }
    // Also reached after a caught exception, so that later drawing does not land in the capture
    // target.
    RestoreSurfaceFramebuffer();
    return picture;
}

// Draws one frame over several calls. The first call has begin set; later ones pick up from the
// indices kept in stepped: walls, then furniture, then shadow casters. More asks for another call,
// Dropped means the frame has to be begun again, and Done means it is complete in the framebuffer.
// It does not present the frame, as Render does; that is left to the caller.
TMyOpenGL::FrameStep TMyOpenGL::DrawFrameStep(bool begin, std::chrono::steady_clock::time_point until)
{
    if (begin)
        stepped.running = false;
    else if (!stepped.running)
        return FrameStep::Dropped;
    if (!contextReady || inFrame)
        return FrameStep::Dropped;
    // Another frame has been drawn to the surface since the last step, so the walls and furniture
    // drawn so far are gone.
    if (stepped.running && stepped.surfaceFrame != surfaceFrames_) {
        stepped.running = false;
        return FrameStep::Dropped;
    }
    try {
        if (!MakeCurrent()) {
            stepped.running = false;
            return FrameStep::Dropped;
        }
        inFrame = true;
        if (!stepped.running) {
            if (document)
                document->ClearLitViewShown();
            if (host)
                host->HideBusyLayout();
            stepped.running = true;
            stepped.next = 0;
            // The frame takes a number of its own. Render raises the counter too, which is how the
            // next step notices that it was overtaken.
            stepped.surfaceFrame = ++surfaceFrames_;
            // The lighting view's picture goes from the framebuffer now.
            litShown = false;
            stepped.wallsDone = false;
            stepped.nextWall = 0;
            stepped.furnitureDone = false;
            stepped.shadowsDone = false;
            stepped.nextCaster = 0;
            DropPartsUnderWay(true);
            RestoreSurfaceFramebuffer();
            // With walls false this clears the buffers and draws the floor and ceiling only; the
            // walls follow below, where they can stop on time.
            BeginFrame(false, true, false);
            // Taken at the start, because the camera or selection may change between steps while
            // the frame keeps the view it began with.
            stepped.view = ViewSignature();
            // Later steps load these matrices instead of asking the camera again. Otherwise a
            // camera moved between two steps would leave one picture drawn from two places.
            glGetDoublev(GL_PROJECTION_MATRIX, stepped.projection);
            glGetDoublev(GL_MODELVIEW_MATRIX, stepped.modelview);
            // Eye coordinates: set again under an identity matrix.
            glGetLightfv(GL_LIGHT0, GL_POSITION, stepped.light0);
            glGetLightfv(GL_LIGHT2, GL_POSITION, stepped.light2);
        } else {
            // Other drawing may have changed the GL state since the last step, so it is set up
            // afresh. Nothing is cleared: the colours and depths of the earlier steps must stay.
            RestoreSurfaceFramebuffer();
            ApplyContextDefaults();
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixd(stepped.projection);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            SetupLights();
            glLoadIdentity();
            // SetupLights has just placed the lights by the present camera. The saved positions
            // replace them, and under the identity GL stores them unchanged. The saved view matrix
            // may be loaded only after that.
            glLightfv(GL_LIGHT0, GL_POSITION, stepped.light0);
            glLightfv(GL_LIGHT2, GL_POSITION, stepped.light2);
            glLoadMatrixd(stepped.modelview);
            SetHighlights(true);
        }
        if (!stepped.wallsDone) {
            SetHighlights(false);
            stepped.nextWall = DrawWalls(stepped.nextWall, until);
            SetHighlights(true);
            // DrawWalls returns the index to go on from. An index short of the list's end means
            // that the time ran out, not that a wall failed.
            if (stepped.nextWall < GetObjects().size()) {
                inFrame = false;
                return FrameStep::More;
            }
            stepped.wallsDone = true;
        }
        if (!stepped.furnitureDone) {
            stepped.next = DrawFurniture(stepped.next, until);
            if (stepped.next < GetObjects().size()) {
                inFrame = false;
                return FrameStep::More;
            }
            stepped.furnitureDone = true;
        }
        // The shadows' casters are every mesh drawn again: in steps too.
        if (!stepped.shadowsDone && state->ShadowsOn()) {
            try {
                // The stencil is cleared only before the first caster. Later steps add their marks
                // to those already there.
                BeginShadowCasters(stepped.nextCaster == 0);
                stepped.nextCaster = ShadowCasters(stepped.nextCaster, until);
                if (stepped.nextCaster < GetObjects().size()) {
                    // Takes off the matrix and attributes pushed for the casters, so that nothing
                    // stays pushed between two steps; the next step pushes them again.
                    PauseShadowCasters();
                    inFrame = false;
                    return FrameStep::More;
                }
                ShadowedFloorsFollow([&] { ShadowedFloors(); });
            } catch (...) {
                view3d::Trace("3D view: the main pass failed; the frame goes on");
            }
        }
        stepped.shadowsDone = true;
        // The second argument keeps DrawFrameOverlays from running the shadow pass a second time.
        EndFrame(false, true);
        inFrame = false;
        stepped.running = false;
        ++framesDrawn_;
        drawnView_ = stepped.view;
        InvalidateIdImage();
        litShown = false;
        return FrameStep::Done;
    } catch (const std::exception& e) {
        inFrame = false;
        stepped.running = false;
        view3d::Trace(std::string("OpenGL Render problem : ") + e.what());
        return FrameStep::Dropped;
    }
}

// The whole frame in one go. The largest time point stands for no limit: DrawFurniture then draws
// each mesh with CallSlot instead of in parts.
void TMyOpenGL::DrawFrame(bool preview, bool shown)
{
    BeginFrame(preview, shown);
    DrawFurniture(0, std::chrono::steady_clock::time_point::max());
    EndFrame(preview);
}

void TMyOpenGL::BeginFrame(bool preview, bool shown, bool walls)
{
    const bool cupboardMode = state->InCupboardDesigner();
    // Meshes added in slices of a pass not yet ended are drawn in order too.
    if (orderPending_ && objectBatch_ == 0) {
        orderPending_ = false;
        OrderTransparentLast();
    }
    ApplyContextDefaults();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetupProjection();

    FppCamera& walk = parameters->walkCamera;
    // Only a frame that is shown takes the walk-through's step (keys held);
    // a picture of the view does not move the walker.
    if (shown && walk.active && walkCameraDriver) {
        // Called before the view matrix is loaded, so a step taken here already shows in this
        // frame.
        walkCameraDriver->BeforeFrame(walk);
        // The driver may have ended the walk-through (Esc): draw from the
        // orbit camera then.
        if (!walk.active)
            SetupProjection();
    }
    LoadViewMatrix();

    if (cupboardMode && !preview)
        DrawCupboardGrid();
    // Must come after LoadViewMatrix, which turns the lights' positions into eye coordinates.
    SetupLights();
    if (cupboardMode && !preview) {
        glDisable(GL_ALPHA_TEST);
        DrawCupboardFloor();
    }
    // Walls, floors and the ceiling carry a fifty-fold specular colour: any
    // highlight from the lights, which sit at the eye, turned the whole of a
    // surface facing the eye white. They are shaded without highlights;
    // the furniture keeps its own.
    SetHighlights(false);
    try {
        DrawFloorAndCeiling();
        if (!preview && walls)
            DrawWalls(0, std::chrono::steady_clock::time_point::max());
    } catch (...) {
        // A failing object must not cost the rest of the frame.
        view3d::Trace("3D view: the main pass failed; the frame goes on");
    }
    // Stands after the catch, so the furniture gets its highlights back even if a wall or the
    // floor failed.
    SetHighlights(true);
}

// Draws everything except the floor, walls and ceiling, which have passes of their own. Returns
// the index to go on from, or the list's size when finished.
std::size_t TMyOpenGL::DrawFurniture(std::size_t first, std::chrono::steady_clock::time_point until)
{
    std::vector<TObject3D*>& list = GetObjects();
    const bool stepping = until != std::chrono::steady_clock::time_point::max();
    std::size_t i = first;
    try {
        profiler.Start();
        // The clock is first asked at the 32nd object, so a call whose time is already up still
        // gets through 31 of them, unless a mesh drawn in parts stops it sooner. Each step thus
        // moves the frame on.
        for (; i < list.size(); ++i) {
            // The clock is asked every few objects: it costs more than one.
            if ((i - first) % 32 == 31 && std::chrono::steady_clock::now() >= until)
                break;
            TObject3D* o = list[i];
            if (!o || EqualsAsciiNoCase(o->Name, view3d::kFloorName) ||
                EqualsAsciiNoCase(o->Name, view3d::kWallName) ||
                EqualsAsciiNoCase(o->Name, view3d::kCeilingName))
                continue;
            if (!stepping)
                CallSlot(1, i, o, false, false);
            else if (!CallSlotInSteps(i, o, until))
                break;
        }
        profiler.Stop("podstawowe obiekty");
    } catch (...) {
        view3d::Trace("3D view: the main pass failed; the frame goes on");
        // A failed pass reports itself finished. Returning i would make a stepped frame come back
        // to the same failing object for ever.
        return list.size();
    }
    return i;
}

// The order decides what ends up on top: shadows and overlays first, then the selection outline,
// then the plan's rulers and guide lines. A failure in the overlays does not cost the later ones.
void TMyOpenGL::EndFrame(bool preview, bool shadowsDrawn)
{
    const bool cupboardMode = state->InCupboardDesigner();
    try {
        DrawFrameOverlays(shadowsDrawn);
    } catch (...) {
        view3d::Trace("3D view: the main pass failed; the frame goes on");
    }
    if (state->SelectedId() >= 0) {
        glFlush();
        DrawSelectionOutline();
    }
    if (!parameters->camera.IsPerspective() && !state->IsometricView()) {
        DrawPlanRulers();
        DrawGuideLines();
    }
    if (cupboardMode && !preview && cupboardController)
        cupboardController->DrawFrameHighlights(*this);
}

// Draws an object through a display list kept for its slot and its position in the scene list,
// compiling it on first use. Objects of the same look share one list: if the object at position 5
// compiled list 12, an equal one at position 9 takes 12 as well and its users become 2. The
// entries go by position, so they fit only while the scene list keeps its order.
void TMyOpenGL::CallSlot(int slot, std::size_t position, TObject3D* object, bool shadow, bool flaggedOnly)
{
    if (!object->Visible)
        return;
    std::vector<int>& entries = listSlots[slot];
    if (entries.size() <= position)
        entries.resize(position + 1, -1);
    int& entry = entries[position];
    // A negative entry means no list yet. When GL has no list name to give, it stays negative: the
    // object is drawn directly below, and a list is tried again next time.
    if (entry < 0) {
        const auto [a, b] = ListLookOf(*object, shadow, flaggedOnly);
        const ListLook look{slot, a, b};
        if (const auto found = listOfLook.find(look); found != listOfLook.end()) {
            entry = found->second;
            ++listUsers[entry].users;
        } else if (const GLuint list = glGenLists(1); list != 0) {
            // GL_COMPILE only records. The drawing happens at glCallList below, once the object's
            // transform is in place.
            glNewList(list, GL_COMPILE);
            object->DrawLayers(false, shadow, flaggedOnly);
            glEndList();
            entry = static_cast<int>(list);
            listOfLook.emplace(look, entry);
            listUsers[entry] = SharedList{look, 1};
        }
    }
    // Kept outside the list so that objects standing in different places can share it. The
    // glPopMatrix at the end takes the transform off again.
    object->ApplyTransform();
    if (entry >= 0)
        glCallList(static_cast<GLuint>(entry));
    else
        object->DrawLayers(false, shadow, flaggedOnly);
    glPopMatrix();
}

// Cuts a mesh into parts of at most kLayersPerPart layers and kFacesPerPart faces, giving only
// where each starts; it ends where the next one begins. A single layer with two and a half times
// kFacesPerPart faces gives three starts, at faces 0, kFacesPerPart and twice kFacesPerPart.
std::vector<TMyOpenGL::PartStart> TMyOpenGL::PartsOfMesh(const TObject3D& object)
{
    std::vector<PartStart> starts;
    std::size_t layersIn = 0, facesIn = 0;
    for (std::size_t i = 0; i < object.Layers.size(); ++i) {
        const std::size_t n = static_cast<std::size_t>(object.Layers[i]->FaceCount());
        std::size_t f = 0;
        // The body runs at least once, so a layer without faces is still counted and falls within
        // a part.
        do {
            if (starts.empty() || layersIn == kLayersPerPart || facesIn >= kFacesPerPart) {
                starts.push_back({i, f});
                layersIn = facesIn = 0;
            }
            ++layersIn;
            // The check above has just opened a new part if this one was full, so facesIn is below
            // the limit here and the subtraction cannot wrap around.
            const std::size_t take = std::min(n - f, kFacesPerPart - facesIn);
            f += take;
            facesIn += take;
        } while (f < n);
    }
    return starts;
}

// Like CallSlot for slot 1, but a large mesh may be spread over several calls. Returns true when
// the object needs no more work, being drawn or invisible, and false when time ran out within it.
// The caller must then come back with the same position, and the mesh goes on at under.nextPart.
bool TMyOpenGL::CallSlotInSteps(std::size_t position, TObject3D* object,
                                std::chrono::steady_clock::time_point until)
{
    if (!object->Visible)
        return true;
    std::vector<int>& entries = listSlots[1];
    const int entry = position < entries.size() ? entries[position] : -1;
    const auto parts = entry >= 0 ? partsOf.find(entry) : partsOf.end();
    auto& under = stepped.inParts;
    // The part count is trusted only if the position, object, number of layers and list are what
    // they were at the last step. Otherwise the mesh is begun again from its first part.
    const bool same = under.position == position && under.object == object &&
                      under.layers == object->Layers.size() && under.entry == entry;
    std::vector<PartStart> starts;
    if (entry < 0 && !same)
        starts = PartsOfMesh(*object);
    // Two kinds of mesh go to CallSlot in one piece: one whose list was compiled without parts,
    // and one without a list that fits into a single part.
    if (entry >= 0 ? parts == partsOf.end() : !same && starts.size() < 2) {
        CallSlot(1, position, object, false, false);
        return true;
    }
    if (!same) {
        DropPartsUnderWay(true);
        under.position = position;
        under.object = object;
        under.layers = object->Layers.size();
        under.entry = entry;
        under.starts = std::move(starts);
    }
    const std::size_t count = entry >= 0 ? parts->second.size() : under.starts.size();
    const auto drawPart = [&](std::size_t p) {
        const PartStart from = under.starts[p];
        // The last part has no successor and runs to the end of the last layer.
        const PartStart to = p + 1 < count ? under.starts[p + 1] : PartStart{object->Layers.size(), 0};
        object->DrawPart(from.layer, from.face, to.layer, to.face);
    };
    object->ApplyTransform();
    // The first part is drawn without asking the clock. Even a call that comes too late moves the
    // mesh on, so it cannot be put off for ever.
    for (bool first = true; under.nextPart < count; first = false) {
        if (!first && std::chrono::steady_clock::now() >= until)
            break;
        GLuint list = 0;
        if (entry >= 0) {
            list = parts->second[under.nextPart];
        } else if ((list = glGenLists(1)) != 0) {
            glNewList(list, GL_COMPILE);
            drawPart(under.nextPart);
            glEndList();
            under.made.push_back(list);
        }
        // Zero comes up only when GL had no name to give while compiling. Lists taken from partsOf
        // are non-zero, so drawPart runs only while under.starts is filled.
        if (list != 0)
            glCallList(list);
        else
            drawPart(under.nextPart);
        ++under.nextPart;
    }
    glPopMatrix();
    if (under.nextPart < count)
        return false;
    // If even one part had no list, no whole list is built: it would lack that part. The mesh has
    // then been drawn all the same, and compiling is tried again in a later frame.
    if (entry < 0 && under.made.size() == count) {
        // Whole: the mesh's own list calls its parts, shared as any list is
        // with the meshes that draw the same.
        const auto [a, b] = ListLookOf(*object, false, false);
        const ListLook look{1, a, b};
        const GLuint whole = listOfLook.count(look) ? 0 : glGenLists(1);
        if (whole != 0) {
            // The whole list holds calls to the parts, not copies of them, so the parts must live
            // as long as it does. partsOf keeps their names under the whole list's number.
            glNewList(whole, GL_COMPILE);
            for (const GLuint part : under.made)
                glCallList(part);
            glEndList();
            if (entries.size() <= position)
                entries.resize(position + 1, -1);
            entries[position] = static_cast<int>(whole);
            listOfLook.emplace(look, entries[position]);
            listUsers[entries[position]] = SharedList{look, 1};
            // The names have to leave under.made before DropPartsUnderWay runs, as the new list
            // still calls them.
            partsOf[entries[position]] = std::move(under.made);
        }
    }
    DropPartsUnderWay(true);
    return true;
}

void TMyOpenGL::DrawFloorAndCeiling()
{
    std::vector<TObject3D*>& list = GetObjects();
    const Kamera& cam = parameters->camera;

    // Floor: the first one, drawn directly (or from slot 1 if someone compiled it).
    profiler.Start();
    // Stops after the first floor found, whereas ShadowedFloors goes through all of them.
    for (std::size_t i = 0; i < list.size(); ++i) {
        TObject3D* o = list[i];
        if (!o || !EqualsAsciiNoCase(o->Name, view3d::kFloorName))
            continue;
        if (i < listSlots[1].size() && listSlots[1][i] >= 0)
            glCallList(static_cast<GLuint>(listSlots[1][i]));
        else
            DrawFloor(o);
        break;
    }
    profiler.Stop("RenderFloorObject");

    // Ceiling: only while the lighting view is produced in perspective.
    if (state->LitView() && !state->IsometricView() && cam.IsPerspective()) {
        for (TObject3D* o : state->objects)
            if (o && o->Name == view3d::kCeilingName) {
                DrawNormal(o, true);
                break;
            }
    }
}

// Draws the walls that pass IsWallFacingCamera, or all of them during a walk-through, and returns
// the index to go on from.
std::size_t TMyOpenGL::DrawWalls(std::size_t first, std::chrono::steady_clock::time_point until)
{
    std::vector<TObject3D*>& list = GetObjects();
    const Kamera& cam = parameters->camera;
    const bool walking = parameters->walkCamera.active;
    profiler.Start();
    // In the plan view the walls write no depth, so the furniture drawn after them is not hidden
    // behind their tops.
    const bool planView = !cam.IsPerspective() && !state->IsometricView();
    if (planView)
        glDepthMask(GL_FALSE);
    const bool dimensions =
        !cam.IsPerspective() && parameters->measuringLinesEnabled && document && state->MeasuringLinesShown();
    const bool stepping = until != std::chrono::steady_clock::time_point::max();
    std::size_t i = first;
    for (; i < list.size(); ++i) {
        // The clock is asked every few walls: it costs more than one.
        if ((i - first) % 16 == 15 && std::chrono::steady_clock::now() >= until)
            break;
        TObject3D* o = list[i];
        if (!o || o->Name != view3d::kWallName)
            continue;
        // The answer is stored in Visible at each frame. It has to be set before the draw, because
        // CallSlot skips invisible objects, and MeshesToCompile and the shadow casters go by it
        // later.
        if (IsWallFacingCamera(o) || walking) {
            o->Visible = true;
            if (stepping) {
                // Leaves i on the unfinished wall, so the next step returns to it. Its dimensions
                // are drawn only once the wall is whole, and so only once per frame.
                if (!CallSlotInSteps(i, o, until))
                    break;
            } else {
                CallSlot(1, i, o, false, false);
            }
            if (dimensions)
                DrawWallDimensions(o, document->GetWalls());
        } else {
            o->Visible = false;
        }
    }
    // Also reached when the loop stopped on time, so the furniture does not inherit the locked
    // depth buffer.
    if (planView)
        glDepthMask(GL_TRUE);
    profiler.Stop("walls");
    return i;
}

// Estimates the compiling still to be done for slot 1 as a weighted count, not a plain number of
// meshes. Objects that are invisible, such as walls turned away, do not count.
std::size_t TMyOpenGL::MeshesToCompile() const
{
    const std::vector<TObject3D*>& list = state->objects;
    const std::vector<int>& slot = listSlots[1];
    std::size_t count = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TObject3D* o = list[i];
        if (!o || !o->Visible || EqualsAsciiNoCase(o->Name, view3d::kFloorName) ||
            EqualsAsciiNoCase(o->Name, view3d::kCeilingName))
            continue;
        // A very large mesh's list costs as much as many small ones'.
        if (i >= slot.size() || slot[i] < 0) {
            std::size_t faces = 0;
            for (const TObject3DLayer* l : o->Layers)
                faces += static_cast<std::size_t>(l->FaceCount());
            // A mesh with fewer layers than kLayersPerPart and two and a half times kFacesPerPart
            // faces counts as 1 + 0 + 2 = 3.
            count += 1 + o->Layers.size() / kLayersPerPart + faces / kFacesPerPart;
        }
    }
    return count;
}

// The shadows come before the dragged element and the tool overlay, so these are drawn over the
// shaded floor.
void TMyOpenGL::DrawFrameOverlays(bool shadowsDrawn)
{
    if (!shadowsDrawn)
        ShadowPass();

    profiler.Start();
    if (draggedElementOverlay)
        draggedElementOverlay->Draw(*this);
    profiler.Stop("RenderDraggingElement");
    profiler.Start();
    DrawToolOverlay();
    profiler.Stop("RenderTempObjects");
}

// For a floor that stays the same, the first frame draws it directly, the second compiles the list
// and calls it, and from the third on it is only called. Any change to the signature starts this
// over.
void TMyOpenGL::DrawFloor(TObject3D* floor)
{
    const std::uint64_t signature = DrawSignature(*floor);
    const bool same = floorSignatureSeen && signature == floorSignature;
    if (!same) {
        // Changed (or new): drawn directly; compiled only when the next frame
        // finds it as it is now, so a floor changing at every frame does not
        // pay for a list at every frame.
        DropFloorList(true);
        floorSignature = signature;
        floorSignatureSeen = true;
        DrawNormal(floor, false);
        return;
    }
    if (floorList < 0) {
        const GLuint list = glGenLists(1);
        // floorList stays at -1, so the next frame asks for a list again.
        if (list == 0) {
            DrawNormal(floor, false);
            return;
        }
        glNewList(list, GL_COMPILE);
        DrawNormal(floor, false);
        glEndList();
        floorList = static_cast<int>(list);
    }
    glCallList(static_cast<GLuint>(floorList));
}

// With deleteNames false the number is only forgotten and GL is not called, so no current context
// is needed. The signature is kept: an unchanged floor is compiled again at its next draw.
void TMyOpenGL::DropFloorList(bool deleteNames)
{
    if (deleteNames && floorList >= 0 && glIsList(static_cast<GLuint>(floorList)))
        glDeleteLists(static_cast<GLuint>(floorList), 1);
    floorList = -1;
}

void TMyOpenGL::ShadowPass()
{
    if (!state->ShadowsOn())
        return;
    DrawShadows([&] { ShadowCasters(0, std::chrono::steady_clock::time_point::max()); }, [&] { ShadowedFloors(); });
}

// Marks the casters' footprints in the stencil. It must run between BeginShadowCasters and either
// PauseShadowCasters or ShadowedFloorsFollow, since it relies on the flattening matrix and the
// stencil settings made there.
std::size_t TMyOpenGL::ShadowCasters(std::size_t first, std::chrono::steady_clock::time_point until)
{
    std::vector<TObject3D*>& list = GetObjects();
    std::size_t i = first;
    profiler.Start();
    // Slot 4 follows the current scene list, so the casters are taken from it.
    for (; i < list.size(); ++i) {
        // The clock is asked every few objects: it costs more than one.
        if ((i - first) % 32 == 31 && std::chrono::steady_clock::now() >= until)
            break;
        TObject3D* o = list[i];
        if (!o)
            continue;
        // Only the footprint counts: drawn untextured, casters only.
        CallSlot(4, i, o, true, true);
    }
    profiler.Stop("RenderShadowCastObjects");
    return i;
}

// Draws the floors a second time in their shadow look, from slot 3, so these lists stay apart from
// the ordinary ones. The stencil test set by ShadowedFloorsFollow lets only the marked pixels
// through.
void TMyOpenGL::ShadowedFloors()
{
    std::vector<TObject3D*>& list = GetObjects();
    profiler.Start();
    for (std::size_t i = 0; i < list.size(); ++i) {
        TObject3D* o = list[i];
        if (!o || !EqualsAsciiNoCase(o->Name, view3d::kFloorName))
            continue;
        CallSlot(3, i, o, true, false);
    }
    profiler.Stop("RenderShadowedFloorObject");
}

// The casters must come first, as the floors are drawn only where they left marks. The matrix and
// attributes pushed by the first call are popped by the last.
void TMyOpenGL::DrawShadows(const std::function<void()>& casters, const std::function<void()>& floors)
{
    BeginShadowCasters(true);
    casters();
    ShadowedFloorsFollow(floors);
}

void TMyOpenGL::BeginShadowCasters(bool clearStencil)
{
    // The floor plane through (0, 0, 0), (5, 0, 0), (5, 5, 0) and a light
    // straight down: the matrix flattens every point onto z = 0.
    const double p0[3] = {0, 0, 0}, p1[3] = {5, 0, 0}, p2[3] = {5, 5, 0};
    // Here u = (-5, 0, 0) and v = (0, -5, 0), so their cross product is (0, 0, 25) and the unit
    // normal (0, 0, 1). The order of the three points makes it point up.
    const double u[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    const double v[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len != 0.0)
        for (double& c : n)
            c /= len;
    const double plane[4] = {n[0], n[1], n[2], -(n[0] * p2[0] + n[1] * p2[1] + n[2] * p2[2])};
    const double light[4] = {0.0, 0.0, 10.0, 0.0};
    // With the plane (0, 0, 1, 0) and the light (0, 0, 10, 0) this is 10, and the matrix becomes
    // diagonal with 10, 10, 0, 10. A point (x, y, z, 1) goes to (10x, 10y, 0, 10), which after the
    // division by w is (x, y, 0).
    const double dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] +
                       plane[3] * light[3];
    GLfloat shadow[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            shadow[c * 4 + r] = static_cast<GLfloat>((r == c ? dot : 0.0) - light[r] * plane[c]);

    // Popped by PauseShadowCasters or ShadowedFloorsFollow. Each call here needs exactly one of
    // them after it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_STENCIL_TEST);
    if (clearStencil)
        glClear(GL_STENCIL_BUFFER_BIT);
    // Every fragment writes a 1 whatever was there before, so casters that overlap leave the same
    // mark as one alone and the shadow does not darken twice.
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glScalef(1.0f, 1.0f, 0.05f);
    glMultMatrixf(shadow);
    // The footprints lie in the floor's own plane and could fail against its depth. With the test
    // off, GL writes no depth either, so the casters leave the depth buffer as it was.
    glDisable(GL_DEPTH_TEST);
}

// Undoes both pushes of BeginShadowCasters. The stencil marks are buffer contents, not attributes,
// so they survive until the next step.
void TMyOpenGL::PauseShadowCasters()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    view3d::PopAttribWithMaterial();
}

void TMyOpenGL::ShadowedFloorsFollow(const std::function<void()>& floors)
{
    // Only the flattening matrix goes here, which brings back the view's matrix. The attributes
    // stay pushed until the floors are drawn.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Draws only where a caster left a 1, and leaves the marks as they are.
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Shaded as the furniture they fall from leaves the material, whatever
    // was drawn last (a frame drawn in steps sets its highlights again at
    // each step).
    const GLfloat specular[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 15.0f);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    // Lifts the shaded floor slightly above the one already drawn, so that it passes the depth
    // test instead of flickering against it.
    glTranslatef(0.0f, 0.0f, 0.015f);
    floors();
    // Popping the attributes does not restore a matrix, so the lift has to be taken back by hand.
    glTranslatef(0.0f, 0.0f, -0.015f);
    view3d::PopAttribWithMaterial();
}

// Judges the whole wall by the first face of its first layer. AlwaysVisible overrides the test,
// and a wall without faces counts as turned away. In the plan view the direction is straight down
// and a vertical wall's normal is horizontal, so their product is 0 and the wall passes.
bool TMyOpenGL::IsWallFacingCamera(const TObject3D* wall) const
{
    if (!wall)
        return false;
    if (wall->AlwaysVisible)
        return true;
    if (wall->Layers.empty() || !wall->Layers.front() || wall->Layers.front()->FaceCount() == 0)
        return false;
    const TFaceRef face = wall->Layers.front()->Face(0);
    const Punkt n = face.Normal();
    const Kamera& cam = parameters->camera;
    if (state->IsometricView())
        return Dot(n, -cam.direction) > 0.001;
    if (cam.IsPerspective()) {
        for (const Point3& c : face.Corners()) {
            // Scaled down to the eye's units. For a normal along +x and a corner at x = 2000, an
            // eye at x = 3 gives 2 - 3 + 0.15 = -0.85, so the wall is drawn; at x = 2.1 the sum is
            // 0.05 and it is hidden.
            const Punkt corner(c.x * 0.001, c.y * 0.001, c.z * 0.001);
            // The eye in front of the face's plane by about 0.15 m.
            if (Dot(n, corner - cam.eye + n * 0.15) < 0.001)
                return true;
        }
        return false;
    }
    // The plan from above: every vertical wall.
    return Dot(n, -cam.direction) < 0.001;
}

// Gives up the lists of slots 1 and 2 before the setting changes, so that the render at the end
// compiles them under the new one.
void TMyOpenGL::SetMirrorFloor(bool on)
{
    const bool current = MakeCurrent();
    const std::size_t count = GetObjects().size();
    // Each entry is released before assign overwrites it, as its number would otherwise be lost.
    // All positions then hold -1, which CallSlot takes as not yet compiled.
    for (int slot : {1, 2}) {
        for (int& entry : listSlots[slot])
            ReleaseList(entry, current);
        listSlots[slot].assign(count, -1);
    }
    state->SetMirrorFloor(on);
    Render(true, false);
}
