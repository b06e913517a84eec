#pragma once
// TDocumentModel: what a project is, without how it is shown.
//
// The room's walls (with their bands and zones), the tiles laid on the walls,
// the floor and the elements' layers (the layer register) and the decorative
// tiles put into single cells, the placed elements and how the
// cupboard parts among them relate, the element database they come from, the
// floor's textures, the plan's frame (offset and scale between the shown
// elements' places and the room), the band heights new walls get, the floor
// mirror's reflection factor, the colour scheme applied last, and the
// project's modified flag with what the last save and open said. No GL, no
// widgets, no network: the document (TObjectsManager) builds the scene from
// it (TDocumentScene) and reads and writes it as a project file
// (document/ProjectFile*.cpp).
//
// An edit changes the model inside a scoped edit (Edit): the edit marks the
// project modified, leaves the scene's rebuild due when the follow-up is to
// make it, and tells the observers once, when it ends, with its kind; an
// edit that changed nothing tells no one. The modified flag is kept here
// and nowhere else; new, open and save clear it.
//
// Threads: GUI thread only.

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/CupboardHooks.h"
#include "document/ModelObserver.h"
#include "document/ProjectFile.h"

// The plan frame the room keeps its elements' places in. A frame maps a
// place to the room's millimetres (its walls' coordinates) as
// room = (place - offset) / scale + 150; with this offset and scale 1 a
// place is the room's millimetres themselves, so no change of the walls
// moves what stands in the room. The project file keeps places in the frame
// fitted to its walls (its writer and reader map them, ProjectFile.cpp) and
// the cupboard designer in its own room's (TObjectsManager::UpdatePlanOffsets).
inline constexpr float kRoomPlanOffset = 150.0f;

class ColorScheme;
class TElemBase;
class TElementLista;
class TLoadedTileTextureListManager;
class TTileLayer3DList;
class TTileObject3DLayerManager;
class TTeksturyObiektu;
class TViewJpeg;
class TVirtualGridCreator;
class TWalls;

// What the scene is left to do after an edit (TDocumentModel::Edit).
enum class TSceneFollow {
    // The follow-up of the change makes the scene again
    // (TObjectsManager::RebuildSceneIfDue): the edit marks the rebuild due.
    Rebuild,
    // Nothing is left to the follow-up's rebuild: the edit made again what
    // it changed as it went, or what it changed shows without a mesh (a
    // setting), or the room is made whole by whoever replaced it.
    Nothing,
};

class TDocumentModel;

// One edit of the model, from its start to the end of its scope. Changed()
// says that something a saved project holds changed; when the edit ends, the
// observers hear its kind once. Edits nest: an edit made of other edits
// tells once, with the kind of the outermost, when the outermost ends, and
// only if one of them changed something.
class TModelEdit {
public:
    ~TModelEdit();
    TModelEdit(const TModelEdit&) = delete;
    TModelEdit& operator=(const TModelEdit&) = delete;

    // Something changed: the project is modified (not by a project cleared
    // or opened as a whole, whose modified flag new and open decide), the
    // scene's rebuild is due when the edit leaves it to the follow-up, and
    // the change is told when the edit ends.
    void Changed();
    // The edit took back what it had done (a place the checks refuse): it
    // tells nothing of it, and the modified flag and the rebuild mark are
    // as they were when it began. What was changed before it began is
    // still told.
    void Forget();
    // Whether this edit (with the edits inside it) changed something.
    bool HasChanged() const;

private:
    friend class TDocumentModel;
    TModelEdit(TDocumentModel& model, TModelChange kind, TSceneFollow follow);

    TDocumentModel& model;
    TModelChange kind;
    TSceneFollow follow;
    int changesBefore = 0;  // the changes of the edits around it when it began
    bool modifiedBefore = false;
    bool rebuildDueBefore = false;
    bool shapesOnlyBefore = false;
};

// Lines with a number each, as the project reader hands the floor textures
// over: (layer name, angle), (layer name, width), (texture name, height).
using TNumberedLines = std::vector<std::pair<std::string, std::int32_t>>;

class TDocumentModel {
public:
    TDocumentModel();
    ~TDocumentModel();
    TDocumentModel(const TDocumentModel&) = delete;
    TDocumentModel& operator=(const TDocumentModel&) = delete;

