#pragma once
// The photo renderer's lighting engine: lights with shadow maps and cube depth
// maps, additive GLSL light passes, cube-map reflections on shiny objects and
// pictures in mirrors, one nested level deep.
//
// The scene is photoScene (render/PhotoScene.h), read by object number; the
// lights and settings are copied in from photoSettings by the entry points
// (render/PhotoEntry.h), which are the way to drive it:
//
//     constructor -> Init (once per photo set-up) -> SceneHasChanged -> Render per frame
//
// Every operation needs the GL context in which Init ran to be current; the
// constructor and the destructor of an engine that never ran Init make no GL
// call. Off-screen work returns to the photo surface's framebuffer
// (engine/ScreenTarget.h). GUI thread only.
//
// Capacities: 500 lights (kMaxPhotoLights); the per-object tables, the mirror
// records and the switch stack grow with the scene.

#include "render/PhotoSettings.h"
#include "render/engine/RenderTargets.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class ObiektSceny;

// One mirror face: four corners, ordered so that the normal of corners 0, 1, 2
// points the way the mirror plane's normal does.
struct MirrorQuad {
    float x[4] = {};
    float y[4] = {};
    float z[4] = {};
};

// One mirror: a plane and the faces of the scene objects that lie in it.
struct Lustra {
    double plane[4] = {};      // normal points away from the side the mirror is seen from
    GLuint texture = 0;        // the picture seen in the mirror
    GLuint innerTexture = 0;   // its picture as seen inside another mirror
    std::uint8_t hidden = 0;   // not seen in the rectangle last tested
    double reflect = 0.0;      // highest reflect of its objects, 0 to 255
    double screenRect[4] = {};  // x0, y0, x1, y1 of its visible faces, NDC clamped to -1..1
    std::vector<std::int32_t> objectIndices;
    std::vector<std::vector<MirrorQuad>> quadLists;  // per entry of objectIndices
};

// One cube-reflection target.
struct Cubes {
    float x = 0.0f, y = 0.0f, z = 0.0f;  // centre of the object's box
    std::int32_t objectIndex = 0;
    GLuint texture = 0;                  // cube map, 0 until made
};

class GLSLRenderer {
public:
    GLSLRenderer();
    ~GLSLRenderer();
    GLSLRenderer(const GLSLRenderer&) = delete;
    GLSLRenderer& operator=(const GLSLRenderer&) = delete;

    // Capability probe and entry points.
    static bool IsSupported();
    static void LoadExtensions();

    // Set-up and frames.
    // `withShadowTextures` false: the lights' textures are left to the set-up's
    // pieces (SetUpPieces), one light a piece.
    bool Init(float progressFrom, float progressTo, bool withShadowTextures = true);
    void InitGLState();
    void SceneHasChanged(float progressFrom, float progressTo);
    void updateCubeMaps(float progressFrom, float progressTo);
    void Render(float progressFrom, float progressTo);
    void RenderTransparentObjects(float from, float to);
    // The context that held the engine's names is gone: forget them without GL calls.
    void DropGLNames();

    // Light projection and shadow textures.
    void CreateShadowTextures();
    void SetupLightView(int light);
    // CreateShadowTextures in its parts: the map sizes within what the
    // driver can make, one light's textures made (or dropped when it is
    // off), and the lights' views and the face-axis map once all are made.
    void ShadowMapSizes();
    void MakeShadowTextures(int light);
    void EndShadowTextures();

    // Depth maps. RenderDepthMap draws the whole map; the set-up in steps
    // draws it in its parts: begun, each tile drawn (in slices of its
    // objects) and copied into the map, ended.
    void RenderDepthMap(int light, int tileSize, int mapSize, GLuint depthTexture, GLuint maskTexture);
    void BeginDepthMap(int light, int mapSize, GLuint depthTexture);
    void DepthTileState(int light, int tileSize, int mapSize, int tile, bool clear);
    void EndDepthTile(int tileSize, int mapSize, int tile, GLuint depthTexture);
    void EndDepthMap(int light, GLuint maskTexture);
    static int DepthTiles(int mapSize, int tileSize);
    void RenderCubeDepthFace(int light, int face, int tileSize, int mapSize, GLuint cubeTexture);
    void DrawDepthObjects();
    // From object `first` until `until` (at least one object); returns where
    // it stopped (the object count once all are drawn).
    std::size_t DrawDepthObjects(std::size_t first, std::chrono::steady_clock::time_point until);
    void CullObjectsForLight(int light);

    // Mirrors.
    void PrepareMirrors();
    void AddMirrorSurface(const double plane[4], int objectIndex);
    void UpdateMirrorScreenRects(const double rect[4]);

