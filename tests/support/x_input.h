#pragma once
// Real pointer and keyboard input for window tests: events are sent to the
// X server through its XTEST extension, so they reach the program the way a
// person's do (the server picks the window under the pointer, Qt turns the
// X events into its own, double-clicks come from timing, a QDrag runs its
// own loop). Calling handlers or QTest's event functions skips all of that.
//
// The events are sent from a thread of their own on a connection of their
// own, while the calling (GUI) thread keeps running its event loop: a drag
// that enters QDrag::exec goes on being fed while that loop runs.
//
//   XInput::Run([&](XInput& x) {
//     x.MoveTo(Global(view, {100, 200}));
//     x.Press();
//     x.MoveTo(Global(view, {300, 200}), 12);   // 12 steps, a real drag
//     x.Release();
//   });
//
// Coordinates are global (screen) pixels: use Global(widget, local).
#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

class XInput {
 public:
  // True when DISPLAY is an X server with the XTEST extension.
  static bool Available();

  // Runs the script on its own thread and connection and keeps the caller's
  // event loop turning until the script has ended and the events it caused
  // have been handled (settleMs more of event processing). Returns false if
  // the display cannot be opened or the script did not end in timeoutMs.
  static bool Run(const std::function<void(XInput&)>& script, int settleMs = 150, int timeoutMs = 30000);

  // What the program under test may still owe the input once the settle is
  // over: a view that holds a click until the frame it shows is drawn hands
  // it on only later, however long the settle, on a loaded machine. When a
  // check is set, Run goes on turning the event loop after the settle until
  // the check says the input is handled (at most timeoutMs more), so that
  // what a test reads next is the input's result. An empty check: none.
  static void SetInputHandledCheck(std::function<bool()> handled);

  // Moves the pointer to a global point, in `steps` even steps from where it is.
  void MoveTo(QPoint global, int steps = 1);
  void Press(int button = 1);
  void Release(int button = 1);
  void Click(QPoint global, int button = 1);
  // Two clicks well inside the double-click interval.
  void DoubleClick(QPoint global, int button = 1);
  // Press at `from`, move in steps to `to`, release there.
  void Drag(QPoint from, QPoint to, int steps = 16, int button = 1);
  // As Drag, but the button stays down at `to` (Key or Release next).
  void Hold(QPoint from, QPoint to, int steps = 16, int button = 1);
  // Wheel turns: positive away from the user (button 4), negative towards (button 5).
  void Wheel(int clicks);
  // One key by its X keysym (XK_Delete, XK_Escape, XK_Return, 'a' ...);
  // `shift` holds Shift down around it.
  void Key(unsigned long keysym, bool shift = false);
  void KeyDown(unsigned long keysym);
  void KeyUp(unsigned long keysym);
  // Types printable ASCII text key by key (Shift where the character needs it).
  void Type(const QString& text);
  // Hands the keyboard focus to whatever window the pointer is over, as an
  // X server without a window manager has it: the window that had the focus
  // loses it (the program then has no active window), and typed keys go to
  // the window under the pointer.
  void FocusFollowsPointer();
  // Lets time pass between steps (the event loop keeps running meanwhile).
  void Pause(int ms);
  // Asks a top-level window to close as a window manager does when its own
  // close button is pressed (the WM_DELETE_WINDOW message). `window` is the
  // X window: QWidget::winId() of a top-level widget, taken on the GUI thread.
  void AskToClose(unsigned long window);

 private:
  explicit XInput(void* display) : display_(display) {}
  void Sync();
  // Waits (up to 3 s) until the GUI thread has had a turn of its event loop
  // after the events sent so far.
  void WaitForWindowTurn();
  void* display_;
};

// A widget's local point in global screen pixels.
QPoint Global(const QWidget* widget, QPoint local);
