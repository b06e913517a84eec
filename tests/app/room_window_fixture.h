#pragma once
// The program started into its first room, driven through the X server
// (tests/support/x_input.h) as a person drives it: clicks, drags, the
// element lists' categories and entries, scene points on the screen. What
// the window tests of a person's flows share; each keeps its own cases.
#include "tests/app/program_fixture.h"
#include "tests/app/session_helpers.h"
#include "tests/support/x_input.h"

#include "app/MainFormElements.h"
#include "platform/ui/ImageListBox.h"

#include <QListWidget>
#include <QTest>

#include <memory>
#include <optional>

namespace programtest {

class RoomWindowTest : public ProgramTest {
protected:
    RoomWindowTest() : data_("XDG_DATA_HOME", (folders / "data").string()) {}
    ~RoomWindowTest() override { program.Shutdown(); }

    // The program in its first room, its window active and in front.
    bool StartInRoom() {
        if (!XInput::Available()) return false;
        window = StartInFirstRoom(program);
        if (!window) return false;
        hands = std::make_unique<session::Hands>(*window);
        window->raise();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window) && XInput::Run([](XInput& x) { x.Pause(200); });
    }
    bool Click(QWidget* w) {
        return XInput::Run([&](XInput& x) { x.Click(Global(w, w->rect().center())); }, 300);
    }
    bool Drag(QPoint from, QPoint to) {
        // A drop on the view may wait for the driver.
        return from.x() >= 0 && to.x() >= 0 && XInput::Run([&](XInput& x) { x.Drag(from, to, 24); }, 400) &&
               QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000);
    }
    void Shot(const char* name) { Screenshot(*window, QString::fromLatin1(name)); }

    // A click on a category's header; then its whole list.
    bool ChooseCategory(const char* name) {
        const auto& entries = hands->Elements().CategoryEntries();
        int entry = -1;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) entry = static_cast<int>(i);
        if (entry < 0) return false;
        QListWidget* categories = window->Elements().CategoryList();
        categories->scrollToItem(categories->item(entry));
        QWidget* row = categories->itemWidget(categories->item(entry));
        QWidget* header = row ? row->findChild<QWidget*>(QStringLiteral("headerRectangle")) : nullptr;
        if (!header || !Click(header)) return false;
        const int id = entries[static_cast<std::size_t>(entry)].id;
        return QTest::qWaitFor([&] { return hands->Elements().ChosenCategory() == id; }, 5000) &&
               QTest::qWaitFor(
                   [&] {
                       return window->Elements().ElementList && !window->Elements().LoadingOverlay()->isVisible() &&
                              window->Elements().ObjectList()->count() == window->Elements().ElementList->Count();
                   },
                   30000);
    }
    // The screen point of a list's row (scrolled to it).
    static QPoint Row(tessavo::ui::ImageListBox* list, int row) {
        list->scrollToItem(list->item(row));
        QTest::qWait(50);
        return Global(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
    // Where the object list shows the entry of that name (scrolled to it).
    QPoint Entry(const QString& name) {
        tessavo::ui::ImageListBox* list = window->Elements().ObjectList();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name) return Row(list, i);
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {-1, -1};
    }
    // The screen point over a scene point (metres).
    QPoint At(const Punkt& p) {
        const std::optional<QPoint> at = hands->PixelOf(p);
        EXPECT_TRUE(at.has_value());
        return at ? Global(window->View(), *at) : QPoint(-1, -1);
    }
    // A scene point `along` mm along the wall from its middle, `in` mm into the room, at z metres.
    static Punkt OnWall(const session::WallLine& l, double along, double in, double z) {
        const double dx = (l.bx - l.ax) / l.Length(), dy = (l.by - l.ay) / l.Length();
        return session::PlanToScene(l.MidX() + dx * along + l.nx * in, l.MidY() + dy * along + l.ny * in, z);
    }
    int Placed() const { return hands->Doc().Edits().Model().Elements()->Count(); }

    ScopedEnv data_;
    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
    std::unique_ptr<session::Hands> hands;
};

}  // namespace programtest
