// Catalogue files that the room asked for and that came later, on the download
// module's worker: the one way they reach the scene.
//
// A surface that waits keeps what it asked for: a texture keeps its picture's
// name, a tile's texture the key it was asked by (angle, grout, grout colour)
// and the layer register the tile and that key for the surface. When files
// have come, every surface waiting on one is given what it asked for.
#include "document/ObjectsManager.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/LayerTileBindings.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/DocumentTrace.h"
#include "document/UsedTiles.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "platform/codepage/CodePage.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

namespace {

// A tile's texture as a binding names it: the tile and the key.
using TextureKey = std::tuple<const TTile*, std::int32_t, std::int32_t, std::int32_t>;

TextureKey KeyOf(const TTileAndTextureParameters& bound)
{
    const TTileTextureParameters& p = *bound.TextureParameters;
    return {bound.Tile, p.Angle, p.GroutWidth, p.GroutColour};
}

// Whether the binding's texture has no picture yet (or was never made).
bool Waits(const TTileAndTextureParameters& bound)
{
    const TTileTextureParameters& p = *bound.TextureParameters;
    const auto it = bound.Tile->textures.find(KluczDoTekstur{p.Angle, p.GroutWidth, p.GroutColour});
    return it == bound.Tile->textures.end() || !it->second || it->second->GLTextureId <= 0;
}

// The binding's texture asked of its tile again by the binding's key (which
// makes a texture that waited in place once its picture is here), with the
// key's variant made the one shown; null while it still has no picture.
TTileTexture* TextureAsked(const TTileAndTextureParameters& bound, TTextureManager* textures)
{
    TTileTextureParameters key = *bound.TextureParameters;
    TTileTexture* texture = bound.Tile->GetTexture(textures, key, key.GroutWidth, key.GroutColour);
    if (texture)
        texture->PrepareGLTexture(key, &key.GroutWidth, &key.GroutColour);
    return texture && texture->GLTextureId > 0 ? texture : nullptr;
}

}  // namespace

void TObjectsManager::TakeArrivedFiles()
{
    TakeArrivedFiles(std::chrono::steady_clock::time_point::max());
}

bool TObjectsManager::TakeArrivedFiles(std::chrono::steady_clock::time_point until)
{
    TMyOpenGL* view = scene.Renderer();
    if (!view)
        return true;
    // Files that come while the meshes of earlier ones are being made add to
    // what those changed.
    if (!arrivalPending)
        arrivalChanged = false;
    if (!scene.Built()) {
        // Nothing of the room is drawn yet: it is made whole.
        view->InvalidateAllObjects();
        arrivedWalls = TArrivedWallsPass();
        RebuildScene();
        arrivalChanged = true;
        return true;
    }
    TTextureManager* textures = view->GetTextureManager();
    ArrivedSurfaces changed;
    if (textures && view->MakeCurrent()) {
        // A picture goes into the texture that stood in for it (the same
        // GL id): every surface that shows that texture has it now.
        if (textures->UploadArrivedPictures() > 0)
            arrivalChanged = true;
        changed = ShowArrivedTilePictures(textures);
    }
    if (changed.floor || !changed.meshes.empty() || !changed.walls.empty())
        arrivalChanged = true;
    if (changed.floor)
        changed.meshes.push_back(scene.Floor());
    view->InvalidateObjects(changed.meshes);

    // The walls whose zones show a tile that came, and those with inserted
    // tiles still without their picture, are made again (zones from their
    // slots, inserts from their tiles), a wall at a time over the next
    // turns: a wall of a hundred thousand inserts takes many.
    TWalls* walls = project.Walls();
    if (walls && !scene.State().InCupboardDesigner()) {
        TArrivedWallsPass& pass = arrivedWalls;
        const auto listed = [](const std::vector<TWallSegment*>& some, const TWallSegment* wall) {
            return std::find(some.begin(), some.end(), wall) != some.end();
        };
        std::vector<TWallSegment*> remade = changed.walls;
        // An inserted tile without its picture changes only when its picture
        // came: one that did not come (a server that lacks ten thousand of
        // them, each failure a batch of its own) leaves the walls alone.
        std::unordered_set<std::string> cameSet;
        for (std::string& key : CatalogueFetchesEndedSince(endedMark))
            if (CatalogueFetchLaterState(key) == TFetchLaterState::Arrived)
                cameSet.insert(std::move(key));
        for (TWallSegment* wall : walls->Segments) {
            // The wall whose inserts are being hung has them textured as
            // they are hung: fitted again below.
            if (cameSet.empty())
                break;
            if (!wall || !wall->Object3D || wall == pass.wall || listed(remade, wall) || listed(pass.due, wall))
                continue;
            for (const TObject3DLayer* layer : wall->Object3D->Layers) {
                const auto* insert = dynamic_cast<const TTileObject3DLayer*>(layer);
                if (insert && insert->Tile && insert->Params.TextureId <= 0 &&
                    cameSet.count(insert->Tile->picturePath.native())) {
                    remade.push_back(wall);
                    break;
                }
            }
        }
        if (pass.wall && (!cameSet.empty() || listed(remade, pass.wall))) {
            // The inserts hung so far asked for their tiles' textures before
            // these came: hung again (the whole wall made again when its
            // zones changed). Files that did not come change nothing there.
            if (listed(remade, pass.wall))
                pass.wall = nullptr;
            pass.relay = TWallInsertsRelay();
        }
        for (TWallSegment* wall : remade)
            if (!listed(pass.due, wall))
                pass.due.push_back(wall);
        if (!remade.empty()) {
            arrivalChanged = true;
            tessavo::document::Trace("files that came: " + std::to_string(remade.size()) +
                                     " wall(s) to make again");
        }
    }

    // The elements without a mesh (their model came) get theirs, a few at a time.
    arrivalPending = true;
    arrivalPass = TElementMeshPass();
    return GoOnTakingArrivedFiles(until);
}

