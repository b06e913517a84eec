// Rebuilding the 3D scene from the document: ceiling, floor, the meshes of
// placed elements and of the walls; the floor area and the room centre.
#include "document/ObjectsManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>

#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/LayerTileBindings.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TilesDBLoader.h"
#include "document/DocumentTrace.h"
#include "document/UsedTiles.h"
#include "geometry/Linie.h"
#include "geometry/PlanGeometry.h"
#include "geometry/Profiler.h"
#include "model3d/Face3D.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/Walls.h"

namespace {

bool SamePolygons(const std::vector<std::vector<Point3>>& a, const std::vector<std::vector<Point3>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (std::size_t k = 0; k < a[i].size(); ++k)
            if (!SameXYZ(a[i][k], b[i][k]))
                return false;
    }
    return true;
}

void SetLayerColour(TObject3DLayer* layer, float r, float g, float b)
{
    layer->Params.Color[0] = std::max(r, 0.0f) / 255.0f;
    layer->Params.Color[1] = std::max(g, 0.0f) / 255.0f;
    layer->Params.Color[2] = std::max(b, 0.0f) / 255.0f;
    layer->Params.Color[3] = 0.0f;
}

// Meshes added while it lasts are put in drawing order once, at its end.
class ObjectBatch {
public:
    explicit ObjectBatch(TMyOpenGL& renderer) : view(renderer) { view.BeginObjectBatch(); }
    ~ObjectBatch() { view.EndObjectBatch(); }
    ObjectBatch(const ObjectBatch&) = delete;
    ObjectBatch& operator=(const ObjectBatch&) = delete;

private:
    TMyOpenGL& view;
};

}  // namespace

// ---- the selection through a rebuild ----

TObjectsManager::SelectionKeeper::SelectionKeeper(TObjectsManager& document)
    : document(document), hold(document.Scene().State())
{
    mesh = document.Scene().State().SelectedObject();
    if (mesh)
        surface = document.SurfaceOfMesh(mesh, document.Scene().State().SelectedFace());
}

TObjectsManager::SelectionKeeper::~SelectionKeeper()
{
    if (!mesh)
        return;
    TViewState& state = document.Scene().State();
    TObject3D* now = nullptr;
    int nowFace = -1;
    if (surface.kind == TSurfaceKind::Other) {
        // A mesh of no wall or element: kept while it is still there.
        if (state.SelectedObject() == mesh) {
            now = mesh;
            nowFace = state.SelectedFace();
        }
    } else {
        // The same wall, element, floor or ceiling, and the same layer of
        // its name, on whichever mesh shows it now; null when gone.
        now = document.MeshOfSurface(surface, &nowFace);
    }
    if (now && !document.InSceneList(now) &&
        !(document.scene.Renderer() && std::find(document.scene.Renderer()->GetObjects().begin(), document.scene.Renderer()->GetObjects().end(),
                                       now) != document.scene.Renderer()->GetObjects().end()))
        now = nullptr;  // not drawn, so not selectable
    if (now)
        state.Carry(now, nowFace);
    else
        state.ClearSelection();
}

// ---- texture failures ----

void TObjectsManager::NoteTextureFailure(const std::string& what)
{
    scene.NoteTextureFailure(what);
}

void TObjectsManager::ReportTextureFailures()
{
    const std::vector<std::string>& textureFailures = scene.TextureFailures();
    if (textureFailures.empty())
        return;
    std::string line = std::to_string(textureFailures.size()) +
                       " texture(s) could not be applied during the scene rebuild; first: " +
                       textureFailures.front();
    tessavo::document::Trace(line);
    if (host)
        host->SetStatusHintText(QString::fromStdString("Some textures could not be loaded (") +
                                QString::fromStdString(std::to_string(textureFailures.size())) +
                                QString::fromStdString("); the surfaces show without them."));
}

