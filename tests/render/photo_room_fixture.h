#pragma once
// A furnished room for the front end's photos: the document fixture's room of
// 4 x 3 m (scene x from -4 to 0, y from 0 to 3, walls 2.6 m high) with two
// ceiling lamps whose models carry a light point, a mirror on the far wall and
// a red basket standing in front of it, seen from the near corner. The front
// end is the view's photo hook, with small maps and targets.
//
// TESSAVO_PHOTO_DUMP=<folder> writes the pictures named in Dump() as PNGs.
#include "model3d/Object3D.h"
#include "render/PhotoEntry.h"
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"
#include "render/engine/GLFeatures.h"
#include "render/engine/RenderSwitches.h"
#include "render/frontend/Tessavo2Render.h"
#include "tests/document/document_fixture.h"
#include "tests/render/photo_fixtures.h"
#include "tests/view3d/view_fixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace photo_room {

using doctest::P;
using photo_test::Mean;
using photo_test::Pixel;

// A lamp hanging from the ceiling: a shade with one light point in the middle
// of its underside, shining down.
inline std::unique_ptr<TObject3D> LampModel() {
    auto m = doctest::SlabModel("lamp", {"PODSTAWA", "KLOSZ"}, 300, 300, 100);
    m->GroupNames = {"SWIATLO"};
    m->CircleGroups = {{CCircle{{150, 150, 0}, 40, {0, 0, 1}}}};
    return m;
}

// A mirror of 1000 x 800 mm: the glass facing -y in front of a thin frame.
inline std::unique_ptr<TObject3D> MirrorModel(const std::string& glassLayer) {
    auto m = std::make_unique<TObject3D>();
    m->Name = "mirror";
    TObject3DLayer* frame = m->AddNewLayer();
    frame->SetName("RAMA");
    frame->Params.Color[0] = frame->Params.Color[1] = frame->Params.Color[2] = 0.3f;
    doctest::AddBox(frame, 0, 5, 0, 1000, 20, 800);
    TObject3DLayer* glass = m->AddNewLayer();
    glass->SetName(glassLayer);
    glass->Params.Color[0] = glass->Params.Color[1] = glass->Params.Color[2] = 0.75f;
    glass->AddQuad(P(20, 0, 20), P(980, 0, 20), P(980, 0, 780), P(20, 0, 780));
    m->MeasureExtent();
    return m;
}

inline std::unique_ptr<TObject3D> BasketModel() {
    auto m = doctest::SlabModel("basket", {"KOSZ"}, 400, 400, 800);
    m->Layers[0]->Params.Color[0] = 0.9f;
    m->Layers[0]->Params.Color[1] = m->Layers[0]->Params.Color[2] = 0.1f;
    return m;
}

// The view's eye at `eye` looking at `target` with a 60 degree field of
// view, and a frame drawn.
inline void LookFromTo(TMyOpenGL& view, const Punkt& eye, const Punkt& target) {
    view.GetCamera().LookAt(eye, target, 60.0);
    view.Render(true, false);
}

// The picture as <name>.png in the folder TESSAVO_PHOTO_DUMP names, if any.
inline void DumpPhoto(const std::vector<std::uint8_t>& pixels, int width, int height, const char* name) {
    if (const char* folder = std::getenv("TESSAVO_PHOTO_DUMP")) {
        QImage image(pixels.data(), width, height, width * 4, QImage::Format_RGBX8888);
        image.mirrored().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
}

class PhotoRoomGL : public doctest::DocumentGL {
protected:
    static constexpr int kWidth = 192;
    static constexpr int kHeight = 144;

    PhotoRoomGL() : doctest::DocumentGL(kWidth, kHeight) {}

    void SetUp() override {
        doctest::DocumentGL::SetUp();
        SetRenderLogSink([this](bool isError, const std::string& text) { (isError ? errors : debug).push_back(text); });
        front.shadowMapSize = 256;
        front.renderTargetSize = 256;
        viewHost.brightness = 30;  // where the brightness bar starts
        View()->SetHost(&viewHost);
        View()->SetPhotoHook(&front);
        BuildRoom();
    }
    void TearDown() override {
        doc.reset();  // the view goes with its context current: the engine with it
        EXPECT_EQ(photoEngine, nullptr);
        photoScene.reset();
        SetGLFeatureSource(nullptr);
        SetRenderLogSink({});
        renderSwitches = RenderSwitches{};
        doctest::DocumentGL::TearDown();
    }

    // Lamps at 1.2 and 2.8 m along the room, 1.5 m in, hanging at 2.4 m;
    // the mirror on the far wall, 0.5 m up; the basket in front of it, to the
    // side (scene x -2.9 to -2.5, y 1.8 to 2.2, 0.8 m high).
    void Furnish(const std::string& glassLayer = "LUSTRO", bool lamps = true) {
        if (lamps) {
            Place(Catalogue("lamp", LampModel()), 1200, 1500, 2400.0f);
            Place(Catalogue("lamp", LampModel()), 2800, 1500, 2400.0f);
        }
        Place(Catalogue("mirror", MirrorModel(glassLayer)), 2300, 2980, 500.0f);
        Place(Catalogue("basket", BasketModel()), 2700, 2000);
        doc->SceneFollower().RebuildScene();
    }

    // The eye near the corner of the first wall, looking across at the far one.
    void LookAcross() { LookFromTo(*View(), Punkt(-2.0, 0.2, 1.5), Punkt(-2.0, 3.0, 1.2)); }

    std::vector<std::uint8_t> Shown(const char* name) {
        std::vector<std::uint8_t> pixels = gl->readPixels();
        Dump(pixels, name);
        return pixels;
    }
    static void Dump(const std::vector<std::uint8_t>& pixels, const char* name) {
        DumpPhoto(pixels, kWidth, kHeight, name);
    }
    // Mean colour around where the photo's camera shows a world point.
    static Mean At(const std::vector<std::uint8_t>& pixels, float x, float y, float z, int radius = 2) {
        return photo_test::RegionMean(pixels, kWidth, kHeight, photo_test::Project(x, y, z, kWidth, kHeight), radius);
    }

    TTessavo2Render front;
    viewtest::RecordingHost viewHost;
    std::vector<std::string> debug, errors;
};

}  // namespace photo_room
