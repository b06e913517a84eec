#pragma once
// A current OpenGL compatibility-profile context for tests, on EGL surfaceless
// (Mesa llvmpipe), rendering into a frame-buffer object of a given size.
// No X server is needed.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessavo::test {

class HeadlessGL {
public:
    // Creates the context and an RGBA8 + depth24/stencil8 FBO of width x height
    // and makes both current. Throws std::runtime_error when that fails.
    HeadlessGL(int width, int height);
    // The same, its textures and lists shared with `shareWith`'s (and with
    // every context that shares them), as the program's contexts are.
    HeadlessGL(int width, int height, const HeadlessGL& shareWith);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    GLuint framebuffer() const { return fbo_; }
    // Makes the context and the FBO current again (after code that bound others).
    void makeCurrent();

    // Reads the whole FBO back as RGBA bytes, bottom row first (GL order).
    std::vector<std::uint8_t> readPixels();
    // One pixel as 0xAABBGGRR-free tuple: {r, g, b, a}; (0,0) is the bottom-left.
    struct Rgba { std::uint8_t r, g, b, a; };
    Rgba pixel(int x, int y);

    std::string renderer() const;

private:
    void create(const HeadlessGL* shareWith);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_;
    int height_;
    GLuint fbo_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
};

// Fixture: a fresh 64x64 context for every test; derive and resize with
// GLTest(width, height) when a test needs another size.
class GLTest : public ::testing::Test {
protected:
    explicit GLTest(int width = 64, int height = 64) : width_(width), height_(height) {}
    void SetUp() override { gl = std::make_unique<HeadlessGL>(width_, height_); }
    void TearDown() override { gl.reset(); }
    std::unique_ptr<HeadlessGL> gl;

private:
    int width_;
    int height_;
};

}  // namespace tessavo::test