int TObjectsManager::GetTextureByName(TTextureManager* manager, const std::string& textureName,
                                      const std::string& fileName, bool flag)
{
    if (!manager)
        return 0;
    try {
        const int id = manager->GetTexture(textureName, fileName, 0xFFFFFF, flag);
        if (id == 0 && !fileName.empty() && !flag)
            NoteTextureFailure(fileName);
        return id;
    } catch (const std::exception& e) {
        tessavo::document::Trace(fileName + ": " + e.what());
        NoteTextureFailure(fileName);
        return 0;
    }
}

// ---- the rebuild ----

void TObjectsManager::RebuildScene()
{
    if (!scene.Renderer())
        return;
    const SelectionKeeper keeper(*this);
    const ObjectBatch batch(*scene.Renderer());
    const bool outermost = BeginSceneRebuild();

    profiler.Start();
    RebuildElementMeshes();
    profiler.Stop("przebudowa tego co potrzeba");

    EndSceneRebuild(outermost);
}

bool TObjectsManager::RebuildSceneIfDue()
{
    if (!project.RebuildDue() || !scene.Renderer())
        return false;
    // After edits of shapes alone, a wall whose mesh was made for it as it
    // stands keeps it: a wall drawn does not make every wall again.
    keepFittingWalls = project.RebuildDueForShapesOnly();
    RebuildScene();
    keepFittingWalls = false;
    return true;
}

void TObjectsManager::RebuildSceneKeepingFittingWalls()
{
    keepFittingWalls = true;
    RebuildScene();
    keepFittingWalls = false;
}

bool TObjectsManager::BeginSceneRebuild()
{
    profiler.Start();
    // Failures are reported once per rebuild, also when an operation that
    // runs inside it (a wall rebuild) would report on its own.
    const bool outermost = !scene.InRebuild();
    if (outermost)
        scene.ClearTextureFailures();
    scene.SetRebuilding(true);

    if (project.ElementBase())
        project.ElementBase()->GetTexturesForFloor(project.ObjectTextures());
    profiler.Stop("BazaElementow->GetTexturesForFloor");

    const bool designer = scene.State().InCupboardDesigner();
    if (!designer) {
        BuildWallTilesList(-1, true);
        EnsureWalls();
    }
    if (!designer)
        RebuildFloorAndCeiling();
    return outermost;
}

void TObjectsManager::EndSceneRebuild(bool outermost, bool wallsMade)
{
    profiler.Start();
    if (!wallsMade)
        CreateWalls3D();
    profiler.Stop("CreateWalls3D");

    scene.Renderer()->IndexObjectsByPosition();
    scene.SetBuilt(true);
    if (outermost)
        project.SceneRebuilt();
    // The room's centre (where a walk starts) and its floor area follow the
    // floor as it stands now, whatever changed it: a wall drawn, a project
    // opened, a new room.
    if (outermost && !scene.State().InCupboardDesigner())
        ComputeRoomCentreAndFloorArea();
    if (project.UsedTiles())
        project.UsedTiles()->Clear();

    scene.SetRebuilding(!outermost);
    if (outermost)
        ReportTextureFailures();
    // Whichever rebuild gives the waiting elements their meshes says so.
    if (outermost && (toldMissingFiles || PicturesMissing()))
        TellMissingRoomFiles();
}

