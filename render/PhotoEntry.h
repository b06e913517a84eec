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

// Copies the settings and the used lights (at most kMaxPhotoLights) into the engine.
void CopyPhotoSettings();
// Copies the ambient colour, the eye and the camera into the engine.
void CopyPhotoViewParameters();

// Frees the engine with its GL names; the context it was made in must be current.
void ReleasePhotoEngine(tessavo::gl::Surface& surface);
// Forgets the engine after its context was destroyed, without GL calls.
void DropPhotoEngine();
