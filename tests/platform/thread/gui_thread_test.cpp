// The one answer to "is this the GUI thread?": the thread of the Qt
// application object, of any kind or of one that shows windows, and no
// thread at all without one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <functional>
#include <future>
#include <memory>

#include "platform/thread/GuiThread.h"

namespace {

using tessavo::platform::GuiApp;
using tessavo::platform::OnGuiThread;

struct Answers {
    bool any = false;
    bool withWindows = false;
    bool operator==(const Answers&) const = default;
};

Answers Here() { return {OnGuiThread(), OnGuiThread(GuiApp::WithWindows)}; }

Answers OnAnotherThread()
{
    return std::async(std::launch::async, [] { return Here(); }).get();
}

TEST(GuiThread, IsTheApplicationsThreadAndOnlyThat)
{
    int argc = 1;
    char name[] = "gui_thread_test";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");

    struct Case {
        const char* what;
        std::function<std::unique_ptr<QCoreApplication>()> make;
        Answers here, elsewhere;
    };
    const Case cases[] = {
        {"no application", [] { return std::unique_ptr<QCoreApplication>(); }, {false, false}, {false, false}},
        {"an application without windows",
         [&] { return std::make_unique<QCoreApplication>(argc, argv); }, {true, false}, {false, false}},
        {"an application with windows",
         [&] { return std::make_unique<QGuiApplication>(argc, argv); }, {true, true}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QCoreApplication> app = c.make();
        EXPECT_EQ(Here(), c.here);
        EXPECT_EQ(OnAnotherThread(), c.elsewhere);
    }
    // Gone again: no GUI thread.
    EXPECT_EQ(Here(), (Answers{false, false}));
}

}  // namespace
