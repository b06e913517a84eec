// The lighting view through the front end on EGL: a furnished room of the
// document as the 3D view shows it turned into a photo (lights from the
// lamps' light points, the mirror reflecting, the camera the view shows, the
// plain pass when the lights are off), a single tile inserted into a tiled
// wall, what a capture saves while the photo shows, the capability probe, and
// the engine going with the view's context.
#include "tests/render/photo_room_fixture.h"

#include "geometry/Macierz.h"
#include "render/engine/GLSLRenderer.h"
#include "tests/document/tiles_fixture.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <QImage>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <chrono>
#include <utility>
#include <vector>

namespace {

using namespace photo_room;

// The eye above the near wall, looking down at the middle of the floor: both
// lamps' pools in view.
void LookDown(TMyOpenGL& view) { LookFromTo(view, Punkt(-2.0, -0.5, 2.3), Punkt(-2.0, 2.0, 0.0)); }

// The photo again into the view's framebuffer, with the plain pass in place
// of the light passes.
std::vector<std::uint8_t> PlainPass(TMyOpenGL& view, tessavo::test::HeadlessGL& gl, TTessavo2Render& front) {
    EXPECT_TRUE(view.MakeCurrent());
    renderSwitches.lightsOn = 0;
    front.RenderPhoto(view);
    return gl.readPixels();
}

int VisibleLayers(TMyOpenGL& view) {
    int n = 0;
    for (TObject3D* o : view.GetObjects())
        if (o && o->Visible)
            for (TObject3DLayer* l : o->Layers) n += l && l->Params.Visible ? 1 : 0;
    return n;
}

double MaxDifference(const QImage& a, const QImage& b) {
    double worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(double(p.red() - q.red())), std::abs(double(p.green() - q.green())),
                              std::abs(double(p.blue() - q.blue()))});
        }
    return worst;
}

TEST_F(PhotoRoomGL, TheLampsLightPointsLightTheRoom) {
    Furnish();
    LookDown(*View());
    ASSERT_TRUE(View()->RenderLitScene());
    EXPECT_TRUE(errors.empty()) << errors.front();
    const auto lit = Shown("lamps_lit");

    // One spot per light point, hanging at 2.4 m (a high one) and shining down.
    ASSERT_EQ(front.lightPoints.size(), 2u);
    ASSERT_EQ(photoSettings.lightCount, 2);
    const float xs[2] = {-1.2f, -2.8f};
    for (int i = 0; i < 2; ++i) {
        const swiatlo& l = photoSettings.lights[i];
        EXPECT_NEAR(l.position[0], xs[i], 1e-4);
        EXPECT_NEAR(l.position[1], 1.5f, 1e-4);
        EXPECT_NEAR(l.position[2], 2.4f, 1e-4);
        EXPECT_NEAR(l.direction[2], -1.0f, 1e-6);
        EXPECT_FLOAT_EQ(l.farPlane, 2.72f);
        EXPECT_EQ(l.directed, 1);
    }
    EXPECT_EQ(photoSettings.lights[2].on, 0) << "lights beyond the room's are left alone";
    EXPECT_FLOAT_EQ(photoSettings.brightness, 0.3f) << "the bar's position x 0.01";
    EXPECT_EQ(photoSettings.shadowMapSize, 256);
    EXPECT_NEAR(photoSettings.eyePosition[1], -0.5f, 1e-6);
    EXPECT_EQ(static_cast<int>(photoScene->objects.size()), VisibleLayers(*View()));

    const auto plain = PlainPass(*View(), *gl, front);
    Dump(plain, "lamps_plain");
    const Mean litUnder = At(lit, -1.2f, 1.5f, 0), litCorner = At(lit, -3.5f, 2.8f, 0);
    const Mean plainUnder = At(plain, -1.2f, 1.5f, 0), plainCorner = At(plain, -3.5f, 2.8f, 0);
    // The plain pass knows no lamps: the floor is as bright under them as in
    // the corner; the photo has a pool of light under each.
    EXPECT_NEAR(plainUnder.brightness(), plainCorner.brightness(), 8);
    EXPECT_GT(litUnder.brightness(), plainUnder.brightness() + 15);
    EXPECT_GT(litUnder.brightness() - litCorner.brightness(), plainUnder.brightness() - plainCorner.brightness() + 8);
}

