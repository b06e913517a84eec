#pragma once
// What the tests of the whole program share: the sample catalogue, written
// once per test program and served on a loopback port; private user folders
// for each test (so the open-project service and the caches of one test never
// meet another's, or a person's); and waits for the program's steps, which
// run on in the event loop after Start() has returned.
#include "app/MainForm.h"
#include "app/MainFormViews.h"
#include "app/Program.h"
#include "app/commands/NewProject.h"
#include "catalogue/CatalogueDownloads.h"
#include "net/NetModule.h"
#include "tests/sample/served_tree.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tools/forms/WallsEditor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>

namespace programtest {

using tessavo::test::LoopbackServer;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;

inline QString q(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

// Runs `then` each time `widget` gets an event of `type` (a press, a show),
// before the widget sees it, for as long as it lives.
class WhenEvent : public QObject {
public:
    WhenEvent(QWidget* widget, QEvent::Type type, std::function<void()> then) : type_(type), then_(std::move(then)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) then_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> then_;
};

class SampleServer {
public:
    static SampleServer& Get() {
        static SampleServer s;
        return s;
    }
    QString ServerArgument() const {
        return QStringLiteral("--server=http://%1").arg(QString::fromStdString(server.hostAndPort()));
    }
    std::filesystem::path Root() const { return dir / "server"; }
    TempDir dir;
    LoopbackServer server{{}, makeRoot(dir)};

private:
    SampleServer() {
        tessavo::sample::Options options;
        options.host = server.hostAndPort();
        tessavo::sample::testing::WriteServedCatalogue(dir / "server", options);
    }
    static std::filesystem::path makeRoot(const TempDir& d) {
        std::filesystem::create_directories(d / "server");
        return d / "server";
    }
};

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
        : runtime_("XDG_RUNTIME_DIR", (folders / "run").string()),
          cache_("XDG_CACHE_HOME", (folders / "cache").string()),
          config_("XDG_CONFIG_HOME", (folders / "config").string()),
          proxy1_("http_proxy", ""),
          proxy2_("HTTP_PROXY", "") {
        for (const char* f : {"run", "cache", "config"}) std::filesystem::create_directories(folders / f);
        std::filesystem::permissions(folders / "run", std::filesystem::perms::owner_all);
        TGlobalParameters::Reset();
        ResetFetchLater();
    }
    ~ProgramTest() override {
        TGlobalParameters::Reset();
        ResetFetchLater();
    }

    // The files the window asked for on the download module's worker (models,
    // pictures) have come or failed, and the window has taken them in.
    // The waits below are bounds for a stuck program, not speeds: the
    // sanitizer build on two busy cores took over 20 s to bring the start
    // window up.
    static bool WaitForArrivals(int ms = 60000) {
        return QTest::qWaitFor([] { return CatalogueFetchesPending() == 0; }, ms);
    }

    // The room start window once its first activation has built it; null
    // when it did not come within the time.
    static tessavo::tools::TWallsEditor1* WaitForStartWindow(TTessavoMainForm1& window, int ms = 60000) {
        tessavo::tools::TWallsEditor1* editor = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                editor = window.RoomStartWindow();
                return editor && editor->FirstActivationDone() && editor->isVisible();
            },
            ms);
        return editor && editor->FirstActivationDone() ? editor : nullptr;
    }
    // Starts the program against the sample catalogue and takes the start
    // window's room as it opens; the main window once editing has begun,
    // else null.
    static TTessavoMainForm1* StartInFirstRoom(TessavoProgram& program) {
        tessavo::tools::TWallsEditor1* editor = StartAtStartWindow(program);
        if (!editor) return nullptr;
        QTest::mouseClick(editor->Image18, Qt::LeftButton);
        return WaitForEditing(*program.MainForm()) ? program.MainForm() : nullptr;
    }
    // Starts the program against the sample catalogue; its start window once
    // built, else null.
    static tessavo::tools::TWallsEditor1* StartAtStartWindow(TessavoProgram& program) {
        if (program.Start({SampleServer::Get().ServerArgument()})) return nullptr;
        TTessavoMainForm1* window = program.MainForm();
        return window ? WaitForStartWindow(*window) : nullptr;
    }
    // The new-project command has reached editing mode, with the project it
    // opens (read off the GUI thread) in place.
    static bool WaitForEditing(TTessavoMainForm1& window, int ms = 60000) {
        return QTest::qWaitFor(
            [&] {
                return window.EditingActive && !window.NewProject().Running() &&
                       !window.ProjectsAndViews().Projects().Opening();
            },
            ms);
    }
    // The open command's reading has ended and its result is applied.
    static bool WaitForOpen(TTessavoMainForm1& window, int ms = 30000) {
        return QTest::qWaitFor([&] { return !window.ProjectsAndViews().Projects().Opening(); }, ms);
    }
    // Saves a picture into the build folder (the tests' working folder).
    static void Screenshot(QWidget& widget, const QString& name) {
        QTest::qWait(150);
        EXPECT_TRUE(widget.grab().save(QDir::current().absoluteFilePath(name + QStringLiteral(".png")))) << name.toStdString();
    }

    TempDir folders;
    ScopedEnv runtime_, cache_, config_, proxy1_, proxy2_;
};

}  // namespace programtest
