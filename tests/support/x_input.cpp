#include "tests/support/x_input.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

Display* Dpy(void* d) { return static_cast<Display*>(d); }

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Pumps the caller's event loop for a while.
void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    SleepMs(2);
  }
}

std::function<bool()>& InputHandledCheck() {
  static std::function<bool()> check;
  return check;
}

}  // namespace

void XInput::SetInputHandledCheck(std::function<bool()> handled) { InputHandledCheck() = std::move(handled); }

bool XInput::Available() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Display* d = XOpenDisplay(name);
  if (!d) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  const bool ok = XTestQueryExtension(d, &event, &error, &major, &minor);
  XCloseDisplay(d);
  return ok;
}

bool XInput::Run(const std::function<void(XInput&)>& script, int settleMs, int timeoutMs) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    XInput x(d);
    script(x);
    x.Sync();
    done = true;
  });
  // The GUI thread keeps handling events while the script runs; a nested
  // loop entered meanwhile (a drag) handles them just as well.
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  bool timedOut = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done) {
      loop.quit();
    } else if (clock.elapsed() > timeoutMs) {
      timedOut = true;
      loop.quit();
    }
  });
  poll.start(5);
  loop.exec();
  poll.stop();
  // A script that overran still ends by itself (its steps are finite).
  while (!done) Settle(20);
  worker.join();
  XCloseDisplay(d);
  Settle(settleMs);
  if (const auto& handled = InputHandledCheck()) {
    QElapsedTimer waited;
    waited.start();
    while (!handled() && waited.elapsed() < timeoutMs) Settle(10);
  }
  return !timedOut;
}

void XInput::Sync() { XSync(Dpy(display_), False); }

void XInput::AskToClose(unsigned long window) {
  Display* d = Dpy(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  Sync();
}

void XInput::MoveTo(QPoint global, int steps) {
  Display* d = Dpy(display_);
  if (steps < 1) steps = 1;
  QPoint from = global;
  if (steps > 1) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask)) from = QPoint(rx, ry);
  }
  for (int i = 1; i <= steps; ++i) {
    const int x = from.x() + (global.x() - from.x()) * i / steps;
    const int y = from.y() + (global.y() - from.y()) * i / steps;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    Sync();
    SleepMs(steps > 1 ? 15 : 30);
  }
}

void XInput::Press(int button) {
  XTestFakeButtonEvent(Dpy(display_), static_cast<unsigned>(button), True, CurrentTime);
  Sync();
  SleepMs(30);
}

void XInput::Release(int button) {
  XTestFakeButtonEvent(Dpy(display_), static_cast<unsigned>(button), False, CurrentTime);
  Sync();
  SleepMs(30);
}

void XInput::Click(QPoint global, int button) {
  MoveTo(global);
  Press(button);
  Release(button);
}

void XInput::DoubleClick(QPoint global, int button) {
  MoveTo(global);
  Display* d = Dpy(display_);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    Sync();
    SleepMs(20);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    Sync();
    SleepMs(40);
  }
  SleepMs(100);
}

void XInput::Drag(QPoint from, QPoint to, int steps, int button) {
  Hold(from, to, steps, button);
  Release(button);
}

void XInput::Hold(QPoint from, QPoint to, int steps, int button) {
  MoveTo(from);
  Press(button);
  // A few small moves first, past the drag threshold, as a hand does. An
  // item view begins its drag at the second move it sees, and a GUI thread
  // busy meanwhile takes a burst of motion as one move: each part is let
  // through on a turn of its own.
  WaitForWindowTurn();
  MoveTo(from + QPoint(4, 4), 2);
  WaitForWindowTurn();
  MoveTo(from + QPoint(12, 12), 2);
  WaitForWindowTurn();
  MoveTo(to, steps);
  SleepMs(100);
  WaitForWindowTurn();
}

void XInput::WaitForWindowTurn() {
  // The events sent so far reach the program's queue first.
  SleepMs(20);
  auto turned = std::make_shared<std::atomic<bool>>(false);
  QMetaObject::invokeMethod(QCoreApplication::instance(), [turned] { *turned = true; }, Qt::QueuedConnection);
  for (int waited = 0; waited < 3000 && !*turned; waited += 5) SleepMs(5);
}

void XInput::Wheel(int clicks) {
  const unsigned button = clicks > 0 ? 4 : 5;
  for (int i = 0; i < std::abs(clicks); ++i) {
    XTestFakeButtonEvent(Dpy(display_), button, True, CurrentTime);
    XTestFakeButtonEvent(Dpy(display_), button, False, CurrentTime);
    Sync();
    SleepMs(30);
  }
}

void XInput::KeyDown(unsigned long keysym) {
  Display* d = Dpy(display_);
  const KeyCode code = XKeysymToKeycode(d, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  Sync();
  SleepMs(20);
}

void XInput::KeyUp(unsigned long keysym) {
  Display* d = Dpy(display_);
  const KeyCode code = XKeysymToKeycode(d, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  Sync();
  SleepMs(20);
}

void XInput::Key(unsigned long keysym, bool shift) {
  if (shift) KeyDown(XK_Shift_L);
  KeyDown(keysym);
  KeyUp(keysym);
  if (shift) KeyUp(XK_Shift_L);
}

void XInput::Type(const QString& text) {
  Display* d = Dpy(display_);
  for (const QChar c : text) {
    const unsigned long sym = c == QLatin1Char('\n') ? XK_Return : static_cast<unsigned long>(c.unicode());
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) continue;
    // Shift when the key's plain level is another symbol ('A', '!', ':').
    const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    Key(sym, shift);
  }
}

void XInput::FocusFollowsPointer() {
  XSetInputFocus(Dpy(display_), PointerRoot, RevertToPointerRoot, CurrentTime);
  Sync();
}

void XInput::Pause(int ms) { SleepMs(ms); }

QPoint Global(const QWidget* widget, QPoint local) { return widget->mapToGlobal(local); }