// The lighting view drawn in steps (the window answering between them)
// is the photo drawn at once, to a level of a colour, however the view's other
// drawing and GL state come between the steps: the room with both lamps
// seen from above, across at the mirror, and without lamps.
TEST_F(PhotoRoomGL, ThePhotoDrawnInStepsIsThePhotoDrawnAtOnce) {
    struct Case {
        const char* name;
        bool lamps;
        bool across;
    };
    Furnish();
    for (const Case& c : {Case{"lamps_from_above", true, false}, Case{"lamps_at_the_mirror", true, true},
                          Case{"no_lamps", false, true}}) {
        SCOPED_TRACE(c.name);
        // Without lamps: theirs hidden, which neither light nor show.
        for (TObject3D* o : View()->GetObjects())
            if (o && !o->CircleGroups.empty()) o->Visible = c.lamps;
        c.across ? LookAcross() : LookDown(*View());

        ASSERT_TRUE(View()->RenderLitScene());
        const auto atOnce = gl->readPixels();
        Dump(atOnce, (std::string(c.name) + "_at_once").c_str());

        // Drawn in steps twice: with the view's drawing and a read of the
        // picture between the steps (each waiting for the driver), and with
        // nothing between them, the driver still drawing what a step handed
        // over when the next one comes.
        for (const bool readBetween : {true, false}) {
            SCOPED_TRACE(readBetween ? "read between the steps" : "nothing between the steps");
            // A frame of the room first: what the view showed before the photo.
            View()->Render(true, false);
            const auto room = gl->readPixels();
            ASSERT_NE(room, atOnce) << "the photo is not the room's frame";

            using Clock = std::chrono::steady_clock;
            ASSERT_EQ(View()->LitSceneStep(true, Clock::now()), TMyOpenGL::LitStep::More);
            int steps = 0;
            TMyOpenGL::LitStep step = TMyOpenGL::LitStep::More;
            while (step == TMyOpenGL::LitStep::More && steps < 100000) {
                // Between the steps: the view's own drawing of pictures, and GL
                // state far from what the photo draws with.
                if (readBetween && steps % 7 == 0) {
                    ASSERT_FALSE(View()->RenderToImage(false).isNull());
                }
                ASSERT_TRUE(View()->MakeCurrent());
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE);
                glDisable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(9.0f, 90.0f);
                glColor4f(0.9f, 0.1f, 0.4f, 0.3f);
                glActiveTexture(GL_TEXTURE2);
                glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
                // Until now: one piece a step, and a pass over the objects one
                // object a step.
                step = View()->LitSceneStep(false, Clock::now());
                glActiveTexture(GL_TEXTURE0);
                glDisable(GL_BLEND);
                glEnable(GL_DEPTH_TEST);
                glDepthMask(GL_TRUE);
                glDisable(GL_POLYGON_OFFSET_FILL);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                ++steps;
                if (readBetween && step == TMyOpenGL::LitStep::More) {
                    // Meanwhile the view shows what it showed.
                    ASSERT_EQ(gl->readPixels(), room) << "step " << steps;
                }
            }
            ASSERT_EQ(step, TMyOpenGL::LitStep::Done);
            EXPECT_GT(steps, 20) << "the photo was not drawn in steps";
            EXPECT_TRUE(View()->LitPictureShown());
            const auto stepped = gl->readPixels();
            Dump(stepped, (std::string(c.name) + "_in_steps").c_str());
            ASSERT_EQ(stepped.size(), atOnce.size());
            std::size_t differing = 0, first = 0;
            int most = 0;
            for (std::size_t i = 0; i < stepped.size(); ++i) {
                const int d = std::abs(int(stepped[i]) - int(atOnce[i]));
                if (d != 0 && differing++ == 0) first = i;
                most = std::max(most, d);
            }
            // Drawn a slice of one object at a time, a few pixels may round the
            // other way (by one level, here at most 70 bytes of 110,592); a pass
            // or a state lost between steps changes whole surfaces.
            EXPECT_LE(most, 1) << differing << " of " << stepped.size() << " bytes differ; the first at pixel "
                               << (first / 4) % kWidth << ", " << (first / 4) / kWidth << " (from below)";
            EXPECT_LT(differing, stepped.size() / 500) << "bytes differ by one";
        }
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// A photo under way in steps gives way to what draws into the view (a frame
// of the room, or the photo drawn at once) and to a change of the view's
// list of meshes; a step that begins another photo starts it anew.
TEST_F(PhotoRoomGL, APhotoInStepsEndsWhenTheViewDrawsMeanwhile) {
    Furnish();
    LookDown(*View());
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    for (const Case& c : {Case{"a frame of the room", [&] { View()->Render(true, false); }},
                          Case{"the photo at once", [&] { ASSERT_TRUE(View()->RenderLitScene()); }},
                          Case{"a mesh taken out of the view's list while the photo's scene is read",
                               [&] { ASSERT_TRUE(View()->DeleteObject(View()->GetObjects().back())); }}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(View()->LitSceneStep(true, Clock::now()), TMyOpenGL::LitStep::More);
        ASSERT_EQ(View()->LitSceneStep(false, Clock::now()), TMyOpenGL::LitStep::More);
        ASSERT_TRUE(View()->LitSceneUnderWay());
        c.meanwhile();
        const auto shown = gl->readPixels();
        EXPECT_EQ(View()->LitSceneStep(false, Clock::now() + std::chrono::seconds(30)), TMyOpenGL::LitStep::Failed);
        EXPECT_FALSE(View()->LitSceneUnderWay());
        EXPECT_EQ(gl->readPixels(), shown) << "the photo given up was drawn";
    }
    // Begun again, it is drawn whole.
    ASSERT_EQ(View()->LitSceneStep(true, Clock::now()), TMyOpenGL::LitStep::More);
    TMyOpenGL::LitStep step = TMyOpenGL::LitStep::More;
    for (int i = 0; i < 1000 && step == TMyOpenGL::LitStep::More; ++i)
        step = View()->LitSceneStep(false, Clock::now() + std::chrono::seconds(30));
    EXPECT_EQ(step, TMyOpenGL::LitStep::Done);
    EXPECT_TRUE(View()->LitPictureShown());
}

TEST_F(PhotoRoomGL, ARoomWithoutLampsIsThePlainPassAtTheUsersBrightness) {
    Furnish("LUSTRO", false);
    LookDown(*View());
    EXPECT_FALSE(doc->SceneFollower().SceneHasLights());
    // At 0.2 the ambient pass lights as the plain pass does, and with no
    // lights nothing is added to it.
    viewHost.brightness = 20;
    ASSERT_TRUE(View()->RenderLitScene());
    EXPECT_EQ(photoSettings.lightCount, 0);
    EXPECT_TRUE(front.lightPoints.empty());
    const auto dim = Shown("no_lamps_dim");
    const auto plain = PlainPass(*View(), *gl, front);
    for (const auto& p : {std::array<float, 3>{-2.0f, 1.5f, 0}, {-0.3f, 0.6f, 0}, {-2.7f, 2.2f, 0.4f}}) {
        const Mean a = At(dim, p[0], p[1], p[2]), b = At(plain, p[0], p[1], p[2]);
        EXPECT_NEAR(a.brightness(), b.brightness(), 2) << p[0] << " " << p[1];
        EXPECT_LT(a.brightness(), 200) << "the room is drawn, not the white background";
    }
    renderSwitches = RenderSwitches{};
    viewHost.brightness = 80;
    ASSERT_TRUE(View()->RenderLitScene());
    const auto bright = Shown("no_lamps_bright");
    EXPECT_GT(At(bright, -2.0f, 1.5f, 0).brightness(), At(dim, -2.0f, 1.5f, 0).brightness() + 30);
}

TEST_F(PhotoRoomGL, TheMirrorShowsTheBasketInFrontOfIt) {
    Furnish();
    LookAcross();
    ASSERT_TRUE(View()->RenderLitScene());
    const auto mirrored = Shown("mirror_on");
    // The basket's face towards the mirror (y 2.2) seen in the glass (y 2.97).
    const float seen[3] = {-2.7f, 2 * 2.97f - 2.2f, 0.4f};
    const Mean inGlass = At(mirrored, seen[0], seen[1], seen[2]);
    EXPECT_GT(inGlass.r - inGlass.g, 60) << inGlass.r << " " << inGlass.g << " " << inGlass.b;
    // Higher up, the glass shows the wall behind the eye, not the basket.
    const Mean above = At(mirrored, -2.3f, 2.97f, 1.15f);
    EXPECT_LT(above.r - above.g, 20);

    // The same glass under another name is no mirror.
    TObject3DLayer* glass = nullptr;
    for (TObject3D* o : View()->GetObjects())
        if (o && o->FindLayerByName("LUSTRO") >= 0) glass = o->Layer(o->FindLayerByName("LUSTRO"));
    ASSERT_NE(glass, nullptr);
    glass->SetName("TAFLA");
    ASSERT_TRUE(View()->RenderLitScene());
    const Mean plainGlass = At(Shown("mirror_off"), seen[0], seen[1], seen[2]);
    EXPECT_LT(plainGlass.r - plainGlass.g, 20) << "plain glass shows no basket";
}

// Where the frame shows red (the basket), as the mean pixel position.
Pixel RedCentre(const std::vector<std::uint8_t>& rgba, int width, int height) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (p[0] > 90 && p[0] > 2 * p[1] + 30 && p[0] > 2 * p[2] + 30) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    return n ? Pixel{sx / n, sy / n} : Pixel{-1, -1};
}

TEST_F(PhotoRoomGL, ThePhotoIsTakenFromTheCameraTheViewShows) {
    struct Case {
        const char* name;
        bool walk;
    };
    Furnish("TAFLA");  // a plain glass: the basket shows only once
    for (const Case c : {Case{"orbit", false}, Case{"walk", true}}) {
        FppCamera& walk = View()->GetParameters()->walkCamera;
        walk.active = c.walk;
        if (c.walk) {
            walk.x = -1.5f;
            walk.y = 0.4f;
            walk.z = 1.6f;
            walk.yaw = 20.0f;
            walk.pitch = 70.0f;
            View()->Render(true, false);
        } else {
            LookDown(*View());
        }
        const Pixel framed = RedCentre(gl->readPixels(), kWidth, kHeight);
        ASSERT_GE(framed.x, 0) << c.name << ": the basket is in the frame";
        ASSERT_TRUE(View()->RenderLitScene());
        const Pixel photographed = RedCentre(Shown(c.name), kWidth, kHeight);
        EXPECT_NEAR(photographed.x, framed.x, 1.5) << c.name;
        EXPECT_NEAR(photographed.y, framed.y, 1.5) << c.name;
        const Punkt eye = c.walk ? Punkt(walk.x, walk.y, walk.z) : View()->GetCamera().GetEye();
        EXPECT_NEAR(photoSettings.eyePosition[0], eye.x, 1e-5) << c.name;
        EXPECT_NEAR(photoSettings.eyePosition[2], eye.z, 1e-5) << c.name;
    }
    View()->GetParameters()->walkCamera.active = false;
}

TEST_F(PhotoRoomGL, WhatACaptureSavesWhileThePhotoShowsIsThePhoto) {
    Furnish();
    LookAcross();
    const QImage plainFrame = View()->CaptureJpeg()->Picture;
    ASSERT_TRUE(View()->RenderLitScene());
    const auto shownPixels = gl->readPixels();
    QImage shown = QImage(shownPixels.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGBX8888)
                       .mirrored()
                       .convertToFormat(QImage::Format_RGB888);
    const std::unique_ptr<TViewJpeg> capture = View()->CaptureJpeg();
    ASSERT_EQ(capture->Picture.size(), shown.size());
    EXPECT_EQ(MaxDifference(capture->Picture, shown), 0) << "the photo on screen, pixel for pixel";
    EXPECT_GT(MaxDifference(capture->Picture, plainFrame), 40) << "not the ordinary frame";

    // Saved as JPEG and read back: the photo, give or take the compression.
    tessavo::test::TempDir folder;
    const std::filesystem::path file = folder / "photo.jpg";
    ASSERT_TRUE(capture->SaveToFile(file));
    const QImage saved(QFile::decodeName(file.c_str()));
    ASSERT_EQ(saved.size(), shown.size());
    double total = 0;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            total += std::abs(saved.pixelColor(x, y).lightness() - shown.pixelColor(x, y).lightness());
    EXPECT_LT(total / (saved.width() * saved.height()), 3.0);

    // The next ordinary frame ends the photo: a capture is that frame again.
    View()->Render(true, false);
    EXPECT_LT(MaxDifference(View()->CaptureJpeg()->Picture, plainFrame), 3);
}

// A driver that offers GL 1.3 and nothing more.
class OldDriver : public GLFeatureSource {
public:
    void version(int& major, int& minor) const override {
        major = 1;
        minor = 3;
    }
    bool hasExtension(const char*) const override { return false; }
    bool coreProfile() const override { return false; }
};

TEST_F(PhotoRoomGL, WithoutSupportNothingIsPreparedOrDrawn) {
    Furnish();
    LookAcross();
    EXPECT_TRUE(front.CheckSupport()) << "this Mesa offers what photos need";
    EXPECT_TRUE(front.supported);

    // Supported, but nothing prepared for this view: the frame is left alone.
    const auto before = gl->readPixels();
    ASSERT_TRUE(View()->MakeCurrent());
    front.RenderPhoto(*View());
    EXPECT_EQ(gl->readPixels(), before);
    EXPECT_EQ(photoEngine, nullptr);

    OldDriver old;
    SetGLFeatureSource(&old);
    EXPECT_FALSE(front.CheckSupport());
    EXPECT_FALSE(front.IsSupported());
    auto* scene = photoScene.get();
    photoSettings.lightCount = 7;
    EXPECT_FALSE(front.PrepareScene(*View()));
    EXPECT_EQ(photoScene.get(), scene) << "the last scene stays";
    EXPECT_EQ(photoSettings.lightCount, 7);
    EXPECT_TRUE(front.lightPoints.empty());
    EXPECT_EQ(photoEngine, nullptr) << "no set-up ran";
    front.RenderPhoto(*View());
    EXPECT_EQ(gl->readPixels(), before);
    // The view says so in the status line and shows no photo.
    EXPECT_FALSE(View()->RenderLitScene());
    ASSERT_FALSE(viewHost.hints.empty());
    EXPECT_EQ(viewHost.hints.back(), 272);
    photoSettings.lightCount = 0;
}

TEST_F(PhotoRoomGL, TheEngineGoesWithTheViewsContext) {
    Furnish();
    LookAcross();
    ASSERT_TRUE(View()->RenderLitScene());
    const QImage first = View()->CaptureJpeg()->Picture;
    ASSERT_NE(photoEngine, nullptr);

    // The context is lost: the engine is forgotten (no GL call), and the next
    // photo sets a new one up and looks the same.
    View()->ForgetGLObjects();
    EXPECT_EQ(photoEngine, nullptr);
    View()->Render(true, false);
    ASSERT_TRUE(View()->RenderLitScene());
    ASSERT_NE(photoEngine, nullptr);
    EXPECT_LE(MaxDifference(View()->CaptureJpeg()->Picture, first), 2);

    // Another view's photo: the engine of the first is not used for it.
    viewtest::RecordingHost otherHost;
    auto other = std::make_unique<TMyOpenGL>(*surface, kWidth, kHeight);
    other->SetPhotoHook(&front);
    ASSERT_TRUE(other->MakeCurrent());
    front.RenderPhoto(*other);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Nothing is prepared"), std::string::npos);
    other.reset();  // not the engine's view: nothing freed
    EXPECT_NE(photoEngine, nullptr);
    // The view goes with its context current: the engine is freed with it
    // (TearDown checks).
}

TEST_F(PhotoRoomGL, LightPointsBeyondWhatTheEngineHoldsAreLeftOut) {
    auto lamp = LampModel();
    lamp->CircleGroups[0].assign(kMaxPhotoLights + 3, CCircle{{150, 150, 0}, 40, {0, 0, 1}});
    Place(Catalogue("lamp", std::move(lamp)), 2000, 1500, 2400.0f);
    doc->SceneFollower().RebuildScene();
    LookDown(*View());
    front.shadowMapSize = 16;
    ASSERT_TRUE(View()->RenderLitScene());
    EXPECT_EQ(front.lightPoints.size(), static_cast<std::size_t>(kMaxPhotoLights + 3));
    EXPECT_EQ(photoSettings.lightCount, kMaxPhotoLights);
    ASSERT_NE(photoEngine, nullptr);
    EXPECT_EQ(photoEngine->lightCount, kMaxPhotoLights);
}

// The photo room's set-up over the tiles fixture: the tile catalogue loaded,
// the front end the view's photo hook, small maps and targets.
class PhotoTilesGL : public tilestest::TilesGL {
protected:
    static constexpr int kWidth = 192;
    static constexpr int kHeight = 144;

    PhotoTilesGL() : TilesGL(kWidth, kHeight) {}

    void SetUp() override {
        TilesGL::SetUp();
        if (HasFatalFailure()) return;
        SetRenderLogSink([this](bool isError, const std::string& text) { (isError ? errors : debug).push_back(text); });
        front.shadowMapSize = 256;
        front.renderTargetSize = 256;
        viewHost.brightness = 30;
        View()->SetHost(&viewHost);
        View()->SetPhotoHook(&front);
    }
    void TearDown() override {
        doc.reset();  // the view goes with its context current: the engine with it
        EXPECT_EQ(photoEngine, nullptr);
        photoScene.reset();
        SetRenderLogSink({});
        renderSwitches = RenderSwitches{};
        TilesGL::TearDown();
    }

    // The world point (metres) at the middle of a layer of a mesh the view places.
    std::array<float, 3> MiddleOf(const TObject3D& mesh, const TObject3DLayer& layer) {
        double x = 0, y = 0, z = 0;
        int n = 0;
        for (const auto& face : layer.Faces())
            for (const Point3& c : face->Corners()) {
                x += c.x;
                y += c.y;
                z += c.z;
                ++n;
            }
        std::array<float, 3> p = {static_cast<float>(x / n * 0.001), static_cast<float>(y / n * 0.001),
                                  static_cast<float>(z / n * 0.001)};
        if (const double* world = View()->GetWorldMatrix(&mesh)) TransformPointByMatrix(world, p.data());
        return p;
    }

    // The eye 1.2 m out from the far wall (scene y 3), level with a point on it.
    void Facing(const std::array<float, 3>& p) {
        LookFromTo(*View(), Punkt(p[0], 1.8, p[2] + 0.1), Punkt(p[0], p[1], p[2]));
    }

    std::vector<std::uint8_t> Shown(const char* name) {
        std::vector<std::uint8_t> pixels = gl->readPixels();
        DumpPhoto(pixels, kWidth, kHeight, name);
        return pixels;
    }
    // Mean colour around where the photo's camera shows a world point.
    static Mean At(const std::vector<std::uint8_t>& pixels, const std::array<float, 3>& p) {
        return photo_test::RegionMean(pixels, kWidth, kHeight, photo_test::Project(p[0], p[1], p[2], kWidth, kHeight),
                                      2);
    }
    // The same for the 3D view's own frame.
    Mean InView(const std::array<float, 3>& p) {
        const std::vector<std::uint8_t> pixels = Shown("insert_view");
        FotoRender saved = photoSettings;
        View()->GetFrameMatrices(photoSettings.cameraProjection, photoSettings.cameraModelview);
        const Mean m = At(pixels, p);
        photoSettings = saved;
        return m;
    }

    TTessavo2Render front;
    viewtest::RecordingHost viewHost;
    std::vector<std::string> debug, errors;
};

// A red tile put into a cell of the far wall's white tiles shows red in the
// photo, as the 3D view shows it, with and without a lamp.
TEST_F(PhotoTilesGL, AnInsertedTileShowsItsPicture) {
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const int far = 2;
    Lay(far, "SCIANA_PLYTKI", Tile("White"));
    TTileObject3DLayer* insert = Insert(far, "SCIANA_PLYTKI", 4, 3, Tile("Decor"));
    ASSERT_NE(insert, nullptr);
    // Its picture is laid once over it, upright, for the view and the photo
    // alike (its face starts at the bottom corner, the zone's at the top).
    ASSERT_EQ(insert->FaceCount(), 1);
    const TFaceRef face = insert->Face(0);
    for (int k = 0; k < 4; ++k) {
        const int next = (k + 1) % 4;
        const double du = face.TexCoord(next).u - face.TexCoord(k).u;
        const double dv = face.TexCoord(next).v - face.TexCoord(k).v;
        const double dz = (face.Corner(next).z - face.Corner(k).z) / 100.0;  // a 100 mm tile
        EXPECT_NEAR(std::abs(du) + std::abs(dv), 1.0, 1e-3) << "edge " << k;
        EXPECT_NEAR(dv, dz, 1e-3) << "edge " << k << ": up the wall is up the picture";
    }

    for (const bool lamp : {false, true}) {
        SCOPED_TRACE(lamp ? "lamp" : "no lamp");
        if (lamp) {
            Place(Catalogue("lamp", photo_room::LampModel()), 2000, 2000, 2400.0f);
            doc->SceneFollower().RebuildScene();
            ASSERT_TRUE(OnMesh(far, insert));
        }
        View()->Render(true, false);
        const std::array<float, 3> tile = MiddleOf(*Mesh(far), *insert);
        ASSERT_NEAR(tile[1], 3.0f, 0.01f) << "on the far wall";
        // 200 mm to the side of it: the white tiles around it.
        const std::array<float, 3> beside = {tile[0] + 0.2f, tile[1], tile[2]};
        Facing(tile);
        const Mean viewed = InView(tile);
        ASSERT_GT(viewed.r, viewed.g + 60) << "the 3D view shows the tile red";

        ASSERT_TRUE(View()->RenderLitScene());
        EXPECT_TRUE(errors.empty()) << errors.front();
        const auto photo = Shown(lamp ? "insert_lamp" : "insert");
        const Mean red = At(photo, tile), white = At(photo, beside);
        EXPECT_GT(white.brightness(), 60) << "the white tiles are lit";
        EXPECT_GT(red.r, red.g + 40) << red.r << " " << red.g << " " << red.b;
        EXPECT_GT(red.r, white.r * 0.5) << "red, not black";
    }
}

// A tiled floor shines: in front of a tile inserted into the lowest row it
// reflects the tile's red, not a dark patch.
TEST_F(PhotoTilesGL, TheFloorReflectsAnInsertedTilesPicture) {
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const int far = 2;
    Lay(far, "SCIANA_PLYTKI", Tile("White"));
    TTileObject3DLayer* insert = Insert(far, "SCIANA_PLYTKI", 0, 3, Tile("Decor"));
    ASSERT_NE(insert, nullptr);
    LayOnFloor(0, Tile("Sand"));
    View()->Render(true, false);
    const std::array<float, 3> tile = MiddleOf(*Mesh(far), *insert);
    // The eye 1 m out from the wall and 0.6 m up, looking at its foot.
    LookFromTo(*View(), Punkt(tile[0], 2.0, 0.6), Punkt(tile[0], tile[1], 0.0));
    ASSERT_TRUE(View()->RenderLitScene());
    const auto photo = Shown("insert_reflected");
    // Where the floor shows the tile's middle and the white tile beside it.
    const std::array<float, 3> mirrored = {tile[0], tile[1], -tile[2]};
    const std::array<float, 3> beside = {tile[0] + 0.2f, tile[1], -tile[2]};
    const Mean red = At(photo, mirrored), white = At(photo, beside);
    EXPECT_GT(red.r - red.g, white.r - white.g + 8) << red.r << " " << red.g << " " << red.b;
    // A red tile reflects about as much red as a white one: no dark patch.
    EXPECT_GT(red.r, white.r - 20) << "no dark patch";
}

// Keys of a tile (turn, grout width, grout colour) on every band of the
// walls and on the floor, each of its own, and pictures uneven enough that
// a wrong turn or a lost grout shows.
class PhotoKeysGL : public PhotoTilesGL {
protected:
    void SetUp() override {
        PhotoTilesGL::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& [name, size] : {std::pair{"Blue", QSize(128, 256)}, std::pair{"Sand", QSize(128, 128)}}) {
            TTile* tile = Tile(name);
            *tile->textureBitmap = QImage(size, QImage::Format_RGB32);
            QImage& picture = *tile->textureBitmap;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb(x < picture.width() / 3 ? 230 : 40, 40 + (y * 200) / picture.height(),
                                                ((x / 4 + y / 4) % 2) * 160 + 40));
        }
        BuildRoom();
        doc->SceneFollower().RebuildScene();
    }

    // Every wall's three bands of "Blue", lying and standing, keyed by each
    // of the four turns, with grout of 4 to 12 pixels of a colour no other
    // band has; the floor of "Sand" keyed by half a turn, its grout red.
    void LayKeys() {
        for (int w = 0; w < 4; ++w) {
            TWallTileLayout layout;
            layout.bottomHeight = 900;
            layout.middleHeight = 600;
            for (int b = 0; b < 3; ++b) {
                layout.angles[b] = (w + b) % 2 ? 90 : 0;
                layout.grouts[b] = 4 + 4 * ((w + b) % 3);
                layout.keyAngles[b] = 90 * ((w + b) % 4);
                layout.colours[b] = 0x30 * (w + 1) | (0x50 * b) << 8 | (0xF0 - 0x30 * w) << 16;
                layout.tiles[b] = Tile("Blue");
            }
            layout.bandNames[0] = "SCIANA_PLYTKI";
            layout.bandNames[1] = "SCIANA_DECOR";
            layout.bandNames[2] = "SCIANA_KOLOR";
            ASSERT_TRUE(doc->Edits().ApplyWallTileLayout(Wall(w), layout)) << w;
        }
        LayOnFloor(0, Tile("Sand"));
        ASSERT_TRUE(doc->Edits().ApplyZoneTileLayout(FloorZone(0), Tile("Sand"), 180, 0.0f, 6, 0x0000FF));
        doc->SceneFollower().RebuildScene();
        View()->Render(true, false);
        // What the view draws: keys of their own, lying and standing, grouted.
        std::set<int> keys, turns;
        for (TObject3D* o : View()->GetObjects())
            for (TObject3DLayer* layer : o ? o->Layers : std::vector<TObject3DLayer*>{})
                if (layer && layer->Params.Visible && layer->Params.TextureManager &&
                    TTextureManager::IsTileKey(layer->Params.TextureId)) {
                    const TTextureLook look = layer->Params.TextureManager->Look(layer->Params.TextureId);
                    ASSERT_GT(look.name, 0);
                    ASSERT_TRUE(look.grouted);
                    keys.insert(layer->Params.TextureId);
                    turns.insert(look.turn);
                }
        EXPECT_GE(keys.size(), 13u);
        EXPECT_EQ(turns, (std::set<int>{0, 1, 2, 3}));
    }

    // Into the corner of the far wall, two walls and the floor in view.
    void LookIntoTheCorner() { LookFromTo(*View(), Punkt(-1.0, 0.8, 1.4), Punkt(-3.4, 2.6, 0.7)); }

    std::vector<std::uint8_t> PhotoAtOnce(const char* name) {
        EXPECT_TRUE(View()->RenderLitScene());
        return Shown(name);
    }
    std::vector<std::uint8_t> PhotoInSteps(const char* name) {
        using Clock = std::chrono::steady_clock;
        View()->Render(true, false);
        TMyOpenGL::LitStep step = View()->LitSceneStep(true, Clock::now());
        for (int steps = 0; step == TMyOpenGL::LitStep::More && steps < 100000; ++steps)
            step = View()->LitSceneStep(false, Clock::now());
        EXPECT_EQ(step, TMyOpenGL::LitStep::Done);
        return Shown(name);
    }

    // 2D textures of w x h among the GL names below the next one: what holds
    // tile pictures of that size.
    int TexturesOfSize(int w, int h) {
        GLuint next = 0;
        glGenTextures(1, &next);
        glDeleteTextures(1, &next);
        int n = 0;
        for (GLuint id = 1; id < next + 64; ++id) {
            if (!glIsTexture(id)) continue;
            glBindTexture(GL_TEXTURE_2D, id);
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            // A cube map's name does not bind as a 2D texture.
            if (glGetError() != GL_NO_ERROR || static_cast<GLuint>(bound) != id) continue;
            GLint tw = 0, th = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
            if (tw == w && th == h) ++n;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return n;
    }
};

