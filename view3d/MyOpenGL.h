#pragma once
// TMyOpenGL: the renderer of the 3D view.
//
// It draws with plain GL into the framebuffer of a gl::Surface (the main
// window's ViewPanel, or the tests' EGL surface), owns the meshes of the scene
// list (kept in the view state, view3d/ViewState.h) with up to five compiled
// display lists each, the view's parameters
// (orbit and walk cameras), the 3D text and the texture manager. The document
// adds, deletes and invalidates scene objects and asks for frames; there is no
// render loop.
//
// Threads: everything runs on the GUI thread. Every entry point that makes GL
// calls makes the surface current itself, so callers never have to; no worker
// thread makes GL calls (pictures and meshes are handed to the GUI thread,
// which uploads them), so no second, sharing context is made.
//
// Sizes: width and height are the framebuffer's device pixels. Positions
// handed to the picking operations are view pixels as the mouse reports them
// (logical, y down); they are scaled by the surface's device pixel ratio.
//
// Picking and captures never read the view's framebuffer (it may be
// multisampled): they render what they read into single-sample offscreen
// targets of their own.
//
// Calling order: construct (check contextReady), Resize, then AddObject,
// DeleteObject, InvalidateObject, InvalidateAllObjects interleaved with frames
// (Render), ClearScene before the scene is rebuilt; destroy last.

#include <GL/gl.h>

#include <QImage>
#include <QByteArray>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/Linie.h"
#include "geometry/Punkt.h"
#include "platform/gl/Offscreen.h"
#include "platform/region/TPoint.h"
#include "view3d/FppCamera.h"
#include "view3d/Kamera.h"
#include "view3d/ViewState.h"

class TObject3D;
class TObject3DLayer;
class TTextureManager;
class TTextGL;
class TWalls;
class TViewHost;
class TViewDocument;
class TSceneOverlay;
class TCupboardViewHooks;
class TPhotoHook;
namespace tessavo::gl {
class Surface;
}

// The view's parameters: mouse state and the two cameras.
struct TMyOpenGLParameters {
    TPoint lastPoint{0, 0};         // last mouse position seen by the mouse handlers
    TPoint pressPoint{0, 0};        // where the left button went down
    TPoint secondPressPoint{0, 0};  // where the right or middle button went down
    std::int32_t rightButtonDown = 0;
    std::int32_t leftButtonDown = 0;
    std::int32_t middleButtonDown = 0;
    std::int32_t dragArmed = 0;
    Kamera camera;         // orbit camera
    FppCamera walkCamera;  // drawn from while its `active` flag is set
    std::uint8_t measuringLinesEnabled = 1;  // the dimension-lines action
};

// A picture of the view (thumbnails, snapshots), saved as JPEG at its
// compression quality (90 unless the caller changes it). Tile pictures use
// catalogue's TJPEGImage, which holds encoded bytes instead.
class TViewJpeg {
public:
    QImage Picture;
    int CompressionQuality = 90;

    bool Empty() const { return Picture.isNull(); }
    // JPEG bytes; empty when the picture is empty or cannot be encoded.
    QByteArray SaveToBytes() const;
    // Written whole or not at all (temporary file beside the target).
    bool SaveToFile(const std::filesystem::path& file) const;
};

// A scene light: position and direction, metres, room coordinates.
using TSceneLight = std::pair<Punkt, Punkt>;

class TMyOpenGLBase {
public:
    TMyOpenGLBase();
    virtual ~TMyOpenGLBase();
    TMyOpenGLBase(const TMyOpenGLBase&) = delete;
    TMyOpenGLBase& operator=(const TMyOpenGLBase&) = delete;

    // Projection matrix and viewport for width x height.
    virtual void SetupProjection() = 0;

    // Whether the surface's context offers what the view needs (checked when
    // the renderer is made), and why not.
    bool ContextReady() const { return contextReady; }
    const std::string& ContextError() const { return contextError; }
    // The 3D text of rulers and dimension lines (null before the context is ready).
    TTextGL* TextGL() const { return textGL.get(); }

protected:
    // Where the view draws (stands for the window and its device context).
    tessavo::gl::Surface* surface = nullptr;
    int width = 0;
    int height = 0;
    std::unique_ptr<TMyOpenGLParameters> parameters;
    int polygonMode = GL_FILL;
    std::unique_ptr<TTextGL> textGL;  // rulers, dimension lines
    bool contextReady = false;
    // Why the context is not ready (for the host's message and the trace).
    std::string contextError;
};

