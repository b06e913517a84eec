// Wall editing from the document: adding and deleting walls, band layout,
// colour schemes on the walls, the view mode.
//
// A wall edit goes in one order: the used-tiles snapshot of the wall meshes,
// the change of the walls, then the caller's scene rebuild, which builds the
// meshes again, puts the zones back from the slots and the snapshot, and
// re-fits the inserted tiles.
//
// Equal wall ends: a segment is refused only when its ends are exactly equal
// in x, y and z (the walls' own rule, the same as their junction test); ends
// that differ by any amount make a wall, down to the shortest wall a project
// file takes (kMinWallLength, a billionth of a millimetre).
#include "document/ObjectsManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TilesDBLoader.h"
#include "catalogue/LayerTileBindings.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "view3d/MyOpenGL.h"
#include "resources/Tlumaczenie.h"
#include "view3d/ObjectNames.h"
#include "walls/Walls.h"
#include "walls/WallsBlock.h"

namespace {

bool IsWallMesh(const TObject3D* object)
{
    return object && tessavo::platform::EqualsAsciiNoCase(object->Name, view3d::kWallName);
}

// The grid creators of every wall, in zone order, before a change of the wall
// list: the corner pass that follows gives every wall new, empty ones.
using GridKeys = std::map<TWallSegment*, std::vector<const void*>>;

GridKeys RememberGridKeys(const TWalls* walls)
{
    GridKeys keys;
    for (TWallSegment* w : walls->Segments) {
        std::vector<const void*>& k = keys[w];
        for (const auto& g : w->GridCreators)
            k.push_back(g.get());
    }
    return keys;
}

// Moves the tile inserts of the walls that are still there onto their new
// grid creators (the next relay fits them to the new grids) and destroys the
// inserts of walls that are gone. Their layers hang on no mesh any more: the
// snapshot that came first took every wall mesh away.
void CarryInsertsOver(TTileLayer3DList* list, const TWalls* walls, const GridKeys& before)
{
    std::map<const void*, const void*> moved;
    for (const auto& [wall, keys] : before) {
        const bool stays = std::find(walls->Segments.begin(), walls->Segments.end(), wall) != walls->Segments.end();
        for (std::size_t z = 0; z < keys.size(); ++z) {
            const void* now = stays && z < wall->GridCreators.size() ? wall->GridCreators[z].get() : nullptr;
            // A grid the change left to its wall keeps its inserts as they are.
            if (now != keys[z])
                moved[keys[z]] = now;
        }
    }
    if (!moved.empty())
        list->MoveInsertsToGrids(moved);
}

// How many walls there would be once the wall is added and cut where walls
// end on it (and it ends on walls): the same add on bare copies of the
// walls' lines.
// A band is at least 0 and at most the highest wall a project file holds;
// what is not a number is 1 mm, as a negative height is.
float BoundedBandHeight(float height)
{
    if (!(height >= 0.0f))
        return 1.0f;
    return std::min(height, static_cast<float>(kMaxWallHeight));
}

}  // namespace

void TObjectsManager::DropWallMesh(TWallSegment* wall)
{
    if (!wall || !wall->Object3D)
        return;
    TObject3D* mesh = wall->Object3D;
    wall->Object3D = nullptr;
    if (wall->Built3DObject == mesh)
        wall->Built3DObject = nullptr;
    DropMesh(mesh);
}

void TObjectsManager::DropMesh(TObject3D* mesh)
{
    if (!mesh)
        return;
    wallMeshInputs.erase(mesh);
    if (scene.Renderer() && scene.Renderer()->DeleteObject(mesh))
        return;
    // Not in the current scene list: free it unless the room's list (kept
    // while the cupboard designer shows its own) still holds it.
    if (!scene.Renderer() || !InSceneList(mesh)) {
        scene.State().ForgetObject(mesh);
        delete mesh;
    }
}

