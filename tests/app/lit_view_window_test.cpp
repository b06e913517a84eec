// The lighting view of a large room in the running program: many baths
// under ten ceiling lamps, each lamp a light of the photo with a shadow map
// of its own. The photo takes the GL driver a second or more; the window
// goes on answering while it is made (a person's keys, through the X
// server, are taken meanwhile), and the brightness bar moved while a photo
// is made gives the photo of where the bar stopped. Under the test's own X
// server.
#include "tests/app/room_window_fixture.h"

#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "catalogue/ElemBase.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ValueControls.h"
#include "render/frontend/Tessavo2Render.h"
#include "tests/document/cost_families.h"
#include "tests/support/main_window_access.h"
#include "view3d/MyOpenGL.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

using namespace programtest;

constexpr int kBaths = 120;
constexpr int kLamps = 10;

class LitViewWindowTest : public RoomWindowTest {
protected:
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }

    // The large room opened as a person opens it, its models come, settled.
    void SetUp() override {
        RoomWindowTest::SetUp();
        if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
        ASSERT_TRUE(StartInRoom());
        view = window->View();
        if (!view->CanDrawAhead()) GTEST_SKIP() << "the driver cannot tell when a frame is done";
        ASSERT_TRUE(window->ProjectsAndViews().PhotoRenderSupported());
        costfamilies::CostCatalogue names = costfamilies::SampleCatalogue();
        names.databaseId = static_cast<std::int32_t>(Doc().Edits().Model().ElementBase()->GetDatabaseId());
        const std::string bytes = costfamilies::LitRoom(names, kBaths, kLamps);
        const std::filesystem::path file = folders / "lit_room.tvo";
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        dialogs.pickNextFile(file);
        window->ProjectsAndViews().Projects().onOpenProjectLabelClick();
        ASSERT_TRUE(WaitForOpen(*window, 120000));
        ASSERT_EQ(Placed(), kBaths + kLamps);
        // Every element's model came: the lamps light the room.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                int lamps = 0;
                for (const TObject3D* o : window->GetRenderer()->GetObjects())
                    lamps += o && !o->CircleGroups.empty() ? 1 : 0;
                return lamps == kLamps && Doc().SceneFollower().SceneHasLights();
            },
            60000));
        ASSERT_TRUE(Settled());
    }
    // Nothing under way in the view for half a second.
    bool Settled(int ms = 120000) {
        QElapsedTimer idle;
        idle.start();
        return QTest::qWaitFor(
            [&] {
                if (view->FrameInFlight() || window->LitViewDrawing() ||
                    window->ProjectsAndViews().BrightnessChangePending())
                    idle.restart();
                return idle.elapsed() > 500;
            },
            ms);
    }

    tessavo::ui::ScriptedDialogs dialogs;
    ::ViewPanel* view = nullptr;
};

TEST_F(LitViewWindowTest, TheWindowAnswersWhileTheLitViewOfALargeRoomIsMade) {
    // The window's beat from the lighting tab's click until the photo is shown.
    QElapsedTimer clock;
    qint64 lastBeat = -1, longestGap = 0, shownAt = -1;
    QTimer beat;
    QObject scope;
    QObject::connect(&beat, &QTimer::timeout, &scope, [&] {
        const qint64 now = clock.elapsed();
        if (lastBeat >= 0 && shownAt < 0) longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });
    QObject::connect(view, &ViewPanel::frameShown, &scope, [&] {
        if (shownAt < 0 && window->GetRenderer()->LitPictureShown() && !window->LitViewDrawing())
            shownAt = clock.elapsed();
    });
    QLabel* name = window->ProjectsAndViews().ProjectNameBox();
    QLineEdit* editor = window->ProjectsAndViews().ProjectNameEditor();
    bool typedWhileMade = false;
    QObject::connect(editor, &QLineEdit::textEdited, &scope, [&] {
        if (editor->text() == QStringLiteral("Lit") && window->LitViewDrawing()) typedWhileMade = true;
    });
    clock.start();
    beat.start(10);
    // The lighting tab, then at once a double click on the project's name
    // and a name typed, as a person goes on while the photo is made.
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        QPushButton* tab = window->ProjectsAndViews().LightingTab();
        x.Click(Global(tab, tab->rect().center()));
        x.Pause(30);
        x.DoubleClick(Global(name, name->rect().center()));
        x.Pause(100);
        x.Type("Lit");
    }));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(editor->text(), QStringLiteral("Lit"));
    EXPECT_TRUE(typedWhileMade) << "the keys were taken only once the photo was shown";
    ASSERT_TRUE(Settled());
    beat.stop();
    ASSERT_GE(shownAt, 0) << "the photo was not shown";
    // Held, the beat would stop for the whole photo; a loaded machine's own
    // pauses are far shorter.
    EXPECT_GT(shownAt, 300) << "the photo was not long for the driver";
    EXPECT_LT(longestGap, shownAt / 2) << "the window stopped answering while the photo was made";
    Shot("lit_view_large_room");
}

TEST_F(LitViewWindowTest, TheBrightnessWhereTheBarStopsGivesThePhotoShown) {
    tessavo::ui::TrackBar* bar = window->ProjectsAndViews().BrightnessBar();
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        QPushButton* tab = window->ProjectsAndViews().LightingTab();
        x.Click(Global(tab, tab->rect().center()));
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->LitViewDrawing(); }, 5000));
    ASSERT_TRUE(bar->isVisible());
    const double first = bar->value();
    // While the photo is made: the bar clicked at its right end (a page
    // up), and moved on by the keys, in steps a quarter of a second apart,
    // each asking for a photo of its own.
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.Click(Global(bar, QPoint(bar->width() - 4, bar->height() / 2)));
        x.Pause(300);
        for (int i = 0; i < 3; ++i) {
            x.Key(XK_Right);
            x.Pause(300);
        }
    }));
    const double last = bar->value();
    ASSERT_GT(last, first + 3) << "the bar did not move";
    ASSERT_TRUE(Settled());

    // The photo shown is the one of where the bar stopped: the same as the
    // photo made at once now.
    TMyOpenGL* renderer = window->GetRenderer();
    EXPECT_FLOAT_EQ(photoFrontEnd.brightness, static_cast<float>(std::lround(last)) * 0.01f);
    ASSERT_TRUE(renderer->LitPictureShown());
    const QImage shown = renderer->CaptureJpeg()->Picture;
    ASSERT_FALSE(shown.isNull());
    renderer->State().SetLitView(true);
    ASSERT_TRUE(renderer->RenderLitScene());
    renderer->State().SetLitView(false);
    const QImage atOnce = renderer->CaptureJpeg()->Picture;
    ASSERT_EQ(shown.size(), atOnce.size());
    // Drawn in steps a few pixels may round the other way by one level (as
    // the photo's own test allows); a photo of another brightness differs by
    // more on every lit surface.
    const QImage a = shown.convertToFormat(QImage::Format_RGB32), b = atOnce.convertToFormat(QImage::Format_RGB32);
    std::size_t differing = 0;
    int most = 0;
    const std::size_t bytes = static_cast<std::size_t>(a.sizeInBytes());
    for (std::size_t i = 0; i < bytes; ++i) {
        const int d = std::abs(int(a.constBits()[i]) - int(b.constBits()[i]));
        differing += d != 0;
        most = std::max(most, d);
    }
    EXPECT_LE(most, 1) << "the photo shown is not the one of the bar's last brightness: " << differing << " of "
                       << bytes << " bytes differ";
    EXPECT_LT(differing, bytes / 500) << "bytes differ by one";
}

}  // namespace
