#pragma once
// The whole program in the bench's own process, met as a person meets it:
// a private runtime folder (so no other copy's open-project service answers),
// the application object with the program's style, and real input through
// the X server.
//
//     benchsupport::InProcessProgram inProcess("bench_something");
//     if (!inProcess.Ready()) return 2;   // no X server with XTEST (said on stderr)
//     ... TessavoProgram program; program.Start(...) ...
#include "tests/support/temp_dir.h"

#include <QApplication>

#include <memory>
#include <string>

namespace benchsupport {

class InProcessProgram {
public:
    // `name` is the program name the application object is given.
    explicit InProcessProgram(const std::string& name);
    ~InProcessProgram();
    InProcessProgram(const InProcessProgram&) = delete;
    InProcessProgram& operator=(const InProcessProgram&) = delete;

    // Whether the X server takes real input (XTEST); when it does not, a line
    // on stderr has said so.
    bool Ready() const { return ready_; }

private:
    tessavo::test::TempDir home_;
    tessavo::test::ScopedEnv runtime_;
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> app_;
    bool ready_ = false;
};

}  // namespace benchsupport
