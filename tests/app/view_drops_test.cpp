// The view's drop targets: a drag goes to the handlers registered for what
// is dragged, whatever was dragged before; the leave goes to the target of
// the drag that was over the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ViewDrops.h"

namespace {

using tessavo::app::ViewDragInput;
using tessavo::app::ViewDrops;

ViewDragInput Drag(const std::string& mime, double x = 10, double y = 20)
{
    ViewDragInput in;
    in.mimeType = mime;
    in.x = x;
    in.y = y;
    return in;
}

class Target {
public:
    explicit Target(std::string name, std::vector<std::string>& log, bool accept = true)
        : name(std::move(name)), log(log), accept(accept)
    {
    }
    ViewDrops::Target Handlers(bool withLeave = true)
    {
        ViewDrops::Target t;
        t.over = [this](const ViewDragInput& in) {
            log.push_back(name + " over " + std::to_string(static_cast<int>(in.x)));
            return accept;
        };
        t.drop = [this](const ViewDragInput& in) { log.push_back(name + " drop " + std::to_string(static_cast<int>(in.y))); };
        if (withLeave)
            t.leave = [this] { log.push_back(name + " leave"); };
        return t;
    }
    std::string name;
    std::vector<std::string>& log;
    bool accept;
};

TEST(ViewDrops, EachDragGoesToTheTargetOfWhatIsDragged)
{
    std::vector<std::string> log;
    Target tiles("tiles", log), elements("elements", log, false);
    ViewDrops drops;
    drops.Register("application/x-tessavo-tile", tiles.Handlers(false));
    drops.Register("application/x-tessavo-element", elements.Handlers());

    EXPECT_TRUE(drops.Over(Drag("application/x-tessavo-tile", 5)));
    drops.Drop(Drag("application/x-tessavo-tile", 5, 6));
    EXPECT_FALSE(drops.Over(Drag("application/x-tessavo-element", 7)));
    drops.Leave();
    drops.Leave();  // a second leave has no drag to tell
    // A type nobody registered is refused and told nothing.
    EXPECT_FALSE(drops.Over(Drag("application/x-tessavo-texture")));
    drops.Drop(Drag("application/x-tessavo-texture"));
    drops.Leave();
    // A tile drag again after the element's: still the tiles' handlers.
    EXPECT_TRUE(drops.Over(Drag("application/x-tessavo-tile", 9)));
    drops.Leave();  // the tiles have no leave
    EXPECT_EQ(log, (std::vector<std::string>{"tiles over 5", "tiles drop 6", "elements over 7", "elements leave",
                                             "tiles over 9"}));
}

TEST(ViewDrops, ATargetTakenBackIsToldNothingMore)
{
    std::vector<std::string> log;
    Target elements("elements", log);
    ViewDrops drops;
    drops.Register("application/x-tessavo-element", elements.Handlers());
    ASSERT_TRUE(drops.Has("application/x-tessavo-element"));
    EXPECT_TRUE(drops.Over(Drag("application/x-tessavo-element", 1)));
    drops.Unregister("application/x-tessavo-element");
    EXPECT_FALSE(drops.Has("application/x-tessavo-element"));
    drops.Leave();
    EXPECT_FALSE(drops.Over(Drag("application/x-tessavo-element", 2)));
    drops.Drop(Drag("application/x-tessavo-element"));
    EXPECT_EQ(log, std::vector<std::string>{"elements over 1"});
}

}  // namespace
