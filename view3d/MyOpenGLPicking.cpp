// Picking by colour (ID images in offscreen targets) and by GL selection.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>

#include "geometry/Linie.h"
#include "model3d/Object3D.h"
#include "platform/gl/Surface.h"
#include "view3d/CupboardHooks.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "view3d/Picking.h"
#include "view3d/ViewTrace.h"
#include "view3d/GLAttrib.h"

namespace {

using Clock = std::chrono::steady_clock;

// Layers of one object drawn into the ID image in a part of a step, as the
// frame compiles a very large mesh's lists.
constexpr std::size_t kIdLayersPerPart = 64;

std::string Milliseconds(Clock::time_point since)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
    return std::to_string(ms.count());
}

}  // namespace

// Window coordinates are scaled by the surface's pixel ratio and cut towards zero: with a ratio of
// 1.5, x = 101 gives 151. The picks below compare the result with width and height, which size the
// targets in the same device pixels.
int TMyOpenGL::ToDeviceX(int x) const
{
    return static_cast<int>(x * surface->devicePixelRatio());
}

int TMyOpenGL::ToDeviceY(int y) const
{
    return static_cast<int>(y * surface->devicePixelRatio());
}

// Reuses the target while its size matches the view and recreates it otherwise, so a resize costs
// one creation at the next pick. False means there is nothing to draw into, either because the
// view is empty or because creation failed; the caller must then leave the target alone.
bool TMyOpenGL::EnsureTarget(tessavo::gl::Offscreen& target)
{
    if (width <= 0 || height <= 0)
        return false;
    if (target.created() && target.width() == width && target.height() == height)
        return true;
    if (!target.create(width, height)) {
        view3d::Trace("3D view: " + target.errorText());
        RestoreSurfaceFramebuffer();
        return false;
    }
    ++pickTargetsMade_;
    return true;
}

// Starts an ID image from nothing. Resume has to come before the clear, because glClear obeys the
// colour and depth masks that it switches on. The white clear marks the pixels that no object
// covers.
void TMyOpenGL::IdRenderBegin(tessavo::gl::Offscreen& target)
{
    IdRenderResume(target);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // What the frame shows is what can be picked: the frame's projection and camera.
    SetupProjection();
    LoadViewMatrix();
    glInitNames();
    glPushName(0);
}

// Binds the target and sets the drawing state without clearing, so a capture made in steps can go
// on over what it has already drawn. Each call pushes the attribute stack once and needs one
// IdRenderEnd to pop it.
void TMyOpenGL::IdRenderResume(const tessavo::gl::Offscreen& target)
{
    target.bind();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Flat, exact colours: nothing may blend, light, texture or dither them.
    glDisable(GL_LIGHTING);
    // Numbers are read back from the exact channel values, so a channel changed by a single step
    // would name a different object or layer.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_MULTISAMPLE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
}

void TMyOpenGL::IdRenderEnd()
{
    // Popped while the target is still bound: the saved state includes the draw buffer, which was
    // read from this target and belongs to it, not to the surface. Matrices are not part of the
    // attribute stack, so the modelview is reset by hand afterwards.
    view3d::PopAttribWithMaterial();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    RestoreSurfaceFramebuffer();
}

// Draws the whole list in one go. The latest possible time point stands for "no limit", which also
// turns off the splitting of large objects.
void TMyOpenGL::DrawIdObjects(const std::vector<TObject3D*>& list, bool forCapture,
                              std::vector<int>& table)
{
    std::size_t layer = 0;
    DrawIdObjects(list, forCapture, table, 0, Clock::time_point::max(), layer);
}

