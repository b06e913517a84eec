/*
 * Checks the headless context from end to end: fixed-function drawing reaches the frame buffer and
 * can be read back, and the context has the compatibility profile.
 */
#include "tests/support/gl_context.h"

#include <GL/glu.h>

namespace {

using tessavo::test::GLTest;

TEST_F(GLTest, ClearsAndDrawsATriangleIntoTheFramebuffer) {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 64, 0, 64);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3ub(255, 0, 0);
    glBegin(GL_TRIANGLES);  // covers the lower-left half
    glVertex2f(0, 0);
    glVertex2f(64, 0);
    glVertex2f(0, 64);
    glEnd();
    glFinish();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The slanted edge is x + y = 64: 5 + 5 = 10 lies inside the triangle, 60 + 60 = 120 beyond
    // it, where the clear colour stays.
    auto inside = gl->pixel(5, 5);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.b, 0);
    auto outside = gl->pixel(60, 60);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.b, 255);
    EXPECT_EQ(gl->readPixels().size(), 64u * 64u * 4u);
}

TEST_F(GLTest, IsACompatibilityProfile) {
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_TRUE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << gl->renderer();
}

}  // namespace
