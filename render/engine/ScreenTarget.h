#pragma once
// Where a photo frame goes back to after off-screen work: the framebuffer of
// the surface the entry points draw into. It is asked of the surface every
// time (a widget recreates its framebuffer on resize), never cached.

#include <GL/gl.h>

namespace tessavo::gl {
class Surface;
}

// The surface of the photo being made; null outside the entry points' calls.
void SetPhotoSurface(tessavo::gl::Surface* surface);
tessavo::gl::Surface* PhotoSurface();

// The surface's framebuffer now; 0 without a surface.
GLuint ScreenFramebuffer();
// Binds ScreenFramebuffer() with its colour buffer as the draw buffer.
void BindScreenFramebuffer();
