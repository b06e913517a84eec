#include "platform/thread/GuiThread.h"

#include <QCoreApplication>
#include <QThread>

namespace tessavo::platform {

bool OnGuiThread(GuiApp kind)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    return kind == GuiApp::Any || app->inherits("QGuiApplication");
}

}  // namespace tessavo::platform