// The photo binds the pictures the 3D view uploaded once for all the keys of
// a tile: a room of many keys costs it no picture of its own for each.
TEST_F(PhotoKeysGL, APhotoOfManyKeysUploadsNoPictureForAKey) {
    LayKeys();
    LookIntoTheCorner();
    ASSERT_TRUE(View()->MakeCurrent());
    // "Blue" is 128 x 256 pixels, framed in its grout as much in GL; "Sand"
    // 128 x 128.
    const int blue = TexturesOfSize(128, 256), sand = TexturesOfSize(128, 128);
    ASSERT_GE(blue, 1) << "the 3D view shows the walls' tile";
    ASSERT_GE(sand, 1) << "the 3D view shows the floor's tile";
    for (const bool lamp : {false, true}) {
        SCOPED_TRACE(lamp ? "lamp" : "no lamp");
        if (lamp) {
            Place(Catalogue("lamp", photo_room::LampModel()), 2000, 1500, 2400.0f);
            doc->SceneFollower().RebuildScene();
            LookIntoTheCorner();
        }
        PhotoAtOnce("keys");
        PhotoInSteps("keys_in_steps");
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_TRUE(View()->MakeCurrent());
        EXPECT_EQ(TexturesOfSize(128, 256), blue);
        EXPECT_EQ(TexturesOfSize(128, 128), sand);
    }
}