    // ---- the room ----
    // Each part is read through a const model; only the document (which
    // holds the model and hands out a const one) changes it, inside an edit.
    // Null until the first wall is made (TObjectsManager::GetWalls).
    const TWalls* Walls() const { return walls.get(); }
    TWalls* Walls() { return walls.get(); }
    void SetWalls(std::unique_ptr<TWalls> replacement);
    // The placed elements; the model owns them.
    const TElementLista* Elements() const { return elements.get(); }
    TElementLista* Elements() { return elements.get(); }
    // Which placed cupboard parts go together (the designer computes it).
    RelatedElements& Relations() { return relations; }
    const RelatedElements& Relations() const { return relations; }
    // The element database the placed elements come from (the catalogue's
    // records, which the catalogue panels query and fetch pictures into: no
    // part of what a project holds); null before one is read.
    TElemBase* ElementBase() const { return elementBase.get(); }
    void SetElementBase(std::unique_ptr<TElemBase> database);
    // The floor's textures (of the element database's floor collection).
    const TTeksturyObiektu* ObjectTextures() const { return objectTextures.get(); }
    TTeksturyObiektu* ObjectTextures() { return objectTextures.get(); }
    // The floor textures of a project being opened, until they are applied.
    const TNumberedLines* FloorTextureTable() const { return floorTextureTable.get(); }
    TNumberedLines* FloorTextureTable() { return floorTextureTable.get(); }
    void SetFloorTextureTable(std::unique_ptr<TNumberedLines> table) { floorTextureTable = std::move(table); }
    // What was laid on the walls and the floor, taken before the meshes are
    // made again and laid again from it (document/UsedTiles.h); null between.
    const TLoadedTileTextureListManager* UsedTiles() const { return usedTiles.get(); }
    TLoadedTileTextureListManager* UsedTiles() { return usedTiles.get(); }
    void SetUsedTiles(std::unique_ptr<TLoadedTileTextureListManager> list);
    // Which tile lies on each tiled surface (a wall's zone, a floor layer, an
    // element's layer), bound to the wall, the element or the floor's layer
    // (catalogue/LayerTileBindings.h). What the save writes of the laid tiles.
    const TTileObject3DLayerManager* LayerTiles() const { return layerTiles.get(); }
    TTileObject3DLayerManager* LayerTiles() { return layerTiles.get(); }
    // The decorative tiles put into single cells of the walls' tile grids
    // (model3d/TileInserts.h); their layers are shown in the walls' meshes.
    const TTileLayer3DList* TileInserts() const { return tileInserts.get(); }
    TTileLayer3DList* TileInserts() { return tileInserts.get(); }
    // The grid a tile's size is checked against (SetTileGridSize).
    TVirtualGridCreator& TileGrid();
    const TVirtualGridCreator* TileGridIfMade() const { return tileGrid.get(); }

    // ---- the plan's frame ----
    // The frame of the places of the element list shown: the room's own
    // (kRoomPlanOffset, scale 1) or, while the cupboard designer shows, its
    // room's. Set with the view's mode, never by a change of the walls.
    float PlanOffsetX() const { return planOffsetX; }
    float PlanOffsetY() const { return planOffsetY; }
    float PlanScale() const { return planScale; }
    void SetPlanOffset(float x, float y)
    {
        planOffsetX = x;
        planOffsetY = y;
    }
    void SetPlanScale(float scale) { planScale = scale; }

    // ---- settings the project keeps ----
    std::int32_t DefaultBottomBandHeight() const { return defaultBottomBandHeight; }
    std::int32_t DefaultDecorBandHeight() const { return defaultDecorBandHeight; }
    // A change of either marks the project modified and tells.
    void SetDefaultBandHeights(std::int32_t bottom, std::int32_t decor);
    // The floor mirror's reflection factor, kept within kMinReflectionFactor
    // to kMaxReflectionFactor. A change marks the project modified; what an
    // open restores (or a new room's default) marks nothing.
    float ReflectionFactor() const { return reflectionFactor; }
    void SetReflectionFactor(float factor);
    void RestoreReflectionFactor(float factor);
    // One of the document's downloaded schemes, or null.
    ColorScheme* CurrentColorScheme() const { return currentColorScheme; }
    void SetCurrentColorScheme(ColorScheme* scheme) { currentColorScheme = scheme; }

    // ---- identities ----
    // A name for a placed element that no element of this document had
    // before (TObjectsManager::ElementId); never handed out twice.
    std::uint64_t NewElementId() { return ++lastElementId; }

    // ---- the modified flag ----
    bool Modified() const { return modified; }
    // New, open and save clear it; only an edit marks it (TModelEdit::Changed).
    void ClearModified() { modified = false; }

