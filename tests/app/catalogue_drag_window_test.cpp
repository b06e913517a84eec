// The element catalogue while an element is dragged out of it with the
// pointer (real X input): the category list stays as the person left it,
// scrolled where it was, as high as it was, the open category's header
// whole, during the drag and after it, whether the element lands on a wall,
// on the floor, or the drag is given up (Esc, let go outside the view).
// Pressing an element selects it, and that selection used to lay the left
// panel out again by another rule than the category's click, shrinking the
// list under the open header down to a thin line.
#include "tests/app/room_window_fixture.h"

#include <QScrollBar>
#include <QTimer>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <ostream>

namespace {

using namespace programtest;

// What a person sees of the category list.
struct ListView {
    int scroll = 0;
    int height = 0;
    QRect header;  // the open category's header, in the list's viewport
    bool operator==(const ListView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListView& v) {
    return out << "scroll " << v.scroll << ", " << v.height << " high, header at " << v.header.y() << " ("
               << v.header.height() << " high)";
}

class CatalogueDragTest : public RoomWindowTest {
protected:
    QListWidget* Categories() const { return window->Elements().CategoryList(); }
    int EntryOf(const char* name) const {
        const auto& entries = hands->Elements().CategoryEntries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) return static_cast<int>(i);
        return -1;
    }
    ListView Seen(int entry) const {
        QListWidget* list = Categories();
        QWidget* row = list->itemWidget(list->item(entry));
        QWidget* header = row ? row->findChild<QWidget*>(QStringLiteral("headerRectangle")) : nullptr;
        ListView v;
        v.scroll = list->verticalScrollBar()->value();
        v.height = list->viewport()->height();
        if (header)
            v.header = QRect(header->mapTo(list->viewport(), QPoint(0, 0)), header->size()) &
                       list->viewport()->rect();
        return v;
    }
};

TEST_F(CatalogueDragTest, TheCategoryListStaysAsItWasLeftWhileAnElementIsDragged) {
    ASSERT_TRUE(StartInRoom());
    const session::WallLine wall = hands->Line(hands->RoomWalls()[1]);
    hands->LookAtWall(wall);

    enum class End { Wall, Floor, Escape, OnWindowTop, OnTheList };
    struct Case {
        const char* category;
        const char* element;
        End end;
        bool wheelFirst;  // the person scrolls the list before the drag
    };
    const Case cases[] = {
        {"Doors", "Door Porta 80", End::Wall, false},
        {"Doors", "Door Porta 70", End::Escape, false},
        {"Windows", "Window Okno 60x60", End::OnWindowTop, false},
        {"Furniture", "Vanity unit Linea 60", End::Floor, true},  // open with a sub-list
        {"Baths", "Bath Lina 160", End::OnTheList, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " / " + c.element);
        ASSERT_TRUE(ChooseCategory(c.category));
        const int entry = EntryOf(c.category);
        QListWidget* list = Categories();
        if (c.wheelFirst) {
            QScrollBar* bar = list->verticalScrollBar();
            const int was = bar->value();
            ASSERT_TRUE(XInput::Run([&](XInput& x) {
                x.MoveTo(Global(list->viewport(), list->viewport()->rect().center()));
                x.Wheel(was < bar->maximum() ? -1 : 1);
            }, 300));
            EXPECT_NE(bar->value(), was) << "the wheel scrolls the list";
        }
        QTest::qWait(100);
        const ListView left = Seen(entry);
        ASSERT_GT(left.header.height(), 20) << left;

        const QPoint from = Entry(QString::fromUtf8(c.element));
        QPoint to;
        switch (c.end) {
            case End::Wall: to = At(OnWall(wall, 900, 0, 1.0)); break;
            case End::Floor: to = At(OnWall(wall, -1200, 300, 0.0)); break;
            case End::Escape: to = At(OnWall(wall, 0, 0, 1.0)); break;
            case End::OnWindowTop: to = Global(window, {window->width() / 2, 10}); break;
            case End::OnTheList: to = from + QPoint(0, 30); break;
        }
        ASSERT_GE(from.x(), 0);
        ASSERT_GE(to.x(), 0);

        // Looked at on every turn of the loop, the drag's own included.
        std::optional<ListView> moved;
        bool dragged = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            dragged = dragged || window->Elements().ObjectList()->dragging();
            const ListView now = Seen(entry);
            if (!moved && !(now == left)) moved = now;
        });
        watch.start(5);
        const int placed = Placed();
        ASSERT_TRUE(XInput::Run(
            [&](XInput& x) {
                x.Hold(from, to, 24);
                if (c.end == End::Escape) {
                    x.Key(XK_Escape);
                    x.Pause(100);
                }
                x.Release();
            },
            400));
        QTest::qWait(200);
        watch.stop();

