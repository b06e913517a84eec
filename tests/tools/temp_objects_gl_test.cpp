// The overlay objects drawing on EGL: colours, drawing order through nested
// groups, blending switched on only for translucent lines, and a measuring
// line's label written beside it by the view's text glyphs, reading the
// same way whichever way the line was drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

#include "tests/support/gl_context.h"
#include "tests/support/pixel_mask.h"
#include "tests/tools/tool_gl_fixture.h"
#include "tools/TempObjects.h"

using namespace tessavo::tools;
using Rgba = tessavo::test::HeadlessGL::Rgba;

namespace {

// Lines in window pixels of a 64 x 64 target: x right, y up, z 0.
class OverlayGL : public tessavo::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    static std::shared_ptr<Temp3DLineToDraw> Line(double y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                  std::uint8_t a = 255)
    {
        return std::make_shared<Temp3DLineToDraw>(Punkt(4, y, 0), Punkt(60, y, 0), r, g, b, a, 3.0f);
    }
};

class LabelGL : public tooltest::ToolGL<doctest::DocumentGL> {};

}  // namespace

TEST_F(OverlayGL, GroupsDrawInOrder)
{
    CompoundTempObjectToDraw outer;
    auto inner = std::make_shared<CompoundTempObjectToDraw>();
    outer.Add(Line(32.5, 255, 0, 0));
    inner->Add(Line(32.5, 0, 255, 0));  // over the red one
    outer.Add(inner);
    outer.Add(Line(20.5, 0, 0, 255));
    outer.Draw();
    const Rgba middle = gl->pixel(32, 32);
    EXPECT_EQ(middle.g, 255);
    EXPECT_EQ(middle.r, 0);
    EXPECT_EQ(gl->pixel(32, 20).b, 255);
    EXPECT_EQ(gl->pixel(32, 45).r + gl->pixel(32, 45).g + gl->pixel(32, 45).b, 0);

    CompoundTempObjectToDraw empty;
    glClear(GL_COLOR_BUFFER_BIT);
    empty.Draw();
    EXPECT_EQ(gl->pixel(32, 32).g, 0);
}

TEST_F(OverlayGL, OnlyTranslucentLinesBlendAndOnlyForThemselves)
{
    // Opaque: blending stays as it was, on or off.
    glDisable(GL_BLEND);
    Line(10.5, 255, 255, 255)->Draw();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glEnable(GL_BLEND);
    Line(12.5, 255, 255, 255)->Draw();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
    // Translucent: blended over what is there, then blending is off again.
    Line(30.5, 200, 0, 0)->Draw();
    Line(30.5, 0, 0, 200, 128)->Draw();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    const Rgba mixed = gl->pixel(32, 30);
    EXPECT_NEAR(mixed.r, 100, 3);
    EXPECT_NEAR(mixed.b, 100, 3);
    // Lighting and texturing are left off.
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    Line(40.5, 255, 255, 255)->Draw();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(LabelGL, MeasuringLineWritesItsLabelBesideIt)
{
    TopView();
    // Along the scene's x axis, 10 cm above the floor; the text runs from
    // the middle towards the first end and, in this plan view, stands off
    // the line towards +y.
    const Punkt first(-1.0, 1.5, 0.1), second(-3.0, 1.5, 0.1);
    auto withLabel = std::make_shared<Temp3DMeasuringLineToDraw>(doc.get());
    withLabel->SetEnds(first, second);
    withLabel->SetColour(255, 0, 0);
    withLabel->SetLabel("8888");
    auto noDocument = std::make_shared<Temp3DMeasuringLineToDraw>();
    noDocument->SetEnds(first, second);
    noDocument->SetColour(255, 0, 0);
    noDocument->SetLabel("8888");
    viewHost.tool = 2;

    // Red pixels in the box of the text (off the line itself).
    auto redInLabelBox = [&] {
        const auto [x0, y0] = ViewPixel(Punkt(-2.0, 1.5 + 0.036 + 0.01, 0.1));
        const auto [x1, y1] = ViewPixel(Punkt(-2.0 + 4 * 0.6 * 0.12, 1.5 + 0.036 + 0.08, 0.1));
        int red = 0;
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
                const Rgba p = FramePixel(x, y);
                red += (p.r > 180 && p.g < 80 && p.b < 80) ? 1 : 0;
            }
        return red;
    };
    viewHost.overlay = [&] { return withLabel.get(); };
    View()->Render(true, false);
    EXPECT_GT(redInLabelBox(), 5);
    const auto [mx, my] = ViewPixel((first + second) * 0.5);
    EXPECT_GT(FramePixel(mx, my).r, 180);  // the line itself

    viewHost.overlay = [&] { return noDocument.get(); };
    View()->Render(true, false);
    EXPECT_EQ(redInLabelBox(), 0);
    EXPECT_GT(FramePixel(mx, my).r, 180);
}

TEST_F(LabelGL, TheLengthReadsTheSameWayWhicheverWayTheLineWasDrawn)
{
    // Close over the line's middle, so that the digits are tens of pixels high.
    View()->SetTopView(1500.0f, 1200.0f, 2500.0f, 1800.0f);
    const Punkt a(-1.0, 1.5, 0.1), b(-3.0, 1.5, 0.1);
    // The red pixels around the line's middle, cropped to them.
    auto labelMask = [&](const Punkt& first, const Punkt& second) {
        auto line = std::make_shared<Temp3DMeasuringLineToDraw>(doc.get());
        line->SetEnds(first, second);
        line->SetColour(255, 0, 0);
        line->SetLabel("1247");
        viewHost.tool = 2;
        viewHost.overlay = [&] { return line.get(); };
        View()->Render(true, false);
        const auto [x0, y0] = ViewPixel(Punkt(-2.6, 1.5 - 0.2, 0.1));
        const auto [x1, y1] = ViewPixel(Punkt(-1.4, 1.5 + 0.2, 0.1));
        const int lineY = ViewPixel(Punkt(-2.0, 1.5, 0.1)).second;
        auto red = [&](int x, int y) {
            const Rgba p = FramePixel(x, y);
            return p.r > 180 && p.g < 80 && p.b < 80 && std::abs(y - lineY) > 1;  // not the line itself
        };
        const tessavo::test::PixelMask mask = tessavo::test::CropToInk(x0, y0, x1, y1, red);
        viewHost.overlay = nullptr;
        return mask;
    };
    const auto forward = labelMask(a, b);
    const auto backward = labelMask(b, a);
    ASSERT_GT(forward.size(), 10u) << "a label";
    EXPECT_TRUE(tessavo::test::ReadTheSameWay(forward, backward));
}