class TMyOpenGL : public TMyOpenGLBase {
public:
    // Makes the surface current and checks what it offers: a depth buffer of
    // at least 16 bits and a stencil buffer. On failure contextReady is false
    // and nothing else is created.
    TMyOpenGL(tessavo::gl::Surface& surface, int width, int height);
    ~TMyOpenGL() override;

    // ---- context and size ----
    void Resize(int width, int height);
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    tessavo::gl::Surface* GetWindow() const { return surface; }
    bool MakeCurrent();
    TMyOpenGLParameters* GetParameters() const { return parameters.get(); }
    Kamera& GetCamera() { return parameters->camera; }
    // The context that held the view's GL objects is gone (the widget
    // destroyed it): forget display lists, glyph lists, offscreen targets and
    // the cupboard pictures without deleting them, so that the next frame
    // builds them again. Layer textures are the texture manager's owners'.
    void ForgetGLObjects();

    // ---- what the view shows ----
    // Scene mode, selection, scene list and room figures. The document hands
    // the renderer its own (the scene list and the rest move into it); null
    // goes back to the renderer's own state, which then takes them back.
    void SetViewState(TViewState* shared);
    TViewState& State() { return *state; }
    const TViewState& State() const { return *state; }

    // ---- seams (not owned; null for none) ----
    void SetHost(TViewHost* host);
    TViewHost* GetHost() const { return host; }
    void SetDocument(TViewDocument* document) { this->document = document; }
    TViewDocument* GetDocument() const { return document; }
    // Drawn at step 6 of the main pass: the element being dragged in.
    void SetDraggedElementOverlay(TSceneOverlay* overlay) { draggedElementOverlay = overlay; }
    void SetWalkCameraDriver(TWalkCameraDriver* driver) { walkCameraDriver = driver; }
    void SetPhotoHook(TPhotoHook* hook) { photoHook = hook; }
    void SetCupboardHooks(TCupboardViewHooks* hooks) { cupboardController = hooks; }
    TCupboardViewHooks* GetCupboardHooks() const { return cupboardController; }
    TPhotoHook* GetPhotoHook() const { return photoHook; }
    // True when a photo renderer is set and supported here.
    bool PhotoSupported() const;

    // ---- scene registry (positions are in the current scene list) ----

    // Registers a mesh and takes ownership; returns its position in the
    // current scene list, -1 when it was not registered (null; a wall or floor
    // offered in cupboard mode, which the caller keeps).
    int AddObject(TObject3D* object);
    // Between these, AddObject leaves the scene list's order to the end: the
    // transparent objects are put after the opaque ones, and every object's
    // transparent layers after its others, once for all the objects added
    // (outside a batch each AddObject does it, over the whole list). Nests.
    // orderNow false: a slice of a longer pass that adds more later; the
    // order waits for the pass's last batch, or the next frame, whichever
    // comes first (a pass over the whole list at every slice made n meshes
    // made a slice at a time cost n * n / slice).
    void BeginObjectBatch() { ++objectBatch_; }
    void EndObjectBatch(bool orderNow = true);
    // Whether the scene list waits to be put in drawing order.
    bool OrderPending() const { return orderPending_; }
    // Removes, clears and destroys a registered mesh; false for null or an
    // object not in the current scene list.
    bool DeleteObject(TObject3D* object);
    // DeleteObject for each, in one pass over the scene list; gives back
    // those it did not delete (null, not in the list, or given twice).
    std::vector<TObject3D*> DeleteObjects(const std::vector<TObject3D*>& objects);
    // Destroys every object of the current scene list; the picking counter goes on.
    void ClearScene();
    void InvalidateObject(const TObject3D* object);
    // InvalidateObject for each, in one pass over the scene list.
    void InvalidateObjects(const std::vector<TObject3D*>& objects);
    void InvalidateAllObjects();
    TObject3D* GetObject(int index) const;
    TObject3D* FindObjectById(int id) const;
    std::vector<TObject3D*>& GetObjects();
    const std::vector<TObject3D*>& GetObjects() const;
    int GetSceneObjectCount() const { return static_cast<int>(GetObjects().size()); }
    // A picking base for a mesh the view picks but does not hold (the
    // cupboard designer's own walls), from the same counter as AddObject's.
    int ReservePickingBase();
    void IndexObjectsByPosition();
    // The texture manager deletes its GL textures and forgets them.
    void DeleteTextures();
    TTextureManager* GetTextureManager() const { return textures.get(); }

