// The Qt application of the window tests, made the way the program makes its
// own: the view's format and context sharing are set before it exists, and
// the program's look is on. Real input sent through the X server counts as
// handled only once no view holds any of it for its frame to be drawn.
#include "app/Program.h"
#include "app/ViewPanel.h"
#include "platform/ui/Style.h"
#include "tests/support/x_input.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class ProgramApplication : public ::testing::Environment {
public:
    void SetUp() override {
        PrepareApplication();
        app_ = new QApplication(argc_, argv_);
        tessavo::ui::ApplyApplicationStyle(*app_);
        XInput::SetInputHandledCheck([] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* view = qobject_cast<ViewPanel*>(widget); view && view->InputHeld()) return false;
            return true;
        });
    }
    void TearDown() override {
        XInput::SetInputHandledCheck({});
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[16] = "tessavo-test";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ProgramApplication);

}  // namespace