    // Light passes.
    void RenderLightPasses(float from, float to);
    void RenderAmbientPass(float from, float to);
    // The ambient pass over objects from `first` until `until`, in its own
    // light; returns where it stopped, as DrawSceneObjects does.
    std::size_t AmbientPass(std::size_t first, std::chrono::steady_clock::time_point until);
    void RenderSpotLights(float from, float to);
    void RenderLightTubes(float from, float to);
    void RenderOmniLights(float from, float to);
    void RenderSunLights(float from, float to);
    void LoadShadowTextureMatrix(int light);
    static void ResetTextureUnits();

    // Switches and object drawing.
    void ResetRenderSwitches();
    void RysujPierwszyRazBez();
    // The plain lit pass (no lamps, no reflections) over objects from
    // `first` until `until`; returns where it stopped.
    std::size_t PlainPass(std::size_t first, std::chrono::steady_clock::time_point until);
    void DrawSceneObjects();
    // DrawSceneObjects from object `first` until `until` (at least one
    // object); returns where it stopped (the object count once all are drawn).
    std::size_t DrawSceneObjects(std::size_t first, std::chrono::steady_clock::time_point until);
    void DrawSceneObject(int index);
    // A grouted picture on unit 0 in the passes without a program: the
    // grout's colour (with alpha 1) laid over units 0 to 2, and taken off.
    void LayGrout(const GLfloat colour[4]);
    void EndGrout();

    // Reflections.
    void CollectCubeTargets();
    // The cube-reflection maps made again, in the shared target (current),
    // with the switches they are drawn with.
    void DrawCubeMaps(float from, float to);
    void GetObjectBoxCentre(int index, float& x, float& y, float& z) const;
    void RenderCubeReflections();
    void DrawCubeReflections(int excludedObject);
    void RenderTexturedReflections(float from, float to);
    void RenderMirrorTexture(int outerMirror, int mirror, float from, float to);
    void DrawMirrorQuads(int mirror, int entry);
    void SetupScreenTexGen(const double modelview[16], const double projection[16], float sx, float sy, float tx,
                           float ty);

    std::uint8_t enabled = 0;
    std::uint8_t reflections = 0;
    std::int32_t lightCount = 0;  // at most kMaxPhotoLights
    std::int32_t shadowMapSize = 0;
    swiatlo lights[kMaxPhotoLights];
    float ambient[4] = {};
    float eyePosition[4] = {};
    std::uint8_t quality = 0;
    float brightness = 0.0f;
    std::uint8_t initialized = 0;
    GLuint shadowTextures[kMaxPhotoLights] = {};
    GLuint spotTextures[kMaxPhotoLights] = {};
    std::vector<Cubes> cubes;
    std::vector<Lustra> mirrors;  // the first mirrorCount are in use
    GLuint faceAxisCubeMap = 0;
    GLuint greyTexture = 0;
    std::array<std::uint8_t, 256 * 256> spotMask = {};
    std::vector<float> pixelBuffer;  // read-back of the cube depth maps, grown to the tile
    std::uint8_t inShaderPass = 0;
    std::int32_t cubeMapSize = 0;
    std::int32_t cubeCount = 0;
    std::int32_t mirrorCount = 0;
    GLuint omniProgram = 0;
    GLuint lightTubeProgram = 0;
    GLuint spotProgram = 0;
    GLuint sunProgram = 0;
    std::int32_t phongStrengthLocation = -1;
    std::int32_t phongSizeLocation = -1;
    std::int32_t groutLocation = -1;  // the light program's u_Grout, -1 outside a light pass

    // Side of the shared targets and the mirror pictures (from the settings).
    std::int32_t renderTargetSize = RenderTargetSize;
    // The off-screen targets live with the engine, as they hold names of its
    // context: dropping the engine drops them.
    FBuffer sharedFrameBuffer{RenderTargetSize};
    PBuffer sharedPixelBuffer{RenderTargetSize};
    std::unique_ptr<FBuffer> mirrorFrameBuffer;
    std::unique_ptr<FBuffer> mirrorFrameBuffer2;

