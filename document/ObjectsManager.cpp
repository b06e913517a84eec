// The document's lifetime, clearing, catalogue queries, the element list,
// selection and the plan/world mapping.
#include "document/ObjectsManager.h"
#include "document/DocumentFaces.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "geometry/PlanGeometry.h"
#include "document/DocumentTrace.h"
#include "document/UsedTiles.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/codepage/NoCase.h"
#include "platform/dataset/Dataset.h"
#include "resources/Tlumaczenie.h"
#include "view3d/CupboardHooks.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/VirtualGrid.h"
#include "walls/Walls.h"

namespace {

TObjectsManager::CupboardsFactory& cupboardsFactory()
{
    static TObjectsManager::CupboardsFactory factory;
    return factory;
}

// Placed elements of a list (the document's lists hold nothing else).
TElementEx* Placed(TElement* e) { return dynamic_cast<TElementEx*>(e); }

std::string Trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

// ---- lifetime ----

TModelEdits& EditsOf(TObjectsManager& document) { return document; }
TSceneFollower& SceneFollowerOf(TObjectsManager& document) { return document; }
TCommandServices& ServicesOf(TObjectsManager& document) { return document; }

// The document is the one class that derives from its faces.
TObjectsManager& TModelEdits::Document() { return static_cast<TObjectsManager&>(*this); }
TObjectsManager& TSceneFollower::Document() { return static_cast<TObjectsManager&>(*this); }
TObjectsManager& TCommandServices::Document() { return static_cast<TObjectsManager&>(*this); }

TObjectsManager::TObjectsManager()
{
    // Placed elements scale their footprints by the walls' plan scale and
    // test collisions by the cupboard designer's rules in its mode.
    TElementEx::SetServices(TPlacedElementServices{
        [this] { return static_cast<double>(GetWallsScale()); },
        [this] { return scene.State().InCupboardDesigner(); },
    });
    project.AddObserver(&idImageFollow);
}

void TObjectsManager::TIdImageFollow::ModelChanged(TModelChange)
{
    if (TMyOpenGL* view = document.GetRenderer())
        view->InvalidateIdImage();
}

TObjectsManager::~TObjectsManager()
{
    project.RemoveObserver(&idImageFollow);
    // Nothing is made again for a drag the window's end cut short.
    DraggedElementOutOfWalls();
    DeleteTemporaryElement();
    // Meshes in a scene go with it; the others are the elements' own.
    for (TElement* e : project.Elements()->Items())
        if (TElementEx* p = Placed(e))
            DestroyElementObject3D(p);
    if (scene.Renderer()) {
        scene.Renderer()->SetDocument(nullptr);
        scene.Renderer()->SetCupboardHooks(nullptr);
        if (scene.State().InCupboardDesigner())
            scene.State().SetSceneMode(TSceneMode::Plan);
    }
    // The designer frees its own parts and scene; it goes before the renderer
    // it was given.
    cupboards.reset();
    viewRecord.reset();
    scene.SetRenderer(nullptr);
    project.Release();
    TElementEx::SetServices({});
}

bool TObjectsManager::HoldsRendererScene() const
{
    if (!scene.Renderer())
        return false;
    if (scene.Floor() || scene.Ceiling() || cupboards || !scene.State().objects.empty())
        return true;
    if (project.Walls())
        for (const TWallSegment* s : project.Walls()->Segments)
            if (s && (s->Object3D || s->Built3DObject))
                return true;
    return false;
}

bool TObjectsManager::SetRenderer(std::unique_ptr<TMyOpenGL> renderer)
{
    if (HoldsRendererScene()) {
        tessavo::document::Trace(renderer ? "renderer not replaced: a scene is built on the current one"
                                          : "renderer not dropped: a scene is built on it");
        return false;
    }
    if (scene.Renderer())
        scene.Renderer()->SetDocument(nullptr);
    scene.SetRenderer(std::move(renderer));
    if (scene.Renderer()) {
        scene.Renderer()->SetDocument(this);
        if (cupboards)
            scene.Renderer()->SetCupboardHooks(cupboards->ViewHooks());
    }
    return true;
}

void TObjectsManager::CreateViewRecord()
{
    if (!viewRecord)
        viewRecord = std::make_unique<TViewRecord>();
}

void TObjectsManager::SetCupboardsFactory(CupboardsFactory factory)
{
    cupboardsFactory() = std::move(factory);
}

TDocumentCupboardHooks* TObjectsManager::EnsureCupboards()
{
    if (!cupboards && scene.Renderer() && cupboardsFactory()) {
        cupboards = cupboardsFactory()(*this, *scene.Renderer());
        if (cupboards)
            scene.Renderer()->SetCupboardHooks(cupboards->ViewHooks());
    }
    return cupboards.get();
}

bool TObjectsManager::InCupboardMode() const
{
    return scene.State().InCupboardDesigner() && cupboards;
}

void TObjectsManager::ClearProject()
{
    auto edit = project.Edit(TModelChange::ProjectData);
    ClearProjectElements(std::chrono::steady_clock::time_point::max());
    for (const TWallMeshAside& aside : std::exchange(wallMeshesAside, {}))
        scene.Drop(aside.mesh);
    wallMeshInputs.clear();
    if (project.Walls()) {
        for (TWallSegment* s : project.Walls()->Segments) {
            if (!s || !s->Object3D)
                continue;
            scene.Drop(s->Object3D);
            s->Object3D = nullptr;
            s->Built3DObject = nullptr;
        }
    }
    scene.Clear();
    project.ClearRoom();
    // The tiles' textures and keys the room asked for go with it (nothing
    // of the room points at them any longer); their pictures stay until the
    // next room is in (GiveBackTilePictures), for the tiles it shows again.
    if (scene.Renderer())
        TTile::ReleaseTextures(scene.Renderer()->GetTextureManager());
    // The meshes files that came still owed go with the project.
    arrivalPending = false;
    arrivalPass = TElementMeshPass();
    arrivedWalls = TArrivedWallsPass();
    edit.Changed();
}

bool TObjectsManager::ClearProjectElements(std::chrono::steady_clock::time_point until)
{
    // The elements are the document's: each goes with its mesh (from the
    // scene or, when it never reached it, freed here) and its relations. A
    // few hundred at a time from the end of the list, each batch passing once
    // over the scene's list and the relations: the elements left stay whole.
    constexpr std::size_t kBatch = 256;
    std::vector<TElement*>& items = project.Elements()->Items();
    std::vector<TObject3D*> meshes;
    std::unordered_set<const TElementEx*> going;
    while (!items.empty()) {
        const std::size_t from = items.size() > kBatch ? items.size() - kBatch : 0;
        meshes.clear();
        going.clear();
        for (std::size_t i = from; i < items.size(); ++i) {
            if (TElementEx* p = Placed(items[i])) {
                if (p->Object3D)
                    meshes.push_back(std::exchange(p->Object3D, nullptr));
                going.insert(p);
            }
        }
        scene.Drop(meshes);
        ForgetRelations(going);
        for (std::size_t i = from; i < items.size(); ++i) {
            if (items[i])
                items[i]->FreePictures(true);
            delete items[i];
        }
        items.resize(from);
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
    return items.empty();
}

const TWalls* TObjectsManager::GetWalls(TWalls* replacement)
{
    if (replacement && replacement != project.Walls()) {
        // Walls replaced as a whole: whoever replaced them makes the room's scene.
        auto edit = project.Edit(TModelChange::Walls, TSceneFollow::Nothing);
        project.SetWalls(std::unique_ptr<TWalls>(replacement));
        // A room built or opened: the files it needs are asked for anew,
        // before those the room left still waits for.
        RoomNeedsItsFilesAnew(true);
        // The plan follows the new room.
        FitViewToWalls();
        edit.Changed();
    }
    return EnsureWalls();
}

TWalls* TObjectsManager::EnsureWalls()
{
    if (!project.Walls())
        project.SetWalls(std::make_unique<TWalls>());
    return project.Walls();
}

bool TObjectsManager::RecreateElementDatabase(TParametryBaz* catalogue)
{
    project.SetElementBase(nullptr);
    project.SetElementBase(std::make_unique<TElemBase>(catalogue));
    return DownloadColorSchemesWithProgress();
}

void TObjectsManager::SetElementDatabase(std::unique_ptr<TElemBase> database)
{
    project.SetElementBase(std::move(database));
    // The pass knows catalogue elements by their address.
    arrivalPass.withoutModel.clear();
}

// ---- catalogue queries ----

std::unique_ptr<TElementLista> TObjectsManager::FindElements(const std::string& producer,
                                                             const std::string& groupIds)
{
    if (!project.ElementBase())
        return nullptr;
    return project.ElementBase()->SelectElements(producer, groupIds);
}

std::unique_ptr<TElementLista> TObjectsManager::FindElementsInPriceRange(const std::string& producer,
                                                                         const std::string& groupIds,
                                                                         float minPrice, float maxPrice)
{
    if (!project.ElementBase())
        return nullptr;
    return project.ElementBase()->SelectElementsInPriceRange(producer, groupIds, minPrice, maxPrice);
}

TCategoryList* TObjectsManager::GetCategoryList(bool ordered)
{
    if (!project.ElementBase())
        return nullptr;
    if (!categoryList)
        categoryList = std::make_unique<TCategoryList>();
    categoryList->clear();
    for (const auto& [name, group] : project.ElementBase()->Groups)
        categoryList->emplace_back(name, group.get());

    // Position in the catalogue's order for the first entry of each name;
    // entries without one follow by name.
    constexpr std::size_t kUnordered = static_cast<std::size_t>(-1);
    std::vector<std::size_t> rank(categoryList->size(), kUnordered);
    const TParametryBaz* active = ordered && CatalogueList ? CatalogueList->GetActive() : nullptr;
    if (active) {
        for (std::size_t k = 0; k < active->EtOrder.size(); ++k) {
            const std::string wanted = Trimmed(active->EtOrder[k]);
            for (std::size_t i = 0; i < categoryList->size(); ++i) {
                if (rank[i] != kUnordered)
                    continue;
                if (tessavo::platform::CompareCp1250NoCase(Trimmed((*categoryList)[i].first), wanted) == 0) {
                    rank[i] = k;
                    break;
                }
            }
        }
    }
    std::vector<std::size_t> order(categoryList->size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rank[a] != rank[b])
            return rank[a] < rank[b];  // ordered first, unordered (largest rank) last
        return tessavo::platform::CompareCp1250NoCase((*categoryList)[a].first, (*categoryList)[b].first) < 0;
    });
    TCategoryList sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order)
        sorted.push_back((*categoryList)[i]);
    *categoryList = std::move(sorted);
    return categoryList.get();
}