    // ---- cameras ----
    // Millimetres; forwarded to the orbit camera in metres.
    void SetTopView(float x1, float y1, float x2, float y2);
    void SetIsometricView(float x1, float y1, float z1, float x2, float y2, float z2, int kind);

    // ---- frames ----
    void SetupProjection() override;
    // One frame into the surface's framebuffer; presented when swapBuffers.
    // preview leaves out the walls and the cupboard-mode decorations.
    void Render(bool swapBuffers, bool preview);
    // Frames Render has drawn so far (for the window's tests and benches).
    int FramesDrawn() const { return framesDrawn_; }
    // Whether the last frame Render drew was seen from the camera as it is
    // now, with the view's modes and selection as they are: a paint that
    // nobody asked for (the view uncovered) may then show it again.
    bool LastFrameShowsView() const { return framesDrawn_ > 0 && drawnView_ == ViewSignature(); }
    // One frame into a picture of the view's size (nothing presented, the
    // view's framebuffer untouched). Null picture when it cannot be made.
    QImage RenderToImage(bool preview);
    // The frame Render draws, drawn in steps so that the window answers
    // between them (a large room's walls and furniture take the driver long
    // to take in, and longer while their lists are compiled). The step that
    // begins it draws what comes before the walls; each step draws walls,
    // then furniture, then the shadows' casters, until `until`, the last one
    // the rest; nothing is presented. A frame drawn into the view's framebuffer meanwhile (Render,
    // the lighting view) ends the stepped one: Dropped.
    enum class FrameStep { More, Done, Dropped };
    FrameStep DrawFrameStep(bool begin, std::chrono::steady_clock::time_point until);
    // The meshes the next frame draws that have no compiled list yet (a room
    // just opened or rebuilt): compiling them is much of that frame's work.
    // A very large mesh counts as one for every 64 layers.
    std::size_t MeshesToCompile() const;

    // ---- warming the GL driver up (MyOpenGLWarmUp.cpp) ----
    // A first frame pays for the driver's first use of each kind of draw the
    // view makes (it compiles its shader variants then). While nothing is
    // drawn yet, the owner may call WarmUpStep from idle turns of its event
    // loop: each call makes one such kind of draw, small, into a target of
    // its own with the view framebuffer's format, and leaves the view's
    // framebuffer, GL state, scene and frame count as they were. It returns
    // false once nothing is left to do (or the context cannot be used); the
    // warm-up's GL objects are freed then, or by EndWarmUp when the owner
    // stops early. Neither draws or swaps the view. Its last steps do the
    // same for the first pick: the draws of the ID image and of a picked
    // layer's faces, then the two targets a pick draws into, made at the
    // view's size (zeroed by a software driver, tens of megabytes on a large
    // view: a first click paid for them on the GUI thread). Then the photo
    // hook's own warm-up (TPhotoHook::WarmUpStep), for the lighting view.
    bool WarmUpStep();
    void EndWarmUp();
    bool WarmingUp() const { return warmUp_ != nullptr; }
    bool IsWallFacingCamera(const TObject3D* wall) const;
    // The view modes of the state (TViewState) that need more than the flag.
    void ToggleShadows() { state->SetShadowsOn(!state->ShadowsOn()); }
    // Drops the lists the floor's reflection was compiled into and draws a frame.
    void SetMirrorFloor(bool on);
    // The glow picture the cupboard designer's highlights are drawn with
    // (a texture id of the texture manager; 0 or less before it is loaded).
    int GlowTexture() const { return glowTexture; }