void TObjectsManager::RebuildFloorAndCeiling()
{
    TWalls* w = project.Walls();
    const int n = w ? w->GetFloorPolygonCount() : 0;
    const float height = w ? w->DefaultHeight : 0.0f;
    // The floor polygons the meshes were last made from: a change of shape
    // tessellates again as a change of count does.
    const bool reshaped = w && !SamePolygons(w->FloorPolygons, scene.TessellatedFrom());

    if (!scene.Ceiling()) {
        scene.SetCeiling(new TObject3D());
        scene.Ceiling()->Name = std::string(view3d::kCeilingName);
        scene.Add(scene.Ceiling());
    }
    if (scene.Ceiling()->LayerCount() != n || reshaped) {
        scene.Ceiling()->ClearLayers();
        scene.Ceiling()->Name = std::string(view3d::kCeilingName);
        for (int i = 0; i < n; ++i) {
            TObject3DLayer* layer = scene.Ceiling()->AddNewLayer();
            layer->SetName("SIFIT" + std::to_string(i));
            SetLayerColour(layer, 255, 255, 255);
            int count = 0;
            std::vector<TFace3D> triangles = w->TessellateFloorPolygon(i, count);
            for (TFace3D& f : triangles) {
                f.ReverseVertexOrder();  // the ceiling faces downwards
                layer->AddFace(&f, false);
            }
        }
        scene.Ceiling()->MirrorX(-1.0f);
        scene.Ceiling()->SetSmoothNormals(false);
        scene.Ceiling()->DrawFlag = false;
        scene.Ceiling()->SetPosition(0.0f, 0.0f, height);
        scene.Renderer()->InvalidateObject(scene.Ceiling());
    } else if (scene.Ceiling()->Position.z != height) {
        // The room's height changed: the ceiling goes with it.
        scene.Ceiling()->SetPosition(0.0f, 0.0f, height);
        scene.Renderer()->InvalidateObject(scene.Ceiling());
    }

    if (!scene.Floor()) {
        scene.SetFloor(new TObject3D());
        scene.Floor()->Name = std::string(view3d::kFloorName);
        scene.Add(scene.Floor());
    }
    if (scene.Floor()->LayerCount() != n || reshaped) {
        // Same polygons in a new shape: what lies on them is laid again from
        // the snapshot (a change of count comes with a wall edit, which took it).
        if (scene.Floor()->LayerCount() == n && n > 0 && project.UsedTiles())
            BuildFloorTilesList();
        // The tiles bound to the old layers go with them (a layer made now
        // may be where one of them was).
        for (TObject3DLayer* layer : scene.Floor()->Layers)
            project.LayerTiles()->ForgetOwner(layer);
        scene.Floor()->ClearLayers();
        scene.Floor()->Name = std::string(view3d::kFloorName);
        for (int i = 0; i < n; ++i) {
            TObject3DLayer* layer = scene.Floor()->AddNewLayer();
            layer->SetName("PODLOGA" + std::to_string(i));
            SetLayerColour(layer, 200, 200, 200);
            int count = 0;
            std::vector<TFace3D> triangles = w->TessellateFloorPolygon(i, count);
            for (TFace3D& f : triangles)
                layer->AddFace(&f, false);
        }
        scene.Floor()->MirrorX(0.0f);
        scene.Floor()->SetPosition(0.0f, 0.0f, -3.0f);
        scene.Floor()->SetSmoothNormals(false);
        scene.Floor()->DrawFlag = false;
        ApplyFloorTextures();
        scene.Renderer()->InvalidateObject(scene.Floor());
    }
    scene.SetTessellatedFrom(w ? w->FloorPolygons : std::vector<std::vector<Point3>>());
}