void TObjectsManager::SetWallMeshesAside(int leaveOut)
{
    // Meshes set aside by an earlier change of the same edit stay aside:
    // what is laid on them was taken then.
    if (!scene.Renderer()) {
        BuildWallTilesList(leaveOut, false);
        return;
    }
    // The decorative tiles are listed only for the walls made again
    // (SettleWallMeshesAside, KeepWallMesh): a wall of many of them that
    // keeps its mesh costs nothing for them.
    BuildWallTilesList(leaveOut, true, false);
    // Those still aside from an earlier change have their tiles on the
    // grids they have now.
    for (TWallMeshAside& aside : wallMeshesAside)
        for (std::size_t z = 0; z < aside.insertGrids.size(); ++z)
            aside.insertGrids[z] = aside.wall->GetTileGridCreator(kWallBandLayerNames[z]);
    TWalls* walls = project.Walls();
    int counted = -1;
    for (int i = 0; walls && i < static_cast<int>(walls->Segments.size()); ++i) {
        if (i == leaveOut)
            continue;  // numbered as BuildWallTilesList numbers them
        ++counted;
        TWallSegment* wall = walls->Segments[static_cast<std::size_t>(i)];
        if (!wall || !wall->Object3D)
            continue;
        TWallMeshAside& aside = wallMeshesAside.emplace_back();
        aside.wall = wall;
        aside.mesh = std::exchange(wall->Object3D, nullptr);
        aside.index = counted;
        for (std::size_t z = 0; z < aside.grids.size() && z < wall->GridCreators.size(); ++z) {
            aside.grids[z] = wall->GridCreators[z].get();
            aside.insertGrids[z] = wall->GetTileGridCreator(kWallBandLayerNames[z]);
        }
    }
}

void TObjectsManager::SettleWallMeshesAside()
{
    const TWalls* walls = project.Walls();
    std::vector<TWallMeshAside> kept;
    for (const TWallMeshAside& aside : std::exchange(wallMeshesAside, {})) {
        TWallSegment* wall = aside.wall;
        TObject3D* mesh = aside.mesh;
        // A wall no longer listed is not read (it may be gone).
        const bool listed =
            walls && std::find(walls->Segments.begin(), walls->Segments.end(), wall) != walls->Segments.end();
        if (listed && !wall->Object3D && WallMeshFits(wall, mesh)) {
            kept.push_back(aside);
            continue;
        }
        if (listed) {
            // Made again: its decorative tiles are listed from the mesh, on
            // the grids they are on until the change carries them over.
            ListInsertsOfMesh(wall, mesh, aside.index, aside.insertGrids);
            if (wall->Built3DObject == mesh)
                wall->Built3DObject = nullptr;
        }
        DropMesh(mesh);
    }
    wallMeshesAside = std::move(kept);
}

TWallSegment* TObjectsManager::AddWall(const Point3& start, const Point3& end, bool splitFlag, double thickness,
                                       double height, int groupId, bool applyScheme)
{
    // The project file takes only walls an editor makes: one that the
    // snapping of its end shortened to almost nothing (or a thickness or
    // height no dialog gives) is not added, as one of no length is not.
    if (!SameXYZ(start, end) && !IsEditableWall(start, end, thickness, height))
        return nullptr;
    TWalls* w = EnsureWalls();
    // A project file holds kMaxWallsBlockSegments walls (reading more would
    // take minutes, every cut scanning every pair of walls): a wall that
    // would make more, with the cuts it causes, is refused here.
    // Counted on the walls' ends alone: the message says how many it would make.
    if (const std::size_t after = SegmentCountAfterAdding(*w, start, end, splitFlag ? 1 : 0, thickness, height,
                                                          std::numeric_limits<std::size_t>::max());
        after > static_cast<std::size_t>(kMaxWallsBlockSegments)) {
        if (host)
            host->ShowMessage(_TLUM.GetText(kTextTooManyWalls).arg(kMaxWallsBlockSegments).arg(after));
        return nullptr;
    }
    // The new wall's bands and scheme are part of adding it: one change.
    auto edit = project.Edit(TModelChange::Walls);
    SetWallMeshesAside(-1);
    const GridKeys keys = RememberGridKeys(w);
    TWallSegment* segment =
        w->AddSegment(start, end, splitFlag ? 1 : 0, thickness, height, static_cast<std::int32_t>(groupId));
    SettleWallMeshesAside();
    CarryInsertsOver(project.TileInserts(), w, keys);
    if (segment) {
        float bottom = static_cast<float>(project.DefaultBottomBandHeight());
        float decor = static_cast<float>(project.DefaultDecorBandHeight());
        SetWallBands(segment, &bottom, &decor, 0, 0, 0);
        if (applyScheme)
            ApplyColorSchemeToWall(segment);
        RelistInWallElements();
        edit.Changed();
    }
    BuildFloorTilesList();
    return segment;
}