    // ---- picking (x, y: view pixels, y down) ----

    // What an ID image holds. Scene: what a click picks (FindObject): the
    // walls are left out of the plan and the other flat views, where the
    // floor's things are picked, and the cupboard designer leaves out what
    // it hides. Surfaces: every surface a colour pick can land on
    // (PickByColour): each wall that faces the camera, in any view. In a
    // perspective or walking view outside the designer the two are one
    // image, and one drawing serves both.
    enum class IdImageKind { Scene, Surfaces };

    // Draws the colour-ID image of the scene into the view's ID target and
    // refills the id table. Call after a frame when picks are expected.
    void CaptureIdImage(IdImageKind kind = IdImageKind::Scene);
    // Captures the ID image only when a frame was drawn (or the view's size
    // changed) since the last capture: what the next FindObject would do
    // first, handed to the driver ahead of the pick that needs it.
    void PrepareIdImage();
    // The same in steps, each drawing until `until` (at least one object):
    // true once the image of that kind is current. A frame drawn or the
    // scene changed between steps starts it again; CaptureIdImage ends it.
    bool PrepareIdImageStep(std::chrono::steady_clock::time_point until,
                            IdImageKind kind = IdImageKind::Scene);
    // Whether the ID image is current and holds what a pick of that kind reads.
    bool IdImageReady(IdImageKind kind) const { return !IdImageStale(kind); }
    // Whole ID images drawn in one go so far (a capture, or a colour pick
    // that found no image of its kind ready and drew its own); images drawn
    // in steps are not counted.
    unsigned WholeIdImagesDrawn() const { return wholeIdImages_; }
    // The scene changed: the next pick draws the ID image anew.
    void InvalidateIdImage()
    {
        idImageCurrent = false;
        ++idImageGeneration;
    }
    // Object picking base (id), layer (face) and, when point is given, the
    // point hit (metres). Reads the ID image of the last capture, capturing
    // it again first when a frame was drawn since.
    bool FindObject(int x, int y, int ignored, Punkt* point, int* face, int* id);
    // A colour pick of the surfaces (IdImageKind::Surfaces): it reads the ID
    // image when one of that kind is ready (prepared ahead of the input that
    // picks), and draws its own otherwise.
    bool PickByColour(int x, int y, int* id, int* face);
    // The colour pick, accepted only on a wall or the floor.
    bool PickWallOrFloor(int x, int y, TObject3D** object, TObject3DLayer** layer);
    // The face of one layer of one object under the point, by GL selection
    // (faces come in pairs: the result is the pair's number); -1 for none.
    int PickBySelectBuffer(int x, int y, TObject3D* object, TObject3DLayer* layer);
    // The id table of the last capture (picking bases in drawing order).
    const std::vector<int>& GetIdTable() const { return idTable; }
    // Targets made for picks so far (the ID image's and the picked layer's,
    // one for each size the view had).
    int PickTargetsMade() const { return pickTargetsMade_; }

    // ---- captures, lighting view, lights ----

