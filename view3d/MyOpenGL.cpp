// The renderer's construction, context, object registry and accessors.
#include "view3d/MyOpenGL.h"
#include "view3d/MyOpenGLWarmUp.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QBuffer>

#include <algorithm>
#include <set>
#include <unordered_set>

#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "platform/files/ReplaceFile.h"
#include "platform/gl/Surface.h"
#include "view3d/CupboardHooks.h"
#include "view3d/ObjectNames.h"
#include "view3d/PhotoHook.h"
#include "view3d/TextGL.h"
#include "view3d/ViewHost.h"
#include "view3d/ViewTrace.h"

namespace {

constexpr int kPickingStep = 250;

// What the passes need of the context: fixed-function GL, a depth buffer and
// a stencil buffer (shadows). Empty when the current context offers it.
std::string CheckContext()
{
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetError();  // contexts before 3.2 do not know the query
    if (profile & GL_CONTEXT_CORE_PROFILE_BIT)
        return "the context is a core profile; the view needs the compatibility profile";
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (depthBits < 16)
        return "the framebuffer has " + std::to_string(depthBits) + " depth bits (16 needed)";
    if (stencilBits < 1)
        return "the framebuffer has no stencil buffer";
    return {};
}

void DeleteListIfCompiled(int& entry)
{
    if (entry >= 0 && glIsList(static_cast<GLuint>(entry)))
        glDeleteLists(static_cast<GLuint>(entry), 1);
    entry = -1;
}

}  // namespace

// ---- TViewJpeg ----

QByteArray TViewJpeg::SaveToBytes() const
{
    QByteArray bytes;
    if (Picture.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", CompressionQuality))
        bytes.clear();
    return bytes;
}

bool TViewJpeg::SaveToFile(const std::filesystem::path& file) const
{
    const QByteArray bytes = SaveToBytes();
    if (bytes.isEmpty())
        return false;
    return tessavo::platform::ReplaceFileWith(
        file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        tessavo::platform::ExistingFileMode(file, 0644));
}

// ---- construction and context ----

TMyOpenGLBase::TMyOpenGLBase() : parameters(std::make_unique<TMyOpenGLParameters>()) {}

TMyOpenGLBase::~TMyOpenGLBase() = default;

TMyOpenGL::TMyOpenGL(tessavo::gl::Surface& viewSurface, int viewWidth, int viewHeight)
{
    surface = &viewSurface;
    if (!surface->makeCurrent()) {
        contextError = "the view's GL context cannot be made current";
    } else {
        contextError = CheckContext();
    }
    contextReady = contextError.empty();
    if (!contextReady) {
        view3d::Trace("3D view: " + contextError);
        return;
    }
    ApplyContextDefaults();
    Resize(viewWidth, viewHeight);
    textGL = std::make_unique<TTextGL>();
    textures = std::make_unique<TTextureManager>();
    SetupLights();
}

TMyOpenGL::~TMyOpenGL()
{
    if (host && Kamera::GetZoomBarMirror() == host)
        Kamera::SetZoomBarMirror(nullptr);
    // GL names are deleted only in their own context; without it they are forgotten.
    const bool current = contextReady && surface->makeCurrent();
    if (current) {
        for (auto& slot : listSlots)
            for (int& entry : slot)
                ReleaseList(entry, true);
        DropPartsUnderWay(true);
        DropFloorList(true);
        idTarget.release();
        scratchTarget.release();
        captureTarget.release();
        captureSamplesTarget.release();
        litTarget.release();
        litWork.release();
        EndWarmUp();
        if (photoHook)
            photoHook->ReleaseGLObjects(*this, true);
    } else {
        ForgetGLObjects();
    }
    // Only the view's own objects: the cupboard designer frees its own.
    state->ForgetScene();
    for (TObject3D* o : state->objects) {
        if (o)
            o->Clear();
        delete o;
    }
    state->objects.clear();
    textGL.reset();
    textures.reset();
}

void TMyOpenGL::ApplyContextDefaults()
{
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT, static_cast<GLenum>(polygonMode));
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // Off and on: the material takes the current colour, whatever was drawn
    // since the last frame.
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_COLOR_MATERIAL);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (surface->samples() > 0)
        glEnable(GL_MULTISAMPLE);
}