bool TObjectsManager::PicturesMissing() const
{
    const TMyOpenGL* view = scene.Renderer();
    const TTextureManager* textures = view ? view->GetTextureManager() : nullptr;
    return textures && textures->AnyPictureMissing();
}

void TObjectsManager::RoomNeedsItsFilesAnew(bool anotherRoom)
{
    if (anotherRoom)
        CatalogueFetchLaterRoomChanged();
    CatalogueFetchLaterNeedBegins();
    // What the room still lacks is found again as the room asks for it.
    if (TMyOpenGL* view = scene.Renderer())
        if (TTextureManager* textures = view->GetTextureManager())
            textures->ForgetMissingPictures();
}

void TObjectsManager::TellMissingRoomFiles()
{
    // By name, each once: the elements whose models are on their way, and
    // those whose fetch failed (asked for again only by an open or a drag).
    std::vector<std::string> coming, notSent;
    if (TElementLista* list = project.Elements()) {
        std::unordered_set<const TElementDaneBazowe*> seen;
        std::unordered_set<std::string> named;
        for (TElement* item : list->Items()) {
            auto* e = dynamic_cast<TElementEx*>(item);
            const TElementDaneBazowe* base = e ? e->GetBaseData() : nullptr;
            if (!e || e->Object3D || !base || !seen.insert(base).second || !named.insert(base->Name).second)
                continue;
            TElement* catalogue = e->GetCatalogueElement();
            (catalogue && catalogue->ModelComing() ? coming : notSent).push_back(base->Name);
        }
    }
    const TMyOpenGL* view = scene.Renderer();
    const TTextureManager* textures = view ? view->GetTextureManager() : nullptr;
    TToldMissing& told = toldMissing;
    // The pictures' part of the text is put together again only when the
    // list changed.
    const std::uint64_t serial = textures ? textures->Serial() : 0;
    const std::uint64_t version = textures ? textures->MissingPicturesVersion() : 0;
    const bool picturesChanged = serial != told.textures || version != told.picturesVersion;
    if (picturesChanged) {
        told.textures = serial;
        told.picturesVersion = version;
        told.pictures = textures ? textures->MissingPictureCount() : 0;
        told.pictureList = textures ? textures->MissingPicturesText() : QString();
    }
    const std::size_t names = coming.size() + notSent.size();
    if (!host || (names == 0 && told.pictures == 0 && !toldMissingFiles))
        return;
    tessavo::document::Trace(std::to_string(names) + " element(s) wait for their models, " +
                             std::to_string(notSent.size()) + " of them not sent; " +
                             std::to_string(told.pictures) + " picture(s) not sent");
    toldMissingFiles = names > 0 || told.pictures > 0;
    if (picturesChanged || coming != told.coming || notSent != told.notSent || !told.made) {
        auto listed = [](const std::vector<std::string>& some) {
            QString list;
            for (const std::string& name : some)
                list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + tessavo::Cp1250ToQString(name);
            return list;
        };
        QString hint;
        const auto add = [&hint](const QString& sentence) {
            hint += (hint.isEmpty() ? QString() : QStringLiteral(" ")) + sentence;
        };
        if (!coming.empty())
            add(_TLUM.GetText(kTextElementsWaitForModels).arg(listed(coming)));
        if (!notSent.empty())
            add(_TLUM.GetText(kTextElementModelsNotSent).arg(listed(notSent)));
        if (told.pictures > 0)
            add(_TLUM.GetText(kTextPicturesNotSent).arg(told.pictureList));
        told.hint = hint;
        told.made = true;
        told.coming = std::move(coming);
        told.notSent = std::move(notSent);
    }
    host->SetStatusHintText(told.hint);
}