// The textures the photo was shown before the keys shared their picture:
// each key's picture turned and framed in its grout, uploaded on its own
// (what the texture manager's OwnPixels still makes), bound as it is.
class OwnPicturesOfKeys final : public TTextureSource {
public:
    explicit OwnPicturesOfKeys(TTextureManager& manager) : manager_(manager) {}
    int GetTexture(const std::string& remote, const std::string& local, std::int32_t colour,
                   bool downloadOnly) override {
        return manager_.GetTexture(remote, local, colour, downloadOnly);
    }
    std::string GetTextureNameOf(const int* glId) const override { return manager_.GetTextureNameOf(glId); }
    void Bind(int glId) override { manager_.Bind(glId); }
    void Unbind() override { manager_.Unbind(); }
    TTextureLook Look(int glId) const override { return TTextureLook{manager_.OwnPixels(glId)}; }

private:
    TTextureManager& manager_;
};

// Turned and grouted keys look in the photo as their own pictures made them
// look, with the lamps' programs and without, and the photo drawn in steps
// is the photo drawn at once.
TEST_F(PhotoKeysGL, TurnedAndGroutedKeysLookAsTheirOwnPicturesDid) {
    LayKeys();
    // The photo as it was: the view's layers ask for their looks through
    // the own pictures while it is taken.
    TTextureManager& manager = *View()->GetTextureManager();
    OwnPicturesOfKeys own(manager);
    auto photoOfOwnPictures = [&](const char* name) {
        std::vector<std::pair<TObject3DLayer*, TTextureSource*>> swapped;
        for (TObject3D* o : View()->GetObjects())
            for (TObject3DLayer* layer : o ? o->Layers : std::vector<TObject3DLayer*>{})
                if (layer && layer->Params.TextureManager == &manager) {
                    swapped.emplace_back(layer, layer->Params.TextureManager);
                    layer->Params.TextureManager = &own;
                }
        const auto pixels = PhotoAtOnce(name);
        for (const auto& [layer, source] : swapped) layer->Params.TextureManager = source;
        return pixels;
    };
    // How many bytes differ, by how much at most and on average.
    struct Difference {
        std::size_t bytes = 0;
        int most = 0;
        double mean = 0.0;
    };
    auto difference = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        Difference d;
        long sum = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const int e = std::abs(int(a[i]) - int(b[i]));
            d.bytes += e != 0;
            d.most = std::max(d.most, e);
            sum += e;
        }
        d.mean = a.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(a.size());
        return d;
    };
    for (const bool lamp : {false, true}) {
        SCOPED_TRACE(lamp ? "lamp" : "no lamp");
        if (lamp) {
            Place(Catalogue("lamp", photo_room::LampModel()), 2000, 1500, 2400.0f);
            doc->SceneFollower().RebuildScene();
        }
        LookIntoTheCorner();
        const auto shared = PhotoAtOnce(lamp ? "keys_lamp" : "keys");
        const auto ownPictures = photoOfOwnPictures(lamp ? "keys_own_pictures_lamp" : "keys_own_pictures");
        const auto stepped = PhotoInSteps(lamp ? "keys_lamp_in_steps" : "keys_in_steps");
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_EQ(shared.size(), ownPictures.size());
        // The shared picture holds the picture framed in black and the frame
        // apart: where the picture meets its grout the scaling's filter rings
        // past either side, and each half is held to 0..255 and rounded on
        // its own; a turn turns the coordinates, not the texels. The own
        // pictures' photo differs by a few levels along the grout's edges and
        // by a level here and there (here 10 % of the bytes, at most 6
        // levels, 0.13 on average); a lost or wrong grout, a wrong turn or
        // a state left for the next surface changes whole lines and surfaces.
        const Difference fromOwn = difference(shared, ownPictures);
        EXPECT_LE(fromOwn.most, 8) << fromOwn.bytes << " of " << shared.size() << " bytes differ";
        EXPECT_LE(fromOwn.mean, 0.25) << fromOwn.bytes << " of " << shared.size() << " bytes differ";
        // Drawn a slice of one object at a time, a few pixels may round the
        // other way, as in any photo drawn in steps.
        const Difference fromSteps = difference(stepped, shared);
        EXPECT_LE(fromSteps.most, 1);
        EXPECT_LT(fromSteps.bytes, shared.size() / 500) << "bytes differ by one";
    }
}

}  // namespace