    // ---- edits ----
    // An edit of the kind given; the scene's part follows from the kind
    // (walls, elements and placements leave the rebuild to the follow-up,
    // finishes, settings and a project cleared or opened do not), unless
    // given.
    [[nodiscard]] TModelEdit Edit(TModelChange kind);
    [[nodiscard]] TModelEdit Edit(TModelChange kind, TSceneFollow follow);
    // Whether an edit changed the room and left its meshes to be made again
    // by whoever follows the model's changes (TObjectsManager::RebuildSceneIfDue);
    // every rebuild of the scene clears it (SceneRebuilt).
    bool RebuildDue() const { return rebuildDue; }
    void SceneRebuilt() { rebuildDue = false; }
    // Whether the rebuild is due for edits that changed walls, elements or
    // placements alone (by the outermost edit's kind): what else a wall
    // shows was put on its mesh as it changed, so a wall whose shape and
    // openings are those its mesh was made for may keep the mesh.
    bool RebuildDueForShapesOnly() const { return rebuildDue && shapesOnly; }
    // Whether an edit is under way (its telling waits for its end).
    bool Editing() const { return edits > 0; }
    // How many edits have begun (nested ones too): work spread over turns
    // of the event loop knows by it whether anything was edited between.
    std::uint64_t EditsBegun() const { return editsBegun; }

    // ---- who depends on it ----
    // Adding one twice keeps one entry; null is ignored. An observer is
    // told once for each edit that changed something, when it ends; it may
    // remove itself while it is told.
    void AddObserver(TModelObserver* observer);
    void RemoveObserver(TModelObserver* observer);

    // ---- the project file's options and reports ----
    // A picture the next save writes as the file's thumbnail (not owned;
    // set by the main window around a save), or null.
    TViewJpeg* Thumbnail() const { return thumbnail; }
    void SetThumbnail(TViewJpeg* picture) { thumbnail = picture; }
    // Whether a project of another element database opens anyway.
    bool AcceptDatabaseMismatch() const { return acceptDatabaseMismatch; }
    void SetAcceptDatabaseMismatch(bool value) { acceptDatabaseMismatch = value; }
    TProjectLoadReport& LastProjectLoad() { return lastProjectLoad; }
    const TProjectLoadReport& LastProjectLoad() const { return lastProjectLoad; }
    QString& LastSaveRefusal() { return lastSaveRefusal; }
    const QString& LastSaveRefusal() const { return lastSaveRefusal; }

    // The walls and the placed elements go with the tiles laid on them and
    // the inserts (the caller has taken their meshes out of the scene); the
    // floor's textures are emptied and the reflection factor is the default
    // again.
    void ClearRoom();
    // Everything goes, the element database too (the document's end).
    void Release();

private:
    std::unique_ptr<TElementLista> elements;
    std::unique_ptr<TElemBase> elementBase;
    std::unique_ptr<TWalls> walls;
    RelatedElements relations;
    float planOffsetX = kRoomPlanOffset;
    float planOffsetY = kRoomPlanOffset;
    float planScale = 1.0f;
    std::unique_ptr<TVirtualGridCreator> tileGrid;
    bool modified = false;
    std::int32_t defaultBottomBandHeight = 1200;
    std::int32_t defaultDecorBandHeight = 100;
    float reflectionFactor = kDefaultReflectionFactor;
    std::uint64_t lastElementId = 0;  // not reset with the room: a name is never reused
    ColorScheme* currentColorScheme = nullptr;
    bool acceptDatabaseMismatch = false;
    std::unique_ptr<TTeksturyObiektu> objectTextures;
    std::unique_ptr<TNumberedLines> floorTextureTable;
    std::unique_ptr<TLoadedTileTextureListManager> usedTiles;
    std::unique_ptr<TTileObject3DLayerManager> layerTiles;
    std::unique_ptr<TTileLayer3DList> tileInserts;
    TViewJpeg* thumbnail = nullptr;
    TProjectLoadReport lastProjectLoad;
    QString lastSaveRefusal;
    std::vector<TModelObserver*> observers;
    bool rebuildDue = false;
    bool shapesOnly = false;  // every edit that left the rebuild due changed shapes alone
    int edits = 0;                                // edits under way, nested
    std::uint64_t editsBegun = 0;                 // EditsBegun
    TModelChange editKind = TModelChange::ProjectData;  // the outermost's
    int changesInEdit = 0;  // Changed() calls of the edits under way

    friend class TModelEdit;
    // Tells every observer (the outermost edit's end).
    void Tell(TModelChange change);
};