bool TObjectsManager::GoOnTakingArrivedFiles(std::chrono::steady_clock::time_point until)
{
    TMyOpenGL* view = scene.Renderer();
    if (!arrivalPending || !view) {
        arrivalPending = false;
        return true;
    }
    const SelectionKeeper keeper(*this);
    // Put in drawing order once for the meshes of the slice.
    view->BeginObjectBatch();
    const bool outermost = !scene.InRebuild();
    if (outermost)
        scene.ClearTextureFailures();
    scene.SetRebuilding(true);
    const std::size_t meshesBefore = view->GetObjects().size();
    // The walls first, then the elements.
    bool done = RemakeArrivedWalls(until);
    if (done) {
        done = RebuildElementMeshes(until, &arrivalPass);
        if (arrivalPass.sceneChanged)
            arrivalChanged = true;
        // The whole scene is put in order and indexed once, at the pass's
        // end: each slice's share of it grew with the meshes made before
        // it. When the last meshes took the slice's time, in a turn of its
        // own (the next slice finds none left to make, and adds none).
        if (done && view->OrderPending() && view->GetObjects().size() != meshesBefore &&
            std::chrono::steady_clock::now() >= until)
            done = false;
    }
    if (done)
        view->IndexObjectsByPosition();
    scene.SetRebuilding(!outermost);
    view->EndObjectBatch(done);
    if (outermost)
        ReportTextureFailures();
    if (done) {
        if (arrivalPass.sceneChanged)
            tessavo::document::Trace("files that came: the elements' meshes made");
        arrivalPending = false;
        arrivalPass = TElementMeshPass();
        if (toldMissingFiles || PicturesMissing())
            TellMissingRoomFiles();
    }
    return done;
}

bool TObjectsManager::IsWall(const TWallSegment* wall) const
{
    const TWalls* walls = project.Walls();
    return wall && walls && std::find(walls->Segments.begin(), walls->Segments.end(), wall) != walls->Segments.end();
}

void TObjectsManager::FinishArrivedWallInserts()
{
    TArrivedWallsPass& pass = arrivedWalls;
    if (!pass.wall)
        return;
    if (IsWall(pass.wall) && pass.wall->Object3D == pass.mesh) {
        if (pass.edits != project.EditsBegun())
            pass.relay = TWallInsertsRelay();
        RelayWallInserts(pass.wall, true, pass.relay, std::chrono::steady_clock::time_point::max());
    }
    pass.wall = nullptr;
    pass.mesh = nullptr;
    pass.relay = TWallInsertsRelay();
}