bool TObjectsManager::RebuildElementMeshes(std::chrono::steady_clock::time_point until, TElementMeshPass* pass)
{
    constexpr std::size_t kReplacedBatch = 256;
    TElementLista* list = GetCurrentElementList();
    if (!list)
        return true;
    TTextureManager* textures = scene.Renderer()->GetTextureManager();
    const float s = project.PlanScale();
    const int ox = TruncToInt32(project.PlanOffsetX());
    const int oy = TruncToInt32(project.PlanOffsetY());

    // A copy: the pass adds and removes no element, but keeps to the list it started with.
    const std::vector<TElement*> items = list->Items();
    std::size_t from = pass ? std::min(pass->next, items.size()) : 0;
    // The catalogue elements found without a model are asked for once, not
    // once for each placed copy: asking means looking for the file on disk
    // and queueing its fetch, which for thousands of copies of one model
    // that has not come held the window for most of a second.
    std::vector<const TElement*> ownWithoutModel;
    std::vector<const TElement*>& withoutModel = pass ? pass->withoutModel : ownWithoutModel;
    auto modelMissing = [&withoutModel](const TElement* catalogue) {
        return std::find(withoutModel.begin(), withoutModel.end(), catalogue) != withoutModel.end();
    };
    int made = 0;
    std::vector<TObject3D*> replaced;
    struct DropReplaced {
        TDocumentScene& scene;
        std::vector<TObject3D*>& meshes;
        ~DropReplaced() { scene.Drop(meshes); }
    } dropReplaced{scene, replaced};
    for (std::size_t i = from;; ++i) {
        if (i == items.size()) {
            if (from == 0)
                break;
            // Begun elsewhere: the start of the list once more.
            from = i = 0;
            if (items.empty())
                break;
        }
        auto* e = dynamic_cast<TElementEx*>(items[i]);
        // A pass in slices leaves an element whose model is known missing as
        // it is; a whole rebuild still takes its old mesh away.
        if (!e || !(e->RebuildNeeded || !e->Object3D) || (pass && modelMissing(e->GetCatalogueElement())))
            continue;
        // A pass with a time limit makes at least one mesh, so that passes
        // one after the other get through the list.
        if (made > 0 && std::chrono::steady_clock::now() >= until) {
            if (pass)
                pass->next = i;
            return false;
        }

        if (TObject3D* old = e->Object3D) {
            // Out of the scene a few hundred at a time, each batch in one
            // pass over its list: one at a time, a rebuild of n elements
            // cost n * n; all at the end, their memory would not serve the
            // meshes made meanwhile.
            e->Object3D = nullptr;
            replaced.push_back(old);
            if (pass)
                pass->sceneChanged = true;
            if (replaced.size() >= kReplacedBatch) {
                scene.Drop(replaced);
                replaced.clear();
            }
        }

        // A model that is not here is asked for (fetched, or read away from
        // the GUI thread): the element waits for it without a mesh.
        TElement* catalogueElement = e->GetCatalogueElement();
        bool missing = modelMissing(catalogueElement);
        if (!missing && catalogueElement && !catalogueElement->HasModel() &&
            catalogueElement->EnsureModelFile() == TElement::ModelState::Coming) {
            withoutModel.push_back(catalogueElement);
            missing = true;
        }
        TObject3D* model = missing ? nullptr : e->GetModel();
        if (!model) {
            if (!missing)
                withoutModel.push_back(e->GetCatalogueElement());
            continue;  // the rebuild flag stays: the next rebuild tries again
        }
        const TElementDaneBazowe* base = e->GetBaseData();
        const int kind = base ? base->OrderKind : 0;
        model->DrawFlag = kind != 2 && kind != 3;

        profiler.Start();
        ApplyElementMaterials(e);
        profiler.Stop("textury i");

        profiler.Start();
        // The colour scheme goes onto the shared model before this element's
        // copy is taken, so that this element shows it too.
        TElement* catalogue = e->GetCatalogueElement();
        if (e->ColourSchemeId != -1 && catalogue && catalogue->GetColourSchemes() &&
            !catalogue->GetColourSchemes()->FindById(e->ColourSchemeId).IsEmpty())
            TElement::ApplyColorScheme(catalogue, e->ColourSchemeId, project.ElementBase(), textures);

        // The model's faces shared, not copied: the mesh holds what its turn
        // changes.
        auto* mesh = new TObject3D();
        mesh->MakePlacedCopy(*model, 360.0f - e->Angle);
        mesh->SetPosition(-((e->X - static_cast<float>(ox)) / s) - 150.0f,
                          (e->Y - static_cast<float>(oy)) / s + 150.0f, e->Elevation);

        // The element's own looks, kept in the model, over what the shared
        // model shows; an element new to the scene takes the model's.
        if (!e->Looks) {
            LooksOf(e);
        } else {
            GiveZoneFinishToUnnamedLayers(e, *model);
            ApplyElementLooks(e, mesh);
        }

        scene.Add(mesh);
        e->RebuildNeeded = 0;
        e->Object3D = mesh;
        ++made;
        if (pass)
            pass->sceneChanged = true;
        profiler.Stop("przebudowa i");
    }
    if (pass)
        pass->next = 0;
    return true;
}