    // A picture of the view as it is drawn now (a frame is rendered for it).
    std::unique_ptr<TViewJpeg> CaptureJpeg();
    // The lighting view through the photo renderer; false (and the status
    // line says so) when there is none or this machine cannot run it.
    bool RenderLitScene();
    // The lighting view in steps, for a window that answers between them (a
    // large room's photo holds the GUI thread for a second or more): the
    // step that begins it builds the photo's scene from the room, the camera
    // and the brightness as they are then; each step draws the photo's next
    // part into a target of its own until `until` (at least one part); the
    // last one puts the photo on the view's framebuffer as RenderLitScene
    // does, without presenting it: Done. Until then the view keeps what it
    // showed. A step that begins another photo gives up the one under way,
    // and so does a frame drawn into the view meanwhile (Render, a frame
    // drawn in steps, RenderLitScene): Failed, as when there is no photo
    // renderer (the status line says so) or no context.
    enum class LitStep { More, Done, Failed };
    LitStep LitSceneStep(bool begin, std::chrono::steady_clock::time_point until);
    // A photo begun by LitSceneStep is not finished yet.
    bool LitSceneUnderWay() const { return litSteps_.running; }
    // Draws the lit picture again over the whole view while the view shows
    // the lighting view (no normal frame since); false otherwise.
    bool RedrawLitPicture();
    // The view shows the lighting view's picture (no normal frame since).
    bool LitPictureShown() const { return litShown; }
    // (position, direction) of every light point of the visible objects;
    // writes every object's world matrix.
    std::vector<TSceneLight> CollectSceneLights();
    // The placement matrix (column-major, metres) CollectSceneLights found for
    // an object of the view's own list; null before that or for others.
    const double* GetWorldMatrix(const TObject3D* object) const;
    // The projection and view matrices (column-major) of the camera frames
    // are drawn from: the walk camera while it is active, else the orbit
    // camera (without the walk-through's per-frame step). Makes the surface
    // current; identity matrices when it cannot.
    void GetFrameMatrices(double projection[16], double modelview[16]);

    // ---- dimension lines (orthographic views) ----
    void DrawWallDimensions(TObject3D* wall, const TWalls* walls);
    void DrawDimensionChain(const std::vector<int>& positions, const double frame[16],
                            const double textFrame[16], double height);

private:
    // Tests read the registry's bookkeeping (tests/view3d/renderer_access.h).
    friend class TMyOpenGLTestAccess;

    std::vector<int> listSlots[5];        // display lists per State().objects position, -1: none
    // Placed copies of one model draw the same layers: one list serves every
    // position whose object draws what it was compiled from (its look: the
    // slot, the layers' looks and the digests of their faces).
    using ListLook = std::tuple<int, std::uint64_t, std::uint64_t>;
    struct SharedList {
        ListLook look;
        int users = 0;
    };
    std::map<ListLook, int> listOfLook;
    std::map<int, SharedList> listUsers;
    // A very large mesh (a wall with thousands of tiles laid one by one, or
    // of thousands of openings' reveals) has its slot 1 list made in parts of
    // at most kLayersPerPart layers and kFacesPerPart faces, one list each (a
    // layer of more faces spread over parts of its own), which a frame drawn
    // in steps makes and draws part by part; the mesh's own list calls its
    // parts. Keyed by that list.
    static constexpr std::size_t kLayersPerPart = 64;
    static constexpr std::size_t kFacesPerPart = 1024;
    struct PartStart {
        std::size_t layer = 0, face = 0;
    };
    // Where each part of the mesh begins; one part for a mesh within both
    // bounds.
    static std::vector<PartStart> PartsOfMesh(const TObject3D& object);
    std::map<int, std::vector<GLuint>> partsOf;
    // In a frame drawn in steps: the mesh at `position` through slot 1, a
    // large one part by part until `until` (at least one part). False when
    // the time ran out within it: the next step goes on with its next part.
    bool CallSlotInSteps(std::size_t position, TObject3D* object, std::chrono::steady_clock::time_point until);
    // The parts made so far of a mesh whose list was not finished.
    void DropPartsUnderWay(bool current);
    std::multimap<float, TObject3D*> positionIndexX;
    std::multimap<float, TObject3D*> positionIndexY;
    int nextPickingId = 250;
    std::unique_ptr<TTextureManager> textures;
    int floorBitmapTexture = -1;
    int glowTexture = -1;
    TCupboardViewHooks* cupboardController = nullptr;  // SetCupboardHooks

    // Transparent objects after the opaque ones, and in each object its
    // transparent layers last (AddObject, EndObjectBatch).
    void OrderTransparentLast();
    int objectBatch_ = 0;
    bool orderPending_ = false;

