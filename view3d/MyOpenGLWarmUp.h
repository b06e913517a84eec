#pragma once
// What the renderer's warm-up (MyOpenGLWarmUp.cpp) keeps between its steps.
// Private to view3d: MyOpenGL.cpp needs the whole type to free it.
#include "platform/gl/Offscreen.h"

#include <GL/gl.h>

#include <memory>

class TObject3D;

struct TMyOpenGL::WarmUp {
    WarmUp();
    ~WarmUp();
    tessavo::gl::Offscreen target;
    GLuint texture = 0;
    GLuint tileKey = 0;      // a tile's key with grout, as laid tiles are drawn
    GLfloat lodBias = 0.0f;  // what the texture's upload left on the unit
    std::unique_ptr<TObject3D> floor;    // textured, drawn directly as the floor is
    std::unique_ptr<TObject3D> wall;     // tiled with grout, drawn from a list as walls are
    std::unique_ptr<TObject3D> element;  // coloured, drawn from a list with highlights
    int step = 0;
    // The pick's part, after the frame's kinds (-1: not begun).
    int pickStep = -1;
};