void TObjectsManager::RebuildWallScene(TWallSegment* wall)
{
    TWalls* w = project.Walls();
    if (!scene.Renderer() || !w || !wall || scene.State().InCupboardDesigner() ||
        std::find(w->Segments.begin(), w->Segments.end(), wall) == w->Segments.end()) {
        RebuildScene();
        return;
    }
    const SelectionKeeper keeper(*this);
    const bool outermost = !scene.InRebuild();
    if (outermost)
        scene.ClearTextureFailures();
    scene.SetRebuilding(true);

    if (project.ElementBase())
        project.ElementBase()->GetTexturesForWalls(w->WallTextures.get());
    BuildWallTilesList(-1, true);
    RebuildWallObject3D(wall);
    RelayInsertedWallTiles(true, wall);
    scene.Renderer()->IndexObjectsByPosition();
    if (project.UsedTiles())
        project.UsedTiles()->Clear();

    scene.SetRebuilding(!outermost);
    if (outermost)
        ReportTextureFailures();
}

void TObjectsManager::RebuildMarkedElements()
{
    if (!scene.Renderer())
        return;
    const SelectionKeeper keeper(*this);
    const ObjectBatch batch(*scene.Renderer());
    const bool outermost = !scene.InRebuild();
    if (outermost)
        scene.ClearTextureFailures();
    scene.SetRebuilding(true);

    RebuildElementMeshes();
    scene.Renderer()->IndexObjectsByPosition();

    scene.SetRebuilding(!outermost);
    if (outermost)
        ReportTextureFailures();
}

void TObjectsManager::CreateWalls3D()
{
    TWallMeshPass pass;
    pass.keepFitting = std::exchange(keepFittingWalls, false);
    CreateWalls3D(std::chrono::steady_clock::time_point::max(), pass);
}

bool TObjectsManager::CreateWalls3D(std::chrono::steady_clock::time_point until, TWallMeshPass& pass)
{
    TWalls* walls = project.Walls();
    if (!walls || scene.State().InCupboardDesigner()) {
        for (const TWallMeshAside& aside : std::exchange(wallMeshesAside, {}))
            DropMesh(aside.mesh);
        return true;
    }
    if (!pass.begun) {
        pass.begun = true;
        if (project.ElementBase())
            project.ElementBase()->GetTexturesForWalls(walls->WallTextures.get());
        SyncElementOpenings();
        pass.adding = std::make_unique<TTileLayer3DList::AddingMany>(*project.TileInserts());
        // Every insert listed may be hung again.
        if (const TLoadedTileTextureListManager* used = project.UsedTiles()) {
            std::size_t listed = 0;
            for (const auto& item : used->Items())
                listed += item->kind == 3 ? 1 : 0;
            project.TileInserts()->Reserve(listed);
        }
    }
    // As CreateWalls3D makes them: every wall with its decorative tiles,
    // then every wall's tiles fitted to its grids; a wall's tiles a few at
    // a time.
    const auto late = [until] { return std::chrono::steady_clock::now() >= until; };
    while (pass.hanging || pass.building || pass.next < walls->Segments.size()) {
        if (pass.building) {
            // A wall of many openings is made over as many slices as it needs.
            if (!pass.building->Step(until))
                return false;
            TWallSegment* wall = pass.building->Segment();
            bool later = false;
            TObject3D* mesh = EndWallMesh(*pass.building, &later);
            pass.building.reset();
            pass.hanging = later && mesh && wall->Object3D == mesh;
            if (pass.hanging) {
                pass.zone = 0;
                pass.item = nullptr;
                pass.onMesh.Clear();
            }
        } else if (!pass.hanging) {
            TWallSegment* wall = walls->Segments[pass.next++];
            if (KeepWallMesh(wall, pass.keepFitting)) {
                pass.kept.insert(wall);
                continue;
            }
            pass.building = BeginWallMesh(wall, true);
        } else {
            TWallSegment* wall = walls->Segments[pass.next - 1];
            for (; pass.zone < 6; ++pass.zone, pass.item = nullptr) {
                const char* key = kWallBandLayerNames[pass.zone];
                if (!HangListedInserts(wall, wall->GetTileGridCreator(key), key, wall->Object3D, &pass.item,
                                       pass.onMesh, true, until))
                    return false;
            }
            pass.hanging = false;
            pass.onMesh.Clear();
        }
        if (late())
            return false;
    }
    while (pass.relaid < walls->Segments.size()) {
        TWallSegment* wall = walls->Segments[pass.relaid];
        if (wall && wall->Object3D && !pass.kept.count(wall) && !RelayWallInserts(wall, true, pass.relay, until))
            return false;
        ++pass.relaid;
        pass.relay = TWallInsertsRelay();
        if (late())
            return false;
    }
    pass.adding.reset();
    // What no wall took back (its wall gone) goes; so do the inputs of
    // meshes no wall has.
    for (const TWallMeshAside& aside : std::exchange(wallMeshesAside, {}))
        DropMesh(aside.mesh);
    std::unordered_map<const TObject3D*, std::vector<double>> inputs;
    for (const TWallSegment* wall : walls->Segments) {
        const auto made = wall && wall->Object3D ? wallMeshInputs.find(wall->Object3D) : wallMeshInputs.end();
        if (made != wallMeshInputs.end())
            inputs.insert(wallMeshInputs.extract(made));
    }
    wallMeshInputs = std::move(inputs);
    return true;
}

