#pragma once
// The document with a renderer whose context never becomes current: the
// cameras, the scene registry and the room's meshes are all there, GL is
// not, so element placement runs as plain unit tests with the frame's
// matrices computed from the cameras (or injected).
//
// The room is the one of document_fixture.h: walls (0,0)-(4000,0)-
// (4000,3000)-(0,3000) in wall millimetres, 150 thick outside, 2600 high.
// Scene x runs against the walls' x: wall point (x, y) is scene (-x, y) / 1000.
//
// A recording cupboard designer stands behind the designer's scene mode (InDesigner()).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "platform/gl/Surface.h"
#include "tests/document/document_fixture.h"
#include "view3d/CupboardHooks.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

namespace placementtest {

using doctest::P;

class NoContextSurface : public tessavo::gl::Surface {
public:
    bool makeCurrent() override { return false; }
    GLuint framebuffer() const override { return 0; }
    int width() const override { return 800; }
    int height() const override { return 600; }
    double devicePixelRatio() const override { return ratio; }
    int samples() const override { return 0; }
    void present() override {}
    double ratio = 1.0;
};

// The designer as far as the document's placement needs it: its list of
// parts (which it owns), its scene list and no relations.
class RecordingDesigner : public TDocumentCupboardHooks, public TCupboardViewHooks {
public:
    ~RecordingDesigner() override
    {
        // A part's mesh that has not reached the scene (its rebuild left to
        // a follow-up no test runs) is the part's own.
        for (TElement* e : parts.Items()) {
            if (auto* p = dynamic_cast<TElementEx*>(e); p && std::find(scene.begin(), scene.end(), p->Object3D) == scene.end())
                delete p->Object3D;
            delete e;
        }
        parts.Items().clear();
        for (TObject3D* o : scene)
            delete o;
    }
    TElementLista* Cupboards() override { return &parts; }
    TWalls* Room() override { return nullptr; }
    bool AutoBacking() const override { return false; }
    TCupboardViewHooks* ViewHooks() override { return this; }
    void ComputeRelations(TObjectsManager&, RelatedElements&) override {}
    void MoveRelated(TObjectsManager&, TElementEx*, float, float, float) override {}
    void AddCompanion(TObjectsManager&, TElementEx*) override {}
    void RemoveUnattached(TObjectsManager&) override {}
    void Flip(TObjectsManager&, TElementEx*, bool) override {}

    std::vector<TObject3D*>& SceneObjects() override { return scene; }
    void DrawFrameHighlights(TMyOpenGL&) override {}
    bool IsHiddenFromIdImage(const TObject3D*) override { return false; }
    void AdjustPickedPoint(const TObject3D*, int, int, Punkt&) override {}

    TElementLista parts;
    std::vector<TObject3D*> scene;
};

class PlacementUnit : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override
    {
        doc = std::make_unique<TObjectsManager>();
        doc->SetHost(&host);
        auto view = std::make_unique<TMyOpenGL>(surface, kWidth, kHeight);
        // The constructor stops before the size without a context.
        view->Resize(kWidth, kHeight);
        doc->SetRenderer(std::move(view));
        doc->SceneFollower().CreateViewRecord();
        TObjectsManagerTestAccess::SeedRandom(*doc, 1234);
    }
    void TearDown() override
    {
        doc.reset();
        TObjectsManager::SetCupboardsFactory(nullptr);
    }

    TMyOpenGL* View() { return doc->SceneFollower().GetRenderer(); }
    Kamera& Camera() { return View()->GetParameters()->camera; }