    // ---- the set-up and the frame in steps (PhotoSteps.cpp) ----
    // The work SceneHasChanged and Render do for the photo, cut into pieces
    // that a caller runs one after another with other drawing of the same
    // context in between: a depth map's tile, a light's pass over the
    // scene, the mirrors. A pass over the scene's objects is drawn in slices
    // of them. A piece finds the GL state the one before it left, as in
    // Render; the caller carries that state from one step to the next
    // (PhotoEntry.cpp). The frame's pieces run with the frame's switches
    // (transparentStage and skipBasePass 0) as Render sets them.
    struct Piece {
        enum class Kind {
            ShadowTexture,     // one light's textures (Init left them)
            ShadowTexturesEnd, // the lights' views and the face-axis map
            SetUpHead,    // switches reset, mirrors prepared
            DepthTile,    // one tile of a directed light's depth map
            CubeDepth,    // an omni light's six cube faces
            CubeMaps,     // the cube-reflection maps
            Clear,        // the frame cleared
            BasePass,     // the ambient pass (the plain pass without lights)
            LightPassesBegin,
            LightPass,    // one light's additive pass
            LightPassesEnd,
            CubeReflections,
            Transparent,
            Mirrors,
        };
        Kind kind = Kind::SetUpHead;
        int light = -1;
        int tile = 0;
        int program = 0;  // LightPass: the LightProgram
    };
    // What the set-up does after Init (SceneHasChanged), and what a frame
    // does (Render), as the switches and lights are now.
    std::vector<Piece> SetUpPieces() const;
    std::vector<Piece> FramePieces() const;
    // Runs a piece until `until`.
    // `position` says where in the piece to go on (0 to begin it) and is
    // moved on; true once the piece is done.
    bool RunPiece(const Piece& piece, std::size_t& position, std::chrono::steady_clock::time_point until);

private:
    // RunPiece's work: where the piece stopped, the object count once done.
    std::size_t RunPieceFrom(const Piece& piece, std::size_t first, std::chrono::steady_clock::time_point until);

public:

private:
    // The mirrors' stage in steps: one mirror at a time, and the plain pass
    // its picture is drawn with (a floor's) in slices of objects; the
    // mirrors before `mirror` are done. `inner` marks the Render that draws
    // the picture, for it alone (not the ones nested in it).
    struct MirrorSlices {
        bool on = false;
        int mirror = 0;
        std::size_t first = 0;  // in the picture's pass
        std::size_t next = 0;   // where the pass stopped; the object count once done
        std::chrono::steady_clock::time_point until{};
        bool inner = false;
        bool pictureDrawn = false;  // mirror `mirror`'s picture is whole, the driver not done with it yet
    } mirrorSlices_;
    // Work handed to the driver that a step must not wait for inside one GL
    // call (a depth tile's copy, a mirror picture laid on its glass, each of
    // which waits until the driver has drawn what it reads): a fence after
    // it, polled by the steps that follow until the driver is done.
    // Init left the lights' textures to the set-up's pieces.
    bool shadowTexturesOwed_ = false;
    GLsync driverFence_ = nullptr;
    bool fencesAvailable_ = false;
    // Puts the fence after what was handed over so far, once.
    void FenceDriver();
    // Whether the fenced work is done, waiting for it until `until` at most
    // (asleep, not spinning); true at once without a fence.
    bool DriverDone(std::chrono::steady_clock::time_point until);
    void DropDriverFence(bool deleteName);
    // The slice of the plain pass RysujPierwszyRazBez draws while a
    // mirror's picture is drawn in slices; the whole pass otherwise.
    std::size_t plainFirst_ = 0;
    std::chrono::steady_clock::time_point plainUntil_ = std::chrono::steady_clock::time_point::max();
    std::size_t plainNext_ = 0;
    enum class LightProgram { None, Spot, Sun, Omnilight, Lighttube };
    // Whether light i is lit by a pass of that LightProgram.
    bool LightSelected(int light, int program) const;
    // The state the light passes draw in, which they leave for what follows.
    void LightPassesState();
    // One light's pass over objects from `first` until `until`.
    std::size_t LightPass(LightProgram kind, int light, std::size_t first, std::chrono::steady_clock::time_point until);

    GLuint& programMember(LightProgram kind);
    bool useLightProgram(LightProgram kind);
    void setLightUniforms(LightProgram kind, int light);
    void lightTypePass(LightProgram kind);
    bool dominantPlane(const ObiektSceny& object, double plane[4]) const;
    void deleteMirrorTextures();
    // A mirror picture of the given side: one of the last set-up's when it
    // has that side (cleared as a new one is), else a new texture.
    void takeMirrorTexture(GLuint& name, int side);

    LightProgram programInUse_ = LightProgram::None;
    bool shadowTextureIsCube_[kMaxPhotoLights] = {};  // the target each shadowTextures name was made for
    int targetsMadeFor_ = 0;  // renderTargetSize the shared targets were made for
    int depthLight_ = -1;  // the light whose outsideView the depth draw consults
    // The last set-up's mirror pictures, of side spareMirrorSide_: making
    // textures of that size anew (memory the driver maps and clears) cost
    // more than the photo's drawing.
    std::vector<GLuint> spareMirrorTextures_;
    int spareMirrorSide_ = 0;
};