bool TObjectsManager::WallMeshFits(const TWallSegment* wall, const TObject3D* mesh) const
{
    if (!wall || !mesh || wall->SplitParent || wall->LoadedTextures || wall->TextureSlots.empty())
        return false;
    const auto made = wallMeshInputs.find(mesh);
    return made != wallMeshInputs.end() &&
           made->second == wall->MeshInputs(static_cast<float>(TruncToInt32(project.PlanOffsetX())),
                                            static_cast<float>(TruncToInt32(project.PlanOffsetY())),
                                            project.PlanScale());
}

bool TObjectsManager::WallMeshSetAside(const TWallSegment* wall) const
{
    return std::any_of(wallMeshesAside.begin(), wallMeshesAside.end(),
                       [wall](const TWallMeshAside& entry) { return entry.wall == wall; });
}

bool TObjectsManager::KeepWallMesh(TWallSegment* wall, bool keep)
{
    if (!wall)
        return false;
    TObject3D* aside = nullptr;
    int index = -1;
    std::array<const TVirtualGridCreator*, 6> grids{};
    const auto at = std::find_if(wallMeshesAside.begin(), wallMeshesAside.end(),
                                 [wall](const TWallMeshAside& entry) { return entry.wall == wall; });
    if (at != wallMeshesAside.end()) {
        aside = at->mesh;
        index = at->index;
        grids = at->grids;
        wallMeshesAside.erase(at);
    }
    if (!aside)
        return keep && wall->Object3D && WallMeshFits(wall, wall->Object3D);
    if (!keep || wall->Object3D || !WallMeshFits(wall, aside)) {
        // Made again after all: its decorative tiles, carried over to the
        // grids it has now, are listed for it.
        std::array<const void*, 6> now{};
        for (std::size_t z = 0; z < now.size(); ++z)
            now[z] = wall->GetTileGridCreator(kWallBandLayerNames[z]);
        ListInsertsOfMesh(wall, aside, index, now);
        if (wall->Built3DObject == aside)
            wall->Built3DObject = nullptr;
        DropMesh(aside);
        return false;
    }
    // A change of the wall list that gave the wall new grid creators (the
    // inserts moved onto them) leaves them to fit as the relay fits them, to
    // the wall and its zones' tiles: they give the cells its inserts were
    // made in. Grid creators the wall kept are fitted already.
    wall->Object3D = aside;
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    for (std::size_t z = 0; z < grids.size(); ++z) {
        const char* key = kWallBandLayerNames[z];
        if (z < wall->GridCreators.size() && wall->GridCreators[z].get() == grids[z])
            continue;
        if (aside->FindLayerByName(key) < 0 || !wall->GetTileGridCreator(key))
            continue;  // no zone, or one laid at an angle, has no grid to fit
        const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(wall, key);
        if (bound && bound->Tile)
            wall->SetGridTile(bound->Tile, key);
        else
            wall->PlaceTileGrid(key);
    }
    return true;
}

