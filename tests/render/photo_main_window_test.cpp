// The lighting view in the whole program against the sample catalogue: the
// program hands its photo renderer to the view, the lighting command shows
// the lit room in the view (a lamp's light on the floor under it, the
// brightness bar shown), the bar renders it again brighter, a picture saved
// meanwhile is the frame on screen, and the next ordinary frame ends it.
// Under xvfb-run.
#include "tests/app/program_fixture.h"

#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "platform/gl/Offscreen.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ValueControls.h"
#include "render/PhotoEntry.h"
#include "render/frontend/Tessavo2Render.h"
#include "resources/Tlumaczenie.h"
#include "sample-catalogue/Models.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <memory>
#include <span>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

// The sample catalogue's ceiling lamp, its model file read as the program
// reads it (with the light point under its shade).
class LampElement : public TElement {
public:
    LampElement() {
        const std::string bytes = tessavo::sample::EncodeModel(tessavo::sample::CeilingLamp());
        auto model = std::make_unique<TObject3D>();
        ok = model->ParseDwx(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) &&
             model->CircleGroups.size() == 1 && model->CircleGroups[0].size() == 1;
        model->Name = "lamp_disco_40";
        Name = "Ceiling lamp";
        GetBaseData()->Name = Name;
        GetBaseData()->SetSize(model->NativeSize.x, model->NativeSize.y, model->NativeSize.z);
        model_ = std::move(model);
    }
    bool LoadModel() override { return false; }
    bool ok = false;
};

