/*
 * Exercises Offscreen against a live GL context: it draws into a target, reads the pixels back as
 * raw bytes or as a QImage, and hands drawing back to the surface. A target is created first, then
 * bound, drawn and read; a multisampled one has to be resolved into a single-sampled one of the
 * same size before its pixels can be read. The remaining cases check which sizes and formats are
 * refused, and what a refused or moved-from target reports.
 */
#include "platform/gl/Offscreen.h"
#include "tests/support/egl_surface.h"

#include <gtest/gtest.h>

namespace tessavo::gl {
namespace {

class OffscreenTest : public test::GLTest {};

TEST_F(OffscreenTest, DrawsReadsBackAndReturnsToTheSurface) {
    test::EglSurface surface(*gl);
    Offscreen target;
    ASSERT_TRUE(target.create(8, 4)) << target.errorText();
    target.bind();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The lower half blue, so the picture's orientation shows.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 2);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const auto rgba = target.readRgba();
    ASSERT_EQ(rgba.size(), 8u * 4u * 4u);
    // Each pixel takes four bytes in red, green, blue, alpha order, so index 2 is the blue of the
    // bottom left pixel, and (3 * 8) * 4 = 96 is the red of the first pixel in the fourth row.
    EXPECT_EQ(rgba[2], 255);                   // bottom row first: blue
    EXPECT_EQ(rgba[(3 * 8) * 4 + 0], 255);     // top row: red
    const QImage image = target.toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));  // top row first
    EXPECT_EQ(image.pixelColor(0, 3), QColor(0, 0, 255));

    // Nothing in this test unbinds the target, so the check below needs makeCurrent() to bind the
    // surface's own framebuffer again.
    ASSERT_TRUE(surface.makeCurrent());
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), surface.framebuffer());
}

TEST_F(OffscreenTest, FailedCreationKeepsNothing) {
    Offscreen target;
    // A zero side, a negative side and a width of 1048576, tried on one object, so no attempt may
    // leave anything behind for the next to trip over.
    for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {1 << 20, 4}}) {
        EXPECT_FALSE(target.create(w, h)) << w << "x" << h;
        EXPECT_FALSE(target.created());
        EXPECT_FALSE(target.errorText().empty());
        EXPECT_TRUE(target.readRgba().empty());
    }
    Offscreen::Format none;
    none.colourInternalFormat = 0;
    none.depth = Offscreen::Depth::None;
    EXPECT_FALSE(target.create(4, 4, none));
}

TEST_F(OffscreenTest, DepthOnlyTargetWithDepthTexture) {
    Offscreen::Format format;
    format.colourInternalFormat = 0;
    format.depth = Offscreen::Depth::Texture;
    Offscreen target;
    ASSERT_TRUE(target.create(16, 16, format)) << target.errorText();
    EXPECT_NE(target.depthTexture(), 0u);
    EXPECT_EQ(target.colourTexture(), 0u);
    EXPECT_TRUE(target.readRgba().empty());
    Offscreen moved = std::move(target);
    EXPECT_FALSE(target.created());
    EXPECT_TRUE(moved.created());
}

TEST_F(OffscreenTest, MultisampledTargetIsReadThroughAResolve) {
    Offscreen::Format format;
    format.samples = 4;
    Offscreen smooth, plain, other;
    ASSERT_TRUE(smooth.create(16, 16, format)) << smooth.errorText();
    ASSERT_TRUE(plain.create(16, 16)) << plain.errorText();
    ASSERT_TRUE(other.create(8, 8));
    // GL may grant more samples than the four asked for, so only a count above zero is required.
    EXPECT_GT(smooth.samples(), 0);
    EXPECT_EQ(plain.samples(), 0);
    EXPECT_TRUE(smooth.readRgba().empty()) << "samples cannot be read directly";

    // A white triangle over black along the diagonal: its edge pixels are
    // partly covered, so a resolve gives greys there.
    smooth.bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_MULTISAMPLE);
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glEnd();
    EXPECT_FALSE(smooth.resolveInto(other)) << "sizes differ";
    ASSERT_TRUE(smooth.resolveInto(plain));
    const auto rgba = plain.readRgba();
    int greys = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] > 10 && rgba[i] < 245) ++greys;
    EXPECT_GT(greys, 4);
    EXPECT_EQ(rgba[(0 * 16 + 15) * 4], 255);  // bottom right: inside
    EXPECT_EQ(rgba[(15 * 16 + 0) * 4], 0);    // top left: outside

    Offscreen::Format withDepthTexture = format;
    withDepthTexture.depth = Offscreen::Depth::Texture;
    Offscreen refused;
    EXPECT_FALSE(refused.create(16, 16, withDepthTexture));
}

}  // namespace
}  // namespace tessavo::gl
