// The Qt application of the window tests, made the way the program makes its
// own: the view's format and context sharing are set before it exists, and
// the program's look is on.
#include "app/Program.h"
#include "platform/ui/Style.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class ProgramApplication : public ::testing::Environment {
public:
    void SetUp() override {
        PrepareApplication();
        app_ = new QApplication(argc_, argv_);
        tessavo::ui::ApplyApplicationStyle(*app_);
    }
    void TearDown() override {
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