bool TMyOpenGL::MakeCurrent()
{
    return contextReady && surface->makeCurrent();
}

void TMyOpenGL::Resize(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    InvalidateIdImage();
    if (MakeCurrent())
        SetupProjection();
}

void TMyOpenGL::ForgetGLObjects()
{
    for (auto& slot : listSlots)
        std::fill(slot.begin(), slot.end(), -1);
    listOfLook.clear();
    listUsers.clear();
    partsOf.clear();
    DropPartsUnderWay(false);
    DropFloorList(false);
    floorSignatureSeen = false;
    if (textGL)
        textGL->ForgetLists();
    idTarget.dropNames();
    scratchTarget.dropNames();
    captureTarget.dropNames();
    captureSamplesTarget.dropNames();
    litTarget.dropNames();
    litWork.dropNames();
    litSteps_.running = false;
    litPictureRead = true;
    litPicture = QImage();
    if (warmUp_) {
        warmUp_->target.dropNames();
        warmUp_.reset();
    }
    InvalidateIdImage();
    floorBitmapTexture = -1;
    glowTexture = -1;
    if (photoHook)
        photoHook->ReleaseGLObjects(*this, false);
}

void TMyOpenGL::SetHost(TViewHost* newHost)
{
    if (host && Kamera::GetZoomBarMirror() == host)
        Kamera::SetZoomBarMirror(nullptr);
    host = newHost;
    if (host)
        Kamera::SetZoomBarMirror(host);
}

void TMyOpenGL::SetViewState(TViewState* shared)
{
    TViewState* next = shared ? shared : ownState.get();
    if (next == state)
        return;
    // The display-list slots follow the list's positions, so the list moves
    // whole; the renderer reads the new state already when its observers
    // hear of what came.
    TViewState* previous = state;
    state = next;
    InvalidateIdImage();
    next->TakeSceneFrom(*previous);
}

bool TMyOpenGL::PhotoSupported() const
{
    return photoHook && photoHook->IsSupported();
}

// ---- scene registry ----

std::vector<TObject3D*>& TMyOpenGL::GetObjects()
{
    if (state->InCupboardDesigner() && cupboardController)
        return cupboardController->SceneObjects();
    return state->objects;
}

const std::vector<TObject3D*>& TMyOpenGL::GetObjects() const
{
    if (state->InCupboardDesigner() && cupboardController)
        return cupboardController->SceneObjects();
    return state->objects;
}

void TMyOpenGL::EnsureSlots(std::size_t count)
{
    for (auto& slot : listSlots)
        if (slot.size() < count)
            slot.resize(count, -1);
}

int TMyOpenGL::AddObject(TObject3D* object)
{
    std::vector<TObject3D*>& list = GetObjects();
    bool accepted = false;
    if (object) {
        const bool cupboardMode = state->InCupboardDesigner() && cupboardController;
        // The designer's room has walls and a floor of its own.
        if (!(cupboardMode && (object->Name == view3d::kWallName || object->Name == view3d::kFloorName))) {
            object->PickingBase = nextPickingId;
            list.push_back(object);
            nextPickingId += kPickingStep;
            for (auto& slot : listSlots)
                slot.push_back(-1);
            accepted = true;
        }
    }
    EnsureSlots(list.size());
    if (objectBatch_ > 0) {
        // Ordered once when the batch ends: a pass over the whole list at
        // every add made a rebuild of n objects cost n * n.
        orderPending_ = orderPending_ || accepted;
        return accepted ? static_cast<int>(list.size()) - 1 : -1;
    }
    OrderTransparentLast();
    if (!accepted)
        return -1;
    const auto it = std::find(list.begin(), list.end(), object);
    return static_cast<int>(it - list.begin());
}

