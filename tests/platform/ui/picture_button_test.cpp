// The picture button's pictures: which one shows at rest, on hover and while
// switched on, and the fade between them, checked on the drawn pixels.
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

using tessavo::ui::PictureButton;
using Face = PictureButton::Face;

QPixmap solid(const QColor& colour) {
    QPixmap p(20, 20);
    p.fill(colour);
    return p;
}

QColor centre(QWidget& w) {
    const QImage shot = w.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

void enter(QWidget& w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&w, &e);
}

void leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

class PictureButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        button.setPictureSize({20, 20});
        button.setFadeDuration(0);
        button.setPictures(solid(Qt::red), solid(Qt::green), solid(Qt::blue));
        button.resize(20, 20);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    }
    PictureButton button;
};

TEST_F(PictureButtonTest, ShowsTheNormalHoverAndActivePictures) {
    struct Step {
        const char* what;
        bool inside;
        bool active;
        bool hoverEnabled;
        Face face;
        QColor colour;
    };
    const Step steps[] = {
        {"at rest", false, false, true, Face::Normal, Qt::red},
        {"pointer over it", true, false, true, Face::Hover, Qt::green},
        {"switched on, pointer over it", true, true, true, Face::Active, Qt::blue},
        {"switched on, pointer gone", false, true, true, Face::Active, Qt::blue},
        {"switched off again", false, false, true, Face::Normal, Qt::red},
        {"hover off, pointer over it", true, false, false, Face::Normal, Qt::red},
        {"hover back on while inside", true, false, true, Face::Hover, Qt::green},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.inside ? enter(button) : leave(button);
        button.setHoverEnabled(s.hoverEnabled);
        button.setActive(s.active);
        EXPECT_EQ(button.currentFace(), s.face);
        EXPECT_EQ(centre(button), s.colour);
    }
}

TEST_F(PictureButtonTest, HoverSignalComesEvenWithHoverPicturesOff) {
    QSignalSpy spy(&button, &PictureButton::hoverChanged);
    button.setHoverEnabled(false);
    enter(button);
    leave(button);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

TEST_F(PictureButtonTest, MissingHoverAndActivePicturesFallBackToTheNormalOne) {
    button.setPictures(solid(Qt::red));
    enter(button);
    EXPECT_EQ(centre(button), QColor(Qt::red));
    button.setActive(true);
    EXPECT_EQ(centre(button), QColor(Qt::red));
}

TEST_F(PictureButtonTest, PicturesCrossFadeAndSettleOnTheTarget) {
    button.setFadeDuration(200);
    enter(button);
    EXPECT_TRUE(button.isFading());
    EXPECT_EQ(button.currentFace(), Face::Hover);
    QTest::qWait(120);
    // Half-way the two pictures are mixed: some red and some green.
    const QColor mid = centre(button);
    EXPECT_GT(mid.red(), 10);
    EXPECT_GT(mid.green(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button.isFading(); }, 1000));
    EXPECT_EQ(centre(button), QColor(Qt::green));
}

TEST_F(PictureButtonTest, ADisabledButtonIgnoresThePointer) {
    button.setEnabled(false);
    enter(button);
    EXPECT_EQ(button.currentFace(), Face::Normal);
}

TEST(PictureButtonIcons, IconPicturesDifferPerStateAndFollowTheScale) {
    PictureButton b;
    b.setFadeDuration(0);
    b.setIconName("save");
    b.setPictureSize({32, 32});
    EXPECT_EQ(b.sizeHint(), QSize(32, 32));
    b.setText("Save");
    EXPECT_GT(b.sizeHint().height(), 32);

    const auto pics = tessavo::ui::MakeIconPictures("save", {32, 32}, 2.0);
    EXPECT_EQ(pics.normal.size(), QSize(64, 64));
    EXPECT_EQ(pics.normal.devicePixelRatio(), 2.0);
    // The active picture is white on the accent tile; its corner is accent.
    const QImage active = pics.active.toImage();
    EXPECT_EQ(active.pixelColor(10, 32).rgb(), tessavo::ui::kAccent.rgb());
    // The normal picture has a transparent background.
    EXPECT_EQ(pics.normal.toImage().pixelColor(1, 1).alpha(), 0);
}

}  // namespace