void TObjectsManager::ReleaseUnusedCatalogueModels()
{
    std::unique_ptr<TElementLista> all = FindElements("*", "*");
    if (!all)
        return;
    const std::vector<TObject3D*>* shown = scene.Renderer() ? &scene.Renderer()->GetObjects() : nullptr;
    for (TElement* e : all->Items()) {
        if (!e || !e->HasModel())
            continue;
        bool inUse = false;
        if (shown) {
            const TObject3D* model = e->GetModel();
            for (const TObject3D* o : *shown)
                if (o && model && tessavo::platform::EqualsAsciiNoCase(o->Name, model->Name)) {
                    inUse = true;
                    break;
                }
        }
        e->FreePictures(inUse);
    }
}

// ---- element list ----

std::vector<std::uint32_t> TObjectsManager::PlacedElementsState()
{
    std::vector<std::uint32_t> state;
    TElementLista* list = GetCurrentElementList();
    if (!list)
        return state;
    state.reserve(list->Items().size() * 9 + 1);
    state.push_back(static_cast<std::uint32_t>(list->Items().size()));
    for (TElement* item : list->Items()) {
        TElementEx* e = Placed(item);
        if (!e) {
            state.push_back(0xFFFFFFFFu);
            continue;
        }
        for (float v : {e->X, e->Y, e->Elevation, e->Angle, e->SizeX, e->SizeY, e->SizeZ})
            state.push_back(std::bit_cast<std::uint32_t>(v));
        state.push_back(static_cast<std::uint32_t>(e->ColourSchemeId));
        state.push_back(DocumentStateOf(e).Flipped() ? 1u : 0u);
    }
    return state;
}

