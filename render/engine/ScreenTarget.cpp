#include "render/engine/ScreenTarget.h"

#include "platform/gl/Surface.h"

#include <GL/glext.h>

namespace {
tessavo::gl::Surface* g_surface = nullptr;
}

void SetPhotoSurface(tessavo::gl::Surface* surface) { g_surface = surface; }

tessavo::gl::Surface* PhotoSurface() { return g_surface; }

GLuint ScreenFramebuffer() { return g_surface ? g_surface->framebuffer() : 0u; }

void BindScreenFramebuffer() {
    const GLuint framebuffer = ScreenFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // A window's default framebuffer draws to its back buffer, an object to its attachment.
    glDrawBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
}
