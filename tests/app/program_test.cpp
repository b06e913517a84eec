// The program brought up as a person starts it: against the sample catalogue
// served on a loopback port, with the main window, its 3D view and the exit,
// and a second start that hands its project to the first. Under xvfb-run.
#include "app/MainForm.h"
#include "app/Program.h"
#include "app/ProjectService.h"
#include "app/ViewPanel.h"
#include "app/forms/FormStatus.h"
#include "app/forms/GoodbyeForm.h"
#include "catalogue/ListaBaz.h"
#include "net/NetModule.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "sample-catalogue/SampleCatalogue.h"
#include "tests/support/loopback_server.h"
#include "view3d/MyOpenGL.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace {

using tessavo::test::LoopbackServer;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::ui::ScriptedDialogs;

QString q(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

// The sample catalogue is written once for the whole program.
class SampleServer {
public:
    static SampleServer& Get() {
        static SampleServer s;
        return s;
    }
    QString ServerArgument() const { return QStringLiteral("--server=http://%1").arg(QString::fromStdString(server.hostAndPort())); }
    TempDir dir;
    LoopbackServer server{{}, makeRoot(dir)};

private:
    SampleServer() {
        tessavo::sample::Options options;
        options.host = server.hostAndPort();
        tessavo::sample::WriteSampleCatalogue(dir / "server", options);
    }
    static std::filesystem::path makeRoot(const TempDir& d) {
        std::filesystem::create_directories(d / "server");
        return d / "server";
    }
};

// Each test gets private user folders, so that the open-project service and
// the caches of one test never meet another's (or a person's).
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
    }
    ~ProgramTest() override { TGlobalParameters::Reset(); }

    TempDir folders;
    ScopedEnv runtime_, cache_, config_, proxy1_, proxy2_;
};

bool waitForFirstFrame(TTessavoMainForm1& window) {
    bool shown = false;
    QObject::connect(&window, &TTessavoMainForm1::firstFrameShown, [&] { shown = true; });
    return QTest::qWaitFor([&] { return shown || window.ViewPanel->FramesPainted() > 0; }, 10000);
}

TEST_F(ProgramTest, StartsAgainstTheSampleCatalogueShowsTheViewAndQuits) {
    SampleServer& sample = SampleServer::Get();
    ScriptedDialogs dialogs;
    TessavoProgram program;
    const std::optional<int> code = program.Start({sample.ServerArgument()});
    ASSERT_FALSE(code.has_value()) << "ended with " << *code;
    EXPECT_TRUE(dialogs.messages().empty());

    // The catalogue list came from the server; its default catalogue is on.
    ASSERT_NE(CatalogueList, nullptr);
    EXPECT_GE(CatalogueList->Count(), 1);
    ASSERT_NE(CatalogueList->GetActive(), nullptr);
    EXPECT_NE(NetModule, nullptr);

    TTessavoMainForm1* window = program.MainForm();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TessavoMainForm1, window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->EditingActive);
    EXPECT_EQ(window->windowTitle(), _TLUM.GetText(251));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitForFirstFrame(*window));

    // The view: a GL context with what was asked for, drawing its frames.
    ::ViewPanel* view = window->ViewPanel;
    ASSERT_TRUE(view->ContextCreated());
    EXPECT_EQ(view->Surface().samples(), ::ViewPanel::SamplesWithin(4, view->MaxSamples()));
    EXPECT_EQ(view->Surface().width(), int(std::lround(view->width() * view->devicePixelRatioF())));
    // The view's renderer draws the frames (an empty room: its white
    // background, not the panel's own grey).
    ASSERT_NE(window->Renderer, nullptr);
    EXPECT_EQ(window->Renderer->GetWidth(), view->Surface().width());
    EXPECT_EQ(window->Renderer->GetHeight(), view->Surface().height());
    const QImage frame = view->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(Qt::white));
    EXPECT_NE(view->Background(), QColor(Qt::white));

    // What a person sees first.
    EXPECT_EQ(window->HintStatusBar->text(), _TLUM.GetText(252));
    EXPECT_EQ(window->SurfaceArea->text(), "0.00 m2");
    EXPECT_EQ(window->ElementsSurfaceArea->text(), "0.00 m2");
    EXPECT_EQ(window->ProjectNameTextBox->text(), _TLUM.GetText(230));
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QDir::current().absoluteFilePath("main_window.png")));

    // An unchanged project closes without the exit window.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.windows().empty());
    program.Shutdown();
    EXPECT_EQ(TessavoMainForm1, nullptr);
    EXPECT_EQ(CatalogueList, nullptr);
    EXPECT_EQ(NetModule, nullptr);
    EXPECT_EQ(FormStatus, nullptr);
    EXPECT_EQ(GoodbyeForm, nullptr);
}

TEST_F(ProgramTest, ASecondStartHandsItsProjectToTheFirstAndEnds) {
    SampleServer& sample = SampleServer::Get();
    ScriptedDialogs dialogs;
    TessavoProgram program;
    ASSERT_FALSE(program.Start({sample.ServerArgument()}).has_value());
    ASSERT_TRUE(program.OpenProjectService()->IsListening());

    tessavo::test::writeFile(folders / "kitchen.tvo", "TVO");
    QProcess second;
    second.setProgram(QStringLiteral(TESSAVO_EXE));
    second.setArguments({sample.ServerArgument(), q(folders / "kitchen.tvo")});
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start();
    ASSERT_TRUE(second.waitForStarted());
    // The running copy has to serve while the second start waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    TTessavoMainForm1* window = program.MainForm();
    EXPECT_TRUE(window->StartupProjectPending);
    EXPECT_EQ(window->StartupProjectFile, q(folders / "kitchen.tvo"));
    program.Shutdown();
}

TEST_F(ProgramTest, WithoutItsCatalogueListTheProgramSaysSoAndEnds) {
    ScriptedDialogs dialogs;
    // The failed connection offers the proxy settings; the person cancels them.
    int proxyWindows = 0;
    QTimer cancelProxy;
    QObject::connect(&cancelProxy, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->inherits("TProxyServerForm1")) {
                ++proxyWindows;
                d->reject();
            }
        }
    });
    cancelProxy.start(20);
    TessavoProgram program;
    const int port = tessavo::test::unusedLoopbackPort();
    const std::optional<int> code = program.Start({QStringLiteral("--server=http://127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 96);
    EXPECT_EQ(dialogs.messages()[0].captionNumber, 12);
    EXPECT_EQ(dialogs.messages()[0].style, tessavo::ui::MessageStyle::Information);
    EXPECT_FALSE(program.MainForm()->isVisible());
    EXPECT_EQ(proxyWindows, 1);
    program.Shutdown();
    EXPECT_EQ(CatalogueList, nullptr);
}

TEST_F(ProgramTest, BadOptionsEndWithAClearError) {
    TessavoProgram program;
    EXPECT_EQ(program.Start({QStringLiteral("--server"), QStringLiteral("ftp://nowhere")}), std::optional<int>(2));
    EXPECT_EQ(TessavoMainForm1, nullptr);
}

}  // namespace