// Draws from index from until the list ends or the time is up, and returns the index to go on
// with. An object's number is the table's size when it is first drawn, and its PickingBase is
// stored at that position, so skipped objects use up no number. A layer above zero on return means
// the object at the returned index is only partly drawn.
std::size_t TMyOpenGL::DrawIdObjects(const std::vector<TObject3D*>& list, bool forCapture,
                                     std::vector<int>& table, std::size_t from, Clock::time_point until,
                                     std::size_t& layer)
{
    const Kamera& cam = parameters->camera;
    const bool walking = parameters->walkCamera.active;
    const bool timed = until != Clock::time_point::max();
    bool drawn = false;
    std::size_t i = from;
    while (i < list.size()) {
        // The time is checked only after something has been drawn, so every call makes progress
        // even if its deadline has already passed, and a capture in steps cannot stall.
        if (timed && drawn && Clock::now() >= until)
            break;
        TObject3D* o = list[i];
        if (layer > 0) {
            // The rest of an object begun in the step before: it was found
            // to be drawn then, and its number is the table's last.
            const std::size_t count = o ? static_cast<std::size_t>(o->LayerCount()) : 0;
            // The object may have gone or lost layers since the last step, so what is left of it
            // is dropped and the next one starts from its first layer.
            if (layer >= count || table.empty()) {
                layer = 0;
                ++i;
                continue;
            }
            // With 150 layers the parts are 0 to 64, 64 to 128 and 128 to 150, the end being
            // exclusive. The last part reaches the count, which sets layer back to 0 and moves on
            // to the next object.
            const std::size_t last = std::min(count, layer + kIdLayersPerPart);
            o->Draw(false, false, false, false, static_cast<std::int32_t>(table.size()) - 1, layer, last);
            drawn = true;
            layer = last < count ? last : 0;
            if (layer == 0)
                ++i;
            continue;
        }
        ++i;
        if (!o)
            continue;
        if (forCapture && state->InCupboardDesigner() && cupboardController &&
            cupboardController->IsHiddenFromIdImage(o))
            continue;
        if (tessavo::platform::EqualsAsciiNoCase(o->Name, view3d::kCeilingName))
            continue;
        if (o->Name == view3d::kWallName) {
            // The capture leaves walls out of orthographic views (the plan
            // picks what lies on the floor); the self-contained pick keeps
            // every wall that faces the camera.
            const bool shown = forCapture ? (cam.IsPerspective() || walking) &&
                                                (IsWallFacingCamera(o) || walking)
                                          : IsWallFacingCamera(o) || walking;
            if (!shown)
                continue;
        }
        const std::size_t count = static_cast<std::size_t>(o->LayerCount());
        // Only a timed run splits an object. Its table entry is added with the first part, so
        // later parts find their number as the table's size minus one.
        if (timed && count > kIdLayersPerPart) {
            o->Draw(false, false, false, false, static_cast<std::int32_t>(table.size()), 0, kIdLayersPerPart);
            table.push_back(o->PickingBase);
            drawn = true;
            layer = kIdLayersPerPart;
            // Undoes the increment made above, so that i stays on this object while layers of it
            // remain.
            --i;
            continue;
        }
        o->Draw(false, false, false, false, static_cast<std::int32_t>(table.size()));
        table.push_back(o->PickingBase);
        drawn = true;
    }
    return i;
}

// Reads a small block of RGBA pixels around the point, cut off at the target's upper and right
// edges, and returns an empty vector if nothing is left. The target is bound here because
// IdRenderEnd has already gone back to the surface.
std::vector<std::uint8_t> TMyOpenGL::ReadPickWindow(const tessavo::gl::Offscreen& target, int x,
                                                    int glY)
{
    const view3d::PickWindowOrigin o = view3d::PickWindowAt(x, glY, target.width(), target.height());
    const int w = std::min(view3d::kPickWindow, target.width() - o.x);
    const int h = std::min(view3d::kPickWindow, target.height() - o.y);
    std::vector<std::uint8_t> pixels;
    if (w <= 0 || h <= 0)
        return pixels;
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    GLint previousAlign = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlign);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // The buffer holds exactly w * h * 4 bytes. With an alignment of 8, a row of 5 pixels would be
    // padded from 20 to 24 bytes and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(o.x, o.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlign);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->framebuffer());
    return pixels;
}

namespace {

// One bit for each kind, so that a single image can be marked as valid for several kinds at once.
unsigned KindBit(TMyOpenGL::IdImageKind kind)
{
    return 1u << static_cast<unsigned>(kind);
}

}  // namespace

// True when a Scene and a Surfaces capture would draw the same objects. The finished image is then
// marked for both kinds, and a pick of the other kind can read it without another drawing.
bool TMyOpenGL::IdImageKindsAgree() const
{
    // Only the capture leaves walls out of flat views, and the designer's
    // hidden parts out of its picture (DrawIdObjects).
    const bool walking = parameters->walkCamera.active;
    return (parameters->camera.IsPerspective() || walking) &&
           !(state->InCupboardDesigner() && cupboardController);
}