        EXPECT_TRUE(dragged) << "the pointer dragged the element";
        EXPECT_EQ(Placed(), placed + (c.end == End::Wall || c.end == End::Floor ? 1 : 0));
        EXPECT_FALSE(moved.has_value()) << "left as " << left << ", then " << *moved;
        EXPECT_EQ(Seen(entry), left) << "after the drag";
    }
    Shot("catalogue_after_drags");
}

// A door or a window dragged over a wall opens it while the pointer is there.
// However the drag ends (Esc over the wall, let go over the catalogue or
// outside the view, dropped), the walls are left as they were: no hole where
// the drag passed, in their openings or in what the view shows. Only a drop
// leaves an opening, the placed element's.
TEST_F(CatalogueDragTest, HoweverTheDragOfADoorOrAWindowEndsTheWallsAreAsBefore) {
    ASSERT_TRUE(StartInRoom());
    const session::WallLine wall = hands->Line(hands->RoomWalls()[1]);
    hands->LookAtWall(wall);
    const auto openings = [&] {
        int n = 0;
        for (int i = 0; i < hands->Doc().Edits().Model().Walls()->SegmentCount(); ++i)
            n += hands->Segment(i)->Openings ? hands->Segment(i)->Openings->Count() : 0;
        return n;
    };

    enum class End { Escape, OnTheList, OnWindowTop, Dropped };
    struct Case {
        const char* category;
        const char* element;
        End end;
    };
    const Case cases[] = {
        {"Doors", "Door Porta 80", End::Escape},
        {"Windows", "Window Okno 60x60", End::Escape},
        {"Doors", "Door Porta 80", End::OnTheList},
        {"Windows", "Window Okno 60x60", End::OnWindowTop},
        {"Doors", "Door Porta 80", End::Dropped},  // last: the door stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + ", end " + std::to_string(static_cast<int>(c.end)));
        ASSERT_TRUE(ChooseCategory(c.category));
        ASSERT_TRUE(WaitForArrivals());
        const QPoint from = Entry(QString::fromUtf8(c.element));
        const QPoint over = At(OnWall(wall, 900, 0, 1.0));
        ASSERT_GE(from.x(), 0);
        ASSERT_GE(over.x(), 0);
        QPoint end = over;
        if (c.end == End::OnTheList) end = from + QPoint(0, 30);
        if (c.end == End::OnWindowTop) end = Global(window, {window->width() / 2, 10});

        const QImage before = hands->Frame();
        const int openBefore = openings(), placed = Placed();
        // The most openings the walls had while the pointer carried the element.
        int openDuring = openBefore;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { openDuring = std::max(openDuring, openings()); });
        watch.start(5);
        ASSERT_TRUE(XInput::Run(
            [&](XInput& x) {
                x.Hold(from, over, 24);
                x.Pause(300);
                if (c.end == End::Escape) {
                    x.Key(XK_Escape);
                    x.Pause(100);
                } else if (end != over) {
                    x.MoveTo(end, 12);
                    x.Pause(100);
                }
                x.Release();
            },
            400));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));
        QTest::qWait(200);
        watch.stop();

        EXPECT_EQ(openDuring, openBefore + 1) << "the element opened the wall during its drag";
        const bool dropped = c.end == End::Dropped;
        EXPECT_EQ(Placed(), placed + (dropped ? 1 : 0));
        EXPECT_EQ(openings(), openBefore + (dropped ? 1 : 0));
        EXPECT_EQ(hands->Doc().Services().DraggedElement(), nullptr) << "the drag's element outlived it";
        if (dropped) {
            TElementEx* door = hands->Placed(Placed() - 1);
            ASSERT_NE(door, nullptr);
            const TWallSegment* held = hands->Segment(hands->RoomWalls()[1]);
            bool holdsDoor = false;
            for (int i = 0; i < held->Openings->Count(); ++i)
                holdsDoor = holdsDoor || held->Openings->GetAt(static_cast<unsigned>(i)) ==
                                             hands->Doc().ElementOpening(door);
            EXPECT_TRUE(holdsDoor) << "the wall's new opening is the placed door's";
        } else {
            EXPECT_EQ(session::Hands::Differing(before, hands->Frame()), 0) << "the view shows a hole in the wall";
        }
    }
    Shot("catalogue_after_door_drags");
}

}  // namespace