void TMyOpenGL::EndObjectBatch(bool orderNow)
{
    if (objectBatch_ > 0 && --objectBatch_ == 0 && orderPending_ && orderNow) {
        orderPending_ = false;
        OrderTransparentLast();
    }
}

void TMyOpenGL::OrderTransparentLast()
{
    std::vector<TObject3D*>& list = GetObjects();
    // Transparent objects after the opaque ones, so every pass draws them last.
    std::size_t front = 0;
    std::size_t back = list.size();
    while (front < back) {
        if (list[front] && list[front]->HasTransparentLayer()) {
            while (true) {
                --back;
                if (back == front)
                    break;
                if (!list[back] || !list[back]->HasTransparentLayer()) {
                    std::swap(list[front], list[back]);
                    for (auto& slot : listSlots)
                        std::swap(slot[front], slot[back]);
                    break;
                }
            }
        }
        ++front;
    }
    for (TObject3D* o : list)
        if (o)
            o->MoveTransparentLayersLast();
    InvalidateIdImage();
}

void TMyOpenGL::ReleaseList(int& entry, bool current)
{
    if (entry < 0)
        return;
    const auto shared = listUsers.find(entry);
    if (shared != listUsers.end()) {
        if (--shared->second.users > 0) {
            entry = -1;
            return;
        }
        listOfLook.erase(shared->second.look);
        listUsers.erase(shared);
    }
    if (const auto parts = partsOf.find(entry); parts != partsOf.end()) {
        if (current)
            for (const GLuint part : parts->second)
                if (glIsList(part))
                    glDeleteLists(part, 1);
        partsOf.erase(parts);
    }
    if (current)
        DeleteListIfCompiled(entry);
    entry = -1;
}

void TMyOpenGL::DropPartsUnderWay(bool current)
{
    auto& under = stepped.inParts;
    if (current)
        for (const GLuint part : under.made)
            if (glIsList(part))
                glDeleteLists(part, 1);
    under = {};
}

void TMyOpenGL::DeleteSlotEntry(int slot, std::size_t position)
{
    std::vector<int>& v = listSlots[slot];
    if (position >= v.size())
        return;
    ReleaseList(v[position], true);
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(position));
}

bool TMyOpenGL::DeleteObject(TObject3D* object)
{
    if (!object)
        return false;
    std::vector<TObject3D*>& list = GetObjects();
    const auto it = std::find(list.begin(), list.end(), object);
    if (it == list.end())
        return false;
    const auto position = static_cast<std::size_t>(it - list.begin());
    list.erase(it);
    const bool current = MakeCurrent();
    for (int slot = 0; slot < 5; ++slot) {
        if (current) {
            DeleteSlotEntry(slot, position);
        } else if (position < listSlots[slot].size()) {
            ReleaseList(listSlots[slot][position], false);
            listSlots[slot].erase(listSlots[slot].begin() + static_cast<std::ptrdiff_t>(position));
        }
    }
    worldMatrices.erase(object);
    state->ForgetObject(object);
    object->Clear();
    delete object;
    InvalidateIdImage();
    return true;
}

std::vector<TObject3D*> TMyOpenGL::DeleteObjects(const std::vector<TObject3D*>& objects)
{
    std::unordered_set<TObject3D*> going(objects.begin(), objects.end());
    going.erase(nullptr);
    std::vector<TObject3D*>& list = GetObjects();
    const bool current = MakeCurrent();
    std::size_t to = 0;
    for (std::size_t from = 0; from < list.size(); ++from) {
        TObject3D* o = list[from];
        if (!going.erase(o)) {
            list[to] = o;
            for (auto& slot : listSlots)
                if (from < slot.size())
                    slot[to] = slot[from];
            ++to;
            continue;
        }
        for (auto& slot : listSlots)
            if (from < slot.size())
                ReleaseList(slot[from], current);
        worldMatrices.erase(o);
        state->ForgetObject(o);
        o->Clear();
        delete o;
    }
    if (to < list.size()) {
        list.resize(to);
        for (auto& slot : listSlots)
            slot.resize(to, -1);
        InvalidateIdImage();
    }
    // What was not in the list, each once.
    std::vector<TObject3D*> kept;
    for (TObject3D* o : objects)
        if (going.erase(o))
            kept.push_back(o);
    return kept;
}

