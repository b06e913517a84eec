// The designer's lifetime, its room, clearing the design, the catalogue of
// downloadable cupboards and what the view asks of it.
#include "cupboards/CupboardsController.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "cupboards/CupboardTypes.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"

using namespace tessavo::cupboards;

namespace {


}  // namespace

CupboardsController::CupboardsController(TObjectsManager& document, TMyOpenGL* view, TCupboardsHost* host)
    : View(view), document_(document), host_(host), cupboards_(std::make_unique<TElementLista>())
{
    BuildDefaultRoom();
    KeepAsSaved();
}

CupboardsController::~CupboardsController()
{
    DeleteParts();
    room_.reset();
    // The view must not draw or pick what goes now.
    if (View && View->GetCupboardHooks() == this)
        View->SetCupboardHooks(nullptr);
    DeleteSceneObjects();
    {
        std::lock_guard lock(catalogueLock_);
        catalogueElements_.clear();
    }
    // Relations are kept between cupboards only.
    document_.ForgetCupboardRelations();
}

void CupboardsController::DeleteParts()
{
    const std::unordered_set<const TObject3D*> inScene(sceneObjects_.begin(), sceneObjects_.end());
    std::vector<TElement*> gone = std::move(cupboards_->Items());
    cupboards_->Items().clear();
    for (TElement* e : gone) {
        if (auto* p = dynamic_cast<TElementEx*>(e)) {
            if (p->Object3D && !inScene.count(p->Object3D))
                delete p->Object3D;
            p->Object3D = nullptr;
        }
        delete e;
    }
}

bool CupboardsController::ViewShowsDesign() const
{
    return View && View->State().InCupboardDesigner() && View->GetCupboardHooks() == this;
}

void CupboardsController::BuildDefaultRoom()
{
    room_ = std::make_unique<TWalls>();
    TWallSegment* wall = room_->AddSegment(Point3{0.0, -2500.0, 0.0, 1}, Point3{0.0, 2500.0, 0.0, 1}, 0, 150.0,
                                           2600.0, 0);
    if (!wall)
        return;
    TObject3D* object = wall->BuildObject3D(0.0f, 0.0f, 1.0f, &wall->LowerBandHeight, &wall->DecorBandHeight);
    if (!object)
        return;
    object->MirrorX(0.0f);
    object->SetPosition(0.0f, 0.0f, -3.0f);
    object->SetSmoothNormals(false);
    object->DrawFlag = false;  // casts no shadow
    object->SetColor(245.0f, 250.0f, 255.0f);
    if (View) {
        // Picked like any scene object (the selection refuses it by its name).
        object->PickingBase = View->ReservePickingBase();
    }
    wall->Object3D = object;
    sceneObjects_.push_back(object);
}

void CupboardsController::DestroySceneObjects()
{
    if (ViewShowsDesign()) {
        View->ClearScene();  // the design's list now; also drops the display lists
    } else {
        // Meshes outside the list the view draws: what it compiled goes first.
        if (View)
            View->InvalidateAllObjects();
        DeleteSceneObjects();
    }
    if (View)
        View->State().ClearSelection();
}

void CupboardsController::DeleteSceneObjects()
{
    for (TObject3D* o : sceneObjects_) {
        if (View)
            View->State().ForgetObject(o);
        if (o)
            o->Clear();
        delete o;
    }
    sceneObjects_.clear();
}

void CupboardsController::Clear()
{
    if (room_)
        for (TWallSegment* s : room_->Segments)
            if (s) {
                s->Object3D = nullptr;
                s->Built3DObject = nullptr;
            }
    // The cupboards are the designer's: their meshes go with the scene.
    DeleteParts();
    DestroySceneObjects();
    room_.reset();
    // Relations are kept between cupboards only: none is left.
    document_.ForgetCupboardRelations();
    BuildDefaultRoom();
    if (ViewShowsDesign())
        document_.SceneFollower().RebuildScene();
    // The designer's own design and room, which no change of the model tells of.
    if (View)
        View->InvalidateAllObjects();
}

void CupboardsController::RebuildAndRepaint()
{
    if (!ViewShowsDesign())
        return;
    document_.SceneFollower().RebuildScene();
    document_.SceneFollower().RequestRepaint();
}

// ---- the catalogue of downloadable cupboards ----

void CupboardsController::AddCatalogueElement(TElement* element)
{
    if (!element)
        return;
    std::lock_guard lock(catalogueLock_);
    catalogueElements_.push_back(element);
}

bool CupboardsController::ContainsCatalogueElement(const TElement* element) const
{
    std::lock_guard lock(catalogueLock_);
    return std::find(catalogueElements_.begin(), catalogueElements_.end(), element) != catalogueElements_.end();
}

std::vector<TElement*> CupboardsController::CatalogueCopy() const
{
    std::lock_guard lock(catalogueLock_);
    return catalogueElements_;
}

int CupboardsController::CountCatalogueElementsWithPath(const TElementLista* list)
{
    if (!list)
        return 0;
    int count = 0;
    for (TElement* e : list->Items())
        if (e && !e->GetBaseData()->PreviewName.empty())
            ++count;
    return count;
}

// ---- what the view asks ----

bool CupboardsController::IsHiddenFromIdImage(const TObject3D* object)
{
    if (!object)
        return false;
    TElementEx* element = document_.FindElementByObject3D(const_cast<TObject3D*>(object));
    if (!element)
        return false;
    const std::int32_t type = CupboardTypeOf(element);
    if (type == kBacking)
        return true;
    TElementEx* selected = document_.Services().GetSelectedElement();
    if (selected && document_.AreElementsRelated(selected, element))
        return true;
    // While a type-5 part is dragged (dragged in from the catalogue, or the
    // selected part under the held left button), type-7 parts let it through.
    TElementEx* dragged = document_.Services().DraggedElement();
    if (!dragged && View && View->GetParameters() && View->GetParameters()->leftButtonDown)
        dragged = selected;
    return type == 7 && CupboardTypeOf(dragged) == 5;
}

void CupboardsController::AdjustPickedPoint(const TObject3D*, int, int, Punkt&)
{
    // The picked point stays as the pick found it: the placement of parts
    // takes the side of a base cupboard from the mouse's plan position.
}

// ---- the factory ----

namespace tessavo::cupboards {

void InstallCupboardsFactory(TCupboardsHost* host)
{
    TObjectsManager::SetCupboardsFactory([host](TObjectsManager& document, TMyOpenGL& view) {
        return std::unique_ptr<TDocumentCupboardHooks>(std::make_unique<CupboardsController>(document, &view, host));
    });
}

CupboardsController* DesignerOf(TObjectsManager& document)
{
    return dynamic_cast<CupboardsController*>(document.GetCupboards());
}

}  // namespace tessavo::cupboards
