// The X input helper itself: typed text, a double-click and a QDrag that
// runs its own loop all arrive through the X server.
#include "tests/support/x_input.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

// A drag source that begins its drag from the move handler, as real widgets do, so a press alone
// never starts one.
class Source : public QWidget {
 public:
  int doubleClicks = 0;
 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
  void mousePressEvent(QMouseEvent* e) override { pressAt_ = e->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* e) override {
    // The distance is the sum of both axes: after a press at (20, 20), a move to (23, 24) gives 7
    // and is ignored, while (24, 24) gives 8 and starts the drag.
    if (!(e->buttons() & Qt::LeftButton) || (e->position().toPoint() - pressAt_).manhattanLength() < 8) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData("application/x-test", "tile");
    drag->setMimeData(data);
    // The call returns only when the drag has ended, so the remaining pointer steps have to arrive
    // while this handler is still running.
    drag->exec(Qt::CopyAction);
  }
 private:
  QPoint pressAt_;
};

class Target : public QWidget {
 public:
  Target() { setAcceptDrops(true); }
  QByteArray dropped;
  QPoint at;
 protected:
  // Qt sends move and drop events only to a widget that accepted the enter event.
  void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
  void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
  void dropEvent(QDropEvent* e) override {
    dropped = e->mimeData()->data("application/x-test");
    at = e->position().toPoint();
    e->acceptProposedAction();
  }
};

}  // namespace

TEST(XInput, TypesClicksAndDragsThroughTheServer) {
  if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new QLineEdit;
  auto* source = new Source;
  auto* target = new Target;
  source->setFixedSize(200, 100);
  target->setFixedSize(200, 100);
  layout->addWidget(edit);
  layout->addWidget(source);
  layout->addWidget(target);
  window.move(50, 50);
  window.show();
  window.activateWindow();
  // Gives the window time to appear before Global turns widget points into screen positions.
  ASSERT_TRUE(XInput::Run([](XInput& x) { x.Pause(200); }));

  ASSERT_TRUE(XInput::Run([&](XInput& x) {
    x.Click(Global(edit, {10, 5}));
    x.Type("Kitchen 2");
    x.Key(XK_BackSpace);
    // The backspace took off the "2", leaving "Kitchen "; with true as second argument the key
    // comes out as a capital, "B".
    x.Key('b', true);
  }));
  EXPECT_EQ(edit->text(), "Kitchen B");

  ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(Global(source, {50, 50})); }));
  EXPECT_EQ(source->doubleClicks, 1);

  ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Drag(Global(source, {20, 20}), Global(target, {120, 60})); }));
  EXPECT_EQ(target->dropped, "tile");
  EXPECT_NEAR(target->at.x(), 120, 2);
  EXPECT_NEAR(target->at.y(), 60, 2);
}