void TObjectsManager::SyncElementOpenings()
{
    if (TElementLista* list = GetCurrentElementList())
        for (TElement* e : list->Items())
            SyncElementOpening(dynamic_cast<TElementEx*>(e));
    SyncElementOpening(draggedElement.get());
}

TObject3D* TObjectsManager::RebuildWallObject3D(TWallSegment* wall, bool openingsSynced, bool* insertsLater)
{
    if (!wall || wall->GroupId != 0)
        return nullptr;
    const SelectionKeeper keeper(*this);
    const bool outermost = !scene.InRebuild();
    if (outermost)
        scene.ClearTextureFailures();
    const std::unique_ptr<TWallMeshBuild> build = BeginWallMesh(wall, openingsSynced);
    build->Step(std::chrono::steady_clock::time_point::max());
    TObject3D* mesh = EndWallMesh(*build, insertsLater);
    if (mesh && outermost)
        ReportTextureFailures();
    return mesh;
}

std::unique_ptr<TWallMeshBuild> TObjectsManager::BeginWallMesh(TWallSegment* wall, bool openingsSynced)
{
    if (!wall || wall->GroupId != 0)
        return nullptr;
    const SelectionKeeper keeper(*this);
    KeepWallMesh(wall, false);  // one set aside for it goes
    if (TObject3D* old = wall->Object3D) {
        wall->Object3D = nullptr;
        wallMeshInputs.erase(old);
        if (wall->Built3DObject == old)
            wall->Built3DObject = nullptr;
        if (!scene.Renderer() || !scene.Renderer()->DeleteObject(old)) {
            if (!scene.Renderer() || !InSceneList(old)) {
                scene.State().ForgetObject(old);
                old->Clear();
                delete old;
            }
        }
    }

    // The doors and windows the walls cut openings for follow their elements.
    if (!openingsSynced)
        SyncElementOpenings();

    return std::make_unique<TWallMeshBuild>(wall, static_cast<float>(TruncToInt32(project.PlanOffsetX())),
                                            static_cast<float>(TruncToInt32(project.PlanOffsetY())),
                                            project.PlanScale(), &wall->LowerBandHeight, &wall->DecorBandHeight);
}

TObject3D* TObjectsManager::EndWallMesh(TWallMeshBuild& build, bool* insertsLater)
{
    TWallSegment* wall = build.Segment();
    TObject3D* mesh = build.Take();
    if (!mesh)
        return nullptr;
    const SelectionKeeper keeper(*this);
    mesh->MirrorX(0.0f);
    mesh->SetPosition(0.0f, 0.0f, -3.0f);
    mesh->SetSmoothNormals(false);
    mesh->DrawFlag = false;
    mesh->SetColor(250.0f, 250.0f, 250.0f);

    wall->Object3D = mesh;
    const bool wasInRebuild = scene.InRebuild();
    scene.SetRebuilding(true);
    try {
        const bool later = ApplyWallZoneTextures(wall, project.Walls() ? project.Walls()->WallTextures.get() : nullptr,
                                                 insertsLater == nullptr);
        if (insertsLater)
            *insertsLater = later;
    } catch (const std::exception& e) {
        // The mesh stays untextured where it stopped; the rebuild goes on.
        NoteTextureFailure(std::string("wall zones: ") + e.what());
    }
    scene.SetRebuilding(wasInRebuild);

    if (scene.Add(mesh) < 0) {
        // No scene takes it (the cupboard designer's scene has its own walls).
        wall->Object3D = nullptr;
        if (wall->Built3DObject == mesh)
            wall->Built3DObject = nullptr;
        mesh->Clear();
        delete mesh;
        return nullptr;
    }
    wallMeshInputs[mesh] = wall->MeshInputs(static_cast<float>(TruncToInt32(project.PlanOffsetX())),
                                            static_cast<float>(TruncToInt32(project.PlanOffsetY())),
                                            project.PlanScale());
    return mesh;
}