bool TObjectsManager::RemakeArrivedWalls(std::chrono::steady_clock::time_point until)
{
    TArrivedWallsPass& pass = arrivedWalls;
    TWalls* walls = project.Walls();
    TMyOpenGL* view = scene.Renderer();
    if (!walls || !view || scene.State().InCupboardDesigner()) {
        pass = TArrivedWallsPass();
        return true;
    }
    if (pass.wall && (pass.edits != project.EditsBegun() || !IsWall(pass.wall) || pass.wall->Object3D != pass.mesh)) {
        // Edited between two turns (an insert taken off, the wall changed or
        // made anew): what was fitted so far may be no longer so, and the
        // wall's inserts are fitted again from the start to the mesh it has.
        pass.relay = TWallInsertsRelay();
        if (!IsWall(pass.wall) || !pass.wall->Object3D)
            pass.wall = nullptr;
        pass.mesh = pass.wall ? pass.wall->Object3D : nullptr;
    }
    const auto late = [until] { return std::chrono::steady_clock::now() >= until; };
    bool stepped = false;
    while (pass.Pending() && !(stepped && late())) {
        stepped = true;
        if (pass.wall) {
            if (!RelayWallInserts(pass.wall, true, pass.relay, until))
                break;
            pass.wall = nullptr;
            pass.mesh = nullptr;
            pass.relay = TWallInsertsRelay();
            view->IndexObjectsByPosition();
            continue;
        }
        TWallSegment* wall = pass.due.front();
        pass.due.erase(pass.due.begin());
        if (!IsWall(wall))
            continue;  // gone since
        if (!wall->Object3D || wall->TextureSlots.empty() || wall->GroupId != 0) {
            // Its zones' finishes still to be found in the list of what is
            // laid (with its inserts), or no mesh of its own: made whole.
            RebuildWallScene(wall);
            continue;
        }
        // As RebuildWallScene makes it: the mesh in this turn, its zones
        // from their slots; its inserts fitted and hung in the next ones.
        if (project.ElementBase())
            project.ElementBase()->GetTexturesForWalls(walls->WallTextures.get());
        BuildWallTilesList(-1, true, false);
        TObject3D* mesh = RebuildWallObject3D(wall);
        view->IndexObjectsByPosition();
        if (project.UsedTiles())
            project.UsedTiles()->Clear();
        if (mesh && wall->Object3D == mesh) {
            pass.wall = wall;
            pass.mesh = mesh;
            pass.relay = TWallInsertsRelay();
        }
    }
    pass.edits = project.EditsBegun();
    return !pass.Pending();
}

