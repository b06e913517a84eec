/*
 * Brings up a styled QApplication inside the calling process; the private runtime folder is
 * settled in the initialiser list, before the application object exists, and the check for X input
 * comes last.
 */
#include "bench/support/in_process.h"

#include "app/Program.h"
#include "platform/ui/Style.h"
#include "tests/support/x_input.h"

#include <cstdio>
#include <filesystem>

namespace benchsupport {
namespace {

// The runtime folder under `home`, the owner's alone as it must be.
std::string RuntimeFolder(const tessavo::test::TempDir& home)
{
    const std::filesystem::path run = home / "run";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    return run.string();
}

}  // namespace

InProcessProgram::InProcessProgram(const std::string& name)
    : runtime_("XDG_RUNTIME_DIR", RuntimeFolder(home_)), name_(name)
{
    PrepareApplication();
    // QApplication keeps references to argc_ and argv_, and argv_[0] points into name_, so all
    // three must outlive app_.
    argv_[0] = name_.data();
    app_ = std::make_unique<QApplication>(argc_, argv_);
    tessavo::ui::ApplyApplicationStyle(*app_);
    ready_ = XInput::Available();
    if (!ready_)
        std::fprintf(stderr, "needs an X server with XTEST (xvfb-run)\n");
}

InProcessProgram::~InProcessProgram() = default;

}  // namespace benchsupport
