#pragma once
// A project document on the tests' EGL context (single-sample, so pixels are
// exact), a small synthetic room of 4 x 3 m with an optional door and window,
// catalogue elements with models made in place, and a recording main window.
//
//   class MyTest : public doctest::DocumentGL {};
//   TEST_F(MyTest, Something) {
//       BuildRoom(true, true);           // walls, view fitted, door and window
//       doc->RebuildScene();
//       ...
//   }
//
// The room: walls (0,0)-(4000,0)-(4000,3000)-(0,3000) in plan millimetres,
// 150 thick (outside the room), 2600 high, bands 1200 and 100. The door
// (900 x 2000, order kind 3) sits in wall 0 with its centre 1000 along it, the
// window (1200 x 1200 at 900, order kind 4) in wall 1, 1500 along it.

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>
#include <functional>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/DocumentHost.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

namespace doctest {

inline Point3 P(double x, double y, double z = 0.0) { return Point3{x, y, z, 1}; }

// An axis-aligned box x0..x1, y0..y1, z0..z1 (millimetres) as six quads.
inline void AddBox(TObject3DLayer* l, double x0, double y0, double z0, double x1, double y1, double z1)
{
    l->AddQuad(P(x0, y0, z1), P(x1, y0, z1), P(x1, y1, z1), P(x0, y1, z1));
    l->AddQuad(P(x0, y1, z0), P(x1, y1, z0), P(x1, y0, z0), P(x0, y0, z0));
    l->AddQuad(P(x0, y0, z0), P(x1, y0, z0), P(x1, y0, z1), P(x0, y0, z1));
    l->AddQuad(P(x1, y1, z0), P(x0, y1, z0), P(x0, y1, z1), P(x1, y1, z1));
    l->AddQuad(P(x0, y1, z0), P(x0, y0, z0), P(x0, y0, z1), P(x0, y1, z1));
    l->AddQuad(P(x1, y0, z0), P(x1, y1, z0), P(x1, y1, z1), P(x1, y0, z1));
}

// A model of sx x sy x sz millimetres: one slab per layer name, stacked along
// z, each layer white and opaque.
inline std::unique_ptr<TObject3D> SlabModel(const std::string& name, const std::vector<std::string>& layers,
                                            double sx, double sy, double sz)
{
    auto m = std::make_unique<TObject3D>();
    m->Name = name;
    const double step = layers.empty() ? sz : sz / static_cast<double>(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        TObject3DLayer* l = m->AddNewLayer();
        l->SetName(layers[i]);
        l->Params.Color[0] = l->Params.Color[1] = l->Params.Color[2] = 1.0f;
        AddBox(l, 0, 0, step * static_cast<double>(i), sx, sy, step * static_cast<double>(i + 1));
    }
    m->MeasureExtent();
    return m;
}

// A catalogue element whose model is given instead of loaded from a file.
class TestElement : public TElement {
public:
    TestElement(const std::string& name, std::unique_ptr<TObject3D> model, int orderKind = 0)
    {
        Name = name;
        TElementDaneBazowe* b = GetBaseData();
        b->Name = name;
        b->OrderKind = orderKind;
        if (model) {
            b->SetSize(model->NativeSize.x, model->NativeSize.y, model->NativeSize.z);
            model_ = std::move(model);
        }
    }
    void SetModel(std::unique_ptr<TObject3D> model) { model_ = std::move(model); }
    // No files and no downloads in tests.
    bool LoadModel() override { return false; }
};

class RecordingDocumentHost : public TDocumentHost {
public:
    std::vector<int> hints;
    std::vector<QString> hintTexts;
    int selectionDisabled = 0;
    bool dragObject = false;
    bool dragAccepted = false;
    std::vector<QString> messages;