    // GL state every frame relies on (the context's defaults).
    void ApplyContextDefaults();
    // The frame's projection multiplied onto the current matrix.
    void MultProjection() const;
    // The frame's camera onto the modelview matrix (no per-frame walk step).
    void LoadViewMatrix() const;
    void DrawLitPicture();
    void SetupLights();
    void SetHighlights(bool on);
    // shown: a frame for the screen (not a picture of the view).
    void DrawFrame(bool preview, bool shown);
    // DrawFrame's parts: up to the furniture (the walls too, unless
    // `walls` is false), the walls and the furniture from `first` (until
    // `until`; each returns where it stopped), and the rest.
    void BeginFrame(bool preview, bool shown, bool walls = true);
    std::size_t DrawWalls(std::size_t first, std::chrono::steady_clock::time_point until);
    std::size_t DrawFurniture(std::size_t first, std::chrono::steady_clock::time_point until);
    // shadowsDrawn: the shadow pass was drawn before, in steps.
    void EndFrame(bool preview, bool shadowsDrawn = false);
    void DrawFloorAndCeiling();
    void DrawFrameOverlays(bool shadowsDrawn);
    void ShadowPass();
    // The shadow pass's parts: the casters' footprints from `first` (until
    // `until`; returns where it stopped) into the stencil, the state they
    // are drawn in (the stencil cleared by the first part only) and left
    // between two parts, and the shadowed floors that follow the last part.
    std::size_t ShadowCasters(std::size_t first, std::chrono::steady_clock::time_point until);
    void ShadowedFloors();
    void BeginShadowCasters(bool clearStencil);
    void PauseShadowCasters();
    void ShadowedFloorsFollow(const std::function<void()>& floors);
    // The shadow pass's state around what draws the casters' footprints and
    // the shadowed floors.
    void DrawShadows(const std::function<void()>& casters, const std::function<void()>& floors);
    // The floor as it is now, from a compiled list while it stays the same.
    void DrawFloor(TObject3D* floor);
    void DropFloorList(bool deleteNames);
    // The object at this position in its place, from the slot's list (its
    // layers drawn as DrawLayers draws them); the list is compiled when the
    // position has none and no object that draws the same has one.
    void CallSlot(int slot, std::size_t position, TObject3D* object, bool shadow, bool flaggedOnly);
    void EnsureSlots(std::size_t count);
    void DeleteSlotEntry(int slot, std::size_t position);
    // A position lets go of its list (-1 afterwards); the list is deleted
    // when no position calls it any more (its name only forgotten when the
    // context is not current).
    void ReleaseList(int& entry, bool current);

    // Overlays.
    void DrawSelectionOutline();
    void DrawToolOverlay();
    void DrawPlanRulers();
    void DrawGuideLines();
    void DrawCupboardGrid();
    void DrawCupboardFloor();
    void LoadCupboardPictures();

    // Picking.
    void IdRenderBegin(tessavo::gl::Offscreen& target);
    void IdRenderEnd();
    bool EnsureTarget(tessavo::gl::Offscreen& target);
    bool IdImageStale(IdImageKind kind = IdImageKind::Scene) const;
    // Whether an image drawn now as `kind` holds what the other kind would.
    bool IdImageKindsAgree() const;
    // Reads the pick window at a view point from an ID image and its table.
    bool ReadIdPick(const tessavo::gl::Offscreen& target, const std::vector<int>& table, int x, int glY, int* id,
                    int* face);
    // The ID target bound with flat, exact colours (attributes pushed).
    void IdRenderResume(const tessavo::gl::Offscreen& target);
    // Draws list[from...] into the ID image until `until` (at least a part
    // of one object): returns where it stopped. An object of many layers (a
    // wall's thousands of inserted tiles) is drawn in parts of
    // kIdLayersPerPart: `layer` says where in list[from] to begin, and on
    // return where in the object returned to go on (0: at its start).
    std::size_t DrawIdObjects(const std::vector<TObject3D*>& list, bool forCapture, std::vector<int>& table,
                              std::size_t from, std::chrono::steady_clock::time_point until, std::size_t& layer);
    void DrawIdObjects(const std::vector<TObject3D*>& list, bool forCapture,
                       std::vector<int>& table);
    // 5 x 5 RGBA window of the bound target around a view point.
    std::vector<std::uint8_t> ReadPickWindow(const tessavo::gl::Offscreen& target, int x, int glY);
    int ToDeviceX(int x) const;
    int ToDeviceY(int y) const;
    void RestoreSurfaceFramebuffer();