TObjectsManager::ArrivedSurfaces TObjectsManager::ShowArrivedTilePictures(TTextureManager* textures)
{
    ArrivedSurfaces changed;
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    // Every tiled surface, by what it is: a wall zone, a floor layer, a layer
    // of an element.
    struct Surface {
        TTileAndTextureParameters* bound;
        std::string name;                 // the zone's or layer's
        TWallSegment* wall = nullptr;     // a zone of this wall,
        int floorLayer = -1;              // or this layer of the floor,
        TElementEx* element = nullptr;    // or the layers of this element
    };
    std::vector<Surface> surfaces;
    auto add = [&](TTileAndTextureParameters* bound, const std::string& name, TWallSegment* wall, int floorLayer,
                   TElementEx* element) {
        // A binding found by a name it only begins with is another layer's.
        if (bound && bound->Tile && bound->TextureParameters && bound->Name == name)
            surfaces.push_back({bound, name, wall, floorLayer, element});
    };
    if (TWalls* walls = project.Walls())
        for (TWallSegment* wall : walls->Segments)
            for (const char* key : kWallZoneKeys)
                add(bindings->GetLayerTileAndTexture(wall, key), key, wall, -1, nullptr);
    if (TObject3D* floor = scene.Floor())
        for (int i = 0; i < floor->LayerCount(); ++i) {
            const std::string name = floor->Layer(i)->GetName();
            add(bindings->GetLayerTileAndTexture(floor->Layer(i), name), name, nullptr, i, nullptr);
        }
    // The room's elements and the cupboard designer's parts, whichever of
    // the two is shown: the other keeps its meshes aside and shows them again
    // as they are, not made anew.
    TElementLista* const lists[] = {project.Elements(), cupboards ? cupboards->Cupboards() : nullptr};
    for (std::size_t l = 0; l < std::size(lists); ++l) {
        TElementLista* const list = lists[l];
        // The designer's list taken once, should it be the room's own.
        if (!list || (l == 1 && list == lists[0]))
            continue;
        for (TElement* item : list->Items()) {
            // Each layer asked only of an element with a tile bound at all:
            // thousands of copies of a model without tiles held the window
            // in the turn the pictures came.
            auto* element = dynamic_cast<TElementEx*>(item);
            if (!element || !bindings->GetLayerTileAndTexture(element, std::string()))
                continue;
            const TObject3D* mesh = element->Object3D;
            std::set<std::string> names;
            for (int i = 0; mesh && i < mesh->LayerCount(); ++i) {
                const std::string name = mesh->Layer(i)->GetName();
                if (names.insert(name).second)
                    add(bindings->GetLayerTileAndTexture(element, name), name, nullptr, -1, element);
            }
        }
    }

    // Which textures wait, asked before any is made: surfaces share them
    // (one tile with one grout on a wall and on the floor).
    std::set<TextureKey> waiting;
    for (const Surface& s : surfaces)
        if (Waits(*s.bound))
            waiting.insert(KeyOf(*s.bound));
    // A wall's zone, a floor layer or an element's layer made while its
    // picture was on its way shows no texture; the texture may have been
    // made since by another surface of the same key (a wall built after the
    // picture came, in the same open), and the surface takes it too.
    const auto showsNone = [&](const Surface& s) {
        if (s.wall) {
            const TObject3D* mesh = s.wall->Object3D;
            const int i = mesh ? mesh->FindLayerByName(s.name) : -1;
            return i >= 0 && mesh->Layer(i)->Params.TextureId <= 0;
        }
        if (s.floorLayer >= 0)
            return scene.Floor()->Layer(s.floorLayer)->Params.TextureId <= 0;
        if (s.element && s.element->Object3D)
            for (int i = 0; i < s.element->Object3D->LayerCount(); ++i)
                if (s.element->Object3D->Layer(i)->GetName() == s.name &&
                    s.element->Object3D->Layer(i)->Params.TextureId <= 0)
                    return true;
        return false;
    };
    std::vector<bool> bare(surfaces.size(), false);
    bool anyBare = false;
    for (std::size_t i = 0; i < surfaces.size(); ++i)
        if (!waiting.count(KeyOf(*surfaces[i].bound)) && showsNone(surfaces[i])) {
            bare[i] = true;
            anyBare = true;
        }
    if (waiting.empty() && !anyBare)
        return changed;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const Surface& s = surfaces[i];
        if (!bare[i] && !waiting.count(KeyOf(*s.bound)))
            continue;
        TTileTexture* texture = TextureAsked(*s.bound, textures);
        if (!texture)
            continue;  // its picture has not come (or will not)
        const int w = TruncToInt32(texture->Width), h = TruncToInt32(texture->Height);
        if (s.wall) {
            // The zone's slot names what the rebuild puts on the zone: the
            // tile's texture made now (a paint put there since stays).
            const int j = WallZoneIndex(s.name);
            if (j >= 0 && j < static_cast<int>(s.wall->TextureSlots.size())) {
                TDaneTeksturyObiektu*& slot = s.wall->TextureSlots[static_cast<std::size_t>(j)];
                if (!slot || slot->TileTexture) {
                    slot = bindings->GetOrAddObjectTexture(s.name, texture);
                    if (std::find(changed.walls.begin(), changed.walls.end(), s.wall) == changed.walls.end())
                        changed.walls.push_back(s.wall);
                }
            }
        } else if (s.floorLayer >= 0) {
            const float angle = project.Walls() ? project.Walls()->GetFloorTileAngle(s.floorLayer) : 0.0f;
            scene.Floor()->SetLayerTexture(textures, s.floorLayer, texture->GLTextureId, w, h, false, angle);
            changed.floor = true;
        } else if (s.element) {
            // The element's mesh now, its model for the copies made later.
            for (TObject3D* mesh : {s.element->Object3D, s.element->GetModel()})
                for (int i = 0; mesh && i < mesh->LayerCount(); ++i)
                    if (mesh->Layer(i)->GetName() == s.name)
                        mesh->SetLayerTexture(textures, i, texture->GLTextureId, w, h, true, 0.0f);
            if (s.element->Object3D)
                changed.meshes.push_back(s.element->Object3D);
        }
    }
    return changed;
}