// Draws the complete ID image at once and records the viewport that picks use to turn y around.
void TMyOpenGL::CaptureIdImage(IdImageKind kind)
{
    if (!MakeCurrent())
        return;
    view3d::Trace("capture screen");
    const auto start = Clock::now();
    // A capture in steps shares idTarget and idTable with this one, so it is abandoned before
    // either is overwritten.
    idSteps.running = false;
    idTable.clear();
    // Cleared before anything can fail, so an early return leaves the image stale and not paired
    // with an emptied table.
    idImageCurrent = false;
    if (!EnsureTarget(idTarget))
        return;
    recordedViewport[0] = 0;
    recordedViewport[1] = 0;
    recordedViewport[2] = width;
    recordedViewport[3] = height;
    const unsigned kinds = IdImageKindsAgree() ? KindBit(IdImageKind::Scene) | KindBit(IdImageKind::Surfaces)
                                               : KindBit(kind);
    IdRenderBegin(idTarget);
    DrawIdObjects(GetObjects(), kind == IdImageKind::Scene, idTable);
    IdRenderEnd();
    ++wholeIdImages_;
    idImageCurrent = true;
    idImageKinds = kinds;
    view3d::Trace("CaptureScreen duration: " + Milliseconds(start) + " ms ");
}

bool TMyOpenGL::IdImageStale(IdImageKind kind) const
{
    return !idImageCurrent || (idImageKinds & KindBit(kind)) == 0 || !idTarget.created() ||
           idTarget.width() != width || idTarget.height() != height;
}

void TMyOpenGL::PrepareIdImage()
{
    if (IdImageStale())
        CaptureIdImage();
}