// What the view's panel shows now: its framebuffer resolved into a picture
// (reading it does not paint, which would end the lighting view).
QImage PanelFrame(ViewPanel& panel, TMyOpenGL& view) {
    if (!view.MakeCurrent()) return {};
    const tessavo::gl::Surface& surface = panel.Surface();
    tessavo::gl::Offscreen copy;
    if (!copy.create(surface.width(), surface.height())) return {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.framebuffer());
    glBlitFramebuffer(0, 0, surface.width(), surface.height(), 0, 0, surface.width(), surface.height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    QImage picture = copy.toImage().convertToFormat(QImage::Format_RGB888);
    copy.release();
    view.MakeCurrent();
    return picture;
}

double MeanLightness(const QImage& picture, QPoint centre, int radius) {
    double sum = 0;
    int n = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (picture.rect().contains(x, y)) {
                sum += picture.pixelColor(x, y).lightness();
                ++n;
            }
    return n ? sum / n : -1;
}

// Where the view's camera shows a world point, in picture pixels (top row 0).
QPoint Projected(TMyOpenGL& view, const Punkt& p) {
    double projection[16], modelview[16];
    view.GetFrameMatrices(projection, modelview);
    double e[4], c[4];
    for (int r = 0; r < 4; ++r) e[r] = modelview[r] * p.x + modelview[4 + r] * p.y + modelview[8 + r] * p.z + modelview[12 + r];
    for (int r = 0; r < 4; ++r) c[r] = projection[r] * e[0] + projection[4 + r] * e[1] + projection[8 + r] * e[2] + projection[12 + r] * e[3];
    const double x = (c[0] / c[3] + 1.0) * 0.5 * view.GetWidth();
    const double y = (c[1] / c[3] + 1.0) * 0.5 * view.GetHeight();
    return {int(std::lround(x)), view.GetHeight() - 1 - int(std::lround(y))};
}

class LightingViewTest : public ProgramTest {
protected:
    ~LightingViewTest() override { program.Shutdown(); }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
};

TEST_F(LightingViewTest, TheLightingCommandShowsTheLitRoomAndASavedPictureIsThatFrame) {
    ScriptedDialogs dialogs;
    ASSERT_FALSE(program.Start({SampleServer::Get().ServerArgument()}).has_value());
    window = program.MainForm();
    ASSERT_NE(window, nullptr);
    tessavo::tools::TWallsEditor1* editor = WaitForStartWindow(*window);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->Image18, Qt::LeftButton);  // the room as the window proposes it
    ASSERT_TRUE(WaitForEditing(*window));

    // The program handed its photo renderer to the view, and this Mesa runs it.
    TObjectsManager& document = *TTessavoMainForm1TestAccess::Document(*window);
    TMyOpenGL* view = document.SceneFollower().GetRenderer();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetPhotoHook(), static_cast<TPhotoHook*>(&photoFrontEnd));
    EXPECT_TRUE(window->ProjectsAndViews().PhotoRenderSupported());
    EXPECT_EQ(window->ProjectsAndViews().LightingTab()->toolTip(), _TLUM.GetText(320));

    // A lamp 0.3 m below the ceiling in the middle of the room.
    LampElement lamp;
    ASSERT_TRUE(lamp.ok);
    const TWallSegment* wall = document.Edits().Model().Walls()->GetSegment(0u);
    ASSERT_NE(wall, nullptr);
    const Punkt centre = document.ComputeRoomCentre();
    float px = 0, py = 0;
    document.SceneFollower().WorldToPlanPoint(centre, px, py);
    TElementEx* placed = document.Edits().AddElement(&lamp, false, false);
    ASSERT_NE(placed, nullptr);
    placed->X = px;
    placed->Y = py;
    placed->Elevation = wall->Height - 380.0f;
    document.SceneFollower().RebuildScene();
    ASSERT_TRUE(document.SceneFollower().SceneHasLights());

    // From above one corner, looking down across the floor.
    Kamera& camera = view->GetCamera();
    camera.SetEye(Punkt(centre.x + 1.0, centre.y - 1.2, wall->Height * 0.001 - 0.4));
    Punkt direction = Punkt(centre.x, centre.y + 0.3, 0.0) - camera.GetEye();
    camera.SetDistance(Length(direction));
    Normalize(direction);
    camera.SetDirection(direction);
    camera.UpdateUpVector();
    // The room's pictures came on the download module's worker.
    ASSERT_TRUE(WaitForArrivals());
    // The settled ordinary frame: the view's first frame after a change of
    // its scene is shaded differently from the ones that follow.
    // A frame asked for while the last is still on its way to the screen is
    // drawn once that one is shown: the panel's grab waits for both.
    ViewPanel& panel = *window->View();
    view->Render(true, false);
    panel.grabFramebuffer();
    view->Render(true, false);
    panel.grabFramebuffer();
    const QImage plain = PanelFrame(panel, *view);
    ASSERT_FALSE(plain.isNull());
    const QPoint underLamp = Projected(*view, Punkt(centre.x, centre.y, 0.0));
    ASSERT_TRUE(plain.rect().contains(underLamp));

    // F1's command: no question (the room has a light), the photo in the view.
    // The photo is drawn in steps, the window answering meanwhile.
    const auto photoShown = [&] {
        return QTest::qWaitFor([&] { return !window->LitViewDrawing() && !panel.FrameInFlight(); }, 60000);
    };
    window->onLightsOn();
    ASSERT_TRUE(photoShown());
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(document.SceneFollower().Scene().LitViewShown());
    EXPECT_TRUE(window->ProjectsAndViews().BrightnessControls()->isVisible()) << "the brightness bar";
    ASSERT_NE(photoEngine, nullptr);
    EXPECT_EQ(photoSettings.lightCount, 1);
    const QImage lit = PanelFrame(panel, *view);
    lit.save(QDir::current().absoluteFilePath(QStringLiteral("lighting_view_frame.png")));
    window->screen()->grabWindow(0).save(QDir::current().absoluteFilePath(QStringLiteral("lighting_view_window.png")));
    double changed = 0;
    for (int y = 0; y < lit.height(); ++y)
        for (int x = 0; x < lit.width(); ++x) changed += lit.pixelColor(x, y) != plain.pixelColor(x, y);
    EXPECT_GT(changed / (lit.width() * lit.height()), 0.3) << "the photo, not the ordinary frame";
    const double dimLight = MeanLightness(lit, underLamp, 4);

    // A picture saved now is the frame on screen.
    TempDir folder;
    const std::unique_ptr<TViewJpeg> capture = view->CaptureJpeg();
    ASSERT_TRUE(capture->SaveToFile(folder / "lit.jpg"));
    const QImage saved(q(folder / "lit.jpg"));
    ASSERT_EQ(saved.size(), lit.size());
    double difference = 0;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            difference += std::abs(saved.pixelColor(x, y).lightness() - lit.pixelColor(x, y).lightness());
    EXPECT_LT(difference / (saved.width() * saved.height()), 3.0);
    EXPECT_TRUE(document.SceneFollower().Scene().LitViewShown()) << "saving a picture does not end the lighting view";

    // The brightness bar: one more photo 250 ms after it moves, brighter.
    window->ProjectsAndViews().BrightnessBar()->setValue(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ProjectsAndViews().BrightnessChangePending(); }, 5000));
    ASSERT_TRUE(photoShown());
    const QImage brighter = PanelFrame(panel, *view);
    EXPECT_GT(MeanLightness(brighter, underLamp, 4), dimLight + 20);

    // The next ordinary frame ends it.
    view->Render(true, false);
    panel.grabFramebuffer();
    EXPECT_FALSE(document.SceneFollower().Scene().LitViewShown());
    EXPECT_NEAR(MeanLightness(PanelFrame(panel, *view), underLamp, 4), MeanLightness(plain, underLamp, 4), 2.0);
}

}  // namespace
