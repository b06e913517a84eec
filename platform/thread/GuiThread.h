#pragma once
// Which thread is the GUI thread, answered here for the whole program.
//
// The GUI thread is the thread of the Qt application object: its event loop
// runs there, and queued calls to it arrive there. Without an application
// object there is none. A program with windows (a QGuiApplication) must
// never block it on a transfer; a program without them (a tool, a test with a
// plain QCoreApplication) still has an event loop there, but may fetch a file
// on it and wait.

namespace tessavo::platform {

enum class GuiApp {
    Any,          // any Qt application object
    WithWindows,  // only one that shows windows (a QGuiApplication)
};

// True on the GUI thread of an application of that kind; false on every
// other thread and when there is no such application.
bool OnGuiThread(GuiApp kind = GuiApp::Any);

}  // namespace tessavo::platform