TElementLista* TObjectsManager::GetCurrentElementList()
{
    if (InCupboardMode())
        return cupboards->Cupboards();
    return project.Elements();
}

TElementEx* TObjectsManager::AddElement(TElement* catalogueElement, bool fromDrag, bool withChecks)
{
    if (!fromDrag)
        return PlaceElement(catalogueElement, false, withChecks);
    // A drop settles the designer's parts after it (their relations, loose
    // parts): one change with the drop, or none.
    const auto edit = project.Edit(TModelChange::Elements);
    TElementEx* element = PlaceElement(catalogueElement, true, withChecks);
    ComputeCupboardRelations();
    RemoveUnattachedCupboard();
    // A loose part went again.
    const TElementLista* current = GetCurrentElementList();
    return element && current && current->IndexOf(element) >= 0 ? element : nullptr;
}

TElementEx* TObjectsManager::PlaceElement(TElement* catalogueElement, bool fromDrag, bool withChecks)
{
    TElementEx* element = nullptr;
    const bool dropAccepted = !host || !host->HasDragObject() || host->IsDragAccepted();
    if (fromDrag && catalogueElement && !(draggedElement && dropAccepted)) {
        // A drop that was not taken has no place to put the element at: an
        // element added anyway would stand at an unset (NaN) position.
        DeleteTemporaryElement();
        return nullptr;
    }
    if (catalogueElement && !InCupboardMode() && project.Elements()->Count() >= kMaxProjectElements) {
        // A project file holds kMaxProjectElements; the room takes no more,
        // so that what is made can be saved and opened again.
        DeleteTemporaryElement();
        if (host)
            host->ShowMessage(_TLUM.GetText(kTextTooManyElements).arg(kMaxProjectElements));
        return nullptr;
    }
    // With its companion (the designer's backing) and the checks' deletions:
    // one change, or none when the checks take the element away again.
    auto edit = project.Edit(TModelChange::Elements);
    const auto refused = [&] {
        edit.Forget();
        return nullptr;
    };
    if (catalogueElement) {
        element = new TElementEx(catalogueElement);
        if (fromDrag) {
            TElementEx* source = draggedElement.get();
            element->X = source->X;
            element->Y = source->Y;
            element->Elevation = source->Elevation;
            element->ColourSchemeId = source->ColourSchemeId;
            DocumentStateOf(element).DrawOrder = DocumentStateOf(source).DrawOrder;
            element->SetAngle(source->Angle);
            const TElementDaneBazowe* base = element->GetBaseData();
            if (base && (base->OrderKind == 3 || base->OrderKind == 4))
                AssignElementToWalls(element);
            CreateElementObject3D(element, source);
            ComputeCupboardRelations();
        }
        if (InCupboardMode()) {
            cupboards->Cupboards()->Add(element);
            if (cupboards->AutoBacking() &&
                !placement.CupboardFrontsOverlap(element, TruncToInt32(element->X), TruncToInt32(element->Y)))
                AddCupboardCompanion(element);
        } else {
            project.Elements()->Add(element);
        }
    }

    std::vector<TElementEx*> ordered;
    ordered.reserve(project.Elements()->Items().size());
    for (TElement* e : project.Elements()->Items())
        if (TElementEx* p = e ? e->AsPlaced() : nullptr)
            ordered.push_back(p);
    if (ordered.size() == project.Elements()->Items().size()) {
        SortElementsByDrawOrder(ordered);
        std::copy(ordered.begin(), ordered.end(), project.Elements()->Items().begin());
    }

    DeleteTemporaryElement();
    if (element)
        edit.Changed();
    if (!withChecks)
        return element;

    RemoveDuplicateCupboards();
    // The duplicate check may have taken the new element away again.
    TElementLista* current = GetCurrentElementList();
    if (element && (!current || current->IndexOf(element) < 0))
        return refused();
    if (element &&
        placement.CupboardFrontsOverlap(element, TruncToInt32(element->X), TruncToInt32(element->Y))) {
        DeleteElement(element);
        return refused();
    }
    return element;
}

