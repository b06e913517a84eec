#include "document/DocumentScene.h"

#include <algorithm>

#include "model3d/Object3D.h"
#include "view3d/CupboardHooks.h"
#include "view3d/MyOpenGL.h"

namespace {

bool InList(const std::vector<TObject3D*>& list, const TObject3D* o)
{
    return std::find(list.begin(), list.end(), o) != list.end();
}

}  // namespace

TDocumentScene::TDocumentScene() = default;

TDocumentScene::~TDocumentScene()
{
    // The renderer frees its meshes and reads the state until it goes.
    renderer.reset();
    floor = nullptr;
    ceiling = nullptr;
}

void TDocumentScene::SetRenderer(std::unique_ptr<TMyOpenGL> replacement)
{
    // Its meshes go with it (they are in the view state's scene list).
    renderer.reset();
    floor = nullptr;
    ceiling = nullptr;
    // A view shows nothing before it is given something; without a view the
    // state stays so.
    state.ResetScene();
    renderer = std::move(replacement);
    // What the renderer showed so far moves into this state.
    if (renderer)
        renderer->SetViewState(&state);
}

int TDocumentScene::Add(TObject3D* mesh)
{
    return renderer ? renderer->AddObject(mesh) : -1;
}

void TDocumentScene::Drop(TObject3D* mesh)
{
    if (!mesh)
        return;
    if (renderer) {
        if (renderer->DeleteObject(mesh))
            return;
        // In the scene of the other mode: that scene still owns it.
        if (InList(state.objects, mesh))
            return;
        if (TCupboardViewHooks* designer = renderer->GetCupboardHooks())
            if (InList(designer->SceneObjects(), mesh))
                return;
    }
    state.ForgetObject(mesh);
    mesh->Clear();
    delete mesh;
}

void TDocumentScene::Drop(const std::vector<TObject3D*>& meshes)
{
    if (meshes.empty())
        return;
    if (!renderer) {
        for (TObject3D* mesh : meshes)
            Drop(mesh);
        return;
    }
    // What the renderer did not hold goes as a single Drop would take it.
    for (TObject3D* mesh : renderer->DeleteObjects(meshes))
        Drop(mesh);
}

bool TDocumentScene::InSceneList(const TObject3D* mesh) const
{
    return InList(state.objects, mesh);
}

int TDocumentScene::FirstPickingBase() const
{
    if (!renderer)
        return -1;
    int lowest = -1;
    for (const TObject3D* o : renderer->GetObjects())
        if (o && (lowest < 0 || o->PickingBase < lowest))
            lowest = o->PickingBase;
    return lowest;
}

void TDocumentScene::Clear()
{
    if (renderer) {
        renderer->ClearScene();
        floor = nullptr;
        ceiling = nullptr;
    }
    tessellatedPolygons.clear();
    built = false;
}

void TDocumentScene::NoteTextureFailure(const std::string& what)
{
    if (std::find(textureFailures.begin(), textureFailures.end(), what) == textureFailures.end())
        textureFailures.push_back(what);
}