void TObjectsManager::DeleteWall(TWallSegment* wall)
{
    if (!wall || !project.Walls())
        return;
    const int position = project.Walls()->IndexOfSegment(wall);
    if (position < 0)
        return;
    auto edit = project.Edit(TModelChange::Walls);
    SetWallMeshesAside(position);
    DropWallMesh(wall);
    const GridKeys keys = RememberGridKeys(project.Walls());
    // What was laid on the wall goes with it: a later wall must not find it
    // under the same address.
    project.LayerTiles()->ForgetOwner(wall);
    for (TWallSegment* other : project.Walls()->Segments)
        if (other && other->SplitParent == wall)
            other->SplitParent = nullptr;
    const bool deleted = project.Walls()->DeleteSegment(wall);
    SettleWallMeshesAside();
    if (deleted) {
        CarryInsertsOver(project.TileInserts(), project.Walls(), keys);
        delete wall;
        edit.Changed();
    }
    BuildFloorTilesList();
    if (viewRecord)
        project.Walls()->UpdateRegions(viewRecord.get());
    if (deleted)
        RelistInWallElements();
}

void TObjectsManager::RelistInWallElements()
{
    TWalls* walls = project.Walls();
    // The designer's list holds no doors or windows; the room's wait for it.
    if (!walls || InCupboardMode())
        return;
    // The walls' regions, which the listing tests against, as the walls are now.
    if (viewRecord)
        walls->UpdateRegions(viewRecord.get());
    for (TWallSegment* s : walls->Segments)
        if (s && s->Openings)
            s->Openings->Clear();
    AssignInWallElementsToWalls();
}

void TObjectsManager::DeleteWallMergingHalves(TWallSegment* wall)
{
    auto edit = project.Edit(TModelChange::Walls);
    DeleteWall(wall);
    if (!project.Walls())
        return;
    // The halves of a wall it had cut become one wall again; each absorbed
    // half is deleted from the scene as the merge left it.
    for (TWallSegment* absorbed : project.Walls()->MergeAlignedWalls()) {
        RebuildScene();
        DeleteWall(absorbed);
    }
}

TWallSegment* TObjectsManager::GetSelectedWall()
{
    if (!scene.Renderer() || scene.State().SelectedId() == -1 || !project.Walls())
        return nullptr;
    for (TWallSegment* s : project.Walls()->Segments)
        if (s && s->Object3D && s->Object3D->PickingBase == scene.State().SelectedId())
            return s;
    return nullptr;
}

TWallSegment* TObjectsManager::FindWallByObject3D(TObject3D* mesh)
{
    if (!mesh || !project.Walls())
        return nullptr;
    for (TWallSegment* s : project.Walls()->Segments)
        if (s && s->Object3D == mesh)
            return s;
    return nullptr;
}

TWallSegment* TObjectsManager::FindWallHoldingElement(TElementEx* element)
{
    if (!element || !project.Walls())
        return nullptr;
    auto* state = dynamic_cast<TDocumentElementState*>(element->Attachment.get());
    if (!state || !state->Opening)
        return nullptr;
    for (TWallSegment* s : project.Walls()->Segments)
        if (s && s->Openings && s->Openings->Holds(state->Opening.get()))
            return s;
    return nullptr;
}

// ---- band layout ----

