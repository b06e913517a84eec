#pragma once
// The photo settings and lights: the front end fills photoSettings, the entry
// points copy it into the lighting engine. Also the engine's progress hook and
// its two message sinks.
//
// Units: metres in world space, angles in degrees, packed colours 0x00BBGGRR.
// Matrices are 16 doubles in OpenGL column order (element 4c + r is row r of
// column c).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Lights the settings and the engine hold. Light points beyond this are dropped.
inline constexpr int kMaxPhotoLights = 500;
// Side in pixels of the shared off-screen targets and of every mirror picture.
inline constexpr int RenderTargetSize = 2048;

// One light.
struct swiatlo {
    std::string name = "sds";
    std::int32_t shadowMapSizeUsed = 0;  // side of the shadow map the engine made
    std::int32_t shadowMapSize = -1;     // requested side; -1: the engine's default
    std::uint8_t on = 0;
    std::uint8_t shadowDirty = 0;  // set when the engine deleted its shadow textures
    std::uint8_t active = 0;       // takes part in the passes (with on)
    std::uint8_t phong = 0;        // makes specular highlights
    std::uint8_t directed = 0;     // spot or sun (2D depth map); else tube or omni (cube map)
    std::uint8_t tube = 0;         // with directed clear: a light tube, else an omni light
    // One byte per scene object, by number: its box lies outside the light's view
    // volume. Written by the engine; grows with the scene.
    std::vector<std::uint8_t> outsideView;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float tubeVector[3] = {0.3f, 0.0f, 0.0f};  // from a tube's centre to one end
    float direction[3] = {0.0f, 0.0f, 0.0f};
    // > 0: spot cone in degrees; < 0: sun, a parallel volume of half-side -angle metres.
    float angle = 0.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float brightness = 0.0f;
    double projectionMatrix[16] = {};
    double viewMatrix[16] = {};
    double attenuation = 0.5;
};

// The photo settings.
struct FotoRender {
    std::int32_t lightCount = 0;  // the first lightCount entries of lights are used
    std::uint8_t enabled = 0;
    swiatlo lights[kMaxPhotoLights];
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float eyePosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // camera eye, metres, and 1
    std::uint8_t reflections = 0;
    std::int32_t shadowMapSize = 0;      // default side of a shadow map
    std::uint32_t backgroundColour = 0;  // 0x00BBGGRR
    std::uint8_t quality = 0;            // 1: no highlights; 4: lit cube maps of large shiny objects
    float brightness = 0.0f;             // the user's brightness

    // Side of the shared off-screen targets and of the mirror pictures. Tests
    // and benchmarks ask for less than the program's 2048.
    std::int32_t renderTargetSize = RenderTargetSize;
    // The camera of the photo, loaded before each frame. Identity by default;
    // SetPhotoCamera fills both and eyePosition.
    double cameraProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double cameraModelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The one set of photo settings, for the whole run.
extern FotoRender photoSettings;

// Sets the camera of settings: a perspective of fovY degrees and aspect
// width / height, looking from eye at target with the given up vector; the
// eye also becomes eyePosition. No GL call.
void SetPhotoCamera(FotoRender& settings, const double eye[3], const double target[3], const double up[3],
                    double fovY, double aspect, double nearPlane, double farPlane);

// The progress hook of the engine's passes: percent of the whole photo job
// reached, showFrame set when a frame picture is ready. Always lets the work go
// on.
bool RenderProgress(bool showFrame, int percent);
// The engine's diagnostics. Trace lines on stderr when TESSAVO_TRACE is set.
void RenderDebugLog(const char* message);
void RenderErrorLog(const char* message);

// Seams for whoever shows progress or collects messages (the front end, tests).
// An empty function removes the hook. Neither can stop a pass.
using RenderProgressHook = std::function<void(bool showFrame, int percent)>;
void SetRenderProgressHook(RenderProgressHook hook);
using RenderLogSink = std::function<void(bool isError, const std::string& message)>;
void SetRenderLogSink(RenderLogSink sink);

// A trace line on stderr when TESSAVO_TRACE is set (printf-style).
void RenderTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