    struct WarmUp;
    std::unique_ptr<WarmUp> warmUp_;
    bool warmedUp_ = false;
    bool PickWarmUpStep();
    int pickTargetsMade_ = 0;

    // What the view shows: its own until the document hands it one.
    std::unique_ptr<TViewState> ownState = std::make_unique<TViewState>();
    TViewState* state = ownState.get();
    TViewHost* host = nullptr;
    TViewDocument* document = nullptr;
    TSceneOverlay* draggedElementOverlay = nullptr;
    TWalkCameraDriver* walkCameraDriver = nullptr;
    TPhotoHook* photoHook = nullptr;

    // The colour-ID image of the last capture and what decodes it.
    tessavo::gl::Offscreen idTarget;
    tessavo::gl::Offscreen scratchTarget;  // picks that draw their own image, phase 2
    tessavo::gl::Offscreen captureTarget;
    tessavo::gl::Offscreen captureSamplesTarget;  // when the view is multisampled
    tessavo::gl::Offscreen litTarget;     // the last lighting view
    tessavo::gl::Offscreen litWork;       // the one being made in steps
    // The photo made in steps, and the frames drawn into the view when it began.
    struct {
        bool running = false;
        unsigned surfaceFrame = 0;
    } litSteps_;
    // The picture of litTarget, read when first asked for (a read waits for
    // the driver to finish the photo).
    const QImage& LitPicture();
    bool litPictureRead = true;
    QImage litPicture;
    bool litShown = false;  // the view shows the lighting view (no frame since)
    std::vector<int> idTable;
    GLint recordedViewport[4] = {0, 0, 0, 0};
    std::map<const TObject3D*, std::array<double, 16>> worldMatrices;
    bool idImageCurrent = false;  // no frame drawn since the last capture
    // The kinds the ID image holds (bits of 1 << IdImageKind), as drawn.
    unsigned idImageKinds = 0;
    unsigned wholeIdImages_ = 0;
    unsigned idImageGeneration = 0;  // bumped whenever the ID image goes out of date
    // The ID image drawn in steps (PrepareIdImageStep).
    struct {
        bool running = false;
        unsigned generation = 0;
        IdImageKind kind = IdImageKind::Scene;
        unsigned kinds = 0;  // what the image drawn holds, once done
        std::size_t next = 0;
        std::size_t layer = 0;  // in list[next]
        GLdouble projection[16];
        GLdouble modelview[16];
    } idSteps;
    bool inFrame = false;
    int framesDrawn_ = 0;
    // Frames drawn into the view's framebuffer so far, whatever drew them.
    unsigned surfaceFrames_ = 0;
    // The frame DrawFrameStep draws: where its walls and furniture go on, and the
    // camera and lights it began with, set again at each step (the context
    // serves other drawing between steps).
    struct SteppedFrame {
        bool running = false;
        bool wallsDone = false;
        std::size_t nextWall = 0;
        std::size_t next = 0;
        bool furnitureDone = false;
        bool shadowsDone = false;
        std::size_t nextCaster = 0;
        // The large mesh drawn part by part, and its parts made so far.
        struct MeshInParts {
            std::size_t position = static_cast<std::size_t>(-1);
            const TObject3D* object = nullptr;
            std::size_t layers = 0;
            int entry = -1;
            std::size_t nextPart = 0;
            std::vector<PartStart> starts;
            std::vector<GLuint> made;
        } inParts;
        unsigned surfaceFrame = 0;
        std::uint64_t view = 0;
        GLdouble projection[16] = {};
        GLdouble modelview[16] = {};
        GLfloat light0[4] = {};
        GLfloat light2[4] = {};
    } stepped;
    // The camera, the modes and the selection summed up, and that sum as the
    // last frame Render drew had it.
    std::uint64_t ViewSignature() const;
    std::uint64_t drawnView_ = 0;
    // The floor is drawn as it is at each frame, whoever changed it: what a
    // frame would send is summed up in a signature, and a list compiled once
    // two frames in a row found the same one is called while it holds.
    int floorList = -1;
    std::uint64_t floorSignature = 0;
    bool floorSignatureSeen = false;
};
