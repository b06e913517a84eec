// The picture carousel's position: dragging, its limits and the snap on
// release. No GL context here: the carousel keeps its pictures for later and
// its position logic does not need one.
#include <gtest/gtest.h>

#include <QImage>

#include "tools/carousel/Carousel.h"

using namespace tessavo::tools;

namespace {

void AddPictures(OpenGL& c, int n)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int i = 0; i < n; ++i)
        c.AddPicture(QString("p%1.jpg").arg(i), &picture);
}

}  // namespace

TEST(CarouselDrag, PositionsAfterDragAndRelease)
{
    struct Case {
        int pictures;
        double start;
        int pressX, moveX;
        double afterMove, afterRelease;
    };
    const std::vector<Case> cases = {
        {5, 0, 100, 40, 1.5, 2},       // left drag brings the right pictures forward; 1.5 snaps up
        {5, 0, 100, 4, 2.4, 2},
        {5, 0, 100, 0, 2.5, 3},
        {5, 3, 100, 120, 2.5, 3},      // right drag goes back
        {5, 3, 100, 160, 1.5, 2},
        {5, 4, 100, 0, 4, 4},          // cannot pass the last picture
        {5, 1, 0, 400, 0, 0},          // nor the first
        {0, 0, 100, 0, 0, 0},          // no pictures: stays at 0
        {1, 0, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pictures << " pictures from " << c.start << ", "
                                          << c.pressX << " -> " << c.moveX);
        OpenGL carousel(nullptr, 100, 100);
        AddPictures(carousel, c.pictures);
        carousel.SetPosition(c.start);
        carousel.OnMouseDown(TMouseButton::Left, ssLeft, c.pressX, 10);
        carousel.OnMouseMove(ssLeft, c.moveX, 12);
        EXPECT_DOUBLE_EQ(carousel.Position(), c.afterMove);
        carousel.OnMouseUp(TMouseButton::Left, 0, c.moveX, 12);
        EXPECT_DOUBLE_EQ(carousel.Position(), c.afterRelease);
    }
}

TEST(CarouselDrag, DragsInSteps)
{
    // Every move counts from the last point, so a drag in steps ends where
    // one move to the same place would.
    OpenGL carousel(nullptr, 100, 100);
    AddPictures(carousel, 10);
    carousel.OnMouseDown(TMouseButton::Left, ssLeft, 200, 0);
    for (int x = 190; x >= 100; x -= 10)
        carousel.OnMouseMove(ssLeft, x, 0);
    EXPECT_DOUBLE_EQ(carousel.Position(), 2.5);
    EXPECT_EQ(carousel.Mouse().LastX, 100);
    EXPECT_EQ(carousel.Mouse().LeftPressX, 200);
    carousel.OnMouseUp(TMouseButton::Left, 0, 100, 0);
    EXPECT_EQ(carousel.Mouse().LeftDown, 0);
    EXPECT_EQ(carousel.Mouse().Dragging, 0);
}

TEST(CarouselDrag, OnlyALeftPressThatIsNotADoubleClickDrags)
{
    struct Case {
        TMouseButton button;
        TShiftState shift;
    };
    const std::vector<Case> cases = {
        {TMouseButton::Left, ssLeft | ssDouble},
        {TMouseButton::Right, ssRight},
        {TMouseButton::Middle, ssMiddle},
    };
    for (const Case& c : cases) {
        OpenGL carousel(nullptr, 100, 100);
        AddPictures(carousel, 5);
        carousel.SetPosition(2);
        carousel.OnMouseDown(c.button, c.shift, 100, 10);
        carousel.OnMouseMove(c.shift, 20, 10);
        EXPECT_DOUBLE_EQ(carousel.Position(), 2);
    }
    // A move with no button held does nothing, not even note the point.
    OpenGL carousel(nullptr, 100, 100);
    carousel.OnMouseMove(0, 33, 44);
    EXPECT_EQ(carousel.Mouse().LastX, 0);
    // A right press notes its point as the other buttons' press.
    carousel.OnMouseDown(TMouseButton::Right, ssRight, 7, 9);
    EXPECT_EQ(carousel.Mouse().OtherPressX, 7);
    EXPECT_EQ(carousel.Mouse().OtherPressY, 9);
    EXPECT_EQ(carousel.Mouse().RightDown, 1);
}

TEST(CarouselDrag, AnyReleaseSnapsHalvesAwayFromZero)
{
    const std::vector<std::pair<double, double>> cases = {
        {2.5, 3}, {2.49, 2}, {-0.4, 0}, {-2.5, -3}, {0.5, 1}, {3, 3},
    };
    for (const auto& [before, after] : cases) {
        OpenGL carousel(nullptr, 100, 100);
        carousel.SetPosition(before);
        carousel.OnMouseUp(TMouseButton::Middle, 0, 0, 0);
        EXPECT_DOUBLE_EQ(carousel.Position(), after) << before;
    }
}

TEST(CarouselDrag, AnInertCarouselStaysEmpty)
{
    OpenGL carousel(nullptr, 100, 100);
    AddPictures(carousel, 3);
    carousel.SetPosition(1);
    carousel.ContextFailed();
    EXPECT_EQ(carousel.PictureCount(), 0);
    EXPECT_DOUBLE_EQ(carousel.Position(), 0);
    AddPictures(carousel, 2);
    carousel.SetPosition(1);
    EXPECT_EQ(carousel.PictureCount(), 0);
    EXPECT_DOUBLE_EQ(carousel.Position(), 0);
    carousel.Render(true);
    EXPECT_TRUE(carousel.LastDrawn().empty());
}
