// Small windows and message boxes as a person meets them, through the X server.
#include "app/forms/AboutForm.h"
#include "app/forms/GoodbyeForm.h"
#include "app/forms/PriceEntryForm.h"
#include "net/ProxyServerForm.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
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

// No window of the program has the keyboard any more (the X focus on the
// screen's root, as a window manager leaves it when it will not focus a
// frameless window): keys go to the window under the pointer all the same.
void TakeTheFocusAway();
// The title the window manager shows for a window (its _NET_WM_NAME).
QString NativeTitle(WId window);

// The message box of whatever window waits for the answer, found on the
// window's next turns; it is closed once its place is taken.
class MessageWatch {
public:
    explicit MessageWatch(QString shot = {}) : shot_(std::move(shot)) {
        poll_.setInterval(30);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll_.stop();
            // Where it stands once shown, as a person sees it.
            QTimer::singleShot(150, box, [this, box] {
                place = box->frameGeometry();
                shownTitle = NativeTitle(box->winId());
                if (!shot_.isEmpty()) box->grab().save(QDir::current().absoluteFilePath(shot_ + QStringLiteral(".png")));
                box->accept();
            });
        });
        poll_.start();
    }
    QRect place;
    QString shownTitle;  // what the window manager is given to show

private:
    QString shot_;
    QTimer poll_;
};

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

// A short message's box is as wide as its title bar needs: the caption and
// the program's name in a bold face, beside the frame's icon and buttons.
TEST(SmallWindows, AShortMessagesBoxKeepsItsTitleWhole) {
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(_TLUM.GetText(251));
    for (const int text : {85, 96}) {
        SCOPED_TRACE(text);
        MessageWatch watch(QStringLiteral("small_message_%1").arg(text));
        tessavo::ui::InformationBox(text);
        ASSERT_FALSE(watch.place.isNull());
        EXPECT_TRUE(watch.shownTitle.startsWith(_TLUM.GetText(12))) << watch.shownTitle.toStdString();
        EXPECT_TRUE(watch.shownTitle.endsWith(_TLUM.GetText(251))) << watch.shownTitle.toStdString();
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        // Three buttons of a frame take about 100 pixels.
        EXPECT_GE(watch.place.width(), QFontMetrics(bold).horizontalAdvance(watch.shownTitle) + 100)
            << watch.shownTitle.toStdString();
    }
    QGuiApplication::setApplicationDisplayName(program);
}

// OK and Yes are drawn as the defaults of the price box and the close
// question: Enter (the keypad's too) answers them.
TEST(SmallWindows, EnterAnswersThePriceBoxAndTheCloseQuestion) {
    ASSERT_TRUE(XInput::Available());
    for (const unsigned long enter : {static_cast<unsigned long>(XK_Return), static_cast<unsigned long>(XK_KP_Enter)}) {
        SCOPED_TRACE(enter == XK_Return ? "Enter" : "keypad Enter");
        TForm1 price;
        price.Edit1->setText(QStringLiteral("1699"));
        QTimer::singleShot(300, &price, [&] {
            const QPoint field = Global(price.Edit1, price.Edit1->rect().center());
            XInput::Run([&](XInput& x) {
                x.DoubleClick(field);
                x.Type("300");
                x.Key(enter);
            }, 300);
        });
        QTimer::singleShot(5000, &price, [&] { price.reject(); });
        price.exec();
        EXPECT_FALSE(price.Cancelled);
        EXPECT_EQ(price.result(), QDialog::Accepted);
        EXPECT_EQ(price.Edit1->text(), QStringLiteral("300"));

        TGoodbyeForm goodbye;
        QTimer::singleShot(300, &goodbye, [&] {
            const QPoint over = Global(goodbye.Text1, goodbye.Text1->rect().center());
            XInput::Run([&](XInput& x) {
                x.MoveTo(over);
                x.Key(enter);
            }, 300);
        });
        QTimer::singleShot(5000, &goodbye, [&] { goodbye.reject(); });
        goodbye.exec();
        EXPECT_EQ(goodbye.Answer, TGoodbyeForm::Yes);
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

namespace {

QString NativeTitle(WId window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(display, static_cast<Window>(window), name, 0, 1024, False, utf8, &type, &format, &count,
                           &left, &data) == Success && data) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(count));
        XFree(data);
    }
    XCloseDisplay(display);
    return title;
}

}  // namespace