void TObjectsManager::SetWallBands(TWallSegment* wall, float* bottomHeight, float* decorHeight, int angle0,
                                   int angle1, int angle2)
{
    if (!wall)
        return;
    const float bottom = bottomHeight ? *bottomHeight : wall->LowerBandHeight;
    const float decor = decorHeight ? *decorHeight : wall->DecorBandHeight;
    // The wall's mesh is made again for its bands by the follow-up.
    auto edit = project.Edit(TModelChange::SurfaceFinish, TSceneFollow::Rebuild);
    const float before[5] = {wall->LowerBandHeight, wall->DecorBandHeight, wall->BandTileAngles[0],
                             wall->BandTileAngles[1], wall->BandTileAngles[2]};
    // Bounded as the project file's reader bounds them: a scheme from the
    // server may ask for any height.
    wall->LowerBandHeight = BoundedBandHeight(bottom);
    wall->DecorBandHeight = BoundedBandHeight(decor);
    // A whole turn more or less lays the tiles the same way.
    wall->BandTileAngles[0] = static_cast<float>(angle0 % 360);
    wall->BandTileAngles[1] = static_cast<float>(angle1 % 360);
    wall->BandTileAngles[2] = static_cast<float>(angle2 % 360);
    const float after[5] = {wall->LowerBandHeight, wall->DecorBandHeight, wall->BandTileAngles[0],
                            wall->BandTileAngles[1], wall->BandTileAngles[2]};
    if (!std::equal(std::begin(before), std::end(before), std::begin(after)))
        edit.Changed();
}

void TObjectsManager::GetWallBands(TWallSegment* wall, int* bottom, int* decor, int* top, int* height, int* angle0,
                                   int* angle1, int* angle2)
{
    int b = 0, d = 0, t = 0, h = 0;
    if (wall) {
        h = TruncToInt32(wall->Height);
        b = std::clamp(TruncToInt32(wall->LowerBandHeight), 0, std::max(h, 0));
        d = std::max(TruncToInt32(wall->DecorBandHeight), 0);
        if (static_cast<long long>(b) + d > h)
            d = std::max(h - b, 0);
        t = std::max(h - b - d, 0);
    }
    if (bottom)
        *bottom = b;
    if (decor)
        *decor = d;
    if (top)
        *top = t;
    if (height)
        *height = h;
    if (!wall)
        return;
    if (angle0)
        *angle0 = TruncToInt32(wall->BandTileAngles[0]);
    if (angle1)
        *angle1 = TruncToInt32(wall->BandTileAngles[1]);
    if (angle2)
        *angle2 = TruncToInt32(wall->BandTileAngles[2]);
}

void TObjectsManager::SetBandsOnAllWalls(int bottomHeight, int decorHeight, float angle0, float angle1,
                                         float angle2)
{
    if (!scene.Renderer() || !project.Walls())
        return;
    const auto edit = project.Edit(TModelChange::SurfaceFinish);
    float bottom = static_cast<float>(bottomHeight == 0 ? 1 : bottomHeight);
    float decor = static_cast<float>(decorHeight);
    // The walls that show in the scene, each once; the rebuild below makes
    // every wall mesh again, so no wall is rebuilt on its own first.
    std::vector<TWallSegment*> changed;
    for (TObject3D* object : scene.Renderer()->GetObjects()) {
        if (!IsWallMesh(object))
            continue;
        TWallSegment* wall = FindWallByObject3D(object);
        if (wall && std::find(changed.begin(), changed.end(), wall) == changed.end())
            changed.push_back(wall);
    }
    for (TWallSegment* wall : changed)
        SetWallBands(wall, &bottom, &decor, TruncToInt32(angle0), TruncToInt32(angle1), TruncToInt32(angle2));
    RebuildScene();
    RequestRepaint();
}

void TObjectsManager::SetDefaultBandHeights(int bottom, int decor)
{
    project.SetDefaultBandHeights(bottom, decor);
}

// ---- colour schemes on the walls ----

namespace {

// A colour scheme's wall materials among the walls' textures, as
// FindWallTextureByName and ApplyTextureToWallZone find them: each code's
// texture, and for a texture and a zone name (ASCII letters folded) the
// first record of both. The materials are the same on every wall and zone
// the scheme goes to, so that each is found once for the whole scheme, the
// records in one walk of the list, not once for each wall and zone: the
// list holds every wall layer of the element database for each of its zone
// names.
class SchemeWallFinishes {
public:
    SchemeWallFinishes(TObjectsManager& document, const TTeksturyObiektu* list,
                       std::initializer_list<const std::string*> materials)
        : document_(document), list_(list)
    {
        for (const std::string* m : materials)
            materials_.push_back(m);
    }