    void SetStatusHint(int n) override { hints.push_back(n); }
    void SetStatusHintText(const QString& t) override { hintTexts.push_back(t); }
    void DisableSelectionCommands() override { ++selectionDisabled; }
    bool HasDragObject() const override { return dragObject; }
    bool IsDragAccepted() const override { return dragAccepted; }
    void ShowStatusWindow(int) override {}
    void HideStatusWindow() override {}
    void ShowMessage(const QString& t) override { messages.push_back(t); }
    void RequestRepaint() override
    {
        ++repaintRequests;
        if (paintOnRequest)
            paintOnRequest();
    }
    int repaintRequests = 0;
    // Set by a test that wants each requested frame drawn at once, as the
    // window does at its next paint.
    std::function<void()> paintOnRequest;
};

// A document with its renderer on a fresh EGL context.
class DocumentGL : public ::testing::Test {
protected:
    explicit DocumentGL(int width = 64, int height = 64) : width_(width), height_(height) {}

    void SetUp() override
    {
        gl = std::make_unique<tessavo::test::HeadlessGL>(width_, height_);
        surface = std::make_unique<tessavo::test::EglSurface>(*gl);
        doc = std::make_unique<TObjectsManager>();
        doc->SetHost(&host);
        auto view = std::make_unique<TMyOpenGL>(*surface, width_, height_);
        ASSERT_TRUE(view->ContextReady()) << view->ContextError();
        doc->SetRenderer(std::move(view));
        doc->SceneFollower().CreateViewRecord();
    }
    void TearDown() override
    {
        doc.reset();
        surface.reset();
        gl.reset();
    }

    TMyOpenGL* View() { return doc->SceneFollower().GetRenderer(); }
    TTextureManager* Textures() { return View()->GetTextureManager(); }

    // A catalogue element kept for the test's life.
    TestElement* Catalogue(const std::string& name, std::unique_ptr<TObject3D> model, int orderKind = 0)
    {
        catalogue.push_back(std::make_unique<TestElement>(name, std::move(model), orderKind));
        return catalogue.back().get();
    }

    // Plan position (document plan units) of a point given in wall millimetres.
    float PlanX(double wallX) const { return static_cast<float>((wallX - 150.0) * doc->Edits().Model().PlanScale() + doc->Edits().Model().PlanOffsetX()); }
    float PlanY(double wallY) const { return static_cast<float>((wallY - 150.0) * doc->Edits().Model().PlanScale() + doc->Edits().Model().PlanOffsetY()); }

    // A placed element of the catalogue element at wall millimetres (x, y).
    TElementEx* Place(TElement* catalogueElement, double wallX, double wallY, float elevation = 0.0f)
    {
        TElementEx* e = doc->Edits().AddElement(catalogueElement, false, false);
        e->X = PlanX(wallX);
        e->Y = PlanY(wallY);
        e->Elevation = elevation;
        return e;
    }

    // Puts the element into the wall's openings (what placing a door does).
    static void SetIntoWall(TWallSegment* wall, TElementEx* e)
    {
        wall->Openings->Add(TObjectsManager::ElementOpening(e));
    }

    // The 4 x 3 m room; with a door in wall 0 and a window in wall 1.
    void BuildRoom(bool withDoor = false, bool withWindow = false)
    {
        TWalls* w = TObjectsManagerTestAccess::Walls(*doc);
        const Point3 corners[4] = {P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000)};
        for (int i = 0; i < 4; ++i)
            w->AddSegment(corners[i], corners[(i + 1) % 4], 0, 150.0, 2600.0, 0);
        doc->SceneFollower().FitViewToWalls();
        if (withDoor) {
            door = Place(Catalogue("door", SlabModel("DRZWI", {"RAMA", "SKRZYDLO"}, 900, 150, 2000), 3), 1000.0,
                         -75.0);
            SetIntoWall(w->Segments[0], door);
        }
        if (withWindow) {
            window = Place(Catalogue("window", SlabModel("OKNO", {"RAMA", "SZYBA", "OKNO-S"}, 1200, 150, 1200), 4),
                           4075.0, 1500.0, 900.0);
            window->SetAngle(90.0f);
            SetIntoWall(w->Segments[1], window);
        }
    }

    std::vector<std::unique_ptr<TestElement>> catalogue;  // outlives the document's elements
    RecordingDocumentHost host;
    std::unique_ptr<tessavo::test::HeadlessGL> gl;
    std::unique_ptr<tessavo::test::EglSurface> surface;
    std::unique_ptr<TObjectsManager> doc;
    TElementEx* door = nullptr;
    TElementEx* window = nullptr;
    int width_;
    int height_;
};

}  // namespace doctest