// Draws the ID image piece by piece between other work. False asks for another call; true means
// there is nothing more to do, either because the image is ready or because it cannot be drawn
// now, so true alone does not promise a current image.
bool TMyOpenGL::PrepareIdImageStep(Clock::time_point until, IdImageKind kind)
{
    // Parts drawn from different generations or for different kinds must not mix in one image, so
    // a change of either starts the capture over.
    if (idSteps.running && (idSteps.generation != idImageGeneration || idSteps.kind != kind))
        idSteps.running = false;
    if (!idSteps.running && !IdImageStale(kind))
        return true;
    if (!MakeCurrent())
        return true;
    const std::vector<TObject3D*>& list = GetObjects();
    if (!idSteps.running) {
        view3d::Trace("capture screen in steps");
        idTable.clear();
        idImageCurrent = false;
        if (!EnsureTarget(idTarget))
            return true;
        recordedViewport[0] = 0;
        recordedViewport[1] = 0;
        recordedViewport[2] = width;
        recordedViewport[3] = height;
        IdRenderBegin(idTarget);
        glMatrixMode(GL_PROJECTION);
        // Saved because frames drawn between steps load matrices of their own; all parts must
        // share one camera for their depths and positions to fit together.
        glGetDoublev(GL_PROJECTION_MATRIX, idSteps.projection);
        glMatrixMode(GL_MODELVIEW);
        glGetDoublev(GL_MODELVIEW_MATRIX, idSteps.modelview);
        idSteps.running = true;
        idSteps.generation = idImageGeneration;
        idSteps.kind = kind;
        idSteps.kinds = IdImageKindsAgree() ? KindBit(IdImageKind::Scene) | KindBit(IdImageKind::Surfaces)
                                            : KindBit(kind);
        idSteps.next = 0;
        idSteps.layer = 0;
    } else {
        // Where the last step left off: its target, flat colours and the
        // matrices the capture began with (what was drawn meanwhile, in
        // between, set its own).
        if (!idTarget.created() || idTarget.width() != width || idTarget.height() != height) {
            idSteps.running = false;
            // Calls itself once at most: running is now false and the image is still marked stale,
            // so the second call takes the starting branch.
            return PrepareIdImageStep(until, kind);
        }
        IdRenderResume(idTarget);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(idSteps.projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(idSteps.modelview);
    }
    idSteps.next = DrawIdObjects(list, kind == IdImageKind::Scene, idTable, idSteps.next, until, idSteps.layer);
    IdRenderEnd();
    if (idSteps.next < list.size())
        return false;
    idSteps.running = false;
    idImageCurrent = true;
    // The kinds noted at the start are used, since the camera mode or the designer state may have
    // changed while the steps ran.
    idImageKinds = idSteps.kinds;
    return true;
}

// Turns the pixels around a point into an object id and a layer number, the latter taken from the
// blue channel. If no colour wins the vote or the number lies outside the table, such as 12 in a
// table of 12 entries, it returns false and leaves the outputs untouched.
bool TMyOpenGL::ReadIdPick(const tessavo::gl::Offscreen& target, const std::vector<int>& table, int x, int glY,
                           int* id, int* face)
{
    const auto vote = view3d::VoteColour(ReadPickWindow(target, x, glY));
    if (!vote)
        return false;
    const int number = view3d::ObjectNumberOf(*vote);
    if (number < 0 || static_cast<std::size_t>(number) >= table.size())
        return false;
    if (id)
        *id = table[static_cast<std::size_t>(number)];
    if (face)
        *face = vote->b;
    return true;
}

// Picks in two phases: the ID image gives object and layer, then, if a point is asked for, a
// second drawing of that layer gives the face and the place on it. Once the object is found the
// result is true, even if the second phase gives up; point then keeps its old value.
bool TMyOpenGL::FindObject(int x, int y, int /*ignored*/, Punkt* point, int* face, int* id)
{
    view3d::Trace("FindObject");
    const auto start = Clock::now();
    if (!MakeCurrent())
        return false;
    // The ID image must show the scene as the last frame drew it.
    if (IdImageStale())
        CaptureIdImage();
    if (!idImageCurrent)
        return false;

    const int dx = ToDeviceX(x);
    // Window y runs down from the top, while GL counts rows from the bottom: in a view 800 pixels
    // high, device row 200 becomes 600.
    const int glY = recordedViewport[3] - ToDeviceY(y);
    int pickedId = -1, pickedLayer = -1;
    if (!ReadIdPick(idTarget, idTable, dx, glY, &pickedId, &pickedLayer))
        return false;
    if (id)
        *id = pickedId;
    if (face)
        *face = pickedLayer;
    TObject3D* object = FindObjectById(pickedId);
    if (!object || pickedLayer >= object->LayerCount())
        return false;
    view3d::Trace("FindObject 1 duration: " + Milliseconds(start) + " ms ");
    if (!point)
        return true;

    // Phase 2: the picked layer alone in face colours, then the mouse ray
    // through the picked face's plane, in the object's placement.
    if (!EnsureTarget(scratchTarget))
        return true;
    TObject3DLayer* layer = object->Layer(pickedLayer);
    IdRenderBegin(scratchTarget);
    GLdouble modelview[16], projection[16];
    // Read before the layer is drawn, while the modelview holds only the camera. Unprojecting with
    // it gives a ray in scene coordinates, the same space that place() moves the face's points
    // into.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    object->DrawSingleLayer(layer, true);
    // The object's placement in the scene (metres), as ApplyTransform sets it.
    GLdouble placement[16];
    glPushMatrix();
    glLoadIdentity();
    object->ApplyTransform();
    glGetDoublev(GL_MODELVIEW_MATRIX, placement);
    glPopMatrix();
    glPopMatrix();
    IdRenderEnd();

    const auto faceVote = view3d::VoteColour(ReadPickWindow(scratchTarget, dx, glY));
    if (!faceVote)
        return true;
    // The face number is written in base 255 across the three channels: red 0, green 2 and blue 7
    // give 2 * 255 + 7 = 517.
    const int f = faceVote->r * 65025 + faceVote->g * 255 + faceVote->b;
    Point3 a, b, c;
    if (!layer->GetFacePlanePoints(f, a, b, c))
        return true;
    // Scales a layer point from millimetres to metres, then applies the column-major placement,
    // whose elements 12 to 14 are the shift. Without rotation and with a shift of 1 in x, a point
    // at 2500 ends up at 3.5.
    auto place = [&placement](const Point3& p) {
        const double x = p.x * 0.001, y = p.y * 0.001, z = p.z * 0.001;
        return Punkt(placement[0] * x + placement[4] * y + placement[8] * z + placement[12],
                     placement[1] * x + placement[5] * y + placement[9] * z + placement[13],
                     placement[2] * x + placement[6] * y + placement[10] * z + placement[14]);
    };
    Plaszczyzna plane;
    plane.SetFromPoints(place(a), place(b), place(c));
    const GLint viewport[4] = {recordedViewport[0], recordedViewport[1], recordedViewport[2],
                               recordedViewport[3]};
    double nx, ny, nz, fx, fy, fz;
    const double wy = recordedViewport[3] - ToDeviceY(y);
    // Depth 0 lies on the near plane and depth 1 on the far plane, so the two results span the ray
    // under the mouse. The call fails if the matrices cannot be inverted.
    if (!gluUnProject(dx, wy, 0.0, modelview, projection, viewport, &nx, &ny, &nz) ||
        !gluUnProject(dx, wy, 1.0, modelview, projection, viewport, &fx, &fy, &fz))
        return true;
    Punkt hit = IntersectLinePlane(plane, Prosta(Punkt(nx, ny, nz), Punkt(fx, fy, fz)));
    if (state->InCupboardDesigner() && cupboardController)
        cupboardController->AdjustPickedPoint(object, pickedLayer, f, hit);
    *point = hit;
    view3d::Trace("FindObject 2 duration: " + Milliseconds(start) + " ms ");
    return true;
}

// Finds the id and layer under the mouse with the walls kept in flat views. It reads the prepared
// image if that one serves Surfaces, and otherwise draws one of its own for this call only.
bool TMyOpenGL::PickByColour(int x, int y, int* id, int* face)
{
    if (!MakeCurrent())
        return false;
    // The image the input was prepared with (the view panel hands a drag's
    // moves and its drop over once it is drawn): read, not drawn again.
    if (!IdImageStale(IdImageKind::Surfaces))
        return ReadIdPick(idTarget, idTable, ToDeviceX(x), recordedViewport[3] - ToDeviceY(y), id, face);
    if (!EnsureTarget(scratchTarget))
        return false;
    // A table of its own, because idTable has to go on matching the picture in idTarget.
    std::vector<int> table;
    const std::vector<TObject3D*> list = GetObjects();
    IdRenderBegin(scratchTarget);
    DrawIdObjects(list, false, table);
    IdRenderEnd();
    ++wholeIdImages_;
    return ReadIdPick(scratchTarget, table, ToDeviceX(x), height - ToDeviceY(y), id, face);
}

// The result tells whether the hit is a wall or a floor, but object and layer are filled for any
// object found, so a caller can use them after false as well. The layer is null if its number is
// beyond the object's layers.
bool TMyOpenGL::PickWallOrFloor(int x, int y, TObject3D** object, TObject3DLayer** layer)
{
    int id = -1, face = -1;
    if (!PickByColour(x, y, &id, &face))
        return false;
    TObject3D* o = FindObjectById(id);
    if (!o)
        return false;
    if (object)
        *object = o;
    if (layer)
        *layer = face < o->LayerCount() ? o->Layer(face) : nullptr;
    return tessavo::platform::EqualsAsciiNoCase(o->Name, view3d::kWallName) ||
           tessavo::platform::EqualsAsciiNoCase(o->Name, view3d::kFloorName);
}

// Picks a face within one given layer using GL's selection mode. Nothing else is drawn, so objects
// in front do not get in the way. Returns -1 without an object or a current context.
int TMyOpenGL::PickBySelectBuffer(int x, int y, TObject3D* object, TObject3DLayer* layer)
{
    if (!object || !MakeCurrent())
        return -1;
    std::vector<GLuint> buffer(1024, 0);
    // GL needs the buffer before selection mode is entered; the other way round is an error.
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    GLint viewport[4] = {0, 0, width, height};
    // The pick matrix has to be multiplied in before the projection. It enlarges a 2 by 2 pixel
    // area around the mouse to the full clip volume, so only what touches that area is recorded as
    // a hit.
    gluPickMatrix(ToDeviceX(x), height - ToDeviceY(y), 2.0, 2.0, viewport);
    MultProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    LoadViewMatrix();
    glInitNames();
    // Gives the name stack one entry, since glLoadName can only replace an existing top.
    glPushName(0);
    object->DrawSingleLayer(layer, false);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    // Leaving selection mode returns the number of hit records, or a negative value if they did
    // not fit into the buffer.
    const GLint hits = glRenderMode(GL_RENDER);
    const unsigned name = view3d::NearestSelectionName(
        std::span<const std::uint32_t>(buffer.data(), buffer.size()), hits);
    return view3d::FacePairOfName(name);
}