void TMyOpenGL::ClearScene()
{
    InvalidateAllObjects();
    std::vector<TObject3D*>& list = GetObjects();
    for (TObject3D* o : list) {
        if (o)
            o->Clear();
        delete o;
    }
    list.clear();
    for (auto& slot : listSlots)
        slot.clear();
    state->ClearSelection();
    positionIndexX.clear();
    positionIndexY.clear();
    worldMatrices.clear();
}

void TMyOpenGL::InvalidateObject(const TObject3D* object)
{
    const std::vector<TObject3D*>& list = GetObjects();
    const bool current = MakeCurrent();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] != object)
            continue;
        for (auto& slot : listSlots)
            if (i < slot.size())
                ReleaseList(slot[i], current);
    }
    InvalidateIdImage();
}

void TMyOpenGL::InvalidateObjects(const std::vector<TObject3D*>& objects)
{
    if (objects.empty())
        return;
    const std::unordered_set<const TObject3D*> dropped(objects.begin(), objects.end());
    const std::vector<TObject3D*>& list = GetObjects();
    const bool current = MakeCurrent();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!dropped.count(list[i]))
            continue;
        for (auto& slot : listSlots)
            if (i < slot.size())
                ReleaseList(slot[i], current);
    }
    InvalidateIdImage();
}

void TMyOpenGL::InvalidateAllObjects()
{
    const bool current = MakeCurrent();
    const std::size_t count = GetObjects().size();
    for (auto& slot : listSlots) {
        for (int& entry : slot)
            ReleaseList(entry, current);
        slot.assign(count, -1);
    }
    DropFloorList(current);
    floorSignatureSeen = false;
    InvalidateIdImage();
}

TObject3D* TMyOpenGL::GetObject(int index) const
{
    const std::vector<TObject3D*>& list = GetObjects();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)];
}

TObject3D* TMyOpenGL::FindObjectById(int id) const
{
    for (TObject3D* o : GetObjects())
        if (o && o->PickingBase == id)
            return o;
    return nullptr;
}

void TMyOpenGL::IndexObjectsByPosition()
{
    positionIndexX.clear();
    positionIndexY.clear();
    for (TObject3D* o : GetObjects()) {
        if (!o)
            continue;
        positionIndexX.emplace(o->Position.x, o);
        positionIndexY.emplace(o->Position.y, o);
    }
}

void TMyOpenGL::DeleteTextures()
{
    if (!textures || !MakeCurrent())
        return;
    // The cupboard designer's design outlives the room: the textures its
    // meshes bind stay, since nothing makes those meshes again.
    std::set<int> kept;
    if (cupboardController)
        for (const TObject3D* o : cupboardController->SceneObjects())
            for (const TObject3DLayer* layer : o ? o->Layers : std::vector<TObject3DLayer*>{})
                if (layer && layer->Params.TextureId > 0)
                    kept.insert(layer->Params.TextureId);
    textures->DeleteAll(kept);
    // The cupboard pictures were among them.
    floorBitmapTexture = -1;
    glowTexture = -1;
}

// ---- cameras ----

void TMyOpenGL::SetTopView(float x1, float y1, float x2, float y2)
{
    parameters->camera.SetTopView(x1 * 0.001f, y1 * 0.001f, x2 * 0.001f, y2 * 0.001f);
}

void TMyOpenGL::SetIsometricView(float x1, float y1, float z1, float x2, float y2, float z2,
                                 int kind)
{
    parameters->camera.SetSideView(kind, x1 * 0.001f, y1 * 0.001f, z1 * 0.001f, x2 * 0.001f,
                                   y2 * 0.001f, z2 * 0.001f);
}

int TMyOpenGL::ReservePickingBase()
{
    const int base = nextPickingId;
    nextPickingId += kPickingStep;
    return base;
}