bool TObjectsManager::DeleteElement(TElementEx* element)
{
    if (!element)
        return false;
    // With the designer's parts connected to it: one change.
    auto edit = project.Edit(TModelChange::Elements);
    DestroyElementObject3D(element);
    RemoveElementFromWalls(element);

    TElementLista* current = GetCurrentElementList();
    const bool wasListed = current && current->Remove(element);
    if (wasListed) {
        if (InCupboardMode()) {
            // The whole group of parts connected to it goes with it. Only
            // parts still in the list are deleted: a part reached twice is
            // gone (and freed) after the first time.
            const TRelatedElements neighbours = project.Relations()[element];
            for (TElementEx* n : neighbours) {
                TElementLista* list = GetCurrentElementList();
                if (n && n != element && list && list->IndexOf(n) >= 0)
                    DeleteElement(n);
            }
        }
        ForgetRelations(element);
        // Its tiles go with it: an element placed later may take its address.
        project.LayerTiles()->ForgetOwner(element);
        delete element;
        edit.Changed();
    }
    scene.State().ClearSelection();
    ComputeCupboardRelations();
    return wasListed;
}

TElementEx* TObjectsManager::FindElementByObject3D(TObject3D* object)
{
    if (!object)
        return nullptr;
    TElementLista* list = GetCurrentElementList();
    if (!list)
        return nullptr;
    for (TElement* e : list->Items())
        if (TElementEx* p = Placed(e); p && p->Object3D == object)
            return p;
    return nullptr;
}

