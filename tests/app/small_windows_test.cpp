// Small windows and message boxes as a person meets them, through the X server.
#include "app/forms/AboutForm.h"
#include "net/ProxyServerForm.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

namespace {

using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;

// The message box of whatever window waits for the answer, found on the
// window's next turns; it is closed once its place is taken.
class MessageWatch {
public:
    MessageWatch() {
        poll_.setInterval(30);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll_.stop();
            // Where it stands once shown, as a person sees it.
            QTimer::singleShot(150, box, [this, box] {
                place = box->frameGeometry();
                box->accept();
            });
        });
        poll_.start();
    }
    QRect place;

private:
    QTimer poll_;
};

// No window of the program has the keyboard any more (the X focus on the
// screen's root, as a window manager leaves it when it will not focus a
// frameless window): keys go to the window under the pointer all the same.
void TakeTheFocusAway();

// The port field's message stands over the connection options, also when
// the program has no active window: a box without an owner goes wherever
// the window manager puts new windows, the screen's corner for some.
TEST(SmallWindows, ThePortMessageShowsOverTheConnectionOptions) {
    ASSERT_TRUE(XInput::Available());
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    QWidget owner;
    owner.setGeometry(QGuiApplication::primaryScreen()->geometry());
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "OK clicked" : "Enter, no window active");
        TProxyServerForm1 proxy(&owner);
        proxy.move(120, 140);
        MessageWatch watch;
        QTimer::singleShot(300, &proxy, [&] {
            const QPoint port = Global(proxy.Edit2, proxy.Edit2->rect().center());
            const QPoint ok = Global(proxy.Button2, proxy.Button2->rect().center());
            XInput::Run([&](XInput& x) {
                x.DoubleClick(port);
                x.Type("70000");
            });
            if (!focused) {
                TakeTheFocusAway();
                EXPECT_EQ(QApplication::activeWindow(), nullptr);
            }
            XInput::Run([&](XInput& x) {
                if (focused)
                    x.Click(ok);
                else
                    x.Key(XK_Return);
                x.Pause(600);
            }, 300);
            proxy.reject();
        });
        proxy.exec();
        ASSERT_FALSE(watch.place.isNull()) << "no message";
        EXPECT_TRUE(proxy.frameGeometry().contains(watch.place.center()))
            << "the message at " << watch.place.x() << "," << watch.place.y() << ", the options at "
            << proxy.x() << "," << proxy.y();
    }
}

}  // namespace

// Xlib's names (Button2, None, ...) would clash with the windows' members above.
#include <X11/Xlib.h>

namespace {

void TakeTheFocusAway() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XSetInputFocus(display, DefaultRootWindow(display), RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    QTest::qWait(300);
}

}  // namespace