// ---- floor queries ----

double TObjectsManager::FloorArea()
{
    if (!scene.Floor() || scene.Floor()->LayerCount() == 0)
        return 0.0;
    double area = 0.0;
    for (int i = 0; i < scene.Floor()->LayerCount(); ++i) {
        area += scene.Floor()->Layer(i)->GetSurfaceArea(1000000.0);
        if (!project.Walls())
            continue;
        for (std::int32_t k : project.Walls()->GetInnerPolygons(i))
            if (k >= 0 && k < scene.Floor()->LayerCount())
                area -= scene.Floor()->Layer(k)->GetSurfaceArea(1000000.0);
    }
    return area;
}

Punkt TObjectsManager::ComputeRoomCentre()
{
    Punkt centre(0.0, 0.0, 0.0);
    if (project.Walls()) {
        Point3 m{}, M{};
        project.Walls()->GetBoundingBox3D(m, M);
        centre = Punkt(-(M.x - m.x) / 2.0 * 0.001, (M.y - m.y) / 2.0 * 0.001, (M.z - m.z) / 2.0 * 0.001);
    }
    if (!scene.Floor())
        return centre;

    struct Triangle {
        double gx, gy;
    };
    std::vector<Triangle> triangles;
    double sumX = 0.0, sumY = 0.0, sumArea = 0.0;
    for (TObject3DLayer* layer : scene.Floor()->Layers) {
        for (int f = 0; f < layer->FaceCount(); ++f) {
            Point3 a{}, b{}, c{};
            layer->Face(f)->GetThreeDistinctCorners(a, b, c);
            const double sa = std::hypot(b.x - a.x, b.y - a.y);
            const double sb = std::hypot(c.x - b.x, c.y - b.y);
            const double sc = std::hypot(a.x - c.x, a.y - c.y);
            const float p = static_cast<float>((sa + sb + sc) / 2.0);
            const double heron = p * (p - sa) * (p - sb) * (p - sc);
            const double area = heron > 0.0 ? std::sqrt(heron) : 0.0;
            const Punkt A(a.x, a.y, 0.0), B(b.x, b.y, 0.0), C(c.x, c.y, 0.0);
            const Prosta m1(A, Punkt((B.x + C.x) / 2.0, (B.y + C.y) / 2.0, 0.0));
            const Prosta m2(B, Punkt((C.x + A.x) / 2.0, (C.y + A.y) / 2.0, 0.0));
            const Punkt G = m1.Intersect(m2);
            if (G.IsNaN())
                continue;  // a degenerate triangle has no centroid
            triangles.push_back({G.x, G.y});
            sumX += area * G.x;
            sumY += area * G.y;
            sumArea += area;
        }
    }
    if (sumArea <= 0.0)
        return centre;
    const float cx = static_cast<float>(sumX / sumArea);
    const float cy = static_cast<float>(sumY / sumArea);
    centre.x = cx * 0.001;
    centre.y = cy * 0.001;

    // An L- or U-shaped room can have its centroid outside the floor: take the
    // floor triangle whose centroid lies nearest to it.
    if (project.Walls() && project.Walls()->FindFloorPolygonAt(-cx, cy) == -1 && !triangles.empty()) {
        double best = std::numeric_limits<double>::max();
        for (const Triangle& t : triangles) {
            const double d = std::hypot(t.gx - cx, t.gy - cy);
            if (d < best) {
                best = d;
                centre.x = t.gx * 0.001;
                centre.y = t.gy * 0.001;
            }
        }
    }
    return centre;
}

void TObjectsManager::ComputeRoomCentreAndFloorArea()
{
    if (!scene.Renderer())
        return;
    scene.State().RoomCentre = ComputeRoomCentre();
    scene.State().floorArea = FloorArea();
}
