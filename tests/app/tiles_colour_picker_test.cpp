// The surface panel's colour picker driven by the mouse: the square and the
// hue bar follow a drag, and a colour is picked once, when the button is let
// go (each pick recolours a layer). Widget events; under xvfb-run.
#include "app/forms/ColourPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

namespace {

using tessavo::app::ColourBox;
using tessavo::app::ColourQuad;
using tessavo::app::HueBar;

class ColourPicker : public ::testing::Test {
protected:
    ColourPicker() {
        auto* row = new QHBoxLayout(&panel);
        quad = new ColourQuad(&panel);
        hue = new HueBar(&panel);
        box = new ColourBox(&panel);
        quad->setFixedSize(161, 161);
        hue->setFixedSize(20, 360);
        row->addWidget(quad);
        row->addWidget(hue);
        row->addWidget(box);
        quad->Bind(hue, box);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    // Press, move and release as the mouse sends them (a point of (0, 0) included).
    static void Drag(QWidget* on, QPoint from, QPoint to) {
        auto send = [on](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, on->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(on, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    QWidget panel;
    ColourQuad* quad = nullptr;
    HueBar* hue = nullptr;
    ColourBox* box = nullptr;
};

TEST_F(ColourPicker, ADragPicksOnceWhereTheButtonIsLetGo) {
    QSignalSpy picked(quad, &ColourQuad::colourPicked);
    // Hue 0: the top right corner is pure red, the left edge white to black.
    struct Case {
        QPoint from, to;
        QRgb expected;
    };
    const Case cases[] = {
        {{80, 80}, {160, 0}, qRgb(255, 0, 0)},
        {{160, 0}, {0, 0}, qRgb(255, 255, 255)},
        {{0, 0}, {100, 160}, qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        picked.clear();
        Drag(quad, c.from, c.to);
        ASSERT_EQ(picked.count(), 1) << "the moves pick nothing";
        EXPECT_EQ(picked.at(0).at(0).value<QColor>().rgb(), c.expected);
        EXPECT_EQ(box->colour().rgb(), c.expected) << "the box shows the pick";
    }
}

TEST_F(ColourPicker, TheHueBarTurnsTheSquaresColour) {
    QSignalSpy picked(quad, &ColourQuad::colourPicked);
    Drag(quad, {160, 0}, {160, 0});
    picked.clear();
    // A third of the bar down: green at full saturation and brightness.
    Drag(hue, {10, 0}, {10, 120});
    ASSERT_EQ(picked.count(), 1);
    const QColor green = picked.at(0).at(0).value<QColor>();
    EXPECT_EQ(green.hsvHue(), 120);
    EXPECT_EQ(green.green(), 255);
    EXPECT_LE(green.red(), 1);
    EXPECT_LE(green.blue(), 1);
    EXPECT_EQ(hue->hue(), 120);

    // A colour picked in code moves the bar too.
    quad->pick(QColor(0, 0, 255));
    EXPECT_EQ(hue->hue(), 240);
    EXPECT_EQ(box->colour().rgb(), qRgb(0, 0, 255));
}

}  // namespace