    // The texture of the i-th material; null for an empty material or one
    // the walls do not have.
    TTeksturaElementu* Texture(std::size_t i)
    {
        Find();
        return textures_[i];
    }
    TDaneTeksturyObiektu* Record(const TTeksturaElementu& texture, const std::string& zone)
    {
        Find();
        const auto found = records_.find({texture.Id, Folded(zone)});
        return found == records_.end() ? nullptr : found->second;
    }

private:
    static std::string Folded(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(tessavo::platform::FoldAscii(static_cast<unsigned char>(c)));
        return text;
    }
    // On first use, as the walk it stands for did: the first look-up of a
    // material fills the walls' list when it is empty.
    void Find()
    {
        if (found_)
            return;
        found_ = true;
        std::vector<int> ids;
        for (const std::string* m : materials_) {
            TTeksturaElementu* t = m->empty() ? nullptr : static_cast<TWallsBlockHost&>(document_).FindWallTextureByName(*m);
            textures_.push_back(t);
            if (t)
                ids.push_back(t->Id);
        }
        if (!list_ || ids.empty())
            return;
        for (const auto& r : list_->Entries())
            if (r->Texture && std::find(ids.begin(), ids.end(), r->Texture->Id) != ids.end())
                records_.emplace(std::make_pair(r->Texture->Id, Folded(r->Name)), r.get());  // the first stays
    }

    TObjectsManager& document_;
    const TTeksturyObiektu* list_;
    std::vector<const std::string*> materials_;
    bool found_ = false;
    std::vector<TTeksturaElementu*> textures_;
    std::map<std::pair<int, std::string>, TDaneTeksturyObiektu*> records_;
};

}  // namespace

void TObjectsManager::ApplyColorScheme(ColorScheme* scheme)
{
    // The scheme's bands, band defaults and finishes: one change.
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    if (scheme || project.CurrentColorScheme())
        edit.Changed();
    project.SetCurrentColorScheme(scheme);
    // The scheme's pictures are asked for anew, whatever failed before.
    RoomNeedsItsFilesAnew(false);
    ApplyCurrentColorScheme();
}

void TObjectsManager::ApplyCurrentColorScheme()
{
    if (!scene.Renderer())
        return;
    if (ColorScheme* s = project.CurrentColorScheme()) {
        SetBandsOnAllWalls(s->bottomBandHeight, s->decorBandHeight, 0.0f, 0.0f, 0.0f);
        SetDefaultBandHeights(s->bottomBandHeight, s->decorBandHeight);
        // The three bands of the first face, found by their zone keys: a band
        // of height 0 has no layer, so positions would name the wrong zone.
        const std::pair<const char*, const std::string*> bands[3] = {
            {"SCIANA_PLYTKI", &s->bottomMaterial},
            {"SCIANA_DECOR", &s->decorMaterial},
            {"SCIANA_KOLOR", &s->topMaterial},
        };
        TTextureManager* textures = scene.Renderer()->GetTextureManager();
        SchemeWallFinishes finishes(*this, project.Walls() ? project.Walls()->WallTextures.get() : nullptr,
                                    {bands[0].second, bands[1].second, bands[2].second});
        for (int i = 0; i < scene.Renderer()->GetSceneObjectCount(); ++i) {
            TObject3D* object = scene.Renderer()->GetObject(i);
            if (!object)
                continue;
            if (object->Name == view3d::kWallName) {
                for (std::size_t b = 0; b < std::size(bands); ++b) {
                    if (bands[b].second->empty())
                        continue;
                    TTeksturaElementu* texture = finishes.Texture(b);
                    const int layer = object->FindLayerByName(bands[b].first);
                    if (!texture || layer < 0)
                        continue;
                    const std::string& zone = object->Layer(layer)->GetName();
                    if (TDaneTeksturyObiektu* record = finishes.Record(*texture, zone))
                        PutWallZoneFinish(object, zone, record);
                }
            } else if (object->Name == view3d::kFloorName && !s->floorMaterial.empty() && project.ObjectTextures()) {
                TDaneTeksturyObiektu* record = project.ObjectTextures()->FindBySyncCode(s->floorMaterial);
                if (!record || !record->Texture)
                    continue;
                const TTeksturaElementu* t = record->Texture;
                for (int j = 0; j < object->LayerCount(); ++j) {
                    object->SetLayerMaterial(textures, j, t->RemoteAddress, t->TextureFilePath, TruncToInt32(t->Width),
                                             TruncToInt32(t->Height), false, 0.0f,
                                             static_cast<std::int32_t>(0xFFFFFFFF), 100.0f, false);
                    // The finish replaces the zone's tiles.
                    project.LayerTiles()->SetLayerTileAndTexture(
                        object->Layer(j), nullptr, nullptr, object->Layer(j)->GetName());
                    PutElementLayerTexture(nullptr, object->Layer(j)->GetName(), record);
                }
            }
        }
    }
    RebuildScene();
    RequestRepaint();
}