void TObjectsManager::DeleteTemporaryElement()
{
    if (!draggedElement)
        return;
    // A door or window being dragged may sit in a wall's openings: the walls
    // it opened are made again without it, whether or not it was dropped.
    const std::vector<TWallSegment*> opened = DraggedElementOutOfWalls();
    DestroyElementObject3D(draggedElement.get());
    ForgetRelations(draggedElement.get());
    draggedElement.reset();
    // Settling what was set aside makes the whole scene again.
    const bool settles = insertsSetAside && !InsertsProvisional();
    SettleInsertsSetAside();
    if (!settles)
        RemakeWalls(opened);
    // The view stops drawing it: no change of the model tells of that.
    RequestRepaint();
}

void TObjectsManager::TakeDraggedElementOutOfWalls()
{
    RemakeWalls(DraggedElementOutOfWalls());
}

std::vector<TWallSegment*> TObjectsManager::DraggedElementOutOfWalls()
{
    std::vector<TWallSegment*> held;
    const auto* state =
        draggedElement ? dynamic_cast<const TDocumentElementState*>(draggedElement->Attachment.get()) : nullptr;
    const TWallOpening* opening = state ? state->Opening.get() : nullptr;
    if (!opening || !project.Walls())
        return held;
    for (TWallSegment* s : project.Walls()->Segments)
        if (s && s->Openings && s->Openings->Holds(opening))
            held.push_back(s);
    RemoveElementFromWalls(draggedElement.get());
    return held;
}

void TObjectsManager::RemakeWalls(const std::vector<TWallSegment*>& walls)
{
    if (walls.empty() || !scene.Renderer())
        return;
    for (TWallSegment* wall : walls)
        RebuildWallScene(wall);
    RequestRepaint();
}

void TObjectsManager::FinishDrag()
{
    DeleteTemporaryElement();
    if (!scene.State().InCupboardDesigner())
        return;
    const auto edit = project.Edit(TModelChange::Elements);
    ComputeCupboardRelations();
    RemoveDuplicateCupboards();
    RemoveUnattachedCupboard();
}

void TObjectsManager::DestroyElementObject3D(TElementEx* element)
{
    if (!element || !element->Object3D)
        return;
    TObject3D* mesh = element->Object3D;
    element->Object3D = nullptr;
    scene.Drop(mesh);
}

void TObjectsManager::ForgetRelations(TElementEx* element)
{
    project.Relations().erase(element);
    for (auto& [owner, set] : project.Relations())
        set.erase(element);
}

void TObjectsManager::ForgetRelations(const std::unordered_set<const TElementEx*>& elements)
{
    if (elements.empty())
        return;
    RelatedElements& relations = project.Relations();
    for (auto it = relations.begin(); it != relations.end();) {
        if (elements.count(it->first)) {
            it = relations.erase(it);
            continue;
        }
        std::erase_if(it->second, [&elements](const TElementEx* e) { return elements.count(e) > 0; });
        ++it;
    }
}

