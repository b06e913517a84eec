#pragma once
// The two entry points of the photo renderer.
//
// The front end describes the photo as plain data, then calls them on the GUI
// thread:
//   - photoScene: the scene objects (faces in world metres, material, mirror
//     flags; render/PhotoScene.h); mirrors follow from their flags;
//   - photoSettings: the lights (at most kMaxPhotoLights; more are dropped),
//     ambient, eye, camera matrices (SetPhotoCamera), sizes and switches
//     (render/PhotoSettings.h);
//   - the surface to draw into.
//
//     if (!GLSLRenderer::IsSupported()) ...   // with the surface's context current
//     _Init(surface);                          // after every change of scene or lights
//     _Foto(surface);                          // a frame; the caller presents it
//
// Both make the surface's context current themselves, leave the GL state as
// they found it and draw the frame into the surface's framebuffer at its full
// size. The engine holds names of that context: when the context is destroyed,
// call DropPhotoEngine() (no GL call), and _Init again for the next photo.

#include <chrono>

namespace tessavo::gl {
class Surface;
}

class GLSLRenderer;

// The one engine; null until the first _Init.
extern GLSLRenderer* photoEngine;

// Sets the engine up for photoScene and photoSettings: lights, shadow maps,
// mirrors, cube maps. Progress 0 to 30 percent. False when the surface has no
// context or the off-screen target cannot be made (the photo then lacks
// shadows and cube maps).
bool _Init(tessavo::gl::Surface& surface);
// Renders one frame of what the last _Init set up, progress 30 to 100 percent.
// False, drawing nothing, when nothing is prepared (no _Init yet).
bool _Foto(tessavo::gl::Surface& surface);

// The same set-up and frame in steps, for a caller whose window answers
// between them: _BeginPhotoSteps in place of _Init, then _PhotoStep until it
// says Done. Each step makes the surface's context current, does the
// photo's next pieces (a light's depth map, a light's pass over the scene,
// a slice of one) until `until`, at least one, and leaves the GL state as it
// found it, so that the caller may draw with the context between steps; the
// engine's own state and targets, and the surface's framebuffer, must be
// left alone meanwhile. The photo is the one _Init and _Foto make. A call of
// _Init, _Foto or the release of the engine ends a photo under way: Failed.
enum class PhotoStepResult { More, Done, Failed };
void _BeginPhotoSteps();
PhotoStepResult _PhotoStep(tessavo::gl::Surface& surface, std::chrono::steady_clock::time_point until);
// A photo begun in steps is not done yet.
bool PhotoStepsUnderWay();

// Copies the settings and the used lights (at most kMaxPhotoLights) into the engine.
void CopyPhotoSettings();
// Copies the ambient colour, the eye and the camera into the engine.
void CopyPhotoViewParameters();

// Frees the engine with its GL names; the context it was made in must be current.
void ReleasePhotoEngine(tessavo::gl::Surface& surface);
// Forgets the engine after its context was destroyed, without GL calls.
void DropPhotoEngine();