    // The room, its regions and its meshes (the walls face the camera or not).
    void BuildRoom()
    {
        TWalls* w = TObjectsManagerTestAccess::Walls(*doc);
        const Point3 corners[4] = {P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000)};
        for (int i = 0; i < 4; ++i)
            w->AddSegment(corners[i], corners[(i + 1) % 4], 0, 150.0, 2600.0, 0);
        doc->SceneFollower().FitViewToWalls();
        doc->SceneFollower().RebuildScene();
    }
    TWallSegment* Wall(int i) { return doc->Edits().Model().Walls()->Segments[static_cast<std::size_t>(i)]; }

    // Plan position of a point given in wall millimetres, and back.
    float PlanX(double wallX) const { return static_cast<float>((wallX - 150.0) * doc->Edits().Model().PlanScale() + doc->Edits().Model().PlanOffsetX()); }
    float PlanY(double wallY) const { return static_cast<float>((wallY - 150.0) * doc->Edits().Model().PlanScale() + doc->Edits().Model().PlanOffsetY()); }
    double WallX(float planX) const { return (planX - doc->Edits().Model().PlanOffsetX()) / doc->Edits().Model().PlanScale() + 150.0; }
    double WallY(float planY) const { return (planY - doc->Edits().Model().PlanOffsetY()) / doc->Edits().Model().PlanScale() + 150.0; }
    // The scene point of a wall point (metres).
    static Punkt Scene(double wallX, double wallY, double wallZ = 0.0)
    {
        return Punkt(-wallX / 1000.0, wallY / 1000.0, wallZ / 1000.0);
    }

    // Looking straight down on the room's middle; one view pixel is 1 cm.
    void LookDown()
    {
        Kamera& k = Camera();
        k.eye = Punkt(-2.0, 1.5, 20.0);
        k.direction = Punkt(0, 0, -1);
        k.distance = 20.0;
        k.fieldOfView = -3.0;  // half the visible height: 600 px = 6 m
        k.UpdateUpVector();
    }
    // Perspective from eye towards target (scene metres).
    void LookAt(Punkt eye, Punkt target, double fov = 45.0)
    {
        Kamera& k = Camera();
        k.eye = eye;
        k.direction = Normalized(target - eye);
        k.distance = Length(target - eye);
        k.fieldOfView = fov;
        k.UpdateUpVector();
    }

    // The view pixel (y down) where a scene point shows in the current frame.
    bool PixelOf(const Punkt& p, int& x, int& y)
    {
        const placement::TViewFrame f = doc->Services().Placement().CurrentViewFrame();
        double wx = 0, wy = 0, wz = 0;
        if (!placement::Project(p, f.modelview, f, wx, wy, wz))
            return false;
        x = static_cast<int>(std::lround(wx / f.pixelRatio));
        y = static_cast<int>(std::lround((f.viewport[3] - wy) / f.pixelRatio));
        return true;
    }

    // A catalogue element with a box model sx x sy x sz (millimetres).
    doctest::TestElement* Catalogue(const std::string& name, double sx, double sy, double sz, int orderKind = 0,
                                    int cupboardType = kNoCupboardType)
    {
        catalogue.push_back(std::make_unique<doctest::TestElement>(
            name, doctest::SlabModel(name, {"KORPUS"}, sx, sy, sz), orderKind));
        catalogue.back()->GetBaseData()->CupboardType = cupboardType;
        return catalogue.back().get();
    }
    // A placed element at wall millimetres (x, y), its footprint built there.
    TElementEx* Place(TElement* c, double wallX, double wallY, float elevation = 0.0f, float angle = 0.0f)
    {
        TElementEx* e = doc->Edits().AddElement(c, false, false);
        e->X = PlanX(wallX);
        e->Y = PlanY(wallY);
        e->Elevation = elevation;
        e->Angle = angle;
        e->BuildFootprintRegion();
        return e;
    }
    // Footprints overlap where the elements stand.
    static bool Overlap(TElementEx* a, TElementEx* b)
    {
        TPoint r{0, 0};
        a->TestCollision(*b->GetFootprintRegionRef(), r, nullptr, 0, 0);
        return r.x || r.y;
    }

    // The designer's scene mode with the recording designer; parts are made in its list.
    void InDesigner()
    {
        TObjectsManager::SetCupboardsFactory([this](TObjectsManager&, TMyOpenGL&) {
            auto d = std::make_unique<RecordingDesigner>();
            designer = d.get();
            return std::unique_ptr<TDocumentCupboardHooks>(std::move(d));
        });
        doc->EnsureCupboards();
        View()->State().SetSceneMode(TSceneMode::CupboardDesigner);
    }
    // A part in the designer's list (plan units as they are, no mapping).
    TElementEx* Part(int code, float width, float depth, float height, float x, float y, float elevation)
    {
        TElement* c = Catalogue("part" + std::to_string(catalogue.size()), width, depth, height, 0, code);
        auto* e = new TElementEx(c);
        e->X = x;
        e->Y = y;
        e->Elevation = elevation;
        designer->parts.Add(e);
        return e;
    }

    NoContextSurface surface;
    doctest::RecordingDocumentHost host;
    std::vector<std::unique_ptr<doctest::TestElement>> catalogue;  // outlives the document
    std::unique_ptr<TObjectsManager> doc;
    RecordingDesigner* designer = nullptr;
};

}  // namespace placementtest