TDocumentElementState& TObjectsManager::DocumentStateOf(TElementEx* element)
{
    auto* state = dynamic_cast<TDocumentElementState*>(element->Attachment.get());
    if (!state) {
        auto made = std::make_unique<TDocumentElementState>();
        state = made.get();
        element->Attachment = std::move(made);
    }
    return *state;
}

TWallOpening* TObjectsManager::ElementOpening(TElementEx* element)
{
    if (!element)
        return nullptr;
    TDocumentElementState& state = DocumentStateOf(element);
    if (!state.Opening)
        state.Opening = std::make_unique<TWallOpening>();
    SyncElementOpening(element);
    return state.Opening.get();
}

void TObjectsManager::SyncElementOpening(TElementEx* element)
{
    auto* state = element ? dynamic_cast<TDocumentElementState*>(element->Attachment.get()) : nullptr;
    if (!state || !state->Opening)
        return;
    TWallOpening& o = *state->Opening;
    o.x = element->IsPlaced() ? element->X : 0.0f;
    o.y = element->IsPlaced() ? element->Y : 0.0f;
    o.width = element->SizeX;
    o.depth = element->SizeY;
    o.height = element->SizeZ;
    o.elevation = element->Elevation;
}

TElementEx* TObjectsManager::FindElementOfOpening(const TWallOpening* opening)
{
    if (!opening)
        return nullptr;
    TElementLista* list = GetCurrentElementList();
    if (list)
        for (TElement* e : list->Items()) {
            TElementEx* p = Placed(e);
            auto* state = p ? dynamic_cast<TDocumentElementState*>(p->Attachment.get()) : nullptr;
            if (state && state->Opening.get() == opening)
                return p;
        }
    if (draggedElement) {
        auto* state = dynamic_cast<TDocumentElementState*>(draggedElement->Attachment.get());
        if (state && state->Opening.get() == opening)
            return draggedElement.get();
    }
    return nullptr;
}

// ---- selection ----

void TObjectsManager::DeselectAll()
{
    if (TElementLista* list = GetCurrentElementList())
        for (TElement* e : list->Items())
            if (TElementEx* p = Placed(e))
                p->Selected = 0;
    // Without a view there is no scene to select in, and no one to tell.
    if (scene.Renderer())
        scene.State().Deselect();
    if (host) {
        host->SetStatusHint(252);
        host->DisableSelectionCommands();
    }
}

void TObjectsManager::SetSelected(TElementEx* element)
{
    if (!element)
        return;
    element->Selected = 1;
    scene.State().Select(element->Object3D, -1);
}

// ---- raising, lowering and turning an element ----

TElementHeightStop TObjectsManager::StepElementHeight(TElementEx* element, int direction)
{
    if (!element)
        return TElementHeightStop::Budget;
    const float before = element->Elevation;
    const TElementHeightStop stop = StepElevation(element, direction);
    ElementHeightChanged(element, before);
    return stop;
}

TElementHeightStop TObjectsManager::StepElevation(TElementEx* element, int direction)
{
    constexpr int kMoveBudget = 20;  // millimetres per raise or lower
    constexpr int kCoarseStep = 5;
    constexpr int kFineStep = 1;
    const int x = static_cast<int>(std::trunc(element->X));
    const int y = static_cast<int>(std::trunc(element->Y));
    int budget = kMoveBudget;
    bool fine = false;
    while (budget > 0) {
        const int step = fine ? kFineStep : kCoarseStep;
        element->Elevation += static_cast<float>(direction * step);
        if (direction < 0 && element->Elevation < 0.0f) {
            element->Elevation = 0.0f;
            return TElementHeightStop::Floor;
        }
        if (placement.CollidesWithOtherElements(element, x, y)) {
            element->Elevation -= static_cast<float>(direction * step);
            // A coarse step that collides is tried again in fine steps.
            if (!fine) {
                fine = true;
                continue;
            }
            return TElementHeightStop::Collision;
        }
        budget -= step;
    }
    return TElementHeightStop::Budget;
}