void TObjectsManager::ApplyColorSchemeToWall(TWallSegment* wall)
{
    ColorScheme* s = project.CurrentColorScheme();
    if (!s || !wall)
        return;
    // Only this wall takes the scheme's bands (its tile angles stay); the
    // others keep theirs. Later walls take the scheme's heights.
    float bottom = static_cast<float>(s->bottomBandHeight);
    float decor = static_cast<float>(s->decorBandHeight);
    SetWallBands(wall, &bottom, &decor, TruncToInt32(wall->BandTileAngles[0]), TruncToInt32(wall->BandTileAngles[1]),
                 TruncToInt32(wall->BandTileAngles[2]));
    SetDefaultBandHeights(s->bottomBandHeight, s->decorBandHeight);
    // The materials go onto the zones of the wall's mesh, from which every
    // rebuild carries them over; a new wall gets its mesh now.
    if (!wall->Object3D && scene.Renderer())
        RebuildWallObject3D(wall);
    TObject3D* mesh = wall->Object3D;
    if (!mesh || mesh->Name != view3d::kWallName)
        return;
    const std::pair<const char*, const std::string*> parts[3] = {
        {"_PLYTKI", &s->bottomMaterial}, {"_DECOR", &s->decorMaterial}, {"_KOLOR", &s->topMaterial}};
    SchemeWallFinishes finishes(*this, project.Walls() ? project.Walls()->WallTextures.get() : nullptr,
                                {parts[0].second, parts[1].second, parts[2].second});
    for (int i = 0; i < mesh->LayerCount(); ++i) {
        // A copy: the finish may add and take off the mesh's layers.
        const std::string name = mesh->Layer(i)->GetName();
        for (std::size_t p = 0; p < std::size(parts); ++p) {
            if (name.find(parts[p].first) == std::string::npos || parts[p].second->empty())
                continue;
            if (TTeksturaElementu* texture = finishes.Texture(p))
                if (TDaneTeksturyObiektu* record = finishes.Record(*texture, name))
                    PutWallZoneFinish(mesh, name, record);
        }
    }
}

// ---- view mode ----

void TObjectsManager::SetViewMode(TSceneMode mode)
{
    if (scene.Renderer()) {
        // The scene the view leaves for the designer's, or the designer's
        // when the view goes back, is made up to date first: the room's is
        // kept aside while the designer shows its own.
        if ((mode == TSceneMode::CupboardDesigner) != scene.State().InCupboardDesigner())
            RebuildScene();
        if (mode == TSceneMode::CupboardDesigner)
            EnsureCupboards();
        scene.State().SetSceneMode(mode);
        // The scene is rebuilt in the plan space of the room now shown: the
        // designer's room and the tiled room have offsets of their own, and
        // walls built with the other's would lose their openings and their
        // tile layout until the next rebuild.
        UpdatePlanOffsets();
        scene.Renderer()->InvalidateAllObjects();
        RebuildScene();
        RequestRepaint();
    }
    UpdatePlanOffsets();
}
