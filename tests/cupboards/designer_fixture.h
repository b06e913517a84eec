#pragma once
// The cupboard designer in a document whose renderer has no GL context: the
// scene registry, cameras and lists are all there, nothing is drawn. Scene
// the designer's scene mode is on, so the document's current list is the designer's.
//
//   class MyTest : public cupboardtest::Designer {};
//   TEST_F(MyTest, Something) {
//       TElementEx* base = Part(0, 600, 560, 720, 4790, 0, 0);
//       doc->ComputeCupboardRelations();
//   }
//
// Part() takes the width (along y), depth (along x), height, x, y and
// elevation in millimetres, as the designer's parts have them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "cupboards/CupboardsController.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "platform/gl/Surface.h"
#include "view3d/MyOpenGL.h"

namespace cupboardtest {

class NoContextSurface : public tessavo::gl::Surface {
public:
    bool makeCurrent() override { return false; }
    GLuint framebuffer() const override { return 0; }
    int width() const override { return 800; }
    int height() const override { return 600; }
    double devicePixelRatio() const override { return 1.0; }
    int samples() const override { return 0; }
    void present() override {}
};

// An axis-aligned box x0..x1, y0..y1, z0..z1 (millimetres) as six quads.
inline void AddBox(TObject3DLayer* l, double x0, double y0, double z0, double x1, double y1, double z1)
{
    auto P = [](double x, double y, double z) { return Point3{x, y, z, 1}; };
    l->AddQuad(P(x0, y0, z1), P(x1, y0, z1), P(x1, y1, z1), P(x0, y1, z1));
    l->AddQuad(P(x0, y1, z0), P(x1, y1, z0), P(x1, y0, z0), P(x0, y0, z0));
    l->AddQuad(P(x0, y0, z0), P(x1, y0, z0), P(x1, y0, z1), P(x0, y0, z1));
    l->AddQuad(P(x1, y1, z0), P(x0, y1, z0), P(x0, y1, z1), P(x1, y1, z1));
    l->AddQuad(P(x0, y1, z0), P(x0, y0, z0), P(x0, y0, z1), P(x0, y1, z1));
    l->AddQuad(P(x1, y0, z0), P(x1, y1, z0), P(x1, y1, z1), P(x1, y0, z1));
}

// A model of sx x sy x sz millimetres, one box per layer stacked along z.
inline std::unique_ptr<TObject3D> BoxModel(const std::string& name, const std::vector<std::string>& layers,
                                           double sx, double sy, double sz)
{
    auto m = std::make_unique<TObject3D>();
    m->Name = name;
    const double step = sz / static_cast<double>(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        TObject3DLayer* l = m->AddNewLayer();
        l->SetName(layers[i]);
        l->Params.Color[0] = l->Params.Color[1] = l->Params.Color[2] = 0.8f;
        AddBox(l, 0, 0, step * static_cast<double>(i), sx, sy, step * static_cast<double>(i + 1));
    }
    m->MeasureExtent();
    return m;
}

// A catalogue cupboard with its model made in place (no files, no downloads).
class CatalogueCupboard : public TElement {
public:
    CatalogueCupboard(int id, const std::string& name, int type, float width, float depth, float height,
                      float price = 0.0f, std::vector<std::string> layers = {"KORPUS"})
    {
        Name = name;
        TElementDaneBazowe* b = GetBaseData();
        b->Id = id;
        b->Name = name;
        b->SyncCode = "S" + std::to_string(id);
        b->CupboardType = type;
        b->Price = price;
        b->PreviewName = name + ".jpg";
        // The model's x is the width, its y the depth.
        model_ = BoxModel(name, layers, width, depth, height);
        b->SetSize(width, depth, height);
    }
    bool LoadModel() override { return false; }
    void DropModel() { model_.reset(); }
};

class Designer : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessavo::cupboards::InstallCupboardsFactory(HostForDesigner());
        doc = std::make_unique<TObjectsManager>();
        auto view = std::make_unique<TMyOpenGL>(surface, 800, 600);
        view->Resize(800, 600);
        doc->SetRenderer(std::move(view));
        doc->SceneFollower().CreateViewRecord();
        doc->SceneFollower().SetViewMode(TSceneMode::CupboardDesigner);
        designer = tessavo::cupboards::DesignerOf(*doc);
        ASSERT_NE(designer, nullptr);
        ASSERT_TRUE(doc->Services().InCupboardMode());
    }
    void TearDown() override
    {
        doc.reset();
        TObjectsManager::SetCupboardsFactory(nullptr);
    }
    virtual TCupboardsHost* HostForDesigner() { return nullptr; }

    CatalogueCupboard* Catalogue(int type, float width, float depth, float height, float price = 0.0f)
    {
        const int id = static_cast<int>(catalogue.size()) + 1;
        catalogue.push_back(std::make_unique<CatalogueCupboard>(id, "cupboard" + std::to_string(id), type, width,
                                                                depth, height, price));
        return catalogue.back().get();
    }
    // A placed part of the designer's list.
    TElementEx* Part(int type, float width, float depth, float height, float x, float y, float elevation)
    {
        TElementEx* e = doc->Edits().AddElement(Catalogue(type, width, depth, height), false, false);
        e->X = x;
        e->Y = y;
        e->Elevation = elevation;
        return e;
    }
    int Listed(TElementEx* e) const { return designer->Cupboards()->IndexOf(e); }
    bool Flipped(TElementEx* e) const { return TObjectsManager::DocumentStateOf(e).Flipped(); }

    NoContextSurface surface;
    std::vector<std::unique_ptr<CatalogueCupboard>> catalogue;  // outlives the document
    std::unique_ptr<TObjectsManager> doc;
    CupboardsController* designer = nullptr;
};

}  // namespace cupboardtest
