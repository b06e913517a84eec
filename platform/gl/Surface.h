#pragma once
// What a renderer needs of the place it draws into.
//
// The program implements it with ViewPanel (a widget showing the frames of a
// context of its own), the tests with an EGL surfaceless context and a
// frame-buffer object. Renderers draw with
// plain GL into framebuffer(); they never assume it is 0 and never cache it
// across frames, because a widget recreates its framebuffer on resize.
//
// Every call is made on the thread that owns the context (the GUI thread).

#include <GL/gl.h>

namespace tessavo::gl {

class Surface {
public:
    virtual ~Surface() = default;

    // Makes the surface's context current and binds framebuffer(). False when
    // there is no usable context (not created yet, or lost).
    virtual bool makeCurrent() = 0;
    // The framebuffer to draw a visible frame into, valid until the next resize.
    virtual GLuint framebuffer() const = 0;
    // Size of framebuffer() in device pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Device pixels per logical pixel; mouse positions arrive in logical pixels.
    virtual double devicePixelRatio() const = 0;
    // Samples per pixel of framebuffer() (0 when not multisampled). A
    // multisampled framebuffer cannot be read with glReadPixels: read an
    // Offscreen target instead.
    virtual int samples() const = 0;
    // Shows the finished frame (a swap, or nothing where the host composes).
    // It may return before the driver has drawn it: the surface then shows
    // the frame once the driver is done.
    virtual void present() = 0;
    // A frame presented before is still on its way to the screen. A frame
    // drawn now would only queue behind it in the driver: a renderer draws
    // none and calls frameWanted() instead, and the surface's owner asks for
    // the frame again once the other is shown. A surface that shows a frame
    // as it is presented is never busy.
    virtual bool busy() const { return false; }
    virtual void frameWanted() {}
};

}  // namespace tessavo::gl