void TObjectsManager::ElementHeightChanged(TElementEx* element, float before)
{
    // A height as it was is no change.
    if (!element || element->Elevation == before)
        return;
    auto edit = project.Edit(TModelChange::Placement);
    if (TObject3D* object = element->Object3D) {
        // The mesh stands at its new height at once; the wall it stands in
        // is made again around it now, the rest by the follow-up's rebuild.
        object->SetElevation(element->Elevation);
        if (TWallSegment* wall = FindWallHoldingElement(element)) {
            BuildWallTilesList(-1, true);
            RebuildWallObject3D(wall);
            RelayInsertedWallTiles(true, wall);
        }
    }
    edit.Changed();
}

void TObjectsManager::SetElementFlipped(TElementEx* element, bool flipped)
{
    if (!element)
        return;
    TDocumentElementState& state = DocumentStateOf(element);
    if (state.Flipped() == flipped)
        return;
    auto edit = project.Edit(TModelChange::Placement);
    state.flipped = flipped ? 1 : 0;
    edit.Changed();
}

void TModelEdits::RotateElement(TElementEx* element, int degrees)
{
    const TElementDaneBazowe* base = element ? element->GetBaseData() : nullptr;
    if (!element || (base && base->OrderKind == 3))
        return;
    TObjectsManager& document = Document();
    auto edit = document.project.Edit(TModelChange::Placement);
    const float before = element->Angle;
    float angle = element->Angle + static_cast<float>(degrees);
    if (angle < 0.0f)
        angle += 360.0f;
    // A new angle marks the element for a rebuild (SetAngle).
    element->SetAngle(angle);
    TDocumentElementState& state = TObjectsManager::DocumentStateOf(element);
    state.ManuallyRotated = 1;
    state.OutOfPlace = document.placement.IsElementOutOfPlace(element) ? 1 : 0;
    if (element->Angle != before) {
        // A window turned stands in the walls its new footprint overlaps
        // (near a corner, more or fewer of them): they list it anew.
        if (base && base->OrderKind == 4) {
            document.RemoveElementFromWalls(element);
            document.AssignElementToWalls(element);
        }
        edit.Changed();
    }
}

// ---- view and coordinates ----

void TObjectsManager::FitViewToWalls()
{
    if (!viewRecord || !project.Walls())
        return;
    // The plan's regions follow the walls; the places do not move with
    // them: they are the room's millimetres (kRoomPlanOffset), and only the
    // project file sees them in a plan fitted to the walls.
    project.Walls()->UpdateRegions(viewRecord.get());
}

void TObjectsManager::RequestRepaint()
{
    // The host paints the view when it next can; requests before that are one frame.
    if (scene.Renderer() && host)
        host->RequestRepaint();
}

bool TObjectsManager::InSceneList(const TObject3D* mesh) const
{
    return scene.InSceneList(mesh);
}

Punkt TObjectsManager::PlanToWorldPoint(float px, float py)
{
    const double x = 0.001 * (-(static_cast<double>(px) - project.PlanOffsetX()) / project.PlanScale() - 150.0);
    const double y = 0.001 * ((static_cast<double>(py) - project.PlanOffsetY()) / project.PlanScale() + 150.0);
    return Punkt(x, y, 0.0);
}

void TObjectsManager::WorldToPlanPoint(const Punkt& p, float& px, float& py) const
{
    px = static_cast<float>(-(1000.0 * p.x + 150.0) * project.PlanScale() + project.PlanOffsetX());
    py = static_cast<float>((1000.0 * p.y - 150.0) * project.PlanScale() + project.PlanOffsetY());
}

int TObjectsManager::FirstPickingBase() const
{
    return scene.FirstPickingBase();
}

// ---- footprints for the view's overlays ----

namespace {

bool FootprintBox(TElementEx* e, int box[4])
{
    if (!e)
        return false;
    const tessavo::Region* r = e->GetFootprintRegion();
    if (!r || r->IsEmpty())
        return false;
    const tessavo::RegionRect b = r->BoundingBox();
    box[0] = b.left;
    box[1] = b.top;
    box[2] = b.right;
    box[3] = b.bottom;
    return true;
}

}  // namespace

bool TObjectsManager::GetDraggedFootprintBox(int box[4])
{
    return FootprintBox(draggedElement.get(), box);
}

bool TObjectsManager::GetSelectedFootprintBox(int box[4])
{
    return FootprintBox(GetSelectedElement(), box);
}
